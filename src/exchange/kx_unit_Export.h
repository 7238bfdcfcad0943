// kx_unit_Export.h: writing chosen fields of library entries to a delimited text file
#pragma once
#include "base/kx_unit_DateFormat.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TProgress;
class TTextOutput;
class TLibFolder;
class TLibFolderItem;
class TLibNode;
class TLibTree;

enum class TExportKind { Library = 0, Volume = 1, Results = 2 };

/// The export's field names in their default order (also the spreadsheet preset's header).
const QStringList& ExportFieldNames();

/// Beyond those, an export writes and an import reads what an entry stores, when named:
/// "Checksum" (its checksum) and "Tag:" + a tag key (that tag's value), one column each.
inline constexpr char16_t kChecksumField[] = u"Checksum";
inline constexpr char16_t kTagFieldPrefix[] = u"Tag:";
/// The field name that carries the tag Key.
QString TagFieldName(const QString& Key);
/// The tag key a stored field carries ("Checksum" for the checksum field), or empty when Name
/// names no stored field.
QString StoredFieldKey(QStringView Name);

struct TExportField
{
    QString Name;
    bool Checked = false;
};

struct TExportOptions
{
    std::vector<TExportField> Fields; // in line order; names that are no field add nothing
    QString Separator = QStringLiteral(","); // resolved (SeparatorText)
    QString Qualifier = QStringLiteral("\""); // resolved (QualifierText)
    int SizeUnit = 0; // 0 bytes, 1 KB, 2 MB
    bool UseLevels = false;
    int Levels = 1; // deepest level written while UseLevels
    bool Archives = false; // archive members instead of folder and archive entries
    bool Folders = false; // folder entries as lines, with OnlyFolders and FolderTotals
    bool OnlyFolders = false;
    bool FolderTotals = false;
    bool Indent = false;
    QString CommentNewLine = QStringLiteral(";"); // joins the lines of a multi-line comment
    /// For spreadsheets and scripts: a first row of the field names, sizes in plain bytes,
    /// dates in ISO 8601, a value enclosed only where RFC 4180 needs it, no indent; with the
    /// comma and the double quote (SpreadsheetOptions).
    bool Spreadsheet = false;
};

/// Options turned into the spreadsheet preset: comma, double quote, bytes, no indent.
void SpreadsheetOptions(TExportOptions& Options);

/// What one export writes: the whole volume tree, the given nodes with everything below
/// them, or the given entries (search results).
struct TExportSource
{
    TExportSource(TExportKind ExportKind = TExportKind::Library, const TLibTree* VolumeTree = nullptr)
        : Kind(ExportKind)
        , Tree(VolumeTree)
    {
    }
    TExportKind Kind;
    const TLibTree* Tree; // Library
    std::vector<TLibNode*> Nodes; // Volume, in selection order
    std::vector<TLibFolderItem*> Entries; // Results, in list order
};

/// The lines of one export into a file. Nothing reaches FileName until Commit: a failed
/// export leaves an existing file as it was.
class TTextExport
{
public:
    TTextExport(const TExportOptions& Options, const QString& FileName, TProgress& Progress);
    ~TTextExport();
    TTextExport(const TTextExport&) = delete;
    TTextExport& operator=(const TTextExport&) = delete;

    /// The first row of the spreadsheet preset: the names of the written fields.
    QString HeaderLine() const;
    /// Writes the line of Entry and CR LF unless the options give it no line or the line is
    /// empty; a written name holding "\\" is reported as a message line. Throws EKavorex on a
    /// write error.
    void WriteEntryLine(const TLibFolderItem* Entry);
    /// The entries of Node's folder, each folder entry followed by its own node's entries,
    /// depth first.
    void ExportNode(TLibNode* Node);
    /// Replaces FileName with what was written. Throws EKavorex when that fails.
    void Commit();

private:
    // What the lines of one folder's entries share, worked out when its first entry comes.
    struct TFolderFields
    {
        bool Known = false;
        const TLibFolder* Folder = nullptr;
        bool InArchive = false;
        QString Path; // LibraryPath
        QByteArray Volume, Serial, PathField, Location; // as written into a line
    };

    // False when the options give Entry no line.
    bool appendEntryLine(const TLibFolderItem* Entry);
    void appendField(int Field, const TLibFolderItem* Entry, const TFolderFields& Folder);
    void appendSize(qint64 Size);
    void appendText(QStringView Value, bool Qualified = false);
    const TFolderFields& folderFields(const TLibFolder* Folder);

    TExportOptions m_options;
    /// The written fields in line order: ExportFieldNames indexes, or -1 - i for m_tagKeys[i].
    std::vector<int> m_columns;
    QStringList m_tagKeys; // the tag keys of the stored fields
    QStringList m_tagFields; // their field names, for the header
    TDateTexts m_dates;
    std::unique_ptr<TTextOutput> m_file;
    TProgress& m_progress;
    QByteArray m_separator; // UTF-8
    QByteArray m_sizeSuffix; // UTF-8, after the number of a size
    bool m_plainSizes = false; // no size text is ever enclosed in the qualifier
    QByteArray m_line; // UTF-8, reused, so a line costs no allocation of its own
    QString m_value; // reused for a field value made of parts
    TFolderFields m_folder; // entries come folder by folder
};

/// Runs one export through the action channel: begins the action, reports each node or row,
/// and adds "msgsExported" or, when anything failed, "msgsExportFailed" to the messages.
/// Does not end the action. Returns false on failure.
bool RunExport(
    TProgress& Progress, const TExportOptions& Options, const QString& FileName, const TExportSource& Source);
