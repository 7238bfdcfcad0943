// tst_kx_unit_Search.cpp: which entries and collections items a search finds, duplicates, replacement
#include "app/kx_unit_ActionView.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_TextCompare.h"
#include "kx_testSearchLibrary.h"
#include "kx_testSupport.h"
#include "search/kx_unit_Search.h"
#include <QHash>
#include <QTest>
#include <functional>

// Lets the data tables carry whole criteria, since QtTest stores each cell by its meta type.
Q_DECLARE_METATYPE(TSearchCriteria)

namespace {

// Keeps the order of the rows, so tests can check that order. Names come without their paths.
QStringList names(const std::vector<TSearchRow>& Rows)
{
    QStringList list;
    for (const TSearchRow& r : Rows)
        list << r.Entry->Name().toString();
    return list;
}

// Takes a copy, so the caller's list stays as it is. The case-sensitive order matters: "A.MP3",
// "a.Mp3" and "a.mp3" would compare equal otherwise, and two equal sets could end up in different
// orders.
QStringList sorted(QStringList List)
{
    List.sort(Qt::CaseSensitive);
    return List;
}

// Runs a callback at each status the search shows.
class TProbe final : public TSearchProgress
{
public:
    // May be empty, in which case the statuses are just recorded. A callback runs inside the
    // search, so it can stop it, start another or change the library at a known point.
    std::function<void(const QString&)> OnStatus;
    QStringList Texts;
    void ShowSearchStatus(const QString& Text) override
    {
        // Recorded before the callback runs, so the status at which a test interferes is itself in
        // the list.
        Texts << Text;
        if (OnStatus)
            OnStatus(Text);
    }
    // Nothing to do here: the tests act through OnStatus in place of real user events.
    void ProcessEvents() override { }
};

// The main window's side of the action channel: which commands are enabled.
class TCommandStates final : public TActionView
{
public:
    // Holds the last state sent for each command. A command that was never sent has no key, and
    // the tests choose the default of value() so that this counts as a failure.
    QHash<QString, bool> Enabled;
    void SetProgressCaption(const QString&) override { }
    void SetProgressRange(int, int) override { }
    void SetProgressPosition(int) override { }
    void SetProgressVisible(bool) override { }
    void SetPanelText(const QString&, int, const QString&) override { }
    QString PanelText(const QString&, int) const override { return {}; }
    void AppendMessage(const QString&) override { }
    void SetControlEnabled(const QString& Name, bool On) override { Enabled[Name] = On; }
    int MenuItemCount(const QString&) const override { return 1; }
    void Beep() override { }
};

// The first twelve names are on CD1, the last four on Backup. Three are folders (Music, sub and
// the archive pack.zip), the other 13 files. The list is not in tree order, so compare it sorted.
const QStringList kAllEntries { "Music", "pack.zip", "xAbY.txt", "odd*.txt", "old.zip.bak", "raw.zip", "a.mp3", "b.mp3",
    "d.ogg", "e.ogg", "rocky.ogg", "inner.txt", "A.MP3", "music", "sub", "a.Mp3" };

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TSession> m_data;
    // Declared after the session so that it is destroyed first: its nodes belong to the session's
    // trees.
    std::unique_ptr<TTestSearchLibrary> m_lib;

private Q_SLOTS:
    // The session has to exist before the library is built in it, and an old library has to go
    // before its session is replaced. Every test thus starts from the same 16 entries and may
    // change them freely.
    void init()
    {
        m_lib.reset();
        m_data = std::make_unique<TSession>();
        m_lib = std::make_unique<TTestSearchLibrary>();
    }
    // Library first, then session, as in init(). Both may already be empty when a test has
    // released them itself.
    void cleanup()
    {
        m_lib.reset();
        m_data.reset();
    }

