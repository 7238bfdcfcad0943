// kx_unit_NaturalCompare.h: name order with runs of digits compared as numbers ("a2" before "a10")
#pragma once
#include <QStringView>

/// Like CompareText, except that runs of ASCII digits compare by their value; equal values
/// written differently ("7" and "007") fall back to CompareText, so the order stays total.
/// No allocation per call.
int CompareNatural(QStringView a, QStringView b);
