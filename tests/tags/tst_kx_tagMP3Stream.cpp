// tst_kx_tagMP3Stream.cpp: MP3 stream values from built frames and from files ffmpeg makes
#include "kx_testAudio.h"
#include "kx_testMedia.h"
#include "tags/kx_tagMP3Stream.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks duration, bit rate, sample rate and channels of MP3 streams, first on frames built in
// memory and then on files from ffmpeg and fixtures. The built rows cover two ways to a duration:
// from the frame count in a Xing, Info or VBRI header, less the LAME delay and padding, or else
// from the audio bytes and the bit rate. headerFrame() and lameTag() build such a first frame, and
// MpegFrames() supplies the plain ones behind it. The expected values are worked out beside the
// rows.
const QByteArray kStereo("\xFF\xFB\x90\x44", 4); // MPEG-1 Layer III 128 kbit/s 44100 Hz joint stereo
const QByteArray kMono("\xFF\xFB\x90\xC4", 4); // the same in mono
// 144 * 128000 / 44100 is 417.96, cut to whole bytes. Rows that change the header's rates need
// another length.
constexpr int kFrameLength = 417;

// A first frame carrying Marker at Offset after the header, then Body, padded to a whole frame.
QByteArray headerFrame(const QByteArray& Header, int Offset, const QByteArray& Marker, const QByteArray& Body)
{
    // Offset counts from the start of the frame, so the four header bytes come off the filler and
    // Offset must be at least 4.
    QByteArray f = Header + QByteArray(Offset - 4, '\0') + Marker + Body;
    f.resize(kFrameLength, '\0');
    return f;
}

// A LAME tag: encoder name, then the encoder delay and padding as two 12-bit numbers at 21.
QByteArray lameTag(int Delay, int Padding)
{
    QByteArray t = QByteArray("LAME3.100") + QByteArray(12, '\0');
    // For delay 576 (0x240) and padding 792 (0x318) the three bytes are 24, 03 and 18; the middle
    // one holds the low four bits of the first number and the high four of the second.
    t += char(Delay >> 4);
    t += char(((Delay & 0xF) << 4) | (Padding >> 8));
    t += char(Padding & 0xFF);
    return t;
}

} // namespace

