// kx_gui_LibTreeModel.cpp: item model over a node tree
#include "gui/main/kx_gui_LibTreeModel.h"
#include "gui/main/kx_gui_NodeDrag.h"
#include <QMimeData>
#include <QTreeView>

// Shows a TLibTree to Qt views without a copy of it: index() puts the node's pointer into each
// index, and NodeOf takes it out again for the other methods. The model registers as an observer,
// and the tree's before and after calls become Qt's begin and end calls, so they must arrive in
// pairs around each change. Renames and drops are not carried out here but handed to the function
// members the owner sets. A null node means the invisible root in both directions. The delegate
// adds the expanded and selected state to the picture.
TLibTreeModel::TLibTreeModel(TLibTree* Tree, const TImageList* Images, TImageOf ImageOf, QObject* Parent)
    : QAbstractItemModel(Parent)
    , m_tree(Tree)
    , m_images(Images)
    , m_imageOf(std::move(ImageOf))
{
    if (m_tree)
        m_tree->AddObserver(this);
}

TLibTreeModel::~TLibTreeModel()
{
    if (m_tree)
        m_tree->RemoveObserver(this);
}

// The model check matters because another model's internal pointer would be cast to a node it is
// not. Callers get nullptr for the root and for foreign indexes alike.
TLibNode* TLibTreeModel::NodeOf(const QModelIndex& Index) const
{
    return Index.isValid() && Index.model() == this ? static_cast<TLibNode*>(Index.internalPointer()) : nullptr;
}

// A null node gives the invalid index, which Qt reads as the root; a node of another tree gives it
// too.
QModelIndex TLibTreeModel::IndexOf(const TLibNode* Node) const
{
    if (!Node || !m_tree || Node->Owner() != m_tree)
        return QModelIndex();
    return createIndex(Node->Index(), 0, const_cast<TLibNode*>(Node));
}

QIcon TLibTreeModel::NodeIcon(const TLibNode* Node, bool Expanded, bool Selected) const
{
    if (!Node || !m_images)
        return QIcon();
    // Without a picture function the node's own image number is used.
    return m_images->Icon(m_imageOf ? m_imageOf(Node, Expanded, Selected) : Node->ImageIndex());
}

QModelIndex TLibTreeModel::index(int Row, int Column, const QModelIndex& Parent) const
{
    if (!m_tree || Column != 0 || Row < 0)
        return QModelIndex();
    const TLibNode* parent = NodeOf(Parent);
    // A foreign parent also yields a null node; without this check it would pass for the root and
    // give top-level nodes.
    if (Parent.isValid() && !parent)
        return QModelIndex();
    if (Row >= m_tree->ChildCount(parent))
        return QModelIndex();
    return createIndex(Row, 0, m_tree->Child(parent, Row));
}

QModelIndex TLibTreeModel::parent(const QModelIndex& Child) const
{
    const TLibNode* node = NodeOf(Child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TLibTreeModel::rowCount(const QModelIndex& Parent) const
{
    // By Qt's convention only column 0 has children.
    if (!m_tree || Parent.column() > 0)
        return 0;
    if (!Parent.isValid())
        return m_tree->TopCount();
    const TLibNode* node = NodeOf(Parent);
    return node ? node->Count() : 0;
}

int TLibTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// Answers from the count, so a view can draw the expand mark without asking for any child.
bool TLibTreeModel::hasChildren(const QModelIndex& Parent) const
{
    return rowCount(Parent) > 0;
}

QVariant TLibTreeModel::data(const QModelIndex& Index, int Role) const
{
    const TLibNode* node = NodeOf(Index);
    if (!node)
        return QVariant();
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Text();
    case Qt::DecorationRole:
        return NodeIcon(node, false, false);
    default:
        return QVariant();
    }
}

bool TLibTreeModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    TLibNode* node = NodeOf(Index);
    // Needs both functions set and CanRename's consent. The new text is only passed on; the model
    // stores nothing and emits no dataChanged itself.
    if (!node || Role != Qt::EditRole || !Renamed || !(CanRename && CanRename(node)))
        return false;
    Renamed(node, Value.toString());
    return true;
}

