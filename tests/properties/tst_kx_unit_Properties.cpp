// tst_kx_unit_Properties.cpp: what the properties dialog fills and writes back, over a library built in code
#include "kx_testSearchLibrary.h"
#include "model/kx_unit_TagClasses.h"
#include "properties/kx_unit_Properties.h"
#include <QTemporaryDir>
#include <QTest>

namespace {

using Lib = TTestSearchLibrary;
using TEdits = QList<QPair<int, QString>>;

// CD (category Disc, location Shelf, /media/CD/)
//   Music/ (category music): a.mp3 Rock "c1" Artist=ABBA Year=1979; b.mp3 Pop "c2" Artist=ABBA
//          Year=1980; c.mp3 Rock "c3" Artist=ABBA
//   Docs/: x.txt (no category, comments "keep"), y.txt (category Own); Docs/Old/ with z.txt
struct TPropLibrary
{
    TLibNode* Cd = nullptr;
    TLibNode* Music = nullptr;
    TLibNode* Docs = nullptr;
    TLibNode* Old = nullptr;

    TPropLibrary()
    {
        GlobalData->Tags.Add(QStringLiteral("Artist=Performer"));
        GlobalData->Tags.Add(QStringLiteral("Title=Song"));
        GlobalData->Tags.Add(QStringLiteral("Year=Year"));
        Cd = Lib::Volume(QStringLiteral("CD"), QStringLiteral("Shelf"));
        Cd->Folder()->Category = QStringLiteral("Disc");
        Music = Lib::Folder(Cd, QStringLiteral("Music"));
        Music->Folder()->Category = QStringLiteral("music");
        file(Music, "a.mp3", "Rock", "c1", { "Artist=ABBA", "Year=1979" });
        file(Music, "b.mp3", "Pop", "c2", { "Artist=ABBA", "Year=1980" });
        file(Music, "c.mp3", "Rock", "c3", { "Artist=ABBA" });
        Docs = Lib::Folder(Cd, QStringLiteral("Docs"));
        file(Docs, "x.txt", "", "keep", {});
        file(Docs, "y.txt", "Own", "", {});
        Old = Lib::Folder(Docs, QStringLiteral("Old"));
        file(Old, "z.txt", "", "", {});
    }

    static void file(
        TLibNode* Node, const char* Name, const char* Category, const char* Comments, const QStringList& Tags)
    {
        TLibFolderItem* e = Lib::File(Node, QString::fromLatin1(Name), 100, 45000.5, QString::fromLatin1(Category),
            QString::fromLatin1(Comments));
        EntryTags(*e).Items = Tags;
    }
    static TLibFolderItem* entry(TLibNode* Node, const QString& Name) { return Node->Folder()->Find(Name); }
    QList<TLibFolderItem*> entries(TLibNode* Node, const QStringList& Names) const
    {
        QList<TLibFolderItem*> list;
        for (const QString& n : Names)
            list << entry(Node, n);
        return list;
    }
};

// Writes back with the editable texts as filled except Edits; the tag table as filled unless given.
bool writeBack(TPropertiesEdit& Edit, const TEdits& Edits, std::optional<QStringList> Tags = std::nullopt,
    TSubitemOptions Subitems = {})
{
    std::array<QString, ptEditableCount> shown;
    std::copy_n(Edit.Texts.begin(), ptEditableCount, shown.begin());
    for (const auto& [field, text] : Edits)
        shown[size_t(field)] = text;
    return Edit.WriteBack(shown, Tags.value_or(Edit.TagCaptions), Subitems);
}

QStringList categories(const QList<TLibFolderItem*>& Entries)
{
    QStringList list;
    for (const TLibFolderItem* e : Entries)
        list << e->Category();
    return list;
}

QStringList comments(const QList<TLibFolderItem*>& Entries)
{
    QStringList list;
    for (const TLibFolderItem* e : Entries)
        list << e->Comments();
    return list;
}

} // namespace

