// kx_unit_PgQuery.cpp: streamed entry queries with the folder chains they need
#include "postgres/kx_unit_PgQuery.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgSchema.h"
#include "postgres/kx_unit_PgTransaction.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// A catalogue volume while its entries are streamed. An empty Folders means not read yet, which is
// what streamEntries tests before it loads them.
struct TVolume
{
    qint64 Id = 0;
    QString Title;
    QString Location;
    std::vector<std::unique_ptr<TLibFolder>> Folders; // by folder id; read when first needed
};

// A query's text and its parameters, built from fixed pieces: values only ever as $n.
class TWhere
{
public:
    // Starting from TRUE lets And append without asking whether a condition came before, and
    // leaves a valid clause when none is added.
    QByteArray Sql = "TRUE";
    TPgParams Params;

    // The number is the list's size after appending, so the first value is $1 and the third $3.
    // Values may only be appended: removing or reordering them would break numbers already written
    // into Sql.
    QByteArray Param(const QByteArray& Value)
    {
        Params << Value;
        return '$' + QByteArray::number(Params.size());
    }
    // The brackets keep an OR inside one condition from reaching past it: TRUE AND (a OR b) AND
    // (c).
    void And(const QByteArray& Condition) { Sql += " AND (" + Condition + ')'; }
};

// The volumes in the order of a library's volume tree (titles by the program's comparison).
std::vector<TVolume> volumes(TPgConnection& Connection, const QString& Title)
{
    // An empty Title picks all volumes; otherwise the match is exact. The rows arrive by id and
    // the sort is stable, so volumes whose titles compare equal stay in id order and the listing
    // is repeatable.
    std::vector<TVolume> result;
    const TPgResult r = Connection.Exec("SELECT id, title, location FROM kx_volume ORDER BY id");
    for (int i = 0; i < r.Rows(); ++i)
        if (Title.isEmpty() || r.Text(i, 1) == Title)
            result.push_back({ r.Int(i, 0), r.Text(i, 1), r.Text(i, 2), {} });
    std::stable_sort(result.begin(), result.end(),
        [](const TVolume& a, const TVolume& b) { return CompareText(a.Title, b.Title) < 0; });
    return result;
}

// Makes bare folder objects with just the names and inherited texts that entries need, outside any
// tree. The Parent pointers stay valid while the vector grows, because the vector moves the
// unique_ptrs and not the folders they own.
void readFolders(TPgConnection& Connection, TVolume& Volume)
{
    const TPgResult r = Connection.Exec(
        "SELECT id, parent_id, name, category, comments FROM kx_folder WHERE volume_id = $1 ORDER BY id",
        { QByteArray::number(Volume.Id) });
    for (int i = 0; i < r.Rows(); ++i) {
        auto folder = std::make_unique<TLibFolder>();
        folder->Name = r.Text(i, 2);
        folder->Category = r.Text(i, 3);
        folder->Comments = r.Text(i, 4);
        if (!r.IsNull(i, 1)) {
            const qint64 parent = r.Int(i, 1);
            if (parent >= 0 && parent < qint64(Volume.Folders.size()) && Volume.Folders[size_t(parent)])
                folder->Parent = Volume.Folders[size_t(parent)].get();
            folder->IsSubfolder = 1;
        } else {
            // A NULL parent_id marks the volume's root folder, and the location it gets is the
            // volume's.
            folder->Location = Volume.Location;
        }
        const qint64 id = r.Int(i, 0);
        // Ids have to rise strictly and stay within the row count; this refuses repeats and keeps
        // the resize below small. Skipped ids remain null slots.
        if (id < qint64(Volume.Folders.size()) || id > r.Rows())
            throw EKavorex(QStringLiteral("The shared catalogue holds a damaged folder list: %1").arg(Volume.Title));
        Volume.Folders.resize(size_t(id) + 1);
        Volume.Folders[size_t(id)] = std::move(folder);
    }
}

