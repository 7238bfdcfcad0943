// tst_kx_unit_HandlerClasses.cpp: handler matching, the built-in table and the stored form of the list
#include "base/kx_unit_Error.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QTemporaryDir>
#include <QtTest>

// Checks a list of file handlers: how titles and extensions match file names, how the list is
// stored in the settings and read back, and how ProcessFile passes a file to the readers that
// claim it. Tests start from the built-in handlers or from values written straight into the key
// store, change a flag or an extension, then look at the list or at the stored values. The store
// outlives a single test, so init clears it first. Expected counts and subkey numbers follow from
// the sorted built-in titles, so a new built-in handler shifts them.
class TestHandlerClasses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builtInTableIsSortedByTitle();
    void fileInHandler_data();
    void fileInHandler();
    void switchedOffHandlerMatchesNothing();
    void extensionActiveTakesTheFirstClaimingHandler();
    void duplicateTitleIsRefused();
    void registryRoundTrip();
    void storedFormValues();
    void loadWithoutKeyInstallsDefaults();
    void storedListGetsTheLaterHandlers();
    void loadWithDuplicateTitlesFails();
    void defaultsDeleteTheStoredList();
    void processFileRunsTheClaimingReaders_data();
    void processFileRunsTheClaimingReaders();
    void processFileCollectsKeysIntoTheCaptionsGiven();
    void processFileTellsDamagedContainers_data();
    void processFileTellsDamagedContainers();
};

namespace {

// Ten MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, 417 bytes each) and an ID3v1 tag: title
// "Song", artist "Band".
QByteArray taggedAudio()
{
    // The fields add up to the fixed 128 bytes of an ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 30 + 1.
    // Title and artist are padded with NUL to their full width, because readers find the later
    // fields by offset from the start of the tag.
    QByteArray tag("TAG");
    tag += QByteArray("Song").leftJustified(30, '\0');
    tag += QByteArray("Band").leftJustified(30, '\0');
    tag += QByteArray(30, '\0') + QByteArray("1999") + QByteArray(30, '\0') + char(255);
    QByteArray frames;
    // Each frame is a 4-byte header and 413 zero bytes, 417 in all. That is 144 * 128000 / 44100
    // rounded down, so the next header stands where a reader computes it from the bit rate and the
    // sample rate.
    for (int i = 0; i < 10; ++i)
        frames += QByteArray::fromHex("fffb9000") + QByteArray(413, '\0');
    // The tag has to come last, since ID3v1 is looked for in the last 128 bytes of a file.
    return frames + tag;
}

} // namespace

// Qt Test calls this before each test function and before each data row. Without it a list saved
// by one test would be loaded by the next, and loadWithoutKeyInstallsDefaults would find a key.
void TestHandlerClasses::init()
{
    TKeyStore::Instance().DeleteKey(SettingsRoot);
}

void TestHandlerClasses::builtInTableIsSortedByTitle()
{
    THandlerList list;
    list.LoadDefaultHandlers();
    QStringList titles;
    for (int i = 0; i < list.Count(); ++i)
        titles << list.Handlers(i)->Title;
    // The order ignores case: "Images" stands before "ISO" and "Video" before "VQF", while a plain
    // comparison of character codes would put the capitals first. Positions in this list are also
    // the numbers of the stored subkeys.
    QCOMPARE(titles,
        (QStringList { "7Z", "AAC", "AIFF", "APE", "CDA", "Documents", "FLAC", "Images", "ISO", "M4A", "MP3", "MPG", "MPP", "OFR",
            "OGG", "OPUS", "RAR", "TAR", "Video", "VQF", "WAV", "WMA", "WPA", "ZIP" }));
    // Find ignores case as well, so "mpg" gives the handler titled "MPG". The pointer is tested
    // before its fields are read, because a title that is not in the list gives null.
    const THandler* mpg = list.Find(u"mpg");
    QVERIFY(mpg);
    QCOMPARE(mpg->ExtensionText(), QStringLiteral(".MP1 .MP2 .MPA .MPEG .MPG"));
    QCOMPARE(mpg->Description, QStringLiteral("MPG File"));
    QVERIFY(mpg->Editable && mpg->Active && mpg->Internal);
    QVERIFY(!list.Find(u"ZIP")->Editable);
}

