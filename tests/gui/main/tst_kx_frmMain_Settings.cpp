// tst_kx_frmMain_Settings.cpp: settings and layout through the key store across restarts, the recent
// list, window placements and the favorites menu, driven through the main window offscreen
#include "gui/main/kx_frmMain.h"
#include "gui/settings/kx_frmTextEdit.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "kx_testMainWindow.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

const QString kDefaults = SettingsRoot + QStringLiteral("Defaults");

// How a value must be stored. kBool and kInt are both held as qint64; a kBool is further limited
// to 0 and 1.
enum TKind { kBool, kInt, kString };

// The whole stored table, as the program's users and other versions know it.
struct TStoredValue
{
    // Joined straight to SettingsRoot, so it has no leading backslash; deeper levels are split by
    // backslashes, as in Pos\frmMain\LV\0.
    const char* Key; // below the root; "" for the root
    const char* Name;
    TKind Kind;
};
// firstStartWritesTheWholeTable looks up each row after one start and close. Numbered keys such as
// Ext\0 or LV\0 stand in the table with their first number only, as a sample of their series.
const TStoredValue kTable[] = { { "", "Version", kString }, { "Defaults", "Last Library", kString },
    { "Defaults", "Sort", kBool }, { "Defaults", "Show Icons", kBool }, { "Defaults", "Multi Apps", kBool },
    { "Defaults", "Load Last", kBool }, { "Defaults", "Save settings", kBool }, { "Defaults", "Sizes", kInt },
    { "Defaults", "Disable Controls", kBool }, { "Defaults", "Action End Beep", kBool },
    { "Defaults", "Check Serial", kBool }, { "Defaults", "Favorites File", kString },
    { "Defaults", "Tags File", kString }, { "Defaults", "Location File", kString },
    { "Defaults", "Categories File", kString }, { "Defaults", "Images File", kString },
    { "Defaults", "New Line", kString }, { "Defaults", "Add2Globals Tags", kBool },
    { "Defaults", "Add2Globals Locs", kBool }, { "Defaults", "Add2Globals Cats", kBool },
    { "Confirm", "Confirm Delete file", kBool }, { "Confirm", "Confirm Delete folder", kBool },
    { "Confirm", "Confirm Delete volume", kBool }, { "Confirm", "Confirm Delete collection", kBool },
    { "Confirm", "Confirm Replace", kBool }, { "Confirm", "Confirm New", kBool },
    { "Confirm", "Confirm Save changes", kBool }, { "Confirm", "Confirm Exit", kBool },
    { "Confirm", "Confirm Reload", kBool }, { "Confirm", "Confirm Close", kBool }, { "Find", "Locate Main", kBool },
    { "View", "Toolbar", kBool }, { "View", "StatusBar", kBool }, { "View", "Messages", kBool },
    { "View", "InfoBar", kBool }, { "View", "View", kInt }, { "View", "Language", kString },
    { "View", "Auto Resize Columns", kBool }, { "Print", "Zoom", kInt }, { "Print", "Font", kString },
    { "Print", "FontSize", kInt }, { "Print", "FontColor", kInt }, { "Print", "FontCharSet", kInt },
    { "Print", "FontStyle1", kBool }, { "Print", "FontStyle4", kBool }, { "Pos\\frmMain", "NormPosLeft", kInt },
    { "Pos\\frmMain", "TV", kInt }, { "Pos\\frmMain\\Info", "ShowCmd", kInt }, { "Pos\\frmMain\\LV\\0", "Width", kInt },
    { "frmMain", "LVSortIndex", kInt }, { "Ext\\0", "Title", kString } };

// Gives the menu as texts, with "-" for a separator, so that order and separators can be compared
// in one go. From skips leading items: the favorites menu starts with two commands and two
// separators, so 3 begins at the second separator and 4 at the first favorite. A start past the
// end gives an empty list.
QStringList captions(const QMenu* Menu, int From = 0)
{
    QStringList texts;
    const QList<QAction*> items = Menu->actions();
    for (qsizetype i = From; i < items.size(); ++i)
        texts << (items[i]->isSeparator() ? QStringLiteral("-") : items[i]->text());
    return texts;
}

// Runs Step on the modal dialog that the next call opens.
void onModal(std::function<void(QWidget*)> Step)
{
    // The opening call blocks in the dialog's own event loop, so the step is queued beforehand and
    // runs once that loop turns. Step must close the dialog, or the opening call doesn't return.
    // Because that call blocks, a Step may capture the test's locals by reference.
    QTimer::singleShot(0, [Step] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        Step(w);
    });
}

} // namespace

