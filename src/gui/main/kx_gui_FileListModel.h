// kx_gui_FileListModel.h: the entries of one folder as the six columns of the file list and
// the tag columns the user chose
#pragma once
#include "gui/main/kx_gui_ImageList.h"
#include "lang/kx_unit_ColumnTitles.h"
#include "model/kx_unit_LibTree.h"
#include <QAbstractTableModel>
#include <QHash>
#include <vector>

class TLibFolder;
class TSession;
class TLibFolderItem;

enum TFileListColumn { flcName = 0, flcType, flcSize, flcDate, flcCategory, flcComments, flcCount };

/// A row per entry of the shown folder, in the order of the last sort. Rows hold pointers to the
/// folder's entries, nothing else: a folder of 100 000 entries fills with one vector, and texts
/// and pictures are made only for the rows drawn. After the six fixed columns come the tag
/// columns, one per chosen tag key (flcCount + n is the key TagColumns()[n]).
class TFileListModel final : public QAbstractTableModel, public TTreeObserver
{
    Q_OBJECT
public:
    /// Tree is the volume tree: when the shown folder's node goes, the list empties. Session
    /// gives the size unit, the comment line joins and the file icons (none: bytes, ";" and
    /// the default file picture).
    TFileListModel(TLibTree* Tree, const TImageList* Images, TSession* Session, QObject* Parent = nullptr);
    ~TFileListModel() override;

    /// Shows the entries of Node's folder in the folder's own order; nullptr or a node
    /// without folder empties the list.
    void SetFolder(TLibNode* Node);
    void Clear() { SetFolder(nullptr); }
    TLibNode* FolderNode() const { return m_node; }
    TLibFolder* Folder() const;
    TLibFolderItem* Entry(int Row) const;
    /// -1 when the entry is not shown.
    int RowOf(const TLibFolderItem* Entry) const;

    /// The tag keys shown as columns after the fixed ones, in this order.
    void SetTagColumns(const QStringList& Keys);
    const QStringList& TagColumns() const { return m_tagKeys; }
    /// Names compare with CompareNatural instead of letter by letter.
    void SetNaturalOrder(bool Natural) { m_natural = Natural; }
    /// The size a row shows: for a subfolder entry the total of its folder's panel.
    qint64 ShownSize(const TLibFolderItem* Entry) const;

    /// Stable sort by Column; Direction 1 puts larger keys first, 2 (and 0) smaller keys first.
    void Sort(int Column, int Direction);
    /// Compares two entries as the column does: negative, zero or positive.
    int CompareEntries(const TLibFolderItem* A, const TLibFolderItem* B, int Column) const;
    /// The text a column shows for an entry.
    QString CellText(const TLibFolderItem* Entry, int Column) const;
    /// The picture of an entry in the window's file images.
    int ImageIndex(int Row) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    bool setHeaderData(int Section, Qt::Orientation Orientation, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    /// Dragged entries are the list's selection, named "lv" in the drag (kx_gui_NodeDrag.h).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& Indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    void BeforeDestroy(TLibNode* Node) override;
    void BeforeEntryRemove(const TLibFolderItem* Entry) override;
    void TreeDestroyed(TLibTree* Tree) override;

private:
    void collectFolderSizes();
    /// The rows in the column's order, as old row numbers.
    std::vector<int> sortedOrder(int Column, bool Descending) const;
    QString tagKey(int Column) const { return m_tagKeys.value(Column - flcCount); }

    TLibTree* m_tree; // not owned; nullptr once the tree is gone
    const TImageList* m_images; // not owned
    TSession* m_session; // not owned
    TLibNode* m_node = nullptr; // not owned: the node whose folder is shown
    QString m_libraryPath; // of the shown folder, the prefix of every entry's icon lookup
    // Not owned: the folder's entries; an entry leaves its row before it is freed.
    std::vector<TLibFolderItem*> m_rows;
    mutable std::vector<int> m_imageIndex; // per row, -2 until first drawn; follows m_rows
    // Subfolder entries of the shown folder that have a folder node: the size its panel shows.
    // Made at SetFolder; an entry leaves it with its row.
    QHash<const TLibFolderItem*, qint64> m_folderSizes;
    QStringList m_tagKeys;
    bool m_natural = false;
    TColumnTitles m_titles; // the language engine may replace them
};
