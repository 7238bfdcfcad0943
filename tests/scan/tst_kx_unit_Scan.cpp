// tst_kx_unit_Scan.cpp: adding real temporary folders as volumes, headless
#include "app/kx_unit_ActionView.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "kx_testRar4.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include "scan/kx_unit_Scan.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Adds small folders made on disk to a library and checks what comes out: the tree of nodes, the
// entries, sizes, counts and message lines. init() builds a source folder, a session and a scan
// for each test, and add() turns the fixture's fields into one request for AddVolume. Tests that
// must act in the middle of an add build a second scan on the same library, whose progress passes
// through TCountsAtEnd on its way to the session. The helpers here flatten the tree and its
// folders into lists of strings, so one comparison covers both content and order.
QStringList nodePaths(const TLibTree& Tree)
{
    QStringList paths;
    for (TLibNode* node : Tree.Items())
        paths << DisplayPath(node->Folder());
    return paths;
}

// A folder entry gets a trailing slash, so a comparison also catches a file taken for a folder or
// the reverse.
QStringList entryNames(const TLibFolder* Folder)
{
    QStringList names;
    for (int i = 0; i < Folder->Count(); ++i)
        names << Folder->Items(i)->Name().toString() + (Folder->Items(i)->IsFolder ? QStringLiteral("/") : QString());
    return names;
}

// A copy of the library's totals at one moment. Valid takes part in the comparison, so totals
// marked out of date do not equal fresh ones even when the numbers agree.
struct TCounts
{
    bool Valid = false;
    qint32 Volumes = 0, Folders = 0, Files = 0;
    qint64 Size = 0;
    bool operator==(const TCounts&) const = default;
};

TCounts countsOf(const TLibObj& Library)
{
    return { Library.CountsValid, Library.VolumeCount, Library.FolderCount, Library.FileCount, Library.TotalSize };
}

// Passes every report on to the session and notes the library's counts as the end of the
// action finds them, before the session could count them itself. OnEvents runs where events
// would (a progress report lets them through too), as a click on Stop does.
class TCountsAtEnd final : public TProgress
{
public:
    explicit TCountsAtEnd(TSession& Session)
        : m_session(Session)
    {
    }
    // Set by EndAction alone: after an action that failed it keeps its defaults, with Valid false.
    TCounts AtEnd;
    std::function<void()> OnEvents;

    void BeginAction(const QString& Caption, qint64 Total) override { m_session.BeginAction(Caption, Total); }
    void ShowProgress(const QString& Text, qint64 Position) override
    {
        // The hook runs before the report is passed on, so a stop it requests is already known to
        // the session, and an exception it throws leaves through the scan that made the report.
        if (OnEvents)
            OnEvents();
        m_session.ShowProgress(Text, Position);
    }
    void ProcessEvents() override
    {
        if (OnEvents)
            OnEvents();
        m_session.ProcessEvents();
    }
    void ShowStatus(const QString& Text, const QString& Line, bool AddLine) override
    {
        m_session.ShowStatus(Text, Line, AddLine);
    }
    void AddMessage(const QString& Line) override { m_session.AddMessage(Line); }
    void EndAction(const QString& Text) override
    {
        // The copy must come before the session's own EndAction, which counts afresh when the
        // counts are not valid and would hide an add that left them so.
        AtEnd = countsOf(*m_session.Library);
        m_session.EndAction(Text);
    }
    void EndFailedAction() override { m_session.EndFailedAction(); }
    void SetStopped(bool Value) override { m_session.SetStopped(Value); }
    // Answered by the session, so RequestStop() on the session also stops a scan that reports
    // through this class.
    bool IsStopped() const override { return m_session.IsStopped(); }

private:
    TSession& m_session;
};

} // namespace

class TestScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void levels_data();
    void levels();
    void foldersOnly();
    void categoryAndComments_data();
    void categoryAndComments();
    void sizesAndVolumeFields();
    void duplicateSerialQuestion();
    void duplicateSerialSkipped_data();
    void duplicateSerialSkipped();
    void incrementTitle_data();
    void incrementTitle();
    void stopKeepsWhatWasAdded();
    void archivesGetFolderNodes();
    void stopBetweenRarMembers();
    void outOfMemoryKeepsNoPartialVolume();
    void otherArchiveKindsAreFolders();
    void indexAgreesWithPreOrderSearch();
    void badInputGivesMessageLines();
    void addKeepsTheCounts_data();
    void addKeepsTheCounts();
    void countsTakenAfreshAfterARemoval();

private:
    TLibNode* add(quint16 Levels = 0, bool FoldersOnly = false, const QString& Serial = QString());

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source; // "<tmp>/src" without its slash, as a folder is chosen
    std::unique_ptr<TSession> m_global;
    TScanView m_view;
    std::unique_ptr<TVolumeScan> m_scan;
    TScanTexts m_texts; // what the add dialog would give
};

