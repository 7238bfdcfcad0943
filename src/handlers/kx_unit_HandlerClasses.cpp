// kx_unit_HandlerClasses.cpp: handler list, its stored form and the readers it runs
#include "handlers/kx_unit_HandlerClasses.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_TextCompare.h"
#include "handlers/kx_unit_TagFill.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Registry.h"
#include <QFileInfo>
#include <algorithm>
#include <array>

const QString THandlerList::RegistryKey = SettingsRoot + QStringLiteral("Ext\\");

namespace {

using TFillRoutine = bool (*)(const QString& FileName, TTagInfo& Tags);

struct TReaderStep
{
    const char16_t* Title;
    TFillRoutine Fill;
    // The older readers fail quietly on a file without tags; these read a header every such
    // file has, so failing means the file is damaged.
    bool FailureIsDamage = false;
};

// The order in which readers run; a later reader's value replaces an earlier one under the
// same key. "MPP", "RAR" and "ZIP" have no reader here: archives are listed by the scanner.
constexpr std::array<TReaderStep, 18> kReaders { {
    { u"MP3", FillMP3 },
    { u"MPG", FillMPG },
    { u"WMA", FillWMA },
    { u"WPA", FillWPA },
    { u"WAV", FillWAV },
    { u"OGG", FillOGG },
    { u"APE", FillAPE },
    { u"VQF", FillVQF },
    { u"AAC", FillAAC },
    { u"FLAC", FillFLAC },
    { u"OFR", FillOFR },
    { u"CDA", FillCDA },
    { u"M4A", FillContainerAudio, true },
    { u"OPUS", FillContainerAudio, true },
    { u"AIFF", FillContainerAudio, true },
    // After MPG, which claims .MPG too: in an MPEG program stream the video's values win.
    { u"Video", FillVideo, true },
    { u"Documents", FillDocument, true },
    { u"Images", FillImage, true },
} };

struct TDefaultRow
{
    const char* Title;
    const char* Description;
    bool Editable;
    QStringList Extensions;
};

// Rows in the order they are added. "AAC" claims ".AAC" and "MPP" ".MPC": the table the
// program grew from had ".ACE" (handing ACE archives to the AAC reader) and "MPC" without
// its dot (matching nothing). The rows from kFirstLaterRow on came later: a stored list
// without them gets them with these defaults.
constexpr size_t kFirstLaterRow = 15;
const std::array<TDefaultRow, 24>& defaultRows()
{
    static const std::array<TDefaultRow, 24> rows { {
        { "RAR", "RAR Archive", false, { ".RAR" } },
        { "ZIP", "ZIP Archive", false, { ".ZIP" } },
        { "MP3", "MP3 File", true, { ".MP3" } },
        { "WAV", "WAV File", true, { ".WAV" } },
        { "WPA", "WAV Pack File", true, { ".WV" } },
        { "WMA", "WMA File", true, { ".WMA" } },
        { "MPG", "MPG File", true, { ".MPG", ".MPEG", ".MPA", ".MP1", ".MP2" } },
        { "OGG", "OGG File", true, { ".OGG" } },
        { "CDA", "CD Audio Track", true, { ".CDA" } },
        { "MPP", "MPG Plus File", true, { ".MP+", ".MPC" } },
        { "APE", "APE File", true, { ".APE", ".MAC" } },
        { "VQF", "TwinVQ File", true, { ".VQF" } },
        { "AAC", "AAC File", true, { ".AAC" } },
        { "FLAC", "FLAC File", true, { ".FLAC" } },
        { "OFR", "OptimFROG File", true, { ".OFS", ".OFR" } },
        { "7Z", "7-Zip Archive", false, { ".7Z" } },
        { "TAR", "TAR Archive", false, { ".TAR", ".TAR.GZ", ".TGZ", ".TAR.BZ2", ".TAR.XZ", ".TAR.ZST" } },
        { "ISO", "ISO 9660 Image", false, { ".ISO" } },
        { "M4A", "MPEG-4 Audio File (AAC, ALAC)", true, { ".M4A", ".M4B" } },
        { "OPUS", "Opus File", true, { ".OPUS" } },
        { "AIFF", "AIFF File", true, { ".AIF", ".AIFF", ".AIFC" } },
        { "Video", "Video File", true,
            { ".MP4", ".M4V", ".MOV", ".MKV", ".WEBM", ".AVI", ".MPG", ".MPEG", ".VOB", ".TS", ".M2TS", ".MTS", ".WMV",
                ".ASF" } },
        { "Documents", "Document", true, { ".PDF" } },
        { "Images", "Image File", true,
            { ".JPG", ".JPEG", ".JPE", ".PNG", ".GIF", ".BMP", ".WEBP", ".TIF", ".TIFF", ".HEIC", ".HEIF", ".CR2", ".CR3",
                ".NEF", ".ARW", ".ORF", ".RW2", ".DNG", ".RAF" } },
    } };
    return rows;
}

} // namespace

