// tst_kx_tagOptimFROG.cpp: the OptimFROG reader on built headers, damaged files and real files
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagOptimFROG.h"
#include <QDir>
#include <QLocale>
#include <QTest>

namespace {

// Builds a 23-byte header followed by 200 filler bytes. Length and High are the low 32 and the
// next 16 bits of one count over all channels. The version is the Encoder field without its low
// four bits, added to 4500 and read as thousandths: 0x2582 >> 4 is 600, which gives 5.100, and the
// default 0 gives 4.500.
QByteArray ofr(
    uint32_t Length, uint16_t High, uint8_t SampleType, uint8_t ChannelMode, uint32_t Rate, uint16_t Encoder = 0)
{
    return "OFR " + LE32(15) + LE32(Length) + LE16(High) + char(SampleType) + char(ChannelMode) + LE32(Rate)
        + LE16(Encoder) + char(10) + QByteArray(200, '\x11');
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner. Built bytes reach a new TOptimFrog
// through ReadBytes, or FillOFR through FillFromBytes, while real files and the missing file go
// through Read with a path.
class TestOptimFROG : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other slots. The expected texts have a decimal point, so the default locale
    // must not come from the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("version");

        // The count is shifted right by the channel mode to get samples per channel: 2000000 >> 1
        // is 1000000, and 1000000 / 44100 is about 22.68 s.
        QTest::newRow("stereo, 2 000 000")
            << ofr(2000000, 0, 3, 1, 44100) << 16 << "Stereo" << qint64(1000000) << 1000000 / 44100.0 << "4.500";
        QTest::newRow("mono, 8 bits") << ofr(8000, 0, 0, 0, 8000, 0x2582) << 8 << "Mono" << qint64(8000) << 1.0
                                      << "5.100";
        // A High of 2 means 2 * 2^32 values, so stereo leaves 2^32 samples, one more than 32 bits
        // can hold.
        QTest::newRow("high part of the count")
            << ofr(0, 2, 5, 1, 96000) << 24 << "Stereo" << (qint64(1) << 32) << 4294967296 / 96000.0 << "4.500";
        // A sample rate of 0 must give duration 0 instead of a division by zero. Float samples
        // show as negative bits, and 0xFFFF >> 4 is 4095, the highest version the field can give.
        QTest::newRow("float samples") << ofr(100, 0, 8, 1, 0, 0xFFFF) << -32 << "Stereo" << qint64(50) << 0.0
                                       << "8.595";
        QTest::newRow("sample type 11 unknown")
            << ofr(100, 0, 11, 0, 100) << 0 << "Mono" << qint64(100) << 1.0 << "4.500";
        // Other channel modes have no name but still shift the count.
        QTest::newRow("channel mode 2") << ofr(400, 4, 10, 2, 0) << -32 << "" << ((qint64(1) << 32) | 100) << 0.0
                                        << "4.500";
        // Shifting by 200 is undefined in C++ for a 64-bit count, so the reader has to give 0 here
        // by its own rule.
        QTest::newRow("channel mode 200: nothing left of the count")
            << ofr(0xFFFFFFFF, 0xFFFF, 7, 200, 100) << 32 << "" << qint64(0) << 0.0 << "4.500";
        // The frame text needs its explicit length, because its first byte is zero and would end a
        // C string.
        QTest::newRow("after an ID3v2 tag")
            << ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0t", 2)), 0, 64) + ofr(88200, 0, 2, 0, 44100) << 16
            << "Mono" << qint64(88200) << 2.0 << "4.500";
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, samples);
        QFETCH(double, duration);
        QFETCH(QString, version);
        TOptimFrog frog;
        QVERIFY(ReadBytes(frog, bytes));
        QTEST(int(frog.Bits()), "bits");
        QTEST(frog.ChannelModeName(), "mode");
        QCOMPARE(qint64(frog.Samples()), samples);
        // A tolerance would let a tiny non-zero duration pass, so zero is compared exactly.
        if (duration == 0.0)
            QCOMPARE(frog.Duration(), 0.0);
        else
            QVERIFY(qAbs(frog.Duration() - duration) < 1e-9);
        // replace() edits in place, so it works on a copy of the fetched text.
        QCOMPARE(frog.EncoderVersion(), QString(version).replace('.', QLocale().decimalPoint()));
        QCOMPARE(frog.FileLength, qint64(bytes.size()));
    }

    void versionUsesTheLocale()
    {
        // A default-constructed QLocale takes the current default, which is put back at the end
        // because handlerRecords later expects 4.500 with a point.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German));
        TOptimFrog frog;
        QVERIFY(ReadBytes(frog, ofr(1, 0, 2, 0, 1, 0x100)));
        QCOMPARE(frog.EncoderVersion(), QString("4,516"));
        QLocale::setDefault(saved);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // One byte less than the 23-byte header.
        QTest::newRow("22-byte header") << ofr(1, 0, 2, 0, 1).left(22);
        // Padded to 300 bytes, so the identifier and not the length is the reason for the refusal.
        QTest::newRow("another identifier") << QByteArray("OFR!").leftJustified(300, '\0');
        QTest::newRow("random") << QByteArray(500, char(0xD1));
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        TOptimFrog frog;
        QVERIFY(!ReadBytes(frog, bytes));
        // The same reader gets a second failing call, and the sample count must still be 0 after
        // both.
        QVERIFY(!frog.Read(QDir::temp().filePath("kx-no-such-file.ofr")));
        QCOMPARE(frog.Samples(), 0);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("version");
        // The other tool reads neither file; the names and the headers say 2 s and 3.68 s.
        QTest::newRow("2 s of silence") << "ofr_silence_2s.ofr" << 2.0 << "5.100";
        // The duration comes from the header's count alone, so 162496 samples give about 3.68 s
        // although the audio is absent.
        QTest::newRow("header only") << "ofr_header_only.ofr" << 162496 / 44100.0 << "4.520";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(QString, version);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        TOptimFrog frog;
        QVERIFY(frog.Read(AudioFixture(file)));
        QCOMPARE(frog.SampleRate(), 44100);
        QCOMPARE(int(frog.Bits()), 16);
        QCOMPARE(frog.ChannelModeName(), QString("Stereo"));
        QVERIFY(qAbs(frog.Duration() - duration) < 1e-9);
        QCOMPARE(frog.EncoderVersion(), version.replace('.', QLocale().decimalPoint()));
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        // Both tags carry a title and the ID3v2 one is recorded. Artist and track are only in the
        // ID3v1 block, so they come from there.
        QTest::newRow("tags and header") << ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0Two", 4)))
                + ofr(176400, 0, 3, 1, 44100) + ID3v1Block("One", "V1 Artist", "", "", "", 2, 255)
                                         << true
                                         << QStringList { "Artist=V1 Artist", "Title=Two", "Track=2",
                                                "EncoderVersion=4.500", "BitsPerSample=16", "ChannelModeName=Stereo",
                                                "Samples=88200", "DurationSec=2", "SampleRateHZ=44100" };
        // The negative bit count is not a zero, so it is recorded as it stands.
        QTest::newRow("float samples, mono")
            << ofr(8000, 0, 9, 0, 8000) << true
            << QStringList { "EncoderVersion=4.500", "BitsPerSample=-32", "ChannelModeName=Mono", "Samples=8000",
                   "DurationSec=1", "SampleRateHZ=8000" };
        QTest::newRow("not OptimFROG") << QByteArray(300, 'x') << false << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        // FillFromBytes sets result by reference, so it has to run before result is compared.
        QTEST(FillFromBytes(FillOFR, bytes, result), "items");
        QTEST(result, "result");
    }
};

QTEST_GUILESS_MAIN(TestOptimFROG)
#include "tst_kx_tagOptimFROG.moc"
