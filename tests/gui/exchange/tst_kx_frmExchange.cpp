// tst_kx_frmExchange.cpp: the export and import dialogs offscreen, driving the main window's commands
#include "app/kx_unit_Settings.h"
#include "gui/exchange/kx_frmExport.h"
#include "gui/exchange/kx_frmImport.h"
#include "gui/main/kx_frmMain.h"
#include "kx_testMainWindow.h"
#include "kx_testSupport.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include "search/kx_unit_Search.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Drives the export and import dialogs, mostly through the main window's commands, and checks the
// files, messages, kept settings and library tree that result. init creates the window and then a
// small library in GlobalData. A test arms a TDialogAnswer before it opens a dialog; the dialog's
// own event loop then runs the answer, which fills in the widgets and clicks a button. The command
// returns only after the dialog has closed, so the checks stand after it. Other tests create the
// dialogs directly and read their widgets and options.
const TDateTime kDate = 44000.5;

// CD1: a.txt 12345, Sub/{b.txt 7}; CD2: c.txt 1.
struct TExchangeLibrary
{
    // Plain pointers to nodes of GlobalData->VolumeTree. The struct has no destructor, so
    // resetting it leaves the tree as it is; it must not be used once those nodes are gone.
    TLibNode* CD1;
    TLibNode* Sub;
    TLibNode* CD2;

    // Works on the current GlobalData, so the window has to be created first, as in init.
    TExchangeLibrary()
    {
        TLibTree& tree = GlobalData->VolumeTree;
        auto volume = [&tree](const QString& Name) {
            auto root = std::make_unique<TLibFolder>();
            root->Name = Name;
            return AddFolderNode(&tree, nullptr, std::move(root));
        };
        CD1 = volume(QStringLiteral("CD1"));
        AddEntrySize(CD1->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("a.txt"), 12345, kDate)));
        // Sub is entered twice: here as an item in CD1's folder, and on the next line as a tree
        // node with a folder of its own, the one that holds b.txt.
        CD1->Folder()->Add(TLibFolderItem::NewFolder(QStringLiteral("Sub"), kDate));
        Sub = AddFolderNode(&tree, CD1, std::make_unique<TLibFolder>(QStringLiteral("Sub")));
        AddEntrySize(Sub->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("b.txt"), 7, kDate)));
        CD2 = volume(QStringLiteral("CD2"));
        AddEntrySize(CD2->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("c.txt"), 1, kDate)));
    }
};