// src/ a.txt(5) sub1/{b.txt(3) deep/{c.txt(7)}} sub2/{}
void TestScan::init()
{
    // The settings are wiped before the session is made, so nothing stored by an earlier test is
    // there to be read.
    TKeyStore::Reset();
    TKeyStore::Instance().DeleteKey(SettingsRoot);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = m_dir->path() + QStringLiteral("/src");
    QVERIFY(QDir().mkpath(m_source + QStringLiteral("/sub1/deep")));
    QVERIFY(QDir().mkpath(m_source + QStringLiteral("/sub2")));
    makeFile(m_source + QStringLiteral("/a.txt"), 5);
    makeFile(m_source + QStringLiteral("/sub1/b.txt"), 3);
    makeFile(m_source + QStringLiteral("/sub1/deep/c.txt"), 7);
    m_global = std::make_unique<TSession>();
    m_global->View = &m_view;
    m_global->Handlers.LoadDefaultHandlers();
    // One fixture object serves all tests and data rows, so messages and a StopAfterReports left
    // by the last one must go. Assigning keeps the object in place, and the session's pointer to
    // it stays good.
    m_view = TScanView();
    m_texts = {};
    m_scan = std::make_unique<TVolumeScan>(
        *m_global->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
}

void TestScan::cleanup()
{
    // The scan was given the session's library and handlers to work on, so it goes before the
    // session that owns them.
    m_scan.reset();
    m_global.reset();
}

// Reads m_source and m_texts at the time of the call, so a test changes them first. The title is
// the same each time, so library paths in the tests begin with "Disc\".
TLibNode* TestScan::add(quint16 Levels, bool FoldersOnly, const QString& Serial)
{
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("Disc");
    request.Serial = Serial;
    request.Levels = Levels;
    request.FoldersOnly = FoldersOnly;
    request.Texts = m_texts;
    request.CheckSerial = m_global->CheckSerial;
    request.AlphaSort = m_global->AlphaSort;
    return AddVolume(*m_scan, request);
}

void TestScan::levels_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("sub1Entries");
    // 0 stands for no limit: all four folders, the volume included, get nodes.
    QTest::newRow("0") << 0 << QStringList { "[Disc]\\", "[Disc]\\sub1\\", "[Disc]\\sub1\\deep\\", "[Disc]\\sub2\\" }
                       << QStringList { "b.txt", "deep/" };
    // The volume itself is the first level. With 1, sub1 and sub2 are entries of the volume but
    // have no nodes, so there is no list of sub1 to compare.
    QTest::newRow("1") << 1 << QStringList { "[Disc]\\" } << QStringList();
    // sub1 has a node and lists deep, but deep has none: entries reach one level further down than
    // nodes.
    QTest::newRow("2") << 2 << QStringList { "[Disc]\\", "[Disc]\\sub1\\", "[Disc]\\sub2\\" }
                       << QStringList { "b.txt", "deep/" };
}

void TestScan::levels()
{
    QFETCH(int, levels);
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, sub1Entries);
    TLibNode* volume = add(quint16(levels));
    QVERIFY(volume);
    QCOMPARE(nodePaths(m_global->VolumeTree), nodes);
    // The volume's own entries are the same for every limit.
    QCOMPARE(entryNames(volume->Folder()), (QStringList { "a.txt", "sub1/", "sub2/" }));
    // A missing sub1 is accepted just where the row expects no entries, so the other rows cannot
    // pass without the node.
    if (TLibNode* sub1 = FindFolderNode(volume, m_source + QStringLiteral("/sub1/")))
        QCOMPARE(entryNames(sub1->Folder()), sub1Entries);
    else
        QVERIFY(sub1Entries.isEmpty());
    // Reaching the limit is an ordinary end, not an error to report.
    QVERIFY(m_view.Messages.filter(QStringLiteral("Unknown error")).isEmpty());
}

void TestScan::foldersOnly()
{
    TLibNode* volume = add(0, true);
    // Disc, sub1, deep and sub2: leaving out files does not cut the walk short.
    QCOMPARE(nodePaths(m_global->VolumeTree).size(), 4);
    QCOMPARE(entryNames(volume->Folder()), (QStringList { "sub1/", "sub2/" }));
    QCOMPARE(entryNames(FindFolderNode(volume, QStringLiteral("Disc\\sub1\\"))->Folder()), QStringList { "deep/" });
    // The files are left out of the sizes too, though 15 bytes lie on disk.
    QCOMPARE(volume->Folder()->Size, 0);
}

void TestScan::categoryAndComments_data()
{
    QTest::addColumn<bool>("folders");
    QTest::addColumn<bool>("files");
    QTest::newRow("neither") << false << false;
    QTest::newRow("folders") << true << false;
    QTest::newRow("files") << false << true;
    QTest::newRow("both") << true << true;
}

