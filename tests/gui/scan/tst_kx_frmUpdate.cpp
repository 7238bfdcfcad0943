// tst_kx_frmUpdate.cpp: the update command of the main window through its dialog, on real temporary folders
#include "gui/main/kx_frmMain.h"
#include "gui/scan/kx_frmUpdate.h"
#include "kx_testDialogs.h"
#include "kx_testMainWindow.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_AppPaths.h"
#include "scan/kx_unit_Scan.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Stops the test program if another dialog arrives, so the result is never null.
TfrmUpdate* asUpdate(QDialog* Dialog)
{
    auto* form = qobject_cast<TfrmUpdate*>(Dialog);
    if (!form)
        qFatal("not the update dialog");
    return form;
}

// Lists the node's direct entries, files and folders, in the folder's own order; the tests compare
// that order too.
QStringList entryNames(const TLibNode* Node)
{
    QStringList names;
    for (int i = 0; i < Node->Folder()->Count(); ++i)
        names << Node->Folder()->Items(i)->Name().toString();
    return names;
}

// The position in the name list equals the position in the folder, so it serves as the index.
// Returns null for an unknown name.
const TLibFolderItem* entry(const TLibNode* Node, const QString& Name)
{
    const int i = entryNames(Node).indexOf(Name);
    return i < 0 ? nullptr : Node->Folder()->Items(i);
}

} // namespace

// The tests change the folder on disk after init() has read it, then run the update and compare
// the library with both states.
class TestFrmUpdate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void realSourceDeletesAndAddsFiles();
    void textsOnlyGoToTheSelectedFolder();
    void cancelChangesNothingButMarksModified();
    void vanishedSourceDeletesNothing();
    void needsTheFocusOnTheVolumeTree();

private:
    QString src(const char* Relative) const { return m_source + u'/' + QLatin1String(Relative); }
    void runUpdate(TDialogAnswers& Answers);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    TTestMainWindow m_window;
    // Plain pointers to nodes of the library, set again by each init().
    TLibNode* m_volume = nullptr;
    TLibNode* m_sub = nullptr;
};

// A volume "Disc" read from src/ a.txt(5) sub/{b.txt(3)}, selected, the volume tree focused.
void TestFrmUpdate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = m_dir->path() + QStringLiteral("/src");
    QVERIFY(QDir().mkpath(src("sub")));
    makeFile(src("a.txt"), 5);
    makeFile(src("sub/b.txt"), 3);
    m_window = NewTestMainWindow();
    GlobalData->Handlers.LoadDefaultHandlers();
    // Reads the volume directly, without the add dialog, so these tests depend only on the update
    // dialog.
    TVolumeScan scan(*GlobalData->Library, *GlobalData, GlobalData->Handlers, GlobalData->TagCaptions());
    TAddVolumeRequest request;
    request.Folder = m_source;
    request.Title = QStringLiteral("Disc");
    m_volume = AddVolume(scan, request);
    QVERIFY(m_volume);
    // "sub" is the only folder in the source, so it is the first child node; a.txt is an entry
    // without a node.
    m_sub = m_volume->Item(0);
    // Adding the volume marks the library as changed. It is reset so that a test sees only what
    // the update command does.
    GlobalData->Library->Modified = false;
    m_window->show();
    // Keyboard focus needs an active window, and the update command depends on the focus being in
    // the volume tree.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->SelectNode(m_volume);
    m_window->tvNodes->setFocus();
    QCOMPARE(m_window->focusWidget(), static_cast<QWidget*>(m_window->tvNodes));
}

void TestFrmUpdate::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void TestFrmUpdate::runUpdate(TDialogAnswers& Answers)
{
    // Returns when the dialog has been answered and the update is over, so callers can check the
    // library at once.
    m_window->Action(QStringLiteral("tbUpdate"))->trigger();
    QCOMPARE(Answers.Left(), 0);
    QVERIFY(m_window->Action(QStringLiteral("tbUpdate"))->isEnabled());
    // The library counts as changed whatever the dialog's outcome.
    QVERIFY(GlobalData->Library->Modified);
}