    void volumes_data()
    {
        // The kind is a column so that one table serves both the search by separate texts and the
        // search anywhere.
        QTest::addColumn<int>("kind");
        QTest::addColumn<TSearchCriteria>("criteria");
        QTest::addColumn<QStringList>("found");
        const int v = int(TSearchKind::Volumes);
        const int any = int(TSearchKind::Anywhere);
        const TDateTime may1 = TestDay(2024, 5, 1), may3 = TestDay(2024, 5, 3);

        QTest::newRow("nothing asked finds every entry") << v << TSearchCriteria {} << kAllEntries;
        QTest::newRow("name ab, any case") << v << TSearchCriteria { .Name = "ab" } << QStringList { "xAbY.txt" };
        // The name holds "Ab", so "ab" finds it only while case is ignored.
        QTest::newRow("name ab, match case")
            << v << TSearchCriteria { .Name = "ab", .MatchCase = true } << QStringList {};
        QTest::newRow("name Ab, match case")
            << v << TSearchCriteria { .Name = "Ab", .MatchCase = true } << QStringList { "xAbY.txt" };
        // As a wildcard this would also find xAbY.txt and inner.txt; as plain text it occurs in
        // odd*.txt alone.
        QTest::newRow("star is a literal") << v << TSearchCriteria { .Name = "*.txt" } << QStringList { "odd*.txt" };
        QTest::newRow("bracket and backslash are literals")
            << v << TSearchCriteria { .Name = "[a\\" } << QStringList {};
        QTest::newRow("only ASCII letters fold")
            << v << TSearchCriteria { .Name = QString::fromUtf8("X\u00c4") } << QStringList {};
        // b.mp3 has the category "Music, old", which contains the text but does not equal it.
        // a.mp3 is found through its folder, whose category is "music".
        QTest::newRow("category is the whole text, else the folder's")
            << v << TSearchCriteria { .Category = "Music" } << QStringList { "a.mp3" };
        // The folder's category is written "music", so with match case it no longer equals
        // "Music".
        QTest::newRow("category with match case")
            << v << TSearchCriteria { .Category = "Music", .MatchCase = true } << QStringList {};
        // The line break is compared as the two characters CR and LF, so a text with a bare LF
        // would not be the same.
        QTest::newRow("comments as stored, line break included")
            << v << TSearchCriteria { .Comments = "COLLECTION\r\nsecond" } << QStringList { "a.mp3" };
        // 2 KB is 2048 bytes exactly: a.mp3 has that size, while b.mp3 with 2049 bytes is left
        // out.
        QTest::newRow("size = 2 KB")
            << v << TSearchCriteria { .SizeUse = true, .SizeSign = ssEqual, .SizeUnit = suKB, .SizeValue = 2 }
            << QStringList { "a.mp3", "raw.zip" };
        // Music and sub have size 0 and fall out; pack.zip is a folder in the tree but has the
        // 5000 bytes of its archive file.
        QTest::newRow("size > 0 bytes skips subfolders, keeps archives")
            << v << TSearchCriteria { .SizeUse = true, .SizeSign = ssGreater, .SizeUnit = suBytes, .SizeValue = 0 }
            << QStringList { "pack.zip", "xAbY.txt", "odd*.txt", "old.zip.bak", "raw.zip", "a.mp3", "b.mp3", "d.ogg",
                   "e.ogg", "rocky.ogg", "inner.txt", "A.MP3", "music", "a.Mp3" };
        // The limit is 1024 bytes. The plain folders with their size of 0 pass as well, while
        // pack.zip does not.
        QTest::newRow("size < 1 KB, not rounded")
            << v << TSearchCriteria { .SizeUse = true, .SizeSign = ssLess, .SizeUnit = suKB, .SizeValue = 1 }
            << QStringList { "Music", "xAbY.txt", "odd*.txt", "old.zip.bak", "d.ogg", "e.ogg", "rocky.ogg", "inner.txt",
                   "music", "sub", "a.Mp3" };
        // A file of 7 bytes is not rounded down to 0 MB, so just the two folders of size 0 remain.
        QTest::newRow("size = 0 MB matches only empty entries")
            << v << TSearchCriteria { .SizeUse = true, .SizeSign = ssEqual, .SizeUnit = suMB, .SizeValue = 0 }
            << QStringList { "Music", "sub" };
        // With the size box checked, a missing sign fails every entry; it does not switch the size
        // criterion off. A saved search whose sign is out of range loads as this same -1.
        QTest::newRow("no sign chosen finds nothing")
            << v << TSearchCriteria { .SizeUse = true, .SizeSign = -1 } << QStringList {};
        QTest::newRow("size unchecked ignores its value")
            << v << TSearchCriteria { .Name = "raw", .SizeValue = 99 } << QStringList { "raw.zip" };
        // The first date alone asks for that one day; it is not an open range starting there.
        QTest::newRow("one day, any time of day")
            << v << TSearchCriteria { .Date1Use = true, .Date1 = may1 } << QStringList { "Music" };
        // The end carries noon as its time, but both ends count as whole days: xAbY.txt of 3 May
        // is inside.
        QTest::newRow("day range inclusive")
            << v << TSearchCriteria { .Date1Use = true, .Date1 = may1, .Date2Use = true, .Date2 = may3 + 0.5 }
            << QStringList { "Music", "pack.zip", "xAbY.txt" };
        // The ends are not swapped, so no day can satisfy both.
        QTest::newRow("range ending before it starts")
            << v << TSearchCriteria { .Date1Use = true, .Date1 = may3, .Date2Use = true, .Date2 = may1 }
            << QStringList {};
        // The second date counts only together with the first, so raw.zip is found whatever its
        // date.
        QTest::newRow("between alone is no criterion")
            << v << TSearchCriteria { .Name = "raw", .Date2Use = true, .Date2 = may1 } << QStringList { "raw.zip" };
        // pack.zip is an archive shown as a folder and has no file type here, and old.zip.bak goes
        // by its last extension.
        QTest::newRow("type zip: files only, never archives")
            << v << TSearchCriteria { .Type = "zip" } << QStringList { "raw.zip" };
        QTest::newRow("type txt") << v << TSearchCriteria { .Type = "TXT" }
                                  << QStringList { "xAbY.txt", "odd*.txt", "inner.txt" };
        // Part of the volume's name is enough. The rows are the volume's entries at every depth,
        // not the volume itself.
        QTest::newRow("volume text") << v << TSearchCriteria { .Volume = "back" }
                                     << QStringList { "A.MP3", "music", "sub", "a.Mp3" };
        QTest::newRow("location text") << v << TSearchCriteria { .Location = "CELL" }
                                       << QStringList { "A.MP3", "music", "sub", "a.Mp3" };
        // Archives count as folders, so pack.zip is in the list.
        QTest::newRow("folders only") << v << TSearchCriteria { .FoldersOnly = true }
                                      << QStringList { "Music", "pack.zip", "sub" };
        // The criteria are joined by "and": A.MP3 has 4096 bytes but is on the wrong volume. The
        // unit is left at its default, which must be bytes for 2048 to exceed 1000.
        QTest::newRow("all criteria together") << v
                                               << TSearchCriteria { .Name = "mp3",
                                                      .Volume = "cd",
                                                      .SizeUse = true,
                                                      .SizeSign = ssGreater,
                                                      .SizeValue = 1000 }
                                               << QStringList { "a.mp3", "b.mp3" };
        // One text is tried on several fields and one hit is enough: b.mp3 has it in its comments
        // "Rock", rocky.ogg in its name.
        QTest::newRow("anywhere: comments, whole category or name")
            << any << TSearchCriteria { .Anywhere = "rock" } << QStringList { "a.mp3", "b.mp3", "e.ogg", "rocky.ogg" };
        QTest::newRow("anywhere: location")
            << any << TSearchCriteria { .Anywhere = "cellar" } << QStringList { "A.MP3", "music", "sub", "a.Mp3" };
        QTest::newRow("anywhere: type") << any << TSearchCriteria { .Anywhere = "ogg" }
                                        << QStringList { "d.ogg", "e.ogg", "rocky.ogg" };
        // The name text is left over from the other kind of search and must not narrow this one.
        QTest::newRow("anywhere ignores the general texts")
            << any << TSearchCriteria { .Name = "nothing like it", .Anywhere = "bak" } << QStringList { "old.zip.bak" };
        // Three entries are of type txt, but only xAbY.txt is dated 3 May: date and size still
        // have to hold beside the text.
        QTest::newRow("anywhere needs date and size")
            << any << TSearchCriteria { .Date1Use = true, .Date1 = may3, .Anywhere = "txt" }
            << QStringList { "xAbY.txt" };
        // The text matches the location "Shelf A" of CD1, so its two folders are found and sub on
        // Backup is not.
        QTest::newRow("anywhere, folders only") << any << TSearchCriteria { .Anywhere = "shelf", .FoldersOnly = true }
                                                << QStringList { "Music", "pack.zip" };
    }
    void volumes()
    {
        QFETCH(int, kind);
        QFETCH(TSearchCriteria, criteria);
        QFETCH(QStringList, found);
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Kind = TSearchKind(kind);
        search.Criteria = criteria;
        QVERIFY(search.Run());
        // Both sides are sorted because the table lists names in no fixed order; tree order is
        // checked in rowsCountersAndLinkedCollections().
        QCOMPARE(sorted(names(search.Results.Rows)), sorted(found));
        const TSearchCounters& c = search.ReportedCounters();
        QCOMPARE(c.Folders + c.Files, found.size());
        // Stopped is true whenever no operation runs, so it must be set again after a normal end
        // too.
        QVERIFY(GlobalData->Stopped);
    }

