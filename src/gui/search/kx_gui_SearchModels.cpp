// kx_gui_SearchModels.cpp: item models over the search results
#include "gui/search/kx_gui_SearchModels.h"
#include "app/kx_unit_Session.h"
#include "gui/search/kx_gui_SearchHost.h"
#include "model/kx_unit_LibClasses.h"
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

namespace {

// Serves search results to item views as flat tables, reading the rows from results held
// elsewhere. The base model maps display rows to source rows: m_shown counts the rows on show, and
// m_order holds their source indices or is empty for the search's own order. Refresh starts the
// mapping afresh and Grow extends it, while sorts run in slices from the event loop and replace it
// in takeSorted, so the list stays usable meanwhile. The result model adds texts, group numbers
// and shading, kept in step through orderChanged and orderSorted; the collection model shows nodes
// in a single column.
const QStringList kColumnTitles = { QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Volume"),
    QStringLiteral("Path"), QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Category"),
    QStringLiteral("Comments"), QStringLiteral("Duplicates"), QStringLiteral("Full filename"),
    QStringLiteral("Location"), QStringLiteral("Group") };

} // namespace

int TSearchListModel::rowCount(const QModelIndex& Parent) const
{
    // Counts the rows announced to the views, not those found: new results stay out of sight until
    // Grow or a reset takes them in.
    return Parent.isValid() ? 0 : int(m_shown);
}

QModelIndex TSearchListModel::index(int Row, int Column, const QModelIndex& Parent) const
{
    const bool valid = !Parent.isValid() && Row >= 0 && size_t(Row) < m_shown && Column >= 0 && Column < columnCount();
    return valid ? createIndex(Row, Column) : QModelIndex();
}

