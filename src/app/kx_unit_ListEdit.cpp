// kx_unit_ListEdit.cpp: taking the lines of a list editor back into a list
#include "app/kx_unit_ListEdit.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_StringList.h"
#include "base/kx_unit_TextCompare.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Text8.h"
#include <QFile>
#include <QSaveFile>
#include <algorithm>

// Moves lines between an editor, a TStringList and text files. EditedLines drops lines that are
// blank after trimming but keeps the others with their spaces, and ReplaceLines filters through it
// before changing a list. ReadLinesFile and WriteLinesFile throw EKavorex on failure; the dialog
// functions LoadListFile and SaveListFile catch it and show the text, so their callers see no
// exception from file errors.
QStringList EditedLines(const QStringList& Lines)
{
    QStringList kept;
    for (const QString& line : Lines) {
        if (!line.trimmed().isEmpty())
            kept << line;
    }
    return kept;
}

void ReplaceLines(TStringList& List, const QStringList& Lines)
{
    const QStringList lines = EditedLines(Lines);
    if (List.Duplicates() == TDuplicates::Error) {
        // Sorting a copy puts equal lines side by side, so comparing neighbours is enough: "b",
        // "A", "a" becomes "A" and "a" in some order, then "b", and the first comparison throws.
        // The check comes before Assign so that a refusal leaves List untouched.
        QStringList sorted = lines;
        std::sort(
            sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
        for (int i = 1; i < sorted.size(); ++i) {
            // Like the system's own list errors, this text is not one of the language texts.
            if (CompareText(sorted[i - 1], sorted[i]) == 0)
                throw EKavorex(QStringLiteral("Duplicate line: \"%1\"").arg(sorted[i]));
        }
    }
    List.Assign(lines);
}

QStringList ReadLinesFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKavorex(FileName + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll returns only bytes, so a read that failed partway shows up just in the error state.
    if (file.error() != QFileDevice::NoError)
        throw EKavorex(FileName + QStringLiteral(": ") + file.errorString());
    return SplitTextLines(DecodeText8(bytes));
}

void WriteLinesFile(const QString& FileName, const QStringList& Lines)
{
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(FileName);
    // Without a successful commit, QSaveFile discards its temporary file and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodeText8(text)) < 0 || !file.commit())
        throw EKavorex(FileName + QStringLiteral(": ") + file.errorString());
}

namespace {

const QString kListFilter = QStringLiteral("Text Files (*.TXT *.txt);;All Files (*)");

} // namespace

QString AskListFileToOpen(const QString& Caption, const QString& Start)
{
    return AskOpenFileName(Caption, kListFilter, Start);
}

std::optional<QStringList> LoadListFile(const QString& Caption)
{
    const QString file = AskListFileToOpen(Caption);
    if (file.isEmpty())
        return std::nullopt;
    try {
        return ReadLinesFile(file);
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
        // Cancelling and a failed read give the same result; only the failed read shows a message.
        return std::nullopt;
    }
}

void SaveListFile(const QString& Caption, const QStringList& Lines)
{
    const QString file = AskSaveFileName(Caption, kListFilter, QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    try {
        WriteLinesFile(file, Lines);
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
}
