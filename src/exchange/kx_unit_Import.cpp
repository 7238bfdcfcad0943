// kx_unit_Import.cpp: rows of a text file, sorted and turned into volumes, folders and entries
#include "exchange/kx_unit_Import.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_Progress.h"
#include "base/kx_unit_TextCompare.h"
#include "exchange/kx_unit_Export.h"
#include "exchange/kx_unit_TextFormat.h"
#include "exchange/kx_unit_TextInput.h"
#include "exchange/kx_unit_TextRecords.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "scan/kx_unit_Scan.h"
#include <algorithm>
#include <cmath>

namespace {

QString formatted(const char* Key, const QString& Argument)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { Argument });
}

QString formatted(const char* Key, const QString& First, const QString& Second)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { First, Second });
}

// Text files hold no control characters but tab and line ends (which qualified fields may
// hold); a NUL or another one marks binary data, or a name cut short by a C program.
bool holdsControlCharacter(QStringView Record)
{
    return std::any_of(Record.cbegin(), Record.cend(),
        [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; });
}

// The key as a message line shows it: control characters would reach a terminal as commands.
QString printable(QString Key)
{
    for (QChar& c : Key) {
        if (c.unicode() < 0x20)
            c = QChar::ReplacementCharacter;
    }
    return Key;
}

// The failure line of a row, empty when it can be imported.
QString rowFailure(const TImportObj& Row, QStringView Record, const QString& SizeText, const QString& DateText,
    bool SizeRead, bool DateRead)
{
    if (holdsControlCharacter(Record))
        return formatted("msgsImpControl", printable(Row.EntryKey));
    if (!SizeRead)
        return formatted("msgsImpSize", Row.EntryKey, SizeText);
    if (!DateRead)
        return formatted("msgsImpDate", Row.EntryKey, DateText);
    // A row without volume or name describes no file; it must not land in another volume.
    // A name cannot hold the separator of library paths.
    if (Row.Volume.isEmpty() || Row.Name.isEmpty() || Row.Name.contains(u'\\'))
        return formatted("msgsImpErr", Row.EntryKey);
    return {};
}

[[noreturn]] void fail(const char* Key)
{
    throw EKavorex(GetText(QString::fromLatin1(Key)));
}

// A row that cannot be added; the import reports it and goes on with the next row.
struct TRowFailure
{
};

// The export writes each Path from the volume name on; a path that starts with its own
// volume is taken relative to that volume, so an exported library imports as it was.
QString pathInVolume(const QString& Path, const QString& Volume)
{
    if (Path == Volume)
        return {};
    const QString prefix = WithTrailingSlash(Volume);
    return Path.startsWith(prefix) ? Path.mid(prefix.size()) : Path;
}

class TImportRun
{
public:
    TImportRun(TLibObj& Library, TProgress& Progress)
        : m_library(Library)
        , m_scan(Library, Progress, m_noHandlers, nullptr, u'\\')
    {
    }

    void Add(const TImportObj& Row);

private:
    void makeVolume(const TImportObj& Row);
    void makeFolderChain(const QString& Path, TDateTime Date);

    TLibObj& m_library;
    const THandlerList m_noHandlers; // the rows only describe files: none is read (nor opened)
    TVolumeScan m_scan;
    bool m_started = false;
    QString m_previousVolume;
    QString m_previousPath;
};

void TImportRun::Add(const TImportObj& Row)
{
    if (!m_started || Row.Volume != m_previousVolume)
        makeVolume(Row);
    if (!m_library.VolumeNode)
        throw TRowFailure();
    const QString path = pathInVolume(Row.Path, Row.Volume);
    if (path != m_previousPath) {
        makeFolderChain(path, Row.Date);
        m_previousPath = path;
    }
    TLibFolder* folder = m_library.FolderNode ? m_library.FolderNode->Folder() : nullptr;
    if (!folder)
        throw TRowFailure();
    m_scan.AddEntry(LibraryPath(folder), Row.Name, Row.Size, Row.Date, false, false);
    TLibFolderItem* entry = folder->Find(Row.Name);
    if (!entry)
        throw TRowFailure();
    entry->SetCategory(Row.Category);
    entry->SetComments(Row.Comments);
    for (const QString& line : Row.Tags) {
        const qsizetype equals = line.indexOf(u'=');
        EntryTags(*entry).SetTag(line.left(equals), line.mid(equals + 1));
    }
}

