// tst_kx_tagWAV.cpp: the WAVE header reader
#include "kx_testAudio.h"
#include "tags/kx_tagWAV.h"
#include <QTest>
#include <QtEndian>

namespace {

// Gives the low Bytes bytes of Value, lowest first, so Bytes may be at most 4. With 2, the value
// 0x1234 gives 34 12 and higher bits are dropped.
QByteArray le(quint32 Value, int Bytes)
{
    QByteArray b(4, '\0');
    qToLittleEndian(Value, b.data());
    return b.left(Bytes);
}

// A negative DeclaredSize writes the real length; another value lets a row claim bytes that are
// not there. Odd data gets a zero byte that the size does not count, as RIFF chunks start at even
// offsets.
QByteArray chunk(const QByteArray& Id, const QByteArray& Data, qint64 DeclaredSize = -1)
{
    return Id + le(quint32(DeclaredSize < 0 ? Data.size() : DeclaredSize), 4) + Data
        + (Data.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// A 16-byte PCM format body. Byte rate and frame size follow from the arguments: 44100 Hz, 2
// channels and 16 bits give 176400 bytes per second and 4 bytes per frame.
QByteArray fmt(int Channels, quint32 Rate, int Bits)
{
    return chunk("fmt ",
        le(1, 2) + le(quint32(Channels), 2) + le(Rate, 4) + le(Rate * Channels * Bits / 8, 4)
            + le(quint32(Channels * Bits / 8), 2) + le(quint32(Bits), 2));
}

// The RIFF size counts the WAVE identifier as well as the chunks, hence the 4. A row may set it
// freely: 1764036 stands for 36 bytes of headers and 1764000 of sound, 10 s at 176400 bytes per
// second.
QByteArray wave(const QByteArray& Chunks, qint64 RiffSize = -1)
{
    return "RIFF" + le(quint32(RiffSize < 0 ? Chunks.size() + 4 : RiffSize), 4) + "WAVE" + Chunks;
}

} // namespace

// Files built from fmt(), chunk() and wave() go through ReadBytes into a new TWAVfile. As the
// return value can be true for a file that is not a usable WAVE, each row states result and Valid
// separately, and invalid files must leave rate, bits and duration at zero.
class TestWAV : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<double>("duration");

        // Ten seconds at 44100 Hz * 2 channels * 2 bytes.
        const QByteArray tenSeconds(1764000, '\0');
        QTest::newRow("16-bit stereo 44100 Hz, 10 s")
            << wave(fmt(2, 44100, 16) + chunk("data", tenSeconds)) << true << true << "Stereo" << 44100 << 16 << 10.0;
        // Without a data chunk the length follows from the RIFF size.
        QTest::newRow("RIFF size 1 764 036, no data chunk") << wave(fmt(2, 44100, 16) + QByteArray(8, '\0'), 1764036)
                                                            << true << true << "Stereo" << 44100 << 16 << 10.0;
        // 4000 bytes at one byte per sample and 8000 samples per second are 0.5 s.
        QTest::newRow("8-bit mono") << wave(fmt(1, 8000, 8) + chunk("data", QByteArray(4000, '\x80'))) << true << true
                                    << "Mono" << 8000 << 8 << 0.5;
        // The rate is cut to its low 16 bits, 96000 - 65536 = 30464, and the duration is worked
        // out with that cut value.
        QTest::newRow("96000 Hz kept to 16 bits")
            << wave(fmt(2, 96000, 16) + chunk("data", QByteArray(8, '\0'))) << true << true << "Stereo" << 30464 << 16
            << 8.0 * 8 / 30464 / 16 / 2;
        // A chunk between format and data does not count as sound.
        QTest::newRow("LIST before data")
            << wave(fmt(1, 8000, 16) + chunk("LIST", QByteArray(100, 'i')) + chunk("data", QByteArray(16000, '\0')))
            << true << true << "Mono" << 8000 << 16 << 1.0;
        // The format chunk is not at its usual offset, so it has to be found by walking the
        // chunks.
        QTest::newRow("JUNK before fmt") << wave(
            chunk("JUNK", QByteArray(28, '\0')) + fmt(1, 8000, 16) + chunk("data", QByteArray(8000, '\0')))
                                         << true << true << "Mono" << 8000 << 16 << 0.5;
        // The chunk claims 0xFFFFFFFF bytes but 800 are present, which gives 800 / 8000 = 0.1 s.
        QTest::newRow("data size beyond the file counts what is there")
            << wave(fmt(1, 8000, 8) + chunk("data", QByteArray(800, '\0'), 0xFFFFFFFF)) << true << true << "Mono"
            << 8000 << 8 << 0.1;
        // More than two channels make the file invalid, and the rate and bits of its format chunk
        // are not kept.
        QTest::newRow("six channels") << wave(fmt(6, 48000, 16) + chunk("data", QByteArray(8, '\0'))) << true << false
                                      << "Unknown" << 0 << 0 << 0.0;
        QTest::newRow("not WAVE") << QByteArray(64, 'x') << true << false << "Unknown" << 0 << 0 << 0.0;
        QTest::newRow("43 bytes") << wave(fmt(2, 44100, 16)).left(43) << false << false << "Unknown" << 0 << 0 << 0.0;
        QTest::newRow("empty") << QByteArray() << false << false << "Unknown" << 0 << 0 << 0.0;
        // The format still counts as valid, but the duration must be 0 and not a division by zero.
        QTest::newRow("zero sample rate")
            << wave(fmt(2, 0, 16) + chunk("data", QByteArray(8, '\0'))) << true << true << "Stereo" << 0 << 16 << 0.0;
        // JUNK first, then a chunk claiming 0xFFFFFFFF bytes: no format is found.
        QTest::newRow("chunk size 0xFFFFFFFF")
            << wave(chunk("JUNK", QByteArray(40, '\0'), 0xFFFFFFFF)) << true << false << "Unknown" << 0 << 0 << 0.0;
        // Zero-length chunks still have to move the walk on by their eight header bytes, or it
        // would never end.
        QTest::newRow("endless empty chunks")
            << wave(QByteArray("JUNK\0\0\0\0", 8).repeated(5000)) << true << false << "Unknown" << 0 << 0 << 0.0;
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(bool, valid);
        QFETCH(QString, mode);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(double, duration);
        TWAVfile wav;
        QCOMPARE(ReadBytes(wav, bytes), result);
        QCOMPARE(wav.Valid, valid);
        QCOMPARE(wav.ChannelModeName(), mode);
        QCOMPARE(int(wav.SampleRate), rate);
        QCOMPARE(int(wav.BitsPerSample), bits);
        // The message shows the duration that was read, which QVERIFY2 prints when the check
        // fails.
        QVERIFY2(qAbs(wav.Duration() - duration) < 1e-9, qPrintable(QString::number(wav.Duration())));
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f : { "wav_pcm16_mono_8k.wav", "wav_pcm16_stereo_8k_info.wav", "wav_pcm8_mono_11k.wav",
                 "wav_pcm8_stereo_16k.wav", "wav_u8_stereo_info.wav" })
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void realFiles()
    {
        QFETCH(QString, file);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared fixtures absent");
        const auto row = manifest.value(file);
        TWAVfile wav;
        QVERIFY(wav.Read(AudioFixture(file)));
        QVERIFY(wav.Valid);
        // The manifest holds its values as text, so the numbers are turned into text and must
        // match it character by character.
        QCOMPARE(QString::number(wav.SampleRate), row["sample_rate"]);
        QCOMPARE(QString::number(wav.ChannelModeID), row["channels"]);
        QVERIFY2(
            qAbs(wav.Duration() - row["duration_s"].toDouble()) < 1e-5, qPrintable(QString::number(wav.Duration())));
    }
};

QTEST_GUILESS_MAIN(TestWAV)
#include "tst_kx_tagWAV.moc"