    void everyEntryMatchesTheRecount()
    {
        TSearch search(*GlobalData->Library, *GlobalData);
        QVERIFY(search.Run());
        // Brings the library's own totals up to date, so the counters are checked against a second
        // count made without the search.
        GlobalData->Library->Recount();
        // Set 0 counts the rows of the main list, set 1 those of the duplicate list.
        const TSearchCounters& c = search.Results.Counters[0];
        QCOMPARE(c.Folders, GlobalData->Library->FolderCount);
        QCOMPARE(c.Files, GlobalData->Library->FileCount);
        QCOMPARE(c.Volumes, 2);
        // Every row found adds its size: pack.zip's member too, which the library total leaves
        // inside its archive (the archive counts there with its 5000 bytes on the disk).
        QCOMPARE(c.Size, GlobalData->Library->TotalSize + 300);
        QCOMPARE(SearchResultsText(c), QStringLiteral("Results: 16"));
        // The first three texts are compared; the rest depend on the size unit.
        QCOMPARE(SearchStatusTexts(c, GlobalData->SizeUnit).mid(0, 3),
            QStringList({ "Volumes: 2", "Folders: 3", "Files: 13" }));
    }

    void rowsCountersAndLinkedCollections()
    {
        // A file with a link of its own shows that link; the others show their volume's.
        auto own = std::make_unique<TLibColItem>(QStringLiteral("own"));
        own->Kind = 2;
        TLibFolderItem* sub = TTestSearchLibrary::Entry(QStringLiteral("Backup\\sub\\a.Mp3"));
        // Links the item while this function still owns it; after Add() the tree does, own is
        // empty and ownNode is the way to reach it.
        own->LinkItem(sub);
        TLibNode* ownNode = GlobalData->Library->ColTree->Add(nullptr, QStringLiteral("own"), std::move(own));

        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Name = QStringLiteral("mp3");
        QVERIFY(search.Run());
        QCOMPARE(names(search.Results.Rows), QStringList({ "a.mp3", "b.mp3", "A.MP3", "a.Mp3" })); // tree order
        const TSearchRow& last = search.Results.Rows.back();
        QCOMPARE(last.Entry, sub);
        QCOMPARE(last.Volume(), m_lib->Backup->Folder());
        // The index is a row of the list: 1 is b.mp3.
        QCOMPARE(search.Results.FoundCategory(1), QStringLiteral("Music, old"));
        // A.MP3 has no link of its own and gives the one of its volume Backup, a.Mp3 gives its own
        // instead. The CD1 files add nothing.
        QCOMPARE(search.Results.ColRows, std::vector<TLibNode*>({ m_lib->BackupLink, ownNode }));
        const TSearchCounters& c = search.Results.Counters[0];
        QCOMPARE(c.Volumes, 2);
        QCOMPARE(c.Files, 4);
        QCOMPARE(c.Folders, 0);
        QCOMPARE(c.Collections, 2);
        // The linked collections are one list for both sets of counters, so set 1 shows 2 although
        // no duplicates were asked for.
        QCOMPARE(search.Results.Counters[1].Collections, 2);
        // 8705 bytes, one term per row in the order of the names above.
        QCOMPARE(c.Size, 2048 + 2049 + 4096 + 512);
        // Three of these names are equal when case is ignored, yet the counts stay at 1 because
        // the duplicate pass was not asked for.
        for (const TSearchRow& r : search.Results.Rows)
            QCOMPARE(r.DuplicateCount, 1);
        QVERIFY(search.Results.DupRows.empty());
    }

