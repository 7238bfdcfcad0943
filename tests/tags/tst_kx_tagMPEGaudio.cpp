// tst_kx_tagMPEGaudio.cpp: the MPEG audio frame search and the values derived from it
#include "kx_testAudio.h"
#include "tags/kx_tagAPEtag.h"
#include "tags/kx_tagMPEGaudio.h"
#include <QFileInfo>
#include <QTest>

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no CRC, no padding: 417-byte frames.
const QByteArray kStereo128("\xFF\xFB\x90\x00", 4);
// The top two bits of the fourth byte hold the channel mode, 0 for stereo and 3 for mono (0xC0).
// Rate and frame length stay those of kStereo128, but the smaller mono side info moves a Xing
// marker from offset 36 (4 + 32) to 21 (4 + 17).
const QByteArray kMono128("\xFF\xFB\x90\xC0", 4);
// 144 * 128000 / 44100 is 417.96, cut down to whole bytes. MpegFrames must get the length that its
// header implies, or the next header is not where the search expects it.
constexpr int kLength128 = 417;

// The length is passed explicitly because many headers contain zero bytes, where the constructor
// without a length would stop. Bytes must point to at least four bytes.
QByteArray header(const char* Bytes)
{
    return QByteArray(Bytes, 4);
}

// A VBR stream: a first frame carrying a Xing or VBRI header at Offset, then plain frames.
QByteArray vbrStream(const QByteArray& Header, int Offset, const QByteArray& Marker, int Frames, int Bytes,
    const QByteArray& Vendor = {})
{
    // The stream really has 20 frames and 8340 bytes. Frames and Bytes are only written into the
    // VBR header, so expectations that differ from 20 frames show that the declared values were
    // used.
    QByteArray s = MpegFrames(Header, kLength128, 20);
    // Both VBR headers store their numbers with the high byte first: 417000 becomes 00 06 5C E8.
    const auto be = [](int v) {
        const char b[4] = { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
        return QByteArray(b, 4);
    };
    if (Marker == "Xing") {
        // Marker, flags and two counts are 16 bytes and replace 16, so the frames behind keep
        // their places. A replacement of another length would shift each later header.
        s.replace(Offset, 16, "Xing" + be(15) + be(Frames) + be(Bytes));
        // The first 120 bytes of a Xing header are the 16 above, a 100-byte seek table and a
        // 4-byte quality value; the encoder's name follows. With the default empty Vendor this
        // replaces nothing.
        s.replace(Offset + 120, Vendor.size(), Vendor);
    } else {
        // VBRI holds the byte count before the frame count, the reverse of Xing. 4 + 6 + 4 + 4
        // makes the 18 bytes replaced. Any Marker other than "Xing" ends up here.
        s.replace(Offset, 18, "VBRI" + QByteArray(6, '\0') + be(Bytes) + be(Frames));
    }
    return s;
}

} // namespace