// Rows name a handler, a file and whether that one handler takes the file. The files need not
// exist, as the match is made on the name alone.
void TestHandlerClasses::fileInHandler_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("matches");
    QTest::newRow("mp3") << "MP3"
                         << "/m/song.mp3" << true;
    QTest::newRow("mp3 not MPG") << "MPG"
                                 << "song.mp3" << false;
    QTest::newRow("MPEG any case") << "mpg"
                                   << "clip.MpEg" << true;
    QTest::newRow("mpc with its dot") << "MPP"
                                      << "track.mpc" << true;
    QTest::newRow("mp+") << "MPP"
                         << "track.mp+" << true;
    QTest::newRow("aac read by AAC") << "AAC"
                                     << "music.aac" << true;
    QTest::newRow("ace archive not AAC") << "AAC"
                                         << "archive.ace" << false;
    // The name equals an extension but has no dot before it, so it does not count as one.
    QTest::newRow("no extension") << "MP3"
                                  << "/m/mp3" << false;
    // The dot belongs to the folder. Looking for the last dot in the whole path would wrongly give
    // ".mp3/readme" or match the folder's extension.
    QTest::newRow("dot in a folder name") << "MP3"
                                          << "/m/a.mp3/readme" << false;
    QTest::newRow("last dot counts") << "ZIP"
                                     << "x.zip.mp3" << false;
    // There is no built-in handler titled ACE. An unknown title gives false and no exception.
    QTest::newRow("unknown handler") << "ACE"
                                     << "x.ace" << false;
    QTest::newRow("second extension") << "OFR"
                                      << "a.ofs" << true;
    // Compressed tar files are known by two extensions; a lone compressed file is no archive.
    const QList<std::tuple<const char*, const char*, const char*, bool>> archives {
        { "tar.gz", "TAR", "/d/pack.Tar.Gz", true },
        { "tgz", "TAR", "pack.tgz", true },
        { "tar.zst", "TAR", "pack.tar.zst", true },
        { "gz alone", "TAR", "notes.gz", false },
        { ".tar.gz in a folder name", "TAR", "/d/x.tar.gz/readme", false },
        { "7z", "7Z", "a.7Z", true },
        { "iso", "ISO", "disc.iso", true },
    };
    // Qt Test stores a const char* as a QString, which is what the first two columns are declared
    // as. The tuple's last three fields must keep the order of the columns.
    for (const auto& [row, title, file, matches] : archives)
        QTest::newRow(row) << title << file << matches;
}

// Loads a fresh built-in list for each row, so that no row depends on a flag changed elsewhere.
void TestHandlerClasses::fileInHandler()
{
    QFETCH(QString, title);
    QFETCH(QString, file);
    QFETCH(bool, matches);
    THandlerList list;
    list.LoadDefaultHandlers();
    QCOMPARE(list.isFileInHander(title, file), matches);
}

// Active is looked at both when a file is matched and when the handler is asked for by title.
// Switching off MP3 leaves MPG on, and a title that is not in the list counts as not active.
void TestHandlerClasses::switchedOffHandlerMatchesNothing()
{
    THandlerList list;
    list.LoadDefaultHandlers();
    list.Find(u"MP3")->Active = false;
    QVERIFY(!list.isFileInHander(u"MP3", u"song.mp3"));
    QVERIFY(!list.isExtHandlerActive(u"MP3"));
    QVERIFY(list.isExtHandlerActive(u"mpg"));
    QVERIFY(!list.isExtHandlerActive(u"nothing"));
}

