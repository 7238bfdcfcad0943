// kx_unit_Export.cpp: export lines, the three kinds of export, the file that is replaced whole
#include "exchange/kx_unit_Export.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_Progress.h"
#include "exchange/kx_unit_TextFormat.h"
#include "exchange/kx_unit_TextOutput.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Text8.h"
#include <algorithm>
#include <charconv>

namespace {

// Writes library entries as lines of a delimited text file. RunExport picks the entries by the
// kind of export and hands them to a TTextExport, which settles the columns once in its
// constructor and then builds each line in one reused buffer. Values shared by a folder's entries
// are cached already encoded, which pays off because entries come folder by folder. The target
// file is replaced only by Commit, so an exception before it leaves the old file in place.
QString formatted(const char* Key, const QString& Argument)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { Argument });
}

// The places of the fields in ExportFieldNames.
enum TFieldIndex { kVolume, kSerial, kPath, kName, kSize, kDate, kCategory, kComments, kLocation, kType, kFilePath };

// An entry without a node counts as level 0, which neither the indent nor a level limit of 0 or
// more affects.
int entryLevel(const TLibFolderItem* Entry)
{
    const TLibNode* node = EntryNode(Entry);
    return node ? node->Level() : 0;
}

} // namespace

// The order must match TFieldIndex: the constructor stores positions in this list as column
// numbers and appendField switches on them. Inserting a name in only one of the two would shift
// the columns after it.
const QStringList& ExportFieldNames()
{
    static const QStringList names { QStringLiteral("Volume"), QStringLiteral("VolumeSerialNo"), QStringLiteral("Path"),
        QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Category"),
        QStringLiteral("Comments"), QStringLiteral("Location"), QStringLiteral("Type"), QStringLiteral("FilePath") };
    return names;
}

QString TagFieldName(const QString& Key)
{
    return QString::fromUtf16(kTagFieldPrefix) + Key;
}

// "Tag:Artist" gives "Artist". The bare prefix "Tag:" carries no key and gives an empty string, as
// does an unknown name, so callers need only test for empty.
QString StoredFieldKey(QStringView Name)
{
    if (Name == QStringView(kChecksumField))
        return QString::fromUtf16(kChecksumKey);
    const QStringView prefix(kTagFieldPrefix);
    return Name.startsWith(prefix) && Name.size() > prefix.size() ? Name.mid(prefix.size()).toString() : QString();
}

// Changes only how values are written; the chosen fields, levels and folder settings stay as the
// caller set them.
void SpreadsheetOptions(TExportOptions& Options)
{
    Options.Spreadsheet = true;
    Options.Separator = QStringLiteral(",");
    Options.Qualifier = QStringLiteral("\"");
    Options.SizeUnit = 0;
    Options.Indent = false;
}

// Resolves the options into columns, then decides how sizes are written, and opens the file last,
// since the header line needs the finished columns. An empty file name is refused before anything
// else is done.
TTextExport::TTextExport(const TExportOptions& Options, const QString& FileName, TProgress& Progress)
    : m_options(Options)
    , m_dates(QLocale::system(), QLocale::system()) // read back by the import: the system's names
    , m_progress(Progress)
    , m_separator(EncodeText8(Options.Separator))
{
    if (FileName.isEmpty())
        throw EKavorex(GetText(QStringLiteral("errFileEmpty")));
    for (const TExportField& field : m_options.Fields) {
        if (!field.Checked)
            continue;
        if (const qsizetype index = ExportFieldNames().indexOf(field.Name); index >= 0) {
            m_columns.push_back(int(index));
        } else if (const QString key = StoredFieldKey(field.Name); !key.isEmpty()) {
            // Stored fields get negative numbers so that they share one list with the fixed
            // fields: the first becomes -1, the second -2, and -1 - column leads back to index 0
            // and 1. The number is taken before the key is appended, or it would be one too far.
            m_columns.push_back(-1 - int(m_tagKeys.size()));
            m_tagKeys << key;
            m_tagFields << field.Name;
        }
    }
    if (!m_options.Spreadsheet)
        m_sizeSuffix = EncodeText8(SizeUnitSuffix(m_options.SizeUnit));
    // A size text holds digits, blanks, "." and "-" and the unit: when no such character asks
    // for the qualifier, sizes are written straight into the line.
    const QString sizeCharacters = QStringLiteral("0123456789 .-") + QString::fromUtf8(m_sizeSuffix);
    // Sends every character a size can hold through FieldValue once; an unchanged result means
    // that no size needs enclosing. This proves something only for single characters: a separator
    // "21" does not occur in the probe text although a size may contain it, so longer ones take
    // the slower way.
    m_plainSizes = m_options.Qualifier.isEmpty()
        || (m_options.Separator.size() == 1 && m_options.Qualifier.size() == 1
            && FieldValue(sizeCharacters, false, m_options.Separator, m_options.Qualifier) == sizeCharacters);
    m_file = std::make_unique<TTextOutput>(FileName);
    if (m_options.Spreadsheet)
        m_file->WriteLine(HeaderLine());
}