// Sets every row, so marks left from defaults or kept settings do not matter. A name that is not
// in the list is passed over silently, and an empty Names unchecks all rows.
void checkOnly(QListWidget* List, const QStringList& Names)
{
    for (int i = 0; i < List->count(); ++i)
        List->item(i)->setCheckState(Names.contains(List->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

// Searches by object name, not by caption. Callers use the result directly, so the name has to
// exist in the dialog.
QPushButton* dialogButton(QDialog* Dialog, const char* Name)
{
    return Dialog->findChild<QPushButton*>(QString::fromLatin1(Name));
}

// Answers the next modal dialog with Fill, once it is shown; records whether one came.
template <typename TDialog> class TDialogAnswer
{
public:
    // The zero timer fires in the next event loop to run, normally that of the modal dialog, so
    // the object has to be created before the dialog is opened. The callback writes to this
    // object, which must therefore still be alive when the timer fires.
    explicit TDialogAnswer(std::function<void(TDialog*)> Fill)
    {
        QTimer::singleShot(0, [this, Fill] {
            // The cast yields null when no modal window is open or it is of another class; Shown
            // then stays false and Fill is not called. With QDialog as TDialog, any dialog
            // matches.
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            Shown = dialog != nullptr;
            if (dialog)
                Fill(dialog);
        });
    }
    bool Shown = false;
};

} // namespace

class TestFrmExchange : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportCommands_data();
    void exportCommands();
    void exportKeepsItsSettings();
    void exportOfSearchResults();
    void nothingWhileAnActionRuns();
    void exportControls();
    void importCommand();
    void importKeepsRequiredFieldsChecked();
    void storedFieldsGoOutAndComeBack();
    void browseAsksForAFile();

private:
    QString messages() const { return m_window->msgs->toPlainText(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    TTestMainWindow m_window;
    std::unique_ptr<TExchangeLibrary> m_lib;
};

// The order matters: the window comes before the library, which is built in GlobalData. The file
// name set here is the one that the messages about the library show later.
void TestFrmExchange::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = NewTestMainWindow();
    GlobalData->Library->FileName = QStringLiteral("lib.kxc");
    m_lib = std::make_unique<TExchangeLibrary>();
}

// Also runs after a failed test. The node pointers are dropped before the window whose library
// they point into.
void TestFrmExchange::cleanup()
{
    m_lib.reset();
    m_window.reset();
}

// Sub is the selected node for each row. The library command ignores that and lists CD1's items,
// then Sub's content, then CD2's; the other three write only b.txt from Sub. The size 12345 is
// expected as "12 345", grouped by a space, and Sub itself as an item of size 0.
void TestFrmExchange::exportCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("library") << "miExport"
                             << "Export Library"
                             << "a.txt\t12 345\r\nSub\t0\r\nb.txt\t7\r\nc.txt\t1\r\n";
    QTest::newRow("volume menu") << "miVExport"
                                 << "Export Volume/Folder"
                                 << "b.txt\t7\r\n";
    QTest::newRow("tool button") << "tbExport"
                                 << "Export Volume/Folder"
                                 << "b.txt\t7\r\n";
    QTest::newRow("tree pop-up") << "pmTVExport"
                                 << "Export Volume/Folder"
                                 << "b.txt\t7\r\n";
}

void TestFrmExchange::exportCommands()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    m_window->SelectNode(m_lib->Sub);
    const QString file = m_dir->filePath(QStringLiteral("out.txt"));
    QString shownCaption;
    int shownPage = -1;
    // The callback captures local variables by reference, which works because it runs inside
    // trigger, while they still exist.
    TDialogAnswer<TfrmExport> answer([&](TfrmExport* Dialog) {
        shownCaption = Dialog->windowTitle();
        shownPage = Dialog->pc->currentIndex();
        Dialog->edfile->setText(file);
        // Two fields, a tab and no qualifier make the simplest line: b.txt with 7 bytes becomes
        // "b.txt", a tab, "7" and CR LF.
        checkOnly(Dialog->fieldList, { QStringLiteral("Name"), QStringLiteral("Size") });
        Dialog->cbSep->setCurrentText(QStringLiteral("Tab"));
        Dialog->cbTxtQ->setCurrentText(QString());
        dialogButton(Dialog, "btnOK")->click();
    });
    m_window->Action(action)->trigger();
    QVERIFY(answer.Shown);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownPage, 0);
    QCOMPARE(QString::fromUtf8(ReadFileBytes(file)), text);
    QVERIFY(messages().contains(QStringLiteral("Exported: ") + file));
    QVERIFY(messages().contains(QStringLiteral("Exported: lib.kxc")));
    // Stopped must be true again after the command; while it is false, the export and import
    // commands open no dialog, as nothingWhileAnActionRuns checks.
    QVERIFY(GlobalData->Stopped);
}

