// tst_kx_gui_MediaList.cpp: media listed in the add-volume dialog, chosen by a click or by being
// inserted while it is open, and the offer to add a medium inserted at any other time
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "gui/scan/kx_frmNewVolume.h"
#include "gui/scan/kx_gui_MediaList.h"
#include "gui/scan/kx_gui_MediaOffer.h"
#include "kx_testDialogs.h"
#include "kx_testMainWindow.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_MediaWatch.h"
#include <QCheckBox>
#include <QDBusConnection>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fields of a mount table line in order: device, mount point, file system, options and two
// numbers. The tests expect the last part of the mount point, STICK, as the medium's title.
const QByteArray kStick = "/dev/sdb1 /media/u/STICK vfat rw 0 0\n";
// A space in a mount point is written as the octal escape \040, so this path reads back as
// "/media/u/HOLIDAY 2019". The escape takes exactly three digits, which is why 2019 can follow
// directly.
const QByteArray kDisc = "/dev/sr0 /media/u/HOLIDAY\\0402019 iso9660 ro 0 0\n";

// The click goes to the viewport because item rectangles are in its coordinates, and the list has
// to be shown first so that they are laid out. A failed QVERIFY here leaves only this helper; the
// calling test runs on to its own checks.
void clickRow(QTreeWidget* List, int Row)
{
    QTreeWidgetItem* item = List->topLevelItem(Row);
    QVERIFY(item);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(item).center());
}

} // namespace

// Each test gets its own mount table file, watch and main window. Media come and go by rewriting
// the file and calling Refresh(), so the outcome doesn't depend on what is mounted on the machine.
class TestMediaList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clickedMediumBecomesTheSource_data();
    void clickedMediumBecomesTheSource();
    void mediumInsertedWhileOpenIsChosen();
    void offerAsksForANewMedium_data();
    void offerAsksForANewMedium();
    void offeredMediumOpensTheDialogWithIt();

private:
    void writeTable(const QByteArray& Table);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_table;
    // Dialogs and offers get this as a plain pointer. In the tests they are locals, so they are
    // gone before cleanup() drops the watch.
    std::unique_ptr<TMediaWatch> m_watch;
    TTestMainWindow m_window;
};

void TestMediaList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_table = m_dir->path() + QStringLiteral("/mounts");
    // The root file system is in the table to show that it isn't offered as a medium: two lines
    // here, one row in the list.
    writeTable("/dev/sda1 / ext4 rw 0 0\n" + kStick);
    // No bus: the watch reads the test's mount table, at once and at every refresh.
    m_watch = std::make_unique<TMediaWatch>(QDBusConnection(QStringLiteral("no bus")), QString(), m_table);
    m_window = NewTestMainWindow();
}

void TestMediaList::cleanup()
{
    // Taken down in reverse order of init(), so the table file still exists for as long as the
    // watch may read it.
    m_window.reset();
    m_watch.reset();
    m_dir.reset();
}

void TestMediaList::writeTable(const QByteArray& Table)
{
    // Table is the whole new content, not an addition. The watch takes it up at the next
    // Refresh().
    QVERIFY(WriteFileBytes(m_table, Table));
}

void TestMediaList::clickedMediumBecomesTheSource_data()
{
    // "increment" is the state of the check box, "title" what the title field holds after the
    // click when it held "Disc 7" before.
    QTest::addColumn<bool>("increment");
    QTest::addColumn<QString>("title");
    QTest::newRow("titled with the label") << false << QStringLiteral("STICK");
    // Incrementing titles keeps the counted title, as choosing a folder does.
    QTest::newRow("increment keeps the title") << true << QStringLiteral("Disc 7");
}

void TestMediaList::clickedMediumBecomesTheSource()
{
    QFETCH(bool, increment);
    QFETCH(QString, title);
    TfrmNewVolume dialog(m_window->Session);
    dialog.lvMedia->SetWatch(m_watch.get());
    dialog.show();
    // Both are set before the click, so the title compared at the end is the one the click
    // replaced or left.
    dialog.cbIncr->setChecked(increment);
    dialog.edTitle->setText(QStringLiteral("Disc 7"));
    QCOMPARE(dialog.lvMedia->topLevelItemCount(), 1);
    QCOMPARE(dialog.lvMedia->topLevelItem(0)->text(0), QStringLiteral("STICK"));
    // The list keeps the mount point with a closing slash, while the folder field gets it without
    // one.
    QCOMPARE(dialog.lvMedia->topLevelItem(0)->text(2), QStringLiteral("/media/u/STICK/"));
    clickRow(dialog.lvMedia, 0);
    QCOMPARE(dialog.edFolder->text(), QStringLiteral("/media/u/STICK"));
    QCOMPARE(dialog.edTitle->text(), title);
}