class TestProperties : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_globals = std::make_unique<TSession>(); }
    void cleanup() { m_globals.reset(); }
    void multiSelectionWritesOnlyChangedFields_data();
    void multiSelectionWritesOnlyChangedFields();
    void folderEntryReachesItsFolder();
    void tagEditsReachEveryFile();
    void commonTags_data();
    void commonTags();
    void updateSubitems_data();
    void updateSubitems();
    void volumePage();
    void libraryPage_data();
    void libraryPage();

private:
    std::unique_ptr<TSession> m_globals;
};

void TestProperties::multiSelectionWritesOnlyChangedFields_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<TEdits>("edits");
    QTest::addColumn<QString>("shownCategory");
    QTest::addColumn<QStringList>("expectedCategories");
    QTest::addColumn<QStringList>("expectedComments");
    QTest::addColumn<bool>("changed");
    const QStringList ab { "a.mp3", "b.mp3" };
    const QStringList abc { "a.mp3", "b.mp3", "c.mp3" };
    QTest::newRow("categories differ, comments edited")
        << ab << TEdits { { ptFileCom, "new" } } << "" << QStringList { "Rock", "Pop" } << QStringList { "new", "new" }
        << true;
    QTest::newRow("three files, two categories differ, category edited")
        << abc << TEdits { { ptFileCat, "Jazz" } } << "" << QStringList { "Jazz", "Jazz", "Jazz" }
        << QStringList { "c1", "c2", "c3" } << true;
    QTest::newRow("same category cleared") << QStringList { "a.mp3", "c.mp3" } << TEdits { { ptFileCat, "" } } << "Rock"
                                           << QStringList { "", "" } << QStringList { "c1", "c3" } << true;
    // Fields of differing values are shown empty, which counts as a change though nothing is written.
    QTest::newRow("nothing edited, values differ")
        << ab << TEdits {} << "" << QStringList { "Rock", "Pop" } << QStringList { "c1", "c2" } << true;
    QTest::newRow("nothing edited, one file")
        << QStringList { "a.mp3" } << TEdits {} << "Rock" << QStringList { "Rock" } << QStringList { "c1" } << false;
}

void TestProperties::multiSelectionWritesOnlyChangedFields()
{
    QFETCH(QStringList, files);
    QFETCH(TEdits, edits);
    QFETCH(QString, shownCategory);
    QFETCH(QStringList, expectedCategories);
    QFETCH(QStringList, expectedComments);
    QFETCH(bool, changed);
    TPropLibrary lib;
    const QList<TLibFolderItem*> entries = lib.entries(lib.Music, files);
    TPropertiesEdit edit(GlobalData->Tags);
    edit.Fill(GlobalData->Library.get(), entries, { lib.Music }, lib.Music);
    QCOMPARE(edit.Texts[ptFileCat], shownCategory);
    QCOMPARE(edit.Texts[ptFileCaption], files.join(QStringLiteral("; ")));
    QCOMPARE(writeBack(edit, edits), changed);
    QCOMPARE(categories(entries), expectedCategories);
    QCOMPARE(comments(entries), expectedComments);
    // The folder page was filled as well; it was not edited, so the folder keeps its texts.
    QCOMPARE(lib.Music->Folder()->Category, QStringLiteral("music"));
}

void TestProperties::folderEntryReachesItsFolder()
{
    TPropLibrary lib;
    TLibFolderItem* entry = TPropLibrary::entry(lib.Cd, QStringLiteral("Music"));
    TPropertiesEdit edit(GlobalData->Tags);
    edit.Fill(GlobalData->Library.get(), { entry }, { lib.Cd }, lib.Cd);
    QVERIFY(writeBack(edit, { { ptFileCom, "notes" } }));
    QCOMPARE(entry->Comments(), QStringLiteral("notes"));
    QCOMPARE(lib.Music->Folder()->Comments, QStringLiteral("notes"));
    QCOMPARE(lib.Music->Folder()->Category, QStringLiteral("music"));
}

