// tst_kx_unit_Session.cpp: settings defaults, user list files, language texts, icon cache
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "platform/kx_unit_AppPaths.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Icons for known types; ".none" has no icon of its own. The shell icon is optional.
class TFakeShell final : public TShellService
{
public:
    // Turning this off makes ShellIcon answer NoIcon for index 0 as well, so a ".none" file is
    // left with no icon from either call.
    bool HasShellIcon = true;
    TIconHandle FileTypeIcon(const QString& FileName) override
    {
        // The handle carries the length of the name asked for, so a test can tell from the sink
        // which name reached the shell: "song.mp3" has 8 characters and gives 108, "readme" gives
        // 106.
        return FileName.endsWith(QStringLiteral(".none"), Qt::CaseInsensitive) ? NoIcon
                                                                               : TIconHandle(100 + FileName.size());
    }
    TIconHandle ShellIcon(int Index) override { return Index == 0 && HasShellIcon ? 7 : NoIcon; }
};

// Stands in for the window's image list: it keeps the handles in the order they arrive and hands
// out consecutive indexes, so a test sees both what was added and how often.
class TRecordingSink final : public TIconSink
{
public:
    QList<TIconHandle> Added;
    int AddIcon(TIconHandle Icon) override
    {
        Added << Icon;
        // The size is read after the append, so the first icon gets 10 + 1 - 1 = 10 and the second
        // gets 11.
        return 10 + int(Added.size()) - 1; // the window's list already holds 10 images
    }
};

// A file that cannot be opened and an empty one both come back as empty bytes. A test that must
// tell them apart also asks QFile::exists.
QByteArray readFile(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The file is opened without the Text flag, so the CR and LF bytes of
// a test reach the disk exactly as written in the literal.
void writeFile(const QString& Name, const QByteArray& Bytes)
{
    QFile f(Name);
    // On failure this leaves only the helper: the test is marked as failed, but its body goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

} // namespace

class TestGlobals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createdWithDefaultsAndInstalled();
    void resetSettingsKeepsFileNamesImagesAndPrinting();
    void defaultFileName_data();
    void defaultFileName();
    void getText_data();
    void getText();
    void formatText_data();
    void formatText();
    void listsAreWrittenSortedWithCrLf();
    void equalLinesOfRefusingListsAreNotLost();
    void windows1252ListFileReads();
    void missingAndUnreadableListFiles();
    void unwritableListFileIsReported();
    void fileIconIndex();
    void fileIconIndexWithoutAnyIcon();
    void newLibrary();

private:
    // Declared before the session so that, in the reverse order of destruction, the session goes
    // while its folder still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSession> m_data;
};

// Runs before each test function and each data row, so settings and list files left by one case
// cannot reach the next.
void TestGlobals::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Must come before the session is made: its constructor already fills in file names below the
    // data folder, and this variable moves that folder into the temporary directory.
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    m_data = std::make_unique<TSession>();
}

void TestGlobals::cleanup()
{
    // Same order as destruction: session first, then its folder. The pointer may already be null
    // here, as createdWithDefaultsAndInstalled destroys the session itself; reset accepts that.
    m_data.reset();
    m_dir.reset();
}

void TestGlobals::createdWithDefaultsAndInstalled()
{
    // Constructing a session is enough to install it as GlobalData; nothing in init does so
    // separately.
    QCOMPARE(GlobalData, m_data.get());
    const TSession& g = *m_data;
    QVERIFY(g.Stopped);
    QVERIFY(g.AlphaSort && g.ShowIcons && g.DisableControls && g.ActionEndBeep && g.CheckSerial);
    QVERIFY(g.MultiApps && g.LoadLast && g.SaveSettingsOnExit && g.LocateMain);
    QVERIFY(!g.FoldersOnly);
    QCOMPARE(g.CommentNewLine, QStringLiteral(";"));
    QCOMPARE(g.RecentMax, 5);
    QCOMPARE(g.FavoritesFile, DataFolder() + QStringLiteral("Favorites.txt"));
    QCOMPARE(g.OriginalLanguageFile, QStringLiteral("OriginalLanguage.bab"));
    QVERIFY(g.ImagesFile.isEmpty());
    QVERIFY(QDir(DataFolder()).exists());

    m_data.reset();
    QCOMPARE(GlobalData, nullptr); // never left pointing at a destroyed object
    // With no session installed the free function answers an empty text instead of reading through
    // a null pointer.
    QCOMPARE(GetText(QStringLiteral("infoCancel")), QString());
}

