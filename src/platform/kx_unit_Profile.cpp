// kx_unit_Profile.cpp: profile (.ini) files with the Windows rules
#include "platform/kx_unit_Profile.h"
#include "platform/kx_unit_Text8.h"
#include <QFile>
#include <QSaveFile>

namespace {
// Parses ini text into a list of sections, each with its own list of entries, answers lookups by a
// linear search, and writes the lists back in their stored order. Load, the lookups and
// WriteString work on the lists in memory; changes reach the disk only through Save. Comments,
// blank lines and entries before the first section header are not kept, so a Load followed by a
// Save drops them. Repeated sections and keys stay in the lists as they were read.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

bool TProfile::Load(const QString& FileName)
{
    // Cleared before the open, so a failed load does not leave the previous contents behind.
    m_sections.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    TSection* current = nullptr;
    for (const QByteArray& line : data.split('\n')) {
        // Each line on its own, so a file edited on Windows in its code page still reads.
        const QString text = DecodeText8(line).trimmed();
        if (text.startsWith(QLatin1Char('['))) {
            const qsizetype close = text.indexOf(QLatin1Char(']'));
            // For "[ab]" close is 3 and mid(1, 2) gives "ab"; without a closing bracket the length
            // -1 takes the rest of the line as the name.
            m_sections.append({ text.mid(1, close < 0 ? -1 : close - 1).trimmed(), {} });
            // Taken anew after each append, which may move the sections in memory.
            current = &m_sections.last();
            continue;
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        // eq > 0 rejects a line without "=" (-1) and one with an empty key (0).
        if (current && eq > 0 && !text.startsWith(QLatin1Char(';')))
            current->Entries.append({ text.left(eq).trimmed(), text.mid(eq + 1).trimmed() });
    }
    return true;
}

bool TProfile::Save(const QString& FileName) const
{
    QString text;
    for (const TSection& s : m_sections) {
        text += QLatin1Char('[') + s.Name + QStringLiteral("]\n");
        for (const TEntry& e : s.Entries)
            text += e.Key + QLatin1Char('=') + e.Value + QLatin1Char('\n');
    }
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EncodeText8(text));
    // commit also returns false when the write above failed, so that result needs no check of its
    // own.
    return file.commit();
}

qsizetype TProfile::sectionIndex(const QString& Name) const
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (same(m_sections[i].Name, Name))
            return i;
    return -1;
}

QString TProfile::ReadString(const QString& Section, const QString& Key, const QString& Default) const
{
    const qsizetype i = sectionIndex(Section);
    if (i >= 0)
        for (const TEntry& e : m_sections[i].Entries)
            if (same(e.Key, Key))
                return e.Value;
    return Default;
}

void TProfile::WriteString(const QString& Section, const QString& Key, const QString& Value)
{
    qsizetype i = sectionIndex(Section);
    if (i < 0) {
        m_sections.append({ Section, {} });
        i = m_sections.size() - 1;
    }
    // Changes the entry ReadString would find; a later duplicate of the key keeps its old value.
    for (TEntry& e : m_sections[i].Entries) {
        if (same(e.Key, Key)) {
            e.Value = Value;
            return;
        }
    }
    m_sections[i].Entries.append({ Key, Value });
}

QStringList TProfile::SectionNames() const
{
    QStringList names;
    for (const TSection& s : m_sections)
        names << s.Name;
    return names;
}

QStringList TProfile::KeyNames(const QString& Section) const
{
    QStringList names;
    const qsizetype i = sectionIndex(Section);
    if (i >= 0)
        for (const TEntry& e : m_sections[i].Entries)
            names << e.Key;
    return names;
}