// Runs in two halves: the first dialog is changed and cancelled, and its settings are looked up in
// the store; then a second window must show them in its own dialog and export with them.
void TestFrmExchange::exportKeepsItsSettings()
{
    TAskScope ask; // a question or error box would otherwise wait for a click
    const QString file = m_dir->filePath(QStringLiteral("kept.txt"));
    TDialogAnswer<TfrmExport> first([&](TfrmExport* Dialog) {
        Dialog->edfile->setText(file);
        Dialog->cbSep->setCurrentText(QStringLiteral(" ; "));
        Dialog->cbK->setCurrentIndex(2);
        Dialog->cbLev->setChecked(true);
        Dialog->seLev->setValue(7);
        Dialog->cbIndent->setChecked(true);
        // The rows start as Volume, VolumeSerialNo, Path, Name. Moving row 3 up puts Name on row 2
        // and Path on row 3, so the row unchecked next is Name.
        Dialog->fieldList->setCurrentRow(3); // Name
        Dialog->btnUp->click();
        Dialog->fieldList->item(2)->setCheckState(Qt::Unchecked);
        dialogButton(Dialog, "btnCancel")->click();
    });
    m_window->Action(QStringLiteral("miExport"))->trigger();
    QVERIFY(first.Shown);
    QVERIFY(!QFile::exists(file)); // cancelled: nothing written, settings kept all the same

    const QString key = SettingsRoot + QStringLiteral("frmExport");
    // Each default passed in these reads differs from the expected value, so a setting that was
    // not written fails its comparison instead of passing by chance.
    QCOMPARE(ReadRegValue(key, QStringLiteral("File"), ""), file);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Separator"), ""), QStringLiteral(" ; "));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Size"), -1), 2);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Levels Use"), false), true);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Levels"), 0), 7);
    QCOMPARE(ReadRegValue(key, QStringLiteral("Indent"), false), true);
    QCOMPARE(ReadRegValue(key + QStringLiteral("\\Fields\\2"), QStringLiteral("Name"), ""), QStringLiteral("Name"));
    QCOMPARE(ReadRegValue(key + QStringLiteral("\\Fields\\2"), QStringLiteral("Checked"), true), false);
    QCOMPARE(ReadRegValue(key + QStringLiteral("\\Fields\\3"), QStringLiteral("Name"), ""), QStringLiteral("Path"));

    // A new window reads them back into its dialog.
    m_lib.reset();
    m_window.reset(); // its session goes with it, so the next window has its own
    WriteRegValue(SettingsRoot, QStringLiteral("Version"), SettingsVersion); // or the store is wiped
    m_window = NewMainWindow();
    GlobalData->ActionEndBeep = false;
    m_lib = std::make_unique<TExchangeLibrary>();
    QStringList order;
    // These start values are ones the checks below reject, so a value the callback did not set
    // cannot pass.
    bool nameChecked = true;
    QString separator;
    int unit = -1;
    int levels = 0;
    TDialogAnswer<TfrmExport> second([&](TfrmExport* Dialog) {
        order = Dialog->FieldOrder();
        nameChecked = Dialog->IsChecked(2);
        separator = Dialog->cbSep->currentText();
        unit = Dialog->cbK->currentIndex();
        // Yields 0 when the level box is off, so the 7 expected below proves both the check mark
        // and the number.
        levels = Dialog->cbLev->isChecked() ? Dialog->seLev->value() : 0;
        dialogButton(Dialog, "btnOK")->click();
    });
    m_window->Action(QStringLiteral("miExport"))->trigger();
    QVERIFY(second.Shown);
    QCOMPARE(order.mid(0, 4), (QStringList { "Volume", "VolumeSerialNo", "Name", "Path" }));
    QVERIFY(!nameChecked);
    QCOMPARE(separator, QStringLiteral(" ; "));
    QCOMPARE(unit, 2);
    QCOMPARE(levels, 7);
    // The second dialog was given no file name, so finding the output here also proves that the
    // kept name was read back. The line starts with the quoted volume and the kept separator.
    QVERIFY(ReadFileBytes(file).startsWith("\"CD1\" ; "));
}

void TestFrmExchange::exportOfSearchResults()
{
    const QString file = m_dir->filePath(QStringLiteral("found.txt"));
    QString caption;
    TDialogAnswer<TfrmExport> answer([&](TfrmExport* Dialog) {
        caption = Dialog->windowTitle();
        Dialog->edfile->setText(file);
        checkOnly(Dialog->fieldList, { QStringLiteral("FilePath") });
        dialogButton(Dialog, "btnOK")->click();
    });
    // The rows only point to entries that the library's folders hold. Volume and folder are not
    // given, so the export has to work out "CD1\Sub\b.txt" from the entry.
    std::vector<TSearchRow> rows(2);
    rows[0].Entry = m_lib->Sub->Folder()->Find(u"b.txt");
    rows[1].Entry = m_lib->CD2->Folder()->Find(u"c.txt");
    m_window->ExportSearchRows(rows);
    QVERIFY(answer.Shown);
    QCOMPARE(caption, QStringLiteral("Export Search Results"));
    QCOMPARE(ReadFileBytes(file), QByteArray("CD1\\Sub\\b.txt\r\nCD2\\c.txt\r\n"));
}

