// tst_kx_frmMain_Collections.cpp: the collections tree driven offscreen: own items, memo items,
// rename, delete, links made by dropping from the volume tree and the file list, moving inside
// the tree, link selection following, and links surviving a save and a load
#include "app/kx_unit_ActionView.h"
#include "gui/collections/kx_frmMemo.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_NodeDrag.h"
#include "gui/main/kx_gui_PanelBar.h"
#include "kx_testMainWindow.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_AppPaths.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

// Two volumes: DISC1 holds the folder "docs" (with "n.txt"), the files "a.txt" and "b.mp3" and
// the archive "z.zip" (listed as a folder node); DISC2 is empty.
struct TLinkLibrary
{
    // Borrowed pointers into the global volume tree; they dangle once the nodes are deleted or the
    // tree is cleared.
    TLibNode* Disc1 = nullptr;
    TLibNode* Disc2 = nullptr;
    TLibNode* Docs = nullptr;
    TLibNode* Zip = nullptr;

    // A folder appears twice, as an entry in its parent's list and as a node of the tree, and the
    // shared name ties the two together. Dropping the list entry "docs" therefore has to give a
    // link to the folder held by the Docs node.
    TLinkLibrary()
    {
        TLibTree& tree = GlobalData->VolumeTree;
        Disc1 = addVolume(tree, QStringLiteral("DISC1"));
        Disc2 = addVolume(tree, QStringLiteral("DISC2"));
        TLibFolder* root = Disc1->Folder();
        root->Add(TLibFolderItem::NewFolder(QStringLiteral("docs"), 40000));
        root->Add(TLibFolderItem::NewFile(QStringLiteral("a.txt"), 10, 40001));
        root->Add(TLibFolderItem::NewFile(QStringLiteral("b.mp3"), 20, 40002));
        root->Add(TLibFolderItem::NewFolder(QStringLiteral("z.zip"), 40003));
        Docs = AddFolderNode(&tree, Disc1, std::make_unique<TLibFolder>(QStringLiteral("docs")));
        Docs->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("n.txt"), 5, 40004));
        Zip = AddFolderNode(&tree, Disc1, std::make_unique<TLibFolder>(QStringLiteral("z.zip")));
    }

    // A null parent makes the node a top-level one, that is a volume. For "DISC1" the source path
    // becomes "/media/DISC1/".
    static TLibNode* addVolume(TLibTree& Tree, const QString& Name)
    {
        auto f = std::make_unique<TLibFolder>();
        f->Name = Name;
        f->SourcePath = QStringLiteral("/media/") + Name + u'/';
        return AddFolderNode(&Tree, nullptr, std::move(f));
    }

    // Looks only in the top folder of DISC1, so "n.txt", which lies in "docs", is not found here.
    TLibFolderItem* Entry(const QString& Name) const { return Disc1->Folder()->Find(Name); }
};

// An own item captioned as its node.
TLibNode* addItem(TLibNode* Parent, const QString& Caption)
{
    // Adds to the tree directly, without going through a window command. Node text and item
    // caption start out equal, and the rename and properties tests check that they stay so.
    return GlobalData->CollectionTree.Add(Parent, Caption, std::make_unique<TLibColItem>(Caption));
}

TLibColItem* itemOf(const TLibNode* Node)
{
    // Accepts a null node and then returns null, so a failed lookup can be passed straight in.
    return Node ? Node->ColItem() : nullptr;
}

// The main window's action view, with a hook run once from the progress report of a save that
// names the collection item Caption: the save is then walking the collections tree.
class TSavingColHook final : public TActionView
{
public:
    // The awaited status text is built once with the same message and formatter as the save's
    // report, so a plain comparison recognises it. View is held by reference and must outlive this
    // object.
    TSavingColHook(TActionView& View, const QString& Caption, std::function<void()> Hook)
        : m_view(View)
        , m_status(FormatText(GetText(QStringLiteral("msgsSavingCol")), { Caption }))
        , m_hook(std::move(Hook))
    {
    }
    // Keeps the hook to a single run and later tells the test whether it ran at all.
    bool Ran = false;

    void SetProgressCaption(const QString& Text) override { m_view.SetProgressCaption(Text); }
    void SetProgressRange(int Minimum, int Maximum) override { m_view.SetProgressRange(Minimum, Maximum); }
    void SetProgressPosition(int Position) override { m_view.SetProgressPosition(Position); }
    void SetProgressVisible(bool Visible) override { m_view.SetProgressVisible(Visible); }
    void SetPanelText(const QString& StatusBar, int Panel, const QString& Text) override
    {
        // The report is passed on before the hook runs, so the window already shows the progress
        // when the hook interferes.
        m_view.SetPanelText(StatusBar, Panel, Text);
        if (!Ran && Text == m_status) {
            // Set before the call, so a matching report that arises inside the hook cannot start
            // it a second time.
            Ran = true;
            m_hook();
        }
    }
    QString PanelText(const QString& StatusBar, int Panel) const override { return m_view.PanelText(StatusBar, Panel); }
    void AppendMessage(const QString& Line) override { m_view.AppendMessage(Line); }
    void SetControlEnabled(const QString& ObjectName, bool Enabled) override
    {
        m_view.SetControlEnabled(ObjectName, Enabled);
    }
    int MenuItemCount(const QString& ObjectName) const override { return m_view.MenuItemCount(ObjectName); }
    // Not passed on, which keeps the test run silent.
    void Beep() override { }

private:
    TActionView& m_view;
    QString m_status;
    std::function<void()> m_hook;
};

