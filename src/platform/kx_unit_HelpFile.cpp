// kx_unit_HelpFile.cpp: where the program's HTML manual is
#include "platform/kx_unit_HelpFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList HelpFolders()
{
    if (!QCoreApplication::instance())
        return {};
    const QString exeDir = QCoreApplication::applicationDirPath();
    return { exeDir + QStringLiteral("/help/"),
        QDir::cleanPath(exeDir + QStringLiteral("/../share/kavorex/help")) + u'/' };
}

QString HelpFileName()
{
    for (const QString& folder : HelpFolders()) {
        if (QFileInfo(folder + HelpStartPage).isFile())
            return folder + HelpStartPage;
    }
    return {};
}
