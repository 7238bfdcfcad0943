// kx_unit_Properties.h: what the properties dialog shows and writes back, without its widgets
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class TStringList;
class TLibFolder;
class TLibFolderItem;
class TLibNode;
class TLibObj;

/// The text fields of the dialog. The editable ones come first; PropTextName gives the name
/// of the control that shows each.
enum TPropText : int {
    ptLibCat,
    ptLibCom,
    ptVolCaption,
    ptVolCom,
    ptVolCat,
    ptVolLoc,
    ptVolDrive,
    ptCatCom,
    ptCatCat,
    ptFileCom,
    ptFileCat,
    ptLibFile,
    ptLibDate,
    ptLibSize,
    ptInfoV,
    ptInfoF,
    ptInfoFi,
    ptInfoFis,
    ptVolPath,
    ptVolDate,
    ptVolSize,
    ptVolSer,
    ptCatCaption,
    ptCatPath,
    ptCatDate,
    ptCatSize,
    ptFileCaption,
    ptFilePath,
    ptFileDate,
    ptFileSize,
    ptCount
};
inline constexpr int ptEditableCount = ptFileCat + 1;
QString PropTextName(int Text);

/// The "Update Subitems" and "Overwrite" boxes of the folder and volume pages.
struct TSubitemOptions
{
    bool Folders = false;
    bool FoldersOverwrite = false;
    bool Volume = false;
    bool VolumeOverwrite = false;
};

/// One use of the dialog: Fill reads the library, entries and folders into texts; WriteBack
/// writes only the fields whose text the user changed, so values that differ between several
/// selected objects (shown empty) survive an edit of another field.
class TPropertiesEdit
{
public:
    /// Captions: the key=caption lines of the tag table.
    explicit TPropertiesEdit(const TStringList& Captions);

    int SizeUnit = 0; // of the size texts Fill writes: 0 bytes, 1 KB, 2 MB

    /// Entries: the selected rows of the file list in list order. Nodes: the selected nodes
    /// of the volume tree (any order); Current: the tree's current node, whose volume the
    /// volume page shows.
    void Fill(
        TLibObj* Library, const QList<TLibFolderItem*>& Entries, const QList<TLibNode*>& Nodes, TLibNode* Current);
    /// Shown: the editable texts as the user left them; TagCaptions: the tag table as
    /// caption=value lines. Returns the dialog's Changed flag.
    bool WriteBack(const std::array<QString, ptEditableCount>& Shown, const QStringList& TagCaptions,
        const TSubitemOptions& Subitems);

    std::array<QString, ptCount> Texts; // what the fields show after Fill
    QStringList CommonTagLines; // key=value lines every entry has
    QStringList TagCaptions; // the same as caption=value lines
    // Which pages Fill filled; nothing is written back from a page that was not.
    bool LibraryFilled = false;
    bool FilesFilled = false;
    bool FoldersFilled = false;

    // References for this use only; the library does not change while the dialog is open.
    TLibObj* Library = nullptr;
    TLibFolder* Volume = nullptr;
    TLibNode* Current = nullptr;
    QList<TLibFolderItem*> Entries;
    QList<TLibNode*> Nodes; // absolute-index order

private:
    const TStringList& m_captions;
    void fillLibrary();
    void fillFiles();
    void fillFolders();
    void writeEntries(const std::array<bool, ptEditableCount>& Marked,
        const std::array<QString, ptEditableCount>& Shown, const QStringList& Tags, bool& Changed);
    void writeFolders(const std::array<bool, ptEditableCount>& Marked,
        const std::array<QString, ptEditableCount>& Shown, const TSubitemOptions& Subitems, bool& Changed);
    void writeVolume(const std::array<bool, ptEditableCount>& Marked, const std::array<QString, ptEditableCount>& Shown,
        const TSubitemOptions& Subitems, bool& Changed);

    std::array<QString, ptEditableCount> m_remembered;
};

/// The tags every entry has with the same value (keys compared without regard to case,
/// values with it); empty as soon as one entry shares none.
QStringList CommonEntryTags(const QList<TLibFolderItem*>& Entries);