// Each test gets its own window over an empty store and its own temporary folder. Most of them
// follow one pattern: change something in GlobalData or the window, go through restart(), and
// check what the new window has read. Tests of odd stored values instead destroy the window, write
// to the store by hand, reset it and start a window on the result.
class TestFrmMainSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartWritesTheWholeTable();
    void everyValueSurvivesARestart();
    void anotherVersionIsWiped();
    void valuesOfTheWrongTypeReadAsDefaults();
    void recentListKeepsTheNewestFive();
    void recentNumbersKeepGaps();
    void saveSettingsOffKeepsOnlyTheLayout();
    void unwritableListAtExit_data();
    void unwritableListAtExit();
    void mainWindowComesBackWhereItWas();
    void rectOnScreens_data();
    void rectOnScreens();
    void favoritesMenu();
    void organizeFavorites();
    void organizingRefusesDoubledLines();
    void organizeRecreatesAMissingFile();
    void openFavorite();
    void manualPicturesAreShipped();

private:
    void restart();
    TTestMainWindow m_window;
    // Holds the libraries and list files a test names; it stays until the next init replaces it,
    // so it outlives the window that cleanup destroys.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// NewTestMainWindow begins with an empty store, so a test that needs stored settings has to write
// them first, usually by calling restart().
void TestFrmMainSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = NewTestMainWindow();
}

// The window goes first. The lists in the data folder would outlive it and show up in the next
// test, so they are removed; a name that was never written does no harm, as QFile::remove then
// just returns false.
void TestFrmMainSettings::cleanup()
{
    m_window.reset();
    for (const char* name : { "Favorites.txt", "Tags.txt", "Locations.txt", "Categories.txt" })
        QFile::remove(DataFolder() + QString::fromLatin1(name));
}

// Closes the window as the user would (no questions: the library is unmodified) and starts a new one.
void TestFrmMainSettings::restart()
{
    QVERIFY(m_window->FormClose());
    m_window.reset();
    TKeyStore::Reset(); // read back from the file, as the next start does
    m_window = NewMainWindow();
}

// Nothing is stored while the first window runs; the table is written when it closes. The check
// therefore needs the restart, after which FirstRun must be off.
void TestFrmMainSettings::firstStartWritesTheWholeTable()
{
    QVERIFY(GlobalData->FirstRun);
    QVERIFY(!RegKeyExists(SettingsRoot + QStringLiteral("Defaults")));
    restart();
    QVERIFY(!GlobalData->FirstRun);
    for (const TStoredValue& v : kTable) {
        const QString key = SettingsRoot + QString::fromLatin1(v.Key);
        // Null when the value is absent, so that is checked before the type, and the type before
        // std::get, which throws on the wrong alternative.
        const TKeyValue* stored = TKeyStore::Instance().Value(key, QString::fromLatin1(v.Name));
        QVERIFY2(stored, v.Name);
        QVERIFY2(v.Kind == kString ? std::holds_alternative<QString>(*stored) : std::holds_alternative<qint64>(*stored),
            v.Name);
        if (v.Kind == kBool)
            QVERIFY2(std::get<qint64>(*stored) == 0 || std::get<qint64>(*stored) == 1, v.Name);
    }
    QCOMPARE(ReadRegValue(SettingsRoot, QStringLiteral("Version"), QString()), QStringLiteral("2.0 (Build: 50)"));
    QCOMPARE(ReadRegValue(kDefaults, QStringLiteral("New Line"), QString()), QStringLiteral(";"));
}