void TestScan::categoryAndComments()
{
    QFETCH(bool, folders);
    QFETCH(bool, files);
    m_texts.Category = QStringLiteral("Cat");
    m_texts.Comments = QStringLiteral("Line 1\r\nLine 2");
    m_texts.Location = QStringLiteral("Shelf");
    m_texts.Folders = folders;
    m_texts.Files = files;
    TLibNode* volume = add();
    const TLibFolder* root = volume->Folder();
    // The volume always takes them; folders and files by their switches.
    QCOMPARE(root->Category, QStringLiteral("Cat"));
    QCOMPARE(root->Comments, m_texts.Comments);
    QCOMPARE(root->Location, QStringLiteral("Shelf"));
    const QString folderText = folders ? QStringLiteral("Cat") : QString();
    const QString fileText = files ? QStringLiteral("Cat") : QString();
    const TLibFolder* sub1 = FindFolderNode(volume, QStringLiteral("Disc\\sub1\\"))->Folder();
    QCOMPARE(sub1->Category, folderText);
    // The texts of a subfolder can be read in two places, from its own folder and from its entry
    // in the parent, and both must agree.
    QCOMPARE(root->Find(u"sub1")->Category(), folderText);
    QCOMPARE(sub1->Find(u"deep")->Comments(), folders ? m_texts.Comments : QString());
    QCOMPARE(root->Find(u"a.txt")->Category(), fileText);
    QCOMPARE(sub1->Find(u"b.txt")->Comments(), files ? m_texts.Comments : QString());
    // The scan lets go of the request's texts when the add is over, so they cannot reach a later
    // one.
    QVERIFY(!m_scan->Texts);
}

void TestScan::sizesAndVolumeFields()
{
    // Two names that differ in letter case only are one entry: its size is counted once.
    makeFile(m_source + QStringLiteral("/sub2/README.txt"), 11);
    makeFile(m_source + QStringLiteral("/sub2/readme.TXT"), 11);
    // Access and modification time are both set, so the date checked below does not depend on when
    // the test runs.
    const utimbuf times { 1000000000, 1000000000 };
    QCOMPARE(utime(QFile::encodeName(m_source + QStringLiteral("/a.txt")).constData(), &times), 0);
    TLibNode* volume = add(0, false, QStringLiteral("0badf00d"));
    TLibFolder* root = volume->Folder();
    const TLibFolder* sub1 = FindFolderNode(volume, QStringLiteral("Disc\\sub1\\"))->Folder();
    const TLibFolder* deep = FindFolderNode(volume, QStringLiteral("Disc\\sub1\\deep\\"))->Folder();
    const TLibFolder* sub2 = FindFolderNode(volume, QStringLiteral("Disc\\sub2\\"))->Folder();
    // sub2 gives 11 and not 22, and the volume sums up all levels below it: 26.
    QCOMPARE(root->Size, 5 + 3 + 7 + 11);
    QCOMPARE(sub1->Size, 3 + 7); // with its subfolder
    QCOMPARE(deep->Size, 7);
    QCOMPARE(sub2->Size, 11);
    // Both spellings ended up in a single entry.
    QCOMPARE(sub2->Count(), 1);
    QCOMPARE(FolderDisplaySize(sub1), 10);
    QCOMPARE(root->Name, QStringLiteral("Disc"));
    QCOMPARE(root->SourcePath, m_source + u'/');
    QCOMPARE(root->Serial, QStringLiteral("0badf00d"));
    // The volume's folder is told from those inside it by this field: 0 for the volume, 1 for
    // sub1.
    QCOMPARE(root->IsSubfolder, 0);
    QCOMPARE(sub1->IsSubfolder, 1);
    QCOMPARE(root->Find(u"a.txt")->Date, FileTimeToDateTime(1000000000));
    QVERIFY(root->Find(u"sub1")->Seen);

    TLibObj& lib = *m_global->Library;
    QVERIFY(lib.Modified);
    QCOMPARE(lib.VolumeCount, 1);
    // The volume is not counted among the folders: four nodes, but three folders. The files are
    // a.txt, b.txt, c.txt and one readme.
    QCOMPARE(lib.FolderCount, 3);
    QCOMPARE(lib.FileCount, 4);
    QCOMPARE(lib.TotalSize, 26);
    QVERIFY(m_view.Messages.first().startsWith(QStringLiteral("Adding ") + m_source + u'/'));
    QVERIFY(m_view.Messages.filter(QStringLiteral("Added ")).size() == 1);

    // Destroying an entry gives back exactly what it added.
    sub2->Find(u"readme.txt")->Parent->Delete(sub2->Find(u"readme.txt"));
    // The entry was looked up as "readme.txt", a spelling that neither file has: names are found
    // without regard to letter case.
    QCOMPARE(sub2->Size, 0);
    // 26 less 11: the size is taken off all the way up to the volume, not just in the folder that
    // held the entry.
    QCOMPARE(root->Size, 15);
}