Qt::ItemFlags TSearchListModel::flags(const QModelIndex& Index) const
{
    return Index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// Turns a display row into an index into the results, or -1 outside the rows shown, which Row and
// Node turn into nullptr.
int TSearchListModel::sourceRow(int Row) const
{
    if (Row < 0 || size_t(Row) >= m_shown)
        return -1;
    return m_order.empty() ? Row : m_order[size_t(Row)];
}

TDisplayOrder TSearchListModel::displayOrder() const
{
    // Copies the order, so a sort keeps its own while the list changes. The count may exceed the
    // rows shown: an order of 2, 0, 1 with 5 results reads as 2, 0, 1, 3, 4.
    return { m_order, sourceCount() };
}

void TSearchListModel::Refresh()
{
    // A sort under way belongs to the old contents and must not replace the new mapping when it
    // ends.
    m_sort.reset();
    m_sortMaker = {};
    const size_t count = sourceCount();
    const TOrderMaker arrange = arrangement();
    // When most rows are shown already, as the search found them, they stay until their
    // arrangement is done: a list of millions of rows is then laid out once, not twice.
    const bool keepShown = arrange && m_order.empty() && m_shown <= count && m_shown * 4 >= count * 3;
    // The bound is three quarters: of 1000 rows, 900 shown are kept (3600 >= 3000) and 700 are not
    // (2800). Rows kept back here appear when takeSorted resets the model.
    if (!keepShown) {
        beginResetModel();
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<int>().swap(m_order);
        m_shown = count;
        orderChanged(0);
        endResetModel();
    }
    if (arrange)
        startSorting(arrange);
}

void TSearchListModel::Grow()
{
    const size_t count = sourceCount();
    if (count <= m_shown)
        return;
    const size_t first = m_shown;
    // The last row is inclusive: growing from 100 to 130 rows announces 100 to 129.
    beginInsertRows({}, int(first), int(count) - 1);
    // A sorted list takes the new rows at its end, in the search's order.
    for (size_t row = first; !m_order.empty() && row < count; ++row)
        m_order.push_back(int(row));
    m_shown = count;
    // orderChanged reads rowCount and sourceRow, so m_order and m_shown must hold the new rows by
    // now.
    orderChanged(int(first));
    endInsertRows();
    // A sort under way starts again over every row shown; as rows grow by quarters, that
    // adds a third at most to the work.
    if (m_sort)
        m_sort = m_sortMaker(displayOrder());
}

// Lets rows gather until they make up a quarter of those shown: after 1000 the next step comes at
// 1250. Below 8 rows a single new one is enough. A remainder smaller than that waits for a direct
// call of Grow.
void TSearchListModel::GrowPaced()
{
    const size_t count = sourceCount();
    if (count > m_shown && count - m_shown >= std::max<size_t>(1, m_shown / 4))
        Grow();
}

void TSearchListModel::startSorting(TOrderMaker Make)
{
    // The maker is kept beside the sort so that Grow can build the same sort again over more rows.
    m_sortMaker = std::move(Make);
    m_sort = m_sortMaker(displayOrder());
    // The first slice runs at once, so a short list can be in order before this returns.
    sortSlice();
}

void TSearchListModel::sortSlice()
{
    if (!m_sort)
        return;
    // Step tells whether the sort is complete; if not, the rest waits for the next slice.
    if (m_sort->Step(m_sliceWork, QDeadlineTimer(m_sliceBudget))) {
        takeSorted();
    } else if (!m_sliceQueued) {
        // Allows one queued slice at a time. If a new sort replaces this one while a slice waits,
        // that slice carries on the new sort instead of starting a second chain.
        m_sliceQueued = true;
        // A zero timer lets waiting events run between slices, and with this as its context it
        // does not fire once the model is destroyed.
        QTimer::singleShot(0, this, [this] {
            m_sliceQueued = false;
            sortSlice();
        });
    }
}

void TSearchListModel::FinishSorting()
{
    if (!m_sort)
        return;
    // Runs the rest in one step without a limit of work or time. A slice still queued then finds
    // no sort and returns.
    m_sort->Step(SIZE_MAX, QDeadlineTimer(QDeadlineTimer::Forever));
    takeSorted();
}

void TSearchListModel::takeSorted()
{
    // Taken out of m_sort before the reset, so that a Grow called while views react does not
    // restart a sort already done.
    const std::unique_ptr<TListOrder> sorted = std::move(m_sort);
    m_sortMaker = {};
    beginResetModel();
    m_order = std::move(sorted->Order());
    // May be more than before, as the sort also covers results that were not yet shown when it was
    // made.
    m_shown = m_order.size();
    orderSorted(*sorted);
    endResetModel();
}

void TSearchListModel::SetSortSlices(size_t MinimumWork, std::chrono::milliseconds Budget)
{
    m_sliceWork = MinimumWork;
    m_sliceBudget = Budget;
}

TSearchResultModel::TSearchResultModel(
    const TSearchResults& Results, bool Duplicates, TSession& Session, QObject* Parent)
    : TSearchListModel(kColumnTitles, Parent)
    , m_results(Results)
    , m_duplicates(Duplicates)
    , m_session(Session)
{
}

const std::vector<TSearchRow>& TSearchResultModel::rows() const
{
    return m_duplicates ? m_results.DupRows : m_results.Rows;
}

int TSearchResultModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : colCount;
}

// Points into the results' own vector, so the pointer must not be kept while the search can add
// rows.
const TSearchRow* TSearchResultModel::Row(int Row) const
{
    const int source = sourceRow(Row);
    return source >= 0 ? &rows()[size_t(source)] : nullptr;
}

QString TSearchResultModel::text(const TSearchRow& Row, int Column) const
{
    const TLibFolderItem* e = Row.Entry;
    // The index comes from the row's address, so Row must be an element of rows() itself; a copy
    // would give a meaningless index.
    const size_t index = size_t(&Row - rows().data());
    switch (Column) {
    case colName:
        return e->Name().toString();
    case colType:
        return EntryTypeText(e);
    case colVolume:
        if (const TLibFolder* volume = Row.Volume())
            return volume->Name;
        return {};
    case colPath:
        return LibraryPath(e->Parent);
    case colSize:
        return SizeText(m_session.SizeUnit, double(e->Size));
    case colDate:
        return DateText(e->Date);
    case colCategory:
        // Ordinary results show the text stored with the find, by row index, while duplicates read
        // the entry itself.
        return m_duplicates ? e->Category() : m_results.FoundCategory(index);
    case colComments:
        return CommentLine(m_duplicates ? e->Comments() : m_results.FoundComments(index), m_session.CommentNewLine);
    case colDuplicates:
        // Shown only where the final pass of a duplicate search has reached.
        return m_duplicates && index < m_results.DupCountsShown ? QString::number(Row.DuplicateCount) : QString();
    case colFullName:
        return EntryLibraryPath(e);
    case colLocation:
        if (const TLibFolder* volume = Row.Volume())
            return volume->Location;
        return {};
    case colGroup:
        if (const int group = GroupNumber(Row); group > 0)
            return QString::number(group);
        return {};
    default:
        return {};
    }
}

