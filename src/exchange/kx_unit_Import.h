// kx_unit_Import.h: building volumes of the library from a delimited text file
#pragma once
#include "kx_unit_utils.h"
#include <QString>
#include <QStringList>
#include <vector>

class TLibObj;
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
    QString FolderKey; // JoinPath(Volume, Path, "")
    QString EntryKey; // JoinPath(Volume, Path, Name)
};

struct TImportOptions
{
    QStringList Fields; // the names of the fields of each line, in line order
    QString Separator = QStringLiteral(","); // resolved (SeparatorText)
    QString Qualifier = QStringLiteral("\""); // resolved (QualifierText)
};

/// The record of one line; missing fields are empty.
TImportObj ImportRow(const QString& Line, const TImportOptions& Options);
/// The records of Text's lines (CR, LF or CR LF ends; blank lines give none), sorted by
/// EntryKey without regard to case; of records with equal keys the first line's is kept.
std::vector<TImportObj> ImportRows(const QString& Text, const TImportOptions& Options);

struct TImportResult
{
    TLibNode* Volume = nullptr; // not owned: the last volume made
    bool Succeeded = false; // false when the import ended early
    int FailedRows = 0; // rows reported with "msgsImpErr"
};

/// Reads FileName into Library through the action channel: a new volume at each change of the
/// volume name, below it the folders of each row's path, in the last folder the row's file.
/// A row that cannot be added gives a "msgsImpErr" line and the next row goes on; a failure
/// that ends the import (no file, a stop) gives "msgsImportFailed". Either way the action ends
/// with "msgsImported" and Library is modified; what was added stays.
TImportResult RunImport(TLibObj& Library, const TImportOptions& Options, const QString& FileName);