void TImportRun::makeVolume(const TImportObj& Row)
{
    TLibNode* volume = m_scan.CreateVolume(Row.Volume, Row.Volume, Row.Serial);
    volume->Folder()->Location = Row.Location;
    m_library.FolderNode = volume;
    m_started = true;
    m_previousVolume = Row.Volume;
    m_previousPath.clear();
}

// Each level is found or made from its parent node and its name alone, so a row of any
// depth costs time and memory in proportion to its length.
void TImportRun::makeFolderChain(const QString& Path, TDateTime Date)
{
    TLibNode* node = m_library.VolumeNode;
    for (const QString& name : SplitFields(Path, QStringLiteral("\\"), QString())) {
        if (name.isEmpty())
            continue;
        TLibFolder* current = node->Folder();
        // An entry made by an earlier row (a folder's own line) keeps its values.
        if (!current->Find(name))
            current->Add(TLibFolderItem::NewFile(name, 0, Date));
        if (TLibNode* known = m_scan.FindChildFolder(node, name)) {
            known->Folder()->Date = std::floor(NowDateTime());
            node = known;
        } else {
            node = m_scan.CreateChildFolder(node, name);
        }
    }
    m_library.FolderNode = node;
}

// Where each field stands in a line, looked up once for all rows.
struct TColumns
{
    explicit TColumns(const QStringList& Fields)
    {
        for (int field = 0; field < kFieldCount; ++field)
            At[field] = Fields.indexOf(ImportFieldNames().at(field));
        for (qsizetype i = 0; i < Fields.size(); ++i) {
            if (const QString key = StoredFieldKey(Fields.at(i)); !key.isEmpty())
                Stored.push_back({ i, key });
        }
    }
    enum { kVolume, kSerial, kPath, kName, kSize, kDate, kCategory, kComments, kLocation, kFieldCount };
    qsizetype At[kFieldCount];
    std::vector<std::pair<qsizetype, QString>> Stored; // the column and tag key of each stored field
};

TImportObj importRow(QStringView Line, const TImportOptions& Options, const TColumns& Columns, const TDateReader& Dates)
{
    const QStringList fields = SplitFields(Line, Options.Separator, Options.Qualifier);
    auto field = [&](int Field) {
        const qsizetype index = Columns.At[Field];
        return index >= 0 && index < fields.size() ? fields.at(index) : QString();
    };
    TImportObj row;
    row.Volume = field(TColumns::kVolume);
    row.Serial = field(TColumns::kSerial);
    row.Path = field(TColumns::kPath);
    row.Name = field(TColumns::kName);
    const QString sizeText = field(TColumns::kSize);
    const std::optional<qint64> size = ReadSizeText(sizeText);
    row.Size = size.value_or(0);
    const QString dateText = field(TColumns::kDate);
    const std::optional<TDateTime> date = Dates.Read(dateText);
    row.Date = date.value_or(0);
    row.Category = field(TColumns::kCategory);
    row.Comments = field(TColumns::kComments);
    row.Location = field(TColumns::kLocation);
    for (const auto& [column, key] : Columns.Stored) {
        if (column < fields.size() && !fields.at(column).isEmpty())
            row.Tags << key + u'=' + fields.at(column);
    }
    row.FolderKey = JoinPath(row.Volume, row.Path, QString());
    row.EntryKey = JoinPath(row.Volume, row.Path, row.Name);
    row.Failure = rowFailure(row, Line, sizeText, dateText, size.has_value(), date.has_value());
    return row;
}

// The rows of the records of one file, in file order until Rows sorts them.
class TRowCollector
{
public:
    explicit TRowCollector(const TImportOptions& Options)
        : m_options(Options)
        , m_columns(Options.Fields)
        , m_dates(QLocale::system())
    {
    }

    void Add(QStringView Record)
    {
        // A first row of field names (the spreadsheet export writes one) says the order of the fields.
        if (std::exchange(m_first, false)) {
            if (const QStringList header = HeaderFields(Record.toString(), m_options); !header.isEmpty()) {
                m_options.Fields = header;
                m_columns = TColumns(header);
                return;
            }
        }
        m_rows.push_back(importRow(Record, m_options, m_columns, m_dates));
        // Rows of one volume repeat its texts: they share one copy.
        if (m_rows.size() >= 2)
            shareRepeatedTexts(m_rows[m_rows.size() - 2], m_rows.back());
    }

