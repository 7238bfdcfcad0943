// tst_kx_comp_FileFind.cpp: the directory walker on real temporary trees
#include "kx_testDeepTree.h"
#include "platform/kx_comp_FileFind.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The folder must exist already, since opening a file does not create it. The file is closed on
// return, so its full size is on disk before a walk starts.
void makeFile(const QString& Path, const QByteArray& Bytes = "x")
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// Every callback as one line: "D <dir>" for OnDirectory, "E <dir><name>[/]" for OnEntry, with
// the temporary root cut off.
struct TRecorder
{
    // Ends with "/", so the starting folder itself is recorded as an empty path, "D " alone, and
    // everything else relative to it.
    QString Root;
    QStringList Calls;
    // Only the paths, cut like the others; the reasons are dropped.
    QStringList Errors;
    // Keyed by relative path, with a trailing "/" for folders: "a.txt", "sub1/".
    QHash<QString, TSearchRec> Records;

    // The handlers hold a pointer to this recorder, so it must stay alive and in place while the
    // walker runs. Binding another recorder replaces all three handlers, which is how tests reuse
    // one walker. A test that wants its own handler sets it after bind.
    void bind(TFileSearch& Walker)
    {
        Walker.OnDirectory
            = [this](const QString& D, const TSearchRec&) { Calls << QStringLiteral("D ") + D.mid(Root.size()); };
        Walker.OnEntry = [this](const QString& D, const TSearchRec& R) {
            const QString path = D.mid(Root.size()) + R.Name + (R.IsDirectory() ? QStringLiteral("/") : QString());
            Calls << QStringLiteral("E ") + path;
            Records.insert(path, R);
        };
        Walker.OnError = [this](const QString& P, const QString&) { Errors << P.mid(Root.size()); };
    }
    // The pattern is anchored to the start of the line, so a "D " inside a file name does not
    // count.
    QStringList directories() const { return Calls.filter(QRegularExpression(QStringLiteral("^D "))); }
    QStringList entries() const { return Calls.filter(QRegularExpression(QStringLiteral("^E "))); }
};

} // namespace

// Each test walks a small tree that init builds in a temporary directory, records the callbacks
// through a TRecorder and compares them with what the tree holds. File systems list a folder in no
// fixed order, so results are sorted, counted or checked by rules of order. Whole call lists are
// compared only where a single order is possible.
class TestFileFind : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void callbackOrderAndRecords();
    void levels_data();
    void levels();
    void foldersOnly();
    void emptyFolderAndMask();
    void specItems_data();
    void specItems();
    void severalMasksWalkEachItem();
    void stopEndsTheWalk();
    void badInputIsReportedAndSkipped();
    void specialFilesAndLinksAreNeverEntered();
    void deepTreeWithinDescriptorBudget();
    void staysOnTheFileSystemOfItsStart();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root; // "<tmp>/src/"
};

// src/ a.txt big.bin sub1/{b.txt deep/{c.txt}} sub2/{d.mp3} empty/
void TestFileFind::init()
{
    // Assigning the new directory deletes the one of the test before, files included, so links and
    // locked folders made by one test never reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + QStringLiteral("/src/");
    QDir d(m_dir->path());
    QVERIFY(d.mkpath(QStringLiteral("src/sub1/deep")));
    QVERIFY(d.mkpath(QStringLiteral("src/sub2")));
    QVERIFY(d.mkpath(QStringLiteral("src/empty")));
    makeFile(m_root + QStringLiteral("a.txt"), "hello");
    // More than 65535 bytes, so a size squeezed into 16 bits would show up as wrong.
    makeFile(m_root + QStringLiteral("big.bin"), QByteArray(70000, 'b'));
    makeFile(m_root + QStringLiteral("sub1/b.txt"));
    makeFile(m_root + QStringLiteral("sub1/deep/c.txt"));
    makeFile(m_root + QStringLiteral("sub2/d.mp3"));
}