void TestFrmExchange::nothingWhileAnActionRuns()
{
    // Stands for a running action, during which the commands must do nothing.
    GlobalData->Stopped = false;
    for (const char* name : { "miExport", "tbExport", "miImpText" }) {
        TDialogAnswer<QDialog> answer([](QDialog* Dialog) { Dialog->reject(); });
        m_window->Action(QString::fromLatin1(name))->trigger();
        // Without a dialog no nested loop has run, so the timer is still pending. It has to fire
        // here, while answer exists, both to set Shown and because its callback uses that object.
        QCoreApplication::processEvents();
        QVERIFY2(!answer.Shown, name);
    }
    GlobalData->Stopped = true;
}

void TestFrmExchange::exportControls()
{
    // The dialog is never shown; its buttons and boxes still react to click() as long as they are
    // enabled.
    TfrmExport dialog(*GlobalData);
    QPushButton* ok = dialogButton(&dialog, "btnOK");
    dialog.edfile->clear();
    QVERIFY(!ok->isEnabled());
    dialog.edfile->setText(QStringLiteral("x.txt"));
    QVERIFY(ok->isEnabled());

    // The folder options follow "folders as lines" and keep their marks while disabled.
    dialog.cbFldProp->setChecked(true);
    QVERIFY(!dialog.cbOnlyFld->isEnabled());
    dialog.cbFolders->click();
    QVERIFY(dialog.cbOnlyFld->isEnabled() && dialog.cbFldProp->isEnabled());
    dialog.cbFolders->click();
    QVERIFY(!dialog.cbFldProp->isEnabled());
    QVERIFY(dialog.cbFldProp->isChecked());

    // Moving a field moves its check mark, and the selection goes with it; the ends stay put.
    dialog.fieldList->item(0)->setCheckState(Qt::Unchecked);
    dialog.fieldList->setCurrentRow(0);
    // Row 0 cannot go higher, so Volume stays first. The down button then swaps it with
    // VolumeSerialNo, and its cleared mark has to arrive on row 1 with it.
    dialog.btnUp->click();
    QCOMPARE(dialog.FieldOrder().first(), QStringLiteral("Volume"));
    dialog.btnDown->click();
    QCOMPARE(dialog.FieldOrder().mid(0, 2), (QStringList { "VolumeSerialNo", "Volume" }));
    QVERIFY(!dialog.IsChecked(1));
    QCOMPARE(dialog.fieldList->currentRow(), 1);
    const TExportOptions options = dialog.Options();
    // The options list unchecked fields too, with Checked false, so the 11 includes Volume, which
    // was unchecked above.
    QCOMPARE(options.Fields.size(), size_t(11));
    QCOMPARE(options.Fields[1].Name, QStringLiteral("Volume"));
    QVERIFY(!options.Fields[1].Checked);
    QCOMPARE(options.Separator, QStringLiteral(","));
    QCOMPARE(options.Qualifier, QStringLiteral("\""));
    QCOMPARE(dialog.seLev->minimum(), 1);
    QCOMPARE(dialog.seLev->maximum(), 999);
}