void TestHandlerClasses::extensionActiveTakesTheFirstClaimingHandler()
{
    THandlerList list;
    list.LoadDefaultHandlers();
    // Asks by extension without naming a handler. ".mp3" is found although the table writes its
    // extensions in capitals, and an extension that no handler claims is not active.
    QVERIFY(list.isFileExtActive(u".mp3"));
    QVERIFY(!list.isFileExtActive(u".txt"));
    // ".MP3" also in MPG, which comes after MP3 in the list: MP3's flag decides.
    list.Find(u"MPG")->Extensions.Add(QStringLiteral(".MP3"));
    list.Find(u"MP3")->Active = false;
    QVERIFY(!list.isFileExtActive(u".MP3"));
    // Asking for one handler by title looks at that handler's own flag and extensions, so MPG
    // takes the file even though the search by extension stopped at MP3.
    QVERIFY(list.isFileInHander(u"MPG", u"song.mp3"));
}

void TestHandlerClasses::duplicateTitleIsRefused()
{
    THandlerList list;
    list.AddDefExt(QStringLiteral("MP3"), QString(), true, { ".MP3" }, QString(), QString());
    // "mp3" and "MP3" are the same title to the list. The refused call must leave the list as it
    // was, hence the count of 1 below.
    QVERIFY_THROWS_EXCEPTION(
        EKavorex, list.AddDefExt(QStringLiteral("mp3"), QString(), true, { ".MP3" }, QString(), QString()));
    QCOMPARE(list.Count(), 1);
    // Extensions: sorted, case ignored, a second equal one dropped.
    list.Handlers(0)->Extensions.Assign({ ".b", ".A", ".B" });
    QCOMPARE(list.Handlers(0)->ExtensionText(), QStringLiteral(".A .b"));
}

void TestHandlerClasses::registryRoundTrip()
{
    THandlerList saved;
    saved.LoadDefaultHandlers();
    // The values set here differ from what a loader would fill in for a missing value. Active and
    // Internal read as true when absent, so false after loading proves that they were really
    // stored.
    THandler* mp3 = saved.Find(u"MP3");
    mp3->Active = false;
    mp3->Extensions.Add(QStringLiteral(".MP2"));
    mp3->Help = QStringLiteral("tip");
    mp3->String = QStringLiteral("free text");
    mp3->ExternalDLL = QStringLiteral("x.so");
    saved.Find(u"WAV")->Internal = false;
    saved.SaveToRegistry();

    TKeyStore::Reset(); // read back from the file, not from memory
    THandlerList loaded;
    loaded.LoadFromRegistry();
    QCOMPARE(loaded.Count(), saved.Count());
    // Handlers are compared by position, not looked up by title, so the order of the list is
    // checked too.
    for (int i = 0; i < saved.Count(); ++i) {
        const THandler* a = saved.Handlers(i);
        const THandler* b = loaded.Handlers(i);
        QCOMPARE(b->Title, a->Title);
        QCOMPARE(b->Description, a->Description);
        QCOMPARE(b->ExtensionText(), a->ExtensionText());
        QCOMPARE(b->String, a->String);
        QCOMPARE(b->Help, a->Help);
        QCOMPARE(b->ExternalDLL, a->ExternalDLL);
        QCOMPARE(b->Active, a->Active);
        QCOMPARE(b->Internal, a->Internal);
        QCOMPARE(b->Editable, a->Editable);
    }
    // MP3 was given ".MP2" but saved switched off, so it takes nothing after loading. MPG has the
    // same extension from the built-in table and is still on.
    QVERIFY(!loaded.isFileInHander(u"MP3", u"a.mp2"));
    QVERIFY(loaded.isFileInHander(u"MPG", u"a.mp2"));
}

