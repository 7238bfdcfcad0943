// kx_gui_Shell.cpp: file-type icons from the icon theme, opening through the desktop
#include "gui/platform/kx_gui_Shell.h"
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>

// Hands out file icons as numbers and opens URLs through the desktop. Pictures that are found or
// read go through Keep into one growing list, and the handle is the position counted from 1, so it
// stays valid as the list grows. ShellIconPicture turns a handle back into a picture for drawing.
TIconHandle TGuiShellService::FileTypeIcon(const QString& FileName)
{
    // By name only: the extension decides, as it does for every file of the same type.
    QMimeType type = QMimeDatabase().mimeTypeForFile(FileName, QMimeDatabase::MatchExtension);
    auto known = m_typeIcons.constFind(type.name());
    if (known != m_typeIcons.cend())
        return *known;
    // The icon of the exact type comes first, then the generic one of its family.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    TIconHandle handle = icon.isNull() ? NoIcon : Keep(icon);
    // NoIcon is stored as well, so a type without a picture in the theme is searched for only
    // once.
    m_typeIcons.insert(type.name(), handle);
    return handle;
}

TIconHandle TGuiShellService::ShellIcon(int Index)
{
    if (Index != 0)
        return NoIcon;
    if (m_genericIcon == NoIcon) {
        QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
        if (!icon.isNull())
            m_genericIcon = Keep(icon);
    }
    return m_genericIcon;
}

TIconHandle TGuiShellService::IconFromFile(const QString& FileName, int Index)
{
    if (Index < 0)
        return NoIcon;
    QImageReader reader(FileName);
    // Index 0 reads the first picture without a jump, because handlers for single-picture formats
    // may refuse to jump at all.
    if (Index > 0 && !reader.jumpToImage(Index))
        return NoIcon;
    QImage image = reader.read();
    return image.isNull() ? NoIcon : Keep(QIcon(QPixmap::fromImage(image)));
}

bool TGuiShellService::Open(const QUrl& Url)
{
    return QDesktopServices::openUrl(Url);
}

QIcon TGuiShellService::Icon(TIconHandle Handle) const
{
    return Handle == NoIcon || Handle > m_icons.size() ? QIcon() : m_icons[Handle - 1];
}

TIconHandle TGuiShellService::Keep(const QIcon& Icon)
{
    m_icons.push_back(Icon);
    return TIconHandle(m_icons.size());
}

void InstallGuiShell()
{
    SetShell(std::make_unique<TGuiShellService>());
}

QIcon ShellIconPicture(TIconHandle Handle)
{
    auto* service = dynamic_cast<TGuiShellService*>(&Shell());
    return service ? service->Icon(Handle) : QIcon();
}