void TestFrmExchange::importCommand()
{
    const QString file = m_dir->filePath(QStringLiteral("in.txt"));
    // Three cases: a file two folders deep, a file in the volume's root with an empty path, and a
    // line without a volume, which must be reported and not imported.
    QVERIFY(WriteFileBytes(file, "7;Docs\\Old\\;x.txt;CD9\r\n3;;y.txt;CD9\r\n;;z.txt;\r\n"));
    TDialogAnswer<TfrmImport> answer([&](TfrmImport* Dialog) {
        QVERIFY(!Dialog->cbK->isEnabled());
        Dialog->edfile->setText(file);
        // Line order: Size, Path, Name, Volume.
        checkOnly(Dialog->fieldList,
            { QStringLiteral("Size"), QStringLiteral("Path"), QStringLiteral("Name"), QStringLiteral("Volume") });
        // The current row follows the moved field, so repeated clicks carry the same one on.
        // Volume goes from row 0 to 3, then Size from row 4 to 0, which pushes Volume to 4.
        // Unchecked rows in between take no place in the line.
        Dialog->fieldList->setCurrentRow(0); // Volume to the end
        for (int i = 0; i < 3; ++i)
            Dialog->btnDown->click();
        Dialog->fieldList->setCurrentRow(4); // Size to the top
        for (int i = 0; i < 4; ++i)
            Dialog->btnUp->click();
        Dialog->cbSep->setCurrentText(QStringLiteral(";"));
        dialogButton(Dialog, "btnOK")->click();
    });
    m_window->Action(QStringLiteral("pmTVImportText"))->trigger();
    QVERIFY(answer.Shown);
    const TLibTree& tree = GlobalData->VolumeTree;
    // CD1, CD2 and the new CD9; the line without a volume has added no fourth one.
    QCOMPARE(tree.TopCount(), 3);
    TLibNode* imported = tree.Child(nullptr, 2); // sorted after CD1 and CD2
    QCOMPARE(imported->Text(), QStringLiteral("CD9"));
    QCOMPARE(m_window->SelectedNode(), imported);
    // 7 for x.txt and 3 for y.txt: the volume's size includes files in its subfolders.
    QCOMPARE(imported->Folder()->Size, qint64(10));
    QVERIFY(imported->Folder()->Find(u"y.txt"));
    // The path "Docs\Old\" has to become two nested nodes, Docs and then Old, with x.txt in the
    // inner one.
    QVERIFY(imported->Item(0)->Item(0)->Folder()->Find(u"x.txt"));
    QVERIFY(GlobalData->Library->Modified);
    // The bad line is named in the messages, yet the import still completes and reports the file
    // and the library.
    QVERIFY(messages().contains(QStringLiteral("Import Error z.txt")));
    QVERIFY(messages().contains(QStringLiteral("Imported: ") + file));
    QVERIFY(messages().contains(QStringLiteral("Added lib.kxc")));
    const QString key = SettingsRoot + QStringLiteral("frmImport");
    QCOMPARE(ReadRegValue(key + QStringLiteral("\\Fields\\0"), QStringLiteral("Name"), ""), QStringLiteral("Size"));
    QCOMPARE(ReadRegValue(key, QStringLiteral("Separator"), ""), QStringLiteral(";"));
}

void TestFrmExchange::storedFieldsGoOutAndComeBack()
{
    // The definition makes the export dialog offer a field "Tag:Artist". The checksum is also
    // stored as a tag, but its field is called plain "Checksum".
    GlobalData->Tags.Add(QStringLiteral("Artist=Artist"));
    TLibFolderItem* a = m_lib->CD1->Folder()->Find(u"a.txt");
    // The quotes in the value force the qualifier to be doubled in the file: Ella "Lady" Day is
    // written as "Ella ""Lady"" Day" and must be read back unchanged.
    EntryTags(*a).SetTag(QStringLiteral("Artist"), QStringLiteral("Ella \"Lady\" Day"));
    EntryTags(*a).SetTag(QStringLiteral("Checksum"), QStringLiteral("xxh3:00ff"));
    const QString file = m_dir->filePath(QStringLiteral("stored.csv"));
    QString artistHint;
    TDialogAnswer<TfrmExport> exported([&](TfrmExport* Dialog) {
        Dialog->edfile->setText(file);
        Dialog->cbSpreadsheet->setChecked(true);
        checkOnly(Dialog->fieldList,
            { QStringLiteral("Volume"), QStringLiteral("Path"), QStringLiteral("Name"), QStringLiteral("Checksum"),
                QStringLiteral("Tag:Artist") });
        // The row is looked up by its text, so the test does not depend on where the tag field
        // stands in the list.
        for (int i = 0; i < Dialog->fieldList->count(); ++i) {
            if (Dialog->fieldList->item(i)->text() == u"Tag:Artist")
                artistHint = Dialog->fieldList->item(i)->toolTip();
        }
        dialogButton(Dialog, "btnOK")->click();
    });
    m_window->Action(QStringLiteral("miExport"))->trigger();
    QVERIFY(exported.Shown);
    QCOMPARE(artistHint, QStringLiteral("Artist"));
    const QByteArray text = ReadFileBytes(file);
    QVERIFY2(text.startsWith("Volume,Path,Name,Checksum,Tag:Artist\r\n"), text.constData());
    QVERIFY2(text.contains("CD1,CD1\\,a.txt,xxh3:00ff,\"Ella \"\"Lady\"\" Day\"\r\n"), text.constData());

    // Read back into an empty library: the spreadsheet's header names the fields.
    m_window->ClearLibrary(false);
    // The cleared library took the nodes with it, so the pointers to them are dropped and the
    // entries are looked up anew below.
    m_lib.reset();
    TDialogAnswer<TfrmImport> imported([&](TfrmImport* Dialog) {
        Dialog->edfile->setText(file);
        dialogButton(Dialog, "btnOK")->click();
    });
    m_window->Action(QStringLiteral("miImpText"))->trigger();
    QVERIFY(imported.Shown);
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 2);
    // Child 0 is CD1. The exported path "CD1\" begins with the volume's own name, so a.txt must be
    // back in the root folder, not in a subfolder called CD1.
    TLibFolderItem* back = GlobalData->VolumeTree.Child(nullptr, 0)->Folder()->Find(u"a.txt");
    QVERIFY(back);
    QCOMPARE(TagValue(back->Tags(), u"Artist"), QStringLiteral("Ella \"Lady\" Day"));
    QCOMPARE(TagValue(back->Tags(), u"Checksum"), QStringLiteral("xxh3:00ff"));

    // A tag field chosen once keeps its place and mark though no library offers it now.
    GlobalData->Tags.Clear();
    QStringList order;
    QStringList checked;
    TDialogAnswer<TfrmExport> again([&](TfrmExport* Dialog) {
        order = Dialog->FieldOrder();
        checked = Dialog->CheckedFields();
        dialogButton(Dialog, "btnCancel")->click();
    });
    m_window->Action(QStringLiteral("miExport"))->trigger();
    QVERIFY(again.Shown);
    // Exactly one: the field is neither lost with its definition nor listed twice.
    QCOMPARE(order.count(QStringLiteral("Tag:Artist")), 1);
    QCOMPARE(checked, (QStringList { "Volume", "Path", "Name", "Checksum", "Tag:Artist" }));
}