void TestGlobals::resetSettingsKeepsFileNamesImagesAndPrinting()
{
    TSession& g = *m_data;
    g.TagsFile = QStringLiteral("/elsewhere/Tags.txt");
    // An emptied name is the exception to keeping file names: the reset fills it with the default,
    // while the custom TagsFile above stays.
    g.FavoritesFile.clear();
    g.ImagesFile = QStringLiteral("/icons/col.ico");
    g.PrintZoom = 150;
    g.PrintFontStyle[1] = true;
    g.LanguageName = QStringLiteral("Deutsch");
    g.ConfirmClose = g.AddCategoriesToGlobals = g.ShowIcons = false;
    g.FoldersOnly = true;
    g.SizeUnit = 2;
    g.SortColumn = 4;
    // Sets the first six of the 64 entries and leaves the rest zero; after the reset the whole
    // array must be zero.
    g.SortDirections = { 1, 2, 1, 2, 1, 2 };
    g.CommentNewLine = QStringLiteral(" | ");
    g.RecentMax = 9;
    g.Stopped = false;

    g.ResetSettings();
    QCOMPARE(g.TagsFile, QStringLiteral("/elsewhere/Tags.txt"));
    QCOMPARE(g.FavoritesFile, DataFolder() + QStringLiteral("Favorites.txt"));
    QCOMPARE(g.ImagesFile, QStringLiteral("/icons/col.ico"));
    QCOMPARE(g.PrintZoom, 150);
    QVERIFY(g.PrintFontStyle[1]);
    QVERIFY(g.LanguageName.isEmpty());
    QVERIFY(g.ConfirmClose && g.AddCategoriesToGlobals && g.ShowIcons && g.Stopped);
    QVERIFY(!g.FoldersOnly);
    QCOMPARE(g.SizeUnit, 0);
    QCOMPARE(g.SortColumn, 0);
    QCOMPARE(g.SortDirections, (std::array<quint8, 64> {}));
    QCOMPARE(g.CommentNewLine, QStringLiteral(";"));
    QCOMPARE(g.RecentMax, 5);
}

void TestGlobals::defaultFileName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name"); // below the data folder; "=" prefix: the whole name
    QTest::newRow("favorites") << 0 << "Favorites.txt";
    QTest::newRow("tags") << 1 << "Tags.txt";
    QTest::newRow("locations") << 2 << "Locations.txt";
    QTest::newRow("categories") << 3 << "Categories.txt";
    QTest::newRow("images") << 4 << "=";
    QTest::newRow("original language") << 5 << "=OriginalLanguage.bab";
    // Kinds outside 0 to 5 give an empty name rather than an error, on both sides of the range.
    QTest::newRow("below range") << -1 << "=";
    QTest::newRow("above range") << 6 << "=";
}

void TestGlobals::defaultFileName()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    // "Tags.txt" becomes the data folder plus "Tags.txt", "=OriginalLanguage.bab" becomes the bare
    // name without a folder, and "=" alone becomes the empty string.
    const QString expected = name.startsWith(u'=') ? name.mid(1) : DataFolder() + name;
    QCOMPARE(m_data->DefaultFileName(kind), expected);
}

void TestGlobals::getText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("quoted with colon") << "confSerDup"
                                       << "Found Volumes with Serial \"%s\":";
    QTest::newRow("quoted at the end") << "errAssigned"
                                       << "Already assigned as \"%s\"";
    QTest::newRow("quoted in the middle") << "confAddFav"
                                          << "Add \"%s\" to favorites?";
    QTest::newRow("quoted, blank before ?") << "confLoad"
                                            << "Load Library \"%s\" ?";
    QTest::newRow("trailing blank kept") << "txtRarMSG3"
                                         << "Used Pass is: ";
    QTest::newRow("lower case key") << "msgsadding"
                                    << "Adding %s";
    QTest::newRow("upper case key") << "MSGSADDING"
                                    << "Adding %s";
    QTest::newRow("key stored with capital") << "infocat"
                                             << "Category: %s";
    QTest::newRow("unknown key") << "msgsNoSuchKey"
                                 << "";
    QTest::newRow("empty key") << ""
                               << "";
    QTest::newRow("marker line is no message") << "MLStringList"
                                               << "translation";
}

void TestGlobals::getText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(m_data->GetText(key), text);
    QCOMPARE(GetText(key), text); // the free function reads GlobalData
    // Asking again afterwards shows that normalizing the stored keys changes no answer, whatever
    // the letter case of the key in the row.
    m_data->BuiltInTexts.NormalizeTextKeys();
    QCOMPARE(m_data->GetText(key), text);
}

