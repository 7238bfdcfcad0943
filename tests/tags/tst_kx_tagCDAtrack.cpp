// tst_kx_tagCDAtrack.cpp: CD track stubs and their titles from the CD player database
#include "kx_testAudio.h"
#include "kx_testSupport.h"
#include "tags/kx_tagCDAtrack.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QtEndian>

namespace {

// Checks how a CD track stub turns into track number, times and titles. stub() builds 44 bytes
// with the track at offset 22, the disc serial at 24 and the start and length at 28 and 32;
// writeDatabase() replaces the database file where the titles are looked up. initTestCase() writes
// that file once, the data rows and the fixture test rely on its sections, and cleanupTestCase()
// removes it. missingDatabaseAndFile() moves it away for a while and must put it back before
// realFiles() runs.
QByteArray stub(int Track, quint32 Serial, quint32 Start, quint32 Length)
{
    QByteArray s = "RIFF" + QByteArray("\x24\0\0\0", 4) + "CDDAfmt " + QByteArray(28, '\0');
    qToLittleEndian(quint16(Track), s.data() + 22);
    qToLittleEndian(Serial, s.data() + 24);
    qToLittleEndian(Start, s.data() + 28);
    qToLittleEndian(Length, s.data() + 32);
    return s;
}

void writeDatabase(const QByteArray& Text)
{
    // Opening a file for writing does not create its parent folders, so the path has to exist
    // first.
    QDir().mkpath(QFileInfo(CdPlayerDatabasePath()).path());
    QFile f(CdPlayerDatabasePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text);
}

} // namespace

class TestCDAtrack : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // ctest gives every test its own data folder; never touch a real user's database.
        QVERIFY(CdPlayerDatabasePath().contains("/tests/home/"));
        // The sections differ on purpose: AB has CRLF line ends and lower-case keys, 05 has LF
        // ends, an upper-case key and no title line, and 1A2B3C4D has track lines alone.
        writeDatabase("[AB]\r\nartist=Band\r\ntitle=The Album\r\n3=Third Song\r\n"
                      "[05]\nARTIST=Five\n3=Caf\xc3\xa9\n[1A2B3C4D]\n1=Opening\n2=Closing\n");
    }
    void cleanupTestCase() { QFile::remove(CdPlayerDatabasePath()); }

    void track_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<int>("track");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");

        // The section name is the serial in hexadecimal: 171 is AB. Times count 75 sectors to the
        // second, so 750 gives 10 s and 15000 gives 200 s.
        QTest::newRow("serial 171, section AB") << stub(3, 171, 750, 15000) << true << "Third Song"
                                                << "Band"
                                                << "The Album" << 3 << 10.0 << 200.0;
        // A small serial is padded to two digits, 5 to "05". The section has no title line, so the
        // album stays empty.
        QTest::newRow("serial 5, section 05, UTF-8 title")
            << stub(3, 5, 0, 75) << true << QString::fromUtf8("Café") << "Five"
            << "" << 3 << 0.0 << 1.0;
        // A serial without a section leaves the texts empty, but the stub stays valid and keeps
        // its own track and times.
        QTest::newRow("no database entry") << stub(9, 0xDEAD, 75, 150) << true << ""
                                           << ""
                                           << "" << 9 << 1.0 << 2.0;
        // The length is right here; the missing markers make it invalid.
        QTest::newRow("not a stub") << QByteArray(44, 'x') << false << ""
                                    << ""
                                    << "" << 0 << 0.0 << 0.0;
        // The missing bytes read as zero: disc 0 has no section, and the times are 0.
        QTest::newRow("stub cut before the serial") << stub(3, 171, 750, 15000).left(20) << true << ""
                                                    << ""
                                                    << "" << 0 << 0.0 << 0.0;
        // 28 bytes end just after the serial, so the titles are still found while start and length
        // read as zero.
        QTest::newRow("stub cut after the serial") << stub(3, 171, 750, 15000).left(28) << true << "Third Song"
                                                   << "Band"
                                                   << "The Album" << 3 << 0.0 << 0.0;
        QTest::newRow("empty") << QByteArray() << false << ""
                               << ""
                               << "" << 0 << 0.0 << 0.0;
    }
    void track()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(int, track);
        QFETCH(double, position);
        QFETCH(double, duration);
        TCDAtrack cda;
        QVERIFY(ReadBytes(cda, bytes));
        QCOMPARE(cda.Valid, valid);
        QCOMPARE(cda.Title, title);
        QCOMPARE(cda.Artist, artist);
        QCOMPARE(cda.Album, album);
        QCOMPARE(int(cda.Track), track);
        QCOMPARE(cda.Position, position);
        QCOMPARE(cda.Duration, duration);
    }

    void missingDatabaseAndFile()
    {
        // With the database gone the stub must still be valid, just without titles.
        QVERIFY(QFile::rename(CdPlayerDatabasePath(), CdPlayerDatabasePath() + ".away"));
        TCDAtrack cda;
        QVERIFY(ReadBytes(cda, stub(3, 171, 0, 75)));
        QVERIFY(cda.Valid);
        QVERIFY(cda.Title.isEmpty() && cda.Artist.isEmpty());
        QVERIFY(QFile::rename(CdPlayerDatabasePath() + ".away", CdPlayerDatabasePath()));
        // The object was valid a moment ago, so this also proves that a failed read clears the old
        // state.
        QVERIFY(!cda.Read(QStringLiteral("/nonexistent/Track01.cda")));
        QVERIFY(!cda.Valid);
    }

    void realFiles()
    {
        if (SharedFixturesDir().isEmpty())
            QSKIP("shared fixtures absent");
        TCDAtrack cda;
        QVERIFY(cda.Read(AudioFixture("Track01.cda")));
        QCOMPARE(cda.Track, uint16_t(1));
        QCOMPARE(cda.Position, 0.0);
        // The divisor is a double to keep the fraction: 20487 sectors are 273.16 s. The second
        // track starts at that same sector.
        QCOMPARE(cda.Duration, 20487 / 75.0);
        // The titles come from section 1A2B3C4D, so both fixtures must carry that serial.
        QCOMPARE(cda.Title, "Opening");
        QVERIFY(cda.Read(AudioFixture("Track02.cda")));
        QCOMPARE(cda.Track, uint16_t(2));
        QCOMPARE(cda.Position, 20487 / 75.0);
        QCOMPARE(cda.Duration, 13915 / 75.0);
        QCOMPARE(cda.Title, "Closing");
    }
};

QTEST_GUILESS_MAIN(TestCDAtrack)
#include "tst_kx_tagCDAtrack.moc"