QString THandler::ExtensionText() const
{
    return Extensions.ToStringList().join(u' ');
}

bool THandler::Claims(QStringView Extension) const
{
    if (Extension.isEmpty())
        return false;
    for (int i = 0; i < Extensions.Count(); ++i) {
        if (SameText(Extensions[i], Extension))
            return true;
    }
    return false;
}

THandler* THandlerList::Find(QStringView Title) const
{
    const auto it = std::lower_bound(m_handlers.begin(), m_handlers.end(), Title,
        [](const std::unique_ptr<THandler>& h, QStringView t) { return CompareText(h->Title, t) < 0; });
    return it != m_handlers.end() && CompareText((*it)->Title, Title) == 0 ? it->get() : nullptr;
}

void THandlerList::Add(std::unique_ptr<THandler> Handler)
{
    const auto it = std::lower_bound(m_handlers.begin(), m_handlers.end(), Handler->Title,
        [](const std::unique_ptr<THandler>& h, const QString& t) { return CompareText(h->Title, t) < 0; });
    if (it != m_handlers.end() && CompareText((*it)->Title, Handler->Title) == 0)
        throw EKavorex(QStringLiteral("Duplicate handler title: %1").arg(Handler->Title));
    m_handlers.insert(it, std::move(Handler));
}