void TestGlobals::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("text");
    QTest::newRow("in order") << "Mp3 extract error: %s : %s" << QStringList { "a.mp3", "bad" }
                              << "Mp3 extract error: a.mp3 : bad";
    // Inserted text is not scanned again; otherwise a file name containing %s would use up the
    // next argument or vanish.
    QTest::newRow("argument holding %s is not expanded") << "Added %s" << QStringList { "%s.kxc" } << "Added %s.kxc";
    // A placeholder without an argument turns into nothing, so the blank before it stays at the
    // end of the result.
    QTest::newRow("missing argument") << "%s and %s" << QStringList { "one" } << "one and ";
    QTest::newRow("percent sign") << "100%% of %s" << QStringList { "x" } << "100% of x";
    QTest::newRow("lone percent at end") << "50%" << QStringList {} << "50%";
}

void TestGlobals::formatText()
{
    QFETCH(QString, format);
    QFETCH(QStringList, args);
    QFETCH(QString, text);
    QCOMPARE(FormatText(format, args), text);
}

void TestGlobals::listsAreWrittenSortedWithCrLf()
{
    TSession& g = *m_data;
    // CR, LF and CR LF line ends mixed; a blank line carries nothing.
    writeFile(g.LocationsFile, "shelf 2\nAttic\r\n\r\nbasement\rShelf 10\r\n");
    writeFile(g.TagsFile, "TITLE=Title\r\nALBUM=Album\r\n");
    g.LoadLists();
    // The order ignores letter case, which puts "basement" between "Attic" and "Shelf 10". Digits
    // compare as characters, not as numbers: "Shelf 10" precedes "shelf 2" because '1' sorts
    // before '2'.
    QCOMPARE(g.Locations.ToStringList(), QStringList({ "Attic", "basement", "Shelf 10", "shelf 2" }));

    // Added after LoadLists, since loading replaces the content of a list. They go in unsorted to
    // show that the file still comes out in order.
    g.Categories.Add(QStringLiteral("Music"));
    g.Categories.Add(QStringLiteral("Books"));
    g.SaveLists();
    QCOMPARE(readFile(g.LocationsFile), QByteArray("Attic\r\nbasement\r\nShelf 10\r\nshelf 2\r\n"));
    QCOMPARE(readFile(g.TagsFile), QByteArray("ALBUM=Album\r\nTITLE=Title\r\n"));
    QCOMPARE(readFile(g.CategoriesFile), QByteArray("Books\r\nMusic\r\n"));
    QCOMPARE(readFile(g.FavoritesFile), QByteArray()); // an empty list still makes its file
    QVERIFY(QFile::exists(g.FavoritesFile));
}

void TestGlobals::equalLinesOfRefusingListsAreNotLost()
{
    TSession& g = *m_data;
    // On Linux these are two libraries; the list takes the lines as equal.
    writeFile(g.FavoritesFile, "music=/m/music.kxc\r\nMusic=/m/Music.kxc\r\nmusic=/m/music.kxc\r\n");
    writeFile(g.TagsFile, "TITLE=Title\r\nTitle=title\r\n");
    writeFile(g.CategoriesFile, "Jazz\r\njazz\r\n");
    g.LoadLists();
    // Of the three lines the list takes one: the second differs from it only in letter case and
    // the third repeats the first exactly.
    QCOMPARE(g.Favorites.Count(), 1);
    QCOMPARE(g.Tags.Count(), 1);
    QCOMPARE(g.Categories.ToStringList(), QStringList({ "Jazz" })); // this list ignores duplicates

    g.Favorites.Add(QStringLiteral("Books=/b.kxc"));
    g.SaveLists();
    // The line differing only in case is back, next to its equal, and the exact repeat is dropped.
    // The entry added after loading is sorted in with them.
    QCOMPARE(readFile(g.FavoritesFile), QByteArray("Books=/b.kxc\r\nmusic=/m/music.kxc\r\nMusic=/m/Music.kxc\r\n"));
    QCOMPARE(readFile(g.TagsFile), QByteArray("TITLE=Title\r\nTitle=title\r\n"));

    // Loading again gives the same lists and the same files.
    g.LoadLists();
    // A second round matters because the refused line has to survive being read back from a file
    // the session wrote itself.
    g.SaveLists();
    QCOMPARE(readFile(g.TagsFile), QByteArray("TITLE=Title\r\nTitle=title\r\n"));
}

