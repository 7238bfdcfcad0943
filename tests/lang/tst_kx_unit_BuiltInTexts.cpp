// tst_kx_unit_BuiltInTexts.cpp: the built-in message table and its key normalisation
#include "lang/kx_unit_BuiltInTexts.h"
#include <QtTest>

class TestBuiltInTexts : public QObject
{
    Q_OBJECT

private slots:
    void tableLayout();
    void normalizeUpperCasesKeysOnly();
    void lookupIgnoresCaseAndTakesFirstOccurrence();
};

void TestBuiltInTexts::tableLayout()
{
    const QStringList lines = TBuiltInTexts::DefaultLines();
    QCOMPARE(lines.first(), QStringLiteral("MLStringList=translation"));

    QStringList keys;
    QStringList afterBlank;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            afterBlank << lines[i + 1].section(u'=', 0, 0);
            continue;
        }
        QVERIFY2(lines[i].indexOf(u'=') > 0, qPrintable(lines[i]));
        keys << lines[i].section(u'=', 0, 0);
    }
    QCOMPARE(keys.size(), 140); // the original 118, the archive error, the checksum, verify and "only here" texts, the
                                // window's, the media offer
    QCOMPARE(keys.removeDuplicates(), 0);
    QCOMPARE(afterBlank,
        QStringList({ "errAssigned", "expCaptRes", "confFindReplace", "msgsMp3err", "txtRarMSG1", "txtzipmsg1",
            "msgsChecksumRate" }));
    QCOMPARE(keys.first(), QStringLiteral("infoRun"));
    QCOMPARE(keys.last(), QStringLiteral("infoUnseenErrors"));
    // Texts are verbatim, trailing blank included.
    QVERIFY(lines.contains(QStringLiteral("txtRarMSG3=Used Pass is: ")));
    QVERIFY(lines.contains(QStringLiteral("confSerDup=\"Found Volumes with Serial \"\"%s\"\":\"")));
}

void TestBuiltInTexts::normalizeUpperCasesKeysOnly()
{
    TBuiltInTexts texts;
    const QStringList before = texts.Lines();
    texts.NormalizeTextKeys();
    const QStringList after = texts.Lines();
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.first(), QStringLiteral("MLSTRINGLIST=translation"));
    QVERIFY(after.contains(QStringLiteral("INFOSTRKB=KB")));
    QVERIFY(after.contains(QStringLiteral("ERRASSIGNED=\"Already assigned as \"\"%s\"\"\"")));
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after[i].compare(before[i], Qt::CaseInsensitive), 0); // blank lines stay blank
    QCOMPARE(texts.Stored(QStringLiteral("infoCancel")), QStringLiteral("Operation Canceled"));
}

void TestBuiltInTexts::lookupIgnoresCaseAndTakesFirstOccurrence()
{
    TBuiltInTexts texts;
    QCOMPARE(texts.Stored(QStringLiteral("INFOCAT")), QStringLiteral("Category: %s"));
    QCOMPARE(texts.Stored(QStringLiteral("noSuchKey")), QString());
    QCOMPARE(texts.Stored(QString()), QString());

    texts.SetLines({ QStringLiteral("MLStringList=translation"), QStringLiteral("infoRun=Läuft schon!"),
        QStringLiteral("INFORUN=second"), QStringLiteral("infoEq=a=b") });
    QCOMPARE(texts.Stored(QStringLiteral("infoRun")), QStringLiteral("Läuft schon!"));
    QCOMPARE(texts.Stored(QStringLiteral("infoEq")), QStringLiteral("a=b"));
    QCOMPARE(texts.Stored(QStringLiteral("infoCancel")), QString()); // replaced, not merged
}

QTEST_GUILESS_MAIN(TestBuiltInTexts)
#include "tst_kx_unit_BuiltInTexts.moc"