Qt::ItemFlags TLibTreeModel::flags(const QModelIndex& Index) const
{
    TLibNode* node = NodeOf(Index);
    // Also given for the invalid index, since that is what the view asks about when the pointer is
    // over empty space.
    const Qt::ItemFlags drop = Dropped ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    if (!node)
        return drop; // the empty space below the nodes
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | drop;
    if (!DragSource.isEmpty())
        f |= Qt::ItemIsDragEnabled;
    if (CanRename && Renamed && CanRename(node))
        f |= Qt::ItemIsEditable;
    return f;
}

QStringList TLibTreeModel::mimeTypes() const
{
    return { kNodeDragMime };
}

QMimeData* TLibTreeModel::mimeData(const QModelIndexList& Indexes) const
{
    // The drag carries only the source's name, not the dragged indexes.
    return Indexes.isEmpty() || DragSource.isEmpty() ? nullptr : MakeNodeDrag(DragSource);
}

bool TLibTreeModel::canDropMimeData(const QMimeData* Data, Qt::DropAction, int, int, const QModelIndex& Parent) const
{
    const QString source = NodeDragSource(Data);
    // Data without a source name is refused before CanDrop is asked; a null target means the empty
    // space.
    return !source.isEmpty() && CanDrop && CanDrop(source, NodeOf(Parent));
}

bool TLibTreeModel::dropMimeData(
    const QMimeData* Data, Qt::DropAction Action, int Row, int Column, const QModelIndex& Parent)
{
    // The view drops on a node (Row -1) or on the empty space; the node under the pointer is the target.
    if (!Dropped || !canDropMimeData(Data, Action, Row, Column, Parent))
        return false;
    return Dropped(NodeDragSource(Data), NodeOf(Parent));
}

void TLibTreeModel::BeforeInsert(TLibNode* Parent, int First, int Last)
{
    // Must run before the tree changes, as Qt requires; a null Parent becomes the root index, so
    // top-level rows need no case of their own.
    beginInsertRows(IndexOf(Parent), First, Last);
}

void TLibTreeModel::AfterInsert(TLibNode*, int, int)
{
    endInsertRows();
}

void TLibTreeModel::BeforeRemove(TLibNode* Parent, int First, int Last)
{
    beginRemoveRows(IndexOf(Parent), First, Last);
}

void TLibTreeModel::AfterRemove(TLibNode*, int, int)
{
    endRemoveRows();
}

void TLibTreeModel::BeforeReset()
{
    beginResetModel();
}

void TLibTreeModel::AfterReset()
{
    endResetModel();
}

void TLibTreeModel::BeforeLayoutChange()
{
    // Sent first because views may create persistent indexes in answer to it, and those must be in
    // the list taken next.
    emit layoutAboutToBeChanged();
    m_layoutNodes.clear();
    // The nodes are noted while the old rows still hold, in the order of the persistent indexes;
    // AfterLayoutChange matches the two lists by position.
    for (const QModelIndex& i : persistentIndexList())
        m_layoutNodes << NodeOf(i);
}

void TLibTreeModel::AfterLayoutChange()
{
    // No node came or went, so each persistent index follows its node to the node's new row.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList now;
    now.reserve(old.size());
    for (qsizetype i = 0; i < old.size(); ++i)
        now << IndexOf(i < m_layoutNodes.size() ? m_layoutNodes[i] : nullptr);
    // Selection and expanded state hang on persistent indexes. If a node sorts from row 3 to row
    // 0, its index is moved along; otherwise the selection would stay at row 3 on another node.
    changePersistentIndexList(old, now);
    m_layoutNodes.clear();
    emit layoutChanged();
}

void TLibTreeModel::DataChanged(TLibNode* Node)
{
    const QModelIndex i = IndexOf(Node);
    emit dataChanged(i, i);
}

void TLibTreeModel::TreeDestroyed(TLibTree*)
{
    // The pointer is cleared inside the reset, so when the views ask again they find no rows and
    // do not reach the dead tree. The destructor then skips RemoveObserver.
    beginResetModel();
    m_tree = nullptr;
    endResetModel();
}

// Replaces the picture the base class took from data(), which always asks for the collapsed,
// unselected one.
void TNodeIconDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    const auto* model = qobject_cast<const TLibTreeModel*>(Index.model());
    const auto* view = qobject_cast<const QTreeView*>(Option->widget);
    // With another model in between, such as a proxy, or a view that is no QTreeView, the base
    // class's picture stays.
    if (!model || !view)
        return;
    const bool selected = Option->state & QStyle::State_Selected;
    Option->icon = model->NodeIcon(model->NodeOf(Index), view->isExpanded(Index), selected);
}
