// tst_kx_gui_MultiLang.cpp: the language engine on the real main window and on forms made later
#include "gui/lang/kx_gui_MultiLang.h"
#include "gui/main/kx_frmMain.h"
#include "gui/search/kx_frmSearch.h"
#include "kx_testMainWindow.h"
#include "kx_testShell.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_HelpFile.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Runs the language engine inside a real main window and compares the texts it shows, exports and
// stores. Before each test, init() leaves a fresh key store and a user language folder that holds
// the German file. A window is then made and StartLanguage() writes the original-language file.
// From there the tests switch by menu item or by name, read captions back, and often return to the
// original language. The window in m_main is the state the helpers share, so languageItem(),
// mainWindowTexts() and writeLanguage() need it to exist first.
class TestMultiLang : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void originalLanguageFileHoldsEveryForm();
    void shippedGermanTranslatesTheMainWindow();
    void shownTextsFollowTheLanguage();
    void formMadeAfterTheSwitchIsTranslated();
    void helpOpensTheManualTheLanguageNames();
    void exportThenReloadChangesNothing();
    void damagedFileKeepsWhatItLacks();
    void componentKinds();
    void savedLanguageIsSelectedAtStart();
    void unwritableOriginalFileIsSilent();

private:
    void start();
    QAction* languageItem(const QString& Caption) const;
    QStringList mainWindowTexts() const;
    QString writeLanguage(const QString& FileName, const QByteArray& Content) const;

    // Owns the window under test. Resetting it and calling start() again within one test stands
    // for a second run of the program, with only stored settings and files carried over.
    TTestMainWindow m_main;
};

