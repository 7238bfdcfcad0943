// kx_unit_TextCompare.h: the one name comparison of the program (lists, entries, trees)
#pragma once
#include <QString>
#include <QStringView>

// Case-insensitive comparison by Unicode case folding; no allocation per call, so sorting
// a million names stays cheap. Negative, zero or positive like strcmp.
inline int CompareText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

inline bool SameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
