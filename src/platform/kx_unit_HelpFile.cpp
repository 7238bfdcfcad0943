// kx_unit_HelpFile.cpp: where the program's HTML manual is
#include "platform/kx_unit_HelpFile.h"
#include "platform/kx_unit_AppPaths.h"
#include <QFileInfo>

// Derives the manual's possible folders from ShippedFolders() and takes the first that holds the
// start page.
QStringList HelpFolders()
{
    QStringList folders;
    // Joined without a separator, so a shipped folder has to end in "/".
    for (const QString& folder : ShippedFolders())
        folders << folder + QStringLiteral("help/");
    return folders;
}

QString HelpFileName()
{
    for (const QString& folder : HelpFolders()) {
        if (QFileInfo(folder + HelpStartPage).isFile())
            return folder + HelpStartPage;
    }
    return {};
}