void TestScan::duplicateSerialQuestion()
{
    // Eleven volumes read before from the same source: a volume's library path is its title
    // with "\", so a title equal to the source path counts.
    const QString source = m_source + u'/';
    for (int i = 0; i < 11; ++i)
        m_scan->CreateVolume(source, m_source, QStringLiteral("abcd1234"));
    // Has the serial and the source but another title, so it must not appear in the question.
    m_scan->CreateVolume(source, QStringLiteral("Other"), QStringLiteral("abcd1234"));
    TLibNode* first = m_global->VolumeTree.Child(nullptr, 0);

    TAskScope ask;
    // The answer is laid down beforehand and the question is recorded in Asked, so the test runs
    // without a dialog.
    ask->Answers = { TAskAnswer::No };
    // CheckSerial is left at its default here, and the question must still come.
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("New");
    request.Serial = QStringLiteral("abcd1234");
    TLibNode* selected = nullptr;
    // Called with the volume to show: the first duplicate when the user refuses, the new volume
    // when the add goes through.
    request.SelectNode = [&](TLibNode* Node) { selected = Node; };
    try {
        AddVolume(*m_scan, request);
        QFAIL("a refused duplicate must end the command");
    } catch (const EKavorex& e) {
        QCOMPARE(e.Message(), QStringLiteral("Operation Canceled"));
    }
    QCOMPARE(selected, first);
    // The eleven duplicates and "Other": the refused volume left no node behind.
    QCOMPARE(m_global->VolumeTree.TopCount(), 12);
    QCOMPARE(ask->Asked.size(), 1);
    const QStringList lines = ask->Asked.first().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("Found Volumes with Serial \"abcd1234\":"));
    // The list is cut after nine of the eleven titles and ".." marks the rest. With the heading,
    // the empty line and "Continue?" that makes 1 + 9 + 1 + 1 + 1 = 13 lines.
    QCOMPARE(lines.count(m_source), 9);
    QCOMPARE(lines.at(10), QStringLiteral(".."));
    QCOMPARE(lines.at(11), QString());
    QCOMPARE(lines.last(), QStringLiteral("Continue?"));
    QCOMPARE(lines.size(), 13);

    // Yes adds the volume anyway.
    ask->Answers = { TAskAnswer::Yes };
    QVERIFY(AddVolume(*m_scan, request));
    QCOMPARE(m_global->VolumeTree.TopCount(), 13);
    // The second add went through the same request, so the callback has now replaced the first
    // duplicate by the new volume.
    QCOMPARE(selected->Folder()->Name, QStringLiteral("New"));
}

void TestScan::duplicateSerialSkipped_data()
{
    QTest::addColumn<bool>("checkSerial");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("duplicate");
    // "SRC" stands for the source path in upper case: the comparison ignores letter case.
    QTest::newRow("same source in other case") << true << "abcd1234"
                                               << "SRC" << true;
    QTest::newRow("check off") << false << "abcd1234"
                               << "SRC" << false;
    QTest::newRow("volume without serial") << true << ""
                                           << "SRC" << false;
    QTest::newRow("other serial") << true << "abcd1235"
                                  << "SRC" << false;
    // Source and serial agree, but the title is not the source path, so this is no duplicate.
    QTest::newRow("other title") << true << "abcd1234"
                                 << "Disc" << false;
}

void TestScan::duplicateSerialSkipped()
{
    QFETCH(bool, checkSerial);
    QFETCH(QString, serial);
    QFETCH(QString, title);
    QFETCH(bool, duplicate);
    // The data rows are made before init() creates the temporary folder, so the real path can be
    // filled in only here.
    m_scan->CreateVolume(m_source + u'/', title == u"SRC" ? m_source.toUpper() : title, serial);
    const TLibTree& tree = m_global->VolumeTree;
    QCOMPARE(
        CheckDuplicateSerial(tree, checkSerial, QStringLiteral("abcd1234"), m_source + u'/').NoDuplicates, !duplicate);
    // A medium without a serial has no duplicates, not even in the row where the stored volume's
    // serial is empty as well.
    QVERIFY(CheckDuplicateSerial(tree, checkSerial, QString(), m_source + u'/').NoDuplicates);
}

void TestScan::incrementTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");
    // The digits at the end are counted up and keep their width: 009 becomes 010.
    QTest::newRow("padded") << "Disc 009"
                            << "Disc 010";
    // When the width is used up the number gains a digit: 9 becomes 10.
    QTest::newRow("grows") << "CD9"
                           << "CD10";
    // The first 9 is kept as text and the second counts up to 10, which gives 9 followed by 10.
    QTest::newRow("first character never counts") << "99"
                                                  << "910";
    // The one digit is the first character, so there is no number to count up and a 1 is appended.
    QTest::newRow("single digit") << "7"
                                  << "71";
    QTest::newRow("no digits") << "Disc"
                               << "Disc1";
    QTest::newRow("empty") << ""
                           << "";
    // Digits that do not stand at the end are left alone, and the title gets a 1 as if it had
    // none.
    QTest::newRow("digits inside only") << "CD1 A"
                                        << "CD1 A1";
    // The carry has to run through all the nines, which no 64-bit integer could hold.
    QTest::newRow("longer than 64 bits") << "X99999999999999999999"
                                         << "X100000000000000000000";
    // Leading zeros are part of the width, even when the number is zero.
    QTest::newRow("zeros") << "A000"
                           << "A001";
}

