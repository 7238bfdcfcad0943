// kx_gui_FileListModel.cpp: the entries of one folder as the columns of the file list
#include "gui/main/kx_gui_FileListModel.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_NaturalCompare.h"
#include "gui/main/kx_gui_NodeDrag.h"
#include "gui/main/kx_gui_TagColumns.h"
#include "model/kx_unit_LibClasses.h"
#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Presents one folder's entries as table rows, sorts them and keeps them in step with the volume
// tree. SetFolder fills m_rows with pointers to the entries; texts and pictures are worked out
// when data asks for them. m_imageIndex runs parallel to m_rows, so a change of row order or count
// must be made to both. Sort gets a permutation from sortedOrder and applies it to both vectors
// and to the persistent indexes. As a tree observer the model drops rows before their entries go,
// since it owns none of them.
constexpr int kUnknownImage = -2;

// Only a to z are upper-cased, so the order does not depend on the locale.
inline char16_t upperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Compares code unit by code unit; when one name is the start of the other, the shorter comes
// first, so ab stands before ABC. As letters are raised and not lowered, both Z and z (compared as
// 0x5A) come before _ (0x5F).
int compareUpperAscii(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upperAscii(a[i].unicode());
        const char16_t y = upperAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Folders that are not archives come first in the name column.
inline int nameGroup(const TLibFolderItem* e)
{
    return e->IsFolder && !IsArchiveName(e->Name()) ? 0 : 1;
}

template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

const QStringList kColumnCaptions = { QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Size"),
    QStringLiteral("Date"), QStringLiteral("Category"), QStringLiteral("Comments") };

} // namespace

TFileListModel::TFileListModel(TLibTree* Tree, const TImageList* Images, TSession* Session, QObject* Parent)
    : QAbstractTableModel(Parent)
    , m_tree(Tree)
    , m_images(Images)
    , m_session(Session)
    , m_titles(kColumnCaptions)
{
    if (m_tree)
        m_tree->AddObserver(this);
}

TFileListModel::~TFileListModel()
{
    // Without this the tree would go on calling a model that is gone. If the tree went first,
    // TreeDestroyed has already set m_tree to null.
    if (m_tree)
        m_tree->RemoveObserver(this);
}

void TFileListModel::SetFolder(TLibNode* Node)
{
    beginResetModel();
    m_rows.clear();
    m_imageIndex.clear();
    m_folderSizes.clear();
    m_libraryPath.clear();
    // A node without a folder is stored as null, so a set m_node has a folder and the code below
    // can use Folder() unchecked.
    m_node = Node && Node->Folder() ? Node : nullptr;
    if (m_node) {
        const TLibFolder* folder = m_node->Folder();
        m_rows.reserve(size_t(folder->Count()));
        for (int i = 0; i < folder->Count(); ++i)
            m_rows.push_back(folder->Items(i));
        m_imageIndex.assign(m_rows.size(), kUnknownImage);
        m_libraryPath = LibraryPath(folder);
        collectFolderSizes();
    }
    endResetModel();
}

void TFileListModel::collectFolderSizes()
{
    // A subfolder entry records no size of its own; its folder's panel total is what the user
    // means by it. Child nodes by name, first one winning as EntryFolder finds them.
    QHash<QStringView, const TLibFolder*> children;
    // The keys are views into the folders' own names, not copies; that holds because the hash
    // lives no longer than this call.
    for (int i = 0; i < m_node->Count(); ++i) {
        const TLibFolder* child = m_node->Item(i)->Folder();
        if (child && !children.contains(child->Name))
            children.insert(child->Name, child);
    }
    if (children.isEmpty())
        return;
    // An archive shows the bytes it takes on the medium; its members' total is in its properties.
    for (const TLibFolderItem* e : m_rows) {
        if (!e->IsFolder || IsArchiveName(e->Name()))
            continue;
        if (const TLibFolder* sub = children.value(QStringView(e->Name()), nullptr))
            m_folderSizes.insert(e, FolderDisplaySize(sub));
    }
}

qint64 TFileListModel::ShownSize(const TLibFolderItem* Entry) const
{
    // An archive, or a subfolder entry without a folder node, is not in m_folderSizes and falls
    // back to its own Size.
    return Entry->IsFolder ? m_folderSizes.value(Entry, Entry->Size) : Entry->Size;
}

void TFileListModel::SetTagColumns(const QStringList& Keys)
{
    // Unchanged keys return early, since a model reset would cost the view its selection and
    // current item.
    if (Keys == m_tagKeys)
        return;
    beginResetModel();
    m_tagKeys = Keys;
    endResetModel();
}

TLibFolder* TFileListModel::Folder() const
{
    return m_node ? m_node->Folder() : nullptr;
}

TLibFolderItem* TFileListModel::Entry(int Row) const
{
    // Row -1, which an invalid index has, gives null; data, flags and ImageIndex rely on this
    // check.
    return Row >= 0 && size_t(Row) < m_rows.size() ? m_rows[size_t(Row)] : nullptr;
}