// Gives one string per node in tree order, level first, such as "2 A11". The levels make a wrong
// parent visible even where the order of the texts is right.
QStringList preOrder(const TLibTree& Tree)
{
    QStringList order;
    for (const TLibNode* node : Tree.Items())
        order << QString::number(node->Level()) + u' ' + node->Text();
    return order;
}

// A null parent lists the top-level nodes.
QStringList childTexts(const TLibNode* Parent)
{
    QStringList texts;
    const TLibTree& tree = GlobalData->CollectionTree;
    for (int i = 0; i < tree.ChildCount(Parent); ++i)
        texts << tree.Child(Parent, i)->Text();
    return texts;
}

} // namespace

// Each test and each data row gets a fresh window and a fresh question recorder from init(). Most
// tests set a selection in one of the views and then call drop(), a menu action or a click handler
// of the window.
class TestFrmMainCollections : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newCollectionsAndSubCollections();
    void memoItems_data();
    void memoItems();
    void memoItemProperties();
    void openLinkNeedsAUrl_data();
    void openLinkNeedsAUrl();
    void renameInPlace();
    void deleteAsksWhenConfigured_data();
    void deleteAsksWhenConfigured();
    void deletedLinkIsNoLongerTheTargetsNode();
    void dropFromVolumeTree();
    void dropOntoEmptyTreeMakesACollection();
    void dropOnEmptySpaceOfAFullTreeDoesNothing();
    void dropFromFileList();
    void dropForeignDataIsRefused();
    void moveInsideTree_data();
    void moveInsideTree();
    void linkSelectionFollows();
    void linkFromVolumeTree();
    void propertiesByKind();
    void linksSurviveSaveAndLoad();
    void commandsRefusedWhileASaveWalksTheTree_data();
    void commandsRefusedWhileASaveWalksTheTree();

private:
    // Runs Answer on the memo dialog once it is shown modally by Command.
    void withMemoDialog(const std::function<void(TfrmMemo*)>& Answer, const std::function<void()>& Command);
    bool drop(const QString& Source, TLibNode* Target);
    void selectVolumeNodes(const QList<TLibNode*>& Nodes);
    void selectListEntries(const QStringList& Names);

    TTestMainWindow m_window;
    // Records the questions the window asks and supplies the answers; a test may replace Answers
    // before it runs a command.
    std::unique_ptr<TAskScope> m_ask;
};

void TestFrmMainCollections::init()
{
    m_window = NewTestMainWindow();
    m_ask = std::make_unique<TAskScope>();
    // Cleared last, so a later true can be put down to the test's own steps.
    GlobalData->Library->Modified = false;
}

void TestFrmMainCollections::cleanup()
{
    // The recorder goes first, while the window it served still exists.
    m_ask.reset();
    m_window.reset();
}

void TestFrmMainCollections::withMemoDialog(
    const std::function<void(TfrmMemo*)>& Answer, const std::function<void()>& Command)
{
    bool shown = false;
    // The timer is queued before Command runs and fires once the dialog's own event loop is
    // turning. Command must therefore show the dialog modally; otherwise it returns before Answer
    // was run and the final check fails.
    QTimer::singleShot(0, m_window.get(), [&] {
        TfrmMemo* dialog = m_window->frmMemo;
        shown = dialog->isVisible();
        Answer(dialog);
        // A failed check inside Answer returns early and leaves the dialog open. Rejecting it here
        // lets Command return instead of waiting for ever.
        if (dialog->isVisible())
            dialog->reject();
    });
    Command();
    QVERIFY(shown);
}

// Imitates a drop onto a node: row -1 with the target's index as parent means "on the item", and a
// null Target stands for the empty space. The drag data is made from nothing but the name of the
// source view, so what gets dropped is whatever is selected in that view at the time. Set the
// selection before calling this.
bool TestFrmMainCollections::drop(const QString& Source, TLibNode* Target)
{
    std::unique_ptr<QMimeData> data(MakeNodeDrag(Source));
    TLibTreeModel* model = m_window->ColModel();
    return model->dropMimeData(data.get(), Qt::CopyAction, -1, 0, model->IndexOf(Target));
}

// Nodes must not be empty. The first node becomes the current one and replaces the old selection,
// and the others are added to it, so the order of the list matters to a command that uses only the
// first.
void TestFrmMainCollections::selectVolumeNodes(const QList<TLibNode*>& Nodes)
{
    QItemSelectionModel* selection = m_window->tvNodes->selectionModel();
    selection->setCurrentIndex(m_window->TreeModel()->IndexOf(Nodes.first()), QItemSelectionModel::ClearAndSelect);
    for (TLibNode* node : Nodes.mid(1))
        selection->select(m_window->TreeModel()->IndexOf(node), QItemSelectionModel::Select);
}