namespace {

// Ends in a slash, so a file name can be appended directly.
const QString kShipped = QStringLiteral(KX_SOURCE_DIR "/languages/");

// A probe form: one component of each kind, plus texts the engine must leave alone.
class TfrmProbe final : public QDialog
{
public:
    TfrmProbe()
    {
        // The object name is the first half of every key of this form, and the form's own caption
        // is stored as frmProbe.frmProbe.
        setObjectName(QStringLiteral("frmProbe"));
        setWindowTitle(QStringLiteral("Probe"));
        // A caption that is only a dash is neither exported nor translated, even when a language
        // file offers a text for its key.
        named(new QCheckBox(QStringLiteral("-"), this), "cbDash");
        named(new QCheckBox(QStringLiteral("&Check"), this), "cbCheck");
        named(new QLabel(QStringLiteral("Static"), this), "lblStatic");
        lblValue = named(new QLabel(QStringLiteral("0"), this), "lblValue");
        // Without an object name there is no key to write, so this label must not appear in the
        // export.
        new QLabel(QStringLiteral("Unnamed"), this);
        tabs = named(new QTabBar(this), "tabs");
        tabs->addTab(QStringLiteral("One"));
        // An empty tab does get an export line, unlike the empty column header set below.
        tabs->addTab(QString());
        auto* model = new QStandardItemModel(0, 2, this);
        model->setHorizontalHeaderLabels({ QStringLiteral("Col A"), QString() });
        lvProbe = named(new QTreeView(this), "lvProbe");
        lvProbe->setModel(model);
        // Shares the model with lvProbe but hides its header, so no tvHidden line is expected.
        // Because the header texts live in the shared model, a translation wrongly applied here
        // could show up in lvProbe's column.
        auto* tree = named(new QTreeView(this), "tvHidden");
        tree->setModel(model);
        tree->setHeaderHidden(true);
    }
    // Hands the widget back with its own type, so a component can be made, named and stored in one
    // expression. Ownership stays with the parent given to the widget's constructor.
    template <class T> T* named(T* Widget, const char* Name)
    {
        Widget->setObjectName(QString::fromLatin1(Name));
        return Widget;
    }
    // These pointers do not own anything: the widgets are children of the dialog and die with it.
    QLabel* lblValue;
    QTabBar* tabs;
    QTreeView* lvProbe;
};

// Splits at CR LF only and drops empty lines, so the closing line break adds no entry:
// "a=1\r\nb=2\r\n" gives two lines. A file with bare LF would come back as a single line and fail
// the checks made on it.
QStringList linesOf(const QString& Path)
{
    QStringList lines = QString::fromUtf8(ReadFileBytes(Path)).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

} // namespace

// The old data goes before the copies are made, since QFile::copy refuses to overwrite and would
// return false. A failed check here makes Qt Test skip the test function itself.
void TestMultiLang::init()
{
    TKeyStore::Reset();
    QDir(DataFolder()).removeRecursively();
    QDir().mkpath(UserLanguageFolder());
    // The icon file is needed beside the language file because the German menu item is checked for
    // having an icon.
    for (const char* name : { "German.bab", "German.ico" })
        QVERIFY(QFile::copy(kShipped + QLatin1String(name), UserLanguageFolder() + QLatin1String(name)));
}

// Qt Test calls this after a failed test as well. The window is destroyed before the key store is
// reset, so a setting written during its destruction could not reach the next test.
void TestMultiLang::cleanup()
{
    m_main.reset();
    TKeyStore::Reset();
}

// Language files must already be in the user folder when this is called. A form whose texts belong
// in the original-language file must exist before StartLanguage(), which is why componentKinds()
// does the two steps itself.
void TestMultiLang::start()
{
    m_main = NewMainWindow();
    m_main->MultiLang->StartLanguage();
}

// Compares the whole caption, including any ampersand, and returns null when no item matches.
QAction* TestMultiLang::languageItem(const QString& Caption) const
{
    for (QAction* a : m_main->miLanguages->actions()) {
        if (a->text() == Caption)
            return a;
    }
    return nullptr;
}

// Every text of the main window as an export writes it, and the built-in table.
QStringList TestMultiLang::mainWindowTexts() const
{
    TMultiLang& lang = *m_main->MultiLang;
    // The list belongs to the engine and collecting appends to it. Without the clear, a second
    // snapshot would also hold the first one. The window is collected before the table each time,
    // so two snapshots can be compared index by index.
    lang.ExportList.clear();
    lang.CollectComponent(m_main.get(), m_main.get());
    lang.CollectTextTable(GlobalData->BuiltInTexts);
    return lang.ExportList;
}

// Takes raw bytes, so a test can write text that is not valid UTF-8. Adding the path to
// LanguageFiles is what lets SelectLanguage() find the file by its menuname line; no menu item
// appears for it, so such a language must be selected by name.
QString TestMultiLang::writeLanguage(const QString& FileName, const QByteArray& Content) const
{
    const QString path = UserLanguageFolder() + FileName;
    WriteFileBytes(path, Content);
    m_main->MultiLang->LanguageFiles << path; // the menu is built once per run
    return path;
}

void TestMultiLang::originalLanguageFileHoldsEveryForm()
{
    start();
    const QStringList lines = linesOf(UserLanguageFolder() + QStringLiteral("OriginalLanguage.bab"));
    // A lower bound rather than an exact count, so new forms do not break the test. It also
    // guarantees that first() has a line to return.
    QVERIFY(lines.size() > 200);
    QVERIFY2(lines.first().startsWith(QLatin1String("frmMain.")), qPrintable(lines.first()));
    QVERIFY(!lines.join(u'\n').contains(QLatin1String("menuname:")));
    for (const QString& line : lines)
        QVERIFY2(line.contains(u'='), qPrintable(line));

    // The form's own line closes its components.
    int lastMain = -1;
    // The first line was already checked to start with "frmMain.", so lastMain is at least 0 after
    // the loop and safe as an index.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("frmMain.")))
            lastMain = i;
    }
    QCOMPARE(lines[lastMain], QStringLiteral("frmMain.frmMain=Kavorex"));

