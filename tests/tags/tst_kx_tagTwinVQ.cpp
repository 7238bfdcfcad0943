// tst_kx_tagTwinVQ.cpp: the TwinVQ reader on built headers, damaged files and the real file
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagTwinVQ.h"
#include <QDir>
#include <QLocale>
#include <QTest>

namespace {

// TwinVQ sizes are big-endian and count the body alone. No padding follows a body of odd length.
QByteArray chunk(const QByteArray& Id, const QByteArray& Body)
{
    // An empty body gives a chunk of just eight bytes.
    return Id + BE32(uint32_t(Body.size())) + Body;
}

// The 40-byte header, then text chunks, a DATA chunk and audio bytes up to FileSize.
QByteArray vqf(uint32_t ChannelMode, uint32_t BitRate, uint32_t SampleRate, const QByteArray& Chunks = {},
    qint64 FileSize = 0, uint32_t HeaderSize = 100)
{
    // COMM declares 16 bytes, the four 32-bit fields after it. HeaderSize is written as given and
    // not worked out from Chunks, so adding text chunks does not change the expected duration.
    QByteArray f
        = "TWIN97012000" + BE32(HeaderSize) + "COMM" + BE32(16) + BE32(ChannelMode) + BE32(BitRate) + BE32(SampleRate);
    f += BE32(0) + Chunks + "DATA";
    // The larger of the two sizes is used, so a FileSize below the built length, such as the
    // default 0, never cuts off chunks or the DATA identifier.
    f.resize(std::max<qint64>(FileSize, f.size()), '\x55');
    return f;
}

} // namespace

