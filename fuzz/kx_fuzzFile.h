// kx_fuzzFile.h: hands the fuzzer's bytes to readers that take a file name
#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// One private folder per process, also made the XDG config and data home, so a run never
// reads or writes the user's key store, lists or languages, and parallel fuzzers never share
// a file. Call before anything that looks at those folders.
inline const QString& FuzzFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kx_fuzz_XXXXXX"));
    static const QString folder = [] {
        const QString root = dir.path() + u'/';
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("data")));
        return root;
    }();
    return folder;
}

// Writes the bytes to Name below FuzzFolder() (replacing what an earlier run left there) and
// returns the file's path.
inline QString FuzzFile(const QString& Name, const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFolder() + Name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(Data), qint64(Size));
    return path;
}
