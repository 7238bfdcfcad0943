// kx_testManifest.h: the MANIFEST.tsv of a folder of shared fixtures
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

struct TManifestRow
{
    QString Archive;
    QByteArray Member; // raw bytes: \xNN escapes undone
    qint64 Size = -1; // -1 when the row has none
    double Time = 0; // the 7z time column as days since 1899-12-30 (0 when absent)
    QString Note;
};

// Rows of Folder/MANIFEST.tsv (header skipped); empty when the file is missing.
QList<TManifestRow> ReadManifest(const QString& Folder);
// The rows of one archive that name a member.
QList<TManifestRow> ManifestMembers(const QList<TManifestRow>& Rows, const QString& Archive);