// The folder holding the names must already be shown in the list, or the row check fails. Names
// are turned into rows through the model because the rows follow the current sorting, and whole
// rows are selected as the list has several columns.
void TestFrmMainCollections::selectListEntries(const QStringList& Names)
{
    QItemSelectionModel* selection = m_window->lv->selectionModel();
    selection->clearSelection();
    for (const QString& name : Names) {
        const int row = m_window->ListModel()->RowOf(m_window->ListModel()->Folder()->Find(name));
        QVERIFY(row >= 0);
        selection->select(
            m_window->ListModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TestFrmMainCollections::newCollectionsAndSubCollections()
{
    TLibTree& tree = GlobalData->CollectionTree;
    m_window->Action(QStringLiteral("miColAdd"))->trigger();
    QCOMPARE(tree.TopCount(), 1);
    TLibNode* first = tree.FirstNode();
    QCOMPARE(first->Text(), QStringLiteral("New Collection"));
    QCOMPARE(itemOf(first)->Caption, QStringLiteral("New Collection"));
    // Kind -1 marks an own item, as opposed to the links, whose kinds start at 0.
    QCOMPARE(itemOf(first)->Kind, -1);
    QCOMPARE(first->ImageIndex(), 0);
    QVERIFY(GlobalData->Library->Modified);
    // A new collection is not selected; a sub collection is, below the selected node.
    QCOMPARE(m_window->SelectedColNode(), nullptr);
    // The sub collection is created below the selected node, so the parent has to be selected
    // first.
    m_window->SelectColNode(first);
    m_window->Action(QStringLiteral("miColAddSub"))->trigger();
    QCOMPARE(first->Count(), 1);
    TLibNode* sub = first->Item(0);
    QCOMPARE(m_window->SelectedColNode(), sub);
    // The item stores a level of its own, which must agree with the depth of its node in the tree.
    QCOMPARE(itemOf(sub)->Level, 1);
    // With the sub collection selected, a new collection becomes its last sibling.
    m_window->Action(QStringLiteral("miColAdd"))->trigger();
    // The new node joined the selected sub collection under the same parent; TopCount staying at 1
    // shows that it did not land at the top.
    QCOMPARE(first->Count(), 2);
    QCOMPARE(tree.TopCount(), 1);
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_colL"), 0), QStringLiteral("Items: 2"));
}

void TestFrmMainCollections::memoItems_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("confirm");
    // The picture is an index into the list of pictures, and -1 means that none is chosen.
    QTest::newRow("caption, picture") << QStringLiteral("Wish list") << 8 << true;
    // The default caption is replaced even by an empty field.
    QTest::newRow("empty caption, no picture") << QString() << -1 << true;
    QTest::newRow("cancelled") << QStringLiteral("Never") << 2 << false;
}

void TestFrmMainCollections::memoItems()
{
    QFETCH(QString, caption);
    QFETCH(int, picture);
    QFETCH(bool, confirm);
    TLibNode* parent = addItem(nullptr, QStringLiteral("Top"));
    m_window->SelectColNode(parent);
    GlobalData->Library->Modified = false;
    withMemoDialog(
        [&](TfrmMemo* d) {
            // The dialog starts empty and offers every picture of the collections tree.
            QCOMPARE(d->cbpic->count(), m_window->lv_StandardCol.Count());
            // Nothing is preselected, so a user who ignores the field creates an item without a
            // picture.
            QCOMPARE(d->cbpic->currentIndex(), -1);
            d->edCaption->setText(caption);
            d->ed_url->setText(QStringLiteral("https://example.org/list"));
            d->memo->setPlainText(QStringLiteral("line 1\nline 2"));
            d->cbpic->setCurrentIndex(picture);
            // Either call hides the dialog, so the fallback in withMemoDialog finds nothing left
            // to reject.
            confirm ? d->accept() : d->reject();
        },
        [&] { m_window->Action(QStringLiteral("miColNewMemo"))->trigger(); });
    // A cancelled dialog must leave neither a node with the default caption nor a modified mark
    // behind.
    if (!confirm) {
        QCOMPARE(parent->Count(), 0);
        QVERIFY(!GlobalData->Library->Modified);
        return;
    }
    QCOMPARE(parent->Count(), 1);
    TLibNode* node = parent->Item(0);
    const TLibColItem* item = itemOf(node);
    QCOMPARE(node->Text(), caption);
    QCOMPARE(item->Caption, caption);
    QCOMPARE(item->Url, QStringLiteral("https://example.org/list"));
    // The editor separates lines with "\n" only, while the item stores "\r\n". memoItemProperties
    // checks the way back.
    QCOMPARE(item->Memo, QStringLiteral("line 1\r\nline 2"));
    QCOMPARE(item->ImageIndex, picture);
    // The item remembers -1 for "no picture", but the node needs one to draw and falls back to 0:
    // -1 gives 0, and 8 stays 8.
    QCOMPARE(node->ImageIndex(), std::max(picture, 0));
    QCOMPARE(m_window->SelectedColNode(), node);
    QVERIFY(GlobalData->Library->Modified);
}

void TestFrmMainCollections::memoItemProperties()
{
    auto owned = std::make_unique<TLibColItem>(QStringLiteral("Old"));
    owned->Url = QStringLiteral("https://old.example");
    owned->Memo = QStringLiteral("a\r\nb");
    owned->ImageIndex = 999; // more than there are pictures
    TLibNode* node = GlobalData->CollectionTree.Add(nullptr, QStringLiteral("Old"), std::move(owned));
    m_window->SelectColNode(node);
    // Cancel changes nothing.
    withMemoDialog(
        [](TfrmMemo* d) {
            d->edCaption->setText(QStringLiteral("Changed"));
            d->reject();
        },
        [&] { m_window->miColPropClick(); });
    QCOMPARE(itemOf(node)->Caption, QStringLiteral("Old"));
    // Accepting marks the library as modified; opening the dialog and cancelling it must not.
    QVERIFY(!GlobalData->Library->Modified);
    // The dialog is filled from the item again, so the text "Changed" from the cancelled run must
    // not show up in it.
    withMemoDialog(
        [](TfrmMemo* d) {
            QCOMPARE(d->edCaption->text(), QStringLiteral("Old"));
            QCOMPARE(d->ed_url->text(), QStringLiteral("https://old.example"));
            QCOMPARE(d->memo->toPlainText(), QStringLiteral("a\nb"));
            // Index 999 lies beyond the picture list, so the field shows no choice. Accepting then
            // stores that -1 in the item, as checked below.
            QCOMPARE(d->cbpic->currentIndex(), -1);
            d->edCaption->setText(QStringLiteral("New"));
            d->accept();
        },
        [&] { m_window->miColPropClick(); });
    // The same pointer is read again after the undo, so the test also relies on the edit and its
    // undo changing this item in place and not replacing it.
    const TLibColItem* item = itemOf(node);
    QCOMPARE(item->Caption, QStringLiteral("New"));
    QCOMPARE(node->Text(), QStringLiteral("New"));
    QCOMPARE(item->Memo, QStringLiteral("a\r\nb"));
    QCOMPARE(item->ImageIndex, -1);
    QVERIFY(GlobalData->Library->Modified);
    // The edit is a step of Edit → Undo: caption and picture go back together.
    m_window->Action(QStringLiteral("miUndo"))->trigger();
    QCOMPARE(node->Text(), QStringLiteral("Old"));
    QCOMPARE(item->ImageIndex, 999);
    m_window->Action(QStringLiteral("miRedo"))->trigger();
    QCOMPARE(node->Text(), QStringLiteral("New"));
}

void TestFrmMainCollections::openLinkNeedsAUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web address") << QStringLiteral("https://example.org/") << true
                                 << QStringLiteral("https://example.org/");
    QTest::newRow("empty") << QString() << false << QString();
    // The menu only looks at whether the address is empty, so three blanks leave the command
    // enabled. The command itself then finds nothing to open and makes no call.
    QTest::newRow("blanks only") << QStringLiteral("   ") << true << QString();
}

void TestFrmMainCollections::openLinkNeedsAUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, enabled);
    QFETCH(QString, opened);
    TShellScope shell;
    // A reference to the recorder's list and not a copy, so it shows the calls made later on.
    const QList<QUrl>& calls = shell.Opened;
    auto owned = std::make_unique<TLibColItem>(QStringLiteral("Memo"));
    owned->Url = url;
    TLibNode* node = GlobalData->CollectionTree.Add(nullptr, QStringLiteral("Memo"), std::move(owned));
    m_window->SelectColNode(node);
    // The menu is not opened in the test; emitting the signal runs the code that updates its items
    // just before they would be seen.
    emit m_window->pmCol->aboutToShow();
    QCOMPARE(m_window->Action(QStringLiteral("miColRun"))->isEnabled(), enabled);
    // The handler is called directly, past the disabled menu item, so for an empty address the
    // handler itself has to refuse.
    m_window->miColRunClick();
    QCOMPARE(calls.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(calls.first(), QUrl(opened));
}

