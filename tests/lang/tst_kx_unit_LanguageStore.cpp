// tst_kx_unit_LanguageStore.cpp: reading, finding and writing language files without any window
#include "kx_testSupport.h"
#include "lang/kx_unit_BuiltInTexts.h"
#include "lang/kx_unit_LanguageStore.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds its own store, and those that need files write them into a temporary folder, so
// no state passes between tests and they can run in any order. Expected results rest on the
// store's public fields, such as LanguageFiles, ExportList and HelpFile, as well as on return
// values.
class TestLanguageStore : public QObject
{
    Q_OBJECT

private slots:
    void lookupRules();
    void helpFileLine_data();
    void helpFileLine();
    void findsFilesInSubfoldersByMenuLine();
    void badFilesNeverBreakTheLoad_data();
    void badFilesNeverBreakTheLoad();
    void unreadableFileKeepsTheLoadedLanguage();
    void excludedNamesIgnoreCase();
    void textTableRoundTrip();
    void exportWritesCrLfAndReportsFailure();
};

namespace {

// Creates the parent folders first, so a name such as "a/b/German.bab" works in an empty folder.
// Data is raw bytes, which lets a test choose line ends and encoding. Returning the path allows
// the call to sit inside a LoadLanguageFile call.
QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Data)
{
    const QString path = Dir.filePath(Name);
    QDir().mkpath(QFileInfo(path).path());
    WriteFileBytes(path, Data);
    return path;
}

} // namespace

void TestLanguageStore::lookupRules()
{
    TLanguageStore store;
    // The order of these lines matters: tbStop and miExit each occur twice, and the lookups below
    // check which of the two occurrences counts.
    store.SetCurrentLanguage({ QStringLiteral("menuname:Test"), QStringLiteral("frmMain.tbStop=Halt"),
        QStringLiteral("FRMMAIN.TBSTOP=Second"), QStringLiteral("no equals sign"), QString(),
        QStringLiteral("frmMain.miExit="), QStringLiteral("frmMain.miExit=Later"), QStringLiteral("infoRun=a=b  ") });
    // Both tbStop lines match, since letter case in keys is ignored; the earlier one gives "Halt",
    // not "Second".
    QCOMPARE(store.LookupTranslation(QStringLiteral("frmmain.TBSTOP"), QStringLiteral("Stop")), QStringLiteral("Halt"));
    // The first occurrence counts even when it is empty: an empty text is absent.
    QCOMPARE(
        store.LookupTranslation(QStringLiteral("frmMain.miExit"), QStringLiteral("E&xit")), QStringLiteral("E&xit"));
    // Only the first equals sign separates key from text, and trailing blanks belong to the text:
    // "infoRun=a=b  " gives "a=b  ".
    QCOMPARE(store.LookupTranslation(QStringLiteral("INFORUN"), QString()), QStringLiteral("a=b  "));
    // A line without an equals sign defines no key, even when it is asked for by its full wording,
    // so the default comes back.
    QCOMPARE(store.LookupTranslation(QStringLiteral("no equals sign"), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(store.LookupTranslation(QStringLiteral("missing"), QStringLiteral("kept")), QStringLiteral("kept"));
}

// The helpfile entry counts on the second line alone. In the second row it stands on the third
// line and is ignored; in the third row there is no second line at all.
void TestLanguageStore::helpFileLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("help");
    QTest::newRow("second line names it")
        << QByteArray("menuname:X\r\nhelpfile:doc/de.html\r\na=b\r\n") << QStringLiteral("doc/de.html");
    QTest::newRow("key line second") << QByteArray("menuname:X\na=b\nhelpfile:late.html\n") << QString();
    QTest::newRow("one line only") << QByteArray("menuname:X") << QString();
}

void TestLanguageStore::helpFileLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, help);
    QTemporaryDir dir;
    TLanguageStore store;
    QString error;
    QVERIFY(store.LoadLanguageFile(writeFile(dir, QStringLiteral("x.bab"), content), &error));
    // The file names the help relative to the program folder. The two are joined without adding a
    // separator, so ProgramFolder must already end in one.
    QCOMPARE(store.LanguageHelpFile, help.isEmpty() ? QString() : TLanguageStore::ProgramFolder() + help);
    // Loading fills only LanguageHelpFile; this separate step chooses HelpFile, falling back to
    // DefaultHelpFile when the language names none.
    store.ApplyHelpFile();
    QCOMPARE(store.HelpFile, help.isEmpty() ? store.DefaultHelpFile : store.LanguageHelpFile);
}

