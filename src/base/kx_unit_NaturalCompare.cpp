// kx_unit_NaturalCompare.cpp: name order with runs of digits compared as numbers
#include "base/kx_unit_NaturalCompare.h"
#include "base/kx_unit_TextCompare.h"
#include <algorithm>

namespace {

inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

int CompareNatural(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the runs without converting them, so a run of any length cannot overflow.
            qsizetype si = i;
            qsizetype sj = j;
            while (si < a.size() && a[si] == u'0')
                ++si;
            while (sj < b.size() && b[sj] == u'0')
                ++sj;
            qsizetype ei = si;
            qsizetype ej = sj;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (const int c = a.sliced(si, ei - si).compare(b.sliced(sj, ej - sj)))
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        qsizetype ei = i;
        qsizetype ej = j;
        while (ei < a.size() && !isDigit(a[ei]))
            ++ei;
        while (ej < b.size() && !isDigit(b[ej]))
            ++ej;
        // Texts up to the next digit; when one of them is a prefix of the other, a digit in
        // the shorter one meets a letter of the longer one: compare those plainly.
        const QStringView x = a.sliced(i, ei - i);
        const QStringView y = b.sliced(j, ej - j);
        if (x.size() != y.size()) {
            const qsizetype n = std::min(x.size(), y.size());
            if (const int c = CompareText(x.first(n), y.first(n)))
                return c < 0 ? -1 : 1;
            if (i + n == a.size())
                return -1;
            if (j + n == b.size())
                return 1;
            return CompareText(a.sliced(i + n, 1), b.sliced(j + n, 1)) < 0 ? -1 : 1;
        }
        if (const int c = CompareText(x, y))
            return c < 0 ? -1 : 1;
        i = ei;
        j = ej;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    const int c = CompareText(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