void TestHandlerClasses::storedFormValues()
{
    THandlerList list;
    list.LoadDefaultHandlers();
    list.SaveToRegistry();
    // Subkeys numbered by sorted position; extensions each followed by CR LF.
    const QString mpg = THandlerList::RegistryKey + QStringLiteral("11");
    QCOMPARE(ReadRegValue(mpg, QStringLiteral("Title"), QString()), QStringLiteral("MPG"));
    QCOMPARE(ReadRegValue(mpg, QStringLiteral("Extensions"), QString()),
        QStringLiteral(".MP1\r\n.MP2\r\n.MPA\r\n.MPEG\r\n.MPG\r\n"));
    // The default of 7 is a value the flag cannot have, so a 1 shows that the value exists and is
    // not the fallback.
    QCOMPARE(ReadRegValue(mpg, QStringLiteral("Editable"), 7), 1);

    // Values missing or of the wrong type read as their defaults; LF-only line breaks split too.
    const QString first = THandlerList::RegistryKey + QStringLiteral("0");
    // The 24 subkeys saved above have to go first, otherwise they would be loaded together with
    // the hand-written one.
    TKeyStore::Instance().DeleteKey(THandlerList::RegistryKey);
    WriteRegValue(first, QStringLiteral("Title"), QStringLiteral("X"));
    // A text where a number is expected. It must not be taken for "off": Active falls back to its
    // default, true, as checked below.
    WriteRegValue(first, QStringLiteral("Active"), QStringLiteral("no"));
    WriteRegValue(first, QStringLiteral("Extensions"), QStringLiteral(".A\n.B"));
    list.LoadFromRegistry();
    // One stored handler, X, and nine later ones make 10. The other fifteen built-in handlers are
    // not added, since their absence from a stored list counts as intended.
    QCOMPARE(list.Count(), 10); // with the later handlers a list stored before them lacks
    const THandler* x = list.Find(u"X");
    QVERIFY(x->Active);
    QVERIFY(x->Internal);
    QVERIFY(!x->Editable);
    QCOMPARE(x->ExtensionText(), QStringLiteral(".A .B"));

    // Saving a shorter list leaves later subkeys as they are.
    WriteRegValue(THandlerList::RegistryKey + QStringLiteral("20"), QStringLiteral("Title"), QStringLiteral("Old"));
    list.SaveToRegistry();
    QVERIFY(RegKeyExists(THandlerList::RegistryKey + QStringLiteral("20")));
}

void TestHandlerClasses::loadWithoutKeyInstallsDefaults()
{
    THandlerList list;
    // A handler of its own shows that loading replaces the list: with no stored key the 24
    // defaults come in and "Only" is gone.
    list.AddDefExt(QStringLiteral("Only"), QString(), true, {}, QString(), QString());
    list.LoadFromRegistry();
    QCOMPARE(list.Count(), 24);
    QVERIFY(!list.Find(u"Only"));
}

