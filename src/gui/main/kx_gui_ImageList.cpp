// kx_gui_ImageList.cpp: numbered picture lists and the built-in pictures
#include "gui/main/kx_gui_ImageList.h"
#include <QApplication>
#include <QStyle>

// Keeps icons in a vector whose positions are the picture numbers, and fills three such lists with
// built-in pictures. Each loader empties its list and then adds icons in a fixed order, so the
// order of the Add calls is the numbering and a line moved or inserted shifts all later numbers.
// Icons added after loading continue from there: the first one added to a freshly loaded file list
// gets 4. Lookups outside the list give a null icon instead of failing.
QIcon TImageList::Icon(int Index) const
{
    return Index >= 0 && Index < Count() ? m_icons[size_t(Index)] : QIcon();
}

int TImageList::Add(const QIcon& Icon)
{
    m_icons.push_back(Icon);
    return Count() - 1;
}

// fromTheme gives a null icon when the theme lacks the name; StandardPixmap is then cast to the
// style's enumeration, so it must be one of the QStyle::SP_ values.
QIcon ThemeIcon(const char* Name, int StandardPixmap)
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(Name));
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(QStyle::StandardPixmap(StandardPixmap));
}

void LoadTreeImages(TImageList& List)
{
    List.Clear();
    List.Add(ThemeIcon("folder", QStyle::SP_DirClosedIcon));
    List.Add(ThemeIcon("folder-open", QStyle::SP_DirOpenIcon));
    // The same picture twice on purpose of the numbering: open and selected folders have separate
    // numbers, 1 and 2.
    List.Add(ThemeIcon("folder-open", QStyle::SP_DirOpenIcon));
    List.Add(ThemeIcon("drive-optical", QStyle::SP_DriveCDIcon));
    List.Add(ThemeIcon("media-optical", QStyle::SP_DriveDVDIcon));
    List.Add(ThemeIcon("package-x-generic", QStyle::SP_FileDialogDetailedView));
}

void LoadFileImages(TImageList& List)
{
    List.Clear();
    List.Add(ThemeIcon("folder", QStyle::SP_DirIcon));
    List.Add(ThemeIcon("package-x-generic", QStyle::SP_FileDialogDetailedView));
    List.Add(ThemeIcon("text-x-generic", QStyle::SP_FileIcon));
    List.Add(ThemeIcon("application-x-executable", QStyle::SP_ComputerIcon));
}

void LoadCollectionImageDefaults(TImageList& List)
{
    // Without emptying first, a second load would append behind the old pictures and leave the old
    // ones at 0 to 9.
    List.Clear();
    List.Add(ThemeIcon("folder-bookmark", QStyle::SP_DirHomeIcon));
    List.Add(ThemeIcon("drive-optical", QStyle::SP_DriveCDIcon));
    List.Add(ThemeIcon("media-optical", QStyle::SP_DriveDVDIcon));
    List.Add(ThemeIcon("folder", QStyle::SP_DirClosedIcon));
    List.Add(ThemeIcon("folder-open", QStyle::SP_DirOpenIcon));
    List.Add(ThemeIcon("text-x-generic", QStyle::SP_FileIcon));
    List.Add(ThemeIcon("package-x-generic", QStyle::SP_FileDialogDetailedView));
    List.Add(ThemeIcon("text-x-generic-template", QStyle::SP_FileDialogInfoView));
    List.Add(ThemeIcon("emblem-web", QStyle::SP_DriveNetIcon));
    List.Add(ThemeIcon("image-x-generic", QStyle::SP_FileDialogContentsView));
}
