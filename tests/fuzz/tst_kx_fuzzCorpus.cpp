// tst_kx_fuzzCorpus.cpp: every fuzz entry point over its seed corpus and over fixed-seed mutations of it
#include "kx_fuzzEntries.h"
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>
#include <array>
#include <random>

namespace {

// Enough to reach the error paths of every reader in a few seconds of a sanitizer build; the
// long searches are the fuzzers' job.
constexpr int kMutationsPerEntry = 300;
// Fixed, so a failure comes back on every run and on every machine.
constexpr std::uint32_t kMutationSeed = 0x4B61766F;

const std::array<char, 14> kInterestingBytes { 0, 1, '\x7f', '\x80', '\xff', '\\', '\n', '\r', '=', '[', '"', ',',
    '\t', ';' };
const std::array<qint32, 9> kInterestingInts { 0, -1, 1, 255, 65535, 65536, 0x7fffffff, qint32(0x80000000),
    0x10000000 };

// One to four of the edits a fuzzer starts with: bit flips, special bytes and lengths,
// inserted, deleted, repeated or truncated ranges, and splices with another seed.
QByteArray mutated(QByteArray Data, const QList<QByteArray>& Seeds, std::mt19937& Rng)
{
    const auto below = [&](qsizetype n) { return qsizetype(Rng() % quint32(std::max<qsizetype>(n, 1))); };
    const int edits = 1 + int(Rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const qsizetype size = Data.size();
        switch (Rng() % 8) {
        case 0:
            if (size > 0)
                Data[below(size)] ^= char(1 << (Rng() % 8));
            break;
        case 1:
            if (size > 0)
                Data[below(size)] = kInterestingBytes[below(qsizetype(kInterestingBytes.size()))];
            break;
        case 2:
            if (size >= 4) {
                const qint32 v = kInterestingInts[below(qsizetype(kInterestingInts.size()))];
                const qsizetype at = below(size - 3);
                for (int b = 0; b < 4; ++b)
                    Data[at + b] = char(quint32(v) >> (8 * b));
            }
            break;
        case 3: {
            QByteArray bytes;
            for (qsizetype n = 1 + below(16); n > 0; --n)
                bytes.append(char(Rng()));
            Data.insert(below(size + 1), bytes);
            break;
        }
        case 4:
            if (size > 0) {
                const qsizetype at = below(size);
                Data.remove(at, 1 + below(size - at));
            }
            break;
        case 5:
            Data.truncate(below(size + 1));
            break;
        case 6:
            if (size > 0) {
                const qsizetype at = below(size);
                const QByteArray chunk = Data.mid(at, 1 + below(std::min<qsizetype>(size - at, 64)));
                Data.insert(at, chunk.repeated(1 + int(below(8))));
            }
            break;
        default:
            if (!Seeds.isEmpty()) {
                const QByteArray& other = Seeds[below(Seeds.size())];
                Data = Data.left(below(size + 1)) + other.mid(below(other.size() + 1));
            }
            break;
        }
    }
    return Data;
}

const TFuzzEntry* entryNamed(const QString& Name)
{
    for (const TFuzzEntry& e : kFuzzEntries)
        if (Name == QLatin1String(e.Name))
            return &e;
    return nullptr;
}

} // namespace

class TestFuzzCorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Damaged inputs are the point here; the readers' reasons would only flood the log.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("kavorex.*=false")); }

    // A corpus folder whose entry point was renamed or removed would silently go unused.
    void everyCorpusHasItsEntryPoint()
    {
        const QDir corpus(QStringLiteral(KX_FUZZ_CORPUS));
        QVERIFY(corpus.exists());
        const QStringList folders = corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!folders.isEmpty());
        for (const QString& folder : folders)
            QVERIFY2(entryNamed(folder), qPrintable(QStringLiteral("no fuzz entry point for corpus ") + folder));
    }

    void replay_data()
    {
        QTest::addColumn<QString>("name");
        for (const TFuzzEntry& e : kFuzzEntries)
            QTest::newRow(e.Name) << QString::fromLatin1(e.Name);
    }

    // The inputs go through the entry point exactly as the fuzzer hands them over; the
    // sanitizers end the run on any fault. The input being run is kept in a file, so a
    // failure can be replayed with the fuzzer program.
    void replay()
    {
        QFETCH(QString, name);
        const TFuzzEntry* entry = entryNamed(name);
        QVERIFY(entry);

        QList<QByteArray> seeds;
        const QDir folder(QStringLiteral(KX_FUZZ_CORPUS "/") + name);
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            seeds << f.readAll();
        }
        QList<QByteArray> inputs = seeds;
        inputs << QByteArray();
        std::mt19937 rng(kMutationSeed);
        for (int i = 0; i < kMutationsPerEntry; ++i)
            inputs << mutated(inputs[qsizetype(rng() % quint32(seeds.size() + 1))], seeds, rng);

        const QString keep = QDir::tempPath() + QStringLiteral("/kx_fuzz_replay_") + name + QStringLiteral(".bin");
        for (const QByteArray& input : inputs) {
            QFile f(keep);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(input);
            f.close();
            QCOMPARE(entry->Run(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())), 0);
        }
        QFile::remove(keep);
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_kx_fuzzCorpus.moc"
