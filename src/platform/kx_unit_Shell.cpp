// kx_unit_Shell.cpp: the shell service in use and its headless default
#include "platform/kx_unit_Shell.h"
#include <QDir>

namespace {

// Holds the one shell service in use and passes icon and open requests on to it. The service sits
// in a function-local static, made on first use as a plain TShellService, and SetShell swaps
// another in. The free functions look it up on every call, so a swap takes effect with the next
// request.
std::unique_ptr<TShellService>& Installed()
{
    static std::unique_ptr<TShellService> service = std::make_unique<TShellService>();
    return service;
}

} // namespace

TIconHandle TShellService::FileTypeIcon(const QString&)
{
    return NoIcon;
}

TIconHandle TShellService::ShellIcon(int)
{
    return NoIcon;
}

TIconHandle TShellService::IconFromFile(const QString&, int)
{
    return NoIcon;
}

bool TShellService::Open(const QUrl&)
{
    return false;
}

TShellService& Shell()
{
    return *Installed();
}

std::unique_ptr<TShellService> SetShell(std::unique_ptr<TShellService> Service)
{
    // Null brings the headless default back, so Shell() has an object to dereference.
    if (!Service)
        Service = std::make_unique<TShellService>();
    // After the swap Service holds the previous service; references got from Shell() earlier stay
    // valid only while the caller keeps it.
    Installed().swap(Service);
    return Service;
}

QUrl LinkUrl(const QString& Text)
{
    QString link = Text.trimmed();
    if (link.isEmpty())
        return {};
    if (QDir::isAbsolutePath(link))
        return QUrl::fromLocalFile(link);
    // A scheme needs two letters at least; anything shorter is no URL of a desktop link.
    QUrl url(link, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromUserInput(link);
}

TIconHandle FileTypeIcon(const QString& FileName)
{
    return Shell().FileTypeIcon(FileName);
}

TIconHandle ShellIcon(int Index)
{
    return Shell().ShellIcon(Index);
}

TIconHandle IconFromFile(const QString& FileName, int Index)
{
    return Shell().IconFromFile(FileName, Index);
}

bool OpenWithShell(const QString& FileName)
{
    return !FileName.isEmpty() && Shell().Open(QUrl::fromLocalFile(FileName));
}

void OpenLink(const QString& Text)
{
    QUrl url = LinkUrl(Text);
    if (url.isValid() && !url.isEmpty())
        Shell().Open(url);
}
