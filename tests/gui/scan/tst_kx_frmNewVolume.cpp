// tst_kx_frmNewVolume.cpp: adding real temporary folders through the add-volume dialog of the main window
#include "base/kx_unit_Paths.h"
#include "gui/main/kx_frmMain.h"
#include "gui/scan/kx_frmNewVolume.h"
#include "kx_testDialogs.h"
#include "kx_testMainWindow.h"
#include "kx_testScan.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include "platform/kx_unit_Volumes.h"
#include "scan/kx_unit_Scan.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Ends the whole test program on a wrong dialog type, so callers can use the result without a null
// check.
TfrmNewVolume* asNewVolume(QDialog* Dialog)
{
    auto* form = qobject_cast<TfrmNewVolume*>(Dialog);
    if (!form)
        qFatal("not the add-volume dialog");
    return form;
}

// Types the folder as a user would, then sets the title.
void typeSource(TfrmNewVolume* Form, const QString& Folder, const QString& Title)
{
    // Cleared first because the dialog may start with a stored folder. Key clicks raise the edit
    // signals of real typing, and the title is set last because typing a folder can rewrite it. An
    // empty Title keeps whatever the dialog chose.
    Form->edFolder->clear();
    QTest::keyClicks(Form->edFolder, Folder);
    if (!Title.isEmpty())
        Form->edTitle->setText(Title);
}

// Looks only at the node's direct entries, files and folders alike, and matches the name exactly.
// Returns null when there is none.
TLibFolderItem* entry(TLibNode* Node, const char* Name)
{
    const TLibFolder* folder = Node->Folder();
    for (int i = 0; i < folder->Count(); ++i) {
        if (folder->Items(i)->Name() == QLatin1String(Name))
            return folder->Items(i);
    }
    return nullptr;
}

// Looks among the child nodes, which stand for folders only. A folder such as "sub" can be found
// here and also through entry(); a file such as a.txt only through entry().
TLibNode* child(TLibNode* Node, const char* Text)
{
    for (int i = 0; i < Node->Count(); ++i) {
        if (Node->Item(i)->Text() == QLatin1String(Text))
            return Node->Item(i);
    }
    return nullptr;
}

} // namespace

class TestFrmNewVolume : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addsAFolderWithTextsAndLevels_data();
    void addsAFolderWithTextsAndLevels();
    void cancelAndMissingFolderAddNothing();
    void repeatsWithIncrementedTitles();
    void refusedDuplicateSelectsTheFirstOne();
    void chosenCollectionGetsALinkToTheVolume();
    void chosenCollectionDeletedBeforeTheScan_data();
    void chosenCollectionDeletedBeforeTheScan();
    void handlerRowOpensTheExtensionDialog();
    void folderTreeFillsFolderTitleAndSerial();
    void typedPathIsCompletedAndFollowed();
    void typedTitleStaysAndTheChoicesOutliveTheWindow();

private:
    // Keeps a trailing slash if one is given: src("sub/") ends in "/sub/", the form in which a
    // volume's source path is stored.
    QString src(const char* Relative) const { return m_source + u'/' + QLatin1String(Relative); }
    void runAdd(TDialogAnswers& Answers);

    // Held by pointer so that each test gets a new folder; destroying the object deletes it from
    // disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    TTestMainWindow m_window;
};

// src/ a.txt(5) sub/{b.txt(3) deep/{c.txt(7)}}
void TestFrmNewVolume::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = m_dir->path() + QStringLiteral("/src");
    // Creates src, sub and deep in one call, before the files that go into them.
    QVERIFY(QDir().mkpath(src("sub/deep")));
    makeFile(src("a.txt"), 5);
    makeFile(src("sub/b.txt"), 3);
    makeFile(src("sub/deep/c.txt"), 7);
    m_window = NewTestMainWindow();
    // Fills the list of handlers that the dialog shows; the test that double clicks a handler row
    // needs at least one.
    GlobalData->Handlers.LoadDefaultHandlers();
}