    // A key is form.component, with a zero-based index added for columns and tabs: frmMain.tab.1
    // is the text that tabText(1) returns.
    for (const char* line :
        { "frmMain.miLibrary=&Library", "frmMain.tbStop=Stop", "frmMain.lv.2=Size", "frmMain.tab.1=&Volume",
            "frmMain.tsGeneral=&General", "frmMain.miLanguages=&Languages", "frmMain.miFProperties=&Properties..",
            "frmTexts.frmTexts=Texts", "frmSearch.cbCase=&Match Case", "frmPrintCover.cbNumber=Numeration" })
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    // The language items themselves stay out of exports.
    QVERIFY(languageItem(QStringLiteral("Deutsch")));
    // An item without an object name would be written with an empty component part, which is the
    // line looked for here.
    QVERIFY(!lines.contains(QStringLiteral("frmMain.=Deutsch")));

    // Every key of the built-in table, in capitals, with its built-in text.
    const QStringList table = TBuiltInTexts::DefaultLines();
    for (int i = 1; i < table.size(); ++i) {
        if (table[i].isEmpty())
            continue;
        // Only the key is put in capitals. The rest is taken from the first equals sign on, so
        // infoCancel=Operation Canceled is expected as INFOCANCEL=Operation Canceled, and an
        // equals sign inside a text does no harm.
        const QString key = table[i].section(u'=', 0, 0);
        QVERIFY2(lines.contains(key.toUpper() + table[i].mid(key.size())), qPrintable(table[i]));
    }
}