void TestFrmMainCollections::renameInPlace()
{
    TLibNode* node = addItem(nullptr, QStringLiteral("Before"));
    m_window->SelectColNode(node);
    m_window->show();
    m_window->miColRenClick();
    // Item views create their in-place editor as a child of the viewport, so it can be found
    // there. The window was shown beforehand so that editing can start.
    auto* editor = m_window->tvCol->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Before"));
    editor->setText(QStringLiteral("After"));
    // Stands for the user confirming the edit: the view answers this signal by writing the
    // editor's text to the model.
    emit m_window->tvCol->itemDelegate()->commitData(editor);
    QCOMPARE(node->Text(), QStringLiteral("After"));
    // The new text must reach the item's caption as well as the node.
    QCOMPARE(itemOf(node)->Caption, QStringLiteral("After"));
    QVERIFY(GlobalData->Library->Modified);
}

void TestFrmMainCollections::deleteAsksWhenConfigured_data()
{
    QTest::addColumn<bool>("confirmSetting");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("asked, yes") << true << true << true;
    QTest::newRow("asked, no") << true << false << false;
    QTest::newRow("not asked") << false << false << true;
}

void TestFrmMainCollections::deleteAsksWhenConfigured()
{
    QFETCH(bool, confirmSetting);
    QFETCH(bool, answerYes);
    QFETCH(bool, deleted);
    TLibTree& tree = GlobalData->CollectionTree;
    TLibNode* a = addItem(nullptr, QStringLiteral("A"));
    addItem(a, QStringLiteral("A1"));
    TLibNode* b = addItem(nullptr, QStringLiteral("B"));
    addItem(nullptr, QStringLiteral("C"));
    m_window->SelectColNode(a);
    // Adds B to the selection without clearing it, so that A and B are deleted by one command.
    m_window->tvCol->selectionModel()->select(m_window->ColModel()->IndexOf(b), QItemSelectionModel::Select);
    GlobalData->ConfirmDeleteCollection = confirmSetting;
    (*m_ask)->Answers = { answerYes ? TAskAnswer::Yes : TAskAnswer::No };
    GlobalData->Library->Modified = false;
    m_window->miColDelClick();
    // The question names the selected nodes only, joined by "; ". The child A1 goes along with A
    // without being mentioned.
    QCOMPARE((*m_ask)->Asked, confirmSetting ? QStringList { "Delete A; B" } : QStringList());
    // Both selected nodes go, the first with its subtree.
    QCOMPARE(childTexts(nullptr), deleted ? QStringList { "C" } : QStringList({ "A", "B", "C" }));
    // Of the four nodes A, A1, B and C only C is left after the deletion.
    QCOMPARE(tree.Count(), deleted ? 1 : 4);
    QCOMPARE(GlobalData->Library->Modified, deleted);
}

