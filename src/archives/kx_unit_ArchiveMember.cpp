// kx_unit_ArchiveMember.cpp: the library name of an archive member
#include "archives/kx_unit_ArchiveMember.h"

// Strips leading "/" and "./" in any mix until neither is left: "/.//./a/b" gives "a/b", and a
// lone "." comes out empty.
QString ArchiveMemberName(const QString& Stored)
{
    if (Stored.endsWith(u'/'))
        return {};
    QStringView name(Stored);
    for (;;) {
        if (name.startsWith(u'/'))
            name = name.mid(1);
        else if (name.startsWith(u"./"))
            name = name.mid(2);
        else
            break;
    }
    return name == u"." ? QString() : name.toString();
}
