// tst_kx_unit_LibFile.cpp: library file: layout, round trip, older files, import, damaged files, failed saves
#include "app/kx_unit_ActionView.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_SizeArith.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "model/kx_unit_LibIntegrity.h"
#include "model/kx_unit_LibOpen.h"
#include "model/kx_unit_TagClasses.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <xxhash.h>

namespace {

// The checksum record a save appends after the categories, put together independently of the
// writer: 64 KiB blocks, XXH3-64 each, the record's own XXH3-64, then its offset and magic.
QByteArray checksumRecord(const QByteArray& Records)
{
    // Numbers go through a little-endian buffer, so the expected bytes come out the same on a
    // machine of either byte order.
    const auto u64 = [](QByteArray& B, quint64 V) {
        char b[8];
        qToLittleEndian(V, b);
        B.append(b, 8);
    };
    const auto u32 = [](QByteArray& B, quint32 V) {
        char b[4];
        qToLittleEndian(V, b);
        B.append(b, 4);
    };
    constexpr qsizetype block = 64 * 1024;
    QByteArray r("KXCHECK1");
    u64(r, quint64(Records.size()));
    u32(r, quint32(block));
    // Rounds up, so a short last block still counts: 35 bytes give 1 block, 65536 give 1 and 65537
    // give 2. Empty records would give 0 and no block hashes.
    u32(r, quint32((Records.size() + block - 1) / block));
    // The last block is hashed at its real length and is not padded. With 65537 bytes the second
    // hash covers a single byte.
    for (qsizetype at = 0; at < Records.size(); at += block)
        u64(r, XXH3_64bits(Records.constData() + at, size_t(std::min(block, Records.size() - at))));
    // The hash is taken before its own bytes are appended, so it covers the magic, the three
    // numbers and the block hashes, but not itself nor the offset and magic after it.
    u64(r, XXH3_64bits(r.constData(), size_t(r.size())));
    // The records start at byte 0 of the file, so their length is also the offset at which this
    // record begins. A reader can get from the end of the file back to the record with it.
    u64(r, quint64(Records.size()));
    return r + QByteArray("KXCHECK1");
}

// Fails every allocation from the Nth progress report on, as a machine out of memory would
// fail the first allocation after it.
class TOutOfMemoryAt final : public TProgress
{
public:
    // Report counts from 1: with 3 the first two reports return and the third throws.
    explicit TOutOfMemoryAt(int Report)
        : m_at(Report)
    {
    }
    void BeginAction(const QString&, qint64) override { }
    void ShowProgress(const QString&, qint64) override
    {
        // The comparison is "at or after", not "equal": code that swallowed the first exception
        // and went on reporting would meet it again at the next report.
        if (++m_reports >= m_at)
            throw std::bad_alloc();
    }
    void ProcessEvents() override { }
    void ShowStatus(const QString&, const QString&, bool) override { }
    void AddMessage(const QString&) override { }
    void EndAction(const QString&) override { }
    void EndFailedAction() override { }
    void SetStopped(bool) override { }
    // A stop is never asked for, so a load that ends early with this object can only have ended
    // through the exception.
    bool IsStopped() const override { return false; }

private:
    int m_at;
    int m_reports = 0;
};

// Bytes of a library file put together by hand, for files the program would not write.
class TFileBytes
{
public:
    QByteArray Data;
    TFileBytes& i32(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        Data.append(b, 4);
        return *this;
    }
    TFileBytes& i64(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        Data.append(b, 8);
        return *this;
    }
    // The eight bytes of the double are stored as they are in memory, only put in little-endian
    // order. memcpy takes the bits over without converting the value; 0 gives eight zero bytes.
    TFileBytes& date(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        Data.append(b, 8);
        return *this;
    }
    TFileBytes& byte(quint8 v)
    {
        Data.append(char(v));
        return *this;
    }
    // The length in front counts bytes, not characters, and no terminator follows. An empty text
    // is therefore four zero bytes, and a test can pass bytes that are not UTF-8.
    TFileBytes& text(const QByteArray& t)
    {
        i32(qint32(t.size()));
        Data.append(t);
        return *this;
    }
    // The fields are version, comments, folder count, collection count, category and category
    // count. With an 11-byte version and the two texts empty that is 15 + 4 + 4 + 4 + 4 + 4 = 35
    // bytes. The counts are only numbers here: the caller must append as many records, or leave
    // them out on purpose.
    TFileBytes& header(const QByteArray& version, qint32 folders, qint32 collections, qint32 categories)
    {
        return text(version).text("").i32(folders).i32(collections).text("").i32(categories);
    }
    // Takes 48 bytes plus the name: the name's length, an 8-byte date, five empty texts and four
    // numbers. The items count promises that many entry records directly behind this one.
    TFileBytes& folder(const QByteArray& name, qint32 level, qint32 isSub, qint32 items, qint32 absIndex)
    {
        return text(name)
            .date(0)
            .text("")
            .text("")
            .text("")
            .i32(level)
            .i32(isSub)
            .i32(items)
            .i32(absIndex)
            .text("")
            .text("");
    }
    // Takes 29 bytes plus the name, and 4 more plus the tags when withTags is set. Files of
    // version 2.2 have no tag field at all, which is not the same as an empty one: leaving it out
    // moves every byte after it.
    TFileBytes& entry(const QByteArray& name, qint64 size, bool withTags, const QByteArray& tags = {})
    {
        text(name).date(0).i64(size).text("").text("").byte(0);
        return withTags ? text(tags) : *this;
    }
    // The linked argument is the absolute index of a folder record, or -1 for no link. The last
    // field, the image index, is fixed at -1.
    TFileBytes& col(const QByteArray& caption, qint32 kind, qint32 level, qint32 linked, const QByteArray& path)
    {
        return text(caption).i32(kind).i32(level).text("").text("").i32(linked).text(path).i32(-1);
    }
};

// Records what the action channel shows and asks for Stop when a given status text appears.
class TStopView final : public TActionView
{
public:
    // Empty means never stop. The text has to match the panel text exactly, including a trailing
    // backslash where the status shows one.
    QString StopOn;
    QStringList Messages;
    void SetProgressCaption(const QString&) override { }
    void SetProgressRange(int, int) override { }
    void SetProgressPosition(int) override { }
    void SetProgressVisible(bool) override { }
    // The stop is asked for from inside the program's own status report, so it comes at the same
    // point of the work on every run, with no timer or second thread.
    void SetPanelText(const QString& Bar, int Panel, const QString& Text) override
    {
        if (Bar == u"sb_main" && Panel == 1 && !StopOn.isEmpty() && Text == StopOn)
            GlobalData->RequestStop();
    }
    // Answers with fixed empty values; the tests look at Messages and at the library, not at
    // panels or menus.
    QString PanelText(const QString&, int) const override { return {}; }
    void AppendMessage(const QString& Line) override { Messages << Line; }
    void SetControlEnabled(const QString&, bool) override { }
    int MenuItemCount(const QString&) const override { return 0; }
    void Beep() override { }
    void ProcessEvents() override { }
};

// Keeps each dumped record on one line with the bar as separator: a comment holding a line break
// or a bar would otherwise look like two records or two fields.
QString esc(QString s)
{
    // The backslash must be doubled first. Done last, it would double the backslashes that the
    // other three replacements put in, and a line break could no longer be told from a typed
    // backslash and letter.
    return s.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'|', QStringLiteral("\\|"));
}

// Gives the 64 bits of the date as 16 hex digits with leading zeros, so 1.0 becomes
// 3ff0000000000000. Two dates compare equal only when every bit is the same, with no rounding by a
// decimal print.
QString dateBits(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    return QStringLiteral("%1").arg(bits, 16, 16, QChar(u'0'));
}