void TestScan::incrementTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, next);
    QCOMPARE(IncrementTitle(text), next);
}

void TestScan::stopKeepsWhatWasAdded()
{
    // A flat folder of equal files makes the number of entries kept depend only on when the stop
    // comes. It must be set before add(), which reads m_source.
    m_source = m_dir->path() + QStringLiteral("/flat");
    QVERIFY(QDir().mkpath(m_source));
    for (int i = 0; i < 5; ++i)
        makeFile(m_source + QStringLiteral("/f%1").arg(i), 1);
    m_view.StopAfterReports = 2;
    TLibNode* volume = add();
    // A stop is no failure: AddVolume still returns the volume, where running out of memory throws
    // and leaves none.
    QVERIFY(volume);
    const QStringList stopped = m_view.Messages.filter(QStringLiteral("Stopped by user."));
    QCOMPARE(stopped.size(), 2);
    QCOMPARE(m_view.Messages.last(), QStringLiteral("Stopped by user."));
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Unknown error: ")).size(), 1);
    QCOMPARE(volume->Folder()->Count(), 2); // the third entry was the one being reported
    // What was read before the stop is a change to the library and has to be saved like any other.
    QVERIFY(m_global->Library->Modified);
    QVERIFY(m_global->Stopped);
    QVERIFY(!m_scan->Texts);
}