TTextExport::~TTextExport() = default;

QString TTextExport::HeaderLine() const
{
    QStringList names;
    for (int column : m_columns)
        names << (column >= 0 ? ExportFieldNames().at(column) : m_tagFields.at(-1 - column));
    return names.join(m_options.Separator);
}

// Returns the cached values of Folder, working them out when the folder differs from the last one.
// Known tells a cached null folder from an empty cache. The reference points at the one cache, so
// the next call for another folder overwrites what it shows. Without a folder the volume's fields
// are empty.
const TTextExport::TFolderFields& TTextExport::folderFields(const TLibFolder* Folder)
{
    if (m_folder.Known && m_folder.Folder == Folder)
        return m_folder;
    const TExportOptions& o = m_options;
    const TLibFolder* volume = Folder ? RootFolder(Folder) : nullptr;
    auto field = [&](QByteArray& Bytes, QStringView Value, bool Qualified) {
        // Empties the array but keeps its memory for the next folder.
        Bytes.resize(0);
        AppendFieldText8(Bytes, Value, Qualified && !o.Spreadsheet, o.Separator, o.Qualifier);
    };
    m_folder.Known = true;
    m_folder.Folder = Folder;
    m_folder.InArchive = Folder && InArchive(Folder); // members sit in the archive's inner folders too
    m_folder.Path = LibraryPath(Folder);
    field(m_folder.Volume, volume ? QStringView(volume->Name) : QStringView(), true);
    field(m_folder.Serial, volume ? QStringView(volume->Serial) : QStringView(), false);
    field(m_folder.PathField, m_folder.Path, false);
    field(m_folder.Location, volume ? QStringView(volume->Location) : QStringView(), true);
    return m_folder;
}

void TTextExport::appendText(QStringView Value, bool Qualified)
{
    // The values of the volume and of the texts users type are enclosed in the qualifier.
    AppendFieldText8(m_line, Value, Qualified && !m_options.Spreadsheet, m_options.Separator, m_options.Qualifier);
}

// Has two ways to write a size: through appendText when it might need the qualifier, or straight
// into the line when m_plainSizes rules that out. A change to the format of one must be made in
// the other.
void TTextExport::appendSize(qint64 Size)
{
    const TExportOptions& o = m_options;
    if (!m_plainSizes)
        return appendText(o.Spreadsheet ? QString::number(Size) : SizeText(o.SizeUnit, double(Size)));
    if (o.Spreadsheet) {
        // The longest qint64, -9223372036854775808, takes 20 characters. to_chars writes no
        // terminating zero, so the length comes from the returned pointer.
        char digits[24];
        m_line.append(digits, std::to_chars(digits, digits + sizeof digits, Size).ptr - digits);
        return;
    }
    AppendGroupedNumber(m_line, ScaleSize(o.SizeUnit, double(Size)));
    m_line += m_sizeSuffix;
}