void TestFrmMainCollections::deletedLinkIsNoLongerTheTargetsNode()
{
    TLinkLibrary lib;
    // Brings the contents of DISC1 into the file list, where selectListEntries looks for its
    // names.
    m_window->SelectNode(lib.Disc1);
    TLibNode* top = addItem(nullptr, QStringLiteral("Top"));
    selectListEntries({ QStringLiteral("a.txt") });
    QVERIFY(drop(QStringLiteral("lv"), top));
    QVERIFY(drop(QStringLiteral("lv"), top));
    TLibFolderItem* entry = lib.Entry(QStringLiteral("a.txt"));
    // The same file may be linked twice, and the entry then refers to the newer link, here the
    // second child. Deleting that one must make it refer to the remaining link instead of a node
    // that is gone.
    QCOMPARE(entry->CollectionNode(), top->Item(1));
    GlobalData->ConfirmDeleteCollection = false;
    m_window->SelectColNode(top->Item(1));
    m_window->miColDelClick();
    QCOMPARE(entry->CollectionNode(), top->Item(0));
    // Destroying the entry takes its remaining link node with it.
    lib.Disc1->Folder()->Delete(entry);
    QCOMPARE(top->Count(), 0);
}

void TestFrmMainCollections::dropFromVolumeTree()
{
    TLinkLibrary lib;
    TLibNode* target = addItem(nullptr, QStringLiteral("Discs"));
    selectVolumeNodes({ lib.Disc1, lib.Disc2 });
    QVERIFY(drop(QStringLiteral("tvNodes"), target));
    QCOMPARE(childTexts(target), (QStringList { "DISC1", "DISC2" }));
    for (int i = 0; i < 2; ++i) {
        const TLibNode* node = target->Item(i);
        // The kinds seen in these tests are 0 for a volume, 1 for a folder, 2 for a file and 3 for
        // an archive.
        QCOMPARE(itemOf(node)->Kind, 0);
        QCOMPARE(itemOf(node)->Caption, node->Text());
        QCOMPARE(node->ImageIndex(), 1);
        QCOMPARE(node->SelectedIndex(), 2);
    }
    QCOMPARE(itemOf(target->Item(0))->LinkedFolder(), lib.Disc1->Folder());
    // The path of a linked folder ends with a backslash, while that of a linked file does not; see
    // "DISC1\\b.mp3" in dropFromFileList.
    QCOMPARE(itemOf(target->Item(0))->LinkedPath, QStringLiteral("DISC1\\"));
    // The link works both ways: the item knows the folder, and the folder knows the node that
    // links to it.
    QCOMPARE(lib.Disc2->Folder()->CollectionNode(), target->Item(1));
    // The drop uses up the selection of the volume tree, which is why the next drop selects its
    // nodes anew.
    QVERIFY(m_window->SelectedNodes().isEmpty());
    QCOMPARE(m_window->SelectedColNode(), target);
    QVERIFY(m_window->tvCol->isEnabled());
    QVERIFY(GlobalData->Library->Modified);

    // A folder and an archive folder of the tree make a folder and an archive link.
    selectVolumeNodes({ lib.Docs, lib.Zip });
    QVERIFY(drop(QStringLiteral("tvNodes"), target));
    QCOMPARE(itemOf(target->Item(2))->Kind, 1);
    QCOMPARE(itemOf(target->Item(2))->LinkedPath, QStringLiteral("DISC1\\docs\\"));
    QCOMPARE(target->Item(2)->ImageIndex(), 3);
    QCOMPARE(itemOf(target->Item(3))->Kind, 3);
    QCOMPARE(target->Item(3)->ImageIndex(), 6);
}

void TestFrmMainCollections::dropOntoEmptyTreeMakesACollection()
{
    TLinkLibrary lib;
    selectVolumeNodes({ lib.Disc2 });
    // Asked separately from the drop itself, because a view consults this before it lets the user
    // release the mouse there.
    QVERIFY(m_window->ColModel()->canDropMimeData(
        std::unique_ptr<QMimeData>(MakeNodeDrag(QStringLiteral("tvNodes"))).get(), Qt::CopyAction, -1, 0, {}));
    QVERIFY(drop(QStringLiteral("tvNodes"), nullptr));
    TLibNode* top = GlobalData->CollectionTree.FirstNode();
    QCOMPARE(GlobalData->CollectionTree.TopCount(), 1);
    // A link needs a collection to live in, so the drop first makes one with the default caption
    // and puts the link below it.
    QCOMPARE(top->Text(), QStringLiteral("New Collection"));
    QCOMPARE(itemOf(top)->Kind, -1);
    QCOMPARE(childTexts(top), QStringList { "DISC2" });
}

void TestFrmMainCollections::dropOnEmptySpaceOfAFullTreeDoesNothing()
{
    TLinkLibrary lib;
    addItem(nullptr, QStringLiteral("Top"));
    selectVolumeNodes({ lib.Disc1 });
    for (const char* source : { "tvNodes", "lv" }) {
        std::unique_ptr<QMimeData> data(MakeNodeDrag(QString::fromLatin1(source)));
        QVERIFY(!m_window->ColModel()->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, {}));
        QVERIFY(!drop(QString::fromLatin1(source), nullptr));
    }
    // Just the node added above: with a collection already present there is no telling which one
    // was meant, and none is created.
    QCOMPARE(GlobalData->CollectionTree.Count(), 1);
    QVERIFY(!GlobalData->Library->Modified);
}

