// tst_kx_tagFLAC.cpp: the FLAC reader on built STREAMINFO blocks, damaged files and real files
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagFLAC.h"
#include <QDir>
#include <QLocale>
#include <QTest>

namespace {

// "fLaC", a STREAMINFO block header and the block with the given stream values.
QByteArray flac(uint32_t SampleRate, int Channels, int Bits, uint64_t Samples)
{
    // The explicit length keeps the zero bytes. The header says type 0, not the last block, and
    // 0x22 = 34 bytes, which is what the lines below add up to: 10 + 4 + 4 + 16.
    QByteArray f("fLaC\x00\x00\x00\x22", 8);
    f += QByteArray(10, '\x10'); // block and frame sizes
    // The rate takes 20 bits across three bytes: 44100 is 0x0AC44, stored as 0A, C4 and the high
    // half of the next byte.
    f += char(SampleRate >> 12);
    f += char(SampleRate >> 4);
    // Channels and bits are stored less one. The five bits of the sample size straddle two bytes:
    // for 16 bits the value 15 puts 0 here and F in the high half of the next byte.
    f += char(((SampleRate & 0xF) << 4) | ((Channels - 1) << 1) | ((Bits - 1) >> 4));
    f += char((((Bits - 1) & 0xF) << 4) | ((Samples >> 32) & 0xF));
    for (int shift = 24; shift >= 0; shift -= 8)
        f += char(Samples >> shift);
    f += QByteArray(16, '\x5A'); // checksum
    return f;
}

} // namespace

