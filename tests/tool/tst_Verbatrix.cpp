// tst_Verbatrix.cpp: the translation tool's merge, its files, its command line and its window
#include "frmMain.h"
#include "kx_unit_LineFile.h"
#include "kx_unit_Merge.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Verbatrix;

namespace {

// QVERIFY and QCOMPARE leave only this function when they fail; the calling test is marked failed
// but runs on. The file is closed on return, so another process can then read all of it.
void WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(Bytes), Bytes.size());
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadBytes(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Checks the translation tool from the inside out: MergeTranslation on lists of lines, then
// ReadLineFile and WriteLineFile on bytes, then the built program as a separate process, and last
// the window. The three inputs keep one order throughout: old original, old translation, new
// original. File tests work in their own temporary folder, so they share no files and can run in
// any order. The program writes its result to the second name with "2" added, while the window
// puts it into the box file4.
class TestVerbatrix : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QStringList>("oldOriginal");
        QTest::addColumn<QStringList>("oldTranslated");
        QTest::addColumn<QStringList>("newOriginal");
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;
        // Lines are matched by their text, not their key: a pairs "Open" with "Öffnen", and the
        // new line b is translated because it says "Open".
        QTest::newRow("renamed key keeps its translation")
            << L { "a=Open" } << L { "a=Öffnen" } << L { "b=Open" } << L { "b=Öffnen" };
        QTest::newRow("changed text keeps the new original")
            << L { "a=Open" } << L { "a=Öffnen" } << L { "a=Open file" } << L { "a=Open file" };
        // x matches no old key, and an empty translation counts as none, so "Close" is not
        // replaced by an empty text.
        QTest::newRow("untranslated key and empty translation change nothing") << L { "a=Open",
            "b=Close" } << L { "x=Zu", "b=" } << L { "a=Open", "b=Close" } << L { "a=Open", "b=Close" };
        // Once x and y read "Ja", the second old line no longer finds "Yes" in them, so "Jawohl"
        // is not used.
        QTest::newRow("first old line with a text decides")
            << L { "a=Yes", "b=Yes" } << L { "a=Ja", "b=Jawohl" } << L { "x=Yes", "y=Yes" } << L { "x=Ja", "y=Ja" };
        // The old lines are applied one after another to the current result: x goes from "Yes" to
        // "Ja" by a, then from "Ja" to "Nein" by b. A single lookup per new line would stop at
        // "Ja".
        QTest::newRow("a later old line translates an earlier result again")
            << L { "a=Yes", "b=Ja" } << L { "a=Ja", "b=Nein" } << L { "x=Yes", "y=Ja" } << L { "x=Nein", "y=Nein" };
        // Keys pair up in any case, KEY with key, but "close" is not the text "Close" and stays as
        // it is.
        QTest::newRow("key case ignored, text case counts")
            << L { "KEY=Open", "k2=Close" } << L { "key=Öffnen", "K2=Schließen" } << L { "n=Open", "m=close" }
            << L { "n=Öffnen", "m=close" };
        QTest::newRow("first of duplicate translated keys counts")
            << L { "a=One" } << L { "a=Eins", "A=Zwei" } << L { "b=One" } << L { "b=Eins" };
        // The text of a is "x=y" as a whole. Splitting at the last sign would make it "y", and the
        // line b would not get "u=v".
        QTest::newRow("key ends at the first equals sign")
            << L { "a=x=y" } << L { "a=u=v" } << L { "b=x=y", "c=x" } << L { "b=u=v", "c=x" };
        // Such lines are neither translated nor carried over from the old translation, so the menu
        // name stays "English" and must be changed by hand.
        QTest::newRow("lines without equals sign come from the new original")
            << L { "a=Open" } << L { "menuname:Deutsch", "helpfile:de.html", "a=Öffnen" }
            << L { "menuname:English", "", "helpfile: en.html", "a=Open" }
            << L { "menuname:English", "", "helpfile: en.html", "a=Öffnen" };
        // An empty original text is a text like any other: b pairs it with "Leer", and the empty d
        // receives that.
        QTest::newRow("empty key and empty text take part")
            << L { "=Open", "b=" } << L { "=Öffnen", "b=Leer" } << L { "c=Open", "d=" } << L { "c=Öffnen", "d=Leer" };
        QTest::newRow("empty new original") << L { "a=Open" } << L { "a=Öffnen" } << L {} << L {};
    }
    void merge()
    {
        QFETCH(QStringList, oldOriginal);
        QFETCH(QStringList, oldTranslated);
        QFETCH(QStringList, newOriginal);
        QFETCH(QStringList, expected);
        QCOMPARE(MergeTranslation(oldOriginal, oldTranslated, newOriginal), expected);
    }

    void readLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        // The line end after the last line does not start another, empty line.
        QTest::newRow("crlf, last line ended") << QByteArray("a=1\r\nb=2\r\n") << QStringList { "a=1", "b=2" };
        // A lone carriage return ends a line too, and the blank line in the middle is kept.
        QTest::newRow("lf, cr, blank line") << QByteArray("a\rb\n\nc") << QStringList { "a", "b", "", "c" };
        // The byte order mark must not end up in the first key, and the non-breaking space has to
        // stay one.
        QTest::newRow("utf-8 with byte order mark")
            << QByteArray("\xEF\xBB\xBFk=\xC3\xB6\xC2\xA0:") << QStringList { QString::fromUtf8("k=ö\u00A0:") };
        // These bytes are not valid UTF-8, so they are read as Windows-1252, where 0x80 is the
        // euro sign. The letter f is a hex digit and would extend the escape before it, so it is
        // written as \x66.
        QTest::newRow("windows-1252") << QByteArray("k=\xD6\x66\x66nen \x80\x93")
                                      << QStringList { QString::fromUtf8("k=Öffnen €“") };
        // The length is given because the data starts with a zero byte. 0x81 has no character in
        // Windows-1252 and comes through as U+0081 instead of being lost.
        QTest::newRow("binary") << QByteArray("\x00\xFF\n\x81", 4)
                                << QStringList { QString(QChar(0)) + QChar(0xFF), QString(QChar(0x81)) };
    }
    void readLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.bab");
        WriteBytes(path, bytes);
        // The old content must be replaced, also by the empty file, which leaves an empty list.
        QStringList read { "stale" };
        QString error;
        QVERIFY2(ReadLineFile(path, read, error), qPrintable(error));
        QCOMPARE(read, lines);
    }

    void fileErrorsNameTheFile()
    {
        QTemporaryDir dir;
        QFile huge(dir.filePath("huge.bab"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte more than 64 MiB, 67108865 in all, is refused.
        QVERIFY(huge.resize(64 * 1024 * 1024 + 1)); // sparse: costs no disk
        huge.close();
        // Three ways to fail: no such file, a folder, and a file over the size limit. In each the
        // caller's lines stay as they were, unlike after a successful read.
        for (const QString& path : { dir.filePath("missing.bab"), dir.path(), huge.fileName() }) {
            QStringList lines { "kept" };
            QString error;
            QVERIFY(!ReadLineFile(path, lines, error));
            QVERIFY2(error.contains(path), qPrintable(error));
            QCOMPARE(lines, QStringList { "kept" });
        }
        QString error;
        // Writing does not create missing folders; it fails and names the path.
        const QString blocked = dir.filePath("no/such/folder/x.bab");
        QVERIFY(!WriteLineFile(blocked, { "a=1" }, error));
        QVERIFY2(error.contains(blocked), qPrintable(error));
    }

    void writeLinesAsUtf8WithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.bab");
        QString error;
        QVERIFY(WriteLineFile(path, { QString::fromUtf8("a=Ö"), "", "b" }, error));
        // Each line gets CR LF, the blank and the last one included, and there is no byte order
        // mark at the start.
        QCOMPARE(ReadBytes(path), QByteArray("a=\xC3\x96\r\n\r\nb\r\n"));
    }

    void commandLineWritesBesideTranslation()
    {
        QTemporaryDir dir;
        WriteBytes(dir.filePath("Old.bab"), "a=Open\r\nb=Close\r\n");
        // Written in Windows-1252, while the result below is expected in UTF-8, so the run covers
        // the conversion as well.
        WriteBytes(dir.filePath("German.bab"), "menuname:Deutsch\r\na=\xD6\x66\x66nen\r\nb=Schlie\xDF\x65n\r\n");
        WriteBytes(dir.filePath("New.bab"), "c=Open\nb=Close all\n");
        const QByteArray translated = ReadBytes(dir.filePath("German.bab"));

        QProcess run;
        run.start(KX_VERBATRIX_EXE, { dir.filePath("Old.bab"), dir.filePath("German.bab"), dir.filePath("New.bab") });
        // Also fails when the program could not be started. The exit code means something only
        // after a normal exit, so the status is checked first.
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.readAllStandardError(), QByteArray());
        // "Open" moved from key a to c and is translated. "Close all" is not the old "Close", so b
        // keeps the new original, and the LF line ends become CR LF.
        QCOMPARE(ReadBytes(dir.filePath("German.bab2")), QByteArray("c=\xC3\x96\x66\x66nen\r\nb=Close all\r\n"));
        QCOMPARE(ReadBytes(dir.filePath("German.bab")), translated);
    }

    void commandLineOddFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The three files are the same, so the merge changes nothing and only the encoding does:
        // 0xFF becomes two bytes, and the two lines end in CR LF. That makes 10 bytes out of 6.
        QTest::newRow("binary") << QByteArray("\x00=\xFF\x01\r\x7F", 6)
                                << QByteArray("\x00=\xC3\xBF\x01\r\n\x7F\r\n", 10);
    }
    void commandLineOddFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, result);
        QTemporaryDir dir;
        QStringList args;
        for (const char* name : { "a", "b", "c" }) {
            args << dir.filePath(name);
            WriteBytes(args.last(), bytes);
        }
        QProcess run;
        run.start(KX_VERBATRIX_EXE, args);
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(ReadBytes(dir.filePath("b2")), result);
    }

    void commandLineErrors_data()
    {
        // The second column is a piece of the message that tells this error from the others, not
        // the whole message.
        QTest::addColumn<QStringList>("args"); // names in the temporary folder; "." is the folder itself
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("missing old original") << QStringList { "gone", "b", "c" } << "gone";
        // The missing third name is treated as an empty one, which the message shows as a pair of
        // quotes.
        QTest::newRow("two names only") << QStringList { "a", "b" } << "\"\"";
        QTest::newRow("same file three times") << QStringList { "a", "a", "a" } << "same file";
        // blocked is an ordinary input file, but its output name blocked2 belongs to a folder made
        // in the test.
        QTest::newRow("output name taken by a folder") << QStringList { "a", "blocked", "c" } << "blocked2";
        QTest::newRow("old translated is a folder") << QStringList { "a", ".", "c" } << "folder";
        QTest::newRow("file too large") << QStringList { "a", "b", "huge" } << "huge";
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mentioned);
        QTemporaryDir dir;
        for (const char* name : { "a", "b", "c", "blocked" })
            WriteBytes(dir.filePath(name), "a=Open\r\n");
        // Made for all rows, as is the huge file, so that a row differs from the next in its
        // arguments only.
        QVERIFY(QDir(dir.path()).mkdir("blocked2"));
        QFile huge(dir.filePath("huge"));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(64 * 1024 * 1024 + 1));
        huge.close();
        QStringList paths;
        for (const QString& a : args)
            paths << QDir(dir.path()).filePath(a);

        QProcess run;
        run.start(KX_VERBATRIX_EXE, paths);
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY(run.exitCode() != 0);
        const QString err = QString::fromUtf8(run.readAllStandardError());
        // One line, with the program's name in front and a single line end, so a script can show
        // it as it is.
        QVERIFY2(err.startsWith("Verbatrix: ") && err.endsWith('\n') && err.count('\n') == 1, qPrintable(err));
        QVERIFY2(err.contains(mentioned), qPrintable(err));
        // isFile() and not exists(), because in the row with the blocked output name a folder
        // stands there from the start.
        QVERIFY(!QFileInfo(paths.value(1) + "2").isFile());
    }

    void windowTranslateButton()
    {
        TfrmMain frmMain;
        frmMain.show();
        // The click below needs a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&frmMain));
        QCOMPARE(frmMain.objectName(), QString("frmMain"));
        QCOMPARE(frmMain.windowTitle(), QString("Translation Tool"));
        auto box = [&](const char* name) { return frmMain.findChild<QPlainTextEdit*>(name); };
        // Stops here with the name of a missing box, before box() is used without a check.
        for (const char* name : { "file1", "file2", "file3", "file4" })
            QVERIFY2(box(name), name);
        box("file1")->setPlainText("a=Open\nb=Yes");
        box("file2")->setPlainText(QString::fromUtf8("menuname:Français\na=Ouvrir\u00A0:\nb=Oui"));
        box("file3")->setPlainText("menuname:English\nc=Open\nb=Yes\nd=New");
        // Text left from an earlier run must be replaced, not added to.
        box("file4")->setPlainText("stale");

        QPushButton* translate = nullptr;
        // The button is found by its caption, so a changed caption fails at the check below and
        // not by clicking a null pointer.
        for (QPushButton* b : frmMain.findChildren<QPushButton*>())
            translate = b->text() == "4. Translate" ? b : translate;
        QVERIFY(translate);
        QTest::mouseClick(translate, Qt::LeftButton);
        // The non-breaking space of the translation survives the boxes.
        QCOMPARE(box("file4")->document()->toRawText().split(QChar::ParagraphSeparator),
            QStringList({ "menuname:English", QString::fromUtf8("c=Ouvrir\u00A0:"), "b=Oui", "d=New" }));
    }

    void windowLoadAndSave()
    {
        QTemporaryDir dir;
        TfrmMain frmMain;
        auto* file2 = frmMain.findChild<QPlainTextEdit*>("file2");
        WriteBytes(dir.filePath("in.bab"), "menuname:Deutsch\r\na=\xD6\x66\x66nen\r\n");
        QVERIFY(frmMain.LoadBox(file2, dir.filePath("in.bab")));
        // The line end after the last line does not become an empty line in the box, and saving
        // puts it back.
        QCOMPARE(file2->toPlainText(), QString::fromUtf8("menuname:Deutsch\na=Öffnen"));
        QVERIFY(frmMain.SaveBox(file2, dir.filePath("out.bab")));
        QCOMPARE(ReadBytes(dir.filePath("out.bab")), QByteArray("menuname:Deutsch\r\na=\xC3\x96\x66\x66nen\r\n"));

        // A failed load says why in a message box and keeps the box's lines.
        QString shown;
        QTimer answer;
        // The message box blocks LoadBox in an event loop of its own, so the answer has to come
        // from a timer started beforehand. It repeats, because the first ticks may come before the
        // box is open, and it serves the failed save too.
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                // Closing the box is what lets the blocked call return.
                box->close();
            }
        });
        answer.start(10);
        QVERIFY(!frmMain.LoadBox(file2, dir.filePath("missing.bab")));
        QVERIFY2(shown.contains("missing.bab"), qPrintable(shown));
        QCOMPARE(file2->toPlainText(), QString::fromUtf8("menuname:Deutsch\na=Öffnen"));
        // Emptied so that the next check sees the text of the second message box.
        shown.clear();
        QVERIFY(!frmMain.SaveBox(file2, dir.filePath("no/folder/out.bab")));
        QVERIFY2(shown.contains("no/folder/out.bab"), qPrintable(shown));
    }

    void windowTopBoxesShareHeight()
    {
        TfrmMain frmMain;
        frmMain.show();
        // The splitters get their real sizes only once the window is laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&frmMain));
        auto* left = frmMain.findChild<QSplitter*>("splLeft");
        auto* right = frmMain.findChild<QSplitter*>("splRight");
        QVERIFY(left && right);
        const int before = right->sizes().at(0);
        // Handle 1 lies between the first two panes; handle 0 is one that Qt keeps hidden.
        QSplitterHandle* handle = left->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, 60));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 60));
        // The height before the drag was taken from the right side, so this and the next check
        // show that dragging the left handle moved both.
        QVERIFY(left->sizes().at(0) > before);
        QCOMPARE(right->sizes(), left->sizes());
    }
};

// Windows and message boxes need a full QApplication, which this macro creates.
QTEST_MAIN(TestVerbatrix)
#include "tst_Verbatrix.moc"