void TestFrmUpdate::realSourceDeletesAndAddsFiles()
{
    // The disk now differs in three ways: a.txt is gone, new.txt has 4 bytes and b.txt grew from 3
    // to 9.
    QVERIFY(QFile::remove(src("a.txt")));
    makeFile(src("new.txt"), 4);
    makeFile(src("sub/b.txt"), 9);
    TDialogAnswers answers("TfrmUpdate");
    answers.Add([&](QDialog* Dialog) {
        TfrmUpdate* form = asUpdate(Dialog);
        // The source is offered as the volume's real folder, usable only with "Use Real Source".
        QCOMPARE(form->edFolder->text(), m_source + u'/');
        QVERIFY(!form->edFolder->isEnabled());
        QVERIFY(!form->cbDel->isEnabled());
        // A real click, so that the box's signals enable the other controls as they would for a
        // user.
        QTest::mouseClick(form->cbReal, Qt::LeftButton);
        QVERIFY(form->edFolder->isEnabled());
        QVERIFY(form->cbDel->isEnabled());
        // Without this choice the update would not be asked to remove a.txt from the library.
        form->cbDel->setChecked(true);
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runUpdate(answers);
    QCOMPARE(entryNames(m_volume), (QStringList { "new.txt", "sub" }));
    QCOMPARE(entry(m_sub, QStringLiteral("b.txt"))->Size, qint64(9));
    QCOMPARE(m_sub->Folder()->Size, qint64(9));
    // The new total is 4 for new.txt plus 9 for sub, with the old 5 of a.txt gone.
    QCOMPARE(m_volume->Folder()->Size, qint64(13));
    const QString messages = m_window->msgs->toPlainText();
    QVERIFY2(messages.contains(QStringLiteral("Updated Disc\\")), qPrintable(messages));
    // The list shows the updated folder again.
    QCOMPARE(m_window->ListModel()->rowCount(), 2);
    QCOMPARE(m_window->focusWidget(), static_cast<QWidget*>(m_window->tvNodes));
}

void TestFrmUpdate::textsOnlyGoToTheSelectedFolder()
{
    // The update works on the selected node, so the dialog offers sub's path rather than the
    // volume's.
    m_window->SelectNode(m_sub);
    TDialogAnswers answers("TfrmUpdate");
    answers.Add([&](QDialog* Dialog) {
        TfrmUpdate* form = asUpdate(Dialog);
        QCOMPARE(form->edFolder->text(), src("sub/"));
        // The real source stays unchecked, so only the texts are applied and the disk is not read.
        form->Texts.filecat->setEditText(QStringLiteral("A"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runUpdate(answers);
    // No "add to" box: only the folder itself and its entry in the parent.
    QCOMPARE(m_sub->Folder()->Category, QStringLiteral("A"));
    // A folder's category is held twice, in its own folder object and in its entry in the parent,
    // and both must change.
    QCOMPARE(entry(m_volume, QStringLiteral("sub"))->Category(), QStringLiteral("A"));
    QCOMPARE(entry(m_sub, QStringLiteral("b.txt"))->Category(), QString());
    QCOMPARE(m_volume->Folder()->Category, QString());
}

void TestFrmUpdate::cancelChangesNothingButMarksModified()
{
    // The file is removed on disk and both boxes are checked, so an update that ran in spite of
    // Cancel would drop a.txt.
    QVERIFY(QFile::remove(src("a.txt")));
    TDialogAnswers answers("TfrmUpdate");
    answers.Add([&](QDialog* Dialog) {
        TfrmUpdate* form = asUpdate(Dialog);
        form->cbReal->setChecked(true);
        form->cbDel->setChecked(true);
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    });
    runUpdate(answers);
    QCOMPARE(entryNames(m_volume), (QStringList { "a.txt", "sub" }));
    // Still the sizes read at the start: 5 + 3 = 8.
    QCOMPARE(m_volume->Folder()->Size, qint64(8));
}

void TestFrmUpdate::vanishedSourceDeletesNothing()
{
    // Removes the whole source, so every entry would count as deleted if a missing folder were
    // treated like an empty one.
    QVERIFY(QDir(m_source).removeRecursively());
    TDialogAnswers answers("TfrmUpdate");
    answers.Add([&](QDialog* Dialog) {
        TfrmUpdate* form = asUpdate(Dialog);
        QTest::mouseClick(form->cbReal, Qt::LeftButton);
        form->cbDel->setChecked(true);
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runUpdate(answers);
    QCOMPARE(entryNames(m_volume), (QStringList { "a.txt", "sub" }));
    QCOMPARE(entryNames(m_sub), QStringList { "b.txt" });
    QCOMPARE(m_volume->Folder()->Size, qint64(8));
    const QString messages = m_window->msgs->toPlainText();
    // The expected message is built from the same text resource, so it matches in any language.
    QVERIFY2(messages.contains(FormatText(GetText(QStringLiteral("msgsNoSource")), { m_source + u'/' })),
        qPrintable(messages));
}

void TestFrmUpdate::needsTheFocusOnTheVolumeTree()
{
    // Called without runUpdate(), which expects a dialog and a changed library; here neither may
    // happen.
    m_window->lv->setFocus();
    m_window->Action(QStringLiteral("tbUpdate"))->trigger();
    // The dialog is not even created when the focus is elsewhere, so there is none to find below
    // the window.
    QVERIFY(!m_window->findChild<TfrmUpdate*>());
    QVERIFY(!GlobalData->Library->Modified);
    // Focused but with nothing selected it does nothing either.
    m_window->SelectNode(nullptr);
    // Puts the focus back, so that the missing selection is the only reason left for the command
    // to do nothing.
    m_window->tvNodes->setFocus();
    m_window->Action(QStringLiteral("tbUpdate"))->trigger();
    QVERIFY(!m_window->findChild<TfrmUpdate*>());
}

QTEST_MAIN(TestFrmUpdate)
#include "tst_kx_frmUpdate.moc"