// The RAR reader has no progress of its own: Stop pressed while it lists ends the listing at
// the next member, not after the last.
void TestScan::stopBetweenRarMembers()
{
    m_source = m_dir->path() + QStringLiteral("/rar");
    QVERIFY(QDir().mkpath(m_source));
    QList<RarMember> members;
    // So many members that a listing which noticed the stop only at its end would be plain to see:
    // 3000 entries instead of 10.
    for (int i = 0; i < 3000; ++i)
        members << RarMember { QByteArray("m") + QByteArray::number(i), "x" };
    QFile f(m_source + QStringLiteral("/many.rar"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(buildRar4(members));
    // Closed before the scan starts, so that the whole archive is on disk and not partly in the
    // file's buffer.
    f.close();
    TLibObj& library = *m_global->Library;
    TCountsAtEnd progress(*m_global);
    progress.OnEvents = [&] {
        // The hook also runs while no archive is being read, when ArchiveNode is null, so that is
        // tested first.
        if (library.ArchiveNode && library.ArchiveNode->Folder()->Count() >= 10)
            m_global->RequestStop();
    };
    // A scan of its own, because m_scan reports straight to the session and would bypass the hook.
    // It shares the session's library and handlers.
    TVolumeScan scan(library, progress, m_global->Handlers, m_global->TagCaptions());
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("Rar");
    TLibNode* volume = AddVolume(scan, request);
    QVERIFY(volume);
    TLibNode* rar = FindFolderNode(volume, QStringLiteral("Rar\\many.rar\\"));
    QVERIFY(rar);
    // Exactly ten: the stop asked for at the tenth member is seen before an eleventh is added.
    QCOMPARE(rar->Folder()->Count(), 10);
}

// An allocation that fails in the middle of the walk ends the add with one line, and no half
// volume is left to be saved as if it were the medium.
void TestScan::outOfMemoryKeepsNoPartialVolume()
{
    // Enough files for the walk to be still under way at the twentieth report.
    for (int i = 0; i < 40; ++i)
        makeFile(m_source + QStringLiteral("/f%1").arg(i), 1);
    TLibObj& library = *m_global->Library;
    TCountsAtEnd progress(*m_global);
    int reports = 0;
    // The exception comes out of a progress call in place of a real failed allocation, which makes
    // the moment of failure repeatable.
    progress.OnEvents = [&] {
        if (++reports == 20)
            throw std::bad_alloc();
    };
    TVolumeScan scan(library, progress, m_global->Handlers, m_global->TagCaptions());
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("Disc");
    QString error;
    try {
        AddVolume(scan, request);
    } catch (const EKavorex& e) {
        // The bad_alloc must arrive as the program's own exception with a readable message. Any
        // other type would escape this handler and fail the test.
        error = e.Message();
    }
    QCOMPARE(error, QStringLiteral("Not enough memory to add ") + m_source + u'/');
    QCOMPARE(library.Tree->TopCount(), 0);
    // The half-read volume has been destroyed, so a pointer still set here would lead to freed
    // memory.
    QVERIFY(!library.VolumeNode);
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Unknown error")), QStringList());
    // The library is as it was before the add, so there is nothing to save.
    QVERIFY(!library.Modified);
}

void TestScan::archivesGetFolderNodes()
{
    // Members keep their folders: a/x.txt and b/x.txt stay two; the folder member adds none.
    writeZip(m_source + QStringLiteral("/sub1/pack.zip"),
        { { "a/", {}, 1000000000 }, { "a/x.txt", QByteArray(3, 'a'), 1000000000 },
            { "b/x.txt", QByteArray(5, 'b'), 1100000000 } });
    makeFile(m_source + QStringLiteral("/broken.zip"), 64);
    // The size of the packed file is taken from disk, as it depends on the compression.
    const qint64 zipSize = QFileInfo(m_source + QStringLiteral("/sub1/pack.zip")).size();
    const QString rarFixture = SharedFixturesDir() + QStringLiteral("/rar/rar4_basic_dirs_symlink.rar");
    // The RAR part runs only where the shared fixtures are present; the rest of the test does not
    // need them.
    const bool withRar = !SharedFixturesDir().isEmpty();
    if (withRar)
        QVERIFY(QFile::copy(rarFixture, m_source + QStringLiteral("/songs.rar")));

    TLibNode* volume = add();
    TLibNode* zip = FindFolderNode(volume, QStringLiteral("Disc\\sub1\\pack.zip\\"));
    QVERIFY(zip);
    QCOMPARE(zip->Parent()->Folder()->Name, QStringLiteral("sub1"));
    QVERIFY(IsArchiveFolder(zip->Folder()));
    // Seen from outside, the archive is a folder on the real path too: its file name with a slash
    // after it leads to the same node.
    QVERIFY(FindFolderNode(volume, m_source + QStringLiteral("/sub1/pack.zip/")) == zip);
    // The inner folders are folders of the archive folder, with nodes of their own.
    QCOMPARE(entryNames(zip->Folder()), (QStringList { "a/", "b/" }));
    TLibNode* a = FindFolderNode(volume, QStringLiteral("Disc\\sub1\\pack.zip\\a\\"));
    // Nothing in the archive lists b/ itself: this folder exists because b/x.txt needs it.
    TLibNode* b = FindFolderNode(volume, QStringLiteral("Disc\\sub1\\pack.zip\\b\\"));
    QVERIFY(a && b);
    QCOMPARE(a->Parent(), zip);
    QCOMPARE(a->Folder()->Find(u"x.txt")->Size, 3);
    QCOMPARE(zip->Folder()->Find(u"a")->Date, FileTimeToDateTime(1000000000)); // its folder member's
    const TLibFolderItem* member = b->Folder()->Find(u"x.txt");
    QCOMPARE(member->Size, 5);
    QCOMPARE(member->Date, FileTimeToDateTime(1100000000));
    QCOMPARE(EntryLibraryPath(member), QStringLiteral("Disc\\sub1\\pack.zip\\b\\x.txt"));
    // Members count inside the archive only.
    QCOMPARE(zip->Folder()->Size, 8);
    QCOMPARE(b->Folder()->Size, 5);
    const TLibFolder* sub1 = zip->Parent()->Folder();
    QVERIFY(sub1->Find(u"pack.zip")->IsFolder);
    // The archive file counts in the sizes, its members do not.
    QCOMPARE(sub1->Size, 3 + 7 + zipSize);
    // An archive that cannot be read keeps its folder node, and the add goes on.
    QVERIFY(FindFolderNode(volume, QStringLiteral("Disc\\broken.zip\\")));
    QCOMPARE(m_view.Messages.filter(m_source + QStringLiteral("/broken.zip")).size(), 0);
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Zip msg: 1 : ")).size(), 1);
    if (withRar) {
        TLibNode* rar = FindFolderNode(volume, QStringLiteral("Disc\\songs.rar\\"));
        QVERIFY(rar);
        QVERIFY(rar->Folder()->Count() > 0);
    }

    // With the ZIP handler off a .zip is a plain file.
    m_global->Handlers.Find(u"ZIP")->Active = false;
    // The handler was switched off after m_scan was built, so an add must go by the list as it is
    // now and not as it was then.
    TLibNode* second = add();
    QVERIFY(!FindFolderNode(second, m_source + QStringLiteral("/sub1/pack.zip/")));
    QVERIFY(!FindFolderNode(second, m_source + QStringLiteral("/sub1/"))->Folder()->Find(u"pack.zip")->IsFolder);
}

void TestScan::otherArchiveKindsAreFolders()
{
    // The "./" in front of the first two names must vanish: the folder is expected as "docs/",
    // with no "." folder above it.
    const QList<TZipMember> members { { "./docs/", {}, 1000000000 }, { "./docs/a.txt", QByteArray(3, 'a'), 1000000000 },
        { "b.txt", QByteArray(70000, 'b'), 1100000000 } };
    // The second value is the compression around the tar, null for none. One name is in upper
    // case, since the extension must match in any case.
    const QList<std::pair<QString, const char*>> kinds { { "pack.tar", nullptr }, { "pack.TAR.GZ", "gzip" },
        { "pack.tgz", "gzip" }, { "pack.tar.bz2", "bzip2" }, { "pack.tar.xz", "xz" }, { "pack.tar.zst", "zstd" } };
    for (const auto& [name, filter] : kinds)
        writeArchive(m_source + u'/' + name, "pax", filter, members);
    writeArchive(m_source + QStringLiteral("/pack.7z"), "7zip", nullptr, members);
    writeArchive(m_source + QStringLiteral("/disc.iso"), "iso9660", nullptr, members);
    makeFile(m_source + QStringLiteral("/damaged.7z"), 64);
    writeArchive(m_source + QStringLiteral("/cut.tar.gz"), "pax", "gzip", members);
    QFile cut(m_source + QStringLiteral("/cut.tar.gz"));
    // Half of the compressed file is gone: it starts like a good archive and breaks off while
    // being read, unlike damaged.7z, which is wrong from the start.
    QVERIFY(cut.resize(cut.size() / 2));
    // Ends in .gz like two of the archives but is not a .tar.gz, so it has to stay a file.
    makeFile(m_source + QStringLiteral("/plain.gz"), 10);

    TLibNode* volume = add();
    for (const QString name : { "pack.tar", "pack.TAR.GZ", "pack.tgz", "pack.tar.bz2", "pack.tar.xz", "pack.tar.zst",
             "pack.7z", "disc.iso" }) {
        TLibNode* node = FindFolderNode(volume, QStringLiteral("Disc\\") + name + u'\\');
        QVERIFY2(node, qPrintable(name));
        QVERIFY(IsArchiveFolder(node->Folder()));
        // b.txt was written last and is listed first: the entries do not keep the order of the
        // archive.
        QCOMPARE(entryNames(node->Folder()), (QStringList { "b.txt", "docs/" }));
        // The search starts at the archive's node, yet the path is still the full one from the
        // volume's title down.
        TLibNode* docs = FindFolderNode(node, LibraryPath(node->Folder()) + QStringLiteral("docs\\"));
        QVERIFY2(docs, qPrintable(name));
        QCOMPARE(docs->Folder()->Find(u"a.txt")->Size, 3);
        // 70000 for b.txt and 3 for the file in docs: the archive's size includes its inner
        // folders.
        QCOMPARE(node->Folder()->Size, 70003);
        QCOMPARE(node->Folder()->Find(u"b.txt")->Size, 70000);
        QCOMPARE(node->Folder()->Find(u"b.txt")->Date, FileTimeToDateTime(1100000000));
    }
    QVERIFY(!FindFolderNode(volume, QStringLiteral("Disc\\plain.gz\\")));
    // A damaged archive is a message line; what could be read stays.
    QCOMPARE(
        m_view.Messages.filter(QStringLiteral("Archive error: ") + m_source + QStringLiteral("/damaged.7z")).size(), 1);
    QCOMPARE(
        m_view.Messages.filter(QStringLiteral("Archive error: ") + m_source + QStringLiteral("/cut.tar.gz")).size(), 1);
    // The error line does not cost the archive its node.
    QVERIFY(FindFolderNode(volume, QStringLiteral("Disc\\cut.tar.gz\\")));

    // Switched off in the handler list, they are plain files.
    m_global->Handlers.Find(u"TAR")->Active = false;
    TLibNode* second = add();
    QVERIFY(!FindFolderNode(second, QStringLiteral("Disc\\pack.tgz\\")));
    // Handlers are switched one by one: with TAR off the .tgz is a file again, while the .7z is
    // still opened.
    QVERIFY(FindFolderNode(second, QStringLiteral("Disc\\pack.7z\\")));
}

void TestScan::indexAgreesWithPreOrderSearch()
{
    // "a\b" at the top and b inside a share a library path: the pre-order rule decides.
    QVERIFY(QDir().mkpath(m_source + QStringLiteral("/a/b")));
    // A backslash is an ordinary character in a file name here, so this makes one folder called
    // "a\b", not b inside a.
    QVERIFY(QDir().mkpath(m_source + QStringLiteral("/a\\b")));
    TLibNode* volume = add();
    // Two paths that name no folder, one of each kind, so that the answer null is compared as
    // well.
    QStringList paths { QStringLiteral("Disc\\zzz\\"), QStringLiteral("/nowhere/") };
    for (TLibNode* node : m_global->VolumeTree.Items())
        paths << RealPath(node->Folder()) << LibraryPath(node->Folder());
    // Makes sure the shared path is really among those compared; without it the hard case would go
    // untested.
    QVERIFY(paths.contains(QStringLiteral("Disc\\a\\b\\")));
    // FindFolder takes no start node and goes by the library's current volume, which is set by
    // hand as no add is running.
    m_global->Library->VolumeNode = volume;
    for (const QString& path : paths)
        QCOMPARE(m_scan->FindFolder(path), FindFolderNode(volume, path));

    // Nodes added or removed behind the scan's back are seen.
    TLibNode* extra = AddFolderNode(&m_global->VolumeTree, volume, std::make_unique<TLibFolder>(QStringLiteral("x")));
    QCOMPARE(m_scan->FindFolder(QStringLiteral("Disc\\x\\")), extra);
    extra->Delete();
    // An index that kept the destroyed node would hand out a dangling pointer here.
    QCOMPARE(m_scan->FindFolder(QStringLiteral("Disc\\x\\")), nullptr);
}

void TestScan::badInputGivesMessageLines()
{
    // The link in sub1 leads back to the source folder, so a walk that followed it would go round
    // in circles.
    QCOMPARE(symlink("..", QFile::encodeName(m_source + QStringLiteral("/sub1/loop")).constData()), 0);
    // A single byte E9 is "é" in Latin-1 but not valid UTF-8. The file is made with open() because
    // QFile takes a QString and would encode the name itself.
    const QByteArray name = QFile::encodeName(m_source) + "/caf\xe9.mp3";
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    TLibNode* volume = add();
    // The unreadable byte is taken as Latin-1, so the file is still entered, under a legible name.
    QVERIFY(volume->Folder()->Find(QStringLiteral("caf\u00e9.mp3")));
    // The link is an entry, never entered: only the name that is not UTF-8 is a problem.
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Cannot read ")).size(), 1);
    QVERIFY(m_view.Messages.filter(QStringLiteral("Unknown error")).isEmpty());
    // The same four nodes as without the link: it got none.
    QCOMPARE(nodePaths(m_global->VolumeTree).size(), 4);
    QVERIFY(m_view.Messages.last().startsWith(QStringLiteral("Added ")));
}

// The end of an add finds the library's counts current, as counting it afresh would give them.
void TestScan::addKeepsTheCounts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("tree") << "tree";
    QTest::newRow("archives and a name twice in other case") << "archives";
    QTest::newRow("level limit") << "levels";
    QTest::newRow("folders only") << "folders only";
    QTest::newRow("into a library that holds a volume") << "second volume";
    QTest::newRow("stopped") << "stopped";
}

void TestScan::addKeepsTheCounts()
{
    QFETCH(QString, kind);
    quint16 levels = 0;
    bool foldersOnly = false;
    if (kind == u"archives") {
        writeZip(m_source + QStringLiteral("/sub1/pack.zip"),
            { { "a/x.txt", QByteArray(3, 'a'), 1000000000 }, { "b/x.txt", QByteArray(5, 'b'), 1100000000 },
                { "c/", {}, 1000000000 } });
        makeFile(m_source + QStringLiteral("/broken.zip"), 64);
        // Differs from a.txt in letter case only, so the two share one entry and must be counted
        // as one file.
        makeFile(m_source + QStringLiteral("/A.TXT"), 11);
    } else if (kind == u"levels") {
        levels = 1;
    } else if (kind == u"folders only") {
        foldersOnly = true;
    } else if (kind == u"second volume") {
        // Uses m_scan for a first volume, so the add under test has to build on totals that are
        // not zero.
        QVERIFY(add());
    } else if (kind == u"stopped") {
        // A stopped add keeps what it read, so its counts must be right as well.
        m_view.StopAfterReports = 4;
    }
    TCountsAtEnd progress(*m_global);
    TVolumeScan scan(*m_global->Library, progress, m_global->Handlers, m_global->TagCaptions());
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("Counted");
    request.Levels = levels;
    request.FoldersOnly = foldersOnly;
    request.Texts = m_texts;
    QVERIFY(AddVolume(scan, request));

    const TCounts kept = progress.AtEnd;
    // Checked on the copy taken at the end of the add, since the Recount() below would make the
    // library's own counts valid in any case.
    QVERIFY(kept.Valid);
    // Keeps the comparison from passing on zeros; with folders only, no files is the right answer.
    QVERIFY(kept.Files > 0 || foldersOnly);
    TLibObj& library = *m_global->Library;
    library.Recount();
    QCOMPARE(kept, countsOf(library));
    const QString summary = QStringLiteral("Volumes: %1 Folders: %2 Files: %3 Size: %4 ")
                                .arg(kept.Volumes)
                                .arg(kept.Folders)
                                .arg(kept.Files)
                                .arg(kept.Size);
    // The closing line must carry the same totals. In the row with two volumes the first add wrote
    // such a line too, but with one volume in it, so exactly one matches.
    QCOMPARE(m_view.Messages.filter(QStringLiteral("Added ") + library.FileName + u' ' + summary).size(), 1);
}

// A node taken out of the tree while an add keeps the counts: they are counted afresh.
void TestScan::countsTakenAfreshAfterARemoval()
{
    TLibNode* volume = add();
    QVERIFY(volume);
    TLibObj& library = *m_global->Library;
    TScanCounts counts;
    // Begin and Finish enclose an add. Here a node is destroyed between them, by the test and not
    // by a scan.
    counts.Begin(library);
    FindFolderNode(volume, QStringLiteral("Disc\\sub1\\"))->Delete();
    counts.Finish();
    // Totals kept by adding up would still include sub1, so Finish must mark them as not valid
    // rather than leave them as they are.
    QVERIFY(!library.CountsValid);
    m_global->BeginAction(QStringLiteral("Other"), 0);
    // An action that has nothing to do with scanning: its end makes the session count the library
    // afresh, because the counts are not valid.
    m_global->EndAction(QStringLiteral("Done"));
    const TCounts shown = countsOf(library);
    QCOMPARE(shown.Files, 1); // a.txt alone is left
    QCOMPARE(shown.Size, 5);
    library.Recount();
    QCOMPARE(shown, countsOf(library));
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_kx_unit_Scan.moc"
