// kx_unit_StringList.cpp: sorted and plain line lists
#include "base/kx_unit_StringList.h"
#include "base/kx_unit_TextCompare.h"
#include <algorithm>

TStringList::TStringList(bool Sorted, TDuplicates Duplicates)
    : m_sorted(Sorted)
    , m_duplicates(Duplicates)
{
}

// Index is not checked and must lie in 0 .. Count() - 1. In a sorted list the line may move, so
// Index can name another line afterwards.
void TStringList::SetString(int Index, const QString& Text)
{
    m_lines[size_t(Index)].Text = Text;
    if (m_sorted) {
        // Find searches by halves and relies on this order. Whole Line records move, so each
        // object stays with its text.
        std::stable_sort(m_lines.begin(), m_lines.end(),
            [](const Line& a, const Line& b) { return CompareText(a.Text, b.Text) < 0; });
    }
}

// Gives the first line not less than Text, so among equal lines it is the first of them. With "a",
// "c" and Text "b" it returns false and Index 1, the place to insert.
bool TStringList::Find(const QString& Text, int& Index) const
{
    auto it = std::lower_bound(m_lines.begin(), m_lines.end(), Text,
        [](const Line& l, const QString& t) { return CompareText(l.Text, t) < 0; });
    Index = int(it - m_lines.begin());
    return it != m_lines.end() && CompareText(it->Text, Text) == 0;
}

// Returns the index of the new line, of the equal line under Ignore, or -1 under Error. When
// nothing is added, Object is destroyed on return.
int TStringList::Add(const QString& Text, std::unique_ptr<TListObject> Object)
{
    int index = Count();
    if (m_sorted) {
        if (Find(Text, index)) {
            if (m_duplicates == TDuplicates::Ignore)
                return index;
            if (m_duplicates == TDuplicates::Error)
                return -1;
            // Accept: step past the equal lines, so that they stay in the order they were added.
            while (index < Count() && CompareText(m_lines[size_t(index)].Text, Text) == 0)
                ++index;
        }
    } else if (m_duplicates != TDuplicates::Accept && IndexOf(Text) >= 0) {
        return m_duplicates == TDuplicates::Ignore ? IndexOf(Text) : -1;
    }
    m_lines.insert(m_lines.begin() + index, Line { Text, std::move(Object) });
    return index;
}

void TStringList::Insert(int Index, const QString& Text)
{
    if (m_sorted) {
        Add(Text);
        return;
    }
    // An Index below 0 inserts at the front, one past the end appends.
    Index = std::clamp(Index, 0, Count());
    m_lines.insert(m_lines.begin() + Index, Line { Text, nullptr });
}

void TStringList::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        m_lines.erase(m_lines.begin() + Index);
}

void TStringList::Clear()
{
    m_lines.clear();
}

int TStringList::IndexOf(const QString& Text) const
{
    if (m_sorted) {
        int index;
        return Find(Text, index) ? index : -1;
    }
    // Without an order every line may have to be looked at; the first match wins.
    for (int i = 0; i < Count(); ++i) {
        if (SameText(m_lines[size_t(i)].Text, Text))
            return i;
    }
    return -1;
}

QString TStringList::NameOf(const QString& Line)
{
    int eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.left(eq);
}

QString TStringList::ValueOf(const QString& Line)
{
    // Only the first "=" divides: "a=b=c" has the name "a" and the value "b=c".
    int eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

// Searches line by line even in a sorted list, as the order of whole lines is not that of the
// names: "a-b=1" comes before "a=1". Lines without "=" are passed over.
int TStringList::IndexOfName(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& line = m_lines[size_t(i)].Text;
        int eq = line.indexOf(u'=');
        if (eq >= 0 && SameText(QStringView(line).left(eq), Name))
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& Name) const
{
    int i = IndexOfName(Name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

QStringList TStringList::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (const Line& l : m_lines)
        out << l.Text;
    return out;
}

void TStringList::Assign(const QStringList& Lines)
{
    Clear();
    for (const QString& l : Lines)
        Add(l);
}

QString TStringList::Text() const
{
    QString out;
    for (const Line& l : m_lines) {
        out += l.Text;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStringList::SetText(const QString& Text)
{
    Assign(SplitTextLines(Text));
}

QStringList SplitTextLines(const QString& Text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = Text[i];
        if (c == u'\r' || c == u'\n') {
            out << Text.mid(start, i - start);
            // CR LF counts as one break; without this step "a\r\nb" would give an empty line
            // between "a" and "b".
            if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Only text after the last break is left here: "a\n" gives "a" alone, while "a\n\n" gives "a"
    // and an empty line.
    if (start < n)
        out << Text.mid(start);
    return out;
}
