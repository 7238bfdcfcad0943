// kx_unit_SizeArith.h: byte counts that saturate instead of overflowing
#pragma once
#include <QtGlobal>
#include <QtNumeric>
#include <algorithm>
#include <limits>

// Sizes come from outside (archives, library files, imported text) and may claim anything up
// to 2^64 bytes. A total that would pass the int64 range stays at its end: a wrong but
// plainly huge figure, never a wrapped negative one. A size or a total of sizes is never
// negative, so a result below 0 (a subtraction from a total that had saturated) is 0.

constexpr qint64 kMaxSize = std::numeric_limits<qint64>::max();

/// A + B, kept within 0 .. kMaxSize. B may be negative (a size that shrank).
inline qint64 SizeSum(qint64 A, qint64 B)
{
    qint64 sum = 0;
    if (qAddOverflow(A, B, &sum))
        return B > 0 ? kMaxSize : 0;
    return std::max<qint64>(sum, 0);
}

/// A - B, kept within 0 .. kMaxSize.
inline qint64 SizeDifference(qint64 A, qint64 B)
{
    qint64 difference = 0;
    if (qSubOverflow(A, B, &difference))
        return B < 0 ? kMaxSize : 0;
    return std::max<qint64>(difference, 0);
}

/// Total += Bytes, saturating.
inline void AddToSize(qint64& Total, qint64 Bytes)
{
    Total = SizeSum(Total, Bytes);
}

/// An unsigned size as declared by an archive, capped at kMaxSize.
constexpr qint64 SizeFromUnsigned(quint64 Bytes)
{
    return qint64(std::min<quint64>(Bytes, quint64(kMaxSize)));
}