// Feeds built streams through ReadBytes into a fresh TMPEGaudio for each row and compares what the
// reader derives from them; realFiles does the same with audio files listed in a manifest. Each
// _data slot supplies the rows for the slot of the same name, so its column names and types must
// match the QFETCH calls there.
class TestMPEGaudio : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameSearch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("size");

        const QByteArray stream = MpegFrames(kStereo128, kLength128, 20);
        QTest::newRow("header at 0") << stream << true << 0 << kLength128;
        // The header at 0 calls for another one at 417, but the real stream starts at 5 and has
        // its headers at 5, 422 and so on. The lone header must be passed over.
        QTest::newRow("header without successor skipped") << kStereo128 + '\0' + stream << true << 5 << kLength128;
        QTest::newRow("padding adds a byte") << MpegFrames(header("\xFF\xFB\x92\x00"), 418, 20) << true << 0 << 418;
        // From here to the emphasis row each header has one field with a value that gives no
        // usable frame, while the spacing stays regular. The rows therefore test the check of that
        // field and not the search for a successor.
        QTest::newRow("free format") << MpegFrames(header("\xFF\xFB\x00\x00"), kLength128, 20) << false << 0 << 0;
        QTest::newRow("bit-rate index 15") << MpegFrames(header("\xFF\xFB\xF0\x00"), kLength128, 20) << false << 0 << 0;
        QTest::newRow("sample-rate index 3")
            << MpegFrames(header("\xFF\xFB\x9C\x00"), kLength128, 20) << false << 0 << 0;
        QTest::newRow("reserved version") << MpegFrames(header("\xFF\xEB\x90\x00"), kLength128, 20) << false << 0 << 0;
        QTest::newRow("reserved layer") << MpegFrames(header("\xFF\xF9\x90\x00"), kLength128, 20) << false << 0 << 0;
        QTest::newRow("emphasis 2") << MpegFrames(header("\xFF\xFB\x90\x02"), kLength128, 20) << false << 0 << 0;
        // Positions 0 to 1729 are tried, so 1729 zeros put the header on the last of them and one
        // more zero puts it out of reach.
        QTest::newRow("last of 1730 positions") << QByteArray(1729, '\0') + stream << true << 1729 << kLength128;
        // The total is 1730 + 8340 + 20000 = 30070 bytes, so the middle lies at 15035, in the
        // zeros behind the stream's end at 10070. Neither window sees a header.
        QTest::newRow("beyond 1730 positions and the middle")
            << QByteArray(1730, '\0') + stream + QByteArray(20000, '\0') << false << 0 << 0;
        // Not in the first window, so the middle window at (length - ID3v2 size) / 2 finds it.
        QTest::newRow("found in the middle window")
            << QByteArray(10000, '\0') + stream.left(3000) + QByteArray(7000, '\0') << true << 0 << kLength128;
        // Layer I frames are whole 4-byte slots: 12 * 384000 / 44100 = 104 slots, 416 bytes.
        QTest::newRow("MPEG-1 Layer I") << MpegFrames(header("\xFF\xFF\xC0\x00"), 416, 20) << true << 0 << 416;
        // Layer II has 1152 samples per frame at every sample rate: 144 * 160000 / 24000.
        QTest::newRow("MPEG-2 Layer II") << MpegFrames(header("\xFF\xF5\xE4\x00"), 960, 10) << true << 0 << 960;
        // A Layer III frame of the lower versions has 576 samples, so the factor is 576 / 8 = 72
        // where 1152 samples give 144.
        QTest::newRow("MPEG-2.5 Layer III 8 kHz")
            << MpegFrames(header("\xFF\xE3\x38\xC0"), 72 * 24000 / 8000, 40) << true << 0 << 216;
        // Each position shows the sync bits here, but also bit-rate index 15 and sample-rate index
        // 3, so none may be accepted.
        QTest::newRow("random bytes") << QByteArray(5000, '\xFF') << false << 0 << 0;
    }
    void frameSearch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, found);
        QFETCH(int, position);
        QFETCH(int, size);
        TMPEGaudio mpeg;
        // Read reports whether the data could be read, not whether a frame was found: the rows
        // without a frame expect true here as well.
        QVERIFY(ReadBytes(mpeg, bytes));
        QCOMPARE(mpeg.Frame.Found, found);
        // In the row for the middle window the stream starts at byte 10000 of 20000 and 0 is
        // expected: the position counts from the start of the window, not of the file.
        QCOMPARE(mpeg.Frame.Position, position);
        QCOMPARE(int(mpeg.Frame.Size), size);
    }

    void notFoundResetsEverything()
    {
        TMPEGaudio mpeg;
        // The ID3v2 tag in front is well formed. Without an MPEG frame behind it, its values are
        // expected to be cleared too.
        QVERIFY(ReadBytes(mpeg, ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0T", 2))) + QByteArray(5000, '\0')));
        QVERIFY(!mpeg.Frame.Found);
        QVERIFY(!mpeg.ID3v2.Exists);
        QCOMPARE(QStringList({ mpeg.LayerName(), mpeg.VersionName(), mpeg.ChannelModeName(), mpeg.EmphasisName(),
                     mpeg.EncoderName() }),
            QStringList({ "Layer ?", "MPEG ?", "Unknown", "Unknown", "Unknown" }));
        // With no frame there is no sample rate or bit rate to divide by, so the derived values
        // must come out as 0.
        QCOMPARE(mpeg.SampleRate(), 0);
        QCOMPARE(mpeg.BitRate(), 0);
        QCOMPARE(mpeg.FrameCount(), 0);
        QCOMPARE(mpeg.Duration(), 0.0);
        QVERIFY(!mpeg.Read(QStringLiteral("/nonexistent/a.mp3")));
        QVERIFY(!ReadBytes(mpeg, QByteArray(100, '\0'))); // too short for the ID3v1 reader
    }

    void streamValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("encoder");

        // 2398 * 417 is 999966 bytes; 34 zeros fill up to a round million. At 128 kbit/s that is
        // 8000000 / 128000 = 62.5 s, and the zeros are too few to make another frame.
        QByteArray million = MpegFrames(kStereo128, kLength128, 2398);
        million.resize(1000000, '\0');
        QTest::newRow("CBR 1 000 000 bytes") << million << 128 << 2398 << 62.5 << "Blade";
        // A tag at the start moves the search; the stream length leaves it out.
        const QByteArray tag = ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0T", 2)), 0, 4000 - 21);
        QTest::newRow("after a 4000-byte ID3v2 tag") << tag + million << 128 << 2398 << 62.5 << "Blade";
        QTest::newRow("Xing stereo at 36")
            << vbrStream(kStereo128, 36, "Xing", 1000, 417000) << 128 << 1000 << 1000 * 1152 / 44100.0 << "Xing";
        // 334000 bytes in 26.12 s are 102.3 kbit/s, given as 102 although the frame header says
        // 128. The vendor text takes the place of the plain "Xing" name.
        QTest::newRow("Xing mono at 21") << vbrStream(kMono128, 21, "Xing", 1000, 334000, "LAME3.97") << 102 << 1000
                                         << 1000 * 1152 / 44100.0 << "LAME 3.97";
        // 400 bytes a frame make 122.5 kbit/s: halves go to the even neighbour.
        QTest::newRow("VBR rate half to even")
            << vbrStream(kStereo128, 36, "Xing", 10, 4000) << 122 << 10 << 10 * 1152 / 44100.0 << "Xing";
        QTest::newRow("Xing GOGO vendor")
            << vbrStream(kStereo128, 36, "Xing", 10, 4170, "GOGO") << 128 << 10 << 10 * 1152 / 44100.0 << "GoGo";
        // 417000 bytes over 2000 frames are 208.5 bytes a frame, about 63.9 kbit/s, so 64 comes
        // from the VBRI counts and not from the frame header.
        QTest::newRow("VBRI at 36") << vbrStream(kStereo128, 36, "VBRI", 2000, 417000) << 64 << 2000
                                    << 2000 * 1152 / 44100.0 << "FhG";
        // In a stereo frame a marker at the mono offset is no VBR header: a CBR stream of 20 frames.
        QTest::newRow("Xing at the wrong offset")
            << vbrStream(kStereo128, 21, "Xing", 1000, 417000) << 128 << 20 << 20 * 417 * 8 / 128000.0 << "Blade";
        // A count of zero is still reported as the frame count and the encoder stays "Xing", but
        // rate and duration come from the constant-rate formulas, which avoids a division by zero.
        QTest::newRow("Xing with zero frames")
            << vbrStream(kStereo128, 36, "Xing", 0, 0) << 128 << 0 << 20 * 417 * 8 / 128000.0 << "Xing";
        QByteArray lame = MpegFrames(kStereo128, kLength128, 20);
        // Byte 8040 lies 117 bytes into the last frame, which starts at 7923, so the text
        // overwrites no frame header.
        lame.replace(lame.size() - 300, 8, "LAME3.90");
        QTest::newRow("LAME in the tail") << lame << 128 << 20 << 20 * 417 * 8 / 128000.0 << "LAME 3.90";
        QByteArray gogo = MpegFrames(kStereo128, kLength128, 20);
        gogo.replace(gogo.size() - 300, 4, "GOGO");
        QTest::newRow("GOGO in the tail") << gogo << 128 << 20 << 20 * 417 * 8 / 128000.0 << "GoGo";
        // The tail window ends before an ID3v1 block, whose bytes still count in the length.
        QByteArray tagged = lame + ID3v1Block("t", "", "", "", "", 0, 0);
        QTest::newRow("LAME before ID3v1") << tagged << 128 << 20 << (20 * 417 + 128) * 8 / 128000.0 << "LAME 3.90";
        // Shorter than the tail window: read as far as it goes.
        QTest::newRow("short CBR file") << MpegFrames(kStereo128, kLength128, 3) << 128 << 3 << 3 * 417 * 8 / 128000.0
                                        << "Blade";
    }
    void streamValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bitRate);
        QFETCH(int, frames);
        QFETCH(double, duration);
        QFETCH(QString, encoder);
        TMPEGaudio mpeg;
        QVERIFY(ReadBytes(mpeg, bytes));
        QVERIFY(mpeg.Frame.Found);
        QCOMPARE(int(mpeg.BitRate()), bitRate);
        QCOMPARE(mpeg.FrameCount(), frames);
        QCOMPARE(mpeg.Duration(), duration);
        QCOMPARE(mpeg.EncoderName(), encoder);
    }

    void constantRateEncoderGuess_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("sideInfo");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("joint stereo") << header("\xFF\xFB\x90\x40") << true << "FhG";
        QTest::newRow("original and CRC") << header("\xFF\xFA\x90\x44") << true << "LAME";
        QTest::newRow("stereo up to 160 kbit/s") << header("\xFF\xFB\x90\x00") << true << "Blade";
        QTest::newRow("stereo above 160 kbit/s") << header("\xFF\xFB\xB0\x00") << true << "FhG";
        QTest::newRow("copyright and original, no CRC") << header("\xFF\xFB\x90\x4C") << true << "Xing";
        // Joint stereo alone would give "FhG", as in the first row; the original bit together with
        // zeroed side info turns it into "Xing".
        QTest::newRow("empty side info and original") << header("\xFF\xFB\x90\x44") << false << "Xing";
        QTest::newRow("dual channel with CRC") << header("\xFF\xFA\x90\x80") << true << "Shine";
    }
    void constantRateEncoderGuess()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, sideInfo);
        QFETCH(QString, encoder);
        QByteArray frame = header + (sideInfo ? QByteArray(6, '\x55') : QByteArray(6, '\0'));
        TMPEGaudio mpeg;
        // Only the 0xB0 header has another rate, 192 kbit/s, and so needs frames of 626 bytes;
        // with 417 its successor would not be found.
        const int length = header[2] == '\xB0' ? 144 * 192000 / 44100 : kLength128;
        QVERIFY(ReadBytes(mpeg, MpegFrames(frame, length, 20)));
        QVERIFY(mpeg.Frame.Found);
        QCOMPARE(mpeg.EncoderName(), encoder);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        const auto manifest = AudioManifest();
        for (const QString& f : manifest.keys())
            if (f.startsWith("mp1") || f.startsWith("mp2") || f.startsWith("mp3"))
                QTest::newRow(qPrintable(f)) << f;
        // Without a manifest one row with an empty name lets realFiles run and report the skip.
        if (manifest.isEmpty())
            QTest::newRow("absent") << QString();
    }
    // Against what another tool read. Where the formulas count bytes that are not sound (an
    // ID3v1 block, an APE tag, a first frame that only holds an encoder header), the duration
    // may be longer by those; the other tool's bit rate is sometimes the file's size over its
    // duration, tags included.
    void realFiles()
    {
        QFETCH(QString, file);
        if (file.isEmpty())
            QSKIP("shared fixtures absent");
        const auto row = AudioManifest().value(file);
        const QString path = AudioFixture(file);
        TMPEGaudio mpeg;
        QVERIFY(mpeg.Read(path));
        QVERIFY(mpeg.Frame.Found);
        QCOMPARE(QString::number(mpeg.SampleRate()), row["sample_rate"]);
        // Joint stereo and dual channel have two channels as well, so anything but "Mono" counts
        // as 2.
        QCOMPARE(mpeg.ChannelModeName() == "Mono" ? "1" : "2", row["channels"]);

        TAPEtag ape;
        QVERIFY(ape.Read(path));
        // Size * SampleRate / 144 is the bit rate of a 1152-sample frame: 417 * 44100 / 144 =
        // 127706 bit/s. An ID3v1 block alone then adds 1024 / 127706, about 0.008 s.
        const double tagSeconds = ((mpeg.ID3v1.Exists ? 128 : 0) + (ape.Exists ? ape.Size : 0)) * 8.0
            / (mpeg.Frame.Size * mpeg.SampleRate() / 144.0);
        const int samples = mpeg.LayerName() == "Layer I"                        ? 384
            : (mpeg.LayerName() == "Layer II" || mpeg.VersionName() == "MPEG 1") ? 1152
                                                                                 : 576;
        const double expected = row["duration_s"].toDouble();
        // One frame is allowed on top of the tags, 1152 / 44100 = 0.026 s, plus a millisecond for
        // rounding. The duration may exceed the expected one by all of this but fall short by only
        // the millisecond.
        const double slack = tagSeconds + double(samples) / mpeg.SampleRate() + 1e-3;
        QVERIFY2(mpeg.Duration() >= expected - 1e-3 && mpeg.Duration() <= expected + slack,
            qPrintable(QStringLiteral("%1 s against %2 s").arg(mpeg.Duration()).arg(expected)));

        const double otherRate = row["bit_rate"].toDouble();
        const double sizeRate = QFileInfo(path).size() * 8 / expected;
        // BitRate is in whole kbit/s, hence the tolerance of 1000 bit/s. The second test accepts a
        // row whose listed rate is merely file size over duration.
        QVERIFY2(qAbs(mpeg.BitRate() * 1000 - otherRate) <= 1000 || qAbs(sizeRate - otherRate) < 1,
            qPrintable(QStringLiteral("%1 kbit/s against %2 bit/s").arg(mpeg.BitRate()).arg(otherRate)));
    }
};

QTEST_GUILESS_MAIN(TestMPEGaudio)
#include "tst_kx_tagMPEGaudio.moc"
