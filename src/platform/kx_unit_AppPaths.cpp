// kx_unit_AppPaths.cpp: the per-user folders that stand in for the program's own folder
#include "platform/kx_unit_AppPaths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Paths are put together from environment variables, the home folder and the executable's folder.
// Folder strings end in "/", so the functions build on one another by plain concatenation. Asking
// for the data folder, directly or through the language folders, also creates it on disk.
const QString kVendorApp = QStringLiteral("Orvandel/Kavorex/");

// An XDG base folder: the variable when it holds an absolute path, else the home fallback.
QString xdgFolder(const char* Variable, const QString& HomeFallback)
{
    QString value = qEnvironmentVariable(Variable);
    // A relative value would make the result depend on the current working directory.
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        value = QDir::homePath() + u'/' + HomeFallback;
    if (!value.endsWith(u'/'))
        value += u'/';
    return value;
}

} // namespace

QString ConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + kVendorApp;
}

QString KeyStoreFile()
{
    return ConfigFolder() + QStringLiteral("registry.json");
}

QString DataFolder()
{
    const QString folder = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + kVendorApp;
    // Creates missing parents too, and an existing folder counts as success, so repeated calls do
    // no harm.
    QDir().mkpath(folder);
    return folder;
}

QString UserLanguageFolder()
{
    return DataFolder() + QStringLiteral("languages/");
}

QStringList ShippedFolders(const QString& ProgramFolder)
{
    const QString folder = QDir::cleanPath(ProgramFolder);
    // "/opt/x/bin" gives "/opt/x/bin/" and "/opt/x/share/kavorex/"; cleanPath resolves ".." in the
    // text alone, without following links.
    return { folder + u'/', QDir::cleanPath(folder + QStringLiteral("/../share/kavorex")) + u'/' };
}

QStringList ShippedFolders()
{
    return QCoreApplication::instance() ? ShippedFolders(QCoreApplication::applicationDirPath()) : QStringList();
}

QString ShippedFile(const QString& Relative)
{
    for (const QString& folder : ShippedFolders()) {
        if (QFileInfo::exists(folder + Relative))
            return folder + Relative;
    }
    return {};
}

QStringList LanguageFolders()
{
    QStringList folders { UserLanguageFolder() };
    for (const QString& folder : ShippedFolders())
        folders << folder + QStringLiteral("languages/");
    return folders;
}

QString RuntimeFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Unlike the XDG base folders above, the fallback here is the temporary folder, not one below
    // home.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::tempPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString LockFileName()
{
    return RuntimeFolder() + QStringLiteral("Kavorex.lock");
}