    // Each selected node gives its direct entries and no more: a.mp3 inside Music and inner.txt
    // inside pack.zip are missing. The rows follow the order of the selection, so sub on Backup
    // comes before CD1.
    void selectedNodesDoNotDescend()
    {
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.SelectedOnly = true;
        search.SelectedNodes = { m_lib->Sub, m_lib->Cd1 };
        QVERIFY(search.Run());
        QCOMPARE(names(search.Results.Rows),
            QStringList({ "a.Mp3", "Music", "odd*.txt", "old.zip.bak", "pack.zip", "raw.zip", "xAbY.txt" }));
    }

    void collections_data()
    {
        QTest::addColumn<TSearchCriteria>("criteria");
        QTest::addColumn<QStringList>("found");
        // Collections are expected in tree order and compared unsorted.
        QTest::newRow("everything") << TSearchCriteria {} << QStringList { "Favourites", "Notes", "Backup" };
        QTest::newRow("caption") << TSearchCriteria { .ColCaption = "FAV" } << QStringList { "Favourites" };
        QTest::newRow("url") << TSearchCriteria { .ColUrl = "rock" } << QStringList { "Favourites" };
        QTest::newRow("memo") << TSearchCriteria { .ColComments = "rock" } << QStringList { "Notes" };
        QTest::newRow("memo, match case")
            << TSearchCriteria { .ColComments = "rock", .MatchCase = true } << QStringList {};
        // All three texts must match one and the same item.
        QTest::newRow("all three") << TSearchCriteria { .ColCaption = "a", .ColUrl = "example", .ColComments = "best" }
                                   << QStringList { "Favourites" };
        // The leftover name "zzz" would exclude everything if it were applied.
        QTest::newRow("the volume texts are no criteria here")
            << TSearchCriteria { .Name = "zzz", .ColCaption = "back" } << QStringList { "Backup" };
    }
    void collections()
    {
        QFETCH(TSearchCriteria, criteria);
        QFETCH(QStringList, found);
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Kind = TSearchKind::Collections;
        search.Criteria = criteria;
        QVERIFY(search.Run());
        QStringList texts;
        for (TLibNode* node : search.Results.ColRows)
            texts << node->Text();
        QCOMPARE(texts, found);
        QVERIFY(search.Results.Rows.empty());
        // For this kind the counters reported must describe the collections list, while the list
        // of entries stays empty.
        QCOMPARE(search.ReportedCounters().Collections, found.size());
    }