void TestLanguageStore::findsFilesInSubfoldersByMenuLine()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // Five files cover the cases: two nested at different depths whose menu names both contain
    // "Deutsch", one without the menuname prefix, one with another extension, and one whose name
    // holds a UTF-8 letter.
    writeFile(first, QStringLiteral("a/Deutsch lang.bab"), "menuname:Deutsch (Schweiz)\r\nk=v\r\n");
    writeFile(first, QStringLiteral("a/b/German.bab"), "menuname:Deutsch\r\nk=v\r\n");
    writeFile(first, QStringLiteral("plain.bab"), "Francais\r\nk=v\r\n");
    writeFile(first, QStringLiteral("notes.txt"), "menuname:Not a language\r\n");
    writeFile(second, QStringLiteral("Spanish.bab"), "menuname:Espa\xc3\xb1ol\r\n");

    TLanguageStore store;
    // The first folder is passed twice. Its three language files must still be listed once each,
    // giving four entries in total and not seven.
    store.FindLanguageFiles({ first.path() + u'/', second.path() + u'/', first.path() + u'/' });
    QStringList names;
    for (const QString& path : store.LanguageFiles)
        names << QFileInfo(path).fileName();
    // Sorting makes the comparison independent of the walk order. It goes by character code, so
    // "plain.bab" with its small letter comes last.
    names.sort();
    QCOMPARE(names, QStringList({ "Deutsch lang.bab", "German.bab", "Spanish.bab", "plain.bab" }));

    // A file without the prefix is still listed in LanguageFiles but has no menu name, which is
    // why the search for "Francais" below finds nothing.
    QVERIFY(!TLanguageStore::MenuName(first.filePath(QStringLiteral("plain.bab"))));
    QCOMPARE(*TLanguageStore::MenuName(second.filePath(QStringLiteral("Spanish.bab"))), QString::fromUtf8("Español"));

    // The name only has to occur in the menu line, so a file met earlier with a longer name
    // wins; which one is met first follows the walk (files before subfolders).
    const QString found = store.FindLanguageFile(QStringLiteral("&Deutsch"));
    QCOMPARE(QFileInfo(found).fileName(), QStringLiteral("Deutsch lang.bab"));
    // The ampersand that marks a menu shortcut is dropped wherever it stands, here in the middle
    // of the word.
    QCOMPARE(QFileInfo(store.FindLanguageFile(QStringLiteral("Espa&ñol"))).fileName(), QStringLiteral("Spanish.bab"));
    QCOMPARE(store.FindLanguageFile(QStringLiteral("Francais")), QString());
    // An empty text occurs in every string, so it must be turned away explicitly or it would match
    // the first file with a menu line.
    QCOMPARE(store.FindLanguageFile(QString()), QString());
    QCOMPARE(store.FindLanguageFile(QStringLiteral("deutsch")), QString()); // letter case counts
}

void TestLanguageStore::badFilesNeverBreakTheLoad_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray longText(1024 * 1024, 'x');
    QTest::newRow("empty") << QByteArray() << QStringLiteral("a") << QStringLiteral("default");
    // The length 11 is needed because the data begins with a zero byte; without it the array would
    // be built as empty. The valid line after the binary one must still be read.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe=\x01\x02\nk=v\n", 11) << QStringLiteral("k")
                            << QStringLiteral("v");
    QTest::newRow("1 MB line") << QByteArray("menuname:X\nk=" + longText + "\nj=w\n") << QStringLiteral("j")
                               << QStringLiteral("w");
    // Byte D6 followed by "f" is not valid UTF-8, so the text has to be decoded as Windows-1252 to
    // give "Ö". The two letters f are written as escapes because a plain "f" after \xd6 would be
    // taken as part of the hex number.
    QTest::newRow("Windows-1252") << QByteArray("menuname:Deutsch\r\nfrmMain.miOpen=\xd6\x66\x66nen\r\n")
                                  << QStringLiteral("frmMain.miOpen") << QString::fromUtf8("Öffnen");
    QTest::newRow("no line end") << QByteArray("k=last") << QStringLiteral("k") << QStringLiteral("last");
}

void TestLanguageStore::badFilesNeverBreakTheLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    TLanguageStore store;
    QString error;
    // Loading must report success in every row, even for the empty file: bad content costs at most
    // the affected lines.
    QVERIFY(store.LoadLanguageFile(writeFile(dir, QStringLiteral("x.bab"), content), &error));
    QCOMPARE(store.LookupTranslation(key, QStringLiteral("default")), expected);
}

void TestLanguageStore::unreadableFileKeepsTheLoadedLanguage()
{
    QTemporaryDir dir;
    TLanguageStore store;
    QString error;
    // This first load sets the key and help file that each failed load below must leave alone.
    QVERIFY(
        store.LoadLanguageFile(writeFile(dir, QStringLiteral("ok.bab"), "menuname:A\nhelpfile:a.html\nk=A\n"), &error));

    // Far larger than any language file: refused instead of read whole.
    const QString huge = dir.filePath(QStringLiteral("huge.bab"));
    {
        // The inner block closes the file before the store opens it. resize sets the length
        // without the test having to write 64 MB.
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(64 * 1024 * 1024));
    }
    for (const QString& path : { dir.filePath(QStringLiteral("missing.bab")), huge, dir.path() }) {
        // Clearing the message keeps one left by the previous path from satisfying the check.
        error.clear();
        QVERIFY(!store.LoadLanguageFile(path, &error));
        QVERIFY2(error.startsWith(path), qPrintable(error));
        // A failed load must not empty or half replace the store: both the texts and the help file
        // are those of ok.bab.
        QCOMPARE(store.LookupTranslation(QStringLiteral("k"), QString()), QStringLiteral("A"));
        QCOMPARE(store.LanguageHelpFile, TLanguageStore::ProgramFolder() + QStringLiteral("a.html"));
    }
}

