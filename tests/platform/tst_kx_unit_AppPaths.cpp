// tst_kx_unit_AppPaths.cpp: per-user folders follow the XDG variables at call time
#include "platform/kx_unit_AppPaths.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Sets the XDG variables inside the test process and compares the folders the path functions then
// return, so a value cached from an earlier call would show up as a mismatch. The variables are
// process-wide and stay set after a test function ends; a test that depends on one has to set it
// first. ShippedFolders takes the program's folder as an argument, which lets plain path strings
// stand for an installed copy and a build tree without either existing on disk.
class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void foldersFollowTheVariables();
    void relativeOrEmptyVariablesFallBackToHome_data();
    void relativeOrEmptyVariablesFallBackToHome();
    void shippedFilesOfABuildTreeAndAnInstalledCopy_data();
    void shippedFilesOfABuildTreeAndAnInstalledCopy();
};

void TestAppPaths::foldersFollowTheVariables()
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    // The trailing slash is deliberate: the expected key store path below has a single slash after
    // "config".
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config/")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());

    const QString data = dir.path() + QStringLiteral("/data/Orvandel/Kavorex/");
    // Checked before the first DataFolder call, since that call creates the folder.
    QVERIFY(!QDir(data).exists());
    QCOMPARE(DataFolder(), data);
    QVERIFY(QDir(data).exists()); // created on first use
    QCOMPARE(KeyStoreFile(), dir.path() + QStringLiteral("/config/Orvandel/Kavorex/registry.json"));
    QCOMPARE(LockFileName(), dir.path() + QStringLiteral("/Kavorex.lock"));
    QCOMPARE(LanguageFolders().value(0), data + QStringLiteral("languages/"));
    QCOMPARE(UserLanguageFolder(), data + QStringLiteral("languages/"));
}

void TestAppPaths::relativeOrEmptyVariablesFallBackToHome_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("relative") << QByteArray("relative/config");
    // An empty QByteArray leaves the variable set to an empty string, which is a different case
    // from an unset one.
    QTest::newRow("empty") << QByteArray();
}

void TestAppPaths::relativeOrEmptyVariablesFallBackToHome()
{
    QFETCH(QByteArray, value);
    qputenv("XDG_CONFIG_HOME", value);
    QCOMPARE(ConfigFolder(), QDir::homePath() + QStringLiteral("/.config/Orvandel/Kavorex/"));
    qputenv("XDG_RUNTIME_DIR", value);
    QCOMPARE(RuntimeFolder(), QDir::tempPath() + u'/');
}

void TestAppPaths::shippedFilesOfABuildTreeAndAnInstalledCopy_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("installed in a prefix")
        << QStringLiteral("/opt/kx/usr/bin") << QStringList { "/opt/kx/usr/bin/", "/opt/kx/usr/share/kavorex/" };
    // The parent must be found despite the slash: "/src/build/" gives "/src/share/kavorex/", where
    // cutting at the last slash alone would give "/src/build/share/kavorex/".
    QTest::newRow("build tree, trailing slash")
        << QStringLiteral("/src/build/") << QStringList { "/src/build/", "/src/share/kavorex/" };
}

// The installed copy's own files sit in <prefix>/share/kavorex, where the install rules put them.
void TestAppPaths::shippedFilesOfABuildTreeAndAnInstalledCopy()
{
    QFETCH(QString, programFolder);
    QFETCH(QStringList, expected);
    QCOMPARE(ShippedFolders(programFolder), expected);
    const QStringList languages = LanguageFolders();
    QCOMPARE(languages.size(), 3);
    QCOMPARE(languages.value(1), QCoreApplication::applicationDirPath() + QStringLiteral("/languages/"));
    // Only the end is compared, because the front depends on where the test program was built.
    QVERIFY(languages.value(2).endsWith(QStringLiteral("/share/kavorex/languages/")));
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_kx_unit_AppPaths.moc"