// Tries to uncheck every row, but Volume, Path and Name must remain chosen. The import options
// hold only the names of checked fields, unlike the export options, which carry a Checked flag for
// each field.
void TestFrmExchange::importKeepsRequiredFieldsChecked()
{
    TfrmImport dialog;
    checkOnly(dialog.fieldList, {});
    QCOMPARE(dialog.CheckedFields(), (QStringList { "Volume", "Path", "Name" }));
    QCOMPARE(dialog.Options().Fields, (QStringList { "Volume", "Path", "Name" }));
}

void TestFrmExchange::browseAsksForAFile()
{
    // Answers file dialogs in place of the user: names are taken from FileNames, an empty queue
    // counts as a cancel, and each request is recorded in FileRequests.
    TAskScope ask;
    TfrmExport exportForm(*GlobalData);
    exportForm.show();
    // The key clicks below need an active window for the F4 shortcut to be delivered.
    QVERIFY(QTest::qWaitForWindowActive(&exportForm));
    exportForm.edfile->setText(QStringLiteral("before.txt"));
    QTest::keyClick(exportForm.edfile, Qt::Key_F4); // cancelled: the name stays
    QCOMPARE(exportForm.edfile->text(), QStringLiteral("before.txt"));
    ask->FileNames.push_back(QStringLiteral("/tmp/chosen.kxs"));
    exportForm.btnBrowse->click();
    QCOMPARE(exportForm.edfile->text(), QStringLiteral("/tmp/chosen.kxs"));
    // The cancelled request counts as well: index 0 is the F4 key, index 1 the button. The second
    // one starts from the name that was left in the edit field.
    QCOMPARE(ask->FileRequests.size(), 2);
    QCOMPARE(ask->FileRequests[1].Kind, TFileDialogKind::Save);
    QCOMPARE(ask->FileRequests[1].DefaultSuffix, QStringLiteral("KXS"));
    QCOMPARE(ask->FileRequests[1].Start, QStringLiteral("before.txt"));

    TfrmImport importForm;
    importForm.show();
    QVERIFY(QTest::qWaitForWindowActive(&importForm));
    ask->FileNames.push_back(QStringLiteral("/tmp/in.txt"));
    // The key goes to the field list, not to the file name, so F4 has to work wherever the focus
    // is in the dialog.
    QTest::keyClick(importForm.fieldList, Qt::Key_F4);
    QCOMPARE(importForm.edfile->text(), QStringLiteral("/tmp/in.txt"));
    QCOMPARE(ask->FileRequests.last().Kind, TFileDialogKind::Open);
}

QTEST_MAIN(TestFrmExchange)
#include "tst_kx_frmExchange.moc"
