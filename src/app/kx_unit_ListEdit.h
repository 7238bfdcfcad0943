// kx_unit_ListEdit.h: taking the lines of a list editor back into a list
#pragma once
#include <QStringList>
#include <optional>

class TStringList;

/// The lines a user left in an editor: blank lines dropped.
QStringList EditedLines(const QStringList& Lines);
/// Replaces List's lines by the edited Lines. When List refuses duplicates and two lines are
/// equal to it (letter case ignored), nothing changes and EKavorex names the doubled line.
void ReplaceLines(TStringList& List, const QStringList& Lines);

/// The lines of a text file (UTF-8, or Windows-1252 when not valid UTF-8); throws EKavorex
/// with the file error when it cannot be read.
QStringList ReadLinesFile(const QString& FileName);
/// Writes Lines as UTF-8 with CR LF endings, replacing the file only when all was written;
/// throws EKavorex with the file error.
void WriteLinesFile(const QString& FileName, const QStringList& Lines);

/// The open dialog of the list files (text files first); empty when cancelled.
QString AskListFileToOpen(const QString& Caption, const QString& Start = {});
/// The editors' "Load": the lines of a file the user picks; nothing when cancelled or when
/// the file cannot be read (the error is shown).
std::optional<QStringList> LoadListFile(const QString& Caption);
/// The editors' "Save": writes Lines to a file the user picks (asking before overwriting, ".txt"
/// added to a bare name); a write error is shown.
void SaveListFile(const QString& Caption, const QStringList& Lines);
