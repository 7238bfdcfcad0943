// kx_bench_archives.cpp: listing a generated ZIP of 100 000 members
#include "archives/kx_comp_archZIP.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void put16(QByteArray& B, uint16_t V)
{
    B.append(char(V & 0xFF)).append(char(V >> 8));
}
void put32(QByteArray& B, uint32_t V)
{
    put16(B, uint16_t(V & 0xFFFF));
    put16(B, uint16_t(V >> 16));
}

// Stored members of 16 bytes each, with a ZIP64-free central directory (count kept modulo 65536).
QByteArray buildZip(int Members)
{
    QByteArray local, central;
    const QByteArray data(16, 'd');
    for (int i = 0; i < Members; ++i) {
        const QByteArray name = QStringLiteral("folder%1/member%2.txt").arg(i / 1000).arg(i).toLatin1();
        const uint32_t offset = uint32_t(local.size());
        put32(local, 0x04034B50);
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
    put16(end, uint16_t(Members & 0xFFFF));
    put16(end, uint16_t(Members & 0xFFFF));
    put32(end, uint32_t(central.size()));
    put32(end, uint32_t(local.size()));
    put16(end, 0);
    return local + central + end;
}

} // namespace

int main()
{
    constexpr int kMembers = 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.zip");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(buildZip(kMembers)) < 0)
        return 1;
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
    return count == kMembers ? 0 : 1;
}