// Settings saved by a program that knew fifteen handlers: they load as stored, and the archive,
// container and document handlers that came later are added, switched on.
void TestHandlerClasses::storedListGetsTheLaterHandlers()
{
    // LoadDefaultHandlers deletes the stored list, so it has to run before the old settings are
    // written below. An emptied title marks a handler that the old program did not know.
    THandlerList old;
    old.LoadDefaultHandlers();
    // Found first, cleared after: a cleared title breaks the order Find relies on.
    std::vector<THandler*> later;
    for (const char16_t* title : { u"7Z", u"TAR", u"ISO", u"M4A", u"OPUS", u"AIFF", u"Video", u"Documents", u"Images" })
        later.push_back(old.Find(title));
    for (THandler* h : later)
        h->Title.clear();
    old.Find(u"ZIP")->Active = false;
    // i runs over all 24 handlers while n counts those written, so the 15 stored subkeys are
    // numbered 0 to 14 without gaps.
    for (int i = 0, n = 0; i < old.Count(); ++i) {
        const THandler* h = old.Handlers(i);
        if (h->Title.isEmpty())
            continue;
        const QString key = THandlerList::RegistryKey + QString::number(n++);
        WriteRegValue(key, QStringLiteral("Title"), h->Title);
        WriteRegValue(key, QStringLiteral("Active"), h->Active);
        WriteRegValue(key, QStringLiteral("Extensions"), h->Extensions.Text());
    }
    THandlerList list;
    list.LoadFromRegistry();
    QCOMPARE(list.Count(), 24);
    // ZIP was stored switched off. Adding the later handlers must not reset what the user had
    // chosen.
    QVERIFY(!list.isExtHandlerActive(u"ZIP"));
    QVERIFY(list.isFileInHander(u"Video", u"film.mkv"));
    QVERIFY(list.isFileInHander(u"Documents", u"paper.PDF"));
    QVERIFY(list.isFileInHander(u"Images", u"IMG_0001.CR3"));
    QVERIFY(list.isFileInHander(u"M4A", u"song.m4a"));
    QVERIFY(list.isFileInHander(u"OPUS", u"voice.opus"));
    QVERIFY(list.isFileInHander(u"AIFF", u"take.aif"));
    QVERIFY(list.isFileInHander(u"TAR", u"a.tar.xz"));
    QVERIFY(list.isFileInHander(u"7Z", u"a.7z"));
    QCOMPARE(list.Find(u"ISO")->Description, QStringLiteral("ISO 9660 Image"));
    // Saved again, they are part of the stored list.
    list.SaveToRegistry();
    // 7Z was not in the old settings but sorts first, so after saving it takes subkey 0 and the
    // stored handlers move up.
    QCOMPARE(ReadRegValue(THandlerList::RegistryKey + QStringLiteral("0"), QStringLiteral("Title"), QString()),
        QStringLiteral("7Z"));
}

// The stored titles differ in case alone, which the list treats as equal. Loading reports this
// with the same exception as AddDefExt and does not drop one of them silently.
void TestHandlerClasses::loadWithDuplicateTitlesFails()
{
    WriteRegValue(THandlerList::RegistryKey + QStringLiteral("0"), QStringLiteral("Title"), QStringLiteral("MP3"));
    WriteRegValue(THandlerList::RegistryKey + QStringLiteral("1"), QStringLiteral("Title"), QStringLiteral("mp3"));
    THandlerList list;
    QVERIFY_THROWS_EXCEPTION(EKavorex, list.LoadFromRegistry());
}

// LoadDefaultHandlers acts on the store as well as on the list. A later load then finds no key and
// gives the defaults, not the old flags.
void TestHandlerClasses::defaultsDeleteTheStoredList()
{
    THandlerList list;
    list.LoadDefaultHandlers();
    list.Find(u"MP3")->Active = false;
    list.SaveToRegistry();
    QVERIFY(RegKeyExists(THandlerList::RegistryKey + QStringLiteral("14")));
    list.LoadDefaultHandlers();
    QVERIFY(!RegKeyExists(THandlerList::RegistryKey));
    QVERIFY(list.isExtHandlerActive(u"MP3"));
}

// An empty name stands for a file that is not created, and an empty "off" leaves all handlers on.
// "tagged" tells whether title and artist must arrive in the entry.
void TestHandlerClasses::processFileRunsTheClaimingReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("off");
    QTest::addColumn<bool>("tagged");
    QTest::newRow("mp3 by the ID3 readers") << "song.mp3"
                                            << "" << true;
    QTest::newRow("mp3 with its handler off") << "song.mp3"
                                              << "MP3" << false;
    // With MP3 off the tags can come from MPG alone, which proves that MPG has a reader of its
    // own.
    QTest::newRow("MPEG by the MPEG audio reader") << "clip.MPEG"
                                                   << "MP3" << true;
    QTest::newRow("mpc has no reader") << "track.mpc"
                                       << "" << false;
    QTest::newRow("unclaimed extension") << "song.txt"
                                         << "" << false;
    QTest::newRow("file that is not there") << ""
                                            << "" << false;
}