// m_dir holds the files that ffmpeg makes and is removed together with the test object. The built
// streams do not need it.
class TestMP3Stream : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void builtStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");

        // 20 frames are 8340 bytes, and at 128 kbit/s that is 0.52125 s.
        const QByteArray cbr = MpegFrames(kStereo, kFrameLength, 20);
        const double cbrSeconds = cbr.size() * 8 / 128000.0;
        QTest::newRow("constant bit rate from the file size") << cbr << true << cbrSeconds << 128 << 44100 << 2;
        // Tags at both ends carry no audio.
        const QByteArray tagged = ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0T", 2)), 0, 4000) + cbr
            + APETag(2000, { { "Title", "Ape" } }) + ID3v1Block("t", "a", "b", "1999", "c", 1, 1);
        QTest::newRow("tags at both ends") << tagged << true << cbrSeconds << 128 << 44100 << 2;
        // The lone header would need another one 417 bytes on, but that place lies inside the
        // first real frame. It is passed over, and the 108 bytes before the stream do not count
        // towards the duration.
        QTest::newRow("junk and a lone header before the stream")
            << QByteArray("junk") + kStereo + QByteArray(100, '\x11') + cbr << true << cbrSeconds << 128 << 44100 << 2;
        // A single frame has no successor to confirm it; ending exactly at the end of the file is
        // accepted instead.
        QTest::newRow("one frame up to the end")
            << MpegFrames(kMono, kFrameLength, 1) << true << kFrameLength * 8 / 128000.0 << 128 << 44100 << 1;

        // The marker sits at 21 in a mono frame and at 36 in a stereo one. Flags 3 say that a
        // frame count and a byte count follow, in that order.
        const QByteArray xingMono = headerFrame(kMono, 21, "Xing", BE32(3) + BE32(1000) + BE32(100000));
        // A frame of this kind holds 1152 samples, so 1000 frames last 26.12 s. With 100000 bytes
        // that makes 30.6 kbit/s, rounded to 31.
        const double xingSeconds = 1000 * 1152 / 44100.0;
        QTest::newRow("Xing, mono, frames and bytes")
            << xingMono + MpegFrames(kMono, kFrameLength, 3) << true << xingSeconds
            << int(std::lround(100000 * 8 / xingSeconds / 1000)) << 44100 << 1;
        // Delay and padding are samples the frames hold beyond the music.
        const QByteArray xingLame
            = headerFrame(kStereo, 36, "Xing", BE32(1) + BE32(384) + lameTag(576, 384 * 1152 - 576 - 441000));
        // 384 frames hold 442368 samples; less 576 and 792 that leaves 441000, or 10 s. Flag 1
        // gives no byte count, so the four frames in the file are used, which makes 1.33 kbit/s,
        // rounded to 1.
        QTest::newRow("Xing frames with a LAME tag, bytes from the file")
            << xingLame + MpegFrames(kStereo, kFrameLength, 3) << true << 10.0
            << int(std::lround(4 * kFrameLength * 8 / 10.0 / 1000)) << 44100 << 2;
        // The duration follows the 441 frames stated, 11.52 s, and not the 20 frames that are
        // really there.
        QTest::newRow("Info header of a constant stream")
            << headerFrame(kStereo, 36, "Info", BE32(3) + BE32(441) + BE32(184000)) + cbr << true
            << 441 * 1152 / 44100.0 << 128 << 44100 << 2;
        // Here the byte count comes before the frame count, the reverse of Xing, after six other
        // bytes. 500 frames last 13.06 s, and 50000 bytes give 31 kbit/s.
        QTest::newRow("VBRI at 36") << headerFrame(kStereo, 36, "VBRI", QByteArray(6, '\0') + BE32(50000) + BE32(500))
                + cbr << true << 500 * 1152 / 44100.0
                                    << int(std::lround(50000 * 8 / (500 * 1152 / 44100.0) / 1000)) << 44100 << 2;
        // Without a count the header is of no use, and the file size decides. The header frame
        // then counts as audio too: 8340 + 417 bytes.
        QTest::newRow("Xing without a frame count: constant")
            << headerFrame(kStereo, 36, "Xing", BE32(0)) + cbr << true << (cbr.size() + kFrameLength) * 8 / 128000.0
            << 128 << 44100 << 2;

        QTest::newRow("no frame") << QByteArray(5000, '\0') << false << 0.0 << 0 << 0 << 0;
        // The distance to the next header is checked: 417 bytes on there is just filler, so
        // nothing is accepted.
        QTest::newRow("header not followed by a frame")
            << kStereo + QByteArray(900, '\x22') << false << 0.0 << 0 << 0 << 0;
        // The tag claims far more bytes than the file has, so the audio would start past the end;
        // the frames right behind the tag header are not looked for.
        QTest::newRow("ID3v2 size past the end")
            << QByteArray("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + cbr << false << 0.0 << 0 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0.0 << 0 << 0 << 0;
    }
    void builtStreams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, duration);
        TMP3Stream s;
        QTEST(ReadBytes(s, bytes), "result");
        // The message shows the duration that was read, since a failed QVERIFY2 does not print the
        // operands.
        QVERIFY2(qAbs(s.Duration - duration) < 1e-9, qPrintable(QString::number(s.Duration)));
        QTEST(int(s.BitRate), "bitRate");
        QTEST(int(s.SampleRate), "sampleRate");
        QTEST(int(s.Channels), "channels");
    }

    // LAME through ffmpeg: the LAME tag makes the duration the one asked for; the rest is
    // compared with ffprobe.
    void filesFromLame_data()
    {
        QTest::addColumn<QStringList>("encoding");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("variable");
        QTest::newRow("VBR stereo 44.1 kHz") << QStringList { "-ac", "2", "-q:a", "4" } << 2.3 << 44100 << 2 << true;
        QTest::newRow("CBR mono 22.05 kHz, Info header")
            << QStringList { "-ac", "1", "-b:a", "32k" } << 1.7 << 22050 << 1 << false;
        QTest::newRow("MPEG 2.5, 8 kHz") << QStringList { "-ac", "1", "-b:a", "16k" } << 3.1 << 8000 << 1 << false;
    }
    void filesFromLame()
    {
        QFETCH(QStringList, encoding);
        QFETCH(double, seconds);
        QFETCH(int, sampleRate);
        QFETCH(bool, variable);
        // The row's name becomes the file name, so row names must be unique and free of characters
        // a file name cannot hold.
        const QString path = m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".mp3"));
        // ffmpeg applies options to the file named after them, so the encoding has to stand before
        // the path.
        QVERIFY(
            MakeMedia(QStringList { "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2").arg(seconds).arg(sampleRate),
                          "-c:a", "libmp3lame" }
                + encoding + QStringList { path }));
        const QJsonObject probe = ProbeMedia(path);
        const QJsonObject audio = ProbeStream(probe, "audio");
        TMP3Stream s;
        QVERIFY(s.Read(path));
        QVERIFY2(qAbs(s.Duration - seconds) < 0.005, qPrintable(QString::number(s.Duration)));
        // ffprobe writes the sample rate as a JSON string but the channel count as a number, hence
        // the two conversions.
        QCOMPARE(int(s.SampleRate), audio.value("sample_rate").toString().toInt());
        QCOMPARE(int(s.Channels), audio.value("channels").toInt());
        QCOMPARE(s.VariableBitRate, variable);
        // A constant stream has its frames' rate; of a variable one ffprobe divides the bytes by
        // the frames' whole length, this reader by the music's.
        const double probeRate = audio.value("bit_rate").toString().toDouble() / 1000
            * (variable ? probe.value("duration").toString().toDouble() / seconds : 1.0);
        // The reader's rate is a whole number of kbit/s, so rounding alone can make a difference.
        QVERIFY2(qAbs(s.BitRate - probeRate) <= 1, qPrintable(QString::number(probeRate)));
    }

    // Without any header the file size gives the duration, as ffprobe estimates it too.
    void fileWithoutHeader()
    {
        const QString path = m_dir.filePath("bare.mp3");
        // The two options turn off the Info frame and the ID3v2 tag, so nothing in the file states
        // a frame count.
        QVERIFY(MakeMedia({ "-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000", "-c:a",
            "libmp3lame", "-b:a", "64k", "-write_xing", "0", "-id3v2_version", "0", path }));
        const QJsonObject probe = ProbeMedia(path);
        TMP3Stream s;
        QVERIFY(s.Read(path));
        QVERIFY(!s.VariableBitRate);
        QCOMPARE(int(s.BitRate), 64);
        QCOMPARE(int(s.SampleRate), 48000);
        // The tolerance is a little more than one frame, which lasts 1152 / 48000 = 0.024 s.
        QVERIFY2(qAbs(s.Duration - probe.value("duration").toString().toDouble()) < 0.03,
            qPrintable(QString::number(s.Duration)));
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        // The fixtures bring in what the built rows do not have: MPEG 2 frames, headers written by
        // other tools, and an extended tag header before the audio.
        QTest::newRow("VBRI") << "mp3_vbri_header.mp3";
        QTest::newRow("Xing from mutagen") << "mp3_vbr_xing_mutagen.mp3";
        QTest::newRow("MPEG 2, 22 kHz") << "mp3_mpeg2_22khz.mp3";
        QTest::newRow("ID3v2.4 with extended header") << "mp3_id3v24_exthdr_utf8.mp3";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value(file);
        TMP3Stream s;
        QVERIFY(s.Read(AudioFixture(file)));
        QCOMPARE(int(s.SampleRate), row["sample_rate"].toInt());
        QCOMPARE(int(s.Channels), row["channels"].toInt());
        // ffprobe counts whole frames; a LAME tag takes the encoder's delay and padding off.
        QVERIFY2(qAbs(s.Duration - row["duration_s"].toDouble()) < 0.06, qPrintable(QString::number(s.Duration)));
    }
};

QTEST_GUILESS_MAIN(TestMP3Stream)
#include "tst_kx_tagMP3Stream.moc"
