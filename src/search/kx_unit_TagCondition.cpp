// kx_unit_TagCondition.cpp: conditions on tag values
#include "search/kx_unit_TagCondition.h"
#include "model/kx_unit_TagClasses.h"
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

// Splits a condition text such as "Width>3000" into key, sign and operand, then tests it against
// an entry's tags. Parse prepares the operand once, as a text test for '=' or a number for '<' and
// '>', and Matches applies it. TagNumber reads both operand and tag value, so both follow the same
// rules.
std::optional<double> TagNumber(const QString& Value)
{
    const QString text = Value.trimmed();
    bool ok = false;
    double n = text.toDouble(&ok); // C form: "5.6"
    if (!ok)
        n = QLocale().toDouble(text, &ok); // the locale's: how the record stores floats
    if (!ok) {
        // "1/250" gives 0.004; "/250" has its slash at 0 and stays unread.
        const qsizetype slash = text.indexOf(u'/');
        bool top = false, bottom = false;
        const double d = slash > 0 ? text.mid(slash + 1).toDouble(&bottom) : 0;
        n = slash > 0 ? text.left(slash).toDouble(&top) / d : 0;
        ok = top && bottom && d != 0;
    }
    return ok && std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

std::optional<TTagCondition> TTagCondition::Parse(const QString& Text, bool MatchCase)
{
    // The first operator splits the text, so "a=b>c" has key "a" and operand "b>c".
    const qsizetype at = Text.indexOf(QRegularExpression(QStringLiteral("[=<>]")));
    if (at <= 0)
        return std::nullopt;
    TTagCondition c;
    c.m_key = Text.left(at).trimmed();
    if (c.m_key.isEmpty())
        return std::nullopt;
    c.m_sign = Text.at(at);
    c.m_text = Text.mid(at + 1);
    c.m_matchCase = MatchCase;
    if (c.m_sign == u'=')
        c.m_contains = TTextTest(c.m_text, MatchCase);
    else
        c.m_number = TagNumber(c.m_text);
    return c;
}

bool TTagCondition::Matches(const TTagInfo* Tags) const
{
    const QString value = TagValue(Tags, m_key);
    if (value.isEmpty())
        return false;
    if (m_sign == u'=')
        return m_contains.Contains(value);
    int order;
    // One side that is no number sends both to the text comparison.
    const std::optional<double> number = m_number ? TagNumber(value) : std::nullopt;
    if (number)
        order = *number < *m_number ? -1 : *number > *m_number ? 1 : 0;
    else
        order = QString::compare(value, m_text, m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return m_sign == u'>' ? order > 0 : order < 0;
}