void TestFileFind::callbackOrderAndRecords()
{
    const utimbuf times { 1000000000, 1000000000 };
    // A fixed modification time, so that the record's Time can be compared with an exact number of
    // seconds.
    QCOMPARE(utime(QFile::encodeName(m_root + QStringLiteral("a.txt")).constData(), &times), 0);
    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    // The mask "*.*" also takes names without a dot, such as "sub1". Level 0 sets no limit on
    // depth, and the last argument is true only when folders alone are wanted.
    walker.Search(m_root + QStringLiteral("*.*"), 0, false);
    QVERIFY(!walker.Busy);
    QVERIFY(rec.Errors.isEmpty());

    // The five directories are the start, sub1, sub1/deep, sub2 and empty.
    QCOMPARE(rec.directories().size(), 5);
    // Five files and four folders. The starting folder is entered but is no entry of anything.
    QCOMPARE(rec.entries().size(), 9);
    QCOMPARE(rec.Calls.first(), QStringLiteral("D "));
    for (int i = 0; i < rec.Calls.size(); ++i) {
        const QString& call = rec.Calls[i];
        const QString path = call.mid(2);
        if (call.startsWith(u'E')) {
            // An entry comes after its directory and before any subdirectory of that
            // directory is entered.
            const QString dir = path.left(path.chopped(1).lastIndexOf(u'/') + 1);
            // The parent was found by looking for the last slash with the final character left
            // out, so that a folder's own trailing slash does not count: "sub1/deep/" gives
            // "sub1/", and "a.txt" gives the empty path of the start.
            const int dirAt = rec.Calls.indexOf(QStringLiteral("D ") + dir);
            QVERIFY2(dirAt >= 0 && dirAt < i, qPrintable(call));
            // No folder may be entered between a directory and any of its entries, so the walker
            // reports a folder completely before it goes down.
            for (int j = dirAt + 1; j < i; ++j)
                QVERIFY2(!rec.Calls[j].startsWith(u'D'), qPrintable(call));
        } else if (!path.isEmpty()) {
            // A directory is entered after it was reported as an entry of its parent, and its
            // subtree is walked in one piece: everything up to the next sibling is inside it.
            QVERIFY(rec.Calls.indexOf(QStringLiteral("E ") + path) < i);
            // Looks only at directories entered directly one after another, as happens after a
            // folder without entries. Depth is the number of slashes: after "D empty/" a following
            // "D sub1/" has the same count, 1, and ends the check. Anything deeper must begin with
            // this path.
            for (int j = i + 1; j < rec.Calls.size() && rec.Calls[j].startsWith(u'D'); ++j) {
                const QString other = rec.Calls[j].mid(2);
                if (other.count(u'/') <= path.count(u'/'))
                    break;
                QVERIFY2(other.startsWith(path), qPrintable(other));
            }
        }
    }
    const TSearchRec a = rec.Records.value(QStringLiteral("a.txt"));
    QCOMPARE(a.Size, 5);
    QCOMPARE(a.Time, 1000000000);
    QVERIFY(!a.IsDirectory());
    QCOMPARE(rec.Records.value(QStringLiteral("big.bin")).Size, 70000);
    const TSearchRec sub = rec.Records.value(QStringLiteral("sub1/"));
    QVERIFY(sub.IsDirectory());
    // Compared for equality, so no other attribute bit may be set.
    QCOMPARE(sub.Attr, TSearchRec::faDirectory);
    // Folders report 0 and not the size the file system keeps for the directory itself.
    QCOMPARE(sub.Size, 0);
}

void TestFileFind::levels_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<int>("entries");
    // Levels count the folders entered on the way down, the start being the first. A folder at the
    // limit is still reported as an entry: level 1 gives a.txt, big.bin and three folders, 5 in
    // all. Level 2 adds b.txt, deep/ and d.mp3 to make 8, and level 3 adds c.txt.
    QTest::newRow("0: whole tree") << 0 << QStringList { "D ", "D sub1/", "D sub1/deep/", "D sub2/", "D empty/" } << 9;
    QTest::newRow("1: the starting folder only") << 1 << QStringList { "D " } << 5;
    QTest::newRow("2: and its subfolders") << 2 << QStringList { "D ", "D sub1/", "D sub2/", "D empty/" } << 8;
    QTest::newRow("3: as deep as the tree")
        << 3 << QStringList { "D ", "D sub1/", "D sub1/deep/", "D sub2/", "D empty/" } << 9;
}

void TestFileFind::levels()
{
    QFETCH(int, levels);
    QFETCH(QStringList, directories);
    QFETCH(int, entries);
    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    walker.Search(m_root + QStringLiteral("*.*"), quint16(levels), false);
    // Both lists are sorted because siblings may be entered in any order.
    QStringList seen = rec.directories();
    seen.sort();
    directories.sort();
    QCOMPARE(seen, directories);
    QCOMPARE(rec.entries().size(), entries);
    QCOMPARE(walker.MaxLevels, levels);
}

