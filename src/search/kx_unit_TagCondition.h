// kx_unit_TagCondition.h: a search condition on one tag value of an entry (camera "Canon", Width > 3000)
#pragma once
#include "search/kx_unit_SearchCriteria.h"
#include <QString>
#include <optional>

class TTagInfo;

/// KEY=TEXT: the value contains TEXT (an empty TEXT: the entry has the key at all).
/// KEY>N, KEY<N: when N and the value both read as numbers ("1/250" reads as a fraction), they
/// are compared as numbers; otherwise as texts, so ISO dates compare in time order.
class TTagCondition
{
public:
    /// The condition written as above; nothing when the text has no key or no operator.
    static std::optional<TTagCondition> Parse(const QString& Text, bool MatchCase);
    bool Matches(const TTagInfo* Tags) const;

private:
    QString m_key;
    QChar m_sign;
    QString m_text; // as given, for a comparison of texts
    TTextTest m_contains;
    std::optional<double> m_number;
    bool m_matchCase = false;
};

/// The value as a number: decimal with a dot or the locale's separator, or a fraction "a/b".
std::optional<double> TagNumber(const QString& Value);