int TFileListModel::RowOf(const TLibFolderItem* Entry) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), Entry);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int TFileListModel::CompareEntries(const TLibFolderItem* A, const TLibFolderItem* B, int Column) const
{
    switch (Column) {
    case flcName:
        // The group decides before the name, so a folder zoo stands above a file abc. With larger
        // keys first this turns round too, and files and archives lead.
        if (const int g = threeWay(nameGroup(A), nameGroup(B)))
            return g;
        return m_natural ? CompareNatural(A->Name(), B->Name()) : compareUpperAscii(A->Name(), B->Name());
    case flcSize:
        return threeWay(ShownSize(A), ShownSize(B));
    case flcDate:
        return threeWay(A->Date, B->Date);
    default:
        if (Column >= flcCount)
            return CompareTagSortKeys(
                MakeTagSortKey(TagValue(A, tagKey(Column))), MakeTagSortKey(TagValue(B, tagKey(Column))));
        // Type, category and comments compare by their shown text, code unit by code unit, so A to
        // Z come before a to z.
        return threeWay(CellText(A, Column), CellText(B, Column));
    }
}

void TFileListModel::Sort(int Column, int Direction)
{
    if (Column < 0 || Column >= columnCount() || m_rows.size() < 2)
        return;
    // A selection model makes persistent indexes of its ranges at this signal, so it must come
    // before the rows move and before persistentIndexList is read below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> order = sortedOrder(Column, Direction == 1);
    std::vector<TLibFolderItem*> rows(m_rows.size());
    std::vector<int> images(m_rows.size());
    std::vector<int> newRow(m_rows.size());
    // order leads from new row to old, newRow from old to new. With order 2, 0, 1 the entry of old
    // row 2 moves to row 0, and newRow becomes 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) {
        rows[i] = m_rows[size_t(order[i])];
        images[i] = m_imageIndex[size_t(order[i])];
        newRow[size_t(order[i])] = int(i);
    }
    m_rows.swap(rows);
    m_imageIndex.swap(images);

    // A selection keeps two persistent indexes per range; each follows its row through the
    // inverse of the order, with no search of the rows.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& i : persistent)
        moved << index(newRow[size_t(i.row())], i.column());
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> TFileListModel::sortedOrder(int Column, bool Descending) const
{
    // Keys are made once per row and sorted beside their row numbers, so a comparison of sizes
    // or dates reads neither the entries nor a hash; the stable sort keeps rows of equal keys
    // in their order.
    const auto sortBy = [this, Descending]<typename TKey>(const auto& MakeKey, const auto& Compare) {
        std::vector<std::pair<TKey, int>> keyed;
        keyed.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keyed.emplace_back(MakeKey(m_rows[i]), int(i));
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            // Descending turns the comparison round instead of reversing the finished order, which
            // would also reverse rows of equal keys.
            const int c = Compare(a.first, b.first);
            return Descending ? c > 0 : c < 0;
        });
        std::vector<int> order;
        order.reserve(keyed.size());
        for (const auto& k : keyed)
            order.push_back(k.second);
        return order;
    };
    const auto compare = [](const auto& a, const auto& b) { return threeWay(a, b); };
    switch (Column) {
    case flcName:
        // A change of m_natural moves no row by itself; it takes effect at the next Sort.
        if (!m_natural) {
            // The group and the name in upper case once per row: then a comparison is a plain
            // one of code units, as compareUpperAscii's is, instead of mapping every letter
            // in every one of a large folder's million comparisons. The names stand side by
            // side in one buffer, reserved in full as the keys view into it: no heap block
            // per row.
            using TNameKey = std::pair<int, std::u16string_view>;
            size_t length = 0;
            for (const TLibFolderItem* e : m_rows)
                length += size_t(e->Name().size());
            std::u16string upper;
            // upperAscii gives one unit for each unit, so the summed length is exact and the
            // buffer does not move while it fills. A reallocation would leave the views made
            // before it dangling.
            upper.reserve(length);
            return sortBy.operator()<TNameKey>(
                [&upper](const TLibFolderItem* e) {
                    const size_t from = upper.size();
                    for (const QChar c : e->Name())
                        upper.push_back(char16_t(upperAscii(c.unicode())));
                    // At this moment the buffer ends with this row's name, so the rest of it is
                    // just that name. Names ab and c fill the buffer with ABC: the first view is
                    // AB, the second starts at 2 and is C.
                    return TNameKey(nameGroup(e), std::u16string_view(upper).substr(from));
                },
                [](const TNameKey& a, const TNameKey& b) {
                    if (const int g = threeWay(a.first, b.first))
                        return g;
                    // Compares code units and puts the shorter of two names with the same start
                    // first, which gives the same order as compareUpperAscii.
                    return a.second.compare(b.second);
                });
        }
        // Natural order is compared in place, as CompareEntries does.
        return sortBy.operator()<const TLibFolderItem*>([](const TLibFolderItem* e) { return e; },
            [this](const TLibFolderItem* a, const TLibFolderItem* b) { return CompareEntries(a, b, flcName); });
    case flcSize:
        return sortBy.operator()<qint64>([this](const TLibFolderItem* e) { return ShownSize(e); }, compare);
    case flcDate:
        return sortBy.operator()<double>([](const TLibFolderItem* e) { return double(e->Date); }, compare);
    default:
        if (Column >= flcCount)
            return sortBy.operator()<TTagSortKey>(
                [&](const TLibFolderItem* e) { return MakeTagSortKey(TagValue(e, tagKey(Column))); },
                CompareTagSortKeys);
        return sortBy.operator()<QString>([&](const TLibFolderItem* e) { return CellText(e, Column); }, compare);
    }
}

