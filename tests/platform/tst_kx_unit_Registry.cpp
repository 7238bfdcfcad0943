// tst_kx_unit_Registry.cpp: the read rules of settings: missing keys and values, typing
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QTemporaryDir>
#include <QtTest>

class TestRegUtils : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valueOfAnotherTypeReadsAsDefault_data();
    void valueOfAnotherTypeReadsAsDefault();
    void missingKeyOrValueReadsAsDefault();
    void literalsAreStrings();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRegUtils::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
    TKeyStore::Reset();
}

void TestRegUtils::cleanup()
{
    TKeyStore::Reset();
}

enum class TStored { Boolean, Integer, Wide, Double, String };
Q_DECLARE_METATYPE(TStored)

// Each row stores one value, then reads it with a default of each kind; the expected column
// says which kinds read the stored value (the others give their default).
void TestRegUtils::valueOfAnotherTypeReadsAsDefault_data()
{
    QTest::addColumn<TStored>("stored");
    QTest::addColumn<QString>("readsAs"); // letters: b bool, i int, w qint64, d double, s string
    QTest::newRow("boolean is an integer 0/1") << TStored::Boolean << "biw";
    QTest::newRow("integer") << TStored::Integer << "biw";
    QTest::newRow("integer wider than 32 bits") << TStored::Wide << "bw";
    QTest::newRow("double") << TStored::Double << "d";
    QTest::newRow("string \"1\" is no boolean") << TStored::String << "s";
}

void TestRegUtils::valueOfAnotherTypeReadsAsDefault()
{
    QFETCH(TStored, stored);
    QFETCH(QString, readsAs);
    const QString key = SettingsRoot + QStringLiteral("Defaults");
    const QString name = QStringLiteral("Value");
    switch (stored) {
    case TStored::Boolean:
        WriteRegValue(key, name, true);
        break;
    case TStored::Integer:
        WriteRegValue(key, name, 7);
        break;
    case TStored::Wide:
        WriteRegValue(key, name, qint64(1) << 40);
        break;
    case TStored::Double:
        WriteRegValue(key, name, 2.5);
        break;
    case TStored::String:
        WriteRegValue(key, name, QStringLiteral("1"));
        break;
    }
    const qint64 asInteger = stored == TStored::Boolean ? 1 : stored == TStored::Wide ? (qint64(1) << 40) : 7;

    // Defaults chosen so that none equals what is stored.
    QCOMPARE(ReadRegValue(key, name, false), readsAs.contains(u'b'));
    QCOMPARE(ReadRegValue(key, name, -3), readsAs.contains(u'i') ? int(asInteger) : -3);
    QCOMPARE(ReadRegValue(key, name, qint64(-3)), readsAs.contains(u'w') ? asInteger : qint64(-3));
    QCOMPARE(ReadRegValue(key, name, -3.0), readsAs.contains(u'd') ? 2.5 : -3.0);
    QCOMPARE(ReadRegValue(key, name, QStringLiteral("dflt")),
        readsAs.contains(u's') ? QStringLiteral("1") : QStringLiteral("dflt"));
}

void TestRegUtils::missingKeyOrValueReadsAsDefault()
{
    const QString key = SettingsRoot + QStringLiteral("Confirm");
    QVERIFY(!RegKeyExists(key));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Confirm Exit"), true), true);
    QVERIFY(!RegKeyExists(key)); // reading does not create the key

    WriteRegValue(key, QStringLiteral("Confirm New"), false);
    QVERIFY(RegKeyExists(key));
    QVERIFY(RegKeyExists(SettingsRoot));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Confirm Exit"), true), true);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Confirm New"), true), false);

    DeleteRegKey(SettingsRoot);
    QVERIFY(!RegKeyExists(key));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Confirm New"), true), true);
    DeleteRegKey(key); // deleting what is not there is no error
}

void TestRegUtils::literalsAreStrings()
{
    // Without their own overloads, literals would convert to bool.
    WriteRegValue(SettingsRoot, "Version", "2.0 (Build: 50)");
    QCOMPARE(ReadRegValue(SettingsRoot, "Version", ""), QStringLiteral("2.0 (Build: 50)"));
    QCOMPARE(ReadRegValue(SettingsRoot, "Version", false), false);
}

QTEST_GUILESS_MAIN(TestRegUtils)
#include "tst_kx_unit_Registry.moc"
