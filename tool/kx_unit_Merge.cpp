// kx_unit_Merge.cpp: the merge of "4. Translate" and of the command line
#include "kx_unit_Merge.h"
#include <QHash>

namespace Verbatrix {

namespace {

    // The position of the "=" that ends the key, or -1 when the line takes no part.
    qsizetype KeyEnd(const QString& Line)
    {
        return Line.indexOf(u'=');
    }

} // namespace

QStringList MergeTranslation(
    const QStringList& OldOriginal, const QStringList& OldTranslated, const QStringList& NewOriginal)
{
    QHash<QString, QString> translationByKey; // case-folded key -> text of its first line
    for (const QString& line : OldTranslated) {
        const qsizetype eq = KeyEnd(line);
        if (eq < 0)
            continue;
        const QString key = line.left(eq).toCaseFolded();
        if (!translationByKey.contains(key))
            translationByKey.insert(key, line.mid(eq + 1));
    }

    // Result lines grouped by their current text. Replacing a text moves its whole group, which
    // is the same as rewriting every matching line in place, without rescanning the result for
    // each old line (files with many lines would otherwise take quadratic time).
    QHash<QString, QList<qsizetype>> linesByText;
    for (qsizetype i = 0; i < NewOriginal.size(); ++i) {
        const qsizetype eq = KeyEnd(NewOriginal[i]);
        if (eq >= 0)
            linesByText[NewOriginal[i].mid(eq + 1)].append(i);
    }

    for (const QString& line : OldOriginal) {
        const qsizetype eq = KeyEnd(line);
        if (eq < 0)
            continue;
        const QString translation = translationByKey.value(line.left(eq).toCaseFolded());
        const QString text = line.mid(eq + 1);
        if (translation.isEmpty() || translation == text)
            continue;
        QList<qsizetype> moved = linesByText.take(text);
        if (moved.isEmpty())
            continue;
        QList<qsizetype>& target = linesByText[translation];
        if (target.size() < moved.size())
            target.swap(moved); // append the smaller group, so repeated moves stay cheap
        target.append(moved);
    }

    QStringList result = NewOriginal;
    for (auto it = linesByText.cbegin(); it != linesByText.cend(); ++it) {
        for (qsizetype i : it.value()) {
            QString& line = result[i];
            line.truncate(KeyEnd(line) + 1);
            line += it.key();
        }
    }
    return result;
}

} // namespace Verbatrix
