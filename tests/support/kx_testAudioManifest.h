// kx_testAudioManifest.h: what another tool reads from the real audio files (MANIFEST.tsv)
#pragma once
#include <QHash>
#include <QString>

// The audio fixture folder of the real files, or empty when it is absent (tests then QSKIP).
QString SharedAudioDir();
// The manifest row of one file: column name -> cell (escapes left as they are). Empty when
// the file has no row or the manifest is absent.
QHash<QString, QString> AudioManifestRow(const QString& FileName);