void TestMediaList::mediumInsertedWhileOpenIsChosen()
{
    TfrmNewVolume dialog(m_window->Session);
    dialog.lvMedia->SetWatch(m_watch.get());
    dialog.show();
    // A folder is already chosen, so the checks below also show that an inserted medium replaces
    // an earlier choice.
    dialog.edFolder->setText(m_dir->path());
    // STICK was there before and stays, which leaves the disc as the one new medium to choose.
    writeTable(kStick + kDisc);
    m_watch->Refresh();
    QCOMPARE(dialog.lvMedia->topLevelItemCount(), 2);
    QCOMPARE(dialog.lvMedia->CurrentMountPoint(), QStringLiteral("/media/u/HOLIDAY 2019/"));
    QCOMPARE(dialog.edFolder->text(), QStringLiteral("/media/u/HOLIDAY 2019"));
    QCOMPARE(dialog.edTitle->text(), QStringLiteral("HOLIDAY 2019"));

    // Closed, the dialog leaves its choice alone; removing a medium chooses nothing either.
    dialog.hide();
    // STICK goes and OTHER comes in one step, so a list that still reacted while hidden would have
    // both a removal and an insertion to act on.
    writeTable(kDisc + "/dev/sdc1 /media/u/OTHER vfat rw 0 0\n");
    m_watch->Refresh();
    QCOMPARE(dialog.lvMedia->CurrentMountPoint(), QStringLiteral("/media/u/HOLIDAY 2019/"));
    QCOMPARE(dialog.edFolder->text(), QStringLiteral("/media/u/HOLIDAY 2019"));
}

void TestMediaList::offerAsksForANewMedium_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<TAskAnswer>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("added");
    // Columns: option on, a dialog open, the scripted answer, then the expected number of
    // questions and of media added.
    QTest::newRow("yes adds") << true << false << TAskAnswer::Yes << 1 << 1;
    QTest::newRow("no leaves it") << true << false << TAskAnswer::No << 1 << 0;
    QTest::newRow("option off") << false << false << TAskAnswer::Yes << 0 << 0;
    // The answer is Yes although no question is expected, so a question asked by mistake would
    // also show up as a medium added.
    QTest::newRow("a dialog is open") << true << true << TAskAnswer::Yes << 0 << 0;
}

void TestMediaList::offerAsksForANewMedium()
{
    QFETCH(bool, wanted);
    QFETCH(bool, dialogOpen);
    QFETCH(TAskAnswer, answer);
    QFETCH(int, asked);
    QFETCH(int, added);
    // Supplies the answers to questions and collects their texts in Asked, so no message box has
    // to be clicked.
    TAskScope ask;
    ask->Answers.push_back(answer);
    QStringList addedPoints;
    // Made after init() has let the watch read STICK, so only the disc counts as new later. The
    // lambdas hold references to locals declared before the offer, which therefore outlive it.
    TMediaOffer offer(
        m_watch.get(), [&] { return wanted; }, [&](const TMedium& M) { addedPoints << M.MountPoint; });

    QDialog modal;
    // show() rather than exec(), so the test goes on while the dialog is open. The wait makes sure
    // Qt reports it as the active modal widget before the medium arrives.
    if (dialogOpen) {
        modal.setModal(true);
        modal.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &modal);
    }
    writeTable(kStick + kDisc);
    m_watch->Refresh();
    QCOMPARE(ask->Asked.size(), asked);
    if (asked)
        QVERIFY(ask->Asked.value(0).contains(QStringLiteral("HOLIDAY 2019")));
    QCOMPARE(addedPoints.size(), added);
    if (added)
        QCOMPARE(addedPoints.value(0), QStringLiteral("/media/u/HOLIDAY 2019/"));
    m_watch->Refresh(); // the same media again: no new question
    QCOMPARE(ask->Asked.size(), asked);
}

// The offer's Yes runs the add command with the medium as its source.
void TestMediaList::offeredMediumOpensTheDialogWithIt()
{
    // The answer must be in place before the command runs, because the dialog is handled while
    // AddMediumVolume() is still executing. Rejecting it ends the command without a volume being
    // added.
    TDialogAnswers answers("TfrmNewVolume");
    QString folder;
    answers.Add([&](QDialog* Dialog) {
        auto* form = qobject_cast<TfrmNewVolume*>(Dialog);
        form->lvMedia->SetWatch(m_watch.get()); // the medium is chosen once it is listed
        folder = form->edFolder->text();
        Dialog->reject();
    });
    m_window->AddMediumVolume(QStringLiteral("/media/u/STICK/"));
    // No answer left means the dialog really opened.
    QCOMPARE(answers.Left(), 0);
    QCOMPARE(folder, QStringLiteral("/media/u/STICK"));
}

QTEST_MAIN(TestMediaList)
#include "tst_kx_gui_MediaList.moc"