QString TFileListModel::CellText(const TLibFolderItem* Entry, int Column) const
{
    switch (Column) {
    case flcName:
        return Entry->Name().toString();
    case flcType:
        return EntryTypeText(Entry);
    case flcSize:
        return SizeText(m_session ? m_session->SizeUnit : 0, double(ShownSize(Entry)));
    case flcDate:
        return DateText(Entry->Date);
    case flcCategory:
        return Entry->Category();
    case flcComments:
        return CommentLine(Entry->Comments(), m_session ? m_session->CommentNewLine : QStringLiteral(";"));
    default:
        if (Column >= flcCount && Column < columnCount())
            return TagCellText(tagKey(Column), TagValue(Entry, tagKey(Column)));
        return QString();
    }
}

int TFileListModel::ImageIndex(int Row) const
{
    const TLibFolderItem* e = Entry(Row);
    if (!e)
        return -1;
    // A reference into the mutable m_imageIndex, so the assignment below keeps the result for
    // later calls. The unknown mark is -2 because -1 is already the answer for a row that does not
    // exist.
    int& cached = m_imageIndex[size_t(Row)];
    if (cached == kUnknownImage) {
        // Plain folders get picture 0, archive folders 1, and files 2 when there is no session to
        // look up an icon.
        if (e->IsFolder)
            cached = IsArchiveName(e->Name()) ? 1 : 0;
        else
            cached = m_session ? m_session->FileIconIndex(m_libraryPath + e->Name().toString()) : 2;
    }
    return cached;
}

int TFileListModel::rowCount(const QModelIndex& Parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TFileListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : flcCount + int(m_tagKeys.size());
}

QVariant TFileListModel::data(const QModelIndex& Index, int Role) const
{
    const TLibFolderItem* e = Entry(Index.row());
    if (!e || Index.column() < 0 || Index.column() >= columnCount())
        return QVariant();
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(e, Index.column());
    case Qt::DecorationRole:
        if (Index.column() == flcName && m_images)
            return m_images->Icon(ImageIndex(Index.row()));
        return QVariant();
    case Qt::TextAlignmentRole:
        if (Index.column() == flcSize || Index.column() == flcDate)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return QVariant();
    // Tag columns answer the display role alone; without a session the bare key is their caption.
    if (Section >= flcCount) {
        if (Role != Qt::DisplayRole)
            return QVariant();
        const QString key = tagKey(Section);
        return m_session ? TagCaption(m_session->Tags, key) : key;
    }
    if (Role == Qt::DisplayRole)
        return m_titles.Title(Section);
    if (Role == Qt::TextAlignmentRole && (Section == flcSize || Section == flcDate))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

bool TFileListModel::setHeaderData(int Section, Qt::Orientation Orientation, const QVariant& Value, int Role)
{
    return m_titles.Set(*this, Section, Orientation, Value, Role);
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& Index) const
{
    return Entry(Index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

void TFileListModel::BeforeDestroy(TLibNode* Node)
{
    // The list empties when the shown node goes, when a node above it goes and takes it along, or
    // when Node is null.
    if (m_node && (!Node || Node == m_node || m_node->HasAsParent(Node)))
        Clear();
}

void TFileListModel::BeforeEntryRemove(const TLibFolderItem* Entry)
{
    // Events run during long actions, so a row must be gone before its entry is freed.
    if (!m_node || Entry->Parent != m_node->Folder())
        return;
    const int row = RowOf(Entry);
    if (row < 0)
        return;
    // beginRemoveRows has to come before the vectors shrink, so that views can still read the old
    // row. The size must go as well: left under the old pointer, it could be found for a new entry
    // at the same address.
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    m_imageIndex.erase(m_imageIndex.begin() + row);
    m_folderSizes.remove(Entry);
    endRemoveRows();
}

void TFileListModel::TreeDestroyed(TLibTree*)
{
    // The Clear that follows drops the node and the entry pointers without reading through them,
    // so nothing of the dying tree is touched.
    m_tree = nullptr;
    Clear();
}

QStringList TFileListModel::mimeTypes() const
{
    return { kNodeDragMime };
}

QMimeData* TFileListModel::mimeData(const QModelIndexList& Indexes) const
{
    // The indexes decide only whether there is a drag at all; MakeNodeDrag is given the name lv
    // and no rows. On a null result the view starts no drag.
    return Indexes.isEmpty() ? nullptr : MakeNodeDrag(QStringLiteral("lv"));
}