void TestFrmNewVolume::cleanup()
{
    // The window goes first, so nothing of it is left working on the folder when that is deleted.
    m_window.reset();
    m_dir.reset();
}

// Triggers one add command and returns when it is over. One command can use several prepared
// answers if the dialog is shown again, and zero left proves that every expected dialog appeared.
// A failed check here leaves only this helper, but the test is still marked as failed.
void TestFrmNewVolume::runAdd(TDialogAnswers& Answers)
{
    m_window->Action(QStringLiteral("tbAdd"))->trigger();
    QCOMPARE(Answers.Left(), 0);
    // The end steps give the commands back whatever happened.
    QVERIFY(m_window->Action(QStringLiteral("tbAdd"))->isEnabled());
    QVERIFY(m_window->Action(QStringLiteral("tbFind"))->isEnabled());
}

void TestFrmNewVolume::addsAFolderWithTextsAndLevels_data()
{
    // Zero levels means no limit. The rootSize values follow from the files of 5, 3 and 7 bytes:
    // 15 for the whole tree, 5 when only a.txt is read.
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("foldersOnly");
    QTest::addColumn<qint64>("rootSize");
    QTest::addColumn<QStringList>("rootEntries");
    QTest::addColumn<bool>("deepNode");
    QTest::newRow("whole tree") << 0 << false << qint64(15) << QStringList { "a.txt", "sub" } << true;
    // One level: the source folder's own entries, no folder nodes below the root.
    QTest::newRow("one level") << 1 << false << qint64(5) << QStringList { "a.txt", "sub" } << false;
    // Without files there is nothing to add up, so the size is 0, yet both folder nodes are still
    // made.
    QTest::newRow("folders only") << 0 << true << qint64(0) << QStringList { "sub" } << true;
}

void TestFrmNewVolume::addsAFolderWithTextsAndLevels()
{
    QFETCH(int, levels);
    QFETCH(bool, foldersOnly);
    QFETCH(qint64, rootSize);
    QFETCH(QStringList, rootEntries);
    QFETCH(bool, deepNode);
    TDialogAnswers answers("TfrmNewVolume");
    // The lambda runs while the dialog is open, inside runAdd(), so capturing this function's
    // locals by reference is fine.
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        typeSource(form, m_source, QString());
        // The typed folder is the title until the user changes it.
        QCOMPARE(form->edTitle->text(), m_source);
        form->edTitle->setText(QStringLiteral("My Disc"));
        form->edLevels->setValue(levels);
        form->cbFoldersOnly->setChecked(foldersOnly);
        form->Texts.filecat->setEditText(QStringLiteral("Music"));
        form->Texts.filecom->setText(QStringLiteral("from the shelf"));
        // Only the box for files is checked; the one for folders keeps its state, and the checks
        // below expect it to be off.
        form->Texts.cbAddFiles->setChecked(true);
        form->volLoc->setEditText(QStringLiteral("Box 4"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runAdd(answers);

    QCOMPARE(GlobalData->VolumeTree.TopCount(), 1);
    TLibNode* volume = GlobalData->VolumeTree.FirstNode();
    const TLibFolder* root = volume->Folder();
    QCOMPARE(root->Name, QStringLiteral("My Disc"));
    // The path was typed without a slash at its end and is stored with one.
    QCOMPARE(root->SourcePath, m_source + u'/');
    QCOMPARE(root->Location, QStringLiteral("Box 4"));
    QCOMPARE(root->Category, QStringLiteral("Music"));
    QCOMPARE(root->Comments, QStringLiteral("from the shelf"));
    QCOMPARE(root->Size, rootSize);
    QStringList names;
    for (int i = 0; i < root->Count(); ++i)
        names << root->Items(i)->Name().toString();
    QCOMPARE(names, rootEntries);
    // "Add to Files" only: the files get the texts, the folders do not.
    if (!foldersOnly)
        QCOMPARE(entry(volume, "a.txt")->Category(), QStringLiteral("Music"));
    QCOMPARE(entry(volume, "sub")->Category(), QString());
    // With one level, "sub" is still an entry of the root but has no node of its own, so the
    // lookup gives null.
    TLibNode* sub = child(volume, "sub");
    QCOMPARE(sub != nullptr, levels != 1);
    if (sub) {
        QCOMPARE(child(sub, "deep") != nullptr, deepNode);
        // A folder's total holds its subfolders' files too.
        QCOMPARE(sub->Folder()->Size, qint64(foldersOnly ? 0 : 3 + (deepNode ? 7 : 0)));
    }
    QCOMPARE(m_window->SelectedNode(), volume);
    QVERIFY(GlobalData->Library->Modified);

    // Closing wrote the dialog's values.
    const QString& key = TfrmNewVolume::RegistryKey;
    QCOMPARE(ReadRegValue(key, QStringLiteral("Folder"), QString()), m_source);
    QCOMPARE(ReadRegValue(key, QStringLiteral("DefCat"), QString()), QStringLiteral("Music"));
    QCOMPARE(ReadRegValue(key, QStringLiteral("DefCom"), QString()), QStringLiteral("from the shelf"));
    // The fallback -1 is no value the test sets, and the fallbacks of the two reads below are the
    // opposite of what is expected. A value that was not written therefore fails the comparison.
    QCOMPARE(ReadRegValue(key, QStringLiteral("Levels"), -1), levels);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Add to files"), false), true);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Add to folders"), true), false);
}

