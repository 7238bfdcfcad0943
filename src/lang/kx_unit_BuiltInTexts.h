// kx_unit_BuiltInTexts.h: the table of message texts that the language engine translates
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

/// Lines of the form key=text. The first line "MLStringList=translation" marks the table
/// as translatable; blank lines separate groups. Texts holding a double quote are stored
/// quoted with inner quotes doubled (GetText undoes that).
class TBuiltInTexts
{
public:
    /// The built-in table, keys in their original letter case.
    TBuiltInTexts();

    const QStringList& Lines() const { return m_lines; }
    /// The language engine replaces the texts with translated ones.
    void SetLines(const QStringList& Lines);
    /// Upper-cases every key; lines without "=" stay as they are.
    void NormalizeTextKeys();
    /// The text stored for Key (letter case ignored, first occurrence), as stored; empty
    /// when absent.
    QString Stored(const QString& Key) const;

    /// The table as the program ships it.
    static QStringList DefaultLines();

private:
    void rebuildIndex();
    QStringList m_lines;
    QHash<QString, int> m_index; // invariant: folded key -> first line holding it
};