void TestFrmMainSettings::everyValueSurvivesARestart()
{
    TSession& g = *GlobalData;
    // Pointers let one loop clear the switches, and the same order in reread lets a failure name
    // its switch by index: 0 is AlphaSort, 20 is LocateMain. SaveSettingsOnExit is left out on
    // purpose, since with it off none of these would be stored.
    bool* const switches[]
        = { &g.AlphaSort, &g.ShowIcons, &g.MultiApps, &g.LoadLast, &g.DisableControls, &g.ActionEndBeep, &g.CheckSerial,
              &g.AddTagsToGlobals, &g.AddLocationsToGlobals, &g.AddCategoriesToGlobals, &g.ConfirmDeleteFile,
              &g.ConfirmDeleteFolder, &g.ConfirmDeleteVolume, &g.ConfirmDeleteCollection, &g.ConfirmReplace,
              &g.ConfirmNew, &g.ConfirmSaveChanges, &g.ConfirmExit, &g.ConfirmReload, &g.ConfirmClose, &g.LocateMain };
    for (bool* s : switches)
        *s = false;
    g.SizeUnit = 2;
    // No such file is ever created. LoadLast is off as well, so the next start has to bring back
    // the name alone.
    g.Library->FileName = m_dir->filePath(QStringLiteral("last.kxc"));
    g.FavoritesFile = m_dir->filePath(QStringLiteral("f.txt"));
    g.TagsFile = m_dir->filePath(QStringLiteral("t.txt"));
    g.LocationsFile = m_dir->filePath(QStringLiteral("l.txt"));
    g.CategoriesFile = m_dir->filePath(QStringLiteral("c.txt"));
    g.ImagesFile = m_dir->filePath(QStringLiteral("i.ico"));
    g.CommentNewLine = QStringLiteral(" | ");
    g.LanguageName = QStringLiteral("Deutsch");
    g.PrintZoom = 150;
    g.PrintFontName = QStringLiteral("Serif");
    g.PrintFontSize = 11;
    g.PrintFontColor = 0x00ff00;
    g.PrintFontCharset = 1;
    // The alternating pattern would show a shift by one place or a reversed order, which four
    // equal values would hide.
    g.PrintFontStyle = { true, false, true, false };
    // CategoriesFile already names c.txt in the temporary folder, so closing writes the list there
    // and the next start has to find it through the stored path.
    g.Categories.Add(QStringLiteral("Music"));
    // Toggling flips whatever the first start shows, so the checks after the restart expect the
    // opposite of the defaults: the first two and the info bar off, messages and auto resizing on.
    for (const char* item :
        { "miViewToolbar", "miViewStatusbar", "miInfobar", "miViewMessages", "miAutoResizeColumns" })
        m_window->Action(QString::fromLatin1(item))->toggle();
    m_window->tab->setCurrentIndex(2);
    g.Handlers.Handlers(0)->Active = false;
    // Copied before the restart, so the handler can be found again by title in the new session.
    const QString firstHandler = g.Handlers.Handlers(0)->Title;

    restart();
    // Fetched again through GlobalData, because g was bound before the restart; g must not be used
    // from here on.
    TSession& h = *GlobalData;
    bool* const reread[]
        = { &h.AlphaSort, &h.ShowIcons, &h.MultiApps, &h.LoadLast, &h.DisableControls, &h.ActionEndBeep, &h.CheckSerial,
              &h.AddTagsToGlobals, &h.AddLocationsToGlobals, &h.AddCategoriesToGlobals, &h.ConfirmDeleteFile,
              &h.ConfirmDeleteFolder, &h.ConfirmDeleteVolume, &h.ConfirmDeleteCollection, &h.ConfirmReplace,
              &h.ConfirmNew, &h.ConfirmSaveChanges, &h.ConfirmExit, &h.ConfirmReload, &h.ConfirmClose, &h.LocateMain };
    for (size_t i = 0; i < std::size(reread); ++i)
        QVERIFY2(!*reread[i], qPrintable(QString::number(i)));
    QCOMPARE(h.SizeUnit, quint8(2));
    QCOMPARE(h.Library->FileName, m_dir->filePath(QStringLiteral("last.kxc")));
    QCOMPARE(h.FavoritesFile, m_dir->filePath(QStringLiteral("f.txt")));
    QCOMPARE(h.TagsFile, m_dir->filePath(QStringLiteral("t.txt")));
    QCOMPARE(h.LocationsFile, m_dir->filePath(QStringLiteral("l.txt")));
    QCOMPARE(h.CategoriesFile, m_dir->filePath(QStringLiteral("c.txt")));
    QCOMPARE(h.ImagesFile, m_dir->filePath(QStringLiteral("i.ico")));
    QCOMPARE(h.CommentNewLine, QStringLiteral(" | "));
    QCOMPARE(h.LanguageName, QStringLiteral("Deutsch"));
    QCOMPARE(h.PrintZoom, 150);
    QCOMPARE(h.PrintFontName, QStringLiteral("Serif"));
    QCOMPARE(h.PrintFontSize, 11);
    QCOMPARE(h.PrintFontColor, 0x00ff00);
    QCOMPARE(h.PrintFontCharset, 1);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(h.PrintFontStyle, (std::array<bool, 4> { true, false, true, false }));
    // The lists come from the files the settings now name.
    QCOMPARE(h.Categories.ToStringList(), QStringList { QStringLiteral("Music") });
    QVERIFY(!m_window->Action(QStringLiteral("miViewToolbar"))->isChecked());
    QVERIFY(!m_window->Action(QStringLiteral("miViewStatusbar"))->isChecked());
    QVERIFY(!m_window->Action(QStringLiteral("miInfobar"))->isChecked());
    QVERIFY(m_window->Action(QStringLiteral("miViewMessages"))->isChecked());
    QVERIFY(m_window->Action(QStringLiteral("miAutoResizeColumns"))->isChecked());
    QCOMPARE(m_window->tab->currentIndex(), 2);
    QVERIFY(!h.Handlers.Find(firstHandler)->Active);
}