void TestProperties::tagEditsReachEveryFile()
{
    TPropLibrary lib;
    const QList<TLibFolderItem*> entries = lib.entries(lib.Music, { "a.mp3", "b.mp3" });
    TPropertiesEdit edit(GlobalData->Tags);
    edit.Fill(GlobalData->Library.get(), entries, {}, nullptr);
    // Year differs, so only the artist is common; it is shown under its caption.
    QCOMPARE(edit.TagCaptions, QStringList { "Performer=ABBA" });
    // A new value, an added row, a value of 0 and a row whose caption has no key.
    QVERIFY(writeBack(edit, {}, QStringList { "Performer=Queen", "Song=Hello", "Year=0", "Unknown=zzz" }));
    QCOMPARE(EntryTags(*entries[0]).Items, (QStringList { "Artist=Queen", "Year=1979", "Title=Hello" }));
    QCOMPARE(EntryTags(*entries[1]).Items, (QStringList { "Artist=Queen", "Year=1980", "Title=Hello" }));

    // Rows deleted from the table leave the entries' tags alone.
    edit.Fill(GlobalData->Library.get(), entries, {}, nullptr);
    writeBack(edit, {}, QStringList {});
    QCOMPARE(EntryTags(*entries[0]).Items, (QStringList { "Artist=Queen", "Year=1979", "Title=Hello" }));
}

void TestProperties::commonTags_data()
{
    QTest::addColumn<QList<QStringList>>("tags");
    QTest::addColumn<QStringList>("expected");
    using L = QList<QStringList>;
    QTest::newRow("one entry") << L { { "Artist=A", "Year=1" } } << QStringList { "Artist=A", "Year=1" };
    QTest::newRow("shared line kept") << L { { "Artist=A", "Year=1" }, { "Year=1", "Artist=B" } }
                                      << QStringList { "Year=1" };
    QTest::newRow("key letter case ignored") << L { { "Artist=A" }, { "ARTIST=A" } } << QStringList { "Artist=A" };
    QTest::newRow("value letter case counts") << L { { "Artist=ABBA" }, { "Artist=Abba" } } << QStringList {};
    // Once nothing is shared, a later entry's tags are not offered as common to all.
    QTest::newRow("entry without tags in the middle") << L { { "Artist=A" }, {}, { "Artist=A" } } << QStringList {};
    QTest::newRow("first entry without tags") << L { {}, { "Artist=A" } } << QStringList {};
}

void TestProperties::commonTags()
{
    QFETCH(QList<QStringList>, tags);
    QFETCH(QStringList, expected);
    TLibNode* vol = Lib::Volume(QStringLiteral("V"), QString());
    QList<TLibFolderItem*> entries;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        entries << Lib::File(vol, QStringLiteral("f%1").arg(i), 1);
        EntryTags(*entries.last()).Items = tags[i];
    }
    QCOMPARE(CommonEntryTags(entries), expected);
}

void TestProperties::updateSubitems_data()
{
    QTest::addColumn<bool>("volumePage");
    QTest::addColumn<bool>("subitems");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("expected"); // categories of x.txt, y.txt, Old, z.txt
    QTest::newRow("folder, no subitems") << false << false << false << QStringList { "", "Own", "", "" };
    QTest::newRow("folder, subitems") << false << true << false << QStringList { "Papers", "Own", "Papers", "Papers" };
    QTest::newRow("folder, overwrite") << false << true << true
                                       << QStringList { "Papers", "Papers", "Papers", "Papers" };
    QTest::newRow("volume, subitems") << true << true << false << QStringList { "Papers", "Own", "Papers", "Papers" };
    QTest::newRow("volume, overwrite") << true << true << true
                                       << QStringList { "Papers", "Papers", "Papers", "Papers" };
}

