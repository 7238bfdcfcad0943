// tst_kx_tagAACfile.cpp: the AAC reader on built ADIF and ADTS streams, damaged files and real files
#include "handlers/kx_unit_TagFill.h"
#include "kx_testAudio.h"
#include "tags/kx_tagAACfile.h"
#include <QDir>
#include <QLocale>
#include <QTest>

namespace {

// Writes fields into a bit string, most significant bit first.
class TBits
{
public:
    // Appends the low Count bits of Value and drops higher ones; Put(5, 4) adds 0, 1, 0, 1.
    // Returning the object lets a header be written as one chain in field order.
    TBits& Put(uint32_t Value, int Count)
    {
        for (int i = Count - 1; i >= 0; --i)
            m_bits.push_back((Value >> i) & 1);
        return *this;
    }
    QByteArray Bytes() const
    {
        // Rounds up to whole bytes and leaves the unused low bits of the last one zero: Put(0xFFF,
        // 12) comes out as FF F0.
        QByteArray out((m_bits.size() + 7) / 8, '\0');
        for (size_t i = 0; i < m_bits.size(); ++i)
            out[qsizetype(i / 8)] = char(out[qsizetype(i / 8)] | (m_bits[i] << (7 - i % 8)));
        return out;
    }

private:
    std::vector<int> m_bits;
};

// One ADTS frame of the given length (header plus filler); Vbr sets the buffer fullness 0x7FF.
QByteArray adtsFrame(
    int Length, bool Mpeg2 = false, bool Vbr = true, int RateIndex = 4, int Channels = 2, int Profile = 1)
{
    TBits b;
    // The fields of both lines add up to 56 bits, a 7-byte header. The 1 after the two layer bits
    // says that no CRC follows. Profile is stored as given, and the reader reports it plus one.
    b.Put(0xFFF, 12).Put(Mpeg2, 1).Put(0, 2).Put(1, 1).Put(Profile, 2).Put(RateIndex, 4).Put(0, 1).Put(Channels, 3);
    b.Put(0, 4).Put(Length, 13).Put(Vbr ? 0x7FF : 0x100, 11).Put(0, 2);
    QByteArray frame = b.Bytes();
    // The 7 header bytes are kept whatever Length is, so lengths 0 and 1 give a complete header
    // whose length field is smaller than the header itself.
    frame.resize(std::max(Length, 7), '\x21');
    return frame;
}

// An ADIF header with one program element: front, side and back elements and LFE channels.
QByteArray adifFile(
    bool Copyright, bool Vbr, uint32_t BitRate, int ObjectType, int RateIndex, int Front, int Side, int Back, int Lfe)
{
    TBits b;
    b.Put(Copyright, 1);
    if (Copyright)
        b.Put(0x5A, 24).Put(0x5A, 24).Put(0x5A, 24);
    // The last four bits hold the number of program elements less one, so zero stands for one
    // element.
    b.Put(0, 2).Put(Vbr, 1).Put(BitRate, 23).Put(0, 4);
    if (!Vbr)
        b.Put(0, 20); // buffer fullness
    b.Put(0, 4).Put(ObjectType, 2).Put(RateIndex, 4).Put(Front, 4).Put(Side, 4).Put(Back, 4).Put(Lfe, 2);
    QByteArray f = "ADIF" + b.Bytes();
    // Zeros after the header bring the file well above the 128 bytes below which the reader fails.
    f.resize(2000, '\0');
    return f;
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner. A row carries built bytes and the
// expected fields; the slot reads the bytes into a fresh TAACfile and compares. The built streams
// fix exact numbers, the real files are held against the shared manifest and skipped without it,
// and handlerRecords checks what FillAAC passes on from the same kind of bytes.
class TestAACfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pins the default locale, so that text formatted through QLocale does not vary with the
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void adts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The expected values are the reader's IDs: version 1 is MPEG-2 and 2 is MPEG-4, rate type
        // 1 is CBR and 2 is VBR, and profile is the header field plus one.
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rateType");
        QTest::addColumn<int>("bitRate");

        // Constant rate: the first frame alone decides; 44100 x 372 x 8 / 1024 = 128165.6.
        QTest::newRow("CBR MPEG-2, 372-byte frame")
            << adtsFrame(372, true, false) + QByteArray(5000, '\x55') << 1 << 2 << 44100 << 2 << 1 << 128166;
        // Current MPEG-4 headers put the frame length right after the channel fields too.
        QTest::newRow("CBR MPEG-4, 372-byte frame")
            << adtsFrame(372, false, false) + QByteArray(5000, '\x55') << 2 << 2 << 44100 << 2 << 1 << 128166;
        // The rate is the average over three frames: 48000 x 1200 x 8 / 1024 / 3 = 150000. The
        // first frame is 44.1 kHz stereo, the others 48 kHz mono with another profile, and the
        // expected fields are those of the later frames.
        QTest::newRow("VBR walk to the end of the file")
            << adtsFrame(300) + adtsFrame(400, false, true, 3, 1, 0) + adtsFrame(500, false, true, 3, 1, 0) << 2 << 1
            << 48000 << 1 << 2 << int(std::nearbyint(48000.0 * 1200 * 8 / 1024 / 3));
        // The look at the ID3v1 block counts as a frame looked at.
        QTest::newRow("VBR walk ending at an ID3v1 block")
            << adtsFrame(300) + adtsFrame(500) + ID3v1Block("v1", "", "", "", "", 0, 255) << 2 << 2 << 44100 << 2 << 2
            << int(std::nearbyint(44100.0 * 800 * 8 / 1024 / 3));
        // The tag must be skipped before the first frame is found. The rate is exactly 137812.5
        // before rounding, which nearbyint in its default mode takes to the even 137812, so
        // rounding halves up would fail here.
        QTest::newRow("after an ID3v2 tag")
            << ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0t", 2)), 0, 500) + adtsFrame(400, false, false)
                + QByteArray(200, 'x')
            << 2 << 2 << 44100 << 2 << 1 << int(std::nearbyint(44100.0 * 400 * 8 / 1024));
        // An unknown index gives sample rate 0 and with it bit rate 0, for which adts() expects a
        // duration of 0 instead of a division by zero.
        QTest::newRow("SSR, 8 kHz, rate index 12 is unknown")
            << adtsFrame(200, true, false, 12, 6, 2) + QByteArray(200, 'x') << 1 << 3 << 0 << 6 << 1 << 0;
        // Frame lengths shorter than a header end the walk instead of stepping a byte at a time.
        QTest::newRow("frame length 0") << adtsFrame(300) + adtsFrame(0) + adtsFrame(300) << 2 << 2 << 44100 << 2 << 2
                                        << int(std::nearbyint(44100.0 * 300 * 8 / 1024 / 2));
        // The second header counts as a frame, but its length is not added: 44100 x 300 x 8 / 1024
        // / 2 rounds to 51680. The 0xFF bytes behind it would look like more headers to a walk
        // that went on byte by byte.
        QTest::newRow("frame length 1") << adtsFrame(300) + adtsFrame(1) + QByteArray(300, char(0xFF)) << 2 << 2
                                        << 44100 << 2 << 2 << int(std::nearbyint(44100.0 * 300 * 8 / 1024 / 2));
    }
    void adts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bitRate);
        TAACfile aac;
        QVERIFY(ReadBytes(aac, bytes));
        QCOMPARE(int(aac.HeaderTypeID), 2);
        QTEST(int(aac.MPEGVersionID), "version");
        QTEST(int(aac.ProfileID), "profile");
        QTEST(aac.SampleRate, "sampleRate");
        QTEST(int(aac.Channels), "channels");
        QTEST(int(aac.BitRateTypeID), "rateType");
        QCOMPARE(aac.BitRate, bitRate);
        // The duration spreads all bytes except the ID3v2 tag over the bit rate, so trailing
        // filler and an ID3v1 block count as audio. The first row gives 5372 x 8 / 128166, about
        // 0.335 s.
        const double duration = bitRate > 0 ? (bytes.size() - aac.ID3v2.Size) * 8.0 / bitRate : 0.0;
        QCOMPARE(aac.Duration(), duration);
    }

    void adif_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rateType");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");

        QTest::newRow("CBR") << adifFile(false, false, 128000, 1, 4, 1, 0, 0, 0) << 1 << 128000 << 2 << 44100 << 1;
        // The 72-bit copyright identifier moves every field after it.
        QTest::newRow("CBR with copyright identifier")
            << adifFile(true, false, 96000, 0, 3, 2, 1, 1, 1) << 1 << 96000 << 1 << 48000 << 5;
        // Without the 20-bit fullness field the program element starts 20 bits earlier. The
        // largest counts are used, and the channels are their sum: 15 + 15 + 15 + 3 = 48.
        QTest::newRow("VBR: no buffer fullness")
            << adifFile(false, true, 0x7FFFFF, 3, 11, 15, 15, 15, 3) << 2 << 0x7FFFFF << 4 << 8000 << 48;
    }
    void adif()
    {
        QFETCH(QByteArray, bytes);
        TAACfile aac;
        QVERIFY(ReadBytes(aac, bytes));
        QCOMPARE(int(aac.HeaderTypeID), 1);
        // The ADIF header built here has no version field; the reader reports MPEG-4 for all of
        // these files.
        QCOMPARE(int(aac.MPEGVersionID), 2);
        QTEST(int(aac.BitRateTypeID), "rateType");
        QTEST(aac.BitRate, "bitRate");
        QTEST(int(aac.ProfileID), "profile");
        QTEST(aac.SampleRate, "sampleRate");
        QTEST(int(aac.Channels), "channels");
    }

    void names()
    {
        // One reader takes all three streams, so each read has to replace the fields left by the
        // one before.
        TAACfile aac;
        QVERIFY(ReadBytes(aac, adtsFrame(300, true, false, 4, 2, 3) + QByteArray(300, 'x')));
        QCOMPARE(aac.MPEGVersionName(), QString("MPEG-2"));
        QCOMPARE(aac.ProfileName(), QString("AAC LTP"));
        QCOMPARE(aac.BitRateTypeName(), QString("CBR"));
        QVERIFY(ReadBytes(aac, adtsFrame(300) + adtsFrame(300)));
        QCOMPARE(aac.MPEGVersionName(), QString("MPEG-4"));
        QCOMPARE(aac.ProfileName(), QString("AAC LC"));
        QCOMPARE(aac.BitRateTypeName(), QString("VBR"));
        QVERIFY(ReadBytes(aac, adtsFrame(300, false, true, 4, 2, 0).repeated(2)));
        QCOMPARE(aac.ProfileName(), QString("AAC Main"));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("headerType");

        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("shorter than an ID3v1 block") << adtsFrame(100) << false << 0;
        QTest::newRow("neither ADIF nor ADTS") << QByteArray(1000, 'x') << true << 0;
        // A first byte of 0xFF is enough for header type 2, even when the full sync word is not
        // there.
        QTest::newRow("0xFF without a sync word") << "\xFF\x00" + QByteArray(1000, 'x') << true << 2;
        // 4 + 124 bytes make exactly 128, the smallest size that can be read; 127 bytes fail in
        // handlerRecords.
        QTest::newRow("ADIF cut after its identifier") << "ADIF" + QByteArray(124, '\0') << true << 1;
        // 8191 is the largest value the 13-bit length field can hold, far beyond the 300 bytes
        // that are left.
        QTest::newRow("frame length past the end") << adtsFrame(8191).left(300) << true << 2;
        // Read as a header, these bytes claim length 8191 and fullness 0x7FF at whatever position
        // a walk lands, so it is the end of the file that has to stop it.
        QTest::newRow("all 0xFF") << QByteArray(100000, char(0xFF)) << true << 2;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, headerType);
        TAACfile aac;
        QTEST(ReadBytes(aac, bytes), "result");
        QCOMPARE(int(aac.HeaderTypeID), headerType);
        // Without a known header the names must still be readable and the duration 0, whether the
        // read failed or succeeded.
        if (headerType == 0) {
            QCOMPARE(aac.MPEGVersionName(), QString("Unknown"));
            QCOMPARE(aac.ProfileName(), QString("Unknown"));
            QCOMPARE(aac.BitRateTypeName(), QString("Unknown"));
            QCOMPARE(aac.Duration(), 0.0);
        }
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("ffmpeg, 2 s stereo") << "aac_adts_lc.aac";
        QTest::newRow("taglib, 1 s mono") << "aac_adts_1s_mono.aac";
    }
    void realFiles()
    {
        QFETCH(QString, file);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        const auto row = manifest.value(file);
        TAACfile aac;
        QVERIFY(aac.Read(AudioFixture(file)));
        QCOMPARE(int(aac.HeaderTypeID), 2);
        QCOMPARE(aac.ProfileName(), QString("AAC LC"));
        QCOMPARE(aac.BitRateTypeName(), QString("VBR"));
        QCOMPARE(aac.SampleRate, row["sample_rate"].toInt());
        QCOMPARE(int(aac.Channels), row["channels"].toInt());
        // An average over 1024-sample frames and the whole file: within 1 % of the decoder's.
        QVERIFY(qAbs(aac.BitRate / row["bit_rate"].toDouble() - 1) < 0.01);
        QVERIFY(qAbs(aac.Duration() / row["duration_s"].toDouble() - 1) < 0.01);
    }

    void realADIF()
    {
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared audio fixtures absent");
        TAACfile aac;
        QVERIFY(aac.Read(AudioFixture("aac_adif.aac")));
        QCOMPARE(int(aac.HeaderTypeID), 1);
        QCOMPARE(aac.BitRateTypeName(), QString("CBR"));
        QCOMPARE(aac.BitRate, 128000);
        QCOMPARE(aac.SampleRate, 48000);
        // 4096 bytes at 128000 bit/s last 0.256 s.
        QCOMPARE(aac.Duration(), 4096 * 8 / 128000.0);
    }

    // What the handler records, in order: zeros and empty texts are left out.
    void handlerRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("items");
        // The explicit length keeps the leading zero byte, the text encoding mark, which would
        // otherwise end the literal.
        const QByteArray v2 = ID3v2Tag(3, ID3v2Frame(3, "TIT2", QByteArray("\0Two", 4)), 0, 40);
        const QByteArray stream = adtsFrame(372, false, false) + QByteArray(2000, 'x');
        // The title comes from ID3v2, while the artist, which that tag lacks, is taken from ID3v1.
        // The 128 bytes of the ID3v1 block count towards the duration and the ID3v2 tag does not:
        // (2372 + 128) x 8 / 128166.
        QTest::newRow("ID3v1, ID3v2 (wins), stream values in bit/s")
            << v2 + stream + ID3v1Block("One", "Artist", "", "", "", 0, 255) << true
            << QStringList { "Artist=Artist", "Title=Two", "MPEGVersionid=2", "SampleRateHZ=44100", "BitRateKBS=128166",
                   "MPEGVersionName=MPEG-4", "Profileid=2", "ProfileName=AAC LC", "Channels=2", "BitrateTypeid=1",
                   "BitrateTypeName=CBR",
                   "DurationSec=" + QString::number((stream.size() + 128) * 8 / 128166.0, 'g', 15) };
        // The names are texts and are recorded as Unknown, while the IDs and rates behind them are
        // zero and left out.
        QTest::newRow("unknown stream") << QByteArray(300,
            'x') << true << QStringList { "MPEGVersionName=Unknown", "ProfileName=Unknown", "BitrateTypeName=Unknown" };
        QTest::newRow("too short") << QByteArray(127, 'x') << false << QStringList();
    }
    void handlerRecords()
    {
        QFETCH(QByteArray, bytes);
        bool result = false;
        // FillFromBytes sets result, so this comparison has to come before the one of result.
        QTEST(FillFromBytes(FillAAC, bytes, result), "items");
        QTEST(result, "result");
    }
};

QTEST_GUILESS_MAIN(TestAACfile)
#include "tst_kx_tagAACfile.moc"