void TestFrmMainCollections::dropFromFileList()
{
    TLinkLibrary lib;
    TLibNode* target = addItem(nullptr, QStringLiteral("Files"));
    m_window->SelectNode(lib.Disc1);
    // Named in a different order than they are listed, to show that the links follow the list and
    // not the order of selection.
    selectListEntries({ QStringLiteral("z.zip"), QStringLiteral("b.mp3"), QStringLiteral("docs") });
    QVERIFY(drop(QStringLiteral("lv"), target));
    // In list order: the folder first, the archive among the files.
    QCOMPARE(childTexts(target), (QStringList { "docs", "b.mp3", "z.zip" }));
    const TLibColItem* docs = itemOf(target->Item(0));
    QCOMPARE(docs->Kind, 1);
    // A folder entry is linked through its folder, so LinkedFolder is set and LinkedItem stays
    // null. The archive, which has a node of its own, is treated in the same way.
    QCOMPARE(docs->LinkedFolder(), lib.Docs->Folder());
    QCOMPARE(docs->LinkedItem(), nullptr);
    QCOMPARE(itemOf(target->Item(2))->Kind, 3);
    QCOMPARE(itemOf(target->Item(2))->LinkedFolder(), lib.Zip->Folder());
    const TLibColItem* file = itemOf(target->Item(1));
    QCOMPARE(file->Kind, 2);
    // A file has no folder node, so the link refers to the entry itself.
    QCOMPARE(file->LinkedItem(), lib.Entry(QStringLiteral("b.mp3")));
    QCOMPARE(file->LinkedPath, QStringLiteral("DISC1\\b.mp3"));
    QCOMPARE(target->Item(1)->ImageIndex(), 5);
    QCOMPARE(lib.Entry(QStringLiteral("b.mp3"))->CollectionNode(), target->Item(1));
}

void TestFrmMainCollections::dropForeignDataIsRefused()
{
    TLibNode* target = addItem(nullptr, QStringLiteral("Top"));
    QMimeData text;
    // The right view name as plain text is not enough: the data must also be of the private drag
    // type.
    text.setText(QStringLiteral("tvNodes"));
    // Data of the private type from another process names no view of this window.
    QMimeData other;
    other.setData(kNodeDragMime, QByteArray("1\ntvNodes"));
    TLibTreeModel* model = m_window->ColModel();
    for (const QMimeData* data : { static_cast<const QMimeData*>(&text), static_cast<const QMimeData*>(&other) })
        QVERIFY(!model->dropMimeData(data, Qt::CopyAction, -1, 0, model->IndexOf(target)));
    // The volume tree takes no drops at all.
    std::unique_ptr<QMimeData> own(MakeNodeDrag(QStringLiteral("tvCol")));
    // Even a drag made by this window is refused here, so the refusal belongs to the volume tree
    // and not to the data.
    QVERIFY(!m_window->TreeModel()->dropMimeData(own.get(), Qt::CopyAction, -1, 0, {}));
    QCOMPARE(GlobalData->CollectionTree.Count(), 1);
}

void TestFrmMainCollections::moveInsideTree_data()
{
    QTest::addColumn<QString>("moving");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("expected"); // pre-order texts with levels
    // Start: A(A1(A11)), B, C.
    QTest::newRow("onto another node") << "A"
                                       << "B" << QStringList { "0 B", "1 A", "2 A1", "3 A11", "0 C" };
    // A node dropped onto another goes in front of the children already there: C comes before A1.
    QTest::newRow("becomes first child") << "C"
                                         << "A" << QStringList { "0 A", "1 C", "1 A1", "2 A11", "0 B" };
    // In the empty space the moved node goes to the front of the top level, not to its end.
    QTest::newRow("empty space") << "B"
                                 << "" << QStringList { "0 B", "0 A", "1 A1", "2 A11", "0 C" };
    QTest::newRow("onto itself") << "A"
                                 << "A" << QStringList { "0 A", "1 A1", "2 A11", "0 B", "0 C" };
    // Moving A below its own descendant would cut the branch off from the tree, so the order stays
    // as it was.
    QTest::newRow("onto own descendant") << "A"
                                         << "A11" << QStringList { "0 A", "1 A1", "2 A11", "0 B", "0 C" };
}

void TestFrmMainCollections::moveInsideTree()
{
    QFETCH(QString, moving);
    QFETCH(QString, target);
    QFETCH(QStringList, expected);
    TLibTree& tree = GlobalData->CollectionTree;
    TLibNode* a = addItem(nullptr, QStringLiteral("A"));
    TLibNode* a1 = addItem(a, QStringLiteral("A1"));
    addItem(a1, QStringLiteral("A11"));
    addItem(nullptr, QStringLiteral("B"));
    addItem(nullptr, QStringLiteral("C"));
    m_window->SelectColNode(FindNodeByText(&tree, moving));
    // The drop counts as handled in each row, including the two that leave the order unchanged.
    // The nodes are found by their text, which works because the captions are unique.
    QVERIFY(drop(QStringLiteral("tvCol"), target.isEmpty() ? nullptr : FindNodeByText(&tree, target)));
    QStringList order;
    for (const TLibNode* node : tree.Items())
        order << QString::number(node->Level()) + u' ' + node->Text();
    QCOMPARE(order, expected);
    // The moved node stays selected, so a following command applies to the same item.
    QCOMPARE(m_window->SelectedColNode()->Text(), moving);
    QVERIFY(GlobalData->Library->Modified);
    // The view shows the tree as it now is.
    QCOMPARE(m_window->ColModel()->rowCount(), tree.TopCount());
}