void TestHandlerClasses::processFileRunsTheClaimingReaders()
{
    QFETCH(QString, name);
    QFETCH(QString, off);
    QFETCH(bool, tagged);
    QTemporaryDir dir;
    const QString path = dir.path() + u'/' + (name.isEmpty() ? QStringLiteral("gone.mp3") : name);
    // The block ends the life of f, which closes the file, so the bytes are on disk before
    // ProcessFile opens it.
    if (!name.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(taggedAudio());
    }
    THandlerList list;
    list.LoadDefaultHandlers();
    if (!off.isEmpty())
        list.Find(off)->Active = false;
    auto entry = TLibFolderItem::NewFile(path, 0, 0, u'/');
    list.ProcessFile(path, *entry, nullptr);
    QCOMPARE(EntryTags(*entry).Items.contains(QStringLiteral("Title=Song")), tagged);
    QCOMPARE(EntryTags(*entry).Items.contains(QStringLiteral("Artist=Band")), tagged);
    // An entry that no reader handled stays wholly empty, without even stream data such as a bit
    // rate.
    if (!tagged)
        QVERIFY(EntryTags(*entry).Items.isEmpty());
}

void TestHandlerClasses::processFileCollectsKeysIntoTheCaptionsGiven()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/song.mp3");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(taggedAudio());
    f.close();
    THandlerList list;
    list.LoadDefaultHandlers();
    TStringList captions(true, TDuplicates::Error);
    // The first pass gives no list and the captions stay empty. The second reads the same file
    // with the list given, and the names of the recorded tags, without their values, can be found
    // in it.
    auto first = TLibFolderItem::NewFile(path, 0, 0, u'/');
    list.ProcessFile(path, *first, nullptr);
    QCOMPARE(captions.Count(), 0);
    auto second = TLibFolderItem::NewFile(path, 0, 0, u'/');
    list.ProcessFile(path, *second, &captions);
    QVERIFY(captions.IndexOfName(QStringLiteral("Title")) >= 0);
    QVERIFY(captions.IndexOfName(QStringLiteral("Artist")) >= 0);
    // The record keeps no list once the readers are done.
    QCOMPARE(EntryTags(*second).Captions, nullptr);
}

// "read" is the return value of ProcessFile. It is false when a container or document reader
// cannot make sense of its file, and true when nothing was claimed or a plain audio file has no
// tag.
void TestHandlerClasses::processFileTellsDamagedContainers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    // 1050 bytes, far more than an ID3v1 tag needs, so the MP3 row is about a missing tag and not
    // about a file too short to hold one.
    const QByteArray noise = QByteArray("not a header at all, ").repeated(50);
    // The older readers fail quietly: an MP3 without a tag is nothing unusual.
    QTest::newRow("untagged mp3") << "a.mp3" << noise << true;
    QTest::newRow("tagged mp3") << "b.mp3" << taggedAudio() << true;
    QTest::newRow("noise as mp4") << "c.mp4" << noise << false;
    QTest::newRow("noise as m4a") << "d.m4a" << noise << false;
    QTest::newRow("empty pdf") << "e.pdf" << QByteArray() << false;
    // The signature is right but the file ends inside its first object, so a check of the first
    // bytes alone would not be enough to fail this row.
    QTest::newRow("cut pdf") << "f.pdf" << QByteArray("%PDF-1.4\n1 0 obj") << false;
    QTest::newRow("unclaimed") << "g.xyz" << noise << true;
}

void TestHandlerClasses::processFileTellsDamagedContainers()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.path() + u'/' + name;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes out buffered bytes. Without it ProcessFile could see an empty or partial file
    // and the rows expecting false would pass for the wrong reason.
    f.close();
    THandlerList list;
    list.LoadDefaultHandlers();
    auto entry = TLibFolderItem::NewFile(path, 0, 0, u'/');
    QCOMPARE(list.ProcessFile(path, *entry, nullptr), read);
}

QTEST_GUILESS_MAIN(TestHandlerClasses)
#include "tst_kx_unit_HandlerClasses.moc"