void TestGlobals::windows1252ListFileReads()
{
    TSession& g = *m_data;
    // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this line
    // tells the two encodings apart; E9 and FC mean the same in both.
    writeFile(g.CategoriesFile, "Caf\xe9\r\nZ\xfcrich \x80\r\n"); // not valid UTF-8
    // The encoding is settled for each file on its own: this one is read as UTF-8 in the same
    // LoadLists call that falls back for the categories.
    writeFile(g.LocationsFile, "Caf\xc3\xa9\r\n"); // UTF-8
    g.LoadLists();
    QCOMPARE(g.Categories.ToStringList(), QStringList({ QStringLiteral("Café"), QStringLiteral("Zürich €") }));
    QCOMPARE(g.Locations.ToStringList(), QStringList({ QStringLiteral("Café") }));
    g.SaveLists();
    // Saving writes UTF-8 whatever the file held before, so a Windows-1252 file is converted by
    // its first load and save.
    QCOMPARE(readFile(g.CategoriesFile), QStringLiteral("Café\r\nZürich €\r\n").toUtf8());
}

void TestGlobals::missingAndUnreadableListFiles()
{
    TSession& g = *m_data;
    g.Tags.Add(QStringLiteral("OLD=stale"));
    // A folder where the file should be cannot be read: its list is empty and the folder is
    // left alone at save; the other lists are saved as usual.
    QVERIFY(QDir().mkpath(g.CategoriesFile));
    // An empty name means the list has no file: loading passes over it and saving does not fall
    // back to the default name, as the last check shows.
    g.LocationsFile.clear();
    g.LoadLists();
    QCOMPARE(g.Tags.Count(), 0); // loading replaces what the list held
    QCOMPARE(g.Categories.Count(), 0);

    g.Categories.Add(QStringLiteral("Music"));
    g.Locations.Add(QStringLiteral("Attic"));
    // Must not throw, although the categories have nowhere to go: a folder in the file's place is
    // skipped, unlike the unwritable path in unwritableListFileIsReported.
    g.SaveLists();
    QVERIFY(QFileInfo(g.CategoriesFile).isDir());
    QVERIFY(QFile::exists(g.TagsFile));
    QVERIFY(!QFile::exists(DataFolder() + QStringLiteral("Locations.txt")));
}

void TestGlobals::unwritableListFileIsReported()
{
    TSession& g = *m_data;
    // The parent folders do not exist and saving does not create them, so opening this file for
    // writing fails.
    g.TagsFile = m_dir->path() + QStringLiteral("/no/such/folder/Tags.txt");
    g.Locations.Add(QStringLiteral("Attic"));
    try {
        g.SaveLists();
        QFAIL("no error for a list file that cannot be written");
    } catch (const EKavorex& e) {
        // One call saves several lists, so the message has to name the file that failed.
        QVERIFY2(e.Message().contains(g.TagsFile), qPrintable(e.Message()));
    }
    // The lists after the failing one were still written.
    QCOMPARE(readFile(g.LocationsFile), QByteArray("Attic\r\n"));
}

void TestGlobals::fileIconIndex()
{
    // SetShell hands back the shell it replaces. It is kept here and put back at the end, because
    // the shell is not part of the session and outlives cleanup.
    auto previous = SetShell(std::make_unique<TFakeShell>());
    TRecordingSink sink;
    TSession& g = *m_data;
    // The session only borrows this pointer to a local object, so it must be cleared before the
    // function ends; the session itself lives on until cleanup.
    g.IconSink = &sink;

    g.ShowIcons = false;
    // With icons switched off, programs and other files share the fixed image 2.
    QCOMPARE(g.FileIconIndex(QStringLiteral("song.mp3")), 2);
    QCOMPARE(g.FileIconIndex(QStringLiteral("tool.exe")), 2);
    g.ShowIcons = true;
    // Programs get the fixed image 3, in any letter case. The last name also has a dot in its
    // folder, which must not be mistaken for the start of the extension.
    for (const char* name : { "tool.exe", "SETUP.EXE", "run.Com", "/a.b/c.cOM" })
        QCOMPARE(g.FileIconIndex(QString::fromLatin1(name)), 3);
    // The fixed images 2 and 3 are already in the window's list, so none of the lookups so far may
    // add one.
    QVERIFY(sink.Added.isEmpty());

    // The first file of a type fetches an icon, and the index the sink returns is remembered for
    // that type.
    QCOMPARE(g.FileIconIndex(QStringLiteral("song.mp3")), 10);
    QCOMPARE(g.FileIconIndex(QStringLiteral("/music/Other Song.MP3")), 10); // shared, letter case ignored
    QCOMPARE(g.FileIconIndex(QStringLiteral("readme")), 11); // no extension is a type too
    QCOMPARE(g.FileIconIndex(QStringLiteral("folder.d/readme")), 11);
    QCOMPARE(g.FileIconIndex(QStringLiteral("data.none")), 12); // falls back to the shell icon
    // Five lookups made three additions: 108 for "song.mp3", 106 for "readme" and the shell icon
    // 7. The second MP3 and the second "readme" were answered from the cache.
    QCOMPARE(sink.Added, QList<TIconHandle>({ TIconHandle(100 + 8), TIconHandle(100 + 6), TIconHandle(7) }));
    // The cache is keyed by the extension with its dot and finds it in another letter case than
    // that of the file that filled it.
    QVERIFY(g.IconCache.IndexOf(QStringLiteral(".MP3")) >= 0);

    g.IconSink = nullptr;
    SetShell(std::move(previous));
}