    void duplicates_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::newRow("any case") << false;
        // Equal names are duplicates in any case; MatchCase belongs to the text criteria and must
        // not split the groups.
        QTest::newRow("match case does not matter") << true;
    }
    void duplicates()
    {
        QFETCH(bool, matchCase);
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Duplicates = true;
        search.Criteria.MatchCase = matchCase;
        QVERIFY(search.Run());
        const TSearchResults& r = search.Results;
        QCOMPARE(r.Rows.size(), size_t(16)); // the hidden list holds every entry found
        // In the order entries became duplicates; a folder and a file of one name are duplicates.
        QCOMPARE(names(r.DupRows), QStringList({ "a.mp3", "A.MP3", "Music", "music", "a.Mp3" }));
        QList<int> counts;
        for (const TSearchRow& row : r.DupRows)
            counts << row.DuplicateCount;
        // Counts belong to the finished groups: a.mp3 was entered when its group had two members
        // and still shows 3 after a.Mp3 joined.
        QCOMPARE(counts, QList<int>({ 3, 3, 2, 2, 3 }));
        QCOMPARE(r.DupCountsShown, r.DupRows.size());
        // Index 6, because a volume's own six entries come before the contents of its folders.
        QCOMPARE(r.Rows[6].Entry->Name(), QStringLiteral("a.mp3"));
        QCOMPARE(r.Rows[6].DuplicateCount, 3);
        QCOMPARE(r.Rows[1].DuplicateCount, 1); // odd*.txt
        const TSearchCounters& c = search.ReportedCounters();
        // Compares addresses: with duplicates asked for, the reported counters must be set 1
        // itself, not a set with equal numbers.
        QCOMPARE(&c, &r.Counters[1]);
        QCOMPARE(c.Files, 4);
        QCOMPARE(c.Folders, 1);
        QCOMPARE(c.Volumes, 2); // rows alternate between the two volumes, each counts once
        // Groups are numbered in the order of their first entries, and print together.
        QStringList byGroup;
        QList<int> numbers;
        // The indices refer to DupRows. That list keeps the order of discovery, so printing by
        // group needs this second order.
        for (size_t i : DuplicatesByGroup(r)) {
            byGroup << r.DupRows[i].Entry->Name().toString();
            numbers << r.GroupNumber(r.DupRows[i]);
        }
        QCOMPARE(byGroup, QStringList({ "Music", "music", "a.mp3", "A.MP3", "a.Mp3" }));
        // Music is row 0 and a.mp3 row 6, so Music's group is number 1 even though the pair of
        // a.mp3 and A.MP3 was complete earlier.
        QCOMPARE(numbers, QList<int>({ 1, 1, 2, 2, 2 }));
        QCOMPARE(r.GroupCount, 2);
        QCOMPARE(r.GroupNumber(r.Rows[1]), 0); // odd*.txt is in no group
        // Four files add up to 6663 bytes; the folder Music adds 0.
        QCOMPARE(c.Size, 2048 + 4096 + 7 + 512);
        // The Backup link is appended for each Backup row of both lists.
        QCOMPARE(r.ColRows.size(), size_t(4 + 3));
    }

    void manyDuplicateGroups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("groups");
        // Two volumes hold the same 3000 names, the second in other case (also beyond ASCII)
        // and every odd one with another size: enough keys to grow the key table many times.
        QTest::newRow("by name") << int(TDuplicateKind::Name) << 3000;
        // Odd numbers differ in size between the volumes, which leaves the 1500 even ones.
        QTest::newRow("by name and size") << int(TDuplicateKind::NameAndSize) << 1500;
    }

    void manyDuplicateGroups()
    {
        QFETCH(int, kind);
        QFETCH(int, groups);
        constexpr int kNames = 3000;
        TLibNode* first = TTestSearchLibrary::Volume(QStringLiteral("Many 1"), {});
        TLibNode* second = TTestSearchLibrary::Volume(QStringLiteral("Many 2"), {});
        for (int i = 0; i < kNames; ++i) {
            TTestSearchLibrary::File(first, QStringLiteral("Äpfel %1.dat").arg(i), i);
            // i + i % 2 keeps an even size and raises an odd one: 4 stays 4, 3 becomes 4.
            TTestSearchLibrary::File(second, QStringLiteral("äPFEL %1.DAT").arg(i), i + i % 2);
        }
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Duplicates = true;
        search.Criteria.DuplicateKind = TDuplicateKind(kind);
        // Keeps the 16 entries of the standard library out of the counts below.
        search.Criteria.Volume = QStringLiteral("Many");
        QVERIFY(search.Run());
        const TSearchResults& r = search.Results;
        QCOMPARE(r.Rows.size(), size_t(2 * kNames));
        QCOMPARE(r.DupRows.size(), size_t(2 * groups));
        // Each group is a name's two entries, one per volume, found under the first one's row.
        QHash<qint32, QList<const TSearchRow*>> members;
        // Group is the index in Rows of the group's first entry, as checked below, so it serves as
        // a key. The pointers stay valid because the results do not change from here on. The hash
        // has no fixed order of groups, but within a group the order of DupRows is kept.
        for (const TSearchRow& row : r.DupRows)
            members[row.Group] << &row;
        QCOMPARE(members.size(), groups);
        for (const QList<const TSearchRow*>& pair : std::as_const(members)) {
            QCOMPARE(pair.size(), 2);
            QCOMPARE(pair[0]->DuplicateCount, 2);
            QCOMPARE(pair[1]->DuplicateCount, 2);
            QCOMPARE(pair[0]->Entry, r.Rows[size_t(pair[0]->Group)].Entry);
            QCOMPARE(pair[0]->Volume(), first->Folder());
            QCOMPARE(pair[1]->Volume(), second->Folder());
            // Ä and ä have to be equal here, so names are grouped by a comparison that folds
            // letters beyond ASCII, unlike the name criterion.
            QVERIFY(SameText(pair[0]->Entry->Name(), pair[1]->Entry->Name()));
            if (kind == int(TDuplicateKind::NameAndSize))
                QCOMPARE(pair[0]->Entry->Size, pair[1]->Entry->Size);
        }
    }

    void duplicatesOnlyAmongTheFound()
    {
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Criteria.Duplicates = true;
        // Limits the search to CD1. Its a.mp3 and Music have their namesakes on Backup, which was
        // not found and so must not count.
        search.Criteria.Location = QStringLiteral("Shelf");
        QVERIFY(search.Run());
        QVERIFY(!search.Results.Rows.empty());
        QVERIFY(search.Results.DupRows.empty());
        QCOMPARE(SearchResultsText(search.ReportedCounters()), QStringLiteral("Results: 0"));
    }

    void replacement_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QList<int>>("answers"); // TAskAnswer
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("questions");
        QTest::newRow("asked, yes") << true << QList<int> { int(TAskAnswer::Yes) } << true << 1;
        QTest::newRow("asked, no") << true << QList<int> { int(TAskAnswer::No) } << false << 1;
        // The answer No is waiting but must not be used: if the question were asked after all,
        // nothing would be replaced and the row would fail.
        QTest::newRow("not asked") << false << QList<int> { int(TAskAnswer::No) } << true << 0;
    }
    void replacement()
    {
        QFETCH(bool, confirm);
        QFETCH(QList<int>, answers);
        QFETCH(bool, replaced);
        QFETCH(int, questions);
        TAskScope ask;
        // Answers are queued before the run, since the question comes up inside Run().
        for (int a : answers)
            ask->Answers.push_back(TAskAnswer(a));
        TSearch search(*GlobalData->Library, *GlobalData);
        search.ConfirmReplace = confirm;
        search.Criteria.Name = QStringLiteral(".mp3");
        search.Criteria.ReplaceCategory = true;
        search.Criteria.NewCategory = QString(); // an empty text empties the category
        search.Criteria.ReplaceComments = true;
        search.Criteria.NewComments = QStringLiteral("new\r\ntext");
        // Taken before the run, so a declined replacement can be checked on the entry itself,
        // apart from the rows.
        TLibFolderItem* b = TTestSearchLibrary::Entry(QStringLiteral("CD1\\Music\\b.mp3"));

        // A declined question makes Run() return false; it is not an error and throws nothing.
        QCOMPARE(search.Run(), replaced);
        QCOMPARE(ask->Asked.size(), questions);
        if (questions)
            QCOMPARE(ask->Asked.front(), QStringLiteral("Replace found items?"));
        QCOMPARE(GlobalData->Library->Modified, replaced);
        QVERIFY(GlobalData->Stopped);
        // After No the results are gone as well as the change: no rows, old texts kept, library
        // not marked as modified.
        if (!replaced) {
            QVERIFY(search.Results.Rows.empty());
            QCOMPARE(b->Category(), QStringLiteral("Music, old"));
            QCOMPARE(b->Comments(), QStringLiteral("Rock"));
            return;
        }
        QCOMPARE(search.Results.Rows.size(), size_t(4));
        for (const TSearchRow& row : search.Results.Rows) {
            QCOMPARE(row.Entry->Category(), QString());
            QCOMPARE(row.Entry->Comments(), QStringLiteral("new\r\ntext"));
        }
        // Found texts are read from what the search noted before replacing, while row.Entry
        // already shows the new ones.
        QCOMPARE(search.Results.FoundCategory(1), QStringLiteral("Music, old")); // the row keeps the old texts
        QCOMPARE(search.Results.FoundComments(1), QStringLiteral("Rock"));
        QCOMPARE(m_lib->Music->Folder()->Category, QStringLiteral("music")); // folders keep theirs
    }

    void stopDuringTheSearch()
    {
        TProbe probe;
        // A failed QVERIFY in a callback leaves only the callback; the test is still marked as
        // failed.
        probe.OnStatus = [](const QString&) {
            QVERIFY(!GlobalData->Stopped); // running
            GlobalData->Stopped = true; // what Stop and Esc do
        };
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Progress = &probe;
        // Caught by hand, because the message is checked too and not just the type of the
        // exception.
        try {
            search.Run();
            QFAIL("a stopped search must end with an error");
        } catch (const EKavorex& e) {
            QCOMPARE(e.Message(), QStringLiteral("Operation Canceled"));
        }
        // One text means that the flag was noticed before the next status. The status came up at
        // Music, the first row, so no further entry was added.
        QCOMPARE(probe.Texts, QStringList({ "Searching.. CD1\\Music" }));
        QCOMPARE(names(search.Results.Rows), QStringList({ "Music" })); // found before the stop
        QCOMPARE(search.Results.Counters[0].Folders, 1);
        // The exception must not leave the search marked as running, or the next Run() would be
        // refused.
        QVERIFY(!search.Running());
        QVERIFY(GlobalData->Stopped);
        // Takes the stopping callback away, which would otherwise end the second run as well.
        search.Progress = nullptr;
        QVERIFY(search.Run()); // the next search runs normally
        QCOMPARE(search.Results.Rows.size(), size_t(16));
    }

    void stopDuringTheDuplicatePass()
    {
        TProbe probe;
        probe.OnStatus = [](const QString& Text) {
            // "Updating.." belongs to the pass that fills in the counts after the walk through the
            // tree, so the stop falls between the two.
            if (Text.startsWith(QLatin1String("Updating..")))
                GlobalData->Stopped = true;
        };
        TSearch search(*GlobalData->Library, *GlobalData);
        search.Progress = &probe;
        search.Criteria.Duplicates = true;
        QVERIFY_THROWS_EXCEPTION(EKavorex, search.Run());
        QCOMPARE(probe.Texts.last(), QStringLiteral("Updating.. Shelf A"));
        // All five rows were collected during the walk and survive the stop; just their counts are
        // still to be shown, which DupCountsShown tells the caller.
        QCOMPARE(search.Results.DupRows.size(), size_t(5));
        QCOMPARE(search.Results.DupCountsShown, size_t(0)); // no count shown
    }

    void nothingChangesTheLibraryWhileASearchRuns()
    {
        TCommandStates main;
        // The view is a local object, so the pointer has to be taken back before this test
        // returns.
        GlobalData->View = &main;
        TProbe probe;
        TSearch search(*GlobalData->Library, *GlobalData);
        // Starts as true, so the check at the end fails if the callback did not run.
        bool second = true;
        const QStringList changing { "tbDel", "miFDelete", "tbUpdate", "tbAdd", "tbOpen", "tbReload", "tbImport",
            "miClose", "tbNew", "tbFind", "miFind", "pmLVSearchBy" };
        probe.OnStatus = [&](const QString&) {
            for (const QString& command : changing)
                QVERIFY2(!main.Enabled.value(command, true), qPrintable(command));
            // A run started from within a run returns false at once and must leave the outer one
            // alone; its 16 rows are checked at the end.
            second = search.Run();
        };
        search.Progress = &probe;
        QVERIFY(search.Run());
        GlobalData->View = nullptr;
        QVERIFY(!second);
        // Here the default is false: each command must have been enabled again explicitly, not
        // merely be unknown.
        for (const QString& command : changing)
            QVERIFY2(main.Enabled.value(command), qPrintable(command));
        QCOMPARE(search.Results.Rows.size(), size_t(16));
    }

    void libraryChangesDropResults()
    {
        // A node deleted while the search lets events run (a command that slipped through)
        // cancels it; the rows could point at freed entries, so they go.
        TProbe probe;
        TSearch search(*GlobalData->Library, *GlobalData);
        int dropped = 0;
        search.ResultsDropped = [&] { ++dropped; };
        probe.OnStatus = [&](const QString& Text) {
            // Must happen once. The search has to end at this status, because another one would
            // delete the same node again.
            if (Text.startsWith(QLatin1String("Updating..")))
                m_lib->Backup->Delete();
        };
        search.Progress = &probe;
        search.Criteria.Duplicates = true;
        QVERIFY_THROWS_EXCEPTION(EKavorex, search.Run());
        QVERIFY(search.Results.Rows.empty());
        // The callback tells a view to let go of its rows. One deletion gives one call, also when
        // the search is cancelled by it.
        QCOMPARE(dropped, 1);

        // After a search: deleting a node drops the results as well.
        search.Progress = nullptr;
        QVERIFY(search.Run());
        // 16 entries less the four of Backup. Duplicates are still asked for, but the namesakes
        // went with that volume.
        QCOMPARE(search.Results.Rows.size(), size_t(12));
        QCOMPARE(search.Results.DupRows.size(), size_t(0));
        m_lib->Pack->Delete();
        QVERIFY(search.Results.Rows.empty());
        QCOMPARE(dropped, 2);
        // Clearing the library, and the trees going away, leave nothing behind.
        QVERIFY(search.Run());
        // The search outlives the library and the session it refers to. It must drop its rows as
        // they go and touch neither when it is destroyed at the end of the test.
        m_lib.reset();
        m_data.reset();
        QVERIFY(search.Results.Rows.empty());
    }
};

// Runs without a GUI application, so the search and its progress and view interfaces have to work
// without any window.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_kx_unit_Search.moc"
