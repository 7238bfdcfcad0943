// kx_unit_LanguageStore.h: language files: finding, reading, look-up and writing of key=text lines
#pragma once
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

class TBuiltInTexts;

/// The widget-free half of the language engine. A language file's first line is
/// "menuname:<name>", its optional second line "helpfile:<file>", every other line key=text.
/// Keys compare without regard to case; the first occurrence of a key counts and an empty
/// text counts as absent.
class TLanguageStore
{
public:
    TLanguageStore();

    QString LanguageFolder = QStringLiteral("languages");
    QString Extension = QStringLiteral("bab");
    /// A bare file name, written in the user's languages folder.
    QString OriginalLanguageFile;
    bool LoadMenuIcons = true;
    /// The lines of the loaded language file.
    QStringList CurrentLanguage;
    /// Components whose owned components are left out of exports; kept sorted for binary search.
    QStringList ExcludedNames;
    /// The menu caption last chosen, the name selected at start, or OriginalLanguageFile after
    /// loading the original language; empty until a language is applied.
    QString CurrentLanguageName;
    QString LanguageHelpFile; // empty when the loaded language names none
    QString DefaultHelpFile;
    /// The help file in use: the language's, else the default one.
    QString HelpFile;
    QStringList ExportList;
    /// Every language file found (full paths, no duplicates, in the order found).
    QStringList LanguageFiles;

    void AddExcludedName(const QString& Name);
    bool IsExcluded(const QString& Name) const;

    /// Walks each folder with its subfolders for language files; fills LanguageFiles.
    void FindLanguageFiles(const QStringList& Folders);
    /// The rest of the first line when it begins with "menuname:"; nothing otherwise.
    static std::optional<QString> MenuName(const QString& Path);
    /// The first language file whose menu line contains Name (its first "&" removed).
    QString FindLanguageFile(const QString& Name) const;
    /// The locale of the language of the file at Path, found by the language's own name in
    /// its menu line or its English name as the file name; the system's when neither is one.
    static QLocale LanguageLocale(const QString& Path);
    /// Reads Path into CurrentLanguage and sets LanguageHelpFile. On failure nothing changes
    /// and Error says why.
    bool LoadLanguageFile(const QString& Path, QString* Error);
    /// Makes Lines the loaded language (no help file).
    void SetCurrentLanguage(const QStringList& Lines);
    QString LookupTranslation(const QString& Key, const QString& Default) const;
    /// HelpFile := LanguageHelpFile, or DefaultHelpFile when the language names none.
    void ApplyHelpFile();

    /// Translates every text of the table by its own key.
    void TranslateTextTable(TBuiltInTexts& Texts) const;
    /// Adds the table's key=text lines (its marker line and blank lines left out) to ExportList.
    void CollectTextTable(const TBuiltInTexts& Texts);
    /// Writes ExportList as UTF-8 with CR LF line ends; false with Error when it cannot.
    bool WriteExport(const QString& Path, QString* Error) const;

    /// Keeps ExportList as the texts the program was built with: OriginalLines() and
    /// OriginalText() answer from it.
    void KeepOriginalTexts();
    const QStringList& OriginalLines() const { return m_originalLines; }
    /// The built-in text of Key; nothing when the key was not exported.
    std::optional<QString> OriginalText(const QString& Key) const;

    /// The folder a help file name of a language file is relative to, with a final "/".
    static QString ProgramFolder();

private:
    QHash<QString, QString> m_translations; // invariant: folded key -> text of its first line in CurrentLanguage
    QStringList m_originalLines;
    QHash<QString, QString> m_originals; // folded key -> text of its first line in m_originalLines
};
