// kx_unit_Export.cpp: export lines, the three kinds of export, the file that is replaced whole
#include "exchange/kx_unit_Export.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Progress.h"
#include "exchange/kx_unit_TextFormat.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_Text8.h"
#include <QSaveFile>

namespace {

QString formatted(const char* Key, const QString& Argument)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { Argument });
}

// The values of the volume and of the texts users type are enclosed in the qualifier.
bool alwaysQualified(const QString& Field)
{
    return Field == u"Volume" || Field == u"Category" || Field == u"Comments" || Field == u"Location";
}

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
    , m_file(std::make_unique<QSaveFile>(FileName))
    , m_progress(Progress)
{
    if (FileName.isEmpty())
        throw EKavorex(GetText(QStringLiteral("errFileEmpty")));
    if (!m_file->open(QIODevice::WriteOnly))
        throw EKavorex(m_file->errorString());
    if (m_options.Spreadsheet)
        writeLine(HeaderLine());
}

QString TTextExport::HeaderLine() const
{
    QStringList names;
    for (const TExportField& field : m_options.Fields) {
        if (field.Checked && ExportFieldNames().contains(field.Name))
            names << field.Name;
    }
    return names.join(m_options.Separator);
}

void TTextExport::writeLine(const QString& Line)
{
    const QByteArray bytes = EncodeText8(Line + QStringLiteral("\r\n"));
    if (m_file->write(bytes) != bytes.size())
        throw EKavorex(m_file->errorString());
}

TTextExport::~TTextExport() = default;

QString TTextExport::fieldValue(const QString& Field, const TLibFolderItem* Entry) const
{
    const TLibFolder* volume = EntryVolume(Entry);
    if (Field == u"Volume")
        return volume ? volume->Name : QString();
    if (Field == u"VolumeSerialNo")
        return volume ? volume->Serial : QString();
    if (Field == u"Path")
        return LibraryPath(Entry->Parent);
    if (Field == u"Name")
        return Entry->Name;
    if (Field == u"Size") {
        qint64 size = Entry->Size;
        if (m_options.Folders && m_options.FolderTotals && Entry->IsFolder) {
            const TLibFolder* folder = EntryFolder(Entry);
            size = folder ? folder->Size : 0;
        }
        return m_options.Spreadsheet ? QString::number(size) : SizeText(m_options.SizeUnit, double(size));
    }
    if (Field == u"Date") {
        if (m_options.Spreadsheet)
            return IsoDateText(Entry->Date);
        return DateText(Entry->Date, QLocale::system()); // read back by the import: the system's names
    }
    if (Field == u"Category")
        return Entry->Category();
    if (Field == u"Comments")
        return CommentLine(Entry->Comments(), m_options.CommentNewLine);
    if (Field == u"Location")
        return volume ? volume->Location : QString();
    if (Field == u"Type")
        return EntryTypeText(Entry);
    return EntryLibraryPath(Entry); // FilePath
}

QString TTextExport::EntryLine(const TLibFolderItem* Entry) const
{
    const TExportOptions& o = m_options;
    const int level = entryLevel(Entry);
    if (o.UseLevels && level > o.Levels)
        return {};
    if (o.Folders) {
        if (o.OnlyFolders && !Entry->IsFolder)
            return {};
    } else if (o.Archives ? Entry->IsFolder : (Entry->Parent && IsArchiveFolder(Entry->Parent))) {
        return {};
    }

    QString line;
    if (o.Indent && !o.Spreadsheet && level >= 2)
        line = o.Separator.repeated(level - 1);
    for (const TExportField& field : o.Fields) {
        if (!field.Checked || !ExportFieldNames().contains(field.Name))
            continue;
        const bool qualified = !o.Spreadsheet && alwaysQualified(field.Name);
        line += FieldValue(fieldValue(field.Name, Entry), qualified, o.Separator, o.Qualifier) + o.Separator;
    }
    if (!o.Separator.isEmpty() && line.endsWith(o.Separator))
        line.chop(o.Separator.size());
    return line;
}

void TTextExport::WriteEntryLine(const TLibFolderItem* Entry)
{
    const QString line = EntryLine(Entry);
    if (line.isEmpty())
        return;
    writeLine(line);
    // "\" separates the folders of a library path, so the import would split such a name.
    if (Entry->Name.contains(u'\\'))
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
    if (!m_file->commit())
        throw EKavorex(m_file->errorString());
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
                Progress.ShowProgress(Source.Entries[i]->Name, qint64(i));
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
