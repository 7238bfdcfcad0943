// kx_unit_Import.cpp: rows of a text file, sorted and turned into volumes, folders and entries
#include "kx_unit_Import.h"
#include "kx_unit_Error.h"
#include "kx_unit_Globals.h"
#include "kx_unit_LibClasses.h"
#include "kx_unit_Scan.h"
#include "kx_unit_Text8.h"
#include "kx_unit_TextCompare.h"
#include "kx_unit_TextFormat.h"
#include "kx_unit_fileUtils.h"
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

QString formatted(const char* Key, const QString& Argument)
{
    return FormatText(GetText(QString::fromLatin1(Key)), { Argument });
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
    explicit TImportRun(TLibObj& Library)
        : m_library(Library)
        , m_scan(Library, u'\\')
    {
        m_scan.ExamineFiles = false;
    }

    void Add(const TImportObj& Row);

private:
    void makeVolume(const TImportObj& Row);
    void makeFolderChain(const QString& Path, TDateTime Date);

    TLibObj& m_library;
    TVolumeScan m_scan;
    bool m_started = false;
    QString m_previousVolume;
    QString m_previousPath;
};

void TImportRun::Add(const TImportObj& Row)
{
    // A row without volume or name describes no file; it must not land in another volume.
    // A name cannot hold the separator of library paths.
    if (Row.Volume.isEmpty() || Row.Name.isEmpty() || Row.Name.contains(u'\\'))
        throw TRowFailure();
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
    entry->Category = Row.Category;
    entry->Comments = Row.Comments;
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

void TImportRun::makeFolderChain(const QString& Path, TDateTime Date)
{
    TLibNode* volume = m_library.VolumeNode;
    m_library.FolderNode = volume;
    QString path = LibraryPath(volume->Folder());
    for (const QString& name : SplitFields(Path, QStringLiteral("\\"), QString())) {
        if (name.isEmpty())
            continue;
        TLibFolder* current = m_library.FolderNode->Folder();
        // An entry made by an earlier row (a folder's own line) keeps its values.
        if (!current->Find(name))
            current->Add(TLibFolderItem::NewFile(name, 0, Date));
        path += name + u'\\';
        if (TLibNode* known = m_scan.FindFolder(path)) {
            if (!IsVolumeRoot(known->Folder()))
                known->Folder()->Date = std::floor(NowDateTime());
            m_library.FolderNode = known;
        } else {
            m_scan.CreateFolderNode(volume, path, m_library.FolderNode);
        }
    }
}

QString readFileText(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKavorex(FormatText(GetText(QStringLiteral("errFNF")), { FileName }));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKavorex(file.errorString());
    return DecodeText8(bytes);
}

} // namespace

const QStringList& ImportFieldNames()
{
    static const QStringList names { QStringLiteral("Volume"), QStringLiteral("VolumeSerialNo"), QStringLiteral("Path"),
        QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Category"),
        QStringLiteral("Comments"), QStringLiteral("Location") };
    return names;
}

TImportObj ImportRow(const QString& Line, const TImportOptions& Options)
{
    const QStringList fields = SplitFields(Line, Options.Separator, Options.Qualifier);
    auto field = [&](const char* Name) {
        const qsizetype index = Options.Fields.indexOf(QLatin1String(Name));
        return index >= 0 && index < fields.size() ? fields.at(index) : QString();
    };
    TImportObj row;
    row.Volume = field("Volume");
    row.Serial = field("VolumeSerialNo");
    row.Path = field("Path");
    row.Name = field("Name");
    row.Size = ReadSizeText(field("Size"));
    row.Date = ReadDateText(field("Date"));
    row.Category = field("Category");
    row.Comments = field("Comments");
    row.Location = field("Location");
    row.FolderKey = JoinPath(row.Volume, row.Path, QString());
    row.EntryKey = JoinPath(row.Volume, row.Path, row.Name);
    return row;
}

std::vector<TImportObj> ImportRows(const QString& Text, const TImportOptions& Options)
{
    std::vector<TImportObj> rows;
    qsizetype start = 0;
    while (start < Text.size()) {
        qsizetype end = start;
        while (end < Text.size() && Text[end] != u'\r' && Text[end] != u'\n')
            ++end;
        if (end > start)
            rows.push_back(ImportRow(Text.mid(start, end - start), Options));
        start = end + (Text.mid(end, 2) == u"\r\n" ? 2 : 1);
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const TImportObj& a, const TImportObj& b) { return CompareText(a.EntryKey, b.EntryKey) < 0; });
    rows.erase(std::unique(rows.begin(), rows.end(),
                   [](const TImportObj& a, const TImportObj& b) { return SameText(a.EntryKey, b.EntryKey); }),
        rows.end());
    return rows;
}

TImportResult RunImport(TLibObj& Library, const TImportOptions& Options, const QString& FileName)
{
    TGlobalData& g = *GlobalData;
    g.Stopped = false;
    Library.VolumeNode = nullptr;
    TImportResult result;
    try {
        if (FileName.isEmpty())
            fail("errFileEmpty");
        const std::vector<TImportObj> rows = ImportRows(readFileText(FileName), Options);
        g.BeginAction(formatted("msgsImporting", FileName), qint64(rows.size()));
        TImportRun run(Library);
        for (size_t i = 0; i < rows.size(); ++i) {
            g.ShowProgress(QString(), qint64(i));
            if (g.Stopped)
                fail("infoCancel");
            try {
                run.Add(rows[i]);
            } catch (...) {
                ++result.FailedRows;
                g.AddMessage(formatted("msgsImpErr", rows[i].EntryKey));
            }
        }
        result.Succeeded = true;
    } catch (...) {
        g.ShowStatus(QString(), formatted("msgsImportFailed", FileName), true);
    }
    g.EndAction(formatted("msgsImported", FileName));
    Library.Modified = true;
    result.Volume = Library.VolumeNode;
    return result;
}