// Streams the entries that Where picks, volume by volume in the tree's order. The folders of a
// volume come through a second connection on the same snapshot, read when its first entry
// arrives, so a search that finds little reads few folders.
using TRowSink = std::function<bool(const TLibFolderItem&, const TLibFolder& Volume, qint64 Group)>;

// The key a duplicate search groups by, two columns; rows whose first is NULL have none.
QByteArray duplicateKey(TDuplicateKind Kind)
{
    // For Name the second column is a constant, so only the name decides. A.TXT with 10 bytes and
    // a.txt with 20 bytes are one group by Name and two different keys by NameAndSize. Content
    // pairs the checksum with the size, and rows without a checksum are dropped by the k1 IS NOT
    // NULL test.
    switch (Kind) {
    case TDuplicateKind::Name:
        return "lower(e.name) AS k1, 0::bigint AS k2";
    case TDuplicateKind::NameAndSize:
        return "lower(e.name) AS k1, e.size AS k2";
    case TDuplicateKind::Content:
        break;
    }
    return "e.checksum AS k1, e.size AS k2";
}

// The row handler in streamEntries reads these by position, 0 to 8, with the group at 9. The outer
// SELECT of the duplicate search repeats the same order, so a change here must be made in all
// three places.
const char* const kEntryColumns = "e.volume_id, e.folder_id, e.name, e.size, e.date, e.kind, e.category, e.comments, e.tags";