// A store written under another version string is dropped as a whole at the start, not converted.
// The test changes a setting, a handler and the recent list, so that each would be noticed if it
// came through.
void TestFrmMainSettings::anotherVersionIsWiped()
{
    GlobalData->AlphaSort = false;
    GlobalData->Handlers.Handlers(0)->Active = false;
    m_window->AddRecent(m_dir->filePath(QStringLiteral("a.kxc")));
    QVERIFY(m_window->FormClose());
    m_window.reset();
    // Written after the window has closed, because closing stores the current version string and
    // would overwrite this one.
    WriteRegValue(SettingsRoot, QStringLiteral("Version"), QStringLiteral("1.9 (Build: 12)"));
    WriteRegValue(SettingsRoot + QStringLiteral("frmSearch"), QStringLiteral("Other"), 5);
    TKeyStore::Reset();

    m_window = NewMainWindow();
    // The defaults are back, yet this is no first run: the store was there, only its version
    // differed.
    QVERIFY(!GlobalData->FirstRun);
    QVERIFY(GlobalData->AlphaSort);
    QVERIFY(GlobalData->Handlers.Handlers(0)->Active);
    QVERIFY(m_window->RecentFiles().isEmpty());
    // The keys are missing right after the start, so the wipe happens then, and new values are not
    // written before the next close.
    for (const char* key : { "Defaults", "Recent", "Pos", "frmSearch", "Ext" })
        QVERIFY2(!RegKeyExists(SettingsRoot + QString::fromLatin1(key)), key);
}

void TestFrmMainSettings::valuesOfTheWrongTypeReadAsDefaults()
{
    // Leaves a store with the current version string, so the values planted below are read one by
    // one instead of being wiped together. The window is then destroyed so that it can't write
    // over them.
    restart();
    m_window.reset();
    // A text where a number belongs. Taken as a number it would switch sorting off, but the wrong
    // type must give the default, which is on.
    WriteRegValue(kDefaults, QStringLiteral("Sort"), QStringLiteral("0"));
    // The right type but out of range: 7 must fall back to 0. The 9, 99 and -40 below probe a tab
    // index, a sort column and a column width in the same way.
    WriteRegValue(kDefaults, QStringLiteral("Sizes"), 7);
    WriteRegValue(kDefaults, QStringLiteral("Favorites File"), 3);
    WriteRegValue(SettingsRoot + QStringLiteral("View"), QStringLiteral("View"), 9);
    WriteRegValue(SettingsRoot + QStringLiteral("frmMain"), QStringLiteral("LVSortIndex"), 99);
    WriteRegValue(SettingsRoot + QStringLiteral("Pos\\frmMain\\LV\\1"), QStringLiteral("Width"), -40);
    WriteRegValue(SettingsRoot + QStringLiteral("Pos\\frmMain"), QStringLiteral("NormPosRight"), QStringLiteral("x"));
    TKeyStore::Reset();
    m_window = NewMainWindow();
    QVERIFY(GlobalData->AlphaSort);
    QCOMPARE(GlobalData->SizeUnit, quint8(0));
    QCOMPARE(GlobalData->FavoritesFile, DataFolder() + QStringLiteral("Favorites.txt"));
    // For the tab, the sort column and the width a usable range is enough; the test does not fix
    // which value replaces the bad one.
    QVERIFY(m_window->tab->currentIndex() >= 0 && m_window->tab->currentIndex() <= 2);
    QVERIFY(GlobalData->SortColumn < 6);
    QVERIFY(m_window->lv->columnWidth(1) >= 0);
}