int TSearchResultModel::GroupNumber(const TSearchRow& Row) const
{
    if (!m_duplicates)
        return 0;
    // Numbers groups from 1 by their place in the sorted list: with groups 4, 9 and 12, group 9 is
    // number 2. A group not listed gives 0, shown as an empty cell.
    const auto at = std::lower_bound(m_groups.begin(), m_groups.end(), Row.Group);
    return at != m_groups.end() && *at == Row.Group ? int(at - m_groups.begin()) + 1 : 0;
}

TSearchListModel::TOrderMaker TSearchResultModel::arrangement() const
{
    // An empty function tells Refresh that the search's own order is final and no sort is needed.
    if (!m_duplicates)
        return {};
    return [&all = rows()](TDisplayOrder Order) { return DuplicateArrangement(std::move(Order), all); };
}

void TSearchResultModel::orderChanged(int From)
{
    if (!m_duplicates)
        return;
    const std::vector<TSearchRow>& all = rows();
    // Rows are only ever added at the end, and a refill starts at 0.
    if (From == 0) {
        m_groups.clear();
        m_groupedRows = 0;
    }
    // Adds the groups of the new rows only, then sorts and drops repeats, as the binary search in
    // GroupNumber needs.
    for (size_t i = m_groupedRows; i < all.size(); ++i)
        m_groups.push_back(all[i].Group);
    m_groupedRows = all.size();
    std::sort(m_groups.begin(), m_groups.end());
    m_groups.erase(std::unique(m_groups.begin(), m_groups.end()), m_groups.end());
    // Rows before From keep their shading, and the new ones carry on from the last of them.
    m_shaded.resize(size_t(From));
    const int count = rowCount();
    m_shaded.reserve(size_t(count));
    bool shade = From > 0 && m_shaded.back();
    for (int r = From; r < count; ++r) {
        // The shade flips wherever neighbouring display rows differ in group: groups 4, 4, 9, 12
        // give off, off, on, off.
        if (r > 0 && all[size_t(sourceRow(r))].Group != all[size_t(sourceRow(r - 1))].Group)
            shade = !shade;
        m_shaded.push_back(shade);
    }
}

void TSearchResultModel::orderSorted(TListOrder& Sorted)
{
    // The sort worked out the shading along with the order, so it is taken over without another
    // pass over the rows.
    if (m_duplicates)
        m_shaded = std::move(Sorted.Bands);
}

bool TSearchResultModel::Shaded(int Row) const
{
    return Row >= 0 && size_t(Row) < m_shaded.size() && m_shaded[size_t(Row)];
}

int TSearchResultModel::iconIndex(const TSearchRow& Row) const
{
    // Tested before the folder flag, so an archive that is stored as a folder still gets the
    // archive image.
    if (IsArchiveName(Row.Entry->Name()))
        return 1;
    if (Row.Entry->IsFolder)
        return 0;
    // The icon follows the extension only, so the name stands in for the whole path.
    return m_session.FileIconIndex(Row.Entry->Name().toString());
}

QVariant TSearchResultModel::data(const QModelIndex& Index, int Role) const
{
    const TSearchRow* row = Row(Index.row());
    if (!row || !Index.isValid())
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return text(*row, Index.column());
    case Qt::DecorationRole:
        if (Index.column() == colName && m_host)
            return m_host->FileImage(iconIndex(*row));
        return {};
    case Qt::TextAlignmentRole:
        if (Index.column() == colSize || Index.column() == colDate)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (Shaded(Index.row()))
            return QGuiApplication::palette().alternateBase();
        return {};
    default:
        return {};
    }
}