void TestFileFind::foldersOnly()
{
    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    // Files are left out of the entries, but the walk still goes through every folder.
    walker.Search(m_root + QStringLiteral("*.*"), 0, true);
    QStringList entries = rec.entries();
    entries.sort();
    QCOMPARE(entries, (QStringList { "E empty/", "E sub1/", "E sub1/deep/", "E sub2/" }));
    QCOMPARE(rec.directories().size(), 5);
}

void TestFileFind::emptyFolderAndMask()
{
    TFileSearch walker;
    TRecorder rec { m_root + QStringLiteral("empty/"), {}, {}, {} };
    rec.bind(walker);
    walker.Search(rec.Root + QStringLiteral("*.*"), 0, false);
    // The folder is announced even though it has nothing to report.
    QCOMPARE(rec.Calls, QStringList { "D " });

    // A mask filters the entries reported, not the folders walked.
    TRecorder masked { m_root, {}, {}, {} };
    // The same walker goes on with a second recorder; the first one gets no more calls.
    masked.bind(walker);
    // The upper-case mask finds names in lower case, so matching ignores case.
    walker.Search(m_root + QStringLiteral("*.TXT"), 0, false);
    QStringList entries = masked.entries();
    entries.sort();
    QCOMPARE(entries, (QStringList { "E a.txt", "E sub1/b.txt", "E sub1/deep/c.txt" }));
    QCOMPARE(masked.directories().size(), 5);
}

void TestFileFind::specItems_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("one item") << "/a/b/*.*" << QStringList { "/a/b/*.*" };
    // An item without a path belongs to the folder of the item before it.
    QTest::newRow("masks in the same folder") << "/a/b/*.txt;*.mp3" << QStringList { "/a/b/*.txt", "/a/b/*.mp3" };
    QTest::newRow("relative path, then relative to it")
        << "/a/*.txt;c/*.mp3;*.ogg" << QStringList { "/a/*.txt", "/a/c/*.mp3", "/a/c/*.ogg" };
    QTest::newRow("a folder with ; is split") << "/a;b/*.*" << QStringList { "/a", "/b/*.*" };
    QTest::newRow("trailing separator adds nothing") << "/a/*.txt;" << QStringList { "/a/*.txt" };
}

void TestFileFind::specItems()
{
    QFETCH(QString, spec);
    QFETCH(QStringList, items);
    QCOMPARE(TFileSearch::SplitSpec(spec), items);
}

void TestFileFind::severalMasksWalkEachItem()
{
    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    walker.Search(m_root + QStringLiteral("*.bin;sub2/*.mp3"), 1, false);
    // The full order can be compared here, because items are walked in the order given and each
    // folder has just one match.
    QCOMPARE(rec.Calls, (QStringList { "D ", "E big.bin", "D sub2/", "E sub2/d.mp3" }));

    // A folder whose name holds ";" cannot be one item of a specification, but is walked whole.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("x;y")));
    makeFile(m_root + QStringLiteral("x;y/z.txt"));
    TRecorder semi { m_root + QStringLiteral("x;y/"), {}, {}, {} };
    semi.bind(walker);
    // Folder and mask are passed apart, so nothing is split at the ";".
    walker.SearchFolder(semi.Root, QStringLiteral("*.*"), 0, false);
    QCOMPARE(semi.Calls, (QStringList { "D ", "E z.txt" }));
    QVERIFY(semi.Errors.isEmpty());
}

void TestFileFind::stopEndsTheWalk()
{
    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    int idles = 0;
    walker.OnIdle = [&] { ++idles; };
    // Replaces the recorder's handler and sets Stop from inside a callback, in the middle of a
    // folder whose five entries have not all been reported.
    walker.OnEntry = [&](const QString&, const TSearchRec& R) {
        rec.Calls << QStringLiteral("E ") + R.Name;
        if (rec.entries().size() == 2)
            walker.Stop = true;
    };
    walker.Search(m_root + QStringLiteral("*.*"), 0, false);
    QCOMPARE(rec.Calls.size(), 3); // the root and two entries, nothing after the stop
    QVERIFY(!walker.Busy);
    // The idle handler must be called at least once even in a walk that is cut short.
    QVERIFY(idles >= 1);
    // The next walk starts afresh.
    rec.Calls.clear();
    walker.OnEntry = nullptr;
    walker.Search(m_root + QStringLiteral("*.*"), 0, false);
    // Without an entry handler only the five directories are recorded. Stop was left true by the
    // handler above, so Search must clear it when it begins.
    QCOMPARE(rec.Calls.size(), 5);
}