void TestFrmMainSettings::recentListKeepsTheNewestFive()
{
    QVERIFY(!m_window->Action(QStringLiteral("miReopen"))->isEnabled());
    QStringList files;
    for (int i = 1; i <= 6; ++i) {
        files << m_dir->filePath(QStringLiteral("lib%1.kxc").arg(i));
        m_window->AddRecent(files.last());
    }
    // After six additions lib1 has dropped out: the list runs lib6, lib5, lib4, lib3, lib2.
    const QStringList newestFirst { files[5], files[4], files[3], files[2], files[1] };
    QCOMPARE(m_window->RecentFiles(), newestFirst);
    QCOMPARE(m_window->miReopen->actions().first()->text(), QStringLiteral("&1 ") + files[5]);
    QVERIFY(m_window->Action(QStringLiteral("miReopen"))->isEnabled());
    // Reopening the third moves it to the top and drops nothing.
    m_window->AddRecent(files[3]);
    // lib4 leaves third place for the top, giving lib4, lib6, lib5, lib3, lib2. An entry already
    // in the list is moved, not doubled, so none is pushed out.
    const QStringList reordered { files[3], files[5], files[4], files[2], files[1] };
    QCOMPARE(m_window->RecentFiles(), reordered);
    QCOMPARE(captions(m_window->miReopen).last(), QStringLiteral("&5 ") + files[1]);
    // Letter case counts: another spelling is another entry.
    m_window->AddRecent(files[3].toUpper());
    QCOMPARE(m_window->RecentFiles().size(), 5);
    // The upper-case path now leads and the original is second. The list was full, so lib2 has
    // dropped off its end.
    QCOMPARE(m_window->RecentFiles().at(1), files[3]);

    const QStringList before = m_window->RecentFiles();
    restart();
    QCOMPARE(m_window->RecentFiles(), before);
    QCOMPARE(m_window->miReopen->actions().at(1)->statusTip(), files[3]);
}

// Stored numbers count from 0 and menu numbers from 1, so the keys 0 and 3 show as 1 and 4 with
// nothing in between. The gap lasts until the next close, which writes the entries as 0 and 1.
void TestFrmMainSettings::recentNumbersKeepGaps()
{
    restart();
    m_window.reset();
    WriteRegValue(SettingsRoot + QStringLiteral("Recent\\0"), QStringLiteral("Filename"), QStringLiteral("/a.kxc"));
    WriteRegValue(SettingsRoot + QStringLiteral("Recent\\3"), QStringLiteral("Filename"), QStringLiteral("/d.kxc"));
    TKeyStore::Reset();
    m_window = NewMainWindow();
    QCOMPARE(captions(m_window->miReopen), (QStringList { "&1 /a.kxc", "&4 /d.kxc" }));
    // Written back in menu order, without the stale numbers.
    restart();
    QCOMPARE(captions(m_window->miReopen), (QStringList { "&1 /a.kxc", "&2 /d.kxc" }));
    QVERIFY(!RegKeyExists(SettingsRoot + QStringLiteral("Recent\\3")));
}

void TestFrmMainSettings::saveSettingsOffKeepsOnlyTheLayout()
{
    restart(); // a store of this version, so the next start reads it
    GlobalData->SaveSettingsOnExit = false;
    GlobalData->ConfirmExit = false;
    m_window->lv->setColumnWidth(2, 177);
    m_window->lvColumnClick(3);
    m_window->AddRecent(QStringLiteral("/x.kxc"));
    restart();
    // Both were stored as true by the first restart. With saving off, the second close leaves
    // those values alone, so neither change comes back.
    QVERIFY(GlobalData->SaveSettingsOnExit);
    QVERIFY(GlobalData->ConfirmExit);
    // Column width, sort column and recent list count as layout and are stored even with saving
    // off.
    QCOMPARE(m_window->lv->columnWidth(2), 177);
    QCOMPARE(GlobalData->SortColumn, quint8(3));
    QCOMPARE(m_window->RecentFiles(), QStringList { QStringLiteral("/x.kxc") });
}

// The answer travels as a plain int, and the test turns it back into a TAskAnswer.
void TestFrmMainSettings::unwritableListAtExit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("close anyway") << int(TAskAnswer::Yes) << true;
    QTest::newRow("stay open") << int(TAskAnswer::No) << false;
}

