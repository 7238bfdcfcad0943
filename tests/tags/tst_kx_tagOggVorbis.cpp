// tst_kx_tagOggVorbis.cpp: the Ogg Vorbis reader on built streams, damaged files and real files
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagOggVorbis.h"
#include <QDir>
#include <QLocale>
#include <QTest>

namespace {

// Gives the 27 fixed bytes of an Ogg page; the caller must append as many lacing bytes as segments
// says. The checksum stays 0 on each page built here, so these tests need a reader that does not
// verify it.
QByteArray pageHeader(uint64_t granule, int segments)
{
    QByteArray h("OggS");
    h += '\0';
    h += '\0';
    h += LE32(uint32_t(granule)) + LE32(uint32_t(granule >> 32));
    h += LE32(0x1234) + LE32(0) + LE32(0); // serial, sequence, checksum
    h += char(segments);
    return h;
}

// The parameters of one built stream. The defaults describe a stereo stream at 44100 Hz, so a row
// sets only what it is about.
struct TStream
{
    uint8_t Channels = 2;
    uint32_t SampleRate = 44100;
    uint32_t Nominal = 128000;
    QList<QByteArray> Comments; // the vendor text first
    uint32_t CommentCount = UINT32_MAX; // default: Comments.size() - 1
    // A minimum only: build pads up to it but does not cut a longer stream.
    qint64 Size = 8000; // padded with zeros to this length
    // Counted in bytes to the start of the page header. It must be at least 27 for the header to
    // fit, and small enough not to reach back into the comments.
    qint64 LastPageFromEnd = 100; // 0: no page start near the end
    // Counts samples, so the duration is Granule / SampleRate: 8820000 / 44100 = 200 s.
    uint64_t Granule = 0;
};

QByteArray build(const TStream& s)
{
    // 27 bytes of header and one lacing byte put the identification packet at offset 28. It is 30
    // bytes long, so the first page ends at 58; the damaged-file rows rely on these offsets.
    QByteArray f = pageHeader(0, 1) + char(30);
    f += QByteArray("\x01vorbis", 7) + LE32(0) + char(s.Channels) + LE32(s.SampleRate) + LE32(0) + LE32(s.Nominal)
        + LE32(0) + char(0xB8) + char(1);
    // The lacing announces 3 * 255 = 765 bytes whatever the comments really take, and a last value
    // of 255 means that the packet goes on in a later page.
    f += pageHeader(0, 3) + QByteArray(3, char(0xFF)) + QByteArray("\x03vorbis", 7);
    for (qsizetype i = 0; i < s.Comments.size(); ++i) {
        // The number of entries stands between the vendor text and the first entry, so it is
        // written just before Comments[1].
        if (i == 1)
            f += LE32(s.CommentCount == UINT32_MAX ? uint32_t(s.Comments.size() - 1) : s.CommentCount);
        f += LE32(uint32_t(s.Comments[i].size())) + s.Comments[i];
    }
    // With a vendor text alone the loop does not reach index 1, and the count has to be added
    // here.
    if (s.Comments.size() == 1)
        f += LE32(s.CommentCount == UINT32_MAX ? 0 : s.CommentCount);
    f += char(1);
    f.resize(std::max<qint64>(s.Size, f.size()), '\0');
    // Overwrites 27 bytes of the padding in place, so the file keeps its size and the expected bit
    // rates hold.
    if (s.LastPageFromEnd > 0)
        f.replace(f.size() - s.LastPageFromEnd, 27, pageHeader(s.Granule, 1));
    return f;
}

// A page of one logical stream holding whole packets, the last of them possibly continued.
QByteArray streamPage(
    uint32_t Serial, uint64_t Granule, const QList<QByteArray>& Packets, bool Continued = false, bool Open = false)
{
    QByteArray lacing, body;
    for (qsizetype i = 0; i < Packets.size(); ++i) {
        qsizetype left = Packets[i].size();
        // A packet is a run of 255s closed by a smaller value, which may be 0: 510 bytes give 255,
        // 255, 0. Left open they give just 255, 255, and the next page carries on.
        for (; left >= 255; left -= 255)
            lacing += char(255);
        // An open packet must be a multiple of 255 bytes long; any remainder would go into the
        // body without a lacing value.
        if (!(Open && i == Packets.size() - 1))
            lacing += char(left);
        body += Packets[i];
    }
    QByteArray h("OggS");
    h += '\0';
    h += char(Continued ? 1 : 0);
    h += LE32(uint32_t(Granule)) + LE32(uint32_t(Granule >> 32)) + LE32(Serial) + LE32(0) + LE32(0);
    // The count is a single byte, so the packets of one page may need at most 255 lacing values.
    h += char(lacing.size());
    return h + lacing + body;
}

// A Theora stream beside the Vorbis one, its pages first and last, the comment packet of the
// Vorbis stream split over two pages with a Theora page between them.
QByteArray twoStreams()
{
    const uint32_t theora = 0xAAAA, vorbis = 0xBBBB;
    const QByteArray id = QByteArray("\x01vorbis", 7) + LE32(0) + char(2) + LE32(44100) + LE32(0) + LE32(128000)
        + LE32(0) + char(0xB8) + char(1);
    // The entry is 8 + 492 = 500 bytes, long enough to cross the page break and to be cut to its
    // first 250 bytes by the reader.
    const QByteArray note = "COMMENT=" + QByteArray(492, 'n');
    QByteArray comments = QByteArray("\x03vorbis", 7) + LE32(6) + "vendor" + LE32(3) + LE32(uint32_t(note.size()))
        + note + LE32(10) + "TITLE=Song" + LE32(9) + "ARTIST=Me" + char(1);
    QByteArray f = streamPage(theora, 0, { QByteArray("\x80theora", 7) + QByteArray(35, 't') });
    f += streamPage(vorbis, 0, { id });
    f += streamPage(theora, 0, { QByteArray("\x81theora", 7) + QByteArray(100, 'c') });
    // 510 is 2 * 255, as an open packet requires. The COMMENT text starts at byte 25 of the
    // packet, so the break falls inside it and TITLE and ARTIST lie wholly on the second page.
    f += streamPage(vorbis, 0, { comments.left(510) }, false, true);
    f += streamPage(theora, 0, { QByteArray(300, 'v') });
    f += streamPage(vorbis, 0, { comments.mid(510) }, true);
    // Keeps the closing pages well away from the header pages at the start.
    f += QByteArray(20000, '\0');
    f += streamPage(vorbis, 441000, { QByteArray(100, 'a') }); // 10 s
    // The last page of the file belongs to the other stream. Taking its granule would give over
    // 22000 s instead of 10.
    f += streamPage(theora, 999999999, { QByteArray(100, 'v') });
    return f;
}

} // namespace

