// tst_kx_tagWAVPack.cpp: the WavPack reader on built RIFF files and blocks, damaged files and real files
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagWAVPack.h"
#include <QDir>
#include <QLocale>
#include <QTest>

namespace {

// Size replaces the real length when it is zero or more. It is 64 bits wide so that 0xFFFFFFFF and
// the -1 default stay distinct. No padding byte is added after an odd body.
QByteArray chunk(const QByteArray& Id, const QByteArray& Body, int64_t Size = -1)
{
    return Id + LE32(uint32_t(Size >= 0 ? Size : Body.size())) + Body;
}

QByteArray waveFormat(uint16_t Channels, uint32_t Rate, uint16_t Bits)
{
    // Bytes per frame, for example 2 * 16 / 8 = 4, which also gives the byte rate 44100 * 4 =
    // 176400. Plain PCM files get their duration from that rate.
    const uint16_t align = uint16_t(Channels * Bits / 8);
    return chunk("fmt ", LE16(1) + LE16(Channels) + LE32(Rate) + LE32(Rate * align) + LE16(align) + LE16(Bits));
}

// The header of an old-format stream inside the data chunk.
QByteArray oldStream(uint16_t Flags, uint32_t Samples, uint32_t BlockSize = 28)
{
    // Flag value 1 means mono and 0 stereo, whatever the format chunk says. BlockSize does not
    // describe the bytes written here; the reader takes it off the file size for the bit rate.
    return "wvpk" + LE32(BlockSize) + LE16(3) + LE16(1) + LE16(Flags) + LE16(0) + LE32(Samples) + QByteArray(16, '\0');
}

// The declared size fits the chunks given here. Tests that resize the result afterwards leave it
// unchanged.
QByteArray riff(const QByteArray& Chunks)
{
    return chunk("RIFF", "WAVE" + Chunks);
}

// A block header of the current format: version, total samples and flags.
QByteArray block(uint32_t Samples, uint32_t Flags, uint16_t Version = 0x410)
{
    // These are 32 bytes. Samples is written twice, as the total of the stream and as the count of
    // this block, with the block's start index 0 between them.
    return "wvpk" + LE32(1000) + LE16(Version) + LE16(0) + LE32(Samples) + LE32(0) + LE32(Samples) + LE32(Flags)
        + LE32(0);
}

// The rate is an index in the flag bits from 23 up: 9 stands for 44100 Hz, and 15 means that the
// header does not give the rate.
constexpr uint32_t kRate44100 = 9u << 23;
constexpr uint32_t kMono = 4;
// The low bits hold the bytes per sample less one, so 1 is 16 bits and 2 is 24 bits.
constexpr uint32_t kTwoBytes = 1;

} // namespace

