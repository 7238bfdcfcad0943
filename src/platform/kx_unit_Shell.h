// kx_unit_Shell.h: file-type icons and opening files, folders and URLs with the desktop's programs
#pragma once
#include <QString>
#include <QUrl>
#include <memory>

// An icon the shell service made, known to the core only by this number; 0 is "no icon".
// The window side turns it into a picture through the service it installed.
using TIconHandle = quint32;
constexpr TIconHandle NoIcon = 0;

// Without a window (tests, kavorex-cli) the default service has no icons and opens nothing.
class TShellService
{
public:
    virtual ~TShellService() = default;
    // The icon of the file's type (from its extension; the file need not exist).
    virtual TIconHandle FileTypeIcon(const QString& FileName);
    // Index 0 is the generic file icon; there are no others.
    virtual TIconHandle ShellIcon(int Index);
    // Image Index of a picture file (an .ico may hold several).
    virtual TIconHandle IconFromFile(const QString& FileName, int Index);
    // Hands Url to the desktop's default program; false when no program could be started.
    virtual bool Open(const QUrl& Url);
};

TShellService& Shell();
// Installs a service (the main window does); the previous one is returned so a test can put it back.
std::unique_ptr<TShellService> SetShell(std::unique_ptr<TShellService> Service);

// What a link text (URL, file or folder) means: an absolute path is a local file, a text with a
// scheme ("https:", "mailto:") a URL as written, anything else is read as a web address such as
// www.example.org. Empty for an empty text.
QUrl LinkUrl(const QString& Text);
/// Opens a URL, file or folder with the desktop's default program; failures are not reported.
void OpenLink(const QString& Text);

TIconHandle FileTypeIcon(const QString& FileName);
TIconHandle ShellIcon(int Index);
TIconHandle IconFromFile(const QString& FileName, int Index);
// Opens a file or folder (a real path) with its default program; false when none started.
bool OpenWithShell(const QString& FileName);