// Appends one value without a separator. The folder's fields are added as they are because
// folderFields has already encoded and enclosed them; passing them through appendText would do so
// twice.
void TTextExport::appendField(int Field, const TLibFolderItem* Entry, const TFolderFields& Folder)
{
    const TExportOptions& o = m_options;
    if (Field < 0)
        return appendText(TagValue(Entry->Tags(), m_tagKeys.at(-1 - Field)), true);
    switch (Field) {
    case kVolume:
        m_line += Folder.Volume;
        return;
    case kSerial:
        m_line += Folder.Serial;
        return;
    case kPath:
        m_line += Folder.PathField;
        return;
    case kName:
        return appendText(Entry->Name());
    case kSize:
        // FolderTotals counts only together with Folders; otherwise the entry's own size is
        // written.
        return appendSize(o.Folders && o.FolderTotals ? EntryTotalSize(Entry) : Entry->Size);
    case kDate:
        if (o.Spreadsheet)
            return appendText(IsoDateText(Entry->Date));
        return appendText(m_dates.CachedText(Entry->Date));
    case kCategory:
        return appendText(Entry->Category(), true);
    case kComments:
        return appendText(
            Entry->Comments().isEmpty() ? QString() : CommentLine(Entry->Comments(), o.CommentNewLine), true);
    case kLocation:
        m_line += Folder.Location;
        return;
    case kType: {
        const QStringView extension = EntryExtension(Entry);
        // An extension without capitals A to Z and without characters from 0x80 up is written as
        // it stands, such as "mp3" or an empty one. "JPG" goes through EntryTypeText instead.
        const bool lower = std::none_of(extension.cbegin(), extension.cend(),
            [](QChar c) { return c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'); });
        if (lower)
            return appendText(extension);
        return appendText(EntryTypeText(Entry));
    }
    }
    // FilePath
    m_value.resize(0);
    m_value += Folder.Path;
    m_value += Entry->Name();
    appendText(m_value);
}

// All tests that refuse an entry come before the first append, so a false result leaves m_line
// untouched.
bool TTextExport::appendEntryLine(const TLibFolderItem* Entry)
{
    const TExportOptions& o = m_options;
    // Only the level needs the folder node of a folder entry, a search among its siblings.
    const bool levelUsed = o.UseLevels || (o.Indent && !o.Spreadsheet);
    const int level = levelUsed ? entryLevel(Entry) : 0;
    if (o.UseLevels && level > o.Levels)
        return false;
    const TFolderFields& folder = folderFields(Entry->Parent);
    if (o.Folders) {
        if (o.OnlyFolders && !Entry->IsFolder)
            return false;
    } else if (o.Archives ? Entry->IsFolder : folder.InArchive) {
        return false;
    }
    // Indents by empty leading columns: level 2 gets one separator, level 3 gets two, levels 0 and
    // 1 none.
    if (o.Indent && !o.Spreadsheet && level >= 2) {
        for (int i = 1; i < level; ++i)
            m_line += m_separator;
    }
    for (int column : m_columns) {
        appendField(column, Entry, folder);
        m_line += m_separator;
    }
    // Every field was followed by a separator, so exactly one is removed. An empty last field
    // keeps its column: "a" and "" give "a,," and then "a,".
    if (!m_separator.isEmpty() && m_line.endsWith(m_separator))
        m_line.chop(m_separator.size());
    return true;
}

void TTextExport::WriteEntryLine(const TLibFolderItem* Entry)
{
    m_line.resize(0);
    // A line is empty when no column was chosen or a single column has no value.
    if (!appendEntryLine(Entry) || m_line.isEmpty())
        return;
    m_file->WriteLine(m_line);
    // "\" separates the folders of a library path, so the import would split such a name.
    if (Entry->Name().contains(u'\\'))
        m_progress.AddError(formatted("msgsExpBackslash", EntryLibraryPath(Entry)));
}

// Recurses into subfolders even when the folder entry itself got no line, so files below it are
// still reached. A null node or one without a folder writes nothing.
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
        // The comparison with Node keeps an entry that resolves to the current node from recursing
        // without end.
        if (TLibNode* own = EntryNode(entry); own && own != Node)
            ExportNode(own);
    }
}

void TTextExport::Commit()
{
    m_file->Commit();
}

// The constructor and Commit both sit inside the try block, so a bad file name and a failed
// replacement are reported in the same way as a write error.
bool RunExport(TProgress& Progress, const TExportOptions& Options, const QString& FileName, const TExportSource& Source)
{
    try {
        TTextExport out(Options, FileName, Progress);
        const QString caption = formatted("msgsExporting", FileName);
        switch (Source.Kind) {
        case TExportKind::Library: {
            // A missing tree counts as an empty one, and the file is still written. Each node adds
            // just its own folder's entries, without the recursion of ExportNode, so nested
            // folders appear only through their own nodes in this list.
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
        // By now the exporter has been destroyed without a commit. Whatever was thrown becomes
        // this one message and a false result, without its own text.
        Progress.ShowStatus(QString(), formatted("msgsExportFailed", FileName), true);
        return false;
    }
    Progress.ShowStatus(QString(), formatted("msgsExported", FileName), true);
    return true;
}