void TestMultiLang::shippedGermanTranslatesTheMainWindow()
{
    start();
    // Taken before the switch, this snapshot serves twice: to find texts that stayed English, and
    // to prove that going back restores each one.
    const QStringList english = mainWindowTexts();
    QAction* german = languageItem(QStringLiteral("Deutsch"));
    QVERIFY(german);
    QVERIFY(!german->icon().isNull());
    // Goes through the menu action, so the path from a click to the engine is tested along with
    // the translation.
    german->trigger();

    QCOMPARE(m_main->MultiLang->CurrentLanguageName, QStringLiteral("Deutsch"));
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Bibliothek"));
    QCOMPARE(m_main->Action(QStringLiteral("miTools"))->text(), QStringLiteral("E&xtras"));
    QCOMPARE(m_main->Action(QStringLiteral("miLanguages"))->text(), QStringLiteral("&Sprachen"));
    QCOMPARE(m_main->Action(QStringLiteral("tbStop"))->toolTip(), QStringLiteral("Anhalten"));
    // A key hint shown beside an item survives its translation.
    QCOMPARE(m_main->Action(QStringLiteral("miFProperties"))->text(),
        QStringLiteral("&Eigenschaften..\t")
            + QKeySequence(Qt::ALT | Qt::Key_Return).toString(QKeySequence::NativeText));
    QCOMPARE(m_main->ListModel()->headerData(flcSize, Qt::Horizontal).toString(), QString::fromUtf8("Größe"));
    QCOMPARE(m_main->tab->tabText(1), QString::fromUtf8("&Datenträger"));
    QCOMPARE(GetText(QStringLiteral("infoCancel")), QStringLiteral("Vorgang abgebrochen"));
    QCOMPARE(GetText(QStringLiteral("errAssigned")), QString::fromUtf8("Bereits zugewiesen als \"%s\""));
    // Qt's own buttons speak the language too, and go back with it.
    const auto cancelText
        = [] { return QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(); };
    // Checked first so that a missing Qt translation is reported as a setup problem and not as a
    // wrong button text. The lambda above builds a new button box on each call, because the
    // standard caption has to be looked up under the language in force at that moment.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        QFAIL("Qt's translations are missing: kx_setup.sh installs them");
    QCOMPARE(cancelText(), QStringLiteral("Abbrechen"));
    // Tag columns are captioned in words, in the language: the key stays what is stored.
    m_main->SetTagColumns({ QStringLiteral("DurationSec") });
    // Tag columns follow the fixed ones, so flcCount is the index of the first tag column.
    QCOMPARE(m_main->ListModel()->headerData(flcCount, Qt::Horizontal).toString(), QStringLiteral("Dauer"));
    QCOMPARE(m_main->ListModel()->TagColumns(), QStringList { "DurationSec" });

    // Every text of the window and of the table has its German form.
    const QStringList german_ = mainWindowTexts();
    // The loop below pairs the lists by index, so they must be equally long. The tag column just
    // added must therefore bring no export line of its own.
    QCOMPARE(german_.size(), english.size());
    QStringList untranslated;
    for (int i = 0; i < english.size(); ++i) {
        if (english[i] == german_[i])
            untranslated << english[i];
    }
    // Texts that read the same in German.
    const QStringList same { "frmMain.frmMain=Kavorex", "frmMain.lv.0=Name", "frmMain.tbNew=Neu",
        "frmMain.miTags=&Tags", "frmMain.infovle=&Tags", "frmMain.miFDetails=&Details", "frmMain.pmLVDetails=&Details",
        "frmMain.miFArrangeName=&Name", "frmMain.pmLVArrangeName=&Name", "INFOTAGALBUM=Album", "INFOTAGGENRE=Genre",
        "INFOTAGCOPYRIGHT=Copyright", "INFOTAGENCODERNAME=Encoder", "INFOTAGEMPHASISNAME=Emphasis",
        "INFOTAGTOTALFRAMES=Frames" };
    // An unchanged text passes if it is listed above, is empty, has at most three characters, or
    // consists of nothing but %s placeholders. For "KEY=%s %s", removing the placeholders leaves
    // one blank, which trims to nothing. A longer text that reads the same in both languages needs
    // an entry in the list.
    for (const QString& line : untranslated)
        QVERIFY2(same.contains(line) || line.endsWith(u'=') || line.section(u'=', 1).trimmed().size() <= 3
                || (line.contains(QLatin1String("%s"))
                    && line.section(u'=', 1).remove(QLatin1String("%s")).trimmed().isEmpty()),
            qPrintable(line));

    // Every form, including those made only when needed, has a line in the shipped file.
    QStringList shipped;
    for (const QString& line : linesOf(kShipped + QStringLiteral("German.bab")))
        shipped << line.section(u'=', 0, 0);
    // Compares keys only, with exact case, and says nothing about the texts. A component added to
    // any exported form fails here until the German file has a line for it.
    for (const QString& line : linesOf(UserLanguageFolder() + QStringLiteral("OriginalLanguage.bab")))
        QVERIFY2(shipped.contains(line.section(u'=', 0, 0)), qPrintable(line));

    m_main->Action(QStringLiteral("miLoadOriginalLanguage"))->trigger();
    // The original-language file has no menuname line, so its file name serves as the language
    // name.
    QCOMPARE(m_main->MultiLang->CurrentLanguageName, QStringLiteral("OriginalLanguage.bab"));
    // Equality with the first snapshot shows that no German text is left behind in the window or
    // in the table.
    QCOMPARE(mainWindowTexts(), english);
    QCOMPARE(GetText(QStringLiteral("infoCancel")), QStringLiteral("Operation Canceled"));
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    QCOMPARE(m_main->ListModel()->headerData(flcCount, Qt::Horizontal).toString(), QStringLiteral("Duration"));
}