// Builds Ogg streams byte by byte, reads them through ReadBytes and checks the stream values, the
// comment fields and the behaviour on damaged input; the last test goes through FillOGG and checks
// the recorded items. build makes a single stream from a TStream, while twoStreams mixes two with
// different serial numbers.
class TestOggVorbis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Text made with the default locale then does not depend on the settings of the machine that
    // runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void streamValues_data()
    {
        QTest::addColumn<TStream>("stream");
        QTest::addColumn<int>("channelModeId");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("nominal");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("bitRate");

        TStream s;
        s.Comments = { "vendor" };
        s.Size = 4000000;
        s.Granule = 8820000;
        // 4000000 bytes over 200 s, divided by 125 bytes per kbit, are 160 kbit/s. The nominal 128
        // is kept apart from this measured rate.
        QTest::newRow("duration from the last granule") << s << 2 << 44100 << 128 << 200.0 << 160;
        TStream far = s;
        far.LastPageFromEnd = 12100; // beyond the 50 windows of the search
        // Without a last granule the duration is estimated from the nominal rate: 4000000 / 128 /
        // 125 = 250 s. The bit rate taken from that is 128 again.
        QTest::newRow("no page start near the end: nominal rate") << far << 2 << 44100 << 128 << 250.0 << 128;
        TStream found = s;
        found.LastPageFromEnd = 12000; // inside the last window
        QTest::newRow("page start in the last window") << found << 2 << 44100 << 128 << 200.0 << 160;
        TStream hiRate = s;
        hiRate.SampleRate = 96000;
        // A rejected sample rate is stored as 0, and the granule cannot be turned into seconds.
        // Duration and bit rate are then 0 too, but the stream still counts as valid.
        QTest::newRow("96 kHz is out of range") << hiRate << 2 << 0 << 128 << 0.0 << 0;
        TStream lowRate = far;
        lowRate.SampleRate = 7999;
        lowRate.Nominal = 15999;
        // Starts from the stream without a page near the end. With the nominal rate rejected as
        // well, even the estimate has nothing to work with and the duration is 0.
        QTest::newRow("rates below the ranges") << lowRate << 2 << 0 << 0 << 0.0 << 0;
        TStream mono = far;
        mono.Channels = 1;
        // Cut to whole kbit/s, not rounded: 350999 gives 350. The estimate also depends on the
        // channel count, so one channel doubles the duration to 182.86 s and halves the bit rate
        // to 175.
        mono.Nominal = 350999;
        QTest::newRow("mono, nominal at the top of the range")
            << mono << 1 << 44100 << 350 << 4000000.0 / 350 / 1 / 125 * 2 << 175;
        TStream surround = s;
        surround.Channels = 6;
        // Only the channel mode is affected by the six channels; rate and duration are still
        // worked out.
        QTest::newRow("six channels are unknown") << surround << 0 << 44100 << 128 << 200.0 << 160;
        TStream half = s;
        half.Size = 1000000;
        half.Granule = 44100 * 2 * 2; // 4 s; 1e6 / 4 / 125 = 2000 exactly
        QTest::newRow("short file") << half << 2 << 44100 << 128 << 4.0 << 2000;
        TStream even = s;
        even.Size = 16000 * 125 + 0;
        even.Granule = 44100 * 64; // 64 s: 2e6 / 64 / 125 = 250
        QTest::newRow("whole rate") << even << 2 << 44100 << 128 << 64.0 << 250;
        TStream halfUp = s;
        halfUp.Size = 8125;
        halfUp.Granule = 44100 * 2; // 8125 / 2 / 125 = 32.5: halves go to the even neighbour
        QTest::newRow("half rounds to even") << halfUp << 2 << 44100 << 128 << 2.0 << 32;
    }
    void streamValues()
    {
        QFETCH(TStream, stream);
        QFETCH(int, channelModeId);
        TOggVorbis ogg;
        QVERIFY(ReadBytes(ogg, build(stream)));
        QVERIFY(ogg.Valid);
        QCOMPARE(int(ogg.ChannelModeID), channelModeId);
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(int(ogg.SampleRate), "sampleRate");
        QTEST(int(ogg.NominalBitRate), "nominal");
        QTEST(ogg.Duration(), "duration");
        QTEST(int(ogg.BitRate()), "bitRate");
        QCOMPARE(ogg.ChannelModeName(), QStringList({ "Unknown", "Mono", "Stereo" }).at(channelModeId));
    }

    void comments_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::addColumn<uint32_t>("count");
        QTest::addColumn<QStringList>("expected"); // title, artist, album, date, genre, comment, vendor
        QTest::addColumn<int>("track");

        const QString vendor = "Xiph.Org libVorbis";
        QTest::newRow("names ignore case")
            << QList<QByteArray> { "Xiph.Org libVorbis", "title=Song", "ArTiSt=Band", "ALBUM=Disc", "date=1999",
                   "genre=Rock", "COMMENT=note", "TRACKNUMBER=3/12" }
            << UINT32_MAX << QStringList { "Song", "Band", "Disc", "1999", "Rock", "note", vendor } << 3;
        QTest::newRow("entry without = keeps the vendor")
            << QList<QByteArray> { "Xiph.Org libVorbis", "no equals here", "TITLE=a" } << UINT32_MAX
            << QStringList { "a", "", "", "", "", "", vendor } << 0;
        QTest::newRow("later field replaces, others ignored")
            << QList<QByteArray> { "v", "TITLE=one", "ALBUMARTIST=x", "TITLE=two", "TRACKNUMBER= 7 " } << UINT32_MAX
            << QStringList { "two", "", "", "", "", "", "v" } << 7;
        // The track number keeps only its low 8 bits: 300 - 256 = 44.
        QTest::newRow("UTF-8 text without loss")
            << QList<QByteArray> { "v", QString("ARTIST=Ünïcødé ✓ 父").toUtf8(), "TRACKNUMBER=300" } << UINT32_MAX
            << QStringList { "", QString("Ünïcødé ✓ 父"), "", "", "", "", "v" } << 44;
        QTest::newRow("track not a number") << QList<QByteArray> { "v", "TRACKNUMBER=x/2" } << UINT32_MAX
                                            << QStringList { "", "", "", "", "", "", "v" } << 0;
        // The entry is 6 + 994 = 1000 bytes. Of the first 250 the name and "=" take 6, which
        // leaves 244 characters of title; the rest must still be skipped for GENRE to be found.
        const QByteArray longTitle = "TITLE=" + QByteArray(994, 'x');
        QTest::newRow("long entry: first 250 bytes, the next still read")
            << QList<QByteArray> { "v", longTitle, "GENRE=Jazz" } << UINT32_MAX
            << QStringList { QString(244, 'x'), "", "", "", "Jazz", "", "v" } << 0;
        // One less than UINT32_MAX, because that value itself tells build to write the real count.
        // Reading has to stop at the end of the data, not at the count.
        QTest::newRow("count past the entries: what was found stays")
            << QList<QByteArray> { "v", "TITLE=t", "ARTIST=a" } << 0xFFFFFFFFu - 1
            << QStringList { "t", "a", "", "", "", "", "v" } << 0;
        QTest::newRow("empty vendor: a later entry without = becomes it")
            << QList<QByteArray> { "", "TITLE=t", "encoder" } << UINT32_MAX
            << QStringList { "t", "", "", "", "", "", "encoder" } << 0;
    }
    void comments()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(uint32_t, count);
        QFETCH(QStringList, expected);
        TStream s;
        s.Comments = entries;
        s.CommentCount = count;
        // Puts the closing page at 1900, behind even the longest set of entries, which ends near
        // 1120.
        s.Size = 2000;
        TOggVorbis ogg;
        QVERIFY(ReadBytes(ogg, build(s)));
        QCOMPARE(
            QStringList({ ogg.Title, ogg.Artist, ogg.Album, ogg.Date, ogg.Genre, ogg.Comment, ogg.Vendor }), expected);
        QTEST(int(ogg.Track), "track");
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("valid");

        TStream s;
        s.Comments = { "v", "TITLE=t" };
        const QByteArray good = build(s);
        QTest::newRow("empty") << QByteArray() << false << false;
        // The identification packet ends at byte 58, so this is one byte short and the read itself
        // fails.
        QTest::newRow("identification header cut") << good.left(57) << false << false;
        // Byte 28 is the packet type and the name follows at 29. The copy leaves good unchanged
        // for the rows below.
        QTest::newRow("not vorbis") << QByteArray(good).replace(29, 6, "theora") << true << false;
        QTest::newRow("random bytes") << QByteArray(5000, char(0xA5)) << true << false;
        QByteArray hugeVendor = good;
        // The four bytes after the packet's 7-byte start are the vendor length, here 0xFFFFFFFF.
        // The identification header is intact, so the stream stays valid and only the tags are
        // lost.
        hugeVendor.replace(good.indexOf("\x03vorbis") + 7, 4, QByteArray(4, char(0xFF)));
        QTest::newRow("vendor length past the end") << hugeVendor << true << true;
        QTest::newRow("cut inside the comments") << good.left(good.indexOf("TITLE") + 2) << true << true;
        // 400000 bytes in which each fourth position looks like a page start: the search has to
        // come to an end without finding a stream.
        QTest::newRow("a file of page starts") << QByteArray("OggS").repeated(100000) << true << false;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        TOggVorbis ogg;
        QTEST(ReadBytes(ogg, bytes), "result");
        QTEST(ogg.Valid, "valid");
        // Holds for the cut rows as well: an entry that is not complete must not leave part of a
        // title.
        QVERIFY(ogg.Title.isEmpty());
        if (!ogg.Valid)
            QCOMPARE(ogg.ChannelModeName(), QString("Unknown"));
    }

    // The Vorbis stream is found by its serial number among others; only its pages count.
    void severalLogicalStreams()
    {
        const QByteArray bytes = twoStreams();
        TOggVorbis ogg;
        QVERIFY(ReadBytes(ogg, bytes));
        QVERIFY(ogg.Valid);
        QCOMPARE(int(ogg.SampleRate), 44100);
        QCOMPARE(int(ogg.ChannelModeID), 2);
        QCOMPARE(int(ogg.NominalBitRate), 128);
        QCOMPARE(ogg.Duration(), 10.0);
        QCOMPARE(ogg.Vendor, QString("vendor"));
        QCOMPARE(ogg.Title, QString("Song"));
        QCOMPARE(ogg.Artist, QString("Me"));
        // 250 bytes less the 8 of "COMMENT=" leave 242, joined from the parts on both sides of the
        // page between them.
        QCOMPARE(ogg.Comment, QString(242, u'n'));
        // Without a Vorbis stream: readable, not valid; cut after its first page: values, no tags.
        QByteArray noVorbis = bytes;
        // The replacement is as long as the original, so the page layout stays correct and only
        // the signature is gone.
        noVorbis.replace("\x01vorbis", "\x01xxxxxx");
        QVERIFY(ReadBytes(ogg, noVorbis));
        QVERIFY(!ogg.Valid);
        // The identification packet is 30 bytes, so the cut falls exactly at its end.
        const qsizetype cut = bytes.indexOf("\x01vorbis") + 30;
        QVERIFY(ReadBytes(ogg, bytes.left(cut)));
        QVERIFY(ogg.Valid);
        QCOMPARE(int(ogg.SampleRate), 44100);
        QVERIFY(ogg.Title.isEmpty());
    }

    void resetBetweenReads()
    {
        TStream s;
        s.Comments = { "v", "TITLE=t" };
        TOggVorbis ogg;
        QVERIFY(ReadBytes(ogg, build(s)));
        QCOMPARE(ogg.Title, QString("t"));
        // Long enough to be read but not Ogg: the call succeeds, and nothing from the previous
        // stream may remain in the object.
        QVERIFY(ReadBytes(ogg, QByteArray(100, 'x')));
        QVERIFY(!ogg.Valid);
        QVERIFY(ogg.Title.isEmpty());
        QCOMPARE(ogg.SampleRate, 0);
        QVERIFY(!ogg.Read(QDir::temp().filePath("kx-no-such-file.ogg")));
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("oggenc, tagged") << "ogg_vorbis_tagged.ogg";
        QTest::newRow("taglib test file") << "ogg_vorbis_taglib.ogg";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value(file);
        TOggVorbis ogg;
        QVERIFY(ogg.Read(AudioFixture(file)));
        QVERIFY(ogg.Valid);
        QVERIFY(qAbs(ogg.Duration() - row["duration_s"].toDouble()) < 0.001);
        QCOMPARE(int(ogg.SampleRate), row["sample_rate"].toInt());
        // The mode ids for mono and stereo equal the channel count, so both can be compared
        // directly.
        QCOMPARE(int(ogg.ChannelModeID), row["channels"].toInt());
        // The bit rate over the whole file, headers included, in kbit/s.
        QCOMPARE(int(ogg.BitRate()), qRound(row["bit_rate"].toDouble() / 1000));
        QCOMPARE(ogg.Artist, row["artist"]);
        QCOMPARE(ogg.Title, row["title"]);
        QCOMPARE(ogg.Album, row["album"]);
        QCOMPARE(ogg.Date, row["date"]);
        QCOMPARE(ogg.Genre, row["genre"]);
        QCOMPARE(ogg.Comment, row["comment"]);
        QCOMPARE(int(ogg.Track), row["track"].toInt());
        QVERIFY(ogg.Vendor.startsWith("Xiph.Org libVorbis I"));
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        TStream s;
        s.Comments = { "Vendor text", "ARTIST=A", "TITLE=T", "ALBUM=Al", "DATE=1999", "GENRE=G", "COMMENT=C",
            "TRACKNUMBER=3/12" };
        s.Size = 4000000;
        s.Granule = 8820000;
        QTest::newRow("all keys") << build(s) << true
                                  << QStringList { "Artist=A", "Title=T", "Album=Al", "Year=1999", "Genre=G",
                                         "Comments=C", "Track=3", "ChannelModeid=2", "ChannelModeName=Stereo",
                                         "SampleRateHZ=44100", "BitRateKBS=160", "DurationSec=200",
                                         "Vendor=Vendor text" };
        // The name for an unknown mode is a text that is not empty, so it is recorded even where
        // no stream was found.
        QTest::newRow("not Vorbis") << QByteArray(100, 'x') << true << QStringList { "ChannelModeName=Unknown" };
        // 57 bytes are one less than the first page needs, so the handler fails and records
        // nothing.
        QTest::newRow("too short") << QByteArray(57, 'x') << false << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        // FillFromBytes sets result through its argument, so the items must be compared before
        // result is.
        QTEST(FillFromBytes(FillOGG, bytes, result), "items");
        QTEST(result, "result");
    }
};

Q_DECLARE_METATYPE(TStream)

QTEST_GUILESS_MAIN(TestOggVorbis)
#include "tst_kx_tagOggVorbis.moc"