// Where is taken by value because the volume order is added to it as one more parameter. Two
// connections are needed since the first is busy with its stream until the last row, and the
// folder queries run in between.
void streamEntries(const QString& Uri, const QString& VolumeTitle, TWhere Where, const TDuplicateKind* Duplicates,
    TCatalogueDuplicates* Without, const TRowSink& Sink)
{
    TPgConnection rows(Uri);
    CheckCatalogueSchema(rows);
    TPgTransaction rowsTransaction(rows);
    rows.Exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // The exported snapshot can be taken up only while this transaction is open, so
    // rowsTransaction must outlive the import below.
    const QByteArray snapshot = rows.Exec("SELECT pg_export_snapshot()").Bytes(0, 0).toByteArray();
    TPgConnection folders(Uri);
    TPgTransaction foldersTransaction(folders);
    // A snapshot can be set only in a transaction of at least this isolation level and before its
    // first query.
    folders.Exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // SET TRANSACTION SNAPSHOT takes no parameter; the id is the server's own, checked for form.
    static const QRegularExpression snapshotForm(QStringLiteral("^[0-9A-F-]{1,64}$"));
    if (!snapshotForm.match(QString::fromLatin1(snapshot)).hasMatch())
        throw EKavorex(QStringLiteral("The shared catalogue gave an unexpected snapshot id"));
    folders.Exec("SET TRANSACTION SNAPSHOT '" + snapshot + "'");

    std::vector<TVolume> all = volumes(rows, VolumeTitle);
    if (!VolumeTitle.isEmpty() && all.empty())
        throw EKavorex(QStringLiteral("Volume not found: %1").arg(VolumeTitle));
    // Builds an array literal of ids in title order. If volume 7 is titled a and volume 3 is
    // titled b, it is {7,3}, and WITH ORDINALITY numbers them 1 and 2 for the sort. Joining to it
    // also limits the rows to the chosen volumes; with no volumes {} simply finds nothing.
    QByteArray order = "{";
    // Points into the vector above, which therefore must not grow or be sorted from here on.
    std::unordered_map<qint64, TVolume*> byId;
    for (TVolume& v : all) {
        order += (order.size() > 1 ? "," : "") + QByteArray::number(v.Id);
        byId.emplace(v.Id, &v);
    }
    order += '}';
    // Appended after the search's own values, so the numbers already in Where.Sql keep their
    // meaning: after two values this one is $3.
    const QByteArray orderParam = Where.Param(order);

    // Shared by the listing, the duplicate search and the checksum count, so they all see the same
    // rows. The conditions from searchWhere depend on the aliases e, f and v set here.
    const QByteArray from = " FROM kx_entry e JOIN unnest(" + orderParam
        + "::bigint[]) WITH ORDINALITY AS o(id, n) ON o.id = e.volume_id "
          "JOIN kx_folder f ON f.volume_id = e.volume_id AND f.id = e.folder_id JOIN kx_volume v ON v.id = e.volume_id "
          "WHERE "
        + Where.Sql;
    // The constant 0 fills the group column, so the same row handler serves both kinds of query.
    QByteArray sql = QByteArray("SELECT ") + kEntryColumns + ", 0" + from + " ORDER BY o.n, e.folder_id, e.position";
    // With finds A, B, C, A, B numbered 1 to 5, group 1 holds rows 1 and 4, group 2 holds rows 2
    // and 5, and C is dropped for having one member.
    if (Duplicates) {
        // A group is named by its first entry's place among those found; the rows come group
        // by group, each group's in the order they were found.
        sql = QByteArray("WITH found AS (SELECT ") + kEntryColumns + ", " + duplicateKey(*Duplicates)
            + ", row_number() OVER (ORDER BY o.n, e.folder_id, e.position) AS ord" + from
            + "), keyed AS (SELECT *, min(ord) OVER (PARTITION BY k1, k2) AS first, count(*) OVER (PARTITION BY k1, k2) "
              "AS members FROM found WHERE k1 IS NOT NULL) "
              "SELECT volume_id, folder_id, name, size, date, kind, category, comments, tags, first FROM keyed "
              "WHERE members > 1 ORDER BY first, ord";
        // Counted before the stream starts, as the connection is busy afterwards. The second count
        // is part of the first: files whose tags have a line beginning with checksum=, in any
        // letter case, though no checksum was stored.
        if (*Duplicates == TDuplicateKind::Content && Without) {
            const TPgResult r = rows.Exec("SELECT count(*) FILTER (WHERE e.checksum IS NULL), count(*) FILTER (WHERE "
                                          "e.checksum IS NULL AND e.kind = 'F' AND e.tags ~* '(^|\n)checksum=')"
                    + from,
                Where.Params);
            Without->WithoutChecksum = r.Int(0, 0);
            Without->MalformedChecksums = r.Int(0, 1);
        }
    }
    // One object is reused for every row, so each field must be set on each pass, and a sink has
    // to copy what it wants to keep.
    TLibFolderItem entry;
    rows.Stream(sql, Where.Params, [&](const TPgResult& r) {
        // The lookup cannot miss, since the join admits only volumes from the same list.
        TVolume& volume = *byId.at(r.Int(0, 0));
        if (volume.Folders.empty())
            readFolders(folders, volume);
        const qint64 folderId = r.Int(0, 1);
        if (folderId < 0 || folderId >= qint64(volume.Folders.size()) || !volume.Folders[size_t(folderId)])
            throw EKavorex(QStringLiteral("The shared catalogue holds an entry without its folder: %1").arg(volume.Title));
        entry.SetName(r.Text(0, 2));
        entry.Size = std::max<qint64>(r.Int(0, 3), 0);
        entry.Date = r.Double(0, 4);
        entry.IsFolder = r.Bytes(0, 5) == "D";
        entry.SetCategory(r.Text(0, 6));
        entry.SetComments(r.Text(0, 7));
        const QString tags = r.Text(0, 8);
        if (!tags.isEmpty())
            EntryTags(entry).SetText(tags);
        else
            entry.SetTags(nullptr);
        entry.Parent = volume.Folders[size_t(folderId)].get();
        // The front folder has id 0, which the publisher gives to the volume itself.
        const bool more = Sink(entry, *volume.Folders.front(), r.Int(0, 9));
        entry.Parent = nullptr; // not in the folder's list: nothing to take away from its size
        return more;
    });
}

// The program folds the letters a to z alone, whatever the database's locale would do.
QByteArray folded(const char* Column, bool MatchCase)
{
    // Été.txt becomes ÉTé.TXT, for é is not in the list. The value compared with it goes through
    // FoldText, which must fold in the same way.
    return MatchCase ? QByteArray(Column)
                     : "translate(" + QByteArray(Column) + ", 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')";
}