QStringView THandlerList::FileExtension(QStringView FileName)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    const qsizetype separator
        = std::max({ FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'), FileName.lastIndexOf(u':') });
    return dot > separator ? FileName.mid(dot) : QStringView();
}

// An extension with a dot of its own (".TAR.GZ") matches the end of a longer name.
bool THandler::ClaimsFile(QStringView FileName) const
{
    if (Claims(THandlerList::FileExtension(FileName)))
        return true;
    for (int i = 0; i < Extensions.Count(); ++i) {
        const QString& e = Extensions[i];
        if (e.lastIndexOf(u'.') > 0 && FileName.size() > e.size() && FileName.endsWith(e, Qt::CaseInsensitive)
            && !THandlerList::FileExtension(FileName.left(FileName.size() - e.size() + 1)).isEmpty())
            return true;
    }
    return false;
}

bool THandlerList::isFileInHander(QStringView Title, QStringView FileName) const
{
    const THandler* handler = Find(Title);
    return handler && handler->Active && handler->ClaimsFile(FileName);
}

bool THandlerList::isExtHandlerActive(QStringView Title) const
{
    const THandler* handler = Find(Title);
    return handler && handler->Active;
}

bool THandlerList::isFileExtActive(QStringView Extension) const
{
    for (const auto& handler : m_handlers) {
        if (handler->Claims(Extension))
            return handler->Active;
    }
    return false;
}

void THandlerList::AddDefExt(const QString& Title, const QString& Description, bool Editable,
    const QStringList& Extensions, const QString& Help, const QString& StringText)
{
    auto handler = std::make_unique<THandler>();
    handler->Title = Title;
    handler->Description = Description;
    handler->Editable = Editable;
    handler->Extensions.Assign(Extensions);
    handler->Help = Help;
    handler->String = StringText;
    Add(std::move(handler));
}

void THandlerList::LoadDefaultHandlers()
{
    if (RegKeyExists(RegistryKey))
        DeleteRegKey(RegistryKey);
    Clear();
    for (const TDefaultRow& row : defaultRows())
        AddDefExt(QString::fromLatin1(row.Title), QString::fromLatin1(row.Description), row.Editable, row.Extensions,
            QString(), QString());
}

void THandlerList::LoadFromRegistry()
{
    if (!RegKeyExists(RegistryKey)) {
        LoadDefaultHandlers();
        return;
    }
    Clear();
    for (int i = 0;; ++i) {
        const QString key = RegistryKey + QString::number(i);
        if (!RegKeyExists(key))
            break;
        auto handler = std::make_unique<THandler>();
        handler->Title = ReadRegValue(key, QStringLiteral("Title"), QString());
        handler->Description = ReadRegValue(key, QStringLiteral("Description"), QString());
        handler->String = ReadRegValue(key, QStringLiteral("String"), QString());
        handler->Active = ReadRegValue(key, QStringLiteral("Active"), true);
        handler->Internal = ReadRegValue(key, QStringLiteral("Internal"), true);
        handler->ExternalDLL = ReadRegValue(key, QStringLiteral("ExternalDLL"), QString());
        handler->Help = ReadRegValue(key, QStringLiteral("Help"), QString());
        handler->Editable = ReadRegValue(key, QStringLiteral("Editable"), false);
        handler->Extensions.SetText(ReadRegValue(key, QStringLiteral("Extensions"), QString()));
        Add(std::move(handler));
    }
    // Lists stored before the archive, container and document kinds were known get their
    // handlers, switched on.
    for (size_t i = kFirstLaterRow; i < defaultRows().size(); ++i) {
        const TDefaultRow& row = defaultRows()[i];
        const QString title = QString::fromLatin1(row.Title);
        if (!Find(title))
            AddDefExt(title, QString::fromLatin1(row.Description), row.Editable, row.Extensions, QString(), QString());
    }
}

void THandlerList::SaveToRegistry() const
{
    for (int i = 0; i < Count(); ++i) {
        const THandler* handler = Handlers(i);
        const QString key = RegistryKey + QString::number(i);
        WriteRegValue(key, QStringLiteral("Title"), handler->Title);
        WriteRegValue(key, QStringLiteral("Description"), handler->Description);
        WriteRegValue(key, QStringLiteral("String"), handler->String);
        WriteRegValue(key, QStringLiteral("Active"), handler->Active);
        WriteRegValue(key, QStringLiteral("Internal"), handler->Internal);
        WriteRegValue(key, QStringLiteral("ExternalDLL"), handler->ExternalDLL);
        WriteRegValue(key, QStringLiteral("Help"), handler->Help);
        WriteRegValue(key, QStringLiteral("Editable"), handler->Editable);
        WriteRegValue(key, QStringLiteral("Extensions"), handler->Extensions.Text());
    }
}

// Every file of a scan comes through here, so the usual case (no handler claims the
// extension) is answered from one pass over the handlers, without a title look-up per reader
// and without touching the file system.
bool THandlerList::ProcessFile(const QString& FileName, TLibFolderItem& Entry, TStringList* Captions) const
{
    const QStringView extension = FileExtension(FileName);
    std::vector<const THandler*> claiming;
    for (const auto& handler : m_handlers) {
        if (handler->Active && handler->Claims(extension))
            claiming.push_back(handler.get());
    }
    if (claiming.empty() || !QFileInfo::exists(FileName))
        return true;
    bool read = true;
    TTagInfo& tags = EntryTags(Entry);
    tags.Captions = Captions;
    for (const TReaderStep& step : kReaders) {
        const bool claimed = std::any_of(
            claiming.begin(), claiming.end(), [&](const THandler* h) { return SameText(h->Title, step.Title); });
        if (claimed && !step.Fill(FileName, tags) && step.FailureIsDamage)
            read = false;
    }
    tags.Captions = nullptr;
    return read;
}
