// kx_bench_archives.cpp: listing a generated ZIP of 100 000 members, a generated 1 GB solid RAR of
// 10 000 members, and (given its path) any 7z, tar or ISO file
#include "archives/kx_comp_archLister.h"
#include "archives/kx_comp_archRAR.h"
#include "archives/kx_comp_archZIP.h"
#include "archives/kx_unit_RarHeaders.h"
#include "base/kx_unit_Progress.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Appends the low byte first, the order that ZIP and RAR headers use, whatever the byte order of
// the machine.
void put16(QByteArray& B, uint16_t V)
{
    B.append(char(V & 0xFF)).append(char(V >> 8));
}
// Built from two put16 calls, low half first, so 0x04034B50 goes out as 50 4B 03 04.
void put32(QByteArray& B, uint32_t V)
{
    put16(B, uint16_t(V & 0xFFFF));
    put16(B, uint16_t(V >> 16));
}

// Stored members of 16 bytes each, with a ZIP64-free central directory (count kept modulo 65536).
QByteArray buildZip(int Members)
{
    // The two parts grow side by side in one pass and are joined at the end, so each directory
    // entry can name the place of its member's local header.
    QByteArray local, central;
    const QByteArray data(16, 'd');
    for (int i = 0; i < Members; ++i) {
        const QByteArray name = QStringLiteral("folder%1/member%2.txt").arg(i / 1000).arg(i).toLatin1();
        // Must be read before the header is appended. The first record takes 30 bytes of header,
        // 19 of name and 16 of data, so the second member's offset is 65.
        const uint32_t offset = uint32_t(local.size());
        put32(local, 0x04034B50);
        // The third value, method 0, means stored, which is why the packed and unpacked sizes
        // written below are the same.
        for (uint16_t v : { 20, 0, 0, 0x6000, 0x5A3C })
            put16(local, v);
        put32(local, 0);
        put32(local, uint32_t(data.size()));
        put32(local, uint32_t(data.size()));
        put16(local, uint16_t(name.size()));
        put16(local, 0);
        local += name + data;
        put32(central, 0x02014B50);
        for (uint16_t v : { 20, 20, 0, 0, 0x6000, 0x5A3C })
            put16(central, v);
        put32(central, 0);
        put32(central, uint32_t(data.size()));
        put32(central, uint32_t(data.size()));
        put16(central, uint16_t(name.size()));
        for (uint16_t v : { 0, 0, 0, 0 })
            put16(central, v);
        put32(central, 0);
        put32(central, offset);
        central += name;
    }
    QByteArray end;
    put32(end, 0x06054B50);
    put16(end, 0);
    put16(end, 0);
    // For 100 000 members this holds 34 464, so a reader reaches the full count that main()
    // demands only by walking the directory itself.
    put16(end, uint16_t(Members & 0xFFFF));
    put16(end, uint16_t(Members & 0xFFFF));
    put32(end, uint32_t(central.size()));
    // The directory starts right after the local part, so the length of that part is also the
    // directory's offset.
    put32(end, uint32_t(local.size()));
    put16(end, 0);
    return local + central + end;
}

// RAR 5's variable-length number: seven bits a byte, lowest group first, the top bit set while
// more follow. 102400 becomes 80 A0 06. The loop tests at its end so that zero still gives one
// byte.
QByteArray vint(uint64_t V)
{
    QByteArray b;
    do {
        b += char((V & 0x7F) | (V > 0x7F ? 0x80 : 0));
        V >>= 7;
    } while (V);
    return b;
}

// Frames a RAR 5 header. The size counts only the bytes after itself, while the checksum covers
// the size field as well, so the size has to be put in front before the sum is taken.
QByteArray block5(const QByteArray& Header)
{
    const QByteArray sized = vint(uint64_t(Header.size())) + Header;
    QByteArray b;
    put32(b, RarCrc32(sized.constData(), sized.size()));
    return b + sized;
}