void TestFrmNewVolume::cancelAndMissingFolderAddNothing()
{
    const QString& key = TfrmNewVolume::RegistryKey;
    // Stored before the command runs, so that the dialog finds these values when it opens.
    WriteRegValue(key, QStringLiteral("Folder"), m_source);
    WriteRegValue(key, QStringLiteral("Levels"), 3);
    WriteRegValue(key, QStringLiteral("DefCat"), QStringLiteral("Films"));
    WriteRegValue(key, QStringLiteral("Add to folders"), true);
    WriteRegValue(key, QStringLiteral("Collection"), 7); // beyond the list: ignored
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        QCOMPARE(form->edFolder->text(), m_source);
        // The stored folder is also selected in the folder tree, which then names the title.
        QCOMPARE(form->cbDr->currentIndex().data(QFileSystemModel::FilePathRole).toString(), m_source);
        QCOMPARE(form->edTitle->text(), VolumeText(m_source, 0));
        QCOMPARE(form->edLevels->value(), 3);
        QCOMPARE(form->Texts.filecat->currentText(), QStringLiteral("Films"));
        QVERIFY(form->Texts.cbAddFolders->isChecked());
        // The list has one entry even without collections, the choice of none. The stored 7 falls
        // back to it.
        QCOMPARE(form->combo->currentIndex(), 0);
        QCOMPARE(form->combo->count(), 1);
        // Differs from the stored 3, so the last check can show that Cancel also saves the
        // dialog's values.
        form->edLevels->setValue(2);
        // A folder that is not there is refused and the dialog stays open.
        typeSource(form, src("missing"), QString());
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        QVERIFY(form->isVisible());
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    });
    // Catches the messages the program would otherwise ask the user, so it has to exist before the
    // command runs.
    TAskScope ask;
    runAdd(answers);
    // One message in all, for the missing folder; Cancel itself asks nothing.
    QCOMPARE(ask->Asked.size(), 1);
    QVERIFY(ask->Asked.at(0).contains(src("missing")));
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 0);
    QVERIFY(!GlobalData->Library->Modified);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Levels"), -1), 2);
}

