// kx_unit_Profile.h: profile (.ini) files with the Windows rules
#pragma once
#include <QList>
#include <QString>

// Sections and keys compare without regard to case; a value is the text after the first "="
// with surrounding blanks removed, otherwise verbatim (no quoting, escaping or lists). The
// first of several equal sections or keys wins, as with the Windows profile functions.
class TProfile
{
public:
    /// Replaces the contents by the file's; false (and an empty profile) when it cannot be read.
    bool Load(const QString& FileName);
    /// Writes the whole profile, replacing the file only when all was written.
    bool Save(const QString& FileName) const;

    QString ReadString(const QString& Section, const QString& Key, const QString& Default = QString()) const;
    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    QStringList SectionNames() const;
    QStringList KeyNames(const QString& Section) const;

private:
    struct TEntry
    {
        QString Key;
        QString Value;
    };
    struct TSection
    {
        QString Name;
        QList<TEntry> Entries;
    };
    qsizetype sectionIndex(const QString& Name) const; // -1 when absent
    QList<TSection> m_sections;
};
