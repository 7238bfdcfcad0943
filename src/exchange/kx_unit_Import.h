// kx_unit_Import.h: building volumes of the library from a delimited text file
#pragma once
#include "base/kx_unit_DisplayText.h"
#include <QString>
#include <QStringList>
#include <vector>

class TLibObj;
class TProgress;
class TLibNode;

/// The fields an import can read, in their default order.
const QStringList& ImportFieldNames();

/// One line of the file.
struct TImportObj
{
    QString Volume;
    QString Serial;
    QString Path;
    QString Name;
    qint64 Size = 0;
    TDateTime Date = 0;
    QString Category;
    QString Comments;
    QString Location;
    QStringList Tags; // key=value lines of the stored fields (checksum, tags) that hold a value
    QString FolderKey; // JoinPath(Volume, Path, "")
    QString EntryKey; // JoinPath(Volume, Path, Name)
    QString Failure; // the message line of a row that cannot be imported; empty when it can
};

struct TImportOptions
{
    QStringList Fields; // the names of the fields of each line, in line order
    QString Separator = QStringLiteral(","); // resolved (SeparatorText)
    QString Qualifier = QStringLiteral("\""); // resolved (QualifierText)
};

/// The field names of Record when it is a header row: export field names or stored fields
/// (checksum, tags), each at most once, "Name" among them; else empty.
QStringList HeaderFields(const QString& Record, const TImportOptions& Options);
/// The records of Text (SplitRecords), sorted by EntryKey without regard to case; of records
/// with equal keys the first line's is kept. A first record of field names (HeaderFields) is
/// no row: it gives the fields of the other rows in place of Options.Fields. Missing fields
/// are empty; a size that is not a whole number of bytes, a date that cannot be read, a
/// control character, a missing volume or name or a name holding "\\" make a row's Failure.
std::vector<TImportObj> ImportRows(const QString& Text, const TImportOptions& Options);

struct TImportResult
{
    TLibNode* Volume = nullptr; // not owned: the last volume made
    bool Succeeded = false; // false when the import ended early
    int FailedRows = 0; // rows reported with a message line
    int ImportedRows = 0;
};

/// Reads FileName into Library through the action channel: a new volume at each change of the
/// volume name, below it the folders of each row's path, in the last folder the row's file.
/// A row that cannot be added gives a message line and the next row goes on; a failure
/// that ends the import (no file, a stop, no row that could be imported) gives
/// "msgsImportFailed". Either way the action ends with "msgsImported"; what was added stays,
/// and Library is modified when a row was imported.
TImportResult RunImport(TLibObj& Library, TProgress& Progress, const TImportOptions& Options, const QString& FileName);
