// kx_unit_SearchCriteria.cpp: the text, date and size tests of a search
#include "search/kx_unit_SearchCriteria.h"
#include "base/kx_unit_Error.h"
#include "model/kx_unit_LibClasses.h"
#include "search/kx_unit_TagCondition.h"
#include <cmath>

namespace {

// Maps one code unit to one, so folding never changes a text's length and positions in the folded
// and the raw text agree. Anything outside a to z passes as it is, so é and É stay different even
// when case is ignored.
inline char16_t foldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Needle is folded already; the value is folded character by character.
bool sameFoldedAt(QStringView Value, qsizetype At, QStringView Needle)
{
    // There is no bounds check here: the caller must make sure that At plus the needle's length
    // does not run past the value.
    for (qsizetype j = 0; j < Needle.size(); ++j)
        if (foldAscii(Value[At + j].unicode()) != Needle[j].unicode())
            return false;
    return true;
}

// The category and comments an entry shows: its own, or its folder's when its own is empty.
const QString& withFolderFallback(const QString& Own, const TLibFolder* Parent, QString TLibFolder::*Member)
{
    // An entry without a parent keeps its own text, even an empty one.
    if (!Own.isEmpty() || !Parent)
        return Own;
    // Only the direct parent is asked. If its text is empty too, that empty text is the result and
    // no folder further up is tried.
    return Parent->*Member;
}

// The whole-day part of a date (the fraction dropped, towards zero as the date format does).
double day(TDateTime D)
{
    // The time of day drops out: 45000.75 becomes 45000.
    return std::trunc(D);
}

} // namespace

QString FoldText(const QString& Text, bool MatchCase)
{
    if (MatchCase)
        return Text;
    QString folded = Text;
    for (QChar& c : folded)
        c = QChar(foldAscii(c.unicode()));
    return folded;
}

TTextTest::TTextTest(const QString& Text, bool MatchCase)
    : m_text(FoldText(Text, MatchCase))
    , m_matchCase(MatchCase)
{
}

// An empty criterion passes for every value, so a caller need not test for one first.
bool TTextTest::Contains(QStringView Value) const
{
    if (m_text.isEmpty())
        return true;
    if (m_matchCase)
        return Value.contains(m_text, Qt::CaseSensitive);
    // Negative when the value is shorter than the text, so the loop does not run. For DAY in
    // "holiday" it is 7 - 3 = 4, the very position where the match starts.
    const qsizetype last = Value.size() - m_text.size();
    const char16_t first = m_text.front().unicode();
    for (qsizetype i = 0; i <= last; ++i)
        if (foldAscii(Value[i].unicode()) == first && sameFoldedAt(Value, i, m_text))
            return true;
    return false;
}

bool TTextTest::Equals(QStringView Value) const
{
    if (m_text.isEmpty())
        return true;
    if (m_matchCase)
        return Value == m_text;
    // The lengths are compared first: this keeps sameFoldedAt within the value and stops a mere
    // prefix from counting as equal.
    return Value.size() == m_text.size() && sameFoldedAt(Value, 0, m_text);
}

// With Anywhere all six text tests hold the same text and the separate criteria are ignored. Date,
// size, tags and FoldersOnly are taken over in both modes. The second date counts only together
// with the first, and an unknown unit leaves a divisor of 0, which SizePasses checks.
TEntryMatcher::TEntryMatcher(const TSearchCriteria& C, bool Anywhere)
    : m_anywhere(Anywhere)
    , m_foldersOnly(C.FoldersOnly)
    , m_volume(Anywhere ? C.Anywhere : C.Volume, C.MatchCase)
    , m_name(Anywhere ? C.Anywhere : C.Name, C.MatchCase)
    , m_category(Anywhere ? C.Anywhere : C.Category, C.MatchCase)
    , m_comments(Anywhere ? C.Anywhere : C.Comments, C.MatchCase)
    , m_type(Anywhere ? C.Anywhere : C.Type, C.MatchCase)
    , m_location(Anywhere ? C.Anywhere : C.Location, C.MatchCase)
    , m_dateUse(C.Date1Use)
    , m_rangeUse(C.Date1Use && C.Date2Use)
    , m_day1(day(C.Date1))
    , m_day2(day(C.Date2))
    , m_sizeUse(C.SizeUse)
    , m_sizeSign(C.SizeSign)
    , m_sizeDivisor(C.SizeUnit == suBytes ? 1.0
              : C.SizeUnit == suKB        ? 1024.0
              : C.SizeUnit == suMB        ? 1048576.0
                                          : 0.0)
    , m_sizeValue(double(C.SizeValue))
{
    // One bad condition throws out of the constructor, so no matcher exists that silently ignores
    // it.
    for (const QString& text : C.Tags) {
        std::optional<TTagCondition> condition = TTagCondition::Parse(text, C.MatchCase);
        if (!condition)
            throw EKavorex(QStringLiteral("A tag condition is KEY=TEXT, KEY>N or KEY<N: %1").arg(text));
        m_tags.push_back(std::move(*condition));
    }
}