// The bars, the information panel and the dates show values in texts of the language: a
// switch writes them again, and dates take the language's month names in the system's format.
void TestMultiLang::shownTextsFollowTheLanguage()
{
    start();
    auto disc = std::make_unique<TLibFolder>();
    disc->Name = QStringLiteral("Disc");
    disc->Location = QStringLiteral("Shelf");
    // The tree takes the folder over; the returned node is the way to reach it afterwards.
    TLibNode* volume = AddFolderNode(&GlobalData->VolumeTree, nullptr, std::move(disc));
    const QDate march5(2024, 3, 5);
    volume->Folder()->Add(
        TLibFolderItem::NewFile(QStringLiteral("a.txt"), 10, FromQDateTime(QDateTime(march5, QTime(0, 0), Qt::UTC))));
    GlobalData->BeginAction(QStringLiteral("Adding"), 0);
    GlobalData->EndAction(QStringLiteral("Added"));
    m_main->SelectNode(volume);
    // The volume is selected first, which fills the list, and then its only row, so that the
    // information panel has something to show.
    m_main->lv->selectionModel()->setCurrentIndex(
        m_main->ListModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Reads the six texts afresh on each call. Nothing is selected again between the calls, so the
    // language switch alone has to rewrite them: the words change while values such as 1 and Shelf
    // stay.
    const auto shown = [this] {
        return QStringList { m_main->PanelText(QStringLiteral("sb"), 0),
            m_main->PanelText(QStringLiteral("sb_tree"), 0), m_main->PanelText(QStringLiteral("sb_colL"), 0),
            m_main->infolblLoc->text(), m_main->infolblCat->text(),
            m_main->ListModel()->index(0, flcDate).data().toString() };
    };
    // main() runs this test in the C locale, whose short date names the month.
    QCOMPARE(
        shown(), QStringList({ "Files: 1", "Volumes: 1", "Items: 0", "Location: Shelf", "Category: ", "5 Mar 2024" }));

    languageItem(QStringLiteral("Deutsch"))->trigger();
    QCOMPARE(TextLocale().language(), QLocale::German);
    QCOMPARE(shown(),
        QStringList({ "Dateien: 1", QString::fromUtf8("Datenträger: 1"), QString::fromUtf8("Einträge: 0"),
            "Standort: Shelf", "Kategorie: ", QString::fromUtf8("5 März 2024") }));

    m_main->Action(QStringLiteral("miLoadOriginalLanguage"))->trigger();
    QCOMPARE(
        shown(), QStringList({ "Files: 1", "Volumes: 1", "Items: 0", "Location: Shelf", "Category: ", "5 Mar 2024" }));
}

void TestMultiLang::helpOpensTheManualTheLanguageNames()
{
    start();
    QTemporaryDir dir;
    const QString manual = dir.filePath(QStringLiteral("hilfe.html"));
    QVERIFY(WriteFileBytes(manual, "<html></html>"));
    // Named relative to the program's folder, as language files name it.
    const QString relative = QDir(TLanguageStore::ProgramFolder()).relativeFilePath(manual);
    // The menuname line gives the name to select by, and the helpfile line gives the manual's
    // path.
    writeLanguage(QStringLiteral("Help.bab"), "menuname:Hilfe\r\nhelpfile:" + relative.toUtf8() + "\r\n");
    TShellScope shell;
    // The new file has no menu item, so it is chosen by its name.
    m_main->MultiLang->SelectLanguage(QStringLiteral("Hilfe"));
    m_main->Action(QStringLiteral("miContents"))->trigger();
    // A language whose manual is gone falls back to the program's own manual.
    QVERIFY(QFile::remove(manual));
    TAskScope ask; // where no manual is installed, the error names the missing page
    m_main->Action(QStringLiteral("miContents"))->trigger();
    // value(0) yields an empty address when nothing was opened, so the check fails instead of
    // reading past the end. The expected path joins folder and relative path without tidying any
    // ".." parts.
    QCOMPARE(shell.Opened.value(0), QUrl::fromLocalFile(TLanguageStore::ProgramFolder() + relative));
    // Two results are right, depending on the machine: the program's manual opens as the second
    // address, or exactly one message is shown.
    if (shell.Opened.size() == 2)
        QCOMPARE(shell.Opened[1], QUrl::fromLocalFile(HelpFileName()));
    else
        QCOMPARE(ask->Asked.size(), 1);
}

void TestMultiLang::formMadeAfterTheSwitchIsTranslated()
{
    start();
    m_main->MultiLang->SelectLanguage(QStringLiteral("Deutsch"));
    // Made after the switch, so this form was not there to be translated when German was selected.
    TfrmSearch search(*GlobalData);
    auto* matchCase = search.findChild<QCheckBox*>(QStringLiteral("cbCase"));
    QCOMPARE(matchCase->text(), QStringLiteral("&Match Case")); // built, not shown yet
    // Showing the form is what brings in the translation; until then it holds the texts it was
    // built with.
    search.show();
    QCOMPARE(matchCase->text(), QString::fromUtf8("&Groß-/Kleinschreibung beachten"));
    QCOMPARE(search.windowTitle(), QStringLiteral("Suchen"));

    // Back to the original language: the open form follows.
    m_main->MultiLang->LoadOriginalLanguage();
    QCOMPARE(matchCase->text(), QStringLiteral("&Match Case"));
}

void TestMultiLang::exportThenReloadChangesNothing()
{
    start();
    m_main->MultiLang->SelectLanguage(QStringLiteral("Deutsch"));
    TAskScope ask;
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.bab"));
    // Queues one answer for the file dialog. Each export uses up one name, and an empty queue acts
    // as a cancelled dialog.
    ask->FileNames.push_back(first);
    m_main->Action(QStringLiteral("miExpLng"))->trigger();
    const QStringList exported = linesOf(first);
    QVERIFY(exported.contains(QStringLiteral("frmMain.miLibrary=&Bibliothek")));
    QVERIFY(exported.contains(QStringLiteral("INFOCANCEL=Vorgang abgebrochen")));

    const QStringList before = mainWindowTexts();
    const QString getTextBefore = GetText(QStringLiteral("confSave"));
    // The export carries no language name, so a menuname line is put in front to make the copy
    // selectable.
    writeLanguage(QStringLiteral("Reload.bab"), "menuname:Reload\r\n" + ReadFileBytes(first));
    m_main->MultiLang->SelectLanguage(QStringLiteral("Reload"));
    QCOMPARE(m_main->MultiLang->CurrentLanguageName, QStringLiteral("Reload"));
    QCOMPARE(mainWindowTexts(), before);
    QCOMPARE(GetText(QStringLiteral("confSave")), getTextBefore);

    const QString second = dir.filePath(QStringLiteral("second.bab"));
    ask->FileNames.push_back(second);
    m_main->Action(QStringLiteral("miExpLng"))->trigger();
    // Compares bytes, not lines, so order, line breaks and encoding must match too. Nothing in an
    // export may depend on its file name or on the name of the current language.
    QCOMPARE(ReadFileBytes(second), ReadFileBytes(first));

    // A cancelled dialog writes nothing; a file that cannot be made is reported.
    m_main->Action(QStringLiteral("miExpLng"))->trigger();
    QVERIFY(ask->Asked.isEmpty());
    // The parent of this path is an ordinary file, so the new file cannot be created on any
    // platform.
    ask->FileNames.push_back(first + QStringLiteral("/inside.bab"));
    m_main->Action(QStringLiteral("miExpLng"))->trigger();
    QCOMPARE(ask->Asked.size(), 1);
    QVERIFY2(ask->Asked.first().contains(QLatin1String("inside.bab")), qPrintable(ask->Asked.first()));
}

// A language file is laid over the texts already in force: a key it lacks keeps the text of the
// language before it, not the built-in one.
void TestMultiLang::damagedFileKeepsWhatItLacks()
{
    start();
    const QString builtInOpen = m_main->Action(QStringLiteral("miOpen"))->text();
    m_main->MultiLang->SelectLanguage(QStringLiteral("Deutsch"));
    const QString germanOpen = m_main->Action(QStringLiteral("miOpen"))->text();
    // If both texts were equal, the later check could not tell a kept German text from a fall back
    // to the built-in one.
    QVERIFY(germanOpen != builtInOpen);
    const QString germanFind = m_main->Action(QStringLiteral("tbFind"))->toolTip();

    // Contains a line without an equals sign, the same key twice in different case, an unknown
    // form, an empty text, an empty key and a tab index that does not exist. None of these may
    // raise a message. Of the two miLibrary lines the first wins, so the menu reads &Archiv and
    // not &Second. miOpen is left out on purpose of the check below.
    writeLanguage(QStringLiteral("Broken.bab"),
        QByteArray("menuname:Kaputt\r\nno equals here\r\n\x00\x01\xff=junk\r\n") + "frmMain.miLibrary=&Archiv\r\n"
            + "FRMMAIN.MILIBRARY=&Second\r\n" + "frmNoSuchForm.lbl=x\r\n" + "frmMain.tbFind=\r\n" + "=no key\r\n"
            + "frmMain.tab.7=no such tab\r\n" + "INFOCANCEL=Abbruch \x96 sofort\r\n");
    TAskScope ask;
    m_main->MultiLang->SelectLanguage(QStringLiteral("Kaputt"));
    QVERIFY(ask->Asked.isEmpty());
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Archiv"));
    QCOMPARE(m_main->Action(QStringLiteral("miOpen"))->text(), germanOpen); // the earlier language stays
    QCOMPARE(m_main->Action(QStringLiteral("tbFind"))->toolTip(), germanFind); // empty text is absent
    // The single byte 0x96 is not valid UTF-8; read as Windows-1252 it is an en dash.
    QCOMPARE(GetText(QStringLiteral("infoCancel")), QString::fromUtf8("Abbruch – sofort")); // Windows-1252

    // A language file that cannot be read any more (far too large): the error is shown, the texts stay.
    {
        QFile file(UserLanguageFolder() + QStringLiteral("Broken.bab"));
        // ReadWrite keeps the existing bytes, so the file grows without losing its start. The
        // enclosing block closes it before the engine opens it again.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(32 * 1024 * 1024));
    }
    m_main->MultiLang->SelectLanguage(QStringLiteral("Kaputt"));
    QCOMPARE(ask->Asked.size(), 1);
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Archiv"));
    QCOMPARE(m_main->MultiLang->CurrentLanguageName, QStringLiteral("Kaputt"));

    m_main->MultiLang->LoadOriginalLanguage();
    // Kaputt never had a text for miOpen, so this shows that going back restores the built-in text
    // of each component and not just those the last file changed.
    QCOMPARE(m_main->Action(QStringLiteral("miOpen"))->text(), builtInOpen);
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Library"));
}

void TestMultiLang::componentKinds()
{
    m_main = NewMainWindow();
    // Must exist before StartLanguage(), or its texts would be missing from the original-language
    // file read below.
    TfrmProbe probe;
    m_main->MultiLang->StartLanguage();
    const QStringList lines = linesOf(UserLanguageFolder() + QStringLiteral("OriginalLanguage.bab"));
    QStringList probeLines;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("frmProbe.")))
            probeLines << line;
    }
    // The exact list also fixes the order, components as created and the form's caption last.
    // Absent are the dash, the unnamed label, the empty second column and the tree with the hidden
    // header.
    QCOMPARE(probeLines,
        QStringList({ "frmProbe.cbCheck=&Check", "frmProbe.lblStatic=Static", "frmProbe.lblValue=0",
            "frmProbe.tabs.0=One", "frmProbe.tabs.1=", "frmProbe.lvProbe.0=Col A", "frmProbe.frmProbe=Probe" }));

    probe.lblValue->setText(QStringLiteral("12 files")); // the form's code shows a value
    // Offers a text even for the components that must stay as they are, so an unchanged caption
    // proves the engine passed it over.
    writeLanguage(QStringLiteral("Probe.bab"),
        "menuname:Probe\r\nfrmProbe.cbDash=Strich\r\nfrmProbe.cbCheck=&Pruefen\r\nfrmProbe.lblStatic=Fest\r\n"
        "frmProbe.lblValue=Null\r\nfrmProbe.tabs.0=Eins\r\nfrmProbe.tabs.1=Zwei\r\nfrmProbe.lvProbe.0=Spalte A\r\n"
        "frmProbe.lvProbe.1=Spalte B\r\nfrmProbe.tvHidden.0=Versteckt\r\nfrmProbe.frmProbe=Sonde\r\n");
    m_main->MultiLang->SelectLanguage(QStringLiteral("Probe"));
    QCOMPARE(probe.windowTitle(), QStringLiteral("Sonde"));
    QCOMPARE(probe.findChild<QCheckBox*>(QStringLiteral("cbDash"))->text(), QStringLiteral("-"));
    QCOMPARE(probe.findChild<QCheckBox*>(QStringLiteral("cbCheck"))->text(), QStringLiteral("&Pruefen"));
    QCOMPARE(probe.findChild<QLabel*>(QStringLiteral("lblStatic"))->text(), QStringLiteral("Fest"));
    // The label no longer shows the text it had when the original file was written, so the engine
    // treats it as a value and does not replace it with Null.
    QCOMPARE(probe.lblValue->text(), QStringLiteral("12 files"));
    QCOMPARE(probe.tabs->tabText(0), QStringLiteral("Eins"));
    QCOMPARE(probe.tabs->tabText(1), QString()); // an empty tab is exported, never translated
    QCOMPARE(probe.lvProbe->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Spalte A"));
    QCOMPARE(probe.lvProbe->model()->headerData(1, Qt::Horizontal).toString(), QString());
}

