// kx_unit_LanguageStore.cpp: language files: finding, reading, look-up and writing of key=text lines
#include "lang/kx_unit_LanguageStore.h"
#include "lang/kx_unit_BuiltInTexts.h"
#include "platform/kx_comp_FileFind.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_HelpFile.h"
#include "platform/kx_unit_Text8.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace {

// Real language files hold a few thousand short lines; anything far larger is not one, and
// reading it whole would only cost memory.
constexpr qint64 kMaxLanguageFileBytes = 16 * 1024 * 1024;
// The menu line is read on its own; a longer first line is cut, it cannot be a useful name.
constexpr qint64 kMaxMenuLineBytes = 64 * 1024;

const QString kMenuNamePrefix = QStringLiteral("menuname:");
const QString kHelpFilePrefix = QStringLiteral("helpfile:");

// Folded key -> text of the first line holding the key; lines without "=" take no part.
QHash<QString, QString> indexLines(const QStringList& Lines)
{
    QHash<QString, QString> index;
    for (const QString& line : Lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).toCaseFolded();
        if (!index.contains(key))
            index.insert(key, line.mid(eq + 1));
    }
    return index;
}

QStringList splitLines(const QString& Text)
{
    QStringList lines = Text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line starts no new line
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

bool lessIgnoringCase(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) < 0;
}

} // namespace

TLanguageStore::TLanguageStore()
    : DefaultHelpFile(HelpFileName())
    , HelpFile(DefaultHelpFile)
{
}

QString TLanguageStore::ProgramFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + u'/' : QString();
}

void TLanguageStore::AddExcludedName(const QString& Name)
{
    const auto at = std::lower_bound(ExcludedNames.begin(), ExcludedNames.end(), Name, lessIgnoringCase);
    if (at == ExcludedNames.end() || QString::compare(*at, Name, Qt::CaseInsensitive) != 0)
        ExcludedNames.insert(at, Name);
}

bool TLanguageStore::IsExcluded(const QString& Name) const
{
    return std::binary_search(ExcludedNames.begin(), ExcludedNames.end(), Name, lessIgnoringCase);
}

void TLanguageStore::FindLanguageFiles(const QStringList& Folders)
{
    LanguageFiles.clear();
    QSet<QString> seen; // canonical paths, so a folder reached twice lists its files once
    TFileSearch walker;
    walker.OnEntry = [&](const QString& Directory, const TSearchRec& Record) {
        if (Record.IsDirectory())
            return;
        const QString path = Directory + Record.Name;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (seen.contains(canonical))
            return;
        seen.insert(canonical);
        LanguageFiles << path;
    };
    for (const QString& folder : Folders) {
        if (QFileInfo(folder).isDir())
            walker.SearchFolder(folder, QStringLiteral("*.") + Extension, 0, false);
    }
}

std::optional<QString> TLanguageStore::MenuName(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString line = DecodeText8(file.readLine(kMaxMenuLineBytes));
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    if (!line.startsWith(kMenuNamePrefix))
        return std::nullopt;
    return line.mid(kMenuNamePrefix.size());
}

QString TLanguageStore::FindLanguageFile(const QString& Name) const
{
    QString name = Name;
    const qsizetype amp = name.indexOf(u'&');
    if (amp >= 0)
        name.remove(amp, 1);
    if (name.isEmpty())
        return {};
    for (const QString& path : LanguageFiles) {
        const std::optional<QString> menuName = MenuName(path);
        // The name may stand anywhere in the menu line, the prefix included.
        if (menuName && (kMenuNamePrefix + *menuName).contains(name))
            return path;
    }
    return {};
}

QLocale TLanguageStore::LanguageLocale(const QString& Path)
{
    // A language file says only its name, as its users write it ("Deutsch") or, in the file
    // name, as English does ("German.bab"); either names a language whose locale Qt knows.
    const QString menuName = MenuName(Path).value_or(QString()).remove(u'&').trimmed();
    const QString baseName = QFileInfo(Path).completeBaseName();
    for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = QLocale::Language(l);
        const QLocale locale(language);
        if (locale.language() != language)
            continue; // Qt has no data for it
        if ((!menuName.isEmpty() && menuName.compare(locale.nativeLanguageName(), Qt::CaseInsensitive) == 0)
            || baseName.compare(QLocale::languageToString(language), Qt::CaseInsensitive) == 0)
            return locale;
    }
    return QLocale::system();
}

bool TLanguageStore::LoadLanguageFile(const QString& Path, QString* Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        *Error = Path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (file.size() > kMaxLanguageFileBytes) {
        *Error = Path + QStringLiteral(": file too large for a language file");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *Error = Path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    SetCurrentLanguage(splitLines(DecodeText8(bytes)));
    if (CurrentLanguage.size() >= 2 && CurrentLanguage[1].startsWith(kHelpFilePrefix)) {
        // Relative to the program's folder, which an installed copy splits into bin/ and share/.
        const QString name = CurrentLanguage[1].mid(kHelpFilePrefix.size());
        LanguageHelpFile = name.isEmpty() ? QString() : ShippedFile(name);
        if (LanguageHelpFile.isEmpty())
            LanguageHelpFile = ProgramFolder() + name;
    }
    return true;
}

void TLanguageStore::SetCurrentLanguage(const QStringList& Lines)
{
    CurrentLanguage = Lines;
    m_translations = indexLines(CurrentLanguage);
    LanguageHelpFile.clear();
}

QString TLanguageStore::LookupTranslation(const QString& Key, const QString& Default) const
{
    const QString text = m_translations.value(Key.toCaseFolded());
    return text.isEmpty() ? Default : text;
}

void TLanguageStore::ApplyHelpFile()
{
    HelpFile = LanguageHelpFile.isEmpty() ? DefaultHelpFile : LanguageHelpFile;
}

void TLanguageStore::TranslateTextTable(TBuiltInTexts& Texts) const
{
    QStringList lines = Texts.Lines();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (lines[i].isEmpty() || eq < 0)
            continue;
        const QString key = lines[i].left(eq);
        lines[i] = key + u'=' + LookupTranslation(key, lines[i].mid(eq + 1));
    }
    Texts.SetLines(lines);
}

void TLanguageStore::CollectTextTable(const TBuiltInTexts& Texts)
{
    const QStringList& lines = Texts.Lines();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].contains(u'='))
            ExportList << lines[i];
    }
}

bool TLanguageStore::WriteExport(const QString& Path, QString* Error) const
{
    QSaveFile file(Path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : ExportList)
            file.write(EncodeText8(line) + "\r\n");
        if (file.commit())
            return true;
    }
    *Error = Path + QStringLiteral(": ") + file.errorString();
    return false;
}

void TLanguageStore::KeepOriginalTexts()
{
    m_originalLines = ExportList;
    m_originals = indexLines(m_originalLines);
}

std::optional<QString> TLanguageStore::OriginalText(const QString& Key) const
{
    const auto at = m_originals.constFind(Key.toCaseFolded());
    if (at == m_originals.constEnd())
        return std::nullopt;
    return *at;
}