// Built files from vqf() go to a new TTwinVQ through ReadBytes, or to FillVQF through
// FillFromBytes. Two outcomes are kept apart: the return value says whether a full 40-byte header
// could be read, and Valid says whether its identifier matched. A slot that looks at the values
// therefore has to check Valid as well.
class TestTwinVQ : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("channelModeId");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<double>("duration");

        // The duration is (file size - header size - 20) / 125 / bit rate, as 1 kbit/s is 125
        // bytes per second: (250120 - 100 - 20) / 125 / 20 is 100 s. The mode id is the field plus
        // 1, so 0 is mono and gives 1.
        QTest::newRow("22 gives 22050") << vqf(0, 20, 22, {}, 250120) << 1 << 20 << 22050 << 100.0;
        QTest::newRow("11 gives 11025") << vqf(1, 10, 11, {}, 1120) << 2 << 10 << 11025 << 0.8;
        QTest::newRow("44 gives 44100") << vqf(1, 48, 44, {}, 1120) << 2 << 48 << 44100 << 1000 / 125.0 / 48;
        QTest::newRow("48 gives 48000") << vqf(1, 48, 48, {}, 1120) << 2 << 48 << 48000 << 1000 / 125.0 / 48;
        // Rate codes stand for kHz. 11, 22 and 44 map to 11025, 22050 and 44100, while 8 and 48
        // are plain multiples of 1000.
        QTest::newRow("8 gives 8000") << vqf(0, 8, 8, {}, 1120) << 1 << 8 << 8000 << 1.0;
        // An unknown mode gives id 0, but the file stays valid and its other values are still
        // read.
        QTest::newRow("channel mode 2 unknown") << vqf(2, 8, 8, {}, 1120) << 0 << 8 << 8000 << 1.0;
        // Only the low 16 bits of a field count; the bit rate keeps its low 8 bits but the
        // duration divides by the 16-bit field.
        QTest::newRow("high halves ignored")
            << vqf(0x10000, 0x20100, 0x7002C, {}, 1120) << 1 << 0 << 44100 << 1000 / 125.0 / 0x100;
        // The duration formula divides by the bit rate, so a zero field has to give 0.0.
        QTest::newRow("bit rate 0: no duration") << vqf(0, 0, 22, {}, 5000) << 1 << 0 << 22050 << 0.0;
        // Here 50 - 1070 - 20 is -1040, and the reader is expected to use the size of the
        // difference without its sign, giving 8.32 s.
        QTest::newRow("header size larger than the file")
            << vqf(0, 1, 22, {}, 50, 1070) << 1 << 1 << 22050 << 1040 / 125.0;
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        TTwinVQ reader;
        QVERIFY(ReadBytes(reader, bytes));
        QVERIFY(reader.Valid);
        QTEST(int(reader.ChannelModeID), "channelModeId");
        QTEST(int(reader.BitRate), "bitRate");
        QTEST(int(reader.SampleRate), "sampleRate");
        QFETCH(double, duration);
        // The quotients are not all exact in binary, hence a tolerance and not equality.
        QVERIFY(qAbs(reader.Duration - duration) < 1e-9);
        QCOMPARE(reader.FileSize, qint64(bytes.size()));
    }

    void textChunks_data()
    {
        QTest::addColumn<QByteArray>("chunks");
        QTest::addColumn<QStringList>("expected"); // title, comment, author, copyright, original file

        // The chunks are not in the order of the expected list, as each text is placed by its
        // identifier and not by its position.
        QTest::newRow("all five") << chunk("NAME", "Title") + chunk("COMT", "Comment") + chunk("AUTH", "Author")
                + chunk("(c) ", "Copyright") + chunk("FILE", "orig.wav")
                                  << QStringList { "Title", "Comment", "Author", "Copyright", "orig.wav" };
        // Unknown chunks are passed by their declared size, so the NAME between them is still
        // found.
        QTest::newRow("other chunks skipped") << chunk("ALBM", "Bob") + chunk("NAME", "T") + chunk("DSIZ", "\x01\x02")
                                              << QStringList { "T", "", "", "", "" };
        // DATA marks the start of the audio, where bytes that look like a chunk must not be taken
        // for text.
        QTest::newRow("nothing after DATA")
            << chunk("NAME", "T") + "DATA" + chunk("AUTH", "late") << QStringList { "T", "", "", "", "" };
        // An identifier with a control byte means the walk has lost its place, so the valid COMT
        // after it is not read either.
        QTest::newRow("control byte in an identifier ends the reading") << chunk("NAME", "T") + chunk("AU\x01H", "x")
                + chunk("COMT", "late") << QStringList { "T", "", "", "", "" };
        // A long chunk gives its first 250 bytes and is then passed whole, so the chunk after
        // it is still found.
        QTest::newRow("long comment") << chunk("COMT", QByteArray(300, 'c')) + chunk("NAME", "after")
                                      << QStringList { "after", QString(250, 'c'), "", "", "" };
        // The lone byte E9 is not valid UTF-8, so that text is read as Windows-1252 and gives é.
        QTest::newRow("UTF-8 and Windows-1252 texts")
            << chunk("NAME", QString("Gr\u00fc\u00dfe \u7236").toUtf8()) + chunk("AUTH", "Caf\xe9")
            << QStringList { QString("Gr\u00fc\u00dfe \u7236"), "", QString("Caf\u00e9"), "", "" };
        // The size needs an explicit length of 8 for the whole literal. A chunk that claims more
        // than the file holds gives no text, but the title read before it is kept.
        QTest::newRow("chunk size past the end")
            << chunk("NAME", "T") + QByteArray("COMT\xFF\xFF\xFF\xFF", 8) << QStringList { "T", "", "", "", "" };
    }
    void textChunks()
    {
        QFETCH(QByteArray, chunks);
        QFETCH(QStringList, expected);
        TTwinVQ reader;
        QVERIFY(ReadBytes(reader, vqf(0, 20, 22, chunks)));
        QCOMPARE(QStringList({ reader.Title, reader.Comment, reader.Author, reader.Copyright, reader.OriginalFile }),
            expected);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("valid");

        QTest::newRow("empty") << QByteArray() << false << false;
        // One byte less than the fixed header, so reading fails as a whole.
        QTest::newRow("39 bytes") << vqf(0, 20, 22).left(39) << false << false;
        // Exactly the fixed header is enough for a valid file, even with no DATA identifier after
        // it.
        QTest::newRow("header only, no chunks end") << vqf(0, 20, 22).left(40) << true << true;
        // Differs from the real identifier in the last character only. The read succeeds because
        // 100 bytes hold a full header, and Valid alone reports the mismatch.
        QTest::newRow("another identifier") << QByteArray("TWIN97012001").leftJustified(100, ' ') << true << false;
        // Zero-length chunks: every header moves the reading on by 8 bytes, and a cap on the
        // chunk count ends the walk long before the end of a large file.
        QTest::newRow("endless empty chunks")
            << vqf(0, 20, 22, QByteArray("ABCD\0\0\0\0", 8).repeated(200000)) << true << true;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        TTwinVQ reader;
        QTEST(ReadBytes(reader, bytes), "result");
        QTEST(reader.Valid, "valid");
        QVERIFY(reader.Title.isEmpty());
        // Without a valid header the mode must still have a name, which the handler then records.
        if (!reader.Valid)
            QCOMPARE(reader.ChannelModeName(), QString("Unknown"));
    }

    void realFile()
    {
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value("vqf_tagged.vqf");
        TTwinVQ reader;
        QVERIFY(reader.Read(AudioFixture("vqf_tagged.vqf")));
        QVERIFY(reader.Valid);
        QCOMPARE(int(reader.SampleRate), row["sample_rate"].toInt());
        // The mode id equals the channel count for mono and stereo, so it can be compared with the
        // channels column.
        QCOMPARE(int(reader.ChannelModeID), row["channels"].toInt());
        QCOMPARE(reader.ChannelModeName(), QString("Mono"));
        QCOMPARE(int(reader.BitRate), 20);
        // The duration counts every byte after the header as audio: 0.01 s more than the
        // decoder's figure.
        QVERIFY(qAbs(reader.Duration - row["duration_s"].toDouble()) < 0.02);
        QCOMPARE(reader.Title, row["title"]);
        QCOMPARE(reader.Comment, row["comment"]);
        // The other tool shows neither the AUTH nor the (c) chunk.
        QCOMPARE(reader.Author, QString("Artist"));
        QCOMPARE(reader.Copyright, QString("Alright"));
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        // Mode field 1 becomes id 2, Stereo. The text chunks lie within the 250120 bytes, so the
        // duration is still 250000 / 125 / 20 = 100 s.
        QTest::newRow("all keys") << vqf(1, 20, 22,
            chunk("NAME", "T") + chunk("COMT", "C") + chunk("AUTH", "A") + chunk("(c) ", "R") + chunk("FILE", "F"),
            250120) << true
                                  << QStringList { "Artist=A", "Title=T", "Comments=C", "Copyright=R",
                                         "ChannelModeid=2", "ChannelModeName=Stereo", "SampleRateHZ=22050",
                                         "BitRateKBS=20", "DurationSec=100", "OriginalFilename=F" };
        // The handler reports success as soon as the header can be read. The numbers are zero and
        // left out, but the mode name is not empty and so is the single item.
        QTest::newRow("another identifier")
            << QByteArray(100, 'x') << true << QStringList { "ChannelModeName=Unknown" };
        // One byte short of a header, so unlike the row above not even the mode name is recorded.
        QTest::newRow("too short") << QByteArray(39, 'x') << false << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        QTEST(FillFromBytes(FillVQF, bytes, result), "items");
        QTEST(result, "result");
    }
};

QTEST_GUILESS_MAIN(TestTwinVQ)
#include "tst_kx_tagTwinVQ.moc"
