// tst_kx_mediaContainer.cpp: video and audio containers that ffmpeg makes, read against what
// ffprobe reports of them, and damaged or hostile containers
#include "handlers/kx_unit_TagFill.h"
#include "kx_testMedia.h"
#include "media/kx_mediaContainer.h"
#include "model/kx_unit_TagClasses.h"
#include <QFile>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Two generated ffmpeg inputs, so no sample files are needed: one second of 160x120 video at 25
// frames per second and one second of a 440 Hz tone at 48000 Hz. Each test appends its codecs and
// the output path.
const QStringList kSources { "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
    "sine=frequency=440:duration=1:sample_rate=48000" };

// ffprobe writes values such as duration and bit_rate as JSON strings, hence the way through
// toString. A missing key becomes an empty string and so 0, which callers use as "not reported".
double probeNumber(const QJsonObject& Object, const QString& Key)
{
    return Object.value(Key).toString().toDouble();
}

// ffprobe gives frame rates as fractions: "25/1" becomes 25 and "30000/1001" about 29.97. A zero
// or missing denominator, as in "0/0", gives 0 instead of a division by zero.
double frameRate(const QString& Ratio)
{
    const double denominator = Ratio.section(u'/', 1, 1).toDouble();
    return denominator > 0 ? Ratio.section(u'/', 0, 0).toDouble() / denominator : 0;
}

// Finds the first "Key=value" item. The anchor keeps a key from matching at the end of a longer
// one, and only the first equals sign separates, so "Title=a=b" gives "a=b". A missing item gives
// an empty string, the same as an item without a value. Key goes into the pattern unescaped, so it
// must hold no special characters.
QString tagValue(const TTagInfo& Tags, const QString& Key)
{
    return Tags.Items.filter(QRegularExpression(QStringLiteral("^%1=").arg(Key))).value(0).section(u'=', 1);
}

} // namespace

