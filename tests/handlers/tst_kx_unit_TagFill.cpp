// tst_kx_unit_TagFill.cpp: what each audio handler records, in which order
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "model/kx_unit_TagClasses.h"
#include "tags/kx_tagCDAtrack.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Runs the five audio fill functions on small files built byte by byte and compares the complete
// list of recorded items, order included. handlers_data builds the bytes and the expected items,
// file() writes them into a temporary folder, and handlers() picks the function by its name in the
// row. CDA rows also depend on a player database, which handlers() writes before the call. The
// last test uses real audio files and is skipped where they are absent.
const QByteArray kFrame("\xFF\xFB\x90\x44", 4); // MPEG-1 Layer III 128 kbit/s 44100 Hz joint stereo

using TFill = bool (*)(const QString&, TTagInfo&);

} // namespace

class TestTagFill : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the path of the written file, which is closed by then. Rows reuse the same name, so
    // earlier content has to be truncated. A failed write ends the whole run, because results from
    // a partial file would mean nothing.
    QString file(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = m_dir.filePath(Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Expected items such as "DurationSec=1.5" use a decimal point. Fixing the default locale
    // keeps the machine's own settings out of the comparison.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // "result" tells whether the file could be read, not whether anything was found: several rows
    // expect true with an empty list.
    void handlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");

        // The leading NUL is the encoding byte of an ID3v2 text frame, so lengths are given
        // explicitly. "300" is a separate literal because "\0300" would be read as the octal
        // escape \030 followed by a 0.
        const QByteArray v2 = ID3v2Tag(3,
            ID3v2Frame(3, "TIT2", QByteArray("\0Two Title", 10)) + ID3v2Frame(3, "TPE1", QByteArray("\0Two Artist", 11))
                + ID3v2Frame(3, "TRCK",
                    QByteArray("\0"
                               "300",
                        4)));
        // The artist is left empty so that it can come from ID3v2 alone. Title and track are in
        // both tags with different values, which shows which tag wins.
        const QByteArray v1 = ID3v1Block("One Title", "", "One Album", "1999", "c1", 7, 17);
        const QByteArray stream = MpegFrames(kFrame + QByteArray(6, '\x55'), 417, 20);
        const QByteArray both = v2 + stream + v1;
        // Title and Track stand where ID3v1 put them but hold the ID3v2 values, and Artist, empty
        // in ID3v1, is appended after them. The duration counts the stream without either tag.
        QTest::newRow("MP3: ID3v2 wins") << "MP3" << both << true
                                         << QStringList({ "Title=Two Title", "Album=One Album", "Year=1999",
                                                "Genre=Rock", "Comments=c1", "Track=300", "Artist=Two Artist",
                                                "DurationSec=" + QString::number(stream.size() * 8 / 128000.0, 'g', 15),
                                                "BitRateKBS=128", "SampleRateHZ=44100", "Channels=2" });
        // For MPG the 128 bytes of the ID3v1 tag count as audio, which adds 128 * 8 / 128000 =
        // 0.008 seconds to the duration expected for MP3.
        const double duration = (stream.size() + v1.size()) * 8 / 128000.0;
        QTest::newRow("MPG: ID3v1 wins, then the stream")
            << "MPG" << both << true
            << QStringList(
                   { "Artist=Two Artist", "Title=One Title", "Track=7", "Album=One Album", "Year=1999", "Genre=Rock",
                       "Comments=c1", "MPEGLayerName=Layer III", "MPEGVersionName=MPEG 1", "SampleRateHZ=44100",
                       "BitRateKBS=128", "ChannelModeName=Joint Stereo", "EmphasisName=None", "TotalFrames=20",
                       "DurationSec=" + QString::number(duration, 'g', 15), "Encoderid=2", "EncoderName=FhG" });
        // Without a frame the call still succeeds and records the names for unknown values, while
        // the numeric items are left out.
        QTest::newRow("MPG: no frame records the unknown names")
            << "MPG" << QByteArray(4000, '\0') << true
            << QStringList({ "MPEGLayerName=Layer ?", "MPEGVersionName=MPEG ?", "ChannelModeName=Unknown",
                   "EmphasisName=Unknown", "EncoderName=Unknown" });
        QTest::newRow("MPG: unreadable") << "MPG" << QByteArray(10, '\0') << false << QStringList();
        QTest::newRow("MP3: unreadable") << "MP3" << QByteArray(9, '\0') << false << QStringList();

        QByteArray wav = "RIFF" + QByteArray(4, '\0') + "WAVEfmt " + QByteArray(20, '\0') + "data" + QByteArray(4, '\0')
            + QByteArray(8000, '\0');
        // Fields are set at their offsets in the 44-byte header: channels at 22, sample rate at
        // 24, bits at 34, data size at 40. 8000 bytes of 8-bit mono at 8000 Hz last 1 second. The
        // byte rate at 28 stays zero, so the duration cannot come from it.
        qToLittleEndian(quint32(wav.size() - 8), wav.data() + 4);
        qToLittleEndian(quint32(16), wav.data() + 16);
        qToLittleEndian(quint16(1), wav.data() + 22);
        qToLittleEndian(quint32(8000), wav.data() + 24);
        qToLittleEndian(quint16(8), wav.data() + 34);
        qToLittleEndian(quint32(8000), wav.data() + 40);
        QTest::newRow("WAV") << "WAV" << wav << true
                             << QStringList({ "ChannelModeid=1", "ChannelModeName=Mono", "SampleRateHZ=8000",
                                    "BitsPerSample=8", "DurationSec=1" });
        QTest::newRow("WAV: not a WAVE file")
            << "WAV" << QByteArray(100, 'x') << true << QStringList({ "ChannelModeName=Unknown" });
        // One byte short of the 44-byte header.
        QTest::newRow("WAV: unreadable") << "WAV" << QByteArray(43, 'x') << false << QStringList();

        // Items are recorded in the handler's order, not the tag's, and the empty genre is left
        // out. Track 300 is expected as 44, which is 300 - 256, the value that fits one byte.
        const QByteArray ape = APETag(2000,
            { { "Copyright", "(c) Me" }, { "Title", "Ape" }, { "Track", "300" }, { "Year", "2001" }, { "Genre", "" } });
        QTest::newRow("APE") << "APE" << QByteArray(500, '\0') + ape << true
                             << QStringList({ "Title=Ape", "Year=2001", "Track=44", "Copyright=(c) Me" });
        QTest::newRow("APE: no tag") << "APE" << QByteArray(500, '\0') << true << QStringList();
        QTest::newRow("APE: unreadable") << "APE" << QByteArray(127, '\0') << false << QStringList();

        QByteArray cda = "RIFF" + QByteArray("\x24\0\0\0", 4) + "CDDAfmt " + QByteArray(28, '\0');
        // Track number at 22, disc serial at 24, start at 28 and length at 32, both in CD frames
        // of 1/75 second: 150 / 75 = 2 and 1500 / 75 = 20.
        qToLittleEndian(quint16(3), cda.data() + 22);
        qToLittleEndian(quint32(0xAB), cda.data() + 24);
        qToLittleEndian(quint32(150), cda.data() + 28);
        qToLittleEndian(quint32(1500), cda.data() + 32);
        QTest::newRow("CDA") << "CDA" << cda << true
                             << QStringList({ "Artist=Band", "Title=Song", "Album=Disc", "DurationSec=20", "Track=3",
                                    "TrackPositionSec=2" });
        QTest::newRow("CDA: not a stub") << "CDA" << QByteArray(44, '\0') << true << QStringList();
    }
    void handlers()
    {
        QFETCH(QString, handler);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(QStringList, items);
        QDir().mkpath(QFileInfo(CdPlayerDatabasePath()).path());
        QFile database(CdPlayerDatabasePath());
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The section name is the serial 0xAB in hexadecimal, and key 3 is the track number from
        // the stub. The section's title becomes the album.
        database.write("[AB]\nartist=Band\ntitle=Disc\n3=Song\n");
        database.close();

        // A const QHash gives a null pointer for an unknown key, so a row with a new handler name
        // needs its function added here first.
        const QHash<QString, TFill> fills
            = { { "MP3", FillMP3 }, { "MPG", FillMPG }, { "WAV", FillWAV }, { "APE", FillAPE }, { "CDA", FillCDA } };
        TTagInfo tags(nullptr);
        QCOMPARE(fills[handler](file("input", bytes), tags), result);
        QCOMPARE(tags.Items, items);
    }

    void missingFile()
    {
        // One record serves all five calls, so a single item from any of them fails the last
        // check.
        TTagInfo tags(nullptr);
        for (TFill fill : { FillMP3, FillMPG, FillWAV, FillAPE, FillCDA })
            QVERIFY(!fill(m_dir.filePath("missing"), tags));
        QVERIFY(tags.Items.isEmpty());
    }

    // The real files through the handlers that read them; the readers' own tests compare the values.
    void realFiles()
    {
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared fixtures absent");
        TTagInfo tags(nullptr);
        QVERIFY(FillMPG(AudioFixture("mp3_vbr_lame_xing_id3v1v2.mp3"), tags));
        // value(0) gives an empty string when no item matches, so a missing tag fails the
        // comparison and does not index past the end.
        QCOMPARE(tags.Items.filter("EncoderName=").value(0), "EncoderName=LAME 3.10"); // vendor text LAME3.100
        QCOMPARE(tags.Items.filter("Title=").value(0), "Title=VBR Xing Tone");
        QCOMPARE(tags.Items.filter("SampleRateHZ=").value(0), "SampleRateHZ=44100");
        // A fresh record, since items from the MP3 file would mix with those of the WAV file.
        TTagInfo wav(nullptr);
        QVERIFY(FillWAV(AudioFixture("wav_pcm16_stereo_8k_info.wav"), wav));
        QCOMPARE(wav.Items.filter("DurationSec=").value(0), "DurationSec=1.5");
    }
};

QTEST_GUILESS_MAIN(TestTagFill)
#include "tst_kx_unit_TagFill.moc"
