// kx_gui_SearchModels.cpp: item models over the search results
#include "gui/search/kx_gui_SearchModels.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_TextCompare.h"
#include "gui/search/kx_gui_SearchHost.h"
#include "model/kx_unit_LibClasses.h"
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

// Rows of one duplicate group: the search's group when it gave one, else the same name.
bool sameGroup(const TSearchRow& A, const TSearchRow& B)
{
    if (A.Group >= 0 || B.Group >= 0)
        return A.Group == B.Group;
    return SameText(A.Entry->Name(), B.Entry->Name());
}

const QStringList kColumnTitles
    = { QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Volume"), QStringLiteral("Path"),
          QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Category"), QStringLiteral("Comments"),
          QStringLiteral("Duplicates"), QStringLiteral("Full filename"), QStringLiteral("Location") };

} // namespace

int TSearchListModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_order.size());
}

int TSearchListModel::sourceRow(int Row) const
{
    return Row >= 0 && size_t(Row) < m_order.size() ? m_order[size_t(Row)] : -1;
}

void TSearchListModel::Refresh()
{
    beginResetModel();
    m_order.resize(sourceCount());
    std::iota(m_order.begin(), m_order.end(), 0);
    arrange(m_order);
    orderChanged(0);
    endResetModel();
}

void TSearchListModel::Grow()
{
    const size_t count = sourceCount();
    if (count <= m_order.size())
        return;
    const int first = int(m_order.size());
    beginInsertRows({}, first, int(count) - 1);
    while (m_order.size() < count)
        m_order.push_back(int(m_order.size()));
    orderChanged(first);
    endInsertRows();
}

void TSearchListModel::GrowPaced()
{
    const size_t shown = m_order.size();
    const size_t count = sourceCount();
    if (count > shown && count - shown >= std::max<size_t>(1, shown / 4))
        Grow();
}

template <typename Key> void TSearchListModel::sortByKeys(const std::vector<Key>& Keys, bool Descending)
{
    beginResetModel();
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        return Descending ? Keys[size_t(b)] < Keys[size_t(a)] : Keys[size_t(a)] < Keys[size_t(b)];
    });
    orderChanged(0);
    endResetModel();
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

const TSearchRow* TSearchResultModel::Row(int Row) const
{
    const int source = sourceRow(Row);
    return source >= 0 ? &rows()[size_t(source)] : nullptr;
}

QString TSearchResultModel::text(const TSearchRow& Row, int Column) const
{
    const TLibFolderItem* e = Row.Entry;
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
    default:
        return {};
    }
}

void TSearchResultModel::arrange(std::vector<int>& Order) const
{
    if (!m_duplicates)
        return;
    const std::vector<TSearchRow>& all = rows();
    // Keys once per row, not per comparison, and once per folder: millions of duplicates
    // share a few thousand folders.
    struct TFolderKeys
    {
        QString VolumeName;
        QString Path;
    };
    std::vector<const TFolderKeys*> keys(all.size());
    std::unordered_map<const TLibFolder*, TFolderKeys> ofFolder;
    for (size_t i = 0; i < all.size(); ++i) {
        const TLibFolder* parent = all[i].Entry->Parent;
        auto [known, isNew] = ofFolder.try_emplace(parent);
        if (isNew) {
            const TLibFolder* volume = RootFolder(parent);
            known->second = { volume ? volume->Name : QString(), LibraryPath(parent) };
        }
        keys[i] = &known->second;
    }
    std::stable_sort(Order.begin(), Order.end(), [&](int a, int b) {
        const TSearchRow& x = all[size_t(a)];
        const TSearchRow& y = all[size_t(b)];
        if (const int c = CompareText(x.Entry->Name(), y.Entry->Name()))
            return c < 0;
        if (x.Group != y.Group)
            return x.Group < y.Group;
        const TFolderKeys& kx = *keys[size_t(a)];
        const TFolderKeys& ky = *keys[size_t(b)];
        if (const int c = CompareText(kx.VolumeName, ky.VolumeName))
            return c < 0;
        return CompareText(kx.Path, ky.Path) < 0;
    });
}

void TSearchResultModel::orderChanged(int From)
{
    if (!m_duplicates)
        return;
    m_shaded.resize(size_t(From));
    const std::vector<TSearchRow>& all = rows();
    const int count = rowCount();
    m_shaded.reserve(size_t(count));
    bool shade = From > 0 && m_shaded.back();
    for (int r = From; r < count; ++r) {
        if (r > 0 && !sameGroup(all[size_t(sourceRow(r))], all[size_t(sourceRow(r - 1))]))
            shade = !shade;
        m_shaded.push_back(shade);
    }
}

bool TSearchResultModel::Shaded(int Row) const
{
    return Row >= 0 && size_t(Row) < m_shaded.size() && m_shaded[size_t(Row)];
}

int TSearchResultModel::iconIndex(const TSearchRow& Row) const
{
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
    switch (Column) {
    case colSize: {
        std::vector<qint64> keys(all.size()); // signed 64-bit, never rounded through a double
        for (size_t i = 0; i < all.size(); ++i)
            keys[i] = all[i].Entry->Size;
        sortByKeys(keys, Descending);
        break;
    }
    case colName: {
        // The names as they stand in the entries: millions of rows need no copy of each.
        std::vector<QStringView> keys(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            keys[i] = all[i].Entry->Name();
        sortByKeys(keys, Descending);
        break;
    }
    case colDate:
    case colDuplicates: {
        std::vector<double> keys(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            keys[i] = Column == colDate ? all[i].Entry->Date : double(all[i].DuplicateCount);
        sortByKeys(keys, Descending);
        break;
    }
    default: {
        // Texts compare code unit by code unit, with case; category and comments are the
        // entries' current texts, after any replacement.
        std::vector<QString> keys(all.size());
        for (size_t i = 0; i < all.size(); ++i)
            keys[i] = Column == colCategory ? all[i].Entry->Category()
                : Column == colComments     ? all[i].Entry->Comments()
                                            : text(all[i], Column);
        sortByKeys(keys, Descending);
        break;
    }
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
    std::vector<QString> keys(m_results.ColRows.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = m_results.ColRows[i]->Text();
    sortByKeys(keys, Descending);
}