void TestMultiLang::savedLanguageIsSelectedAtStart()
{
    start();
    // The ampersand is ignored when the language is looked up, yet the name is kept and stored
    // exactly as given.
    m_main->MultiLang->SelectLanguage(QStringLiteral("&Deutsch"));
    QCOMPARE(GlobalData->LanguageName, QStringLiteral("&Deutsch"));
    m_main->SaveSettings();
    m_main.reset();
    // Read after the window is gone, so the value can only come from the store.
    QCOMPARE(ReadRegValue(SettingsRoot + QStringLiteral("View"), QStringLiteral("Language"), QString()),
        QStringLiteral("&Deutsch"));

    start();
    // The stored name alone brings German back; nothing in this second run selects it.
    QCOMPARE(m_main->MultiLang->CurrentLanguageName, QStringLiteral("&Deutsch"));
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Bibliothek"));
    // The original file was still written from the built-in texts.
    QVERIFY(linesOf(UserLanguageFolder() + QStringLiteral("OriginalLanguage.bab"))
                .contains(QStringLiteral("frmMain.miLibrary=&Library")));

    // Saved as the original-language file: no menu line carries that name, the built-in texts stay.
    m_main->MultiLang->LoadOriginalLanguage();
    m_main->SaveSettings();
    m_main.reset();
    start();
    // The stored name matches no language, so none counts as selected and the name stays empty.
    QCOMPARE(m_main->MultiLang->CurrentLanguageName, QString());
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Library"));
}

