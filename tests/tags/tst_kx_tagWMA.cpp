// tst_kx_tagWMA.cpp: the WMA reader on built ASF headers, damaged files and real files
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagWMA.h"
#include <QDir>
#include <QLocale>
#include <QTest>
#include <QtEndian>

namespace {

// The identifiers take an explicit length because several contain zero bytes, at which a plain C
// string would end. kHeader and kContentDescription differ in their first byte alone.
const QByteArray kHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const QByteArray kFileProperties("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
const QByteArray kStreamProperties("\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", 16);
const QByteArray kContentDescription("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
const QByteArray kExtendedContent("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
const QByteArray kPadding("\x74\xD4\x06\x18\xDF\xCA\x09\x45\xA4\xBA\x9A\xAB\xCB\x96\xAA\xE8", 16);

// The type of v sets the width of the field. Callers therefore name T where the argument is a
// wider expression: le<uint16_t>(0) gives two bytes, a plain le(0) would give four and shift all
// that follows.
template <typename T> QByteArray le(T v)
{
    QByteArray b(sizeof(T), '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Works on UTF-16 units, not characters, so an emoji outside the basic plane becomes two units,
// four bytes. The terminator counts towards the length callers store: "x" gives 4 bytes.
QByteArray utf16(const QString& Text, bool Terminated = true)
{
    QByteArray b;
    for (QChar c : Text)
        b += le<uint16_t>(c.unicode());
    if (Terminated)
        b += le<uint16_t>(0);
    return b;
}

// An object with its identifier, size and body; SizeOverride stands for damaged sizes.
QByteArray object(const QByteArray& Guid, const QByteArray& Body, int64_t SizeOverride = -1)
{
    // The size field covers its own 24-byte prefix (16 identifier, 8 size) as well as the body. An
    // override of 0 is a real value to write, so -1 is what stands for "use the true size".
    return Guid + le<uint64_t>(SizeOverride >= 0 ? uint64_t(SizeOverride) : uint64_t(24 + Body.size())) + Body;
}

QByteArray fileProperties(uint32_t MaxBitRate)
{
    // The rate is the last field of an 80-byte body, at offset 76. The fields before it stay zero,
    // so the valid rows also show that the reader does not need them.
    return object(kFileProperties, QByteArray(76, '\0') + le(MaxBitRate));
}

QByteArray streamProperties(uint16_t Channels, uint32_t SampleRate, uint32_t ByteRate)
{
    // The 54 zero bytes put the audio format at its place in the body: channels at offset 56,
    // sample rate at 58, byte rate at 62. Changing the width of one argument would move the later
    // ones.
    return object(kStreamProperties,
        QByteArray(54, '\0') + le<uint16_t>(0x161) + le(Channels) + le(SampleRate) + le(ByteRate) + QByteArray(8, 0));
}

// Title, author, copyright, description, rating; missing fields are empty.
QByteArray contentDescription(const QStringList& Fields)
{
    // All five lengths come before the first text, so the two parts are gathered separately and
    // joined at the end.
    QByteArray lengths, texts;
    for (int i = 0; i < 5; ++i) {
        // value() gives an empty string past the end of a short list, so Fields[i] is reached only
        // for an index that exists. An empty field has length 0 and no terminator, not length 2.
        const QByteArray t = Fields.value(i).isEmpty() ? QByteArray() : utf16(Fields[i]);
        lengths += le<uint16_t>(uint16_t(t.size()));
        texts += t;
    }
    return object(kContentDescription, lengths + texts);
}

// Value holds raw bytes, so that rows can store numbers, a picture or a text of odd length under a
// chosen Type. Text values are made with utf16() and go with type 0.
struct TDescriptor
{
    QString Name;
    uint16_t Type;
    QByteArray Value;
};

// Count replaces the stored number of descriptors only; the descriptors written stay the same.
// That lets a row claim more entries than the object holds.
QByteArray extendedContent(const QList<TDescriptor>& Descriptors, int Count = -1)
{
    QByteArray body = le<uint16_t>(uint16_t(Count >= 0 ? Count : Descriptors.size()));
    for (const TDescriptor& d : Descriptors) {
        const QByteArray name = utf16(d.Name);
        body += le<uint16_t>(uint16_t(name.size())) + name + le(d.Type) + le<uint16_t>(uint16_t(d.Value.size()))
            + d.Value;
    }
    return object(kExtendedContent, body);
}

QByteArray asf(const QList<QByteArray>& Objects, qint64 FileSize = 0, int Count = -1)
{
    QByteArray children = Objects.join();
    // The header size is 30 (16 identifier, 8 size, 4 count, 2 fixed bytes) plus the children, and
    // stays true even when Count is overridden. Padding added afterwards lies outside it.
    QByteArray f = kHeader + le<uint64_t>(30 + children.size())
        + le<uint32_t>(uint32_t(Count >= 0 ? Count : Objects.size())) + QByteArray("\x01\x02", 2) + children;
    // Zeros stand in for the audio data, since the expected duration depends on the file size. The
    // maximum means that a small or zero FileSize does not cut the objects.
    f.resize(std::max<qint64>(FileSize, f.size()), '\0');
    return f;
}

// The defaults agree with each other: 16000 bytes per second times 8 is 128000 bits per second.
// Tests change one argument to bring a single value out of range.
QList<QByteArray> audio(
    uint32_t MaxBitRate = 128000, uint16_t Channels = 2, uint32_t Rate = 44100, uint32_t ByteRate = 16000)
{
    return { fileProperties(MaxBitRate), streamProperties(Channels, Rate, ByteRate) };
}

} // namespace

// Builds WMA files in memory with the helpers above and checks what TWMAfile and the FillWMA
// handler make of them. Each _data function fills a table, and the function of the same name runs
// once per row, with QFETCH and QTEST picking columns by name. Two results are kept apart
// throughout: the return value tells whether the bytes could be walked, and Valid tells whether
// the stream values were accepted. A file that is not ASF, or one with nine channels, therefore
// reads with true and is still not valid. Real files are checked only where the shared fixtures
// are present.
class TestWMA : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the default locale so that text made with it does not vary with the machine, as in the
    // expected "DurationSec=187.5" with its point.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void streamValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("channelModeId");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("bitRate");

        // Duration is file size times 8 over the maximum bit rate: 3000000 * 8 / 128000 = 187.5.
        // The bit rate comes from the byte rate instead: 16000 * 8 / 1000 = 128.
        QTest::newRow("3 MB at 128 kbit/s") << asf(audio(), 3000000) << true << 2 << 44100 << 187.5 << 128;
        // Fractions of a kilobit are dropped, not rounded: 39999 * 8 / 1000 is 319.992 and gives
        // 319.
        QTest::newRow("limits accepted") << asf(audio(319999, 1, 96000, 39999), 319999) << true << 1 << 96000 << 8.0
                                         << 319;
        // A byte rate of 1 is accepted although the bit rate then comes out as 0, so a zero
        // BitRate alone does not mean that the file was refused.
        QTest::newRow("lowest values accepted") << asf(audio(1, 2, 8000, 1), 1000) << true << 2 << 8000 << 8000.0 << 0;
        // The second stream object replaces the first one's 6 channels and 8000 Hz, and the file
        // properties may come last. The duration is 4000 * 8 / 32000 = 1.
        QTest::newRow("objects in any order, last stream wins") << asf(
            { streamProperties(6, 8000, 1), contentDescription({ "t" }), streamProperties(1, 22050, 4000),
                fileProperties(32000) },
            4000) << true << 1 << 22050 << 1.0 << 32;
        // WMA Pro and Lossless: up to eight channels, rates above standard WMA's.
        QTest::newRow("5.1 channels") << asf(audio(128000, 6), 16000) << true << 6 << 44100 << 1.0 << 128;
        QTest::newRow("7.1 channels, 768 kbit/s")
            << asf(audio(768000, 8, 96000, 96000), 96000) << true << 8 << 96000 << 1.0 << 768;
        // Each row breaks one condition and leaves the rest good. With the accepted rows this
        // fixes the ranges at 1 to 8 channels and 8000 to 96000 Hz, both ends included.
        const QList<std::pair<const char*, QList<QByteArray>>> rejected = {
            { "nine channels", audio(128000, 9) },
            { "no channels", audio(128000, 0) },
            { "max bit rate 0", audio(0) },
            { "sample rate 7999", audio(128000, 2, 7999) },
            { "sample rate 96001", audio(128000, 2, 96001) },
            { "byte rate 0", audio(128000, 2, 44100, 0) },
            { "no stream properties", { fileProperties(128000) } },
        };
        for (const auto& [name, objects] : rejected)
            QTest::newRow(name) << asf(objects, 1000) << false << 0 << 0 << 0.0 << 0;
    }
    void streamValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        TWMAfile wma;
        // Must hold for the rejected rows too: refused stream values are not a read error.
        QVERIFY(ReadBytes(wma, bytes));
        QCOMPARE(wma.Valid, valid);
        QTEST(int(wma.ChannelModeID), "channelModeId");
        QTEST(wma.SampleRate, "sampleRate");
        QTEST(wma.Duration, "duration");
        QTEST(wma.BitRate, "bitRate");
        // The size includes the padding after the header, and goes back to 0 with the other values
        // when the file is refused.
        QCOMPARE(wma.FileSize, valid ? qint64(bytes.size()) : 0);
        if (!valid)
            QCOMPARE(wma.ChannelModeName(), QString("Unknown"));
    }

    // Six channels at 440 kbit/s (55000 * 8 / 1000) must not cost the file its title and artist.
    void proStreamKeepsItsTexts()
    {
        TWMAfile wma;
        QVERIFY(ReadBytes(wma,
            asf({ fileProperties(440000), streamProperties(6, 48000, 55000),
                    contentDescription({ "Title", "Artist" }) },
                100000)));
        QVERIFY(wma.Valid);
        QCOMPARE(wma.Title, QString("Title"));
        QCOMPARE(wma.Artist, QString("Artist"));
        QCOMPARE(wma.SampleRate, 48000);
        QCOMPARE(wma.BitRate, 440);
    }

    void tags_data()
    {
        QTest::addColumn<QList<QByteArray>>("objects");
        QTest::addColumn<QStringList>("expected"); // title, artist, album, year, genre, comment
        QTest::addColumn<int>("track");

        // 300 characters, with the letter changing at 200, so the expected 200 a's and 50 b's show
        // both the cut at 250 and that the start is what is kept.
        const QString longTitle = QString(200, u'a') + QString(100, u'b');
        QTest::newRow("content description")
            << QList<QByteArray> { contentDescription({ longTitle, "Author", "(c) me", " Description\t", "PG" }) }
            << QStringList { QString(200, u'a') + QString(50, u'b'), "Author", "", "", "", "Description" } << 0;
        // WM/TrackNumber holds 5 and WM/Track holds " 12 ", and 12 is expected, so only the latter
        // counts. The 3000-byte picture sits in the middle to check that the entries after it are
        // still found.
        QTest::newRow("extended names, trimmed and upper-cased")
            << QList<QByteArray> { extendedContent({ { "WM/Year", 0, utf16("1999") },
                   { "WM/TrackNumber", 3, le<uint32_t>(5) }, { " wm/albumtitle ", 0, utf16("Album") },
                   { "WM/Track", 0, utf16(" 12 ") }, { "WM/Picture", 1, QByteArray(3000, '\xFF') },
                   { "WM/Genre", 0, utf16("Rock") }, { "WM/Title", 0, utf16("Ext title") },
                   { "WM/Author", 0, utf16("Ext artist") }, { "WM/Description", 0, utf16("Ext comment") } }) }
            << QStringList { "Ext title", "Ext artist", "Album", "1999", "Rock", "Ext comment" } << 12;
        QTest::newRow("later object replaces earlier")
            << QList<QByteArray> { extendedContent({ { "WM/Title", 0, utf16("first") } }),
                   contentDescription({ "second", "", "", "", "" }) }
            << QStringList { "second", "", "", "", "", "" } << 0;
        // The emoji is a surrogate pair, so this fails if units are converted one at a time to a
        // narrower encoding.
        QTest::newRow("UTF-16 without loss") << QList<QByteArray> { contentDescription({ "Señor ✓ 父 😀", "Ärtist" }) }
                                             << QStringList { "Señor ✓ 父 😀", "Ärtist", "", "", "", "" } << 0;
        // "6/15" gives 0, not 6: the whole trimmed text has to be a number.
        QTest::newRow("track not a number")
            << QList<QByteArray> { extendedContent({ { "WM/Track", 0, utf16("6/15") } }) }
            << QStringList { "", "", "", "", "", "" } << 0;
        // Only one descriptor exists. Reading must stop at the object's own end, keep "Jazz", and
        // leave the next object intact so that its title is found.
        QTest::newRow("descriptor count 65535 ends at the object's end") << QList<QByteArray> {
            extendedContent({ { "WM/Genre", 0, utf16("Jazz") } }, 65535), contentDescription({ "after" })
        } << QStringList { "after", "", "", "", "Jazz", "" } << 0;
        // An octal escape takes at most three digits, so the bytes are '2', 0, '0', 0, '1'. Two
        // whole units give "20" and the single byte left over is dropped.
        QTest::newRow("odd text length") << QList<QByteArray> { extendedContent(
            { { "WM/Year", 0, QByteArray("2\0000\0001", 5) } }) }
                                         << QStringList { "", "", "", "20", "", "" } << 0;
    }
    void tags()
    {
        QFETCH(QList<QByteArray>, objects);
        QFETCH(QStringList, expected);
        TWMAfile wma;
        // The audio objects come first because the texts are checked on a file that must be valid.
        QVERIFY(ReadBytes(wma, asf(audio() + objects, 5000)));
        QVERIFY(wma.Valid);
        QCOMPARE(QStringList({ wma.Title, wma.Artist, wma.Album, wma.Year, wma.Genre, wma.Comment }), expected);
        QTEST(wma.Track, "track");
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");

        // The unpadded part is 292 bytes long, and the cuts below fall inside it.
        const QByteArray tagged = asf(audio() << contentDescription({ "title", "artist" }), 1000);
        QTest::newRow("empty") << QByteArray() << false;
        // A foreign file is read with success and simply is not valid, unlike the cut and damaged
        // ones.
        QTest::newRow("not ASF") << QByteArray(100, 'x') << true;
        QTest::newRow("header cut") << tagged.left(20) << false;
        // A walk that advances by the stored size would stay on this object for ever. 23 in the
        // next row is one less than the 24 bytes an object needs for its own prefix.
        QTest::newRow("object of size 0") << asf(QList { object(kPadding, QByteArray(8, 0), 0) } + audio()) << false;
        QTest::newRow("object of size 23") << asf(QList { object(kPadding, QByteArray(8, 0), 23) } + audio()) << false;
        // The size exceeds a signed 32-bit number, so storing it in an int would turn it negative
        // and could hide that it passes the end.
        QTest::newRow("object past the end") << asf(audio() << object(kPadding, {}, 0xFFFFFFF0)) << false;
        QTest::newRow("more objects than the header holds") << asf(audio(), 0, 0x7FFFFFFF) << false;
        // Cuts inside the second letter of the artist, when the title before it is already
        // complete.
        QTest::newRow("text cut") << tagged.left(tagged.indexOf(utf16("artist")) + 3) << false;
        QTest::newRow("descriptor value past the end")
            << asf(audio() << extendedContent({ { "WM/Title", 0, utf16("x") } })).chopped(1) << false;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        TWMAfile wma;
        QTEST(ReadBytes(wma, bytes), "result");
        // These hold although some rows contain good stream values or a whole title before the
        // damage: a failed read leaves none of what it had gathered.
        QVERIFY(!wma.Valid);
        QVERIFY(wma.Title.isEmpty());
        QCOMPARE(wma.SampleRate, 0);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("comment");
        // The duration is the file size over the header's maximum bit rate, not the play
        // duration; the bit rate is the audio stream's, not the whole file's. Only the
        // WM/ names count, so WM/TrackNumber and ffmpeg's "date"/"Description" are not read.
        QTest::newRow("taglib example") << "wma_real_example.wma" << 9967 * 8 / 128574.0 << 128 << ""
                                        << "";
        QTest::newRow("WM/Year, track as 6/15") << "wma_v2_real_tags.wma" << 32000 * 8 / 128639.0 << 128 << "2006"
                                                << "";
        QTest::newRow("ffmpeg") << "wma_v2_tagged.wma" << 16914 * 8 / 48000.0 << 48 << ""
                                << "";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        const auto manifest = AudioManifest();
        // Skips the row instead of failing it, so the suite can run without the fixtures.
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value(file);
        TWMAfile wma;
        QVERIFY(wma.Read(AudioFixture(file)));
        QVERIFY(wma.Valid);
        QCOMPARE(wma.SampleRate, row["sample_rate"].toInt());
        QCOMPARE(int(wma.ChannelModeID), row["channels"].toInt());
        QCOMPARE(wma.Artist, row["artist"]);
        QCOMPARE(wma.Title, row["title"]);
        QCOMPARE(wma.Album, row["album"]);
        QCOMPARE(wma.Genre, row["genre"]);
        QVERIFY2(qAbs(wma.Duration - duration) < 0.0001, qPrintable(QString::number(wma.Duration, 'f', 6)));
        QTEST(wma.BitRate, "bitRate");
        QTEST(wma.Year, "year");
        QTEST(wma.Comment, "comment");
        // Holds for all three files, also the one whose track text is "6/15".
        QCOMPARE(wma.Track, 0);
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all keys") << asf(audio()
                << contentDescription({ "Title", "Artist", "(c)", "Note" })
                << extendedContent({ { "WM/AlbumTitle", 0, utf16("Album") }, { "WM/Year", 0, utf16("2001") },
                       { "WM/Genre", 0, utf16("Pop") }, { "WM/Track", 0, utf16("7") } }),
            3000000) << true
                                  << QStringList { "Artist=Artist", "Title=Title", "Album=Album", "Year=2001",
                                         "Genre=Pop", "Comments=Note", "Track=7", "ChannelModeid=2",
                                         "ChannelModeName=Stereo", "SampleRateHZ=44100", "BitRateKBS=128",
                                         "DurationSec=187.5" };
        // Refused values still count as a handled file, and the channel mode name is the one item
        // recorded, since "Unknown" is not an empty text.
        QTest::newRow("values not accepted")
            << asf(audio(128000, 9), 1000) << true << QStringList { "ChannelModeName=Unknown" };
        QTest::newRow("walk failed") << asf(QList { object(kPadding, {}, 0) } + audio()) << false << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        // The handler's return value comes back through result, so the items have to be fetched
        // before it is compared.
        QTEST(FillFromBytes(FillWMA, bytes, result), "items");
        QTEST(result, "result");
    }
};

// The reader needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestWMA)
#include "tst_kx_tagWMA.moc"
