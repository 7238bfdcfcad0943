// kx_gui_ImageList.h: numbered picture lists of the main window and its built-in pictures
#pragma once
#include <QIcon>
#include <vector>

/// Pictures addressed by index, as the trees, the list and the tool bar number them.
class TImageList
{
public:
    int Count() const { return int(m_icons.size()); }
    /// A null icon for an index outside the list (-1 among them).
    QIcon Icon(int Index) const;
    int Add(const QIcon& Icon);
    void Clear() { m_icons.clear(); }

private:
    std::vector<QIcon> m_icons;
};

/// A picture of the desktop's icon theme, else the first of the fallbacks the style draws.
QIcon ThemeIcon(const char* Name, int StandardPixmap);

// Built-in lists, in the numbering the window relies on.
/// Volume tree: 0 closed folder, 1 open folder, 2 selected folder, 3 volume, 4 selected
/// volume, 5 archive.
void LoadTreeImages(TImageList& List);
/// File list: 0 folder, 1 archive, 2 generic file, 3 program. File-type icons are appended.
void LoadFileImages(TImageList& List);
/// Collections tree: 0 collection, 1 volume link, 2 selected volume link, 3 folder link,
/// 4 selected folder link, 5 file link, 6 archive link, then memo, URL and picture items.
void LoadCollectionImageDefaults(TImageList& List);