void TestMultiLang::unwritableOriginalFileIsSilent()
{
    // A folder in the way of the original-language file: it cannot be written.
    QVERIFY(QDir().mkpath(UserLanguageFolder() + QStringLiteral("OriginalLanguage.bab")));
    // Has to be in place before start(), because the failing write happens during the start.
    TAskScope ask;
    start();
    QVERIFY(ask->Asked.isEmpty());
    QCOMPARE(GetText(QStringLiteral("infoCancel")), QStringLiteral("Operation Canceled"));
    m_main->MultiLang->SelectLanguage(QStringLiteral("Deutsch"));
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Bibliothek"));
    // Going back works although no original-language file could be written, so the built-in texts
    // must not depend on reading that file.
    m_main->MultiLang->LoadOriginalLanguage();
    QVERIFY(ask->Asked.isEmpty());
    QCOMPARE(m_main->Action(QStringLiteral("miLibrary"))->text(), QStringLiteral("&Library"));
    QCOMPARE(GetText(QStringLiteral("infoCancel")), QStringLiteral("Operation Canceled"));
}

int main(int argc, char* argv[])
{
    // Dates are checked in a locale whose short format writes month names, whatever the machine's.
    qputenv("LC_ALL", "C.UTF-8");
    // Created after the locale variable is set, since the locale is taken from the environment.
    // The test object is declared later and so is destroyed first, while the application still
    // exists.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMultiLang test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kx_gui_MultiLang.moc"
