// kx_unit_LineFile.h: language files as lines of text
#pragma once
#include <QStringList>

namespace Verbatrix {

// Reads the lines of a file: UTF-8, or Windows-1252 when the bytes are not valid UTF-8 (files
// made on Windows). Lines end with CR LF, LF or CR. On failure Error says why, naming the file.
bool ReadLineFile(const QString& Path, QStringList& Lines, QString& Error);
// Writes the lines as UTF-8, each ended by CR LF. The old file stays whole when writing fails.
bool WriteLineFile(const QString& Path, const QStringList& Lines, QString& Error);

} // namespace Verbatrix