// The well-formed clips are made by ffmpeg and ffprobe supplies most of the expected numbers, so
// the reader is measured against an independent one. The same files then go through FillVideo or
// FillContainerAudio to check the tag texts. Damaged containers are built from bytes or by cutting
// a good file. All files share one temporary folder that lasts as long as the test object.
class TestMediaContainer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Replaces a file of the same name, so rows can reuse one. Failure ends the whole run through
    // qFatal, because QVERIFY leaves by a plain return and cannot be used in a function that
    // returns a value. The file is closed on return, before any reader opens it.
    QString write(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = m_dir.filePath(Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Runs before the first test, so number formatting that uses the default locale does not vary
    // with the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The file extension makes ffmpeg choose the container, and the codec options fill it. The
    // last two columns are the names the reader should report, not ffmpeg's encoder names: libx264
    // is expected as "AVC". An empty audio name stands for a clip without sound.
    void videos_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::newRow("MP4") << "clip.mp4" << QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" }
                             << "AVC"
                             << "AAC";
        // The -an option drops the tone that kSources always supplies, so this row covers a video
        // with no audio stream.
        QTest::newRow("M4V, no sound") << "clip.m4v" << QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-an" }
                                       << "AVC"
                                       << "";
        QTest::newRow("MOV") << "clip.mov" << QStringList { "-c:v", "mpeg4", "-c:a", "pcm_s16le" } << "MPEG-4 Visual"
                             << "PCM";
        QTest::newRow("MKV") << "clip.mkv" << QStringList { "-c:v", "mpeg4", "-c:a", "flac" } << "MPEG-4 Visual"
                             << "FLAC";
        QTest::newRow("WebM") << "clip.webm"
                              << QStringList { "-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libopus" } << "VP8"
                              << "Opus";
        QTest::newRow("AVI") << "clip.avi" << QStringList { "-c:v", "mpeg4", "-c:a", "libmp3lame" } << "MPEG-4 Visual"
                             << "MPEG Audio";
        QTest::newRow("MPEG-PS") << "clip.mpg" << QStringList { "-c:v", "mpeg1video", "-c:a", "mp2" } << "MPEG Video"
                                 << "MPEG Audio";
        QTest::newRow("MPEG-TS") << "clip.ts" << QStringList { "-c:v", "mpeg2video", "-c:a", "mp2" } << "MPEG Video"
                                 << "MPEG Audio";
        QTest::newRow("WMV") << "clip.wmv" << QStringList { "-c:v", "wmv2", "-c:a", "wmav2" } << "WMV2"
                             << "WMA";
    }
    void videos()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        QFETCH(QString, audioCodec);
        const QString path = m_dir.filePath(name);
        // The output path comes last because ffmpeg applies the options before it to that output.
        QVERIFY(MakeMedia(kSources + codecs
            + QStringList { "-metadata", "title=Clip Title", "-metadata", "artist=Clip Artist", path }));
        const QJsonObject probe = ProbeMedia(path);
        const QJsonObject video = ProbeStream(probe, "video");
        const QJsonObject audio = ProbeStream(probe, "audio");
        QVERIFY(!video.isEmpty());

        TMediaContainer media;
        QVERIFY(media.Read(path));
        QVERIFY(media.HasVideo);
        QCOMPARE(media.Width, video.value("width").toInt());
        QCOMPARE(media.Height, video.value("height").toInt());
        QVERIFY(qAbs(media.FrameRate - frameRate(video.value("avg_frame_rate").toString())) < 0.01);
        // QTEST takes the expected value straight from the named column, which is why videoCodec
        // is not fetched above.
        QTEST(media.VideoCodec, "videoCodec");
        QCOMPARE(media.AudioCodec, audioCodec);
        // Without sound the probe's audio object is empty, so the next two checks expect a sample
        // rate and channel count of 0.
        QCOMPARE(media.HasAudio, !audio.isEmpty());
        QCOMPARE(media.SampleRate, int(probeNumber(audio, "sample_rate")));
        QCOMPARE(media.Channels, audio.value("channels").toInt());
        // Containers round their time stamps differently: a frame or two apart.
        QVERIFY2(
            qAbs(media.Duration - probeNumber(probe, "duration")) < 0.1, qPrintable(QString::number(media.Duration)));
        // ffprobe counts bits per second and the reader thousands of them. The tolerance is
        // relative: at 200 kbit/s the reader may be off by less than 30.
        const double probeRate = probeNumber(probe, "bit_rate") / 1000;
        QVERIFY2(qAbs(media.BitRate - probeRate) < probeRate * 0.15, qPrintable(QString::number(media.BitRate)));

        // The handler's keys; AVI and MPEG streams carry no title tags.
        TTagInfo tags(nullptr);
        // FillVideo gets only the path, so its tags come from a read of its own and are compared
        // with the values found above.
        QVERIFY(FillVideo(path, tags));
        QCOMPARE(tagValue(tags, "Width"), QString::number(media.Width));
        QCOMPARE(tagValue(tags, "Height"), QString::number(media.Height));
        QCOMPARE(tagValue(tags, "FrameRate"), QStringLiteral("25"));
        QCOMPARE(tagValue(tags, "VideoCodec"), media.VideoCodec);
        QCOMPARE(tagValue(tags, "AudioCodec"), audioCodec);
        // QCOMPARE allows doubles only a tiny relative difference, so the tag text must not round
        // away digits that media.Duration holds.
        QCOMPARE(tagValue(tags, "DurationSec").toDouble(), media.Duration);
        QCOMPARE(tagValue(tags, "BitRateKBS"), QString::number(media.BitRate));
        // The expected title is what ffprobe finds and not the constant given to ffmpeg. Where the
        // container kept no title both sides are empty, and the artist check is skipped.
        const QString title = ProbeMedia(path).value("tags").toObject().value("title").toString();
        QCOMPARE(tagValue(tags, "Title"), title);
        if (!title.isEmpty())
            QCOMPARE(tagValue(tags, "Artist"), QStringLiteral("Clip Artist"));
    }

    // The sample rate column drives both the generated tone and the expected tag. The two M4A rows
    // share a file name, so the codec has to come from the content.
    void audio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("M4A, AAC") << "song.m4a" << QStringList { "-c:a", "aac" } << "AAC" << 44100;
        QTest::newRow("M4A, ALAC") << "song.m4a" << QStringList { "-c:a", "alac" } << "ALAC" << 44100;
        QTest::newRow("Opus") << "song.opus" << QStringList { "-c:a", "libopus" } << "Opus" << 48000;
        // Without -write_id3v2 ffmpeg leaves ID3 tags out of an AIFF file, and the checks for
        // album, year and the rest would have nothing to find.
        QTest::newRow("AIFF") << "song.aiff" << QStringList { "-c:a", "pcm_s16be", "-write_id3v2", "1" } << "PCM"
                              << 22050;
    }
    void audio()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codec);
        QFETCH(int, sampleRate);
        const QString path = m_dir.filePath(name);
        // The generated tone has one channel; -ac 2 turns it into stereo. The length of 1.5
        // seconds shows whether fractions of a second survive.
        QVERIFY(
            MakeMedia(QStringList { "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=440:duration=1.5:sample_rate=%1").arg(sampleRate), "-ac", "2" }
                + codec
                + QStringList { "-metadata", "title=Song Title", "-metadata", "artist=Song Artist", "-metadata",
                    "album=Song Album", "-metadata", "date=2021", "-metadata", "genre=Folk", "-metadata", "track=4",
                    path }));
        const QJsonObject probe = ProbeMedia(path);
        const QJsonObject audio = ProbeStream(probe, "audio");

        TTagInfo tags(nullptr);
        QVERIFY(FillContainerAudio(path, tags));
        QCOMPARE(tagValue(tags, "Title"), QStringLiteral("Song Title"));
        QCOMPARE(tagValue(tags, "Artist"), QStringLiteral("Song Artist"));
        QCOMPARE(tagValue(tags, "Album"), QStringLiteral("Song Album"));
        QCOMPARE(tagValue(tags, "Year"), QStringLiteral("2021"));
        QCOMPARE(tagValue(tags, "Genre"), QStringLiteral("Folk"));
        QCOMPARE(tagValue(tags, "Track"), QStringLiteral("4"));
        QTEST(tagValue(tags, "AudioCodec"), "audioCodec");
        QCOMPARE(tagValue(tags, "SampleRateHZ"), QString::number(sampleRate));
        QCOMPARE(tagValue(tags, "Channels"), QString::number(audio.value("channels").toInt()));
        // Encoders may pad the sound to whole frames, so up to 50 ms of difference is accepted.
        QVERIFY2(
            qAbs(tagValue(tags, "DurationSec").toDouble() - 1.5) < 0.05, qPrintable(tagValue(tags, "DurationSec")));
        // An Ogg stream has no rate of its own in ffprobe's eyes: the file's then.
        double probeRate = probeNumber(audio, "bit_rate") / 1000;
        // A missing bit_rate arrives here as 0 from probeNumber.
        if (probeRate <= 0)
            probeRate = probeNumber(probe, "bit_rate") / 1000;
        QVERIFY2(qAbs(tagValue(tags, "BitRateKBS").toDouble() - probeRate) < probeRate * 0.15,
            qPrintable(tagValue(tags, "BitRateKBS")));
    }

    // Each returns, with false or with what the intact part gave (true once the container is
    // known); none crashes or reads on without end.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        // A complete 24-byte ftyp atom, its size field 0x18 included, that makes the rows built on
        // it recognisable as MP4. The length is explicit because of the zero bytes. The literal is
        // split after \x18 because the "f" of "ftyp" would otherwise count as a hex digit.
        const QByteArray ftyp = QByteArray("\0\0\0\x18"
                                           "ftypisom\0\0\0\0isomavc1",
            24);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("random bytes") << QByteArray(100000, '\x5A') << false;
        // An atom whose size points back at itself, one that claims 2^64 - 1 bytes, one of size 0
        // (to the end of the file) holding more of the same.
        QTest::newRow("atom of size 8, repeated") << ftyp + QByteArray("\0\0\0\x08moov", 8).repeated(20000) << true;
        // In MP4 a 32-bit size of 1 means that a 64-bit size follows the type. Adding such a value
        // to a file position would overflow, so it has to be limited to the bytes that exist.
        QTest::newRow("64-bit size past the end")
            << ftyp + QByteArray("\0\0\0\x01moov\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16) + QByteArray(1000, '\0') << true;
        // With size 0 each atom reaches to the end of the file, so every header lies inside the
        // one before it. The 1000 repeats hold 3000 headers, which a reader must not follow to
        // unlimited depth.
        QTest::newRow("moov of size 0 nesting itself")
            << ftyp + QByteArray("\0\0\0\0moov\0\0\0\0trak\0\0\0\0mdia", 24).repeated(1000) << true;
        // The first four bytes are the correct Matroska signature, and 0x01 announces a length of
        // eight bytes with all its value bits set. The signature alone does not make the result
        // true.
        QTest::newRow("Matroska with a huge element size")
            << QByteArray("\x1A\x45\xDF\xA3\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12) + QByteArray(5000, '\x18') << false;
        // RIFF sizes are little-endian, so both read 0x7FFFFFFF, far beyond the 5024 bytes
        // present. The literal is split because the "A" of "AVI" would extend the hex escape.
        QTest::newRow("RIFF AVI, chunk size past the end") << QByteArray("RIFF\xFF\xFF\xFF\x7F"
                                                                         "AVI LIST\xFF\xFF\xFF\x7Fhdrl",
                                                                  24)
                + QByteArray(5000, '\0') << true;
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        TMediaContainer media;
        // Every row is written under an .mp4 name, yet the AVI row must be recognised: the content
        // decides, not the extension.
        QCOMPARE(media.Read(write("damaged.mp4", bytes)), result);
        // Holds for unrecognised input as well; absurd sizes must not end up as a negative
        // duration.
        QVERIFY(media.Duration >= 0);
    }

    // A file cut anywhere reads without a crash; the whole file reads as before.
    void truncated()
    {
        const QString whole = m_dir.filePath("whole.mp4");
        QVERIFY(MakeMedia(kSources + QStringList { "-c:v", "mpeg4", "-c:a", "aac", whole }));
        QFile f(whole);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The result of Read is left unchecked, because it depends on whether the cut removed the
        // part that describes the streams. Only the ranges of the values are fixed.
        for (const double part : { 0.1, 0.5, 0.9, 0.999 }) {
            TMediaContainer media;
            media.Read(write("cut.mp4", bytes.left(qsizetype(bytes.size() * part))));
            QVERIFY(media.Duration >= 0 && media.Width >= 0);
        }
        TMediaContainer media;
        QVERIFY(media.Read(whole));
        QCOMPARE(media.Width, 160);
    }

    // A FIFO would block the open until a writer comes; a folder is no file.
    void notRegularFiles()
    {
        const QString fifo = m_dir.filePath("pipe.mkv");
        // mkfifo is a system call that takes the name in the file system's encoding, hence
        // encodeName. Mode 0600 gives the owner read access, so the refusal is not a matter of
        // rights.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TMediaContainer media;
        QVERIFY(!media.Read(fifo));
        QVERIFY(!media.Read(m_dir.path()));
        QVERIFY(!media.Read(m_dir.filePath("missing.mkv")));
        TTagInfo tags(nullptr);
        // The handler must refuse as well and add no tags at all, not even empty ones.
        QVERIFY(!FillVideo(fifo, tags));
        QVERIFY(tags.Items.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMediaContainer)
#include "tst_kx_mediaContainer.moc"
