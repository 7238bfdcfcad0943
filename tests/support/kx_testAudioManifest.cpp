// kx_testAudioManifest.cpp: rows of the real audio files' manifest
#include "kx_testAudioManifest.h"
#include "kx_testSupport.h"
#include <QDir>
#include <QFile>

// Finds the folder of real audio files and looks up one file's manifest row, reading the manifest
// again on each call.
QString SharedAudioDir()
{
    const QString shared = SharedFixturesDir();
    if (shared.isEmpty() || !QDir(shared).exists(QStringLiteral("audio")))
        return {};
    return QDir(shared).filePath(QStringLiteral("audio"));
}

QHash<QString, QString> AudioManifestRow(const QString& FileName)
{
    const QString dir = SharedAudioDir();
    QFile file(QDir(dir).filePath(QStringLiteral("MANIFEST.tsv")));
    // The folder check matters because an empty dir would make the path relative to the current
    // directory.
    if (dir.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const QStringList columns = lines.value(0).split(u'\t');
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        if (cells.value(0) != FileName)
            continue;
        QHash<QString, QString> row;
        // Every column gets an entry; cells missing at the end of a short row become empty
        // strings.
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns[i], cells.value(i));
        return row;
    }
    return {};
}