void TestFrmMainSettings::unwritableListAtExit()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    TAskScope ask;
    ask->Answers.push_back(TAskAnswer(answer));
    // The folder doesn't exist, so saving the tags must fail, while the categories below go to a
    // file that can be written.
    GlobalData->TagsFile = m_dir->filePath(QStringLiteral("no/such/folder/Tags.txt"));
    GlobalData->Tags.Add(QStringLiteral("Artist=Artist"));
    GlobalData->CategoriesFile = m_dir->filePath(QStringLiteral("Categories.txt"));
    GlobalData->Categories.Add(QStringLiteral("Music"));
    m_window->show();
    QCOMPARE(m_window->close(), closes);
    // Two lists are saved but one fails, so there is one question, and it has to name the failing
    // file.
    QCOMPARE(ask->Asked.size(), 1);
    QVERIFY(ask->Asked.first().contains(QStringLiteral("Tags.txt")));
    // What could be written was written.
    QCOMPARE(ReadRegValue(SettingsRoot, QStringLiteral("Version"), QString()), QStringLiteral("2.0 (Build: 50)"));
    QVERIFY(QFile::exists(GlobalData->CategoriesFile));
    // The layout is written only once closing is certain. After "stay open" the key is still
    // missing, although the version and the categories have been stored by then.
    QCOMPARE(RegKeyExists(SettingsRoot + QStringLiteral("Pos\\frmMain\\LV")), closes);
}

void TestFrmMainSettings::mainWindowComesBackWhereItWas()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed relative to the real screen, so the test doesn't depend on the size or origin of the
    // screen it runs on.
    const QRect wanted(screen.left() + 30, screen.top() + 40, 500, 300);
    m_window->setGeometry(wanted);
    restart();
    QCOMPARE(m_window->geometry(), wanted);
    QVERIFY(!m_window->isMaximized());

    // A placement far off every screen comes back on one.
    m_window.reset();
    WriteWindowPlacement(SettingsRoot + QStringLiteral("Pos\\frmMain"),
        TWindowPlacement { 0, TWindowPlacement::ShowMaximized, { -1, -1 }, { -1, -1 }, QRect(9000, 9000, 400, 300) });
    TKeyStore::Reset();
    m_window = NewMainWindow();
    QVERIFY(screen.contains(m_window->geometry()));
    // The move keeps the saved size of 400 by 300. The maximized state comes back beside it and
    // does not replace the normal geometry.
    QCOMPARE(m_window->geometry().size(), QSize(400, 300));
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);

    // One saved at a larger scale fits the screen instead of reaching past it.
    m_window.reset();
    WriteWindowPlacement(SettingsRoot + QStringLiteral("Pos\\frmMain"),
        TWindowPlacement {
            0, TWindowPlacement::ShowNormal, { -1, -1 }, { -1, -1 }, QRect(screen.topLeft(), screen.size() * 2) });
    TKeyStore::Reset();
    m_window = NewMainWindow();
    // The saved rectangle is twice the screen each way and starts at its corner, so cutting it to
    // size leaves exactly the screen: 1600 by 1600 on an 800 by 800 screen becomes 800 by 800.
    QCOMPARE(m_window->geometry(), screen);
}

// The rows show three outcomes. A rectangle whose title bar can still be reached is kept or pushed
// inside, one whose title bar can't be reached is centred on a screen, and one that is too large
// is cut to the screen first.
void TestFrmMainSettings::rectOnScreens_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("expected");
    // Two screens side by side: 0..1919 and 1920..3199.
    QTest::newRow("inside the first") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
    // Spanning two screens is fine: 1800 to 2199 is covered without a gap, so nothing moves.
    QTest::newRow("across both") << QRect(1800, 100, 400, 300) << QRect(1800, 100, 400, 300);
    // 100 of the 400 columns still show, so the window just slides right until its left edge is at
    // 0.
    QTest::newRow("mostly off, title bar still shows: moved in") << QRect(-300, 50, 400, 300) << QRect(0, 50, 400, 300);
    // The second screen ends at 3200 and 1024, so the corner moves to 3200 - 400 = 2800 and 1024 -
    // 300 = 724.
    QTest::newRow("over the right edge: moved in") << QRect(3000, 900, 400, 300) << QRect(2800, 724, 400, 300);
    QTest::newRow("saved at twice the scale") << QRect(0, 0, 3840, 2160) << QRect(0, 0, 1920, 1080);
    // Only the height is too much: it is cut from 1500 to 1024 and the top moves to 0, while left
    // edge and width stay.
    QTest::newRow("taller than the screen it is on") << QRect(2000, 10, 600, 1500) << QRect(2000, 0, 600, 1024);
    // The lower 100 rows are visible, but the title bar is not, so the window is centred on the
    // first screen: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
    QTest::newRow("title bar above every screen") << QRect(100, -200, 400, 300) << QRect(760, 390, 400, 300);
    // Centred on the second screen: 1920 + (1280 - 400) / 2 = 2360 and (1024 - 300) / 2 = 362.
    QTest::newRow("where a removed screen was") << QRect(4000, 200, 400, 300) << QRect(2360, 362, 400, 300);
    QTest::newRow("larger than the screen") << QRect(-5000, 0, 3000, 2000) << QRect(0, 0, 1920, 1080);
}