    std::vector<TImportObj> Rows() &&
    {
        std::stable_sort(m_rows.begin(), m_rows.end(),
            [](const TImportObj& a, const TImportObj& b) { return CompareText(a.EntryKey, b.EntryKey) < 0; });
        m_rows.erase(std::unique(m_rows.begin(), m_rows.end(),
                         [](const TImportObj& a, const TImportObj& b) { return SameText(a.EntryKey, b.EntryKey); }),
            m_rows.end());
        return std::move(m_rows);
    }

private:
    static void shareRepeatedTexts(const TImportObj& Previous, TImportObj& Row)
    {
        for (auto member : { &TImportObj::Volume, &TImportObj::Serial, &TImportObj::Path, &TImportObj::Location,
                 &TImportObj::FolderKey }) {
            if (Row.*member == Previous.*member)
                Row.*member = Previous.*member;
        }
    }

    TImportOptions m_options;
    TColumns m_columns;
    TDateReader m_dates;
    bool m_first = true;
    std::vector<TImportObj> m_rows;
};

} // namespace

const QStringList& ImportFieldNames()
{
    static const QStringList names { QStringLiteral("Volume"), QStringLiteral("VolumeSerialNo"), QStringLiteral("Path"),
        QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Category"),
        QStringLiteral("Comments"), QStringLiteral("Location") };
    return names;
}

QStringList HeaderFields(const QString& Record, const TImportOptions& Options)
{
    QStringList names;
    for (const QString& field : SplitFields(Record, Options.Separator, Options.Qualifier))
        names << StripQualifier(field, Options.Qualifier).trimmed();
    // Every export field name at most once, and at least the name of the file: a row of data
    // never looks like that, as its name and its volume would be field names.
    const bool header = names.contains(QStringLiteral("Name")) && names.removeDuplicates() == 0
        && std::all_of(names.cbegin(), names.cend(),
            [](const QString& n) { return ExportFieldNames().contains(n) || !StoredFieldKey(n).isEmpty(); });
    return header ? names : QStringList();
}

std::vector<TImportObj> ImportRows(const QString& Text, const TImportOptions& Options)
{
    TRecordSplitter records(Options.Qualifier);
    records.Append(Text);
    records.Finish();
    TRowCollector rows(Options);
    for (QStringView record; records.Next(record);)
        rows.Add(record);
    return std::move(rows).Rows();
}

TImportResult RunImport(TLibObj& Library, TProgress& Progress, const TImportOptions& Options, const QString& FileName)
{
    Progress.SetStopped(false);
    Library.VolumeNode = nullptr;
    TImportResult result;
    try {
        if (FileName.isEmpty())
            fail("errFileEmpty");
        const std::vector<TImportObj> rows = [&] {
            TTextInput input(FileName, Options.Qualifier);
            TRowCollector collector(Options);
            for (QStringView record; input.Next(record);)
                collector.Add(record);
            return std::move(collector).Rows();
        }();
        Progress.BeginAction(formatted("msgsImporting", FileName), qint64(rows.size()));
        TImportRun run(Library, Progress);
        for (size_t i = 0; i < rows.size(); ++i) {
            Progress.ShowProgress(QString(), qint64(i));
            if (Progress.IsStopped())
                fail("infoCancel");
            const TImportObj& row = rows[i];
            if (!row.Failure.isEmpty()) {
                ++result.FailedRows;
                Progress.AddError(row.Failure);
                continue;
            }
            try {
                run.Add(row);
                ++result.ImportedRows;
            } catch (...) {
                ++result.FailedRows;
                Progress.AddError(formatted("msgsImpErr", row.EntryKey));
            }
        }
        if (result.ImportedRows == 0) {
            Progress.AddError(formatted("msgsImpNoRows", FileName));
            fail("msgsImpNoRows");
        }
        result.Succeeded = true;
    } catch (...) {
        Progress.ShowStatus(QString(), formatted("msgsImportFailed", FileName), true);
    }
    Progress.EndAction(formatted("msgsImported", FileName));
    if (result.ImportedRows > 0)
        Library.Modified = true;
    result.Volume = Library.VolumeNode;
    return result;
}