// A solid RAR 5 whose members' data (about 100 KiB each, never written) is left as holes of a
// sparse file: the listing must pass over it by the sizes in the headers.
bool writeSolidRar(const QString& Path, int Members, qint64 DataPerMember)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The signature ends in a zero byte, so its length is given explicitly. The last value of the
    // archive header, 0x04, marks the archive as solid.
    f.write(QByteArray("Rar!\x1a\x07\x01\x00", 8) + block5(vint(1) + vint(0) + vint(0x04)));
    for (int i = 0; i < Members; ++i) {
        const QByteArray name = QStringLiteral("folder%1/member%2.bin").arg(i / 1000).arg(i).toLatin1();
        // Flag 0x02 says that a data area follows the header; its length comes next and must equal
        // the distance skipped after the block.
        QByteArray h = vint(2) + vint(0x02) + vint(uint64_t(DataPerMember));
        // These flags announce a modification time and a data checksum, the two 32-bit values put
        // after the attributes; flags and fields have to change together. The unpacked size is set
        // to three times the packed one.
        h += vint(0x02 | 0x04) + vint(uint64_t(DataPerMember) * 3) + vint(0x20);
        put32(h, 1600000000);
        put32(h, uint32_t(i));
        h += vint(0x40 | (3 << 7)) + vint(0) + vint(uint64_t(name.size())) + name;
        f.write(block5(h));
        // Seeking past the end writes nothing; the next block written extends the file and leaves
        // the hole. The end block does this for the last member.
        f.seek(f.pos() + DataPerMember);
    }
    f.write(block5(vint(5) + vint(0) + vint(0)));
    return true;
}

// Counts how often the listing lets events run and the longest time between two of them.
class TEventGaps final : public TProgress
{
public:
    int Calls = 0;
    qint64 LongestGapNs = 0;
    QElapsedTimer Clock;
    void BeginAction(const QString&, qint64) override { }
    // Progress reports count as a chance to run events too, so both kinds of call end a gap.
    void ShowProgress(const QString&, qint64) override { ProcessEvents(); }
    void ProcessEvents() override
    {
        // The first call has no earlier one to measure from and only starts the clock. The time
        // before it and after the last call is not part of any gap.
        if (Calls++ > 0)
            LongestGapNs = std::max(LongestGapNs, Clock.nsecsElapsed());
        Clock.start();
    }
    void ShowStatus(const QString&, const QString&, bool) override { }
    void AddMessage(const QString&) override { }
    void EndAction(const QString&) override { }
    void EndFailedAction() override { }
    void SetStopped(bool) override { }
    bool IsStopped() const override { return false; }
};

int benchRar(const QTemporaryDir& Dir)
{
    constexpr int kMembers = 10000;
    constexpr qint64 kDataPerMember = 100 * 1024; // 10 000 members: about 1 GB
    const QString path = Dir.filePath("bench.rar");
    if (!writeSolidRar(path, kMembers, kDataPerMember))
        return 1;
    TRAR rar;
    int count = 0;
    rar.OnFileProcessing = [&](TRAR&, const RarHeaderInfo&, int32_t) { ++count; };
    double best = 1e9;
    int listed = 0;
    for (int run = 0; run < 5; ++run) {
        // The callback only adds, so without this reset the second run would report 20 000
        // members.
        count = 0;
        QElapsedTimer t;
        t.start();
        rar.FileName = path;
        rar.Execute();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        listed = count;
    }
    // The size printed is the file's length with its holes, not the disk space it takes.
    std::printf("solid RAR 5 of %d members (%lld bytes, sparse): %d listed, best of 5: %.1f ms\n", kMembers,
        static_cast<long long>(QFile(path).size()), listed, best);
    return listed == kMembers ? 0 : 1;
}

// Lists one file a single time, without repeats, and reports how the listing shared its time with
// the event loop. With fewer than two event calls the longest gap stays 0.
int benchLister(const QString& Path)
{
    TArchiveLister lister;
    int count = 0;
    lister.OnMember = [&](TArchiveLister&, const TArchiveMember&) { ++count; };
    TEventGaps gaps;
    QElapsedTimer t;
    t.start();
    const bool ok = lister.List(Path, &gaps);
    std::printf("%s (%lld bytes): %d members in %.1f s%s; events ran %d times, longest gap %.1f ms\n", qPrintable(Path),
        static_cast<long long>(QFile(Path).size()), count, t.nsecsElapsed() / 1e9,
        ok ? "" : qPrintable(QStringLiteral(" (") + lister.ErrorText + u')'), gaps.Calls, gaps.LongestGapNs / 1e6);
    return ok ? 0 : 1;
}

} // namespace

// A path on the command line replaces both generated archives. Without one, the RAR runs first and
// a failure there ends the program before the ZIP is built.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        return benchLister(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir rarDir;
    if (benchRar(rarDir) != 0)
        return 1;

    constexpr int kMembers = 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.zip");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(buildZip(kMembers)) < 0)
        return 1;
    // Closing writes out what is still buffered, so the listing below finds the directory at the
    // file's end.
    f.close();
    TZip zip;
    double best = 1e9;
    int count = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        zip.SetZipFilename(path);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        count = zip.Count();
    }
    std::printf("ZIP of %d members (%lld bytes): %d listed, best of 5: %.1f ms\n", kMembers,
        static_cast<long long>(QFile(path).size()), count, best);
    // A wrong member count makes the exit code 1, so a fast but incomplete listing does not pass.
    return count == kMembers ? 0 : 1;
}