void TestFrmMainSettings::rectOnScreens()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, expected);
    // Fixed screens are passed in, so the results don't depend on the machine.
    const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };
    QCOMPARE(RectOnScreens(wanted, screens), expected);
}

void TestFrmMainSettings::favoritesMenu()
{
    TAskScope ask;
    // With no favorites: the two commands, then two separators.
    QCOMPARE(captions(m_window->miFavorites), (QStringList { "Add &to Favorites", "&Organize Favorites", "-", "-" }));
    const QString lib = m_dir->filePath(QStringLiteral("music.kxc"));
    GlobalData->Library->FileName = lib;
    // No answer is queued, yet the favorite is added below, so a question without a queued answer
    // counts as agreed to. Tests that need a refusal push one.
    m_window->Action(QStringLiteral("miAddFavorites"))->trigger();
    QCOMPARE(ask->Asked, QStringList { QStringLiteral("Add \"%1\" to favorites?").arg(lib) });
    QCOMPARE(captions(m_window->miFavorites, 3), (QStringList { "-", lib }));
    QCOMPARE(m_window->miFavorites->actions().last()->statusTip(), lib);
    // Written at once.
    QCOMPARE(ReadFileBytes(GlobalData->FavoritesFile), (lib + u'=' + lib + QStringLiteral("\r\n")).toUtf8());

    // Emptied so that the next comparison sees the new message alone.
    ask->Asked.clear();
    m_window->Action(QStringLiteral("miAddFavorites"))->trigger();
    QCOMPARE(ask->Asked, QStringList { QStringLiteral("Already assigned as \"%1\"").arg(lib) });
    QCOMPARE(GlobalData->Favorites.Count(), 1);

    // Cancelling the question adds nothing.
    ask->Asked.clear();
    ask->Answers.push_back(TAskAnswer::Cancel);
    GlobalData->Library->FileName = m_dir->filePath(QStringLiteral("other.kxc"));
    m_window->AddFavorite();
    QCOMPARE(GlobalData->Favorites.Count(), 1);
}

void TestFrmMainSettings::organizeFavorites()
{
    TAskScope ask;
    const QString lib = m_dir->filePath(QStringLiteral("music.kxc"));
    GlobalData->Library->FileName = lib;
    m_window->AddFavorite();
    // Set up before the command is triggered, because the command does not return until the editor
    // has closed.
    onModal([&](QWidget* w) {
        auto* editor = qobject_cast<TfrmTextEdit*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Favorites - ") + GlobalData->FavoritesFile);
        QCOMPARE(editor->Lines(), QStringList { lib + u'=' + lib });
        // Typed out of order and with an empty line, which must not become a favorite.
        editor->Memo->setPlainText(QStringLiteral("zeta=/z.kxc\nMy Music=%1\n\nalpha=/a.kxc\n").arg(lib));
        editor->accept();
    });
    m_window->Action(QStringLiteral("tbOrgFavorites"))->trigger();
    // Alphabetical whatever the typed order; the menu shows the names.
    QCOMPARE(captions(m_window->miFavorites, 3), (QStringList { "-", "alpha", "My Music", "zeta" }));
    QCOMPARE(QString::fromUtf8(ReadFileBytes(GlobalData->FavoritesFile)),
        QStringLiteral("alpha=/a.kxc\r\nMy Music=%1\r\nzeta=/z.kxc\r\n").arg(lib));
    // The path is what counts: the renamed favorite is still the open library.
    m_window->AddFavorite();
    QCOMPARE(ask->Asked.last(), QStringLiteral("Already assigned as \"My Music\""));
}

void TestFrmMainSettings::organizingRefusesDoubledLines()
{
    TAskScope ask;
    GlobalData->Favorites.Add(QStringLiteral("a=/a.kxc"));
    // The list was filled directly, so it is saved here; without the file, organizing would first
    // ask whether to create it and the count of one message would not hold.
    GlobalData->SaveList(GlobalData->Favorites);
    m_window->BuildFavoritesMenu();
    onModal([](QWidget* w) {
        auto* editor = qobject_cast<TfrmTextEdit*>(w);
        // The two lines differ only in letter case and therefore count as doubled, unlike entries
        // of the recent list, where case makes a difference. The whole edit is refused, not just
        // the second line, and the old favorite stays in list and menu.
        editor->Memo->setPlainText(QStringLiteral("b=/b.kxc\nB=/B.kxc"));
        editor->accept();
    });
    m_window->OrganizeFavorites();
    QCOMPARE(GlobalData->Favorites.ToStringList(), QStringList { QStringLiteral("a=/a.kxc") });
    QCOMPARE(ask->Asked.size(), 1);
    QVERIFY(ask->Asked.first().contains(QStringLiteral("B=/B.kxc"), Qt::CaseInsensitive));
    QCOMPARE(captions(m_window->miFavorites, 4), QStringList { QStringLiteral("a") });
}