void TestFileFind::badInputIsReportedAndSkipped()
{
    // A link back up the path (never entered), a dangling link, a name that is not UTF-8, an unreadable folder.
    QCOMPARE(symlink("..", QFile::encodeName(m_root + QStringLiteral("sub1/up")).constData()), 0);
    // The target does not exist, so the link has a name to report but no size or date to read.
    QCOMPARE(symlink("nowhere", QFile::encodeName(m_root + QStringLiteral("gone.txt")).constData()), 0);
    // The byte 0xe9 is "é" in Latin-1 and not valid UTF-8 before a dot. The name is kept as bytes
    // and created with open(), since a QString would be encoded anew on the way to the file
    // system.
    const QByteArray latin1Name = QFile::encodeName(m_root) + "caf\xe9.txt";
    const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString locked = m_root + QStringLiteral("locked");
    // The inner folder must be made before the rights are taken away.
    QVERIFY(QDir().mkpath(locked + QStringLiteral("/inner")));
    QCOMPARE(chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Root may read the folder whatever its mode says, so the checks on it apply only when the
    // system really refuses.
    const bool permissionsHold = ::access(QFile::encodeName(locked).constData(), R_OK) != 0;

    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    walker.Search(m_root + QStringLiteral("*.*"), 0, false);
    // Given back before the first check, so that the temporary directory can be deleted even if a
    // check ends the test early.
    chmod(QFile::encodeName(locked).constData(), 0755);

    // A link to a folder is reported as a folder, with the trailing slash, but gets no "D" line.
    QVERIFY(rec.Calls.contains(QStringLiteral("E sub1/up/")));
    QVERIFY(!rec.Calls.contains(QStringLiteral("D sub1/up/")));
    QVERIFY(rec.Calls.contains(QStringLiteral("E gone.txt")));
    // The dangling link is reported as an entry and as an error as well, with size 0.
    QVERIFY(rec.Errors.contains(QStringLiteral("gone.txt")));
    QCOMPARE(rec.Records.value(QStringLiteral("gone.txt")).Size, 0);
    // The undecodable name is read as Latin-1 so that it can be shown, and an error is given for
    // it too.
    QVERIFY(rec.Calls.contains(QStringLiteral("E caf\u00e9.txt")));
    QVERIFY(rec.Errors.contains(QStringLiteral("caf\u00e9.txt")));
    if (permissionsHold) {
        // The folder is announced before it is read, so the directory call comes even though
        // reading fails. The error then carries the folder's path.
        QVERIFY(rec.Calls.contains(QStringLiteral("D locked/")));
        QVERIFY(rec.Errors.contains(QStringLiteral("locked/")));
        QVERIFY(!rec.Calls.contains(QStringLiteral("D locked/inner/")));
    }
    // The usual five and "locked" make 6. Where the rights do not hold, "locked/inner" is entered
    // as well, which makes 7.
    QCOMPARE(rec.directories().size(), permissionsHold ? 6 : 7); // the walk went on past every problem

    // A source that is not there: a message, no callbacks.
    TRecorder missing { m_root + QStringLiteral("nope/"), {}, {}, {} };
    missing.bind(walker);
    walker.Search(missing.Root + QStringLiteral("*.*"), 0, false);
    QVERIFY(missing.Calls.isEmpty());
    // One error, for the starting folder itself, whose path is empty once the root is cut off.
    QCOMPARE(missing.Errors, QStringList { QString() });
}

void TestFileFind::specialFilesAndLinksAreNeverEntered()
{
    const QByteArray root = QFile::encodeName(m_root);
    // Opening a pipe for reading waits until somebody writes to it, so a walker that opened this
    // file would hang.
    QCOMPARE(mkfifo(QByteArray(root + "song.mp3").constData(), 0644), 0);
    QCOMPARE(mkfifo(QByteArray(root + "b.rar").constData(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = root + "sock";
    // Strictly smaller, so that the zeroed address keeps a terminating zero after the path.
    QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding is what creates the socket file in the folder.
    QCOMPARE(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const utimbuf times { 1200000000, 1200000000 };
    // The target gets a date of its own, so that the record of the link can be told to carry the
    // target's date and not the moment the link was made.
    QCOMPARE(utime(QByteArray(root + "big.bin").constData(), &times), 0);
    QCOMPARE(symlink("big.bin", QByteArray(root + "alias.bin").constData()), 0);
    QCOMPARE(symlink("song.mp3", QByteArray(root + "alias.mp3").constData()), 0);
    // A walker that followed this link would go through the whole machine.
    QCOMPARE(symlink("/", QByteArray(root + "host").constData()), 0);
    // Two folders whose links lead to each other: followed, they would never end.
    QCOMPARE(symlink("../sub2", QByteArray(root + "sub1/next").constData()), 0);
    QCOMPARE(symlink("../sub1", QByteArray(root + "sub2/next").constData()), 0);
    QCOMPARE(symlink("missing", QByteArray(root + "broken").constData()), 0);

    TFileSearch walker;
    TRecorder rec { m_root, {}, {}, {} };
    rec.bind(walker);
    walker.Search(m_root + QStringLiteral("*.*"), 0, false);
    ::close(sock);

    // Path is the key in the recorder's Records, so folders carry the trailing slash. Regular is
    // true for a plain file or a link to one, and false for pipes, sockets, folders and dangling
    // links.
    struct TExpected
    {
        const char* Path;
        bool Directory;
        qint64 Size;
        bool Regular;
    };
    const TExpected expected[] = {
        { "song.mp3", false, 0, false },
        { "b.rar", false, 0, false },
        { "sock", false, 0, false },
        { "alias.bin", false, 70000, true }, // the target's size and date
        { "alias.mp3", false, 0, false },
        { "host/", true, 0, false },
        { "sub1/next/", true, 0, false },
        { "sub2/next/", true, 0, false },
        { "broken", false, 0, false },
        { "big.bin", false, 70000, true },
    };
    for (const TExpected& e : expected) {
        const QString path = QString::fromLatin1(e.Path);
        QVERIFY2(rec.Records.contains(path), e.Path);
        const TSearchRec r = rec.Records.value(path);
        QCOMPARE(r.IsDirectory(), e.Directory);
        QCOMPARE(r.Size, e.Size);
        QCOMPARE(r.RegularFile, e.Regular);
    }
    QCOMPARE(rec.Records.value(QStringLiteral("alias.bin")).Time, 1200000000);
    // Pipes, sockets and links to folders are no errors; only the link without a target is.
    QCOMPARE(rec.Errors, QStringList { QStringLiteral("broken") });
    // No folder but the five real ones is entered, and nothing is reported from behind a link.
    QCOMPARE(rec.directories().size(), 5);
    for (const QString& call : rec.Calls)
        QVERIFY2(!call.contains(QStringLiteral("host/")) || call == QStringLiteral("E host/"), qPrintable(call));
    // The nine entries of init's tree and nine made here: two pipes, the socket and six links.
    QCOMPARE(rec.entries().size(), 9 + 9);
}

namespace {

// The count includes "." and ".." and the descriptor that reads the list. These are the same in
// every call, so only the difference between two calls means anything.
int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

} // namespace

// A chain of folders far deeper than PATH_MAX, with a folder beside each link of the chain made
// before it and one made after it, so that whatever order the file system lists them in, the
// walk must come back up to folders whose descriptors it had to close.
void TestFileFind::deepTreeWithinDescriptorBudget()
{
    // Each step adds the three characters of "dd/", so the deepest path is over 9000 characters
    // long.
    constexpr int kDepth = 3000;
    const QString top = m_dir->path() + QStringLiteral("/deep/");
    QVERIFY(QDir().mkpath(top));
    // Declared before the chain is built, so it is in scope and is destroyed even when a check
    // returns early.
    const TDeepTreeRemover remove { top };
    // Every level gets s1, dd and s2 in that order and the chain goes on through dd. The deepest
    // folder holds last.txt with the four bytes of "four".
    QVERIFY(MakeFolderChain(top, kDepth, { "s1", "dd", "s2" }, "dd", "last.txt", "four"));

    TFileSearch walker;
    int directories = 0;
    int besides = 0;
    int mostOpen = 0;
    qsizetype deepest = 0;
    // Stays -1 if the file is never reported, which an empty file could not be confused with.
    qint64 lastSize = -1;
    QStringList errors;
    // Taken before the walk, so that descriptors the test program already holds are not charged to
    // the walker.
    const int openBefore = openDescriptors();
    walker.OnDirectory = [&](const QString& D, const TSearchRec&) {
        ++directories;
        // Counts the side folders separately: the s2 or s1 still waiting when the walk returns
        // from below is the one that needs a closed folder opened again.
        besides += D.endsWith(QStringLiteral("/s1/")) || D.endsWith(QStringLiteral("/s2/"));
        deepest = std::max(deepest, D.size());
        mostOpen = std::max(mostOpen, openDescriptors() - openBefore);
    };
    walker.OnEntry = [&](const QString&, const TSearchRec& R) {
        if (R.Name == QStringLiteral("last.txt"))
            lastSize = R.Size;
    };
    // Only the end of the path is kept, since a full one would fill pages of the report.
    walker.OnError = [&](const QString& P, const QString& Reason) { errors << P.right(40) + Reason; };
    walker.Search(top + QStringLiteral("*.*"), 0, false);

    QCOMPARE(errors, QStringList());
    // The start and three folders for each of 3000 levels, 9001 in all, each entered exactly once.
    QCOMPARE(directories, 1 + 3 * kDepth);
    QCOMPARE(besides, 2 * kDepth);
    QCOMPARE(lastSize, 4);
    // Proves that the walk went past PATH_MAX, 4096 on Linux, where a full path can no longer be
    // passed to open().
    QVERIFY(deepest > 4096);
    // The walker may keep kMaxOpenFolders folders open, with two more descriptors allowed on top,
    // however deep the tree is.
    QVERIFY2(mostOpen <= TFileSearch::kMaxOpenFolders + 2, qPrintable(QString::number(mostOpen)));
}

// The macro needs only the class declaration, so a test may be defined below it.
QTEST_GUILESS_MAIN(TestFileFind)
// As find -xdev: a mount point below the starting folder is reported as an entry, said not
// entered, and entered only when asked. The machine's own mounts serve (/proc, /dev/shm …).
void TestFileFind::staysOnTheFileSystemOfItsStart()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QString mount;
    QString parent;
    // Starts at the largest value so that the first usable mount is always taken.
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field is the mount point. "/" has no folder above it, and a backslash marks an
        // escaped character such as \040 for a space, so the field would not be the real path.
        if (fields.size() < 5 || fields[4] == "/" || fields[4].contains('\\'))
            continue;
        const QString m = QString::fromUtf8(fields[4]);
        // Cuts off the last name but keeps at least one character: "/dev/shm" gives "/dev", and
        // "/proc" gives "/" and not an empty path.
        const QString p = m.left(std::max<qsizetype>(m.lastIndexOf(u'/'), 1));
        struct stat mi, pi;
        // The device numbers must differ, or there is no border to cross. A single file can be a
        // mount point too, so a directory is required, and it must be readable because the second
        // round enters it.
        if (stat(fields[4].constData(), &mi) != 0 || stat(QFile::encodeName(p).constData(), &pi) != 0
            || mi.st_dev == pi.st_dev || !S_ISDIR(mi.st_mode) || access(fields[4].constData(), R_OK | X_OK) != 0)
            continue;
        const qsizetype entries = QDir(p).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).size();
        // The parent with the fewest entries keeps the walk over the machine's own folders short.
        if (entries < fewest) {
            fewest = entries;
            mount = m;
            parent = p;
        }
    }
    if (mount.isEmpty())
        QSKIP("no mount point below a folder of another file system");
    const QString mounted = mount + u'/';
    for (const bool cross : { false, true }) {
        TFileSearch walker;
        walker.CrossMounts = cross;
        // With an empty root nothing is cut off, so the calls hold absolute paths.
        TRecorder rec { QString(), {}, {}, {} };
        rec.bind(walker);
        QStringList notEntered;
        // Set after bind so that it replaces the recorder's handler. System folders may give other
        // errors, such as missing rights, and only the refusal to enter a mount matters here.
        walker.OnError = [&](const QString& P, const QString& Reason) {
            if (Reason.contains(QStringLiteral("not entered")))
                notEntered << P;
        };
        // Two levels are enough to enter the mount point itself without walking on below it.
        walker.SearchFolder(parent, QStringLiteral("*"), 2, false);
        QVERIFY2(rec.entries().contains(QStringLiteral("E ") + mounted), qPrintable(mounted));
        // The mount is listed as an entry in both rounds, but entered only with CrossMounts set.
        // The message about it comes exactly when it was not entered.
        QCOMPARE(rec.directories().contains(QStringLiteral("D ") + mounted), cross);
        QCOMPARE(notEntered.contains(mounted), !cross);
    }
}

#include "tst_kx_comp_FileFind.moc"
