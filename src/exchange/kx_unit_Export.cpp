// kx_unit_Export.cpp: export lines, the three kinds of export, the file that is replaced whole
#include "exchange/kx_unit_Export.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "exchange/kx_unit_TextFormat.h"
#include "exchange/kx_unit_TextOutput.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"

namespace {

QString formatted(const char* Key, const QString& Argument)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { Argument });
}

// The places of the fields in ExportFieldNames.
enum TFieldIndex { kVolume, kSerial, kPath, kName, kSize, kDate, kCategory, kComments, kLocation, kType, kFilePath };

int entryLevel(const TLibFolderItem* Entry)
{
    const TLibNode* node = EntryNode(Entry);
    return node ? node->Level() : 0;
}

} // namespace

const QStringList& ExportFieldNames()
{
    static const QStringList names { QStringLiteral("Volume"), QStringLiteral("VolumeSerialNo"), QStringLiteral("Path"),
        QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Category"),
        QStringLiteral("Comments"), QStringLiteral("Location"), QStringLiteral("Type"), QStringLiteral("FilePath") };
    return names;
}

void SpreadsheetOptions(TExportOptions& Options)
{
    Options.Spreadsheet = true;
    Options.Separator = QStringLiteral(",");
    Options.Qualifier = QStringLiteral("\"");
    Options.SizeUnit = 0;
    Options.Indent = false;
}

TTextExport::TTextExport(const TExportOptions& Options, const QString& FileName, TProgress& Progress)
    : m_options(Options)
    , m_dates(QLocale::system(), QLocale::system()) // read back by the import: the system's names
    , m_progress(Progress)
{
    if (FileName.isEmpty())
        throw EKavorex(GetText(QStringLiteral("errFileEmpty")));
    for (const TExportField& field : m_options.Fields) {
        if (const qsizetype index = ExportFieldNames().indexOf(field.Name); field.Checked && index >= 0)
            m_columns.push_back(int(index));
    }
    m_file = std::make_unique<TTextOutput>(FileName);
    if (m_options.Spreadsheet)
        m_file->WriteLine(HeaderLine());
}

TTextExport::~TTextExport() = default;

QString TTextExport::HeaderLine() const
{
    QStringList names;
    for (int column : m_columns)
        names << ExportFieldNames().at(column);
    return names.join(m_options.Separator);
}

const QString& TTextExport::folderPath(const TLibFolder* Folder)
{
    if (Folder != m_pathFolder) {
        m_path = LibraryPath(Folder);
        m_pathFolder = Folder;
    }
    return m_path;
}

void TTextExport::appendField(QString& Line, int Field, const TLibFolderItem* Entry)
{
    const TExportOptions& o = m_options;
    // The values of the volume and of the texts users type are enclosed in the qualifier.
    auto add = [&](QStringView Value, bool Qualified = false) {
        AppendFieldValue(Line, Value, Qualified && !o.Spreadsheet, o.Separator, o.Qualifier);
    };
    const TLibFolder* volume = EntryVolume(Entry);
    switch (Field) {
    case kVolume:
        return add(volume ? QStringView(volume->Name) : QStringView(), true);
    case kSerial:
        return add(volume ? QStringView(volume->Serial) : QStringView());
    case kPath:
        return add(folderPath(Entry->Parent));
    case kName:
        return add(Entry->Name());
    case kSize: {
        qint64 size = Entry->Size;
        if (o.Folders && o.FolderTotals && Entry->IsFolder) {
            const TLibFolder* folder = EntryFolder(Entry);
            size = folder ? folder->Size : 0;
        }
        return add(o.Spreadsheet ? QString::number(size) : SizeText(o.SizeUnit, double(size)));
    }
    case kDate:
        if (o.Spreadsheet)
            return add(IsoDateText(Entry->Date));
        m_value.resize(0);
        m_dates.Append(m_value, Entry->Date);
        return add(m_value);
    case kCategory:
        return add(Entry->Category(), true);
    case kComments:
        return add(Entry->Comments().isEmpty() ? QString() : CommentLine(Entry->Comments(), o.CommentNewLine), true);
    case kLocation:
        return add(volume ? QStringView(volume->Location) : QStringView(), true);
    case kType:
        return add(EntryTypeText(Entry));
    }
    // FilePath
    m_value.resize(0);
    if (Entry->Parent)
        m_value += folderPath(Entry->Parent);
    m_value += Entry->Name();
    add(m_value);
}