QVariant TSearchResultModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= colCount)
        return {};
    if (Role == Qt::DisplayRole)
        return m_titles.Title(Section);
    if (Role == Qt::TextAlignmentRole && (Section == colSize || Section == colDate))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TSearchResultModel::SortBy(int Column, bool Descending)
{
    const std::vector<TSearchRow>& all = rows();
    const std::vector<TSearchRow>* shadeBy = m_duplicates ? &all : nullptr;
    const auto byValue = [&](auto Value) {
        using T = decltype(Value(size_t()));
        // The sort outlives this call and may be made again by Grow, so the maker holds copies of
        // Value and the flags; only the rows are reached by reference.
        startSorting([Value, Descending, shadeBy](TDisplayOrder Order) {
            return OrderByValue<T>(std::move(Order), Value, Descending, shadeBy);
        });
    };
    switch (Column) {
    case colSize: // signed 64-bit, never rounded through a double
        byValue([&all](size_t i) { return all[i].Entry->Size; });
        break;
    case colName:
        startSorting([&all, Descending, shadeBy](
                         TDisplayOrder Order) { return OrderByName(std::move(Order), all, Descending, shadeBy); });
        break;
    case colDate:
        // OrderByValue is instantiated for qint64, double and QString alone, so each key here has
        // to be of one of these types.
        byValue([&all](size_t i) { return double(all[i].Entry->Date); });
        break;
    case colDuplicates:
        byValue([&all](size_t i) { return double(all[i].DuplicateCount); });
        break;
    case colGroup:
        // Group numbers rise with the raw group, so sorting by the raw value gives the order of
        // the numbers shown without looking them up.
        byValue([&all](size_t i) { return qint64(all[i].Group); });
        break;
    case colCategory:
    case colComments:
        // The entries' current texts, after any replacement.
        byValue([&all, Column](
                    size_t i) { return Column == colCategory ? all[i].Entry->Category() : all[i].Entry->Comments(); });
        break;
    case colVolume:
    case colPath:
    case colLocation:
        // Texts of the folder: millions of rows share a few thousand folders.
        byValue([this, &all, Column, ofFolder = std::unordered_map<const TLibFolder*, QString>()](size_t i) mutable {
            // The cache is part of the lambda, and each sort made gets its own copy, empty at
            // first, so a restarted sort reads the folders' texts afresh.
            auto [known, isNew] = ofFolder.try_emplace(all[i].Entry->Parent);
            if (isNew)
                known->second = text(all[i], Column);
            return known->second;
        });
        break;
    default: // texts compare code unit by code unit, with case
        // Passes the element itself, as text finds the row's index from its address.
        byValue([this, &all, Column](size_t i) { return text(all[i], Column); });
        break;
    }
}

TSearchColModel::TSearchColModel(const TSearchResults& Results, QObject* Parent)
    : TSearchListModel({ QStringLiteral("Collection") }, Parent)
    , m_results(Results)
{
}

int TSearchColModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : 1;
}

TLibNode* TSearchColModel::Node(int Row) const
{
    const int source = sourceRow(Row);
    return source >= 0 ? m_results.ColRows[size_t(source)] : nullptr;
}

QVariant TSearchColModel::data(const QModelIndex& Index, int Role) const
{
    const TLibNode* node = Node(Index.row());
    if (!node || !Index.isValid())
        return {};
    if (Role == Qt::DisplayRole)
        return node->Text();
    if (Role == Qt::DecorationRole && m_host)
        return m_host->CollectionImage(node->ImageIndex());
    return {};
}

QVariant TSearchColModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return m_titles.Title(Section);
    return {};
}

void TSearchColModel::SortBy(bool Descending)
{
    // Nodes are read through a reference to the results, so a sort restarted by Grow also sees
    // those added since. Collections have no groups, hence no rows to shade by.
    startSorting([&nodes = m_results.ColRows, Descending](TDisplayOrder Order) {
        return OrderByValue<QString>(
            std::move(Order), [&nodes](size_t i) { return nodes[i]->Text(); }, Descending, nullptr);
    });
}