void TestFrmMainCollections::linkSelectionFollows()
{
    TLinkLibrary lib;
    TLibNode* target = addItem(nullptr, QStringLiteral("Top"));
    m_window->SelectNode(lib.Docs);
    selectListEntries({ QStringLiteral("n.txt") });
    QVERIFY(drop(QStringLiteral("lv"), target));
    selectVolumeNodes({ lib.Zip });
    QVERIFY(drop(QStringLiteral("tvNodes"), target));
    TLibNode* fileLink = target->Item(0);
    TLibNode* zipLink = target->Item(1);

    // Elsewhere first, then the file link: its folder and the file are selected.
    m_window->SelectNode(lib.Disc2);
    m_window->SelectColNode(fileLink);
    // The file link leads to a different volume than the one shown, so the volume tree has to
    // change its node and the list has to be refilled before the file can be selected in it.
    QCOMPARE(m_window->SelectedNode(), lib.Docs);
    QCOMPARE(
        m_window->SelectedEntries(), (QList<TLibFolderItem*> { lib.Docs->Folder()->Find(QStringLiteral("n.txt")) }));
    // Moving the other two views must not take the selection away from the link that caused it.
    QCOMPARE(m_window->SelectedColNode(), fileLink);
    // Three nodes in the collections tree: "Top" and its two links.
    QCOMPARE(m_window->PanelText(QStringLiteral("sb_colL"), 0), QStringLiteral("Items: 3"));

    m_window->SelectColNode(zipLink);
    QCOMPARE(m_window->SelectedNode(), lib.Zip);
    QCOMPARE(m_window->ListModel()->FolderNode(), lib.Zip);
    // An archive link opens the archive's folder and selects nothing in the list, since it stands
    // for the folder as a whole.
    QVERIFY(m_window->SelectedEntries().isEmpty());
}

void TestFrmMainCollections::linkFromVolumeTree()
{
    TLinkLibrary lib;
    TLibNode* target = addItem(nullptr, QStringLiteral("Top"));
    // Without a selection in the volume tree there is nothing to link: the result is null and no
    // node is added.
    QCOMPARE(m_window->LinkFromVolumeTree(target), nullptr);
    QCOMPARE(target->Count(), 0);
    // The first selected node is linked.
    selectVolumeNodes({ lib.Disc2, lib.Disc1 });
    TLibNode* link = m_window->LinkFromVolumeTree(target);
    QVERIFY(link);
    QCOMPARE(link->Parent(), target);
    // DISC2 was put first in the selection, although DISC1 comes first in the tree.
    QCOMPARE(itemOf(link)->LinkedFolder(), lib.Disc2->Folder());
    QCOMPARE(itemOf(link)->Kind, 0);
    QCOMPARE(link->Text(), QStringLiteral("DISC2"));
    QVERIFY(GlobalData->Library->Modified);
    // Without a target the link is a top-level node.
    QCOMPARE(m_window->LinkFromVolumeTree(nullptr)->Parent(), nullptr);
}

void TestFrmMainCollections::propertiesByKind()
{
    TLinkLibrary lib;
    TLibNode* target = addItem(nullptr, QStringLiteral("Top"));
    selectVolumeNodes({ lib.Docs });
    QVERIFY(drop(QStringLiteral("tvNodes"), target));
    m_window->SelectNode(lib.Disc1);
    selectListEntries({ QStringLiteral("a.txt") });
    QVERIFY(drop(QStringLiteral("lv"), target));
    // The spies show which of the two properties commands the collection command passed the call
    // on to.
    QSignalSpy treeProps(m_window->Action(QStringLiteral("pmTVProperties")), &QAction::triggered);
    QSignalSpy listProps(m_window->Action(QStringLiteral("pmLVProperties")), &QAction::triggered);
    // The properties dialog, where it is shown, is closed unchanged: only the routing is tested here.
    QTimer closer;
    // With interval 0 the timer fires as soon as the dialog's event loop runs, so the command
    // below returns without any user input.
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();

    m_window->SelectNode(lib.Disc2);
    m_window->SelectColNode(target->Item(0));
    m_window->SelectNode(lib.Disc2); // away again, so the command must select the folder itself
    m_window->miColPropClick();
    QCOMPARE(m_window->SelectedNode(), lib.Docs);
    // The counts are totals. After both calls each spy must stand at exactly 1, so a command
    // routed to both dialogs would be noticed.
    QCOMPARE(treeProps.count(), 1);
    QCOMPARE(listProps.count(), 0);

    m_window->SelectColNode(target->Item(1));
    m_window->SelectNode(lib.Disc2);
    m_window->miColPropClick();
    QCOMPARE(m_window->SelectedNode(), lib.Disc1);
    QCOMPARE(m_window->SelectedEntry(), lib.Entry(QStringLiteral("a.txt")));
    QCOMPARE(listProps.count(), 1);
    QCOMPARE(treeProps.count(), 1);
}