void TestProperties::updateSubitems()
{
    QFETCH(bool, volumePage);
    QFETCH(bool, subitems);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, expected);
    TPropLibrary lib;
    TLibNode* node = volumePage ? lib.Cd : lib.Docs;
    TPropertiesEdit edit(GlobalData->Tags);
    edit.Fill(GlobalData->Library.get(), {}, { node }, node);
    TSubitemOptions options;
    (volumePage ? options.Volume : options.Folders) = subitems;
    (volumePage ? options.VolumeOverwrite : options.FoldersOverwrite) = overwrite;
    QVERIFY(writeBack(edit, { { volumePage ? ptVolCat : ptCatCat, "Papers" } }, std::nullopt, options));
    const QStringList actual { TPropLibrary::entry(lib.Docs, QStringLiteral("x.txt"))->Category(),
        TPropLibrary::entry(lib.Docs, QStringLiteral("y.txt"))->Category(), lib.Old->Folder()->Category,
        TPropLibrary::entry(lib.Old, QStringLiteral("z.txt"))->Category() };
    QCOMPARE(actual, expected);
    // The folder's entry in its parent follows an edited folder; Overwrite replaces comments too.
    if (!volumePage)
        QCOMPARE(TPropLibrary::entry(lib.Cd, QStringLiteral("Docs"))->Category(), QStringLiteral("Papers"));
    QCOMPARE(TPropLibrary::entry(lib.Docs, QStringLiteral("x.txt"))->Comments(),
        overwrite ? QString() : QStringLiteral("keep"));
}

void TestProperties::volumePage()
{
    TPropLibrary lib;
    TPropertiesEdit edit(GlobalData->Tags);
    edit.Fill(GlobalData->Library.get(), {}, { lib.Music, lib.Docs }, lib.Docs);
    QCOMPARE(edit.Texts[ptCatCaption], QStringLiteral("Music; Docs"));
    QCOMPARE(edit.Texts[ptCatPath], QStringLiteral("CD\\"));
    QCOMPARE(edit.Texts[ptCatCat], QString()); // music and none differ
    QCOMPARE(edit.Texts[ptVolDrive], QStringLiteral("/media/CD/"));
    QVERIFY(writeBack(edit, { { ptVolCaption, "CD-2" }, { ptVolDrive, "/mnt/cd/" }, { ptCatCom, "both" } }));
    QCOMPARE(lib.Cd->Text(), QStringLiteral("CD-2"));
    QCOMPARE(lib.Cd->Folder()->Name, QStringLiteral("CD-2"));
    QCOMPARE(lib.Cd->Folder()->SourcePath, QStringLiteral("/mnt/cd/"));
    QCOMPARE(lib.Cd->Folder()->Location, QStringLiteral("Shelf"));
    QCOMPARE(lib.Music->Folder()->Comments, QStringLiteral("both"));
    QCOMPARE(lib.Docs->Folder()->Comments, QStringLiteral("both"));
    QCOMPARE(lib.Music->Folder()->Category, QStringLiteral("music"));
}

void TestProperties::libraryPage_data()
{
    QTest::addColumn<QString>("file"); // "" none, "missing", "present"
    QTest::addColumn<bool>("filled");
    QTest::newRow("no file name") << "" << false;
    QTest::newRow("file moved away") << "missing" << true;
    QTest::newRow("file present") << "present" << true;
}

void TestProperties::libraryPage()
{
    QFETCH(QString, file);
    QFETCH(bool, filled);
    TPropLibrary lib;
    QTemporaryDir dir;
    TLibObj& library = *GlobalData->Library;
    library.Category = QStringLiteral("Home");
    if (!file.isEmpty()) {
        library.FileName = dir.filePath(QStringLiteral("lib.kxc"));
        if (file == QLatin1String("present")) {
            QFile f(library.FileName);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2048, 'x'));
        }
    }
    TPropertiesEdit edit(GlobalData->Tags);
    edit.Fill(&library, {}, { lib.Music }, lib.Music);
    QCOMPARE(edit.LibraryFilled, filled);
    QCOMPARE(edit.Texts[ptLibCat], filled ? QStringLiteral("Home") : QString());
    QCOMPARE(edit.Texts[ptInfoV], filled ? QStringLiteral("1") : QString());
    QCOMPARE(edit.Texts[ptLibSize].isEmpty(), file != QLatin1String("present"));
    QCOMPARE(edit.Texts[ptLibDate].isEmpty(), file != QLatin1String("present"));
    // The other pages are filled either way.
    QCOMPARE(edit.Texts[ptVolCaption], QStringLiteral("CD"));
    writeBack(edit, { { ptLibCom, "typed" } });
    QCOMPARE(library.Comments, filled ? QStringLiteral("typed") : QString());
}

QTEST_GUILESS_MAIN(TestProperties)
#include "tst_kx_unit_Properties.moc"