void TestFrmNewVolume::repeatsWithIncrementedTitles()
{
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        // The two boxes work together: one counts the title up, the other brings the dialog back
        // after the add. Both answers are therefore used by a single command.
        form->cbIncr->setChecked(true);
        form->cbNew->setChecked(true);
        typeSource(form, m_source, QStringLiteral("Disc 009"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        // Counted on from the previous title; the folder read back does not overwrite it.
        QCOMPARE(form->edTitle->text(), QStringLiteral("Disc 010"));
        // Ends the repetition; if it stayed checked, a third dialog would come with no answer
        // prepared.
        form->cbNew->setChecked(false);
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runAdd(answers);
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 2);
    QCOMPARE(GlobalData->VolumeTree.Child(nullptr, 0)->Text(), QStringLiteral("Disc 009"));
    QCOMPARE(GlobalData->VolumeTree.Child(nullptr, 1)->Text(), QStringLiteral("Disc 010"));
    // After several adds the selection is on the volume added last.
    QCOMPARE(m_window->SelectedNode(), GlobalData->VolumeTree.Child(nullptr, 1));
}

void TestFrmNewVolume::refusedDuplicateSelectsTheFirstOne()
{
    if (VolumeText(DriveRoot(m_source), 1).isEmpty())
        QSKIP("the file system of the temporary folder has no serial");
    TAskScope ask;
    TDialogAnswers answers("TfrmNewVolume");
    // The default title is the folder, so the second add of it meets the first as a duplicate.
    const auto addSource = [&](QDialog* Dialog) {
        typeSource(asNewVolume(Dialog), m_source, QString());
        QTest::mouseClick(asNewVolume(Dialog)->OKBtn, Qt::LeftButton);
    };
    answers.Add(addSource);
    runAdd(answers);
    TLibNode* first = GlobalData->VolumeTree.FirstNode();
    // Clears the selection left by the first add, so that finding the first volume selected at the
    // end can only come from the second one.
    m_window->SelectNode(nullptr);
    // Refuses the second volume when the duplicate question comes.
    ask->Answers = { TAskAnswer::No };
    answers.Add(addSource);
    runAdd(answers);
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 1);
    QCOMPARE(m_window->SelectedNode(), first);
    // The first add asked nothing, so both messages belong to the second: the question naming the
    // folder, then the notice of the cancelled add.
    QCOMPARE(ask->Asked.size(), 2);
    QVERIFY(ask->Asked.at(0).contains(m_source));
    QCOMPARE(ask->Asked.at(1), GetText(QStringLiteral("infoCancel")));
}

