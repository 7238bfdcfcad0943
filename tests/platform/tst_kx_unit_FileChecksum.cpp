// tst_kx_unit_FileChecksum.cpp: reading a file for its checksum: blocks, special files, stop, unreadable
#include "platform/kx_unit_FileChecksum.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

// Runs ReadFileChecksum on files made in a temporary folder and checks the status, the error
// number and the 128-bit sum it returns. The expected sum comes from hashing the same bytes in one
// XXH3_128bits call, so block-wise reading has to match it exactly. A callback receives the
// running byte count and ends the read by returning false. The permission test needs two processes
// when it starts as root, with the environment telling the child which role it has.
class TestFileChecksum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blocksGiveTheChecksumOfTheWhole_data();
    void blocksGiveTheChecksumOfTheWhole();
    void fifoIsNotOpened();
    void missingFile();
    void stopEndsTheRead();
    void unreadableFile();

private:
    QString write(const QString& Name, const QByteArray& Bytes);
    QTemporaryDir m_dir;
};

void TestFileChecksum::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without a folder.
    QVERIFY(m_dir.isValid());
}

QString TestFileChecksum::write(const QString& Name, const QByteArray& Bytes)
{
    const QString path = m_dir.filePath(Name);
    QFile f(path);
    // A short write counts as failure too, and the empty path tells the caller.
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        return {};
    // The QFile closes on return, which flushes its buffer, so the caller can read the whole file
    // at once.
    return path;
}

void TestFileChecksum::blocksGiveTheChecksumOfTheWhole_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("small") << qint64(5);
    QTest::newRow("whole blocks, 1 MiB") << qint64(1 << 20);
    // 3 * 1048576 + 4097 = 3149825 bytes; the rest is one byte over 4096, so it is not a round
    // size either.
    QTest::newRow("several blocks and a rest") << qint64((3 << 20) + 4097);
}

void TestFileChecksum::blocksGiveTheChecksumOfTheWhole()
{
    QFETCH(qint64, size);
    QByteArray bytes(size, '\0');
    // The product is 64 bits wide and does not wrap. Moving i on by 1 << 20 adds 128 to the byte
    // modulo 256, so neighbouring 1 MiB stretches differ and swapping them would change the sum.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    const QString path = write(QStringLiteral("f%1").arg(size), bytes);
    QVERIFY(!path.isEmpty());
    qint64 last = 0;
    int steps = 0;
    bool growing = true;
    const TFileChecksum sum = ReadFileChecksum(path, [&](qint64 Read) {
        // Starting from last = 0, a step that reports 0 bytes fails, so the empty file must not
        // report one.
        growing = growing && Read > last;
        last = Read;
        ++steps;
        return true;
    });
    QVERIFY(growing);
    QCOMPARE(sum.Status, TFileChecksum::Read);
    const XXH128_hash_t whole = XXH3_128bits(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(sum.High, whole.high64);
    QCOMPARE(sum.Low, whole.low64);
    QCOMPARE(last, size); // the steps count bytes up to the whole file
    // At least one step per full MiB: 3 for the largest row, 0 for the empty and the 5-byte file.
    QVERIFY(steps >= int(size >> 20));
}

void TestFileChecksum::fifoIsNotOpened()
{
    const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Nothing writes to it: a read that opened it would block for ever.
    QCOMPARE(ReadFileChecksum(fifo).Status, TFileChecksum::NotRegular);
}

void TestFileChecksum::missingFile()
{
    const TFileChecksum sum = ReadFileChecksum(m_dir.filePath(QStringLiteral("gone")));
    QCOMPARE(sum.Status, TFileChecksum::Unreadable);
    QCOMPARE(sum.Error, ENOENT);
}

void TestFileChecksum::stopEndsTheRead()
{
    const QString path = write(QStringLiteral("stop"), QByteArray(3 << 20, 'x'));
    int steps = 0;
    // The first step returns true (1 < 2), the second false (2 < 2). A count that stays at 2 shows
    // that no step follows the refusal.
    const TFileChecksum sum = ReadFileChecksum(path, [&](qint64) { return ++steps < 2; });
    QCOMPARE(sum.Status, TFileChecksum::Stopped);
    QCOMPARE(steps, 2);
}

// Run as an unprivileged user (root reads every file): the test program runs itself again
// under setpriv with this test function alone, and the file belongs to root with mode 0600.
void TestFileChecksum::unreadableFile()
{
    // This branch runs in the child. The path comes through the environment because the child's
    // own m_dir is a different folder.
    if (qEnvironmentVariableIsSet("KX_UNPRIVILEGED_CHILD")) {
        const TFileChecksum sum = ReadFileChecksum(QString::fromLocal8Bit(qgetenv("KX_UNREADABLE_FILE")));
        QCOMPARE(sum.Status, TFileChecksum::Unreadable);
        QCOMPARE(sum.Error, EACCES);
        return;
    }
    const QString path = write(QStringLiteral("secret"), "secret");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (::geteuid() != 0) {
        const TFileChecksum sum = ReadFileChecksum(path);
        QVERIFY(sum.Status == TFileChecksum::Read); // the owner may read it
        return;
    }
    // Mode 0755 on the folder: QTemporaryDir creates it for its owner alone, and without search
    // permission the child would fail at the folder instead of at the file.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755)));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_UNPRIVILEGED_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("KX_UNREADABLE_FILE"), path);
    child.setProcessEnvironment(env);
    // Clearing the supplementary groups matters as much as changing the ids, since setpriv would
    // otherwise have to be told what to do with root's groups.
    child.start(QStringLiteral("setpriv"),
        { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QCoreApplication::applicationFilePath(), QStringLiteral("unreadableFile") });
    QVERIFY(child.waitForFinished(60000));
    // The exit code of a Qt Test program is its number of failed tests, so 0 means the child's
    // checks passed; its output becomes the failure message.
    QVERIFY2(
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAllStandardOutput().constData());
}

QTEST_GUILESS_MAIN(TestFileChecksum)
#include "tst_kx_unit_FileChecksum.moc"