// The favorites exist in memory but not on disk. Cancelling the question leaves it that way and
// opens no editor, so no modal step is queued for the first call.
void TestFrmMainSettings::organizeRecreatesAMissingFile()
{
    TAskScope ask;
    GlobalData->Favorites.Add(QStringLiteral("a=/a.kxc"));
    QVERIFY(!QFile::exists(GlobalData->FavoritesFile));
    ask->Answers.push_back(TAskAnswer::Cancel);
    m_window->OrganizeFavorites();
    QCOMPARE(ask->Asked, QStringList { QStringLiteral("Create Favorites File?") });
    QVERIFY(!QFile::exists(GlobalData->FavoritesFile));

    // Without a file name the default one in the data folder is taken.
    GlobalData->FavoritesFile.clear();
    QStringList shown;
    onModal([&](QWidget* w) {
        shown = qobject_cast<TfrmTextEdit*>(w)->Lines();
        // Leaving the editor without accepting doesn't undo the new file: it is there afterwards,
        // and the editor had been filled from the list in memory.
        static_cast<QDialog*>(w)->reject();
    });
    m_window->OrganizeFavorites();
    QCOMPARE(GlobalData->FavoritesFile, DataFolder() + QStringLiteral("Favorites.txt"));
    QCOMPARE(shown, QStringList { QStringLiteral("a=/a.kxc") });
    QVERIFY(QFile::exists(GlobalData->FavoritesFile));
}

void TestFrmMainSettings::openFavorite()
{
    TAskScope ask;
    const QString lib = m_dir->filePath(QStringLiteral("one.kxc"));
    // A library with one top folder is saved and then emptied from memory, so the top count tells
    // the states apart: 0 before the favorite is opened, 1 after.
    auto root = std::make_unique<TLibFolder>();
    root->Name = QStringLiteral("DISC");
    // The tree takes over the folder, so its name is set beforehand; root is empty afterwards.
    AddFolderNode(&GlobalData->VolumeTree, nullptr, std::move(root));
    SaveLibrary(*GlobalData->Library, lib, *GlobalData);
    GlobalData->VolumeTree.Clear();
    GlobalData->NewLibrary(false);
    GlobalData->Favorites.Add(QStringLiteral("One=") + lib);
    m_window->BuildFavoritesMenu();

    // Unsaved changes: Cancel keeps the library as it is.
    GlobalData->Library->Modified = true;
    ask->Answers.push_back(TAskAnswer::Cancel);
    m_window->miFavorites->actions().last()->trigger();
    QCOMPARE(ask->Asked, QStringList { QStringLiteral("Save changes?") });
    // Still 0: after Cancel the favorite was not opened.
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 0);

    // No gives up the changes but goes on with the opening, so the same menu item now loads the
    // file.
    ask->Answers.push_back(TAskAnswer::No);
    m_window->miFavorites->actions().last()->trigger();
    QCOMPARE(GlobalData->VolumeTree.TopCount(), 1);
    QCOMPARE(GlobalData->Library->FileName, lib);
    QVERIFY(m_window->RecentFiles().isEmpty()); // a favorite is not a recent library
}

// The manual refers to its pictures by name; each must ship beside it.
void TestFrmMainSettings::manualPicturesAreShipped()
{
    const QString folder = QStringLiteral(KX_SOURCE_DIR "/doc/help/");
    const QString page = QString::fromUtf8(ReadFileBytes(folder + QStringLiteral("index.html")));
    QVERIFY(!page.isEmpty());
    // The group captures what stands between the quotes, so <img src="a.png" gives a.png, which is
    // then looked up relative to the manual's folder.
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    int pictures = 0;
    for (auto it = image.globalMatch(page); it.hasNext(); ++pictures) {
        const QString name = it.next().captured(1);
        QVERIFY2(QFileInfo(folder + name).isFile(), qPrintable(name));
    }
    // Without this the test would also pass if the pattern matched nothing, since the loop would
    // then check no file.
    QVERIFY(pictures > 0);
}

QTEST_MAIN(TestFrmMainSettings)
#include "tst_kx_frmMain_Settings.moc"