// strpos looks for the text literally, so % and _ need no escaping here as they do in a LIKE
// pattern.
QByteArray contains(TWhere& Where, const char* Column, const QString& Text, bool MatchCase)
{
    return "strpos(" + folded(Column, MatchCase) + ", " + Where.Param(FoldText(Text, MatchCase).toUtf8()) + ") > 0";
}

// Compares the whole value, where contains accepts a part of it.
QByteArray equals(TWhere& Where, const char* Column, const QString& Text, bool MatchCase)
{
    return folded(Column, MatchCase) + " = " + Where.Param(FoldText(Text, MatchCase).toUtf8());
}

// The name goes through the trigram index on lower(name): a LIKE pattern with its own
// wildcards escaped, which lets through every name the exact test then passes (lower() folds
// at least a to z, one character for one).
QByteArray nameContains(TWhere& Where, const QString& Text, bool MatchCase)
{
    QString pattern = Text.toLower();
    // The backslash must be doubled first, or the ones added for % and _ would be doubled too.
    // 50%_a ends up as %50\%\_a% once the outer wildcards are put on.
    pattern.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return "lower(e.name) LIKE " + Where.Param(('%' + pattern + '%').toUtf8()) + " AND "
        + contains(Where, "e.name", Text, MatchCase);
}

// The type text: the extension after the last dot (no separator after it), lower case.
const char* const kType = "CASE WHEN e.kind = 'F' THEN lower(substring(e.name from '\\.([^./\\\\]*)$')) END";

// An entry without a category of its own counts as having that of the folder it lies in. Only that
// one folder is asked, not those above it.
const char* const kCategory = "CASE WHEN e.category <> '' THEN e.category ELSE f.category END";
const char* const kComments = "CASE WHEN e.comments <> '' THEN e.comments ELSE f.comments END";

// Turns the criteria into SQL conditions. SearchCatalogue tests each row again with TEntryMatcher,
// but the duplicate search does not, so there these conditions alone decide what is found and must
// not let extra rows through.
TWhere searchWhere(const TSearchCriteria& C, TSearchKind Kind)
{
    TWhere w;
    if (C.FoldersOnly)
        w.And("e.kind = 'D'");
    if (C.Date1Use) {
        // Dropping the fraction compares whole days: an entry dated 45000.75 matches a first date
        // of 45000.25. Without a second date the same parameter stands at both ends, which means
        // that one day.
        const QByteArray first = w.Param(QByteArray::number(std::trunc(C.Date1), 'g', 17));
        const QByteArray last = C.Date2Use ? w.Param(QByteArray::number(std::trunc(C.Date2), 'g', 17)) : first;
        w.And("trunc(e.date) BETWEEN " + first + " AND " + last);
    }
    if (C.SizeUse) {
        const double divisor = C.SizeUnit == suBytes ? 1.0 : C.SizeUnit == suKB ? 1024.0 : C.SizeUnit == suMB ? 1048576.0 : 0.0;
        const char* sign = C.SizeSign == ssEqual ? "=" : C.SizeSign == ssGreater ? ">" : C.SizeSign == ssLess ? "<" : nullptr;
        // A unit or sign outside the known ones matches nothing instead of being ignored.
        if (divisor == 0.0 || !sign)
            w.And("FALSE");
        else
            w.And("e.size::float8 / " + w.Param(QByteArray::number(divisor, 'g', 17)) + "::float8 " + sign + ' '
                + w.Param(QByteArray::number(C.SizeValue)) + "::float8");
    }
    const bool mc = C.MatchCase;
    if (Kind == TSearchKind::Anywhere) {
        if (!C.Anywhere.isEmpty()) {
            // One text is tried on every field, and the category alone must match whole. C++ may
            // build these pieces in any order, which does no harm because each carries the number
            // of its own parameter. For a folder the type is NULL, and the kind test keeps that
            // part false.
            w.And(nameContains(w, C.Anywhere, mc) + " OR " + contains(w, "v.title", C.Anywhere, mc) + " OR "
                + equals(w, kCategory, C.Anywhere, mc) + " OR " + contains(w, kComments, C.Anywhere, mc) + " OR ("
                + "e.kind = 'F' AND " + contains(w, kType, C.Anywhere, mc) + ") OR "
                + contains(w, "v.location", C.Anywhere, mc));
        }
        // The single-field criteria below are not used in this mode, while folder, date and size
        // limits still apply. An empty text adds no condition.
        return w;
    }
    if (!C.Name.isEmpty())
        w.And(nameContains(w, C.Name, mc));
    if (!C.Volume.isEmpty())
        w.And(contains(w, "v.title", C.Volume, mc));
    if (!C.Category.isEmpty())
        w.And(equals(w, kCategory, C.Category, mc));
    if (!C.Comments.isEmpty())
        w.And(contains(w, kComments, C.Comments, mc));
    if (!C.Type.isEmpty())
        w.And("e.kind = 'F' AND " + contains(w, kType, C.Type, mc));
    if (!C.Location.isEmpty())
        w.And(contains(w, "v.location", C.Location, mc));
    return w;
}

} // namespace

