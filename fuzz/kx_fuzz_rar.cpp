// kx_fuzz_rar.cpp: the RAR reader and its libarchive substitute on arbitrary bytes
#include "kx_comp_archRAR.h"
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/kx_fuzz_rar_%1.rar").arg(getpid());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(Data), qint64(Size));
    f.close();
    static TRAR rar;
    rar.FileName = path;
    qint64 total = 0;
    rar.OnFileProcessing = [&](TRAR&, const RarHeaderInfo& H, int32_t) { total += H.MemberName.size(); };
    rar.OnError = [&](TRAR&, const QString& Key, int32_t) { total += Key.size(); };
    try {
        rar.Execute();
    } catch (const ERarOpenError&) {
    }
    return total == -1;
}