void TestFrmNewVolume::chosenCollectionGetsALinkToTheVolume()
{
    // The collection must exist before the dialog opens and fills its list.
    m_window->miColAddClick();
    TLibNode* collection = GlobalData->CollectionTree.FirstNode();
    QVERIFY(collection);
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        // Entry 0 stands for no collection, so the new one is entry 1.
        QCOMPARE(form->combo->count(), 2);
        form->combo->setCurrentIndex(1);
        typeSource(form, m_source, QStringLiteral("Disc 1"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runAdd(answers);
    TLibNode* volume = GlobalData->VolumeTree.FirstNode();
    QCOMPARE(collection->Count(), 1);
    const TLibColItem* link = collection->Item(0)->ColItem();
    QCOMPARE(link->Kind, 0);
    // Compares pointers: the link refers to the volume's own folder object, not to a copy.
    QCOMPARE(link->LinkedFolder(), volume->Folder());
    QCOMPARE(collection->Item(0)->Text(), QStringLiteral("Disc 1"));
    // The volume is selected even though a collection received a link.
    QCOMPARE(m_window->SelectedNode(), volume);
}

void TestFrmNewVolume::chosenCollectionDeletedBeforeTheScan_data()
{
    QTest::addColumn<QString>("deleted"); // the node deleted after Sub was chosen; empty: all
    // The names that remain are also the complete list after the add, so an unwanted link would
    // show up as an extra text.
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the chosen node") << "Sub" << QStringList { "Top", "Other" };
    // Deleting Top takes Sub with it, so the chosen node goes without being named itself.
    QTest::newRow("its parent") << "Top" << QStringList { "Other" };
    QTest::newRow("the whole tree") << "" << QStringList {};
}

// The dialog's list of collections was filled before the node went: the volume is added without
// a link instead of one made below a freed node.
void TestFrmNewVolume::chosenCollectionDeletedBeforeTheScan()
{
    QFETCH(QString, deleted);
    QFETCH(QStringList, left);
    TLibTree& tree = GlobalData->CollectionTree;
    // Top holds Sub, and Other stands beside Top. The tree takes ownership of each item.
    TLibNode* top = tree.Add(nullptr, QStringLiteral("Top"), std::make_unique<TLibColItem>(QStringLiteral("Top")));
    tree.Add(top, QStringLiteral("Sub"), std::make_unique<TLibColItem>(QStringLiteral("Sub")));
    tree.Add(nullptr, QStringLiteral("Other"), std::make_unique<TLibColItem>(QStringLiteral("Other")));
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        // The entries follow tree order after the choice of none: Top is 1 and Sub is 2.
        form->combo->setCurrentIndex(2);
        QCOMPARE(form->ChosenCollection()->Text(), QStringLiteral("Sub"));
        // Deletes while the dialog is open and Sub is still chosen in it, the moment at which a
        // remembered node pointer would go stale.
        if (deleted.isEmpty())
            tree.Clear();
        else
            tree.Delete(FindNodeByText(&tree, deleted));
        // The dialog must notice by itself that the node is gone and report no collection, though
        // its list still has the entry.
        QCOMPARE(form->ChosenCollection(), nullptr);
        typeSource(form, m_source, QStringLiteral("Disc 1"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runAdd(answers);
    // The volume is added all the same; losing the collection does not stop the scan.
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 1);
    QStringList texts;
    for (const TLibNode* node : tree.Items())
        texts << node->Text();
    QCOMPARE(texts, left);
}

void TestFrmNewVolume::handlerRowOpensTheExtensionDialog()
{
    QString caption;
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        QVERIFY(form->lv_Ext->topLevelItemCount() > 0);
        // A second set of answers for the dialog opened from within the first. It must be in place
        // before the double click, because that call returns only when the inner dialog has
        // closed.
        TDialogAnswers extensions("TfrmFileExtProp");
        extensions.Add([&](QDialog* Editor) {
            caption = Editor->windowTitle();
            Editor->reject();
        });
        QTreeWidgetItem* row = form->lv_Ext->topLevelItem(0);
        // Emitted directly, so the row's position on screen does not matter.
        emit form->lv_Ext->itemDoubleClicked(row, 0);
        QCOMPARE(extensions.Left(), 0);
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    });
    runAdd(answers);
    // Stays empty if the inner dialog never opened.
    QVERIFY(!caption.isEmpty());
}

void TestFrmNewVolume::folderTreeFillsFolderTitleAndSerial()
{
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        // The picker's model must be a file system model, since the test finds the folder in it by
        // path.
        auto* folders = qobject_cast<QFileSystemModel*>(form->cbDr->model());
        QVERIFY(folders);
        form->cbDr->setCurrentIndex(folders->index(src("sub")));
        QCOMPARE(form->PickerPath(), src("sub"));
        QCOMPARE(form->edFolder->text(), src("sub"));
        // Picked in the tree, the title is the medium's label, not the folder.
        QCOMPARE(form->edTitle->text(), VolumeText(src("sub"), 0));
        // The serial is read from the root of the drive that holds the folder, unlike the label
        // above.
        QCOMPARE(form->edser->text(), VolumeText(DriveRoot(src("sub")), 1));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    runAdd(answers);
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 1);
    const TLibFolder* root = GlobalData->VolumeTree.FirstNode()->Folder();
    QCOMPARE(root->SourcePath, src("sub/"));
    // Only b.txt and c.txt lie below the chosen folder: 3 + 7 = 10. The 5 bytes of a.txt beside it
    // stay out.
    QCOMPARE(root->Size, qint64(10));
}