void TestLanguageStore::excludedNamesIgnoreCase()
{
    TLanguageStore store;
    // "MIREOPEN" repeats "miReopen" in other letter case, so five calls leave four names. The
    // first spelling is kept, and the list is sorted rather than in order of arrival.
    for (const char* name : { "miReopen", "frmAbout", "miLanguages", "frmRichEdit", "MIREOPEN" })
        store.AddExcludedName(QString::fromLatin1(name));
    QCOMPARE(store.ExcludedNames, QStringList({ "frmAbout", "frmRichEdit", "miLanguages", "miReopen" }));
    QVERIFY(store.IsExcluded(QStringLiteral("MILANGUAGES")));
    QVERIFY(store.IsExcluded(QStringLiteral("frmabout")));
    // The whole name has to match; the beginning of an excluded name is not enough.
    QVERIFY(!store.IsExcluded(QStringLiteral("miLanguage")));
    QVERIFY(!store.IsExcluded(QString()));
}

void TestLanguageStore::textTableRoundTrip()
{
    TBuiltInTexts texts;
    texts.NormalizeTextKeys();
    TLanguageStore store;
    store.CollectTextTable(texts);
    // Only key lines: no marker line, no blank lines, keys in capitals.
    QCOMPARE(store.ExportList.first(), QStringLiteral("INFORUN=Application already running!"));
    QVERIFY(!store.ExportList.contains(QString()));
    QVERIFY(!store.ExportList.join(u'\n').contains(QStringLiteral("MLSTRINGLIST")));
    QVERIFY(store.ExportList.contains(QStringLiteral("ERRASSIGNED=\"Already assigned as \"\"%s\"\"\"")));

    // The keys differ in letter case from the exported ones and must still match. The last line
    // tries to overwrite the table's marker, which must have no effect.
    store.SetCurrentLanguage({ QStringLiteral("infocancel=Vorgang abgebrochen"),
        QStringLiteral("errAssigned=\"\"\"%s\"\" schon\""), QStringLiteral("MLStringList=broken") });
    store.TranslateTextTable(texts);
    QCOMPARE(texts.Stored(QStringLiteral("infoCancel")), QStringLiteral("Vorgang abgebrochen"));
    // Stored gives the text in its quoted form, with the outer quotes and the doubled inner ones,
    // just as the language file holds it.
    QCOMPARE(texts.Stored(QStringLiteral("errAssigned")), QStringLiteral("\"\"\"%s\"\" schon\""));
    // A text that the language does not mention keeps its built-in wording.
    QCOMPARE(texts.Stored(QStringLiteral("infoRun")), QStringLiteral("Application already running!"));
    QCOMPARE(texts.Lines().first(), QStringLiteral("MLSTRINGLIST=translation")); // the marker is no text
    // Translation replaces texts in place, so the table neither gains nor loses lines.
    QCOMPARE(texts.Lines().size(), TBuiltInTexts::DefaultLines().size());
}

void TestLanguageStore::exportWritesCrLfAndReportsFailure()
{
    QTemporaryDir dir;
    TLanguageStore store;
    store.ExportList = { QStringLiteral("frmMain.miOpen=Ö&ffnen"), QStringLiteral("INFORUN=Läuft") };
    QString error;
    const QString path = dir.filePath(QStringLiteral("out.bab"));
    QVERIFY(store.WriteExport(path, &error));
    // Comparing raw bytes shows what a text read could hide: UTF-8 without a byte order mark, and
    // CR LF after the last line too.
    const QByteArray written = ReadFileBytes(path);
    QCOMPARE(written, QString::fromUtf8("frmMain.miOpen=Ö&ffnen\r\nINFORUN=Läuft\r\n").toUtf8());

    // A path below a regular file cannot be created whatever rights the user has, so this failure
    // does not depend on the account running the test.
    const QString blocked = dir.filePath(QStringLiteral("out.bab/inside.bab")); // a file is in the way
    QVERIFY(!store.WriteExport(blocked, &error));
    QVERIFY2(error.startsWith(blocked), qPrintable(error));
    QCOMPARE(ReadFileBytes(path), written); // the earlier export is whole
}

// The guiless main starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLanguageStore)
#include "tst_kx_unit_LanguageStore.moc"