void TestGlobals::fileIconIndexWithoutAnyIcon()
{
    auto shell = std::make_unique<TFakeShell>();
    // Has to be set before the move below, which gives the shell away and leaves this pointer
    // null.
    shell->HasShellIcon = false;
    auto previous = SetShell(std::move(shell));
    TRecordingSink sink;
    m_data->IconSink = &sink;

    // Neither the type nor the shell supplies an icon, so there is nothing to add and the answer
    // is -1.
    QCOMPARE(m_data->FileIconIndex(QStringLiteral("a.none")), -1);
    QCOMPARE(m_data->FileIconIndex(QStringLiteral("b.NONE")), -1); // not 0: no image of another type
    QVERIFY(sink.Added.isEmpty());

    m_data->IconSink = nullptr;
    SetShell(std::move(previous));
}

void TestGlobals::newLibrary()
{
    TSession& g = *m_data;
    QCOMPARE(g.Library->Version, QStringLiteral("Kavorex 2.3"));
    QCOMPARE(g.Library->Tree, &g.VolumeTree);
    QCOMPARE(g.Library->ColTree, &g.CollectionTree);
    QVERIFY(!g.Library->Modified);
    // Kept as a plain pointer so that the address can be compared after NewLibrary. The lines
    // below give the fields non-default values, so that a field NewLibrary forgets shows up.
    TLibObj* held = g.Library.get();
    held->FileName = QStringLiteral("/x.kxc");
    held->Comments = QStringLiteral("c");
    held->Category = QStringLiteral("k");
    held->Categories.Add(QStringLiteral("k"));
    held->Locations.Add(QStringLiteral("l"));
    held->VolumeCount = held->FolderCount = held->FileCount = held->CategoryCount = 3;
    held->TotalSize = 9;
    held->CountsValid = true;
    held->Version = QStringLiteral("Kavorex 2.2");

    // The argument ends up in Modified, which was false before the call and is checked below.
    g.NewLibrary(true);
    // A command that ran an action may still hold the library: it is emptied, not freed.
    QCOMPARE(g.Library.get(), held);
    QVERIFY(g.Library->Modified);
    QVERIFY(g.Library->FileName.isEmpty());
    QCOMPARE(g.Library->Version, QStringLiteral("Kavorex 2.3"));
    QVERIFY(g.Library->Comments.isEmpty() && g.Library->Category.isEmpty());
    QCOMPARE(g.Library->Categories.Count() + g.Library->Locations.Count(), 0);
    // One sum covers four counters: each was set to 3, so any one left alone would make it
    // nonzero.
    QCOMPARE(g.Library->VolumeCount + g.Library->FolderCount + g.Library->FileCount + g.Library->CategoryCount, 0);
    QCOMPARE(g.Library->TotalSize, qint64(0));
    QVERIFY(!g.Library->CountsValid);
    // The new library observes the trees: it drops its scan cursor when the node goes.
    TLibNode* node
        = g.VolumeTree.Add(nullptr, QStringLiteral("Vol"), std::make_unique<TLibFolder>(QStringLiteral("Vol")));
    g.Library->VolumeNode = node;
    // Deleting through the tree is what notifies the library; without that, VolumeNode would point
    // at a freed node.
    g.VolumeTree.Delete(node);
    QCOMPARE(g.Library->VolumeNode, nullptr);
}

// Runs without a GUI application, so no display is needed; icons appear here only as plain
// handles.
QTEST_GUILESS_MAIN(TestGlobals)
#include "tst_kx_unit_Session.moc"