// The tree opens at home the first time and at the last source afterwards; the typed path has a
// completer and the tree follows it without rewriting the text.
void TestFrmNewVolume::typedPathIsCompletedAndFollowed()
{
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        QCOMPARE(form->PickerPath(), QDir::homePath());
        QCompleter* completer = form->edFolder->completer();
        QVERIFY(completer);
        form->edFolder->clear();
        QTest::keyClicks(form->edFolder, src("sub/"));
        // The tree selects the folder without its trailing slash, while the text keeps the slash
        // the user typed.
        QCOMPARE(form->PickerPath(), src("sub"));
        QCOMPARE(form->edFolder->text(), src("sub/"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        QCOMPARE(form->PickerPath(), src("sub"));
        // Cancelling is enough here, as only the starting position of the tree is checked.
        Dialog->reject();
    });
    // Triggered directly rather than through runAdd(), which expects no answers to be left after
    // one command; here the second is still waiting.
    m_window->Action(QStringLiteral("tbAdd"))->trigger();
    m_window->Action(QStringLiteral("tbAdd"))->trigger();
    QCOMPARE(answers.Left(), 0);
    QCOMPARE(GlobalData->VolumeTree.FirstNode()->Folder()->SourcePath, src("sub/"));
}

// A user who names the volume first and then types its folder keeps the name; the checksum
// choice is there again after a restart; the first volume is shown, not the empty collections.
void TestFrmNewVolume::typedTitleStaysAndTheChoicesOutliveTheWindow()
{
    // Starts on the other tab, so that index 1 at the end proves the add switched to the volumes.
    m_window->tab->setCurrentIndex(0);
    TDialogAnswers answers("TfrmNewVolume");
    answers.Add([&](QDialog* Dialog) {
        TfrmNewVolume* form = asNewVolume(Dialog);
        // Zero is shown with a text that explains it, instead of as a bare number.
        QCOMPARE(form->edLevels->text(), QStringLiteral("0 (all levels)"));
        form->edTitle->clear();
        // Typed key by key, not set from code, because only a title entered by the user is kept
        // when the folder changes afterwards.
        QTest::keyClicks(form->edTitle, QStringLiteral("Holiday"));
        form->edFolder->clear();
        QTest::keyClicks(form->edFolder, src("sub"));
        QCOMPARE(form->edTitle->text(), QStringLiteral("Holiday"));
        // Flips the box instead of setting a fixed state, so the value to be remembered always
        // differs from the initial one.
        form->cbChecksums->setChecked(!form->cbChecksums->isChecked());
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    m_window->Action(QStringLiteral("tbAdd"))->trigger();
    QCOMPARE(answers.Left(), 0);
    QCOMPARE(GlobalData->VolumeTree.FirstNode()->Text(), QStringLiteral("Holiday"));
    QCOMPARE(m_window->tab->currentIndex(), 1);
    QVERIFY(m_window->tvNodes->isVisibleTo(m_window.get()));
    // The dialog object stays a child of the window after it closes, so the chosen state can be
    // read from it here. It has to be read before the window is destroyed.
    const bool checksums
        = m_window->findChild<TfrmNewVolume*>(QStringLiteral("frmNewVolume"))->cbChecksums->isChecked();

    // A new window over the key store as the first one left it at its end.
    m_window->SaveSettings();
    m_window.reset();
    m_window = NewMainWindow();
    // Added to the same answers object, whose first answer has been used up by now.
    answers.Add([&](QDialog* Dialog) {
        QCOMPARE(asNewVolume(Dialog)->cbChecksums->isChecked(), checksums);
        Dialog->reject();
    });
    m_window->Action(QStringLiteral("tbAdd"))->trigger();
    QCOMPARE(answers.Left(), 0);
}

QTEST_MAIN(TestFrmNewVolume)
#include "tst_kx_frmNewVolume.moc"