void TestFrmMainCollections::linksSurviveSaveAndLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("links.kxc"));
    {
        // The block keeps the pointers of the old library from being used after its nodes are
        // cleared below.
        TLinkLibrary lib;
        TLibNode* top = addItem(nullptr, QStringLiteral("Top"));
        selectVolumeNodes({ lib.Disc1 });
        QVERIFY(drop(QStringLiteral("tvNodes"), top));
        selectVolumeNodes({ lib.Docs });
        QVERIFY(drop(QStringLiteral("tvNodes"), top));
        m_window->SelectNode(lib.Docs);
        selectListEntries({ QStringLiteral("n.txt") });
        QVERIFY(drop(QStringLiteral("lv"), top));
        // Moved below another node: the saved level must follow.
        m_window->SelectColNode(top->Item(2));
        // The file link, the third child of "Top", goes below the volume link. It is the selected
        // node, and so the one the drop moves.
        QVERIFY(drop(QStringLiteral("tvCol"), top->Item(0)));
        SaveLibrary(*GlobalData->Library, fileName, *GlobalData);
    }
    // Both trees are emptied, so what is checked from here on must come from the file.
    GlobalData->CollectionTree.Clear();
    GlobalData->VolumeTree.Clear();
    LoadLibrary(*GlobalData->Library, fileName, false, GlobalData->LoadOptions(*GlobalData->Library));

    TLibTree& tree = GlobalData->CollectionTree;
    QStringList shape;
    for (const TLibNode* node : tree.Items())
        shape << QString::number(node->Level()) + u' ' + node->Text();
    // The full shape is compared first because the lines below pick nodes by position: 1 is the
    // volume link, 2 the file link and 3 the folder link.
    QCOMPARE(shape, (QStringList { "0 Top", "1 DISC1", "2 n.txt", "1 docs" }));
    const TLibColItem* volume = itemOf(tree.Items()[1]);
    const TLibColItem* file = itemOf(tree.Items()[2]);
    const TLibColItem* folder = itemOf(tree.Items()[3]);
    // Stops here if a link was not resolved, before the paths of the linked objects are read.
    QVERIFY(volume->LinkedFolder() && folder->LinkedFolder() && file->LinkedItem());
    QCOMPARE(LibraryPath(volume->LinkedFolder()), QStringLiteral("DISC1\\"));
    QCOMPARE(volume->Kind, 0);
    QCOMPARE(LibraryPath(folder->LinkedFolder()), QStringLiteral("DISC1\\docs\\"));
    QCOMPARE(EntryLibraryPath(file->LinkedItem()), QStringLiteral("DISC1\\docs\\n.txt"));
    QCOMPARE(file->Kind, 2);
    // The way back from the entry to its link must be rebuilt by the load too, not just the link
    // itself.
    QCOMPARE(file->LinkedItem()->CollectionNode(), tree.Items()[2]);
    // Selecting the loaded file link still finds its file.
    m_window->SelectColNode(tree.Items()[2]);
    QCOMPARE(m_window->SelectedEntry(), file->LinkedItem());
}

void TestFrmMainCollections::commandsRefusedWhileASaveWalksTheTree_data()
{
    QTest::addColumn<QString>("command");
    // Names starting with "miCol" are triggered as menu actions. The other three are handled one
    // by one in the hook, because they reach the tree through the model.
    for (const char* command :
        { "miColDel", "miColAdd", "miColAddSub", "miColRen", "rename", "move by drop", "link by drop" })
        QTest::newRow(command) << QString::fromLatin1(command);
}

// Events run while a save reports progress: a command of the collections tree that comes in then
// must leave the tree the save walks as it is.
void TestFrmMainCollections::commandsRefusedWhileASaveWalksTheTree()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TLinkLibrary lib;
    TLibNode* a = addItem(nullptr, QStringLiteral("A"));
    TLibNode* b = addItem(a, QStringLiteral("B"));
    addItem(b, QStringLiteral("B1"));
    TLibNode* c = addItem(nullptr, QStringLiteral("C"));
    const QStringList before = preOrder(GlobalData->CollectionTree);
    // B is the node that the delete, the rename and the move would touch. It sits in the middle of
    // a branch, with A above and B1 below, so a change to it would show in the pre-order list.
    m_window->SelectColNode(b);
    selectVolumeNodes({ lib.Disc1 });
    TSavingColHook hook(*m_window, QStringLiteral("A"), [&] {
        // Makes sure that the save counts as a running action at this moment; otherwise the
        // refusal would not be tested.
        QVERIFY(!GlobalData->Stopped);
        if (command.startsWith(QLatin1String("miCol")))
            m_window->Action(command)->trigger();
        else if (command == QLatin1String("rename"))
            m_window->ColModel()->setData(m_window->ColModel()->IndexOf(b), QStringLiteral("X"));
        else
            QVERIFY(!drop(QString::fromLatin1(command == QLatin1String("move by drop") ? "tvCol" : "tvNodes"), c));
    });
    // The hook takes the window's place as the view and passes the calls on to it. It is a local
    // object, so the window must be put back before the function ends.
    GlobalData->View = &hook;
    const QString fileName = dir.filePath(QStringLiteral("col.KXC"));
    SaveLibrary(*GlobalData->Library, fileName, *GlobalData);
    GlobalData->View = m_window.get();

    // Without this the test could pass although the command was never tried, for example if the
    // save did not report the item "A".
    QVERIFY(hook.Ran);
    // Exactly one refusal: the command must not be dropped silently, nor go on to a question of
    // its own.
    QCOMPARE((*m_ask)->Asked, QStringList { GetText(QStringLiteral("errStop")) });
    QCOMPARE(preOrder(GlobalData->CollectionTree), before);
    // The save itself must have come through: the library has taken over the new file name despite
    // the interruption.
    QCOMPARE(GlobalData->Library->FileName, fileName);
    // Once the save is over the same command runs.
    (*m_ask)->Asked.clear();
    m_window->Action(QStringLiteral("miColDel"))->trigger();
    // B is still selected after the refusals and the save, so it is deleted together with B1. This
    // shows that the earlier refusal came from the running save and not from the selection.
    QCOMPARE(preOrder(GlobalData->CollectionTree), (QStringList { "0 A", "0 C" }));
}

QTEST_MAIN(TestFrmMainCollections)
#include "tst_kx_frmMain_Collections.moc"