TCatalogueCounts CatalogueCounts(TPgConnection& Connection)
{
    CheckCatalogueSchema(Connection);
    // Sums the totals stored with each volume, so no entries are read. An empty catalogue gives
    // zeros through coalesce, and the cap keeps a huge total from failing the cast to bigint.
    const TPgResult r = Connection.Exec("SELECT count(*), coalesce(sum(folder_count), 0), coalesce(sum(file_count), 0), "
                                        "least(coalesce(sum(size::numeric), 0), 9223372036854775807)::bigint FROM kx_volume");
    return { r.Int(0, 0), r.Int(0, 1), r.Int(0, 2), r.Int(0, 3) };
}

// Volumes that share a title are each listed, so a title can appear more than once.
QStringList CatalogueVolumeTitles(TPgConnection& Connection)
{
    CheckCatalogueSchema(Connection);
    QStringList titles;
    for (const TVolume& v : volumes(Connection, QString()))
        titles << v.Title;
    return titles;
}

// An empty TWhere reads as TRUE, so every entry of the chosen volumes is passed on until Sink
// returns false.
void ListCatalogue(const QString& Uri, const QString& VolumeTitle, const TEntrySink& Sink)
{
    streamEntries(Uri, VolumeTitle, TWhere(), nullptr, nullptr,
        [&](const TLibFolderItem& Entry, const TLibFolder&, qint64) { return Sink(Entry); });
}

void SearchCatalogue(const QString& Uri, const TSearchCriteria& Criteria, TSearchKind Kind, const TEntrySink& Sink)
{
    const TEntryMatcher matcher(Criteria, Kind == TSearchKind::Anywhere);
    streamEntries(Uri, QString(), searchWhere(Criteria, Kind), nullptr, nullptr,
        [&](const TLibFolderItem& Entry, const TLibFolder& Volume, qint64) {
            // A row the matcher turns down returns true so that the stream goes on; only Sink
            // itself can end it.
            return !matcher.Matches(&Entry, &Volume) || Sink(Entry);
        });
}

TCatalogueDuplicates SearchCatalogueDuplicates(
    const QString& Uri, const TSearchCriteria& Criteria, TSearchKind Kind, const TDuplicateSink& Sink)
{
    TCatalogueDuplicates result;
    qint64 group = 0;
    // Row numbers start at 1, so -1 differs from every real group and the first row opens group 1.
    qint64 lastFirst = -1;
    streamEntries(Uri, QString(), searchWhere(Criteria, Kind), &Criteria.DuplicateKind, &result,
        [&](const TLibFolderItem& Entry, const TLibFolder&, qint64 First) {
            // The rows come group by group, so a change of First marks a new group. Firsts of 1, 2
            // and 7 are passed on as groups 1, 2 and 3.
            if (First != lastFirst) {
                lastFirst = First;
                ++group;
            }
            return Sink(Entry, group);
        });
    return result;
}
