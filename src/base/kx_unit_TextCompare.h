// kx_unit_TextCompare.h: the one name comparison of the program (lists, entries, trees)
#pragma once
#include <QString>
#include <QStringView>
#include <algorithm>

// Case folding of an ASCII unit: letters lowered, the rest as it is.
constexpr char16_t FoldAscii(char16_t c)
{
    return unsigned(c - u'A') < 26u ? char16_t(c + 32) : c;
}

// Case-insensitive comparison by Unicode case folding; no allocation per call, so sorting
// a million names stays cheap. Negative, zero or positive like strcmp.
// Most names are ASCII, which folds by itself; from the first other unit on, Qt folds the
// rest. Folding is per unit and an ASCII unit ends any surrogate pair, so both agree.
inline int CompareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i];
        const char16_t cb = pb[i];
        if ((ca | cb) >= 0x80)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive);
        if (ca != cb) {
            if (const int diff = FoldAscii(ca) - FoldAscii(cb))
                return diff;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline bool SameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}
