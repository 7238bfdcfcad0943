// kx_unit_SearchCriteria.h: what a search looks for, and the tests that decide whether an entry is found
#pragma once
#include "base/kx_unit_DisplayText.h"
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

class TLibFolder;
class TLibFolderItem;
class TLibColItem;
class TLibNode;
class TTagCondition;

/// Which tree a search walks and how the text criteria combine.
enum class TSearchKind {
    Volumes, // every criterion must pass
    Anywhere, // one text in six places; date and size must pass as well
    Collections // the collections tree, by caption, URL and memo
};

/// What makes two entries duplicates of each other.
enum class TDuplicateKind {
    Name, // the same name, without regard to case
    NameAndSize, // the same name and the same size
    Content, // the same size and stored checksum; entries without one are left out
};

enum TSizeSign { ssEqual = 0, ssGreater = 1, ssLess = 2 };
enum TSizeUnit { suBytes = 0, suKB = 1, suMB = 2 };

/// The criteria of the search window. All texts are literal: no wildcards.
struct TSearchCriteria
{
    QString Name {}; // part of the entry's name
    QString Volume {}; // part of the volume's name
    QString Type {}; // part of the entry's type text
    QString Category {}; // the whole category
    QString Comments {}; // part of the comments
    QString Location {}; // part of the volume's location

    bool Date1Use = false;
    TDateTime Date1 = 0;
    bool Date2Use = false; // Date1 .. Date2 as a day range; only with Date1Use
    TDateTime Date2 = 0;

    bool SizeUse = false;
    int SizeSign = ssEqual; // -1: none chosen (a damaged saved search); the size test then fails
    int SizeUnit = suBytes; // -1: none chosen, as for SizeSign
    qint64 SizeValue = 0; // 0 .. 2147483647

    bool ReplaceCategory = false;
    QString NewCategory {};
    bool ReplaceComments = false;
    QString NewComments {};

    QString Anywhere {};
    /// Conditions on tag values ("CameraMake=Canon", "Width>3000"); every one must pass, as
    /// date and size do. Not part of a saved search.
    QStringList Tags {};

    QString ColCaption {};
    QString ColUrl {};
    QString ColComments {};

    bool SelectedOnly = false;
    bool FoldersOnly = false;
    bool MatchCase = false;
    bool Duplicates = false;
    TDuplicateKind DuplicateKind = TDuplicateKind::Name;
};

/// The text unchanged with MatchCase; otherwise with the ASCII letters a to z in upper case
/// (other letters keep their case, as they always have).
QString FoldText(const QString& Text, bool MatchCase);

/// One text criterion: passes when empty, otherwise when its folded text occurs in the folded
/// value (Contains) or equals it (Equals). Folds the value on the fly, without allocating.
class TTextTest
{
public:
    TTextTest() = default;
    TTextTest(const QString& Text, bool MatchCase);
    bool IsEmpty() const { return m_text.isEmpty(); }
    bool Contains(QStringView Value) const;
    bool Equals(QStringView Value) const;

private:
    QString m_text; // folded
    bool m_matchCase = false;
};

/// The eight tests of an entry, built once per search.
class TEntryMatcher
{
public:
    /// Throws EKavorex when a tag condition has no key or no operator.
    TEntryMatcher(const TSearchCriteria& Criteria, bool Anywhere);
    ~TEntryMatcher();
    /// Volume is the entry's volume (the root folder above its Parent).
    bool Matches(const TLibFolderItem* Entry, const TLibFolder* Volume) const;

    bool DatePasses(TDateTime Date) const;
    bool SizePasses(qint64 Size) const;

private:
    bool textPasses(const TLibFolderItem* Entry, const TLibFolder* Volume) const;
    bool anywherePasses(const TLibFolderItem* Entry, const TLibFolder* Volume) const;

    bool m_anywhere;
    bool m_foldersOnly;
    TTextTest m_volume, m_name, m_category, m_comments, m_type, m_location;
    bool m_dateUse, m_rangeUse;
    double m_day1, m_day2;
    bool m_sizeUse;
    int m_sizeSign;
    double m_sizeDivisor; // 0 when no unit is chosen
    double m_sizeValue;
    std::vector<TTagCondition> m_tags;
};

/// The collections test: caption (the node's text), URL and memo.
class TColMatcher
{
public:
    explicit TColMatcher(const TSearchCriteria& Criteria);
    bool Matches(const TLibNode* Node) const;

private:
    TTextTest m_caption, m_url, m_memo;
};