// Tests the reader on its own through streamInfo(), resetAndMissingFile() and realFiles(), then
// the handler built on it through handlerRecords(). The built cases need no fixtures; realFiles()
// skips itself without them.
class TestFLAC : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Number texts must not depend on the machine's locale, since the handler rows compare strings
    // such as "SampleRateHZ=44100".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void streamInfo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<double>("duration");

        QTest::newRow("44.1 kHz stereo 16 bits")
            << flac(44100, 2, 16, 441000) << true << 44100 << 2 << 16 << qint64(441000) << 10.0;
        // Eight channels and 32 bits fill their fields with ones (7 and 31), so a wrong shift or
        // mask would spill into a neighbour.
        QTest::newRow("largest fields") << flac(655350, 8, 32, 655350) << true << 655350 << 8 << 32 << qint64(655350)
                                        << 1.0;
        // 2^32 + 96000 samples at 96 kHz: the top bits of the 36-bit count matter.
        QTest::newRow("sample count above 32 bits")
            << flac(96000, 6, 24, (1ull << 32) + 96000) << true << 96000 << 6 << 24 << qint64((1ll << 32) + 96000)
            << ((1ll << 32) + 96000) / 96000.0;
        // Reading succeeds because the marker is there; Valid() is a separate question and needs a
        // duration above zero.
        QTest::newRow("no samples: not valid, no duration")
            << flac(44100, 2, 16, 0) << true << 44100 << 2 << 16 << qint64(0) << 0.0;
        // The duration must come out as 0 instead of a division by the zero rate.
        QTest::newRow("zero sample rate: not valid") << flac(0, 1, 8, 100) << true << 0 << 1 << 8 << qint64(100) << 0.0;
        // Zero fields decode to one channel and one bit because both are stored less one.
        QTest::newRow("cut after the marker: zeros") << QByteArray("fLaC") << true << 0 << 1 << 1 << qint64(0) << 0.0;
        // The marker has to be at the very first byte; the reader does not search behind a leading
        // tag.
        QTest::newRow("tag before the marker")
            << QByteArray("ID3\x03").append(flac(44100, 2, 16, 441000)) << false << 0 << 0 << 0 << qint64(0) << 0.0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << qint64(0) << 0.0;
        QTest::newRow("random") << QByteArray(300, char(0xC3)) << false << 0 << 0 << 0 << qint64(0) << 0.0;
    }
    void streamInfo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, samples);
        QFETCH(double, duration);
        TFLACfile f;
        QTEST(ReadBytes(f, bytes), "result");
        QTEST(int(f.SampleRate), "sampleRate");
        QTEST(int(f.Channels), "channels");
        QTEST(int(f.BitsPerSample), "bits");
        QCOMPARE(qint64(f.Samples), samples);
        // No column for validity is needed: a stream counts as valid exactly when its duration is
        // positive.
        QCOMPARE(f.Valid(), duration > 0);
        QVERIFY(qAbs(f.Duration() - duration) < 1e-9);
        // The size is expected in the rejected rows too, so it is set before the content is
        // judged.
        QCOMPARE(f.FileSize, qint64(bytes.size()));
    }

    void resetAndMissingFile()
    {
        TFLACfile f;
        QVERIFY(ReadBytes(f, flac(44100, 2, 16, 441000)));
        QVERIFY(f.Valid());
        // Unlike rejected content, a file that cannot be opened leaves FileSize at 0, and the
        // values of the earlier good read must be gone.
        QVERIFY(!f.Read(QDir::temp().filePath("kx-no-such-file.flac")));
        QVERIFY(!f.Valid());
        QCOMPARE(f.FileSize, 0);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("no tags") << "flac_no_tags.flac";
        QTest::newRow("taglib, vendor only") << "flac_no_tags_taglib.flac";
        QTest::newRow("Vorbis comments") << "flac_tagged.flac";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value(file);
        TFLACfile f;
        QVERIFY(f.Read(AudioFixture(file)));
        QVERIFY(f.Valid());
        QVERIFY(qAbs(f.Duration() - row["duration_s"].toDouble()) < 0.000001);
        QCOMPARE(f.SampleRate, row["sample_rate"].toInt());
        QCOMPARE(int(f.Channels), row["channels"].toInt());
        QCOMPARE(int(f.BitsPerSample), 16);
        QCOMPARE(f.Artist, row["artist"]);
        QCOMPARE(f.Title, row["title"]);
        QCOMPARE(f.Album, row["album"]);
        QCOMPARE(f.Date, row["date"]);
        QCOMPARE(f.Genre, row["genre"]);
        QCOMPARE(f.Comment, row["comment"]);
        // Track 0 means no track, which the manifest holds as an empty text.
        QCOMPARE(f.Track ? QString::number(f.Track) : QString(), row["track"]);
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        const QByteArray stream = flac(44100, 2, 16, 441000);
        // A vendor text, a count and three entries, each with a little-endian length in front. The
        // lower-case key and the "3/9" form must still give Track=3.
        const QByteArray comments
            = LE32(5) + "vendo" + LE32(3) + LE32(7) + "TITLE=x" + LE32(15) + "tracknumber=3/9" + LE32(8) + "ARTIST=y";
        // 0x84 is the last-block flag 0x80 plus type 4. The comments take 55 bytes, so their size
        // fits the lowest of the three length bytes; it must stay below 256 for this to hold.
        const QByteArray commentBlock = QByteArray("\x84\0\0", 3) + char(comments.size()) + comments;
        const QStringList streamItems { "Channels=2", "SampleRateHZ=44100", "BitsPerSample=16", "Samples=441000",
            "DurationSec=10" };
        // The order is the handler's own: Artist comes before Title although the block holds them
        // the other way round, and Vendor follows the stream values.
        QTest::newRow("comments after the stream information")
            << stream + commentBlock << true
            << QStringList { "Artist=y", "Title=x", "Track=3" } + streamItems + QStringList { "Vendor=vendo" };
        // Type 1 with length 3, then its three bytes; the walk has to step over 7 bytes in all to
        // reach the comments.
        QTest::newRow("comments after a padding block")
            << stream + QByteArray("\x01\0\0\x03\0\0\0", 7) + commentBlock << true
            << QStringList { "Artist=y", "Title=x", "Track=3" } + streamItems + QStringList { "Vendor=vendo" };
        // Blocks after the last one are not metadata; a length past the end ends the walk.
        QTest::newRow("comment block after the last block")
            << stream + QByteArray("\x81\0\0\0", 4) + commentBlock << true << streamItems;
        // The length claims 16777215 bytes. The comment block behind it is not reached, but the
        // stream values already read are kept.
        QTest::newRow("block length past the end")
            << stream + QByteArray("\x01\xFF\xFF\xFF", 4) + commentBlock << true << streamItems;
        // The block length 0x18 = 24 is true: 9 for the vendor, 4 for the count and 11 for one
        // entry. The count claims 4294967295 entries, so the block's end has to stop the loop,
        // with the title kept.
        QTest::newRow("comment count past the end")
            << stream + QByteArray("\x84\0\0\x18", 4) + LE32(5) + "vendo" + LE32(0xFFFFFFFF) + LE32(7) + "TITLE=x"
            << true << QStringList { "Title=x" } + streamItems + QStringList { "Vendor=vendo" };
        QTest::newRow("not FLAC") << QByteArray(100, 'x') << false << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        // The call also sets result, so this check has to come before the one on result.
        QTEST(FillFromBytes(FillFLAC, bytes, result), "items");
        QTEST(result, "result");
    }
};

QTEST_GUILESS_MAIN(TestFLAC)
#include "tst_kx_tagFLAC.moc"