// The library in memory written the way tests/tools/kxc_dump.py prints a file, field by field
// in record order. Levels, positions and link indexes are those the save refreshes.
QStringList dumpLibrary(const TLibObj& Lib)
{
    // The order is that of the file: the header, each folder followed at once by its entries, then
    // the collections and the categories. Tests compare whole lists, so a moved record shows as
    // well as a changed one.
    QStringList out;
    out << QStringLiteral("header %1|%2|%3|%4|%5|%6")
               .arg(esc(Lib.Version), esc(Lib.Comments))
               .arg(Lib.Tree->Count())
               .arg(Lib.ColTree->Count())
               .arg(esc(Lib.Category))
               .arg(Lib.Categories.Count());
    // Level, parent flag and absolute index are taken from the tree node and not from the folder's
    // own fields, so the dump is right even for a library that was built in memory and not yet
    // saved.
    for (const TLibNode* node : Lib.Tree->Items()) {
        const TLibFolder* f = node->Folder();
        out << QStringLiteral("folder %1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                   .arg(esc(f->Name), dateBits(f->Date), esc(f->Category), esc(f->Comments), esc(f->Location))
                   .arg(node->Level())
                   .arg(node->Parent() ? 1 : 0)
                   .arg(f->Count())
                   .arg(node->AbsoluteIndex())
                   .arg(esc(f->Serial), esc(f->SourcePath));
        for (int i = 0; i < f->Count(); ++i) {
            const TLibFolderItem* e = f->Items(i);
            out << QStringLiteral("entry %1|%2|%3|%4|%5|%6|%7")
                       .arg(esc(e->Name().toString()), dateBits(e->Date))
                       .arg(e->Size)
                       .arg(esc(e->Category()), esc(e->Comments()))
                       .arg(e->IsFolder ? 1 : 0)
                       .arg(esc(e->Tags() ? e->Tags()->Text() : QString()));
        }
    }
    // A missing folder link prints as -1, the same number the file holds for it.
    for (const TLibNode* node : Lib.ColTree->Items()) {
        const TLibColItem* c = node->ColItem();
        out << QStringLiteral("col %1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(esc(c->Caption))
                   .arg(c->Kind)
                   .arg(node->Level())
                   .arg(esc(c->Memo), esc(c->Url))
                   .arg(c->LinkedFolder() ? c->LinkedFolder()->Node->AbsoluteIndex() : -1)
                   .arg(esc(c->LinkedPath))
                   .arg(c->ImageIndex);
    }
    for (int i = 0; i < Lib.Categories.Count(); ++i)
        out << QStringLiteral("cat %1").arg(esc(Lib.Categories[i]));
    return out;
}

// A null Parent makes a volume at the top. The folder passes to the tree, so the returned pointer
// is only borrowed and must not be used after freshLibrary has cleared the trees.
TLibFolder* addFolder(TLibObj& Lib, TLibNode* Parent, const QString& Name)
{
    auto folder = std::make_unique<TLibFolder>();
    folder->Name = Name;
    return AddFolderNode(Lib.Tree, Parent, std::move(folder))->Folder();
}

// IsFolder marks an entry that stands for a folder or an archive. It does not create the folder
// node of that name; a test that wants one adds it with addFolder.
TLibFolderItem* addEntry(TLibFolder* Folder, const QString& Name, qint64 Size, bool IsFolder = false)
{
    auto entry = std::make_unique<TLibFolderItem>();
    entry->SetName(Name);
    entry->Size = Size;
    entry->IsFolder = IsFolder;
    TLibFolderItem* added = Folder->Add(std::move(entry));
    // The size is counted in a separate step, on the stored entry, because only after Add does the
    // entry belong to a folder.
    AddEntrySize(added);
    return added;
}

TLibColItem* addCol(TLibObj& Lib, TLibNode* Parent, const QString& Caption, qint32 Kind)
{
    auto item = std::make_unique<TLibColItem>(Caption);
    item->Kind = Kind;
    // The plain pointer has to be taken before the move in the next statement, after which item is
    // null.
    TLibColItem* added = item.get();
    Lib.ColTree->Add(Parent, Caption, std::move(item));
    return added;
}

// Two volumes with subfolders, an archive, texts in several scripts and with line breaks,
// tags, collections with own items and links of every kind, and categories.
using TCounts = std::tuple<qint32, qint32, qint32, qint64>;

// The order is volumes, folders below them, files, total size. As one tuple they can be compared
// in a single check.
TCounts countsOf(const TLibObj& Lib)
{
    return { Lib.VolumeCount, Lib.FolderCount, Lib.FileCount, Lib.TotalSize };
}

// Overwrites the counts kept in the library. A test has to take countsOf first and call this after
// it, or it would compare the new counts with themselves.
TCounts recounted(TLibObj& Lib)
{
    Lib.Recount();
    return countsOf(Lib);
}

// Makes five folder nodes (Disc A, Sub, Deeper, pack.zip and Dîsc B €), nine entries of which six
// are files, and five collection items. Many tests hold these numbers and the order of the nodes,
// so an addition here changes their expected values.
void buildSample(TLibObj& Lib)
{
    Lib.Comments = QStringLiteral("library\r\ncomments");
    Lib.Category = QStringLiteral("Backups");
    Lib.Categories.Add(QStringLiteral("Music"));
    Lib.Categories.Add(QStringLiteral("Fïlms"));

    TLibFolder* a = addFolder(Lib, nullptr, QStringLiteral("Disc A"));
    a->Serial = QStringLiteral("abcd1234");
    a->SourcePath = QStringLiteral("/media/disc/");
    a->Location = QStringLiteral("Shelf 1");
    a->Category = QStringLiteral("Music");
    a->Comments = QStringLiteral("two\r\nlines | and a pipe");
    // Sub and pack.zip exist twice, as an entry of the disc and as a folder node added further
    // down. The entry of the archive carries its packed size of 500, while the node holds the
    // members.
    addEntry(a, QStringLiteral("Sub"), 0, true);
    addEntry(a, QStringLiteral("pack.zip"), 500, true);
    TLibFolderItem* song = addEntry(a, QStringLiteral("song.mp3"), 1234567);
    song->Date = 45123.75;
    song->SetCategory(QStringLiteral("Music"));
    EntryTags(*song).SetTag(QStringLiteral("TITLE"), QStringLiteral("Ünïcode title"));
    EntryTags(*song).SetTag(QStringLiteral("ARTIST"), QStringLiteral("日本"));
    addEntry(a, QStringLiteral("readme.txt"), 10);
    // Sub is added before pack.zip, so by position it is child 0 of the disc and the archive is
    // child 1. The tests that sort by name expect the two the other way round.
    TLibFolder* sub = addFolder(Lib, a->Node, QStringLiteral("Sub"));
    sub->Date = 40000.5;
    addEntry(sub, QStringLiteral("deep.bin"), 99);
    addEntry(sub, QStringLiteral("Deeper"), 0, true);
    TLibFolder* deeper = addFolder(Lib, sub->Node, QStringLiteral("Deeper"));
    addEntry(deeper, QStringLiteral("x"), 1);
    TLibFolder* zip = addFolder(Lib, a->Node, QStringLiteral("pack.zip"));
    addEntry(zip, QStringLiteral("member.txt"), 7);

    TLibFolder* b = addFolder(Lib, nullptr, QStringLiteral("Dîsc B €"));
    b->Location = QStringLiteral("Shelf 2");
    addEntry(b, QStringLiteral("naïve.txt"), 5);

    TLibColItem* own = addCol(Lib, nullptr, QStringLiteral("My collection"), -1);
    own->Memo = QStringLiteral("notes\r\nmore");
    own->Url = QStringLiteral("https://example.org/");
    own->ImageIndex = 3;
    // Each link is stored twice: as a pointer to the object and as the path of that object in the
    // library. Kinds 0 to 3 each occur once, on a volume, a folder, an entry and an archive.
    TLibColItem* toFolder = addCol(Lib, own->Node, QStringLiteral("Sub"), 1);
    toFolder->LinkFolder(sub);
    toFolder->LinkedPath = LibraryPath(sub);
    TLibColItem* toEntry = addCol(Lib, own->Node, QStringLiteral("song.mp3"), 2);
    toEntry->LinkItem(song);
    toEntry->LinkedPath = EntryLibraryPath(song);
    // Hangs below another link and not below the collection itself, so the tree of collections has
    // a third level to save and load.
    TLibColItem* toArchive = addCol(Lib, toEntry->Node, QStringLiteral("pack.zip"), 3);
    toArchive->LinkFolder(zip);
    toArchive->LinkedPath = LibraryPath(zip);
    TLibColItem* toVolume = addCol(Lib, nullptr, QStringLiteral("Disc B"), 0);
    toVolume->LinkFolder(b);
    toVolume->LinkedPath = LibraryPath(b);
}

// Gives the message of an EKavorex, or an empty text when nothing was thrown. Any other exception
// passes through and fails the test, so an error that was not turned into the program's own type
// is not taken for a success.
QString errorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EKavorex& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Each test starts from the empty library that init sets up, makes a file with sampleFile,
// largeFile or TFileBytes, then opens, loads or saves and compares bytes, dumps or messages. The
// session and the view are made once and shared by all tests, so a setting changed in one stays
// changed for the next unless init or the test puts it back.
class TestLibFile : public QObject
{
    Q_OBJECT

private:
    TStopView m_view;
    // Declared after the view, and so destroyed before it: the session is given a pointer to the
    // view in init.
    TSession m_globals;
    std::unique_ptr<QTemporaryDir> m_dir;

    TLibObj& lib() { return *GlobalData->Library; }
    QString path(const QString& Name) const { return m_dir->filePath(Name); }
    // The volumes and collections sit in trees that belong to the session, so they are cleared
    // along with the library. Pointers to folders, entries or nodes from before this call are dead
    // afterwards.
    void freshLibrary()
    {
        GlobalData->VolumeTree.Clear();
        GlobalData->CollectionTree.Clear();
        GlobalData->NewLibrary(false);
    }
    // On return the sample is still in memory as well as on disk, with the library bound to that
    // file. A test that wants to see what a load brings in has to call freshLibrary first; one
    // that saves again can go on directly.
    QString sampleFile()
    {
        freshLibrary();
        buildSample(lib());
        const QString name = path(QStringLiteral("sample.kxc"));
        SaveLibrary(lib(), name, *GlobalData);
        return name;
    }
    int folderCount() const { return GlobalData->VolumeTree.Count(); }
    // A file's errors name the file, as the open and save errors do.
    QString wrongFile(const QString& Name) const
    {
        return LibFileErrorText(Name, GetText(QStringLiteral("errWrongFile")));
    }
    // At is where the bytes ran out, which is the length of the file and not the start of the
    // record that was cut.
    QString truncated(const QString& Name, qint64 At) const
    {
        return LibFileErrorText(Name, FormatText(GetText(QStringLiteral("errLibTruncated")), { QString::number(At) }));
    }
    // The sample with a volume of many entries: a file of several checksum blocks.
    QString largeFile()
    {
        freshLibrary();
        buildSample(lib());
        TLibFolder* many = addFolder(lib(), nullptr, QStringLiteral("Many"));
        // One such entry takes 48 bytes in the file, 33 fixed and 15 for the name, so 6000 of them
        // make 288000 bytes, more than four blocks of 65536. The number is padded to five digits
        // to keep all names the same length.
        for (int i = 0; i < 6000; ++i)
            addEntry(many, QStringLiteral("entry %1.txt").arg(i, 5, 10, QChar(u'0')), i);
        const QString name = path(QStringLiteral("large.kxc"));
        SaveLibrary(lib(), name, *GlobalData);
        return name;
    }
    // The refusal by an open, before the load has begun. It has another text than wrongFile, so a
    // test can tell which of the two checks turned the file away.
    QString unknownFile(const QString& Name) const
    {
        return QDir::toNativeSeparators(Name) + QStringLiteral(": ") + GetText(QStringLiteral("errUnknownFile"));
    }

private slots:
    // Qt Test runs this before every test function and before every row of a data-driven one. The
    // new temporary folder replaces the last, which removes its files, so no test finds the files
    // of another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        GlobalData->View = &m_view;
        // One test turns sorting on and leaves it on, and the stop tests leave their trigger text
        // set; both are put back here.
        GlobalData->AlphaSort = false;
        m_view.StopOn.clear();
        m_view.Messages.clear();
        freshLibrary();
    }

    // The records of an empty library are its 35 header bytes; the checksum record follows
    // them, where readers of the records stop.
    void emptyLibraryIs35BytesOfRecords()
    {
        const QString name = path(QStringLiteral("empty.kxc"));
        SaveLibrary(lib(), name, *GlobalData);
        const QByteArray expected = TFileBytes().header("Kavorex 2.3", 0, 0, 0).Data;
        QCOMPARE(expected.size(), 35);
        // The expected bytes come from the two helpers alone, so the test holds the layout itself
        // and not just that writer and reader agree with each other.
        QCOMPARE(ReadFileBytes(name), expected + checksumRecord(expected));
        QCOMPARE(lib().FileName, name);
        QVERIFY(!lib().Modified);
    }

    void roundTripGivesIdenticalBytes()
    {
        const QString first = sampleFile();
        const QStringList before = dumpLibrary(lib());
        lib().Modified = true;
        freshLibrary();
        // The first flag asks for an import into the open library instead of replacing it, the
        // second for a question beforehand. Both are off here, so the file simply takes the place
        // of the library.
        OpenLibrary(lib(), first, false, false, GlobalData->LoadOptions(lib()));
        QCOMPARE(dumpLibrary(lib()), before);
        QCOMPARE(lib().FileName, first);
        QVERIFY(!lib().Modified);

        const QString second = path(QStringLiteral("again.kxc"));
        SaveLibrary(lib(), second, *GlobalData);
        // Equal bytes after a load and a second save mean that nothing was lost or reordered, and
        // that the file holds nothing that differs from save to save, such as a time of writing.
        QCOMPARE(ReadFileBytes(second), ReadFileBytes(first));
    }

    void loadRebuildsWhatIsNotStored()
    {
        const QString name = sampleFile();
        // The session's list outlives a library, so it is emptied here; the two shelves found
        // below must then come from the file.
        GlobalData->Locations.Clear();
        freshLibrary();
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));

        // Folder totals hold everything below them; the archive's member only its own.
        TLibFolder* a = GlobalData->VolumeTree.FirstNode()->Folder();
        // The archive counts with the 500 bytes of its entry and not also with its 7-byte member,
        // which would count the same data twice. The total is 1235177.
        QCOMPARE(a->Size, 1234567 + 10 + 500 + 99 + 1);
        TLibFolder* sub = a->Node->Item(0)->Folder();
        QCOMPARE(sub->Parent, a);
        QCOMPARE(sub->Size, 99 + 1);
        QCOMPARE(a->Node->Item(1)->Folder()->Size, 7);
        QCOMPARE(lib().Locations.ToStringList(), QStringList({ "Shelf 1", "Shelf 2" }));
        QCOMPARE(GlobalData->Locations.ToStringList(), QStringList({ "Shelf 1", "Shelf 2" }));
        QVERIFY(lib().CountsValid);
        QCOMPARE(lib().VolumeCount, 2);
        // The archive's member is one of the six files, although its bytes are not part of any
        // total above the archive.
        QCOMPARE(lib().FileCount, 6);
        const TCounts kept = countsOf(lib()); // kept while reading, not counted after
        QCOMPARE(recounted(lib()), kept);

        // Links point at the loaded objects, and the objects know their collections node.
        const std::vector<TLibNode*>& cols = GlobalData->CollectionTree.Items();
        // Items lists the nodes depth first: My collection, then its Sub and song.mp3, pack.zip
        // below the song, and Disc B last. The indexes used here depend on that order.
        TLibFolderItem* song = a->Find(u"song.mp3");
        QCOMPARE(cols[1]->ColItem()->LinkedFolder(), sub);
        QCOMPARE(sub->CollectionNode(), cols[1]);
        QCOMPARE(cols[2]->ColItem()->LinkedItem(), song);
        QCOMPARE(song->CollectionNode(), cols[2]);
        QCOMPARE(EntryTags(*song).Items, QStringList({ "TITLE=Ünïcode title", "ARTIST=日本" }));
        // Only the first item was given an image by the sample, and it keeps that 3. The second
        // shows 3 as well, with 4 when selected.
        QCOMPARE(cols[0]->ImageIndex(), 3);
        QCOMPARE(cols[1]->ImageIndex(), 3);
        QCOMPARE(cols[1]->SelectedIndex(), 4);
    }

    void independentReaderAgrees()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        const QString name = sampleFile();
        QProcess reader;
        // The script path is joined at compile time from the source folder and the literal next to
        // it, so the test finds the script from any working folder.
        reader.start(python, { QStringLiteral(KX_SOURCE_DIR "/tests/tools/kxc_dump.py"), name });
        QVERIFY(reader.waitForFinished(30000));
        // Standard error is compared before the exit code, so when the script fails, the test
        // output shows its message and not just a number.
        QCOMPARE(QString::fromUtf8(reader.readAllStandardError()), QString());
        QCOMPARE(reader.exitCode(), 0);
        QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n');
        // The output ends in a line break, which makes split return an empty last item. Even empty
        // output gives one item, so there is always something to remove.
        lines.removeLast();
        // The library in memory is still the one that was saved and has not been loaded again, so
        // a fault shared by the program's writer and loader would show here.
        QCOMPARE(lines, dumpLibrary(lib()));
    }

    // Saved by earlier releases, an archive's members carry their inner path in their names;
    // saved now, the inner folders are ordinary folder records below the archive. Both are the
    // one file layout: the independent reader of that layout reads what is saved now, and both
    // load with the same totals.
    void archiveInnerFoldersInBothLayouts()
    {
        TLibFolder* disc = addFolder(lib(), nullptr, QStringLiteral("Disc"));
        addEntry(disc, QStringLiteral("old.zip"), 300, true);
        addEntry(disc, QStringLiteral("new.zip"), 200, true);
        // Holds the whole inner path in the entry names and has no nodes below it. The other
        // archive has the same two files under real nodes, so both must come to 15 bytes and two
        // files.
        TLibFolder* flat = addFolder(lib(), disc->Node, QStringLiteral("old.zip"));
        addEntry(flat, QStringLiteral("project/src/a.c"), 10);
        addEntry(flat, QStringLiteral("project/README"), 5);
        TLibFolder* nested = addFolder(lib(), disc->Node, QStringLiteral("new.zip"));
        addEntry(nested, QStringLiteral("project"), 0, true);
        TLibFolder* project = addFolder(lib(), nested->Node, QStringLiteral("project"));
        addEntry(project, QStringLiteral("README"), 5);
        addEntry(project, QStringLiteral("src"), 0, true);
        TLibFolder* src = addFolder(lib(), project->Node, QStringLiteral("src"));
        addEntry(src, QStringLiteral("a.c"), 10);
        const QStringList written = dumpLibrary(lib());
        const QString name = path(QStringLiteral("inner.kxc"));
        SaveLibrary(lib(), name, *GlobalData);

        // Without python only this part is left out; a skip would end the function and lose the
        // checks of the load below.
        if (const QString python = QStandardPaths::findExecutable(QStringLiteral("python3")); !python.isEmpty()) {
            QProcess reader;
            reader.start(python, { QStringLiteral(KX_SOURCE_DIR "/tests/tools/kxc_dump.py"), name });
            QVERIFY(reader.waitForFinished(30000));
            QCOMPARE(reader.exitCode(), 0);
            QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n');
            lines.removeLast();
            QCOMPARE(lines, written);
        }

        freshLibrary();
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));
        QCOMPARE(dumpLibrary(lib()), written);
        TLibNode* volume = GlobalData->VolumeTree.FirstNode();
        QCOMPARE(volume->Folder()->Size, 500); // the archives' bytes, not their members'
        QCOMPARE(volume->Item(0)->Folder()->Size, 15);
        QCOMPARE(volume->Item(1)->Folder()->Size, 15);
        QCOMPARE(volume->Item(1)->Item(0)->Folder()->Size, 15);
        // Src holds 10 bytes and its parent project 5 + 10 = 15, so totals are added up through
        // the inner folders, but stop at the archive.
        QCOMPARE(volume->Item(1)->Item(0)->Item(0)->Folder()->Size, 10);
        // One volume; the two archives, project and src as four folders; two files in each
        // archive; 300 + 200 bytes. An entry that only stands for a folder is not counted as a
        // file.
        QCOMPARE(countsOf(lib()), TCounts(1, 4, 4, 500));
        QCOMPARE(recounted(lib()), TCounts(1, 4, 4, 500));
    }

    // Two entries are needed to notice a reader that expects tags in the older layout: it would
    // take the length 5 and the bytes of "b.txt" for the tags of the first entry, and everything
    // behind would be out of step.
    void olderFilesLoadAndAreWrittenInTheCurrentVersion()
    {
        // One volume with two entries, no tag texts.
        const QByteArray old = TFileBytes()
                                   .header("Kavorex 2.2", 1, 0, 0)
                                   .folder("Old", 0, 0, 2, 0)
                                   .entry("a.txt", 3, false)
                                   .entry("b.txt", 4, false)
                                   .Data;
        const QString name = path(QStringLiteral("old.kxc"));
        QVERIFY(WriteFileBytes(name, old));
        OpenLibrary(lib(), name, false, false, GlobalData->LoadOptions(lib()));
        TLibFolder* folder = GlobalData->VolumeTree.FirstNode()->Folder();
        QCOMPARE(folder->Count(), 2);
        QVERIFY(EntryTags(*folder->Items(1)).Items.isEmpty());
        QCOMPARE(folder->Size, 7);
        // The library no longer matches its file, which is still in the older layout, so it counts
        // as changed straight after the load.
        QVERIFY(lib().Modified);

        const QString saved = path(QStringLiteral("old-saved.kxc"));
        SaveLibrary(lib(), saved, *GlobalData);
        // The same records with an empty tag text of four bytes behind each entry and the new
        // version text; then the checksum record, which the older file did not have.
        const QByteArray expected = TFileBytes()
                                        .header("Kavorex 2.3", 1, 0, 0)
                                        .folder("Old", 0, 0, 2, 0)
                                        .entry("a.txt", 3, true)
                                        .entry("b.txt", 4, true)
                                        .Data;
        QCOMPARE(ReadFileBytes(saved), expected + checksumRecord(expected));
    }

    void otherVersionsAreRefusedBeforeAnythingChanges()
    {
        const QString good = sampleFile();
        const QString other = path(QStringLiteral("other.kxc"));
        QVERIFY(WriteFileBytes(other, TFileBytes().header("Kavorex 2.4", 0, 0, 0).Data));
        freshLibrary();
        // A real library is loaded first, so that a refusal which came too late, after the
        // clearing, would show as a changed dump.
        LoadLibrary(lib(), good, false, GlobalData->LoadOptions(lib()));
        const QStringList before = dumpLibrary(lib());

        QCOMPARE(errorOf([&] { OpenLibrary(lib(), other, false, false, GlobalData->LoadOptions(lib())); }),
            unknownFile(other));
        QCOMPARE(dumpLibrary(lib()), before);
        QCOMPARE(lib().FileName, good);

        // The load itself checks again; an open has cleared the library by then, and the file
        // it refused does not become the library's.
        QCOMPARE(errorOf([&] { LoadLibrary(lib(), other, false, GlobalData->LoadOptions(lib())); }), wrongFile(other));
        QCOMPARE(folderCount(), 0);
        QCOMPARE(lib().FileName, QString());
    }

    // The sample is imported twice on purpose: volumes and collections are added each time even
    // when the names repeat, while categories are merged. The open library keeps its own comments,
    // category and file name.
    void importAddsVolumesCollectionsAndCategories()
    {
        const QString name = sampleFile();
        freshLibrary();
        TLibFolder* own = addFolder(lib(), nullptr, QStringLiteral("Own volume"));
        addCol(lib(), nullptr, QStringLiteral("Own collection"), -1);
        lib().Comments = QStringLiteral("mine");
        lib().Category = QStringLiteral("my category");
        lib().FileName = path(QStringLiteral("mine.kxc"));
        lib().Categories.Add(QStringLiteral("Music"));
        lib().Categories.Add(QStringLiteral("Zoo"));

        OpenLibrary(lib(), name, true, false, GlobalData->LoadOptions(lib()));
        OpenLibrary(lib(), name, true, false, GlobalData->LoadOptions(lib()));
        const TLibTree& tree = GlobalData->VolumeTree;
        // The library's own volume and two from each import. The second import starts at index 1 +
        // 2 = 3, where Disc A appears again.
        QCOMPARE(tree.TopCount(), 5);
        QCOMPARE(tree.Child(nullptr, 0)->Folder(), own);
        QCOMPARE(tree.Child(nullptr, 1)->Text(), QStringLiteral("Disc A"));
        QCOMPARE(tree.Child(nullptr, 3)->Text(), QStringLiteral("Disc A"));
        QCOMPARE(tree.Child(nullptr, 3)->Item(0)->Item(0)->Text(), QStringLiteral("Deeper"));
        const TLibTree& cols = GlobalData->CollectionTree;
        QCOMPARE(cols.TopCount(), 5);
        QCOMPARE(cols.Child(nullptr, 1)->Text(), QStringLiteral("My collection"));
        QCOMPARE(cols.Child(nullptr, 1)->Count(), 2);
        // Music was in the library and in both imports and stands here once. The list comes out
        // sorted and not in the order of adding.
        QCOMPARE(lib().Categories.ToStringList(), QStringList({ "Fïlms", "Music", "Zoo" }));
        QCOMPARE(lib().Comments, QStringLiteral("mine"));
        QCOMPARE(lib().Category, QStringLiteral("my category"));
        QCOMPARE(lib().FileName, path(QStringLiteral("mine.kxc")));
        QVERIFY(lib().Modified);
        QVERIFY(lib().CountsValid);
        const TCounts kept = countsOf(lib()); // the volumes that were there count too
        QCOMPARE(recounted(lib()), kept);
    }

    void nodesArePlacedByLevel()
    {
        // Root, child (1), a jump to level 3 (damaged), back to 1, a subfolder claiming level
        // 0, then a root; collections start at the top whatever the first record's level.
        const QByteArray data = TFileBytes()
                                    .header("Kavorex 2.3", 6, 3, 0)
                                    .folder("R", 0, 0, 0, 0)
                                    .folder("c1", 1, 1, 0, 1)
                                    .folder("jump", 3, 1, 0, 2)
                                    .folder("c2", 1, 1, 0, 3)
                                    .folder("flat", 0, 1, 0, 4)
                                    .folder("R2", 5, 0, 0, 5)
                                    .col("first", -1, 4, -1, "")
                                    .col("child", -1, 1, -1, "")
                                    .col("top", -1, 0, -1, "")
                                    .Data;
        const QString name = path(QStringLiteral("levels.kxc"));
        QVERIFY(WriteFileBytes(name, data));
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));
        // Each node becomes one dash for each level and then its name, so the whole tree can be
        // compared as one list.
        QStringList shape;
        for (const TLibNode* node : GlobalData->VolumeTree.Items())
            shape << QStringLiteral("%1%2").arg(QString(node->Level(), u'-'), node->Text());
        // A level can go down by only one step from the node before, so the jump from 1 to 3 lands
        // at 2. R2 claims level 5 but is no subfolder, and so goes to the top.
        QCOMPARE(shape, QStringList({ "R", "-c1", "--jump", "-c2", "flat", "R2" }));
        // The flag must follow where the node ended up and not what the record said: "flat" was
        // written as a subfolder, was placed at the top and has to read 0 here.
        for (const TLibNode* node : GlobalData->VolumeTree.Items()) {
            QCOMPARE(node->Folder()->IsSubfolder, node->Parent() ? 1 : 0);
            QCOMPARE(node->Folder()->Parent, node->Parent() ? node->Parent()->Folder() : nullptr);
        }
        shape.clear();
        for (const TLibNode* node : GlobalData->CollectionTree.Items())
            shape << QStringLiteral("%1%2").arg(QString(node->Level(), u'-'), node->Text());
        QCOMPARE(shape, QStringList({ "first", "-child", "top" }));
    }

    // Every text is tried against its limit in bytes, not characters, with characters of 1, 2 and
    // 4 bytes. The row with exactly 65535 makes sure that the limit itself is still allowed.
    void textsAtTheLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString limit(kMaxLibText, u'a');
        QTest::newRow("exactly 65535 bytes") << limit << limit;
        QTest::newRow("longer ASCII is cut") << limit + QStringLiteral("bcd") << limit;
        // 2-byte characters: 65535 is odd, so the cut falls before the last whole character.
        QTest::newRow("longer UTF-8 is cut at a character") << QString(40000, u'é') << QString(32767, u'é');
        // Each takes 4 bytes, so 16383 of them fill 65532 and one more would need 65536. In a
        // QString each is a pair of units, which is why the text is built by repeating a string
        // and not from a count and one QChar.
        QTest::newRow("4-byte characters")
            << QStringLiteral("😀").repeated(20000) << QStringLiteral("😀").repeated(16383);
        QTest::newRow("a NUL ends the text")
            << QStringLiteral("before") + QChar(0) + QStringLiteral("after") << QStringLiteral("before");
    }
    // Library texts and entry names are read by different paths.
    void textsAtTheLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The same text goes in as a library text and as an entry name, so each row tries both
        // ways of reading.
        lib().Comments = text;
        addEntry(addFolder(lib(), nullptr, QStringLiteral("Disc")), text, 1);
        const QString name = path(QStringLiteral("limit.kxc"));
        SaveLibrary(lib(), name, *GlobalData);
        freshLibrary();
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));
        QCOMPARE(lib().Comments, expected);
        const TLibFolder* disc = lib().Tree->Items().front()->Folder();
        QCOMPARE(disc->Count(), 1);
        QCOMPARE(disc->Items(0)->Name(), expected);
    }

    // Neither high byte is valid UTF-8 where it stands: E9 must be followed by continuation bytes
    // and 80 cannot begin a character. Read as Windows-1252 they are é and €; Latin-1 would give a
    // control character for 80.
    void windowsTextsStillRead()
    {
        const QString name = path(QStringLiteral("cp1252.kxc"));
        QVERIFY(WriteFileBytes(
            name, TFileBytes().text("Kavorex 2.3").text("caf\xe9 \x80").i32(0).i32(0).text("").i32(0).Data));
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));
        QCOMPARE(lib().Comments, QStringLiteral("café €"));
    }

    // Loads one file for every possible length from 0 to one byte short of the whole, so each
    // field of every record is cut at each of its bytes, and the checksum record too.
    void everyTruncationEndsWithAClearError()
    {
        const QByteArray full = ReadFileBytes(sampleFile());
        const QString name = path(QStringLiteral("cut.kxc"));
        // Cut right after the records, the file is one without a checksum record, as an older
        // release wrote it: that one loads.
        const qsizetype records = full.indexOf("KXCHECK1");
        for (qsizetype size = 0; size < full.size(); ++size) {
            if (size == records)
                continue;
            QVERIFY(WriteFileBytes(name, full.left(size)));
            // Set before each load, so the check further down shows that the failed load itself
            // cleared the flag.
            lib().Modified = true;
            m_view.Messages.clear();
            const QString error = errorOf([&] { LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib())); });
            // Compared by hand so that a failure names the length at which it happened; a plain
            // comparison in the loop would not show it.
            if (error != truncated(name, size))
                QFAIL(qPrintable(QStringLiteral("%1 bytes: \"%2\"").arg(size).arg(error)));
            // Nothing of the cut file stays, and no load is reported.
            if (folderCount() != 0 || GlobalData->CollectionTree.Count() != 0 || lib().Categories.Count() != 0)
                QFAIL(qPrintable(QStringLiteral("%1 bytes: a part stayed").arg(size)));
            QCOMPARE(lib().FileName, QString());
            QVERIFY(!lib().Modified);
            QCOMPARE(m_view.Messages.filter(QStringLiteral("Loaded ")), QStringList());
            QVERIFY(GlobalData->Stopped);
        }
    }

    // An import that fails leaves the open library as it was: no volume, collection or
    // category of the file stays, and nothing is marked changed.
    void failedImportTakesBackWhatItRead()
    {
        const QByteArray full = ReadFileBytes(sampleFile());
        const QString cut = path(QStringLiteral("cut.kxc"));
        // Cut this late, the file has given up all its volumes and collections before the error
        // comes, so there is as much as possible to take back.
        QVERIFY(WriteFileBytes(cut, full.left(full.indexOf("KXCHECK1") - 3))); // inside the last category
        freshLibrary();
        TLibFolder* own = addFolder(lib(), nullptr, QStringLiteral("Own volume"));
        TLibColItem* link = addCol(lib(), nullptr, QStringLiteral("Own link"), 0);
        // The link lets the test see that taking back the file's nodes leaves the pointers between
        // the library's own folder and collection in place.
        link->LinkFolder(own);
        lib().Categories.Add(QStringLiteral("Mine"));
        lib().FileName = path(QStringLiteral("mine.kxc"));
        lib().Modified = false;
        const QStringList before = dumpLibrary(lib());

        QCOMPARE(errorOf([&] { OpenLibrary(lib(), cut, true, false, GlobalData->LoadOptions(lib())); }),
            truncated(cut, ReadFileBytes(cut).size()));
        QCOMPARE(dumpLibrary(lib()), before);
        QCOMPARE(lib().Locations.ToStringList(), QStringList());
        QCOMPARE(lib().FileName, path(QStringLiteral("mine.kxc")));
        QVERIFY(!lib().Modified);
        QCOMPARE(own->CollectionNode(), link->Node);
        QCOMPARE(m_view.Messages.filter(QStringLiteral("Loaded ")), QStringList());
    }

    // Counts that run past the end of the file are told as a file that ends early: without a
    // checksum record the two cannot be told apart.
    void damagedLengthsAndCounts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("pastTheEnd");
        const QByteArray v = "Kavorex 2.3";
        QTest::newRow("text length -1") << TFileBytes().i32(-1).Data << false;
        QTest::newRow("text length 2^31-1") << TFileBytes().i32(0x7fffffff).Data.append("abc") << false;
        // The length is one over the limit of 65535, and all its bytes are there, so only the
        // limit can be the reason for the refusal.
        QTest::newRow("text length 65536, bytes present")
            << TFileBytes().text(v).i32(65536).Data.append(QByteArray(65536, 'a')) << false;
        QTest::newRow("text past the end") << TFileBytes().text(v).i32(100).Data.append("short") << true;
        QTest::newRow("folder count 2^31-1") << TFileBytes().header(v, 0x7fffffff, 0, 0).Data << true;
        QTest::newRow("folder count -1") << TFileBytes().header(v, -1, 0, 0).Data << false;
        // One entry is really there, so the reader gets through it and fails at the second. A load
        // must not take the count as a size to prepare for: it has to come to the end of the file
        // first.
        QTest::newRow("entry count 2^31-1")
            << TFileBytes().header(v, 1, 0, 0).folder("F", 0, 0, 0x7fffffff, 0).entry("e", 1, true).Data << true;
        QTest::newRow("entry count -5") << TFileBytes().header(v, 1, 0, 0).folder("F", 0, 0, -5, 0).Data << false;
        QTest::newRow("collection count 2^31-1")
            << TFileBytes().header(v, 1, 0x7fffffff, 0).folder("F", 0, 0, 0, 0).col("c", -1, 0, -1, "").Data << true;
        QTest::newRow("category count 2^31-1")
            << TFileBytes().header(v, 1, 0, 0x7fffffff).folder("F", 0, 0, 0, 0).Data << true;
    }
    void damagedLengthsAndCounts()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, pastTheEnd);
        const QString name = path(QStringLiteral("damaged.kxc"));
        QVERIFY(WriteFileBytes(name, data));
        // For a short file the position told is the full length of the data, as that is where the
        // next field was missing.
        QCOMPARE(errorOf([&] { LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib())); }),
            pastTheEnd ? truncated(name, data.size()) : wrongFile(name));
        QCOMPARE(folderCount(), 0);
        QVERIFY(GlobalData->Stopped);
    }

    void damagedSizesGiveSaneTotals()
    {
        // Sizes the program never writes: negative ones read as unknown (0), and sizes at the
        // int64 limit make totals that stay at the limit instead of wrapping.
        const QByteArray data = TFileBytes()
                                    .header("Kavorex 2.3", 2, 0, 0)
                                    .folder("Disc", 0, 0, 2, 0)
                                    .entry("big", kMaxSize, true)
                                    .entry("minus", -5, true)
                                    .folder("Sub", 1, 1, 2, 1)
                                    .entry("huge", kMaxSize, true)
                                    .entry("lowest", std::numeric_limits<qint64>::min(), true)
                                    .Data;
        const QString name = path(QStringLiteral("sizes.kxc"));
        QVERIFY(WriteFileBytes(name, data));
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));
        const TLibFolder* disc = GlobalData->VolumeTree.FirstNode()->Folder();
        const TLibFolder* sub = GlobalData->VolumeTree.FirstNode()->Item(0)->Folder();
        // The second negative value is the lowest a 64-bit number can hold, which has no positive
        // counterpart; it too has to become 0 and not go through a change of sign.
        QCOMPARE(disc->Find(u"minus")->Size, 0);
        QCOMPARE(sub->Find(u"lowest")->Size, 0);
        // The disc holds one size at the limit directly and another through its subfolder. Added
        // plainly, they would overflow; the total stays at the limit.
        QCOMPARE(disc->Size, kMaxSize);
        QCOMPARE(sub->Size, kMaxSize);
        QCOMPARE(FolderDisplaySize(sub), kMaxSize);
        QCOMPARE(lib().FileCount, 4);
        QCOMPARE(lib().TotalSize, kMaxSize);

        // Written back, the file holds the sane sizes and reads back unchanged.
        const QStringList loaded = dumpLibrary(lib());
        const QString again = path(QStringLiteral("again.kxc"));
        SaveLibrary(lib(), again, *GlobalData);
        LoadLibrary(lib(), again, false, GlobalData->LoadOptions(lib()));
        QCOMPARE(dumpLibrary(lib()), loaded);
    }

    // A changed byte anywhere in the records is found by its block: the load names where the
    // damage starts and changes nothing; asked, it loads what comes before, left incomplete.
    void damageIsFoundWhereItStarts()
    {
        const QString name = largeFile();
        QByteArray bytes = ReadFileBytes(name);
        const qint64 records = bytes.indexOf("KXCHECK1");
        QVERIFY(records > 3 * 65536);
        // Flips one bit at byte 131172, inside the third block. A block has one hash for all its
        // bytes, so the damage can only be placed at the start of the block, byte 131072.
        bytes[2 * 65536 + 100] = char(bytes[2 * 65536 + 100] ^ 0x04);
        QVERIFY(WriteFileBytes(name, bytes));
        QCOMPARE(CheckLibraryIntegrity(name).DamagedFrom, 2 * 65536);

        freshLibrary();
        const QString damaged = LibFileErrorText(
            name, FormatText(GetText(QStringLiteral("errLibDamaged")), { QString::number(2 * 65536) }));
        QCOMPARE(errorOf([&] { LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib())); }), damaged);
        QCOMPARE(folderCount(), 0);

        // Questions asked from here on take their reply from Answers and are listed in Asked, so a
        // test can check both the wording and how often the user is asked.
        TAskScope ask;
        ask->Answers = { TAskAnswer::No };
        // Declining ends in the same error as a plain load, so the caller learns that nothing was
        // opened.
        QCOMPARE(errorOf([&] { OpenLibrary(lib(), name, false, false, GlobalData->LoadOptions(lib())); }), damaged);
        QCOMPARE(ask->Asked,
            QStringList {
                FormatText(GetText(QStringLiteral("confLoadDamaged")), { name, QString::number(2 * 65536) }) });
        QCOMPARE(folderCount(), 0);

        ask->Answers = { TAskAnswer::Yes };
        // With consent the partial load counts as a success and throws nothing, although the
        // library is not complete.
        QCOMPARE(errorOf([&] { OpenLibrary(lib(), name, false, false, GlobalData->LoadOptions(lib())); }), QString());
        const TLibNode* many = FindNodeByText(&GlobalData->VolumeTree, QStringLiteral("Many"));
        QVERIFY(many);
        // The bytes before 131072 have room for about 2700 entries of 48 bytes. The wide range
        // keeps the test from depending on the exact size of the sample in front of them.
        QVERIFY(many->Folder()->Count() > 1000 && many->Folder()->Count() < 6000);
        QVERIFY(lib().Modified);
        QCOMPARE(lib().FileName, QString()); // a save must ask for a name, not replace the file
        QCOMPARE(m_view.Messages.filter(QStringLiteral("Incomplete: only what comes before byte 131072")).size(), 1);

        // Without anyone to ask (the command line) the damage is the error.
        TLoadOptions quiet = GlobalData->LoadOptions(lib());
        quiet.OfferPartial = false;
        QCOMPARE(errorOf([&] { OpenLibrary(lib(), name, false, false, quiet); }), damaged);
    }

    // A damaged checksum record vouches for nothing before it; a file without one (an older
    // file) loads as before.
    void checksumRecordItselfDamagedOrMissing()
    {
        const QString name = sampleFile();
        const QByteArray bytes = ReadFileBytes(name);
        const qint64 records = bytes.indexOf("KXCHECK1");
        QCOMPARE(CheckLibraryIntegrity(name).State, TLibIntegrity::TState::Whole);
        QByteArray broken = bytes;
        // The block hashes start 24 bytes into the record, so byte 30 lies in the first of them.
        // The record's own hash no longer fits then, and the damage is put at the record and not
        // at block 0, whose bytes are unchanged.
        broken[records + 30] = char(broken[records + 30] ^ 0x01);
        QVERIFY(WriteFileBytes(name, broken));
        QCOMPARE(CheckLibraryIntegrity(name).DamagedFrom, records);
        QVERIFY(WriteFileBytes(name, bytes.left(records)));
        // Having no record is a state of its own and not damage: nothing can be said about the
        // bytes, and the load goes ahead.
        QCOMPARE(CheckLibraryIntegrity(name).State, TLibIntegrity::TState::Unchecked);
        LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib()));
        QCOMPARE(folderCount(), 5);
    }

    // The last release reads the records and stops after the categories: whatever follows them
    // is never read. Such a reader (the record reader without the checksum check) loads a
    // file with the record just as the same file without it.
    void theLastReleaseReadsFilesWithTheRecord()
    {
        const QString name = sampleFile();
        const QStringList written = dumpLibrary(lib());
        const QByteArray bytes = ReadFileBytes(name);
        const qint64 records = bytes.indexOf("KXCHECK1");
        // Comparing with the helper shows first that the record is there to be passed over;
        // otherwise the load below would prove nothing.
        QCOMPARE(bytes.mid(records), checksumRecord(bytes.left(records)));
        freshLibrary();
        TLoadOptions recordsOnly = GlobalData->LoadOptions(lib());
        recordsOnly.ReadUpTo = bytes.size(); // no checksum check, every byte readable
        LoadLibrary(lib(), name, false, recordsOnly);
        QCOMPARE(dumpLibrary(lib()), written);
    }

    // Memory that runs out while loading ends the load with the file's name and the cause,
    // and takes back what was read.
    void loadOutOfMemoryNamesTheFile()
    {
        const QString name = sampleFile();
        freshLibrary();
        // The third report comes while the sample is being read, so something has already been
        // loaded when the exception is thrown.
        TOutOfMemoryAt progress(3);
        const TLoadOptions failing { progress };
        // errorOf catches only the program's own exception, so this also shows that the bad_alloc
        // was turned into one on its way out.
        QCOMPARE(errorOf([&] { LoadLibrary(lib(), name, false, failing); }),
            LibFileErrorText(name, GetText(QStringLiteral("errNoMemoryLoad"))));
        QCOMPARE(folderCount(), 0);
    }

    // The modes differ from what a new file gets by default: with the common mask 022, for
    // example, 0664 would come out as 0644 if the save did not set it.
    void saveKeepsModeAndOwner_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0640") << 0640;
        QTest::newRow("0600") << 0600;
        QTest::newRow("0664") << 0664;
    }
    void saveKeepsModeAndOwner()
    {
        QFETCH(int, mode);
        const QString name = sampleFile();
        const QByteArray native = QFile::encodeName(name);
        QCOMPARE(chmod(native.constData(), mode_t(mode)), 0);
        // Root saving another user's library hands it back to that user.
        const bool root = geteuid() == 0;
        // The id is the one commonly used for nobody. Without root the owner cannot be given away,
        // and the later checks then compare the user's own ids.
        if (root)
            QCOMPARE(chown(native.constData(), 65534, 65534), 0);
        struct stat before = {};
        QCOMPARE(stat(native.constData(), &before), 0);
        lib().Modified = true;
        SaveLibrary(lib(), name, *GlobalData);

        struct stat after = {};
        QCOMPARE(stat(native.constData(), &after), 0);
        // The old file still exists while the new one is written, so the two cannot share an inode
        // number. A write into the old file would keep the number, and with it mode and owner
        // without any effort by the save.
        QVERIFY(after.st_ino != before.st_ino); // a new file took the old one's place
        // The mask drops the file type and keeps the permission bits along with set-user,
        // set-group and sticky.
        QCOMPARE(int(after.st_mode & 07777), mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
    }

    // An ordinary user may save a library another user owns (a shared folder): the file becomes
    // the saver's, as the owner cannot be kept, but its mode stays and the save succeeds.
    // Runs in two halves: root prepares the file, the test program saves it as nobody.
    void saveByAnotherUserKeepsMode()
    {
        const QByteArray childFile = qgetenv("KX_SAVE_AS_ORDINARY_USER");
        // This half runs in the child process only. The child is started with the name of this
        // test, so it passes through init and arrives here with an empty library of its own.
        if (!childFile.isEmpty()) {
            buildSample(lib());
            SaveLibrary(lib(), QFile::decodeName(childFile), *GlobalData);
            return;
        }
        if (geteuid() != 0)
            QSKIP("preparing a file of another user needs root");
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        // The saver needs write access to the folder and not just to the file, as a save puts a
        // new file in the old one's place. The test's usual temporary folder is open to its owner
        // only.
        QCOMPARE(chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
        const QString name = shared.filePath(QStringLiteral("shared.kxc"));
        SaveLibrary(lib(), name, *GlobalData);
        const QByteArray native = QFile::encodeName(name);
        QCOMPARE(chmod(native.constData(), 0646), 0);

        QProcess saver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passes the path to the child and at the same time tells it which half to run.
        env.insert(QStringLiteral("KX_SAVE_AS_ORDINARY_USER"), name);
        saver.setProcessEnvironment(env);
        saver.setProcessChannelMode(QProcess::MergedChannels);
        // Drops user, group and extra groups together, so no right left over from root can help
        // the save. The setpriv tool has to be installed: if it cannot be started, the wait
        // returns false and the test fails.
        saver.start(QStringLiteral("setpriv"),
            { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                QCoreApplication::applicationFilePath(), QStringLiteral("saveByAnotherUserKeepsMode") });
        QVERIFY(saver.waitForFinished(120000));
        const QByteArray output = saver.readAll();
        // The output of the child goes into the failure message, as the checks that failed there
        // are not seen here.
        QVERIFY2(saver.exitStatus() == QProcess::NormalExit && saver.exitCode() == 0, output.constData());

        struct stat after = {};
        QCOMPARE(stat(native.constData(), &after), 0);
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(int(after.st_mode & 07777), 0646);
        QVERIFY(ReadFileBytes(name).size() > 35); // the sample, not the empty library root wrote
    }

    void filesThatCannotBeOpened()
    {
        TAskScope ask;
        const QString good = sampleFile();
        const QStringList before = dumpLibrary(lib());
        const QString empty = path(QStringLiteral("zero.kxc"));
        QVERIFY(WriteFileBytes(empty, QByteArray()));
        // A file of no bytes exists but has no version to read, so it is refused with an error. A
        // missing file below is told in a message instead, and the call returns normally.
        QCOMPARE(errorOf([&] { OpenLibrary(lib(), empty, false, false, GlobalData->LoadOptions(lib())); }),
            unknownFile(empty));

        const QString missing = path(QStringLiteral("missing.kxc"));
        // A folder's path is treated like a missing file.
        for (const QString& name : { m_dir->path(), missing }) {
            ask->Asked.clear();
            QCOMPARE(
                errorOf([&] { OpenLibrary(lib(), name, false, false, GlobalData->LoadOptions(lib())); }), QString());
            QCOMPARE(ask->Asked, QStringList({ FormatText(GetText(QStringLiteral("errFNF")), { name }) }));
            ask->Asked.clear();
            LoadLibrary(lib(), name, true, GlobalData->LoadOptions(lib()));
            QCOMPARE(ask->Asked.size(), 1);
        }
        QCOMPARE(dumpLibrary(lib()), before);
        QCOMPARE(lib().FileName, good);

        // Root can read a file whatever its mode, so the last part would find no error. The checks
        // above have already run at this point.
        if (geteuid() == 0)
            QSKIP("file permissions do not stop the super-user");
        QFile::setPermissions(good, QFileDevice::Permissions());
        const QString error = errorOf([&] { OpenLibrary(lib(), good, false, false, GlobalData->LoadOptions(lib())); });
        // The rights are given back before the checks, because a failed check leaves the function
        // at once.
        QFile::setPermissions(good, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY2(error.contains(QDir::toNativeSeparators(good)), qPrintable(error));
        QCOMPARE(dumpLibrary(lib()), before);
    }

    // A stop by the user is not a failure: it ends with the cancel text, but what was read up to
    // then stays and the load is still reported. A damaged or short file leaves nothing.
    void stopDuringLoadKeepsWhatWasRead()
    {
        const QString name = sampleFile();
        freshLibrary();
        // During a load the status shows the folder's own name with a backslash, during a save the
        // whole path. The stop comes as Sub is announced, when Disc A and its four entries are
        // complete.
        m_view.StopOn = QStringLiteral("Sub\\");
        QCOMPARE(errorOf([&] { LoadLibrary(lib(), name, false, GlobalData->LoadOptions(lib())); }),
            GetText(QStringLiteral("infoCancel")));
        QCOMPARE(folderCount(), 1);
        QCOMPARE(GlobalData->VolumeTree.FirstNode()->Folder()->Count(), 4);
        QVERIFY(GlobalData->Stopped);
        QVERIFY(m_view.Messages.filter(QStringLiteral("Loaded ")).size() == 1);
    }

    void stoppedSaveKeepsTheOldFile()
    {
        const QString name = sampleFile();
        const QByteArray old = ReadFileBytes(name);
        TLibFolder* sub = GlobalData->VolumeTree.FirstNode()->Item(0)->Folder();
        // Makes the library differ from the file, so a save that wrote anything into the old file
        // would change its bytes.
        addEntry(sub, QStringLiteral("new.txt"), 1);
        lib().Modified = true;
        m_view.StopOn = QStringLiteral("Disc A\\Sub\\");
        QCOMPARE(errorOf([&] { SaveLibrary(lib(), name, *GlobalData); }), GetText(QStringLiteral("infoCancel")));
        QCOMPARE(ReadFileBytes(name), old);
        QVERIFY(lib().Modified);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "sample.kxc" }));
    }

    void failedWriteKeepsTheOldFileAndSaysWhy()
    {
        const QString name = sampleFile();
        const QByteArray old = ReadFileBytes(name);
        lib().Modified = true;
        // A file-size limit makes the write fail for real; the signal it raises is ignored so
        // the write returns its error instead.
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Lowers only the soft limit; the hard one stays, so the process may raise the soft one
        // again afterwards. 100 bytes are fewer than the sample needs.
        small.rlim_cur = 100;
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString error = errorOf([&] { SaveLibrary(lib(), name, *GlobalData); });
        // The limit holds for the whole process, including test output that goes to a file. So the
        // error is only kept above, and nothing is compared until limit and signal handler are
        // restored.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(
            error, QDir::toNativeSeparators(name) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(ReadFileBytes(name), old);
        QVERIFY(lib().Modified);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "sample.kxc" }));
        QCOMPARE(m_view.Messages.filter(QStringLiteral("Saved ")).size(), 1); // only the first save

        // The folder does not exist, so this save fails before a byte is written. The message
        // names the file asked for, and the library stays bound to its earlier one.
        const QString nowhere = path(QStringLiteral("no/such/folder/lib.kxc"));
        QVERIFY(
            errorOf([&] { SaveLibrary(lib(), nowhere, *GlobalData); }).startsWith(QDir::toNativeSeparators(nowhere)));
        QCOMPARE(lib().FileName, name);
    }

    void openAndSaveAskFirst()
    {
        TAskScope ask;
        const QString name = sampleFile();
        const QByteArray saved = ReadFileBytes(name);
        freshLibrary();
        // One reply serves one question: the Cancel is used up by the first open, and the import
        // after it goes ahead.
        ask->Answers = { TAskAnswer::Cancel };
        OpenLibrary(lib(), name, false, true, GlobalData->LoadOptions(lib()));
        QCOMPARE(folderCount(), 0);
        OpenLibrary(lib(), name, true, true, GlobalData->LoadOptions(lib()));
        QCOMPARE(folderCount(), 5);
        QCOMPARE(ask->Asked,
            QStringList({ FormatText(GetText(QStringLiteral("confLoad")), { name }),
                FormatText(GetText(QStringLiteral("confImport")), { name }) }));

        // Replacing an existing file is asked on every save; declining writes nothing.
        ask->Asked.clear();
        const QString copy = path(QStringLiteral("copy.kxc"));
        // Nothing exists under this name yet, so there is nothing to ask.
        QVERIFY(SaveLibraryAs(lib(), copy, *GlobalData));
        QVERIFY(ask->Asked.isEmpty());
        ask->Answers = { TAskAnswer::Cancel };
        lib().Modified = true;
        // False tells the caller that no save took place. The flag stays set, so the changes still
        // count as unsaved.
        QVERIFY(!SaveLibraryAs(lib(), name, *GlobalData));
        QCOMPARE(ask->Asked, QStringList({ FormatText(GetText(QStringLiteral("confReplace")), { name }) }));
        QCOMPARE(ReadFileBytes(name), saved);
        QVERIFY(lib().Modified);
        QVERIFY(SaveLibraryAs(lib(), name, *GlobalData));
        // The import did not take over the comments and category of the sample, so the library
        // differs from the first file, and equal bytes here mean that file was really replaced.
        QCOMPARE(ReadFileBytes(name), ReadFileBytes(copy));
    }

    // The answer of the first two rows is Cancel, yet Yes is expected: it would show if the
    // question were asked after all. The last column tells whether the save was called, not
    // whether it worked, so it is true for the cancelled save dialog.
    void saveChangesQuery_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        const int yes = int(TAskAnswer::Yes), no = int(TAskAnswer::No), cancel = int(TAskAnswer::Cancel);
        QTest::newRow("unmodified") << false << true << cancel << true << yes << false << false;
        QTest::newRow("confirmation off discards") << true << false << cancel << true << yes << false << false;
        QTest::newRow("yes saves") << true << true << yes << true << yes << true << true;
        // The save ran but left the library changed, so the result turns from Yes to Cancel and
        // the caller does not go on to lose the changes.
        QTest::newRow("yes, save dialog cancelled") << true << true << yes << false << cancel << true << true;
        QTest::newRow("no") << true << true << no << true << no << true << false;
        QTest::newRow("cancel") << true << true << cancel << true << cancel << true << false;
    }
    void saveChangesQuery()
    {
        QFETCH(bool, modified);
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(int, expected);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        TAskScope ask;
        ask->Answers = { TAskAnswer(answer) };
        GlobalData->ConfirmSaveChanges = confirm;
        lib().Modified = modified;
        bool saveRan = false;
        // The callback returns nothing, so the Modified flag it clears or leaves is the only sign
        // by which the query can tell whether the save succeeded.
        const TAskAnswer result = SaveChangesQuery(lib(), GlobalData->ConfirmSaveChanges, [&] {
            saveRan = true;
            if (saveSucceeds)
                lib().Modified = false;
        });
        // The session is shared with the other tests, so the setting is restored before the first
        // comparison that could leave the function.
        GlobalData->ConfirmSaveChanges = true;
        QCOMPARE(int(result), expected);
        QCOMPARE(ask->Asked, asked ? QStringList({ GetText(QStringLiteral("confSave")) }) : QStringList());
        QCOMPARE(saveRan, saved);
    }

    void settingsAppliedWhileLoading()
    {
        const QString name = sampleFile();
        freshLibrary();
        GlobalData->AlphaSort = true;
        GlobalData->Categories.Clear();
        TScanTexts texts;
        texts.Category = QStringLiteral("scan category");
        texts.Comments = QStringLiteral("scan comments");
        // With this off the scan texts go to volumes only: in the result both discs carry the
        // category, replacing the Music that Disc A had in the file, and the folders below stay
        // empty.
        texts.Folders = false;
        TLoadOptions options = GlobalData->LoadOptions(lib());
        // Only a pointer is handed over, so texts has to live until the load has returned.
        options.Texts = &texts;
        LoadLibrary(lib(), name, false, options);
        QStringList shape;
        for (const TLibNode* node : GlobalData->VolumeTree.Items())
            shape << QStringLiteral("%1%2|%3").arg(
                QString(node->Level(), u'-'), node->Text(), node->Folder()->Category);
        // With sorting on, pack.zip comes before Sub, while the file has them the other way round.
        QCOMPARE(shape,
            QStringList({ "Disc A|scan category", "-pack.zip|", "-Sub|", "--Deeper|", "Dîsc B €|scan category" }));
        // The session's list gets the categories stored in the file; the one applied from the scan
        // texts is not among them.
        QCOMPARE(GlobalData->Categories.ToStringList(), QStringList({ "Fïlms", "Music" }));
    }
};

// Gives a main with a core application and no window system, so the tests run without a display.
// The application object is also what supplies the program path for the child process that saves
// as another user.
QTEST_GUILESS_MAIN(TestLibFile)
#include "tst_kx_unit_LibFile.moc"