// One reader handles three layouts: old streams inside a RIFF data chunk, plain PCM in RIFF, and
// bare chains of blocks. Version tells them apart: 3, 0 or the block's own version number.
// ReadBytes succeeds even for bytes that are none of these, so Valid is what decides whether the
// other values mean anything.
class TestWAVPack : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void streams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("bitRate");

        // Version 3 inside RIFF: channels from the stream's flags, duration from its count;
        // the bit rate counts the file without its tags and the stream header's block size.
        QByteArray v3 = riff(waveFormat(2, 44100, 16) + chunk("data", oldStream(1, 441000, 28)));
        // Grows the file without touching its chunk sizes, so the expected bit rate shows that the
        // real file size is used.
        v3.resize(100000, '\x33');
        // The format chunk says 2 channels, but the stream's mono flag wins. 441000 / 44100 is 10
        // s, and 99972 bytes over 10 s are 79.9776 kbit/s.
        QTest::newRow("version 3, mono flag")
            << v3 << true << 3 << 1 << 44100 << 16 << 10.0 << (100000 - 28) * 8 / 10000.0;
        QByteArray tagged = ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0t", 2)), 0, 90)
            + riff(waveFormat(2, 22050, 8) + chunk("data", oldStream(0, 22050)));
        // Leaves room for exactly the 128 bytes of the ID3v1 block, which has to be the last thing
        // in the file to be found.
        tagged.resize(50000 - 128, '\x33');
        tagged += ID3v1Block("v1", "", "", "", "", 0, 255);
        // Both tags and the block size of 28 are taken off the 50000 bytes before the bit rate is
        // worked out.
        const double taggedRest
            = 50000 - 128 - ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0t", 2)), 0, 90).size() - 28;
        QTest::newRow("version 3 after an ID3v2 tag, ID3v1 at the end")
            << tagged << true << 3 << 2 << 22050 << 8 << 1.0 << taggedRest * 8 / 1000;
        // A bit rate of -1 tells streams() not to check that value.
        QTest::newRow("format chunk first, other chunks skipped") << riff(chunk("LIST", "INFOxxxx")
            + waveFormat(2, 44100, 16) + chunk("fact", LE32(5)) + chunk("data", oldStream(0, 44100, 1000)))
                                                                  << true << 3 << 2 << 44100 << 16 << 1.0 << -1.0;
        // A plain wave file: the duration from the data size and the byte rate.
        QTest::newRow("plain PCM") << riff(waveFormat(2, 8000, 16) + chunk("data", QByteArray(64000, '\0'))) << true
                                   << 0 << 2 << 8000 << 16 << 2.0 << 32000 / 125.0;
        // Of the 80000 bytes declared 4000 exist, so the duration is 4000 / 8000 = 0.5 s. The bit
        // rate depends on the byte rate alone: 8000 / 125 = 64.
        QTest::newRow("plain PCM cut: the bytes left count")
            << riff(waveFormat(1, 8000, 8) + chunk("data", QByteArray(4000, '\0'), 80000)) << true << 0 << 1 << 8000
            << 8 << 0.5 << 64.0;
        // The data chunk cannot be read before the format is known, so its stream is ignored. The
        // file is still valid, with version 0, no duration and a bit rate from the format chunk.
        QTest::newRow("data before format is skipped") << riff(chunk("data", oldStream(0, 1)) + waveFormat(1, 11025, 8))
                                                       << true << 0 << 1 << 11025 << 8 << 0.0 << 11025 / 125.0;
        // The format chunk is good, but the form type after the RIFF size is not WAVE.
        QTest::newRow("not a wave file") << chunk("RIFF", "AVI " + waveFormat(2, 44100, 16)) << false << 0 << 0 << 0
                                         << 0 << 0.0 << 0.0;
        // Current format: a chain of blocks; stream values from the first block header.
        QByteArray v4 = block(88200, kRate44100 | kTwoBytes);
        v4.resize(20000, '\x44');
        QTest::newRow("version 4 stereo") << v4 << true << 0x410 << 2 << 44100 << 16 << 2.0 << 20000 * 8 / 2000.0;
        // Flag value 2 gives three bytes per sample. The file has 32 + 1000 bytes, so one second
        // makes 8.256 kbit/s.
        QTest::newRow("version 4 mono, 24 bits") << block(44100, kRate44100 | kMono | 2) + QByteArray(1000, 'x') << true
                                                 << 0x410 << 1 << 44100 << 24 << 1.0 << 1032 * 8 / 1000.0;
        // A total of 0xFFFFFFFF means that the length is unknown. It must not be taken for a
        // count, which would give a duration of about 27 hours.
        QTest::newRow("version 4, unknown length")
            << block(0xFFFFFFFF, kRate44100 | kTwoBytes) << true << 0x410 << 2 << 44100 << 16 << 0.0 << 0.0;
        // With no rate the duration cannot be worked out, and the bit rate, which divides by the
        // duration, must be 0 too.
        QTest::newRow("version 4, rate given elsewhere")
            << block(44100, (15u << 23) | kTwoBytes) << true << 0x410 << 2 << 0 << 16 << 0.0 << 0.0;
    }
    void streams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(double, bitRate);
        TWAVPackfile wv;
        QVERIFY(ReadBytes(wv, bytes));
        QCOMPARE(wv.Valid, valid);
        QTEST(wv.Version, "version");
        QTEST(wv.Channels, "channels");
        QTEST(wv.SampleRate, "sampleRate");
        QTEST(wv.Bits, "bits");
        QTEST(wv.Duration, "duration");
        if (bitRate >= 0)
            QVERIFY2(qAbs(wv.BitRate - bitRate) < 1e-9, qPrintable(QString::number(wv.BitRate)));
        // The file size is kept for valid files only and stays 0 otherwise.
        QCOMPARE(wv.FileSize, valid ? qint64(bytes.size()) : 0);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray format = waveFormat(2, 44100, 16);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("RIFF header only") << QByteArray("RIFF\0\0\0\0WAVE", 12);
        // A chunk size of 0 ends the walk, so the good format chunk behind it is not reached.
        QTest::newRow("chunk of size 0") << riff(chunk("LIST", {}) + format);
        QTest::newRow("chunk size 0xFFFFFFFF") << riff(chunk("LIST", "x", 0xFFFFFFFF) + format);
        // Leaves the chunk's 8-byte header and 7 of its 16 body bytes.
        QTest::newRow("format chunk cut") << riff(format.left(15));
        // A good format chunk follows 100000 small ones, and the reader has to give up before it
        // gets there.
        QTest::newRow("endless tiny chunks") << riff(chunk("JUNK", "x").repeated(100000) + format);
        QTest::newRow("random") << QByteArray(4096, char(0x9C));
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        TWAVPackfile wv;
        // Damaged content is not a read error, even for an empty file. Only a file that cannot be
        // opened makes Read return false, as missingFile checks.
        QVERIFY(ReadBytes(wv, bytes));
        QVERIFY(!wv.Valid);
        QCOMPARE(wv.Duration, 0.0);
        QCOMPARE(wv.SampleRate, 0);
    }

    void missingFile()
    {
        TWAVPackfile wv;
        QVERIFY(!wv.Read(QDir::temp().filePath("kx-no-such-file.wv")));
        QVERIFY(!wv.Valid);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("apeTitle");
        // A duration of -1 makes realFiles() take the expected value from the manifest and check
        // the bit rate as well.
        QTest::newRow("version 4 block chain") << "wv_click.wv" << -1.0 << "";
        QTest::newRow("version 5 with APEv2 tag") << "wv_lossless_apev2.wv" << -1.0 << "WavPack Tone";
        // The other tool reads the compressed data as PCM; the stream's own count gives
        // 337180 samples, 7.65 s.
        QTest::newRow("version 3 in RIFF") << "wv_v3_lossy.wv" << 337180 / 44100.0 << "";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value(file);
        TWAVPackfile wv;
        QVERIFY(wv.Read(AudioFixture(file)));
        QVERIFY(wv.Valid);
        QCOMPARE(wv.SampleRate, row["sample_rate"].toInt());
        QCOMPARE(wv.Channels, row["channels"].toInt());
        QCOMPARE(wv.Bits, 16);
        // Rows with their own duration skip the bit rate check, since the manifest's figures do
        // not fit them.
        if (duration < 0) {
            duration = row["duration_s"].toDouble();
            // The other tool's bit rate counts the whole file; this one leaves the tags out.
            const double tagBits = wv.APEtag.Exists ? wv.APEtag.Size * 8 : 0;
            // The manifest's rate is in bits per second and the reader's in kbit/s. A 1000-byte
            // tag on an 8 s file adds 1000 bit/s, so leaving it in would exceed the tolerance of
            // 0.5.
            QVERIFY(qAbs(wv.BitRate - (row["bit_rate"].toDouble() - tagBits / duration) / 1000) < 0.5);
        }
        QVERIFY(qAbs(wv.Duration - duration) < 0.0001);
        QTEST(wv.APEtag.Title, "apeTitle");
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        // 100 000 - 128 - 23 bytes of stream in 8 s: 99.849 kbit/s, recorded rounded.
        QByteArray v3 = riff(waveFormat(2, 44100, 16) + chunk("data", oldStream(0, 352800, 23)));
        // Keeps the last 128 bytes free for the ID3v1 block, which makes the whole file 100000
        // bytes.
        v3.resize(100000 - 128, '\x33');
        v3 += ID3v1Block("V1 Title", "", "", "", "", 9, 255);
        QTest::newRow("ID3v1 block and stream values") << v3 << true
                                                       << QStringList { "Title=V1 Title", "Track=9", "Channels=2",
                                                              "SampleRateHZ=44100", "BitRateKBS=100", "DurationSec=8" };
        // Bytes that are not WavPack still count as a successful read. Every value is zero or
        // empty, so the list has no items.
        QTest::newRow("not WavPack") << QByteArray(300, 'x') << true << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        QTEST(FillFromBytes(FillWPA, bytes, result), "items");
        QTEST(result, "result");
    }
};

QTEST_GUILESS_MAIN(TestWAVPack)
#include "tst_kx_tagWAVPack.moc"
