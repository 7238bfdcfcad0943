// tst_kx_unit_TextCompare.cpp: the ASCII shortcut orders names exactly as full case folding does
#include "base/kx_unit_TextCompare.h"
#include <QTest>

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

class TestTextCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every pair of a set of names that meet at the edges of the shortcut: letters against
    // the punctuation between 'Z' and 'a', a non-ASCII unit after equal ASCII, letters
    // outside ASCII that fold to ASCII, surrogate pairs, prefixes and empty names.
    void ordersAsFullFolding()
    {
        const QStringView names[] = {
            u"",
            u"a",
            u"A",
            u"_",
            u"[",
            u"z",
            u"Z",
            u"abc",
            u"ABCD",
            u"abc\u00e4",
            u"ABC\u00c4",
            u"abc\u00e4x",
            u"kelvin",
            u"\u212aelvin",
            u"KELVIN",
            u"x\u017f",
            u"XS",
            u"\u00e9t\u00e9",
            u"\u00c9T\u00c9",
            u"f",
            u"a\U00010400",
            u"A\U00010428",
            u"a\U00010400b",
            u"a\U00010401",
            u"\U00010428z",
            u"\u03a3\u03c3",
            u"\u03c2\u03a3",
            u"name.TXT",
            u"name.txt",
            u"name~1.txt",
        };
        for (const QStringView a : names) {
            for (const QStringView b : names) {
                const int expected = sign(a.compare(b, Qt::CaseInsensitive));
                if (sign(CompareText(a, b)) != expected || SameText(a, b) != (expected == 0))
                    QFAIL(qPrintable(QString("\"%1\" against \"%2\": expected %3, got %4")
                                         .arg(a.toString(), b.toString())
                                         .arg(expected)
                                         .arg(CompareText(a, b))));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestTextCompare)
#include "tst_kx_unit_TextCompare.moc"
