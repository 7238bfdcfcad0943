// kx_fuzz_zip.cpp: the ZIP reader on arbitrary bytes (central directory and local-header walk)
#include "kx_comp_archZIP.h"
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/kx_fuzz_zip_%1.zip").arg(getpid());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(Data), qint64(Size));
    f.close();
    TZip zip;
    // Unsigned, so the sum wraps: it only makes every value be read, and a damaged archive
    // may declare any size.
    quint64 total = 0;
    zip.OnDirUpdate = [&](TZip& z) {
        for (int i = 0; i < z.Count(); ++i)
            total += quint64(z.Entries(i).FileName.size()) + quint64(z.Entries(i).UncompressedSize);
    };
    try {
        zip.SetZipFilename(path);
    } catch (const EZipError&) {
    }
    static volatile quint64 sink;
    sink = total;
    return 0;
}