bool TTextExport::appendEntryLine(QString& Line, const TLibFolderItem* Entry)
{
    const TExportOptions& o = m_options;
    // Only the level needs the folder node of a folder entry, a search among its siblings.
    const bool levelUsed = o.UseLevels || (o.Indent && !o.Spreadsheet);
    const int level = levelUsed ? entryLevel(Entry) : 0;
    if (o.UseLevels && level > o.Levels)
        return false;
    if (o.Folders) {
        if (o.OnlyFolders && !Entry->IsFolder)
            return false;
    } else if (o.Archives ? Entry->IsFolder : (Entry->Parent && IsArchiveFolder(Entry->Parent))) {
        return false;
    }
    if (o.Indent && !o.Spreadsheet && level >= 2) {
        for (int i = 1; i < level; ++i)
            Line += o.Separator;
    }
    for (int column : m_columns) {
        appendField(Line, column, Entry);
        Line += o.Separator;
    }
    if (!o.Separator.isEmpty() && Line.endsWith(o.Separator))
        Line.chop(o.Separator.size());
    return true;
}

void TTextExport::WriteEntryLine(const TLibFolderItem* Entry)
{
    m_line.resize(0);
    if (!appendEntryLine(m_line, Entry) || m_line.isEmpty())
        return;
    m_file->WriteLine(m_line);
    // "\" separates the folders of a library path, so the import would split such a name.
    if (Entry->Name().contains(u'\\'))
        m_progress.AddError(formatted("msgsExpBackslash", EntryLibraryPath(Entry)));
}

void TTextExport::ExportNode(TLibNode* Node)
{
    m_progress.ProcessEvents();
    const TLibFolder* folder = Node ? Node->Folder() : nullptr;
    if (!folder)
        return;
    for (int i = 0; i < folder->Count(); ++i) {
        const TLibFolderItem* entry = folder->Items(i);
        WriteEntryLine(entry);
        if (!entry->IsFolder)
            continue;
        if (TLibNode* own = EntryNode(entry); own && own != Node)
            ExportNode(own);
    }
}

void TTextExport::Commit()
{
    m_file->Commit();
}

bool RunExport(TProgress& Progress, const TExportOptions& Options, const QString& FileName, const TExportSource& Source)
{
    try {
        TTextExport out(Options, FileName, Progress);
        const QString caption = formatted("msgsExporting", FileName);
        switch (Source.Kind) {
        case TExportKind::Library: {
            const std::vector<TLibNode*> nodes = Source.Tree ? Source.Tree->Items() : std::vector<TLibNode*>();
            Progress.BeginAction(caption, qint64(nodes.size()));
            for (size_t i = 0; i < nodes.size(); ++i) {
                Progress.ShowProgress(nodes[i]->Text(), qint64(i));
                if (const TLibFolder* folder = nodes[i]->Folder()) {
                    for (int k = 0; k < folder->Count(); ++k)
                        out.WriteEntryLine(folder->Items(k));
                }
            }
            break;
        }
        case TExportKind::Volume:
            Progress.BeginAction(caption, qint64(Source.Nodes.size()));
            for (size_t i = 0; i < Source.Nodes.size(); ++i) {
                Progress.ShowProgress(Source.Nodes[i]->Text(), qint64(i));
                out.ExportNode(Source.Nodes[i]);
            }
            break;
        case TExportKind::Results:
            Progress.BeginAction(caption, qint64(Source.Entries.size()));
            for (size_t i = 0; i < Source.Entries.size(); ++i) {
                Progress.ShowProgress(Source.Entries[i]->Name().toString(), qint64(i));
                out.WriteEntryLine(Source.Entries[i]);
            }
            break;
        }
        out.Commit();
    } catch (...) {
        Progress.ShowStatus(QString(), formatted("msgsExportFailed", FileName), true);
        return false;
    }
    Progress.ShowStatus(QString(), formatted("msgsExported", FileName), true);
    return true;
}
