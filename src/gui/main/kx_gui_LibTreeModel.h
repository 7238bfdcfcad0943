// kx_gui_LibTreeModel.h: item model over a node tree, for the volume and collections views
#pragma once
#include "gui/main/kx_gui_ImageList.h"
#include "model/kx_unit_LibTree.h"
#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <functional>

/// One column; the node pointer sits in each index, and each node knows its row, so index()
/// and parent() are O(1) however large a folder is. Nothing is built per node: a tree of a
/// million nodes opens as fast as its top level.
class TLibTreeModel final : public QAbstractItemModel, public TTreeObserver
{
    Q_OBJECT
public:
    /// Picture of a node for its state; an index into the model's image list.
    using TImageOf = std::function<int(const TLibNode* Node, bool Expanded, bool Selected)>;

    TLibTreeModel(TLibTree* Tree, const TImageList* Images, TImageOf ImageOf, QObject* Parent = nullptr);
    ~TLibTreeModel() override;

    TLibTree* Tree() const { return m_tree; }
    TLibNode* NodeOf(const QModelIndex& Index) const;
    QModelIndex IndexOf(const TLibNode* Node) const;
    QIcon NodeIcon(const TLibNode* Node, bool Expanded, bool Selected) const;

    /// Which nodes may be renamed in place, and what a rename does. Without them nothing is editable.
    std::function<bool(TLibNode*)> CanRename;
    std::function<void(TLibNode*, const QString&)> Renamed;

    /// Drags carry this name (see kx_gui_NodeDrag.h); empty: the nodes cannot be dragged.
    QString DragSource;
    /// Drops: whether a drag of Source may land on Target (nullptr: empty space), and the drop
    /// itself. Without them the view accepts no drops.
    std::function<bool(const QString& Source, TLibNode* Target)> CanDrop;
    std::function<bool(const QString& Source, TLibNode* Target)> Dropped;

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& Indexes) const override;
    // Copy only: a move would let the view remove or clear the dragged rows itself.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(
        const QMimeData* Data, Qt::DropAction Action, int Row, int Column, const QModelIndex& Parent) const override;
    bool dropMimeData(
        const QMimeData* Data, Qt::DropAction Action, int Row, int Column, const QModelIndex& Parent) override;

    // Node tree notifications.
    void BeforeInsert(TLibNode* Parent, int First, int Last) override;
    void AfterInsert(TLibNode* Parent, int First, int Last) override;
    void BeforeRemove(TLibNode* Parent, int First, int Last) override;
    void AfterRemove(TLibNode* Parent, int First, int Last) override;
    void BeforeReset() override;
    void AfterReset() override;
    void BeforeLayoutChange() override;
    void AfterLayoutChange() override;
    void DataChanged(TLibNode* Node) override;
    void TreeDestroyed(TLibTree* Tree) override;

private:
    TLibTree* m_tree; // not owned; nullptr once the tree is gone
    const TImageList* m_images; // not owned
    TImageOf m_imageOf;
    QList<TLibNode*> m_layoutNodes; // nodes of the persistent indexes across a sort
};

/// Draws each node with the picture for its expanded and selected state, which only the
/// view knows.
class TNodeIconDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
};