// Defined here because the header only declares TTagCondition, and destroying the vector needs the
// complete type.
TEntryMatcher::~TEntryMatcher() = default;

bool TEntryMatcher::DatePasses(TDateTime Date) const
{
    if (!m_dateUse)
        return true;
    const double d = day(Date);
    // Both ends of the range are included, and a range whose second day lies before the first
    // passes nothing.
    return m_rangeUse ? m_day1 <= d && d <= m_day2 : d == m_day1;
}

bool TEntryMatcher::SizePasses(qint64 Size) const
{
    if (!m_sizeUse)
        return true;
    // Without a unit nothing passes, and the division below never sees a zero.
    if (m_sizeDivisor == 0.0)
        return false;
    // The quotient is not rounded: 1536 bytes are 1.5 KB, which is greater than 1 and not equal to
    // it. Only exactly 1024 bytes equal 1 KB.
    const double s = double(Size) / m_sizeDivisor;
    switch (m_sizeSign) {
    case ssEqual:
        return s == m_sizeValue;
    case ssGreater:
        return s > m_sizeValue;
    case ssLess:
        return s < m_sizeValue;
    default:
        return false;
    }
}

// All criteria must pass. An entry without a volume fails as soon as a volume name or location is
// asked for.
bool TEntryMatcher::textPasses(const TLibFolderItem* Entry, const TLibFolder* Volume) const
{
    // Cheapest first; the type text is built only when a type is asked for.
    return m_name.Contains(Entry->Name()) && (m_volume.IsEmpty() || (Volume && m_volume.Contains(Volume->Name)))
        && m_category.Equals(withFolderFallback(Entry->Category(), Entry->Parent, &TLibFolder::Category))
        && m_comments.Contains(withFolderFallback(Entry->Comments(), Entry->Parent, &TLibFolder::Comments))
        && (m_type.IsEmpty() || m_type.Contains(EntryTypeText(Entry)))
        && (m_location.IsEmpty() || (Volume && m_location.Contains(Volume->Location)));
}

// One hit is enough, but the category must still equal the whole text. An empty text passes at the
// name test, so every entry then matches.
bool TEntryMatcher::anywherePasses(const TLibFolderItem* Entry, const TLibFolder* Volume) const
{
    const QString none;
    return m_name.Contains(Entry->Name()) || m_volume.Contains(Volume ? Volume->Name : none)
        || m_category.Equals(withFolderFallback(Entry->Category(), Entry->Parent, &TLibFolder::Category))
        || m_comments.Contains(withFolderFallback(Entry->Comments(), Entry->Parent, &TLibFolder::Comments))
        || m_type.Contains(EntryTypeText(Entry)) || m_location.Contains(Volume ? Volume->Location : none);
}

// The folder, date, size and tag tests must pass in both modes; only the text tests combine
// differently.
bool TEntryMatcher::Matches(const TLibFolderItem* Entry, const TLibFolder* Volume) const
{
    if (m_foldersOnly && !Entry->IsFolder)
        return false;
    if (!DatePasses(Entry->Date) || !SizePasses(Entry->Size))
        return false;
    for (const TTagCondition& condition : m_tags) {
        if (!condition.Matches(Entry->Tags()))
            return false;
    }
    return m_anywhere ? anywherePasses(Entry, Volume) : textPasses(Entry, Volume);
}

TColMatcher::TColMatcher(const TSearchCriteria& C)
    : m_caption(C.ColCaption, C.MatchCase)
    , m_url(C.ColUrl, C.MatchCase)
    , m_memo(C.ColComments, C.MatchCase)
{
}

bool TColMatcher::Matches(const TLibNode* Node) const
{
    // A node without an item counts as having an empty URL and memo, so it is found by its caption
    // only while those two criteria are empty.
    const TLibColItem* item = Node->ColItem();
    const QString none;
    return m_caption.Contains(Node->Text()) && m_url.Contains(item ? item->Url : none)
        && m_memo.Contains(item ? item->Memo : none);
}
