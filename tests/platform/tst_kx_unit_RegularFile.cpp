// tst_kx_unit_RegularFile.cpp: readers open only regular files, and never wait on a FIFO
#include "archives/kx_comp_archRAR.h"
#include "archives/kx_comp_archZIP.h"
#include "archives/kx_unit_UnrarSubstitute.h"
#include "platform/kx_unit_RegularFile.h"
#include "tags/kx_tagMPEGaudio.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void readersGiveUpOnAFifo_data();
    void readersGiveUpOnAFifo();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const char* Name) const { return m_dir->filePath(QString::fromLatin1(Name)); }
};

// file.bin (5 bytes), link.bin -> file.bin, fifo.mp3 and fifo.rar (FIFOs), link.mp3 -> fifo.mp3,
// folder/, proc.txt, kmsg.rar and sys.txt -> files of /proc and /sys
void TestRegularFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile file(path("file.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    QCOMPARE(symlink("file.bin", QFile::encodeName(path("link.bin")).constData()), 0);
    QCOMPARE(mkfifo(QFile::encodeName(path("fifo.mp3")).constData(), 0644), 0);
    QCOMPARE(mkfifo(QFile::encodeName(path("fifo.rar")).constData(), 0644), 0);
    QCOMPARE(symlink("fifo.mp3", QFile::encodeName(path("link.mp3")).constData()), 0);
    QCOMPARE(mkdir(QFile::encodeName(path("folder")).constData(), 0755), 0);
    QCOMPARE(symlink("/proc/self/status", QFile::encodeName(path("proc.txt")).constData()), 0);
    QCOMPARE(symlink("/proc/kmsg", QFile::encodeName(path("kmsg.rar")).constData()), 0);
    QCOMPARE(symlink("/sys/kernel/uevent_seqnum", QFile::encodeName(path("sys.txt")).constData()), 0);
}

void TestRegularFile::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // 0: opened
    QTest::newRow("regular file") << "file.bin" << 0;
    QTest::newRow("link to a regular file") << "link.bin" << 0;
    QTest::newRow("FIFO") << "fifo.mp3" << EINVAL;
    QTest::newRow("link to a FIFO") << "link.mp3" << EINVAL;
    QTest::newRow("folder") << "folder" << EINVAL;
    QTest::newRow("missing") << "none.bin" << ENOENT;
    // Files of the kernel's pseudo file systems say they are regular; a read of /proc/kmsg
    // blocks until the kernel logs something.
    QTest::newRow("link to a procfs file") << "proc.txt" << EINVAL;
    if (QFile::exists("/proc/kmsg"))
        QTest::newRow("link to /proc/kmsg") << "kmsg.rar" << EINVAL;
    if (QFile::exists("/sys/kernel/uevent_seqnum"))
        QTest::newRow("link to a sysfs file") << "sys.txt" << EINVAL;
}

void TestRegularFile::opensOnlyRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QFile file;
    errno = 0;
    const bool opened = OpenRegularFile(file, m_dir->filePath(name));
    QCOMPARE(opened ? 0 : errno, error);
    if (opened) {
        QCOMPARE(file.readAll(), QByteArray("12345"));
        QVERIFY(!(fcntl(file.handle(), F_GETFL) & O_NONBLOCK));
    }
}

void TestRegularFile::readersGiveUpOnAFifo_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("tag reader") << "mpeg";
    QTest::newRow("ZIP reader") << "zip";
    QTest::newRow("RAR listing without the UnRAR library") << "rar";
}

// A file that turned into a FIFO after the walker saw it: a blocking open would wait forever
// for a writer, so each of these would hang.
void TestRegularFile::readersGiveUpOnAFifo()
{
    QFETCH(QString, reader);
    if (reader == QStringLiteral("mpeg")) {
        TMPEGaudio mpeg;
        QVERIFY(!mpeg.Read(path("fifo.mp3")));
    } else if (reader == QStringLiteral("zip")) {
        TZip zip;
        int updates = 0;
        zip.OnDirUpdate = [&](TZip&) { ++updates; };
        zip.SetZipFilename(path("fifo.mp3"));
        QCOMPARE(updates, 1);
        QCOMPARE(zip.Count(), 0);
    } else {
        TRAR rar(UnrarSubstitute());
        rar.FileName = path("fifo.rar");
        int members = 0;
        rar.OnFileProcessing = [&](TRAR&, const RarHeaderInfo&, int32_t) { ++members; };
        QVERIFY_THROWS_EXCEPTION(ERarOpenError, rar.Execute());
        QCOMPARE(members, 0);
    }
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_kx_unit_RegularFile.moc"
