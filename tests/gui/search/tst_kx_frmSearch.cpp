// tst_kx_frmSearch.cpp: the search window: searching, result lists, Locate, sorting, Stop and Esc
#include "gui/search/kx_frmSearch.h"
#include "gui/search/kx_gui_ResultView.h"
#include "gui/search/kx_gui_SearchHost.h"
#include "gui/search/kx_gui_SearchModels.h"
#include "kx_testSearchLibrary.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_Registry.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Records what the window asks of the main window.
class TRecordingHost final : public TSearchHost
{
public:
    // Stays empty in these tests, so the window always sees a main window with no volume selected.
    std::vector<TLibNode*> VolumeSelection;
    TLibNode* SelectedVolume = nullptr;
    TLibFolderItem* SelectedEntry = nullptr;
    TLibNode* SelectedCollection = nullptr;
    // The calls in the order they came. The tests compare the whole list, so an extra call or a
    // changed order fails as well as a missing one.
    QStringList Calls;
    size_t ExportedRows = 0;
    QStringList ExportedNames;

    std::vector<TLibNode*> SelectedVolumeNodes() const override { return VolumeSelection; }
    std::vector<TLibNode*> SelectedCollectionNodes() const override { return {}; }
    // Clearing the entry makes the order matter: a window that selected the entry first and the
    // node second would end with no entry selected.
    void SelectVolumeNode(TLibNode* Node) override
    {
        SelectedVolume = Node;
        SelectedEntry = nullptr; // a new folder in the file list, nothing selected in it
        Calls << "node";
    }
    void SelectFileListEntry(TLibFolderItem* Entry) override
    {
        SelectedEntry = Entry;
        Calls << "entry";
    }
    void SelectCollectionNode(TLibNode* Node) override
    {
        SelectedCollection = Node;
        Calls << "collection";
    }
    void ShowEntryProperties(bool FolderEntry) override
    {
        Calls << (FolderEntry ? "folder properties" : "file properties");
    }
    void ShowCollectionProperties() override { Calls << "collection properties"; }
    // Names are copied as strings, so they can be compared after the list is sorted again. Each
    // export replaces the record of the one before.
    void ExportSearchResults(const std::vector<TSearchRow>& Rows) override
    {
        ExportedRows = Rows.size();
        ExportedNames.clear();
        for (const TSearchRow& row : Rows)
            ExportedNames << row.Entry->Name().toString();
        Calls << "export";
    }
    void ActivateMain() override { Calls << "activate"; }
    void ShowHelp() override { Calls << "help"; }
    QIcon FileImage(int) const override { return {}; }
    QIcon CollectionImage(int) const override { return {}; }
};

// Reads the display texts through the model, top row first, so columns hidden in the view can be
// read too.
QStringList column(const TResultView* List, int Column)
{
    QStringList texts;
    for (int r = 0; r < List->model()->rowCount(); ++r)
        texts << List->model()->index(r, Column).data().toString();
    return texts;
}

} // namespace

class TestFrmSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TSession> m_data;
    // Gives the tests their library: the volumes CD1 and Backup with the entries the expected
    // lists below are taken from.
    std::unique_ptr<TTestSearchLibrary> m_lib;
    std::unique_ptr<TfrmSearch> m_form;
    // Reset by assignment in init() and never recreated, so the address handed to SetHost() stays
    // valid for the life of the form.
    TRecordingHost m_host;

    // Looks widgets up by object name and gives null when there is none. The tests use the result
    // unchecked, so renaming a widget in the form means changing its name here too.
    template <typename T> T* child(const char* Name) { return m_form->findChild<T*>(QLatin1String(Name)); }
    // The search runs inside the click, so the lists are complete when this returns and can be
    // compared at once.
    void find(const QString& Name)
    {
        child<QLineEdit>("edSearch")->setText(Name);
        QTest::mouseClick(child<QToolButton>("tbFind"), Qt::LeftButton);
    }
    // The focus is part of the selection: pmiLocateClick() takes no argument and serves both "slv"
    // and "lvCol", so the list meant has to be the focused one. An index of -1 from a failed
    // lookup would select nothing.
    void selectRow(const char* List, int Row)
    {
        TResultView* view = child<TResultView>(List);
        view->setFocus();
        view->selectionModel()->select(
            view->model()->index(Row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    void init()
    {
        // The session comes first because the form is built on *GlobalData, and the library is
        // filled before the form opens. cleanup() goes the other way round.
        m_data = std::make_unique<TSession>();
        m_lib = std::make_unique<TTestSearchLibrary>();
        m_host = TRecordingHost();
        m_form = std::make_unique<TfrmSearch>(*GlobalData);
        m_form->SetHost(&m_host);
        m_form->ShowFind();
        // Clicks and keys need a window that is really on screen, and focus changes depend on it
        // as well.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup()
    {
        m_form.reset();
        m_lib.reset();
        m_data.reset();
    }

    void searchFillsListAndStatusBars()
    {
        TResultView* slv = child<TResultView>("slv");
        // Attached before the search so that it checks the model's signals and indexes while the
        // rows arrive, not just the finished list.
        QAbstractItemModelTester tester(slv->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        find("mp3");
        // Matching ignores case: "mp3" also finds "A.MP3" and "a.Mp3". The rows stand in the order
        // found, not sorted.
        QCOMPARE(column(slv, 0), QStringList({ "a.mp3", "b.mp3", "A.MP3", "a.Mp3" }));
        QCOMPARE(slv->model()->columnCount(), 12); // the last, the duplicate group, is hidden here
        const QAbstractItemModel* m = slv->model();
        QCOMPARE(m->index(1, 2).data().toString(), "CD1"); // volume
        QCOMPARE(m->index(1, 3).data().toString(), "CD1\\Music\\"); // path
        // Sizes are shown with their thousands set apart by a space, so 2049 reads "2 049".
        QCOMPARE(m->index(1, 4).data().toString(), "2 049"); // size
        QCOMPARE(m->index(1, 6).data().toString(), "Music, old"); // own category only
        QCOMPARE(m->index(0, 6).data().toString(), QString());
        QCOMPARE(m->index(1, 9).data().toString(), "CD1\\Music\\b.mp3"); // full file name
        QCOMPARE(m->index(3, 10).data().toString(), "Cellar"); // location
        // The role holds a combination of flags; masking with AlignRight tests that one and leaves
        // the vertical alignment open.
        QCOMPARE(m->index(1, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
        QCOMPARE(m_form->PanelText("sb", 0), "Volumes: 2");
        QCOMPARE(m_form->PanelText("sb", 2), "Files: 4");
        QCOMPARE(m_form->PanelText("sb", 3), "Collections: 2");
        QCOMPARE(m_form->PanelText("sb_main", 0), "Results: 4");
        QCOMPARE(column(child<TResultView>("lvCol"), 0), QStringList({ "Backup", "Backup" }));
        // Stopped is true whenever no search runs, and the two buttons follow it: Find enabled,
        // Stop disabled.
        QVERIFY(GlobalData->Stopped);
        QVERIFY(!child<QToolButton>("tbStop")->isEnabled());
        QVERIFY(child<QToolButton>("tbFind")->isEnabled());

        // Enter in a field runs the search too; the Anywhere page decides the rule.
        child<QTabWidget>("pcFind")->setCurrentIndex(TfrmSearch::tsAnywhere);
        // None of the four names contains "cellar". They are found through another text, such as
        // the location "Cellar" checked above for a.Mp3.
        child<QLineEdit>("edAny")->setText("cellar");
        QTest::keyClick(child<QLineEdit>("edAny"), Qt::Key_Return);
        QCOMPARE(column(slv, 0), QStringList({ "A.MP3", "music", "sub", "a.Mp3" }));
        QCOMPARE(child<QLineEdit>("edSearch")->text(), "mp3"); // the general fields keep their texts
    }

    void locateAndProperties()
    {
        find("a");
        TResultView* slv = child<TResultView>("slv");
        // indexOf() compares with case, which picks "a.Mp3" out from "a.mp3" and "A.MP3". The row
        // number is used again further down and holds because the list is neither searched nor
        // sorted in between.
        const int sub = int(column(slv, 0).indexOf("a.Mp3"));
        selectRow("slv", sub);
        m_form->pmiLocateClick();
        // A file is located in two steps, first the folder node that holds it, then the entry
        // itself. The main window is brought forward last.
        QCOMPARE(m_host.SelectedVolume, m_lib->Sub);
        QCOMPARE(m_host.SelectedEntry, TTestSearchLibrary::Entry("Backup\\sub\\a.Mp3"));
        QCOMPARE(m_host.Calls, QStringList({ "node", "entry", "activate" }));

        // A folder entry selects its own node, not its parent's; Enter in the list is Locate.
        m_host.Calls.clear();
        // With this option off the main window isn't brought forward, so "activate" is missing
        // from the calls from here on.
        GlobalData->LocateMain = false;
        selectRow("slv", int(column(slv, 0).indexOf("pack.zip")));
        QTest::keyClick(slv, Qt::Key_Return);
        QCOMPARE(m_host.SelectedVolume, m_lib->Pack);
        QCOMPARE(m_host.Calls, QStringList({ "node" }));

        m_host.Calls.clear();
        selectRow("slv", sub);
        // Alt+Enter shows the properties of what the main window has selected, so the file is
        // located first and the properties call comes last.
        QTest::keyClick(slv, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(m_host.Calls, QStringList({ "node", "entry", "file properties" }));

        // The collections list locates its node.
        m_host.Calls.clear();
        selectRow("lvCol", 0);
        m_form->pmiLocateClick();
        QCOMPARE(m_host.SelectedCollection, m_lib->BackupLink);
        QCOMPARE(m_host.Calls, QStringList({ "collection" }));

        // Nothing selected: nothing happens.
        m_host.Calls.clear();
        // The focus goes back to the results, since the collections list still has the row
        // selected above and would be located instead.
        slv->setFocus();
        slv->clearSelection();
        m_form->pmiLocateClick();
        m_form->pmiPropertiesClick();
        QVERIFY(m_host.Calls.isEmpty());
    }

    void duplicatesListAndSorting()
    {
        child<QCheckBox>("cbDup")->setChecked(true);
        QVERIFY(child<QToolButton>("tbDuplicates")->isChecked()); // the mirror follows
        // An empty name matches every entry, which gives the duplicates list all the library's
        // names to group.
        find("");
        TResultView* dup = child<TResultView>("slvdup");
        QVERIFY(dup->isVisible());
        QVERIFY(!child<TResultView>("slv")->isVisible());
        // The copies of one file stand together: by name, then by volume and path, and every
        // second group is shaded.
        QCOMPARE(column(dup, 0), QStringList({ "A.MP3", "a.Mp3", "a.mp3", "music", "Music" }));
        // Names that differ only in case form one group. Inside it Backup comes before CD1, so the
        // two Backup copies precede the one on CD1.
        QCOMPARE(column(dup, 2), QStringList({ "Backup", "Backup", "CD1", "Backup", "CD1" }));
        // Each row carries the size of its group: three copies of a.mp3 and two of music make the
        // five rows.
        QCOMPARE(column(dup, 8), QStringList({ "3", "3", "3", "2", "2" }));
        QList<bool> shaded;
        // A row counts as shaded when the model gives any background at all, so the test doesn't
        // depend on the colour.
        for (int r = 0; r < dup->model()->rowCount(); ++r)
            shaded << dup->model()->index(r, 0).data(Qt::BackgroundRole).isValid();
        QCOMPARE(shaded, QList<bool>({ false, false, false, true, true }));
        // Each group also has a number of its own; the plain list has no groups to show.
        const QStringList groups = column(dup, TSearchResultModel::colGroup);
        // Only the set of numbers is fixed, not which group gets which. The checks below therefore
        // compare rows with each other: 0 to 2 share one number, 3 and 4 the other.
        QCOMPARE(QSet<QString>(groups.begin(), groups.end()), QSet<QString>({ "1", "2" }));
        QCOMPARE(groups[1], groups[0]);
        QCOMPARE(groups[2], groups[0]);
        QCOMPARE(groups[4], groups[3]);
        QVERIFY(groups[3] != groups[0]);
        QVERIFY(child<TResultView>("slv")->header()->isSectionHidden(TSearchResultModel::colGroup));
        QCOMPARE(m_form->PanelText("sb_main", 0), "Results: 5");

        // A header click sorts (texts with case, byte order); the second click reverses.
        QHeaderView* header = dup->header();
        // The point lies 5 pixels inside the first section. In byte order capitals come before
        // small letters, so "Music" stands before "a.Mp3", and "a.Mp3" before "a.mp3" because M
        // precedes m.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(column(dup, 0), QStringList({ "A.MP3", "Music", "a.Mp3", "a.mp3", "music" }));
        // Same column as the click before, so the direction turns and the list is the exact mirror
        // of the one above.
        m_form->slvColumnClick(dup, 0);
        QCOMPARE(column(dup, 0), QStringList({ "music", "a.mp3", "a.Mp3", "Music", "A.MP3" }));
        // A new column starts ascending again. Sorted as texts, "2 048" and "4 096" would come
        // before "512" and "7".
        m_form->slvColumnClick(dup, 4); // sizes as numbers: 7 < 512 < 2048 < 4096 (folder 0 first)
        QCOMPARE(column(dup, 0), QStringList({ "Music", "music", "a.Mp3", "a.mp3", "A.MP3" }));

        // Export hands over every entry found, not only the duplicates.
        QTest::mouseClick(child<QToolButton>("tbExport"), Qt::LeftButton);
        // The empty search found 16 entries, of which the duplicates list shows only five.
        QCOMPARE(m_host.ExportedRows, size_t(16));
    }

    void exportTakesTheListAsSorted()
    {
        find("mp3");
        TResultView* list = child<TResultView>("slv");
        QTest::mouseClick(child<QToolButton>("tbExport"), Qt::LeftButton);
        // The first export keeps the order found, for comparison with the sorted one.
        const QStringList found = m_host.ExportedNames;
        m_form->slvColumnClick(list, 4); // by size
        // Makes sure sorting by size really changes the order. Otherwise the last comparison would
        // pass even if the export ignored the sorting.
        QVERIFY(column(list, 0) != found);
        QTest::mouseClick(child<QToolButton>("tbExport"), Qt::LeftButton);
        QCOMPARE(m_host.ExportedNames, column(list, 0));
    }

    void stopAndEsc()
    {
        // Catches the message shown after a stopped search, which would otherwise wait for a
        // click.
        TAskScope ask;
        // Stop is clicked while the search lets events run, once it has shown where it is.
        QTimer stopper;
        // The search runs in this same thread, inside find(), so the timer gets its turn only when
        // the search lets events run. The lambda refers to the local timer, which outlives the
        // search.
        connect(&stopper, &QTimer::timeout, m_form.get(), [this, &stopper] {
            // The timer keeps firing until the status text shows that the search is under way;
            // before that the button states below aren't settled.
            if (!m_form->PanelText("sb_main", 0).startsWith("Searching.. "))
                return;
            // Stopped before the click, so the timer can't fire again and press Stop twice if
            // events run meanwhile.
            stopper.stop();
            QVERIFY(!child<QToolButton>("tbFind")->isEnabled()); // no second search
            QVERIFY(!GlobalData->Stopped);
            QTest::mouseClick(child<QToolButton>("tbStop"), Qt::LeftButton);
        });
        stopper.start(0);
        find("");
        QCOMPARE(ask->Asked, QStringList({ "Operation Canceled" }));
        const int found = child<TResultView>("slv")->model()->rowCount();
        // The search got somewhere but not to the end: the full result of an empty name is 16
        // entries.
        QVERIFY(found >= 1 && found < 16);
        QCOMPARE(m_form->PanelText("sb_main", 0), QStringLiteral("Results: %1").arg(found));
        QVERIFY(GlobalData->Stopped);
        QVERIFY(child<QToolButton>("tbFind")->isEnabled());

        QTest::keyClick(m_form.get(), Qt::Key_Escape); // idle: Esc hides
        QVERIFY(!m_form->isVisible());
    }

    void declinedReplacementKeepsEverything()
    {
        // A first search without replacement fills the status bars, so there are old texts to
        // keep.
        find("mp3");
        TAskScope ask;
        ask->Answers.push_back(TAskAnswer::No);
        child<QCheckBox>("cbrepcat")->setChecked(true);
        find("a.mp3");
        QCOMPARE(ask->Asked, QStringList({ "Replace found items?" }));
        QCOMPARE(child<TResultView>("slv")->model()->rowCount(), 0);
        QCOMPARE(m_form->PanelText("sb_main", 0), "Results: 4"); // the status bars keep their texts
        // Read from the library, not from the list: the declined replacement left the entry's
        // category as it was and the library unmodified.
        QCOMPARE(TTestSearchLibrary::Entry("CD1\\Music\\b.mp3")->Category(), "Music, old");
        QVERIFY(!GlobalData->Library->Modified);
    }

    void replacedTextsShowAsFound()
    {
        // The full list shows the texts from before the replacement, the duplicates list the
        // new ones: its rows come after the entries' own rows were replaced.
        TAskScope ask;
        // Has to be queued before find(), because the question comes up during the search.
        ask->Answers.push_back(TAskAnswer::Yes);
        // With duplicates on, one search fills both lists, and the two can be compared for the
        // same replacement.
        child<QCheckBox>("cbDup")->setChecked(true);
        child<QCheckBox>("cbrepcat")->setChecked(true);
        child<QComboBox>("edrepCat")->setEditText("Sorted");
        find("mp3");
        TResultView* slv = child<TResultView>("slv");
        QCOMPARE(column(slv, 0), QStringList({ "a.mp3", "b.mp3", "A.MP3", "a.Mp3" }));
        QCOMPARE(column(slv, 6), QStringList({ "", "Music, old", "", "" }));
        // Three rows although four files were found: b.mp3 has no copy and so isn't among the
        // duplicates.
        QCOMPARE(column(child<TResultView>("slvdup"), 6), QStringList({ "Sorted", "Sorted", "Sorted" }));
        QCOMPARE(TTestSearchLibrary::Entry("CD1\\Music\\b.mp3")->Category(), "Sorted");
    }

    void savedSearchSetsControls()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("s.KXS");
        // edSize is enabled only while cbSize is checked, so its state below tells whether the
        // check box was cleared and set again.
        child<QCheckBox>("cbSize")->setChecked(true);
        child<QSpinBox>("edSize")->setValue(42);
        child<QLineEdit>("edSearch")->setText("song");
        child<QLineEdit>("edVol")->setText("CD1");
        QVERIFY(m_form->SaveSearch(name));
        // Clears the fields, so the values compared after loading can only have come from the
        // saved search.
        m_form->tbNewClick();
        QVERIFY(!child<QSpinBox>("edSize")->isEnabled());
        QVERIFY(m_form->LoadSearch(name));
        QVERIFY(child<QSpinBox>("edSize")->isEnabled());
        QCOMPARE(child<QSpinBox>("edSize")->value(), 42);
        QCOMPARE(child<QLineEdit>("edSearch")->text(), "song");
        QCOMPARE(child<QLineEdit>("edVol")->text(), QString()); // never saved
        // A file that doesn't exist makes LoadSearch() return false.
        QVERIFY(!m_form->LoadSearch(dir.filePath("missing.KXS")));
    }

    void layoutIsStoredOnClose()
    {
        // Closing stores the column width and a newly made window reads it back. The first window
        // still exists, so the width must be stored on closing and not on destruction.
        child<TResultView>("slvdup")->setColumnWidth(3, 123);
        m_form->close();
        TfrmSearch other(*GlobalData);
        other.show();
        QCOMPARE(other.findChild<TResultView*>("slvdup")->columnWidth(3), 123);
    }

    // Hidden with Esc or closed, the window comes back as the user left it.
    void placementIsKept_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("hidden with Esc") << true;
        QTest::newRow("closed") << false;
    }
    void placementIsKept()
    {
        QFETCH(bool, esc);
        // Taken from the screen's available area, so the window lies clear of panels and the
        // system has no reason to move it.
        const QRect wanted(m_form->screen()->availableGeometry().topLeft() + QPoint(10, 20), QSize(610, 430));
        m_form->setGeometry(wanted);
        if (esc)
            QTest::keyClick(m_form.get(), Qt::Key_Escape);
        else
            m_form->close();
        QVERIFY(!m_form->isVisible());
        // Destroyed before the second window is made, so the geometry can come only from what was
        // stored.
        m_form.reset();
        TfrmSearch other(*GlobalData);
        other.show();
        QCOMPARE(other.geometry(), wanted);
    }

    // At its first show every tool button is on the tool bar, none behind its overflow arrow.
    void firstShowHasTheWholeToolBar()
    {
        // The old window goes before its stored position is deleted, so nothing it stores on its
        // way out can bring the key back. The next window then opens with its default size.
        m_form.reset();
        DeleteRegKey(SettingsRoot + QStringLiteral("Pos\\frmSearch"));
        TfrmSearch fresh(*GlobalData);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        auto* bar = fresh.findChild<QToolBar*>(QStringLiteral("tb"));
        QVERIFY(bar);
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            // This is the name Qt gives its own overflow button, which is a child of the tool bar
            // like the others and must be the one that stays hidden. Buttons without a name are
            // skipped, since they can't be told apart in a report.
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                QVERIFY2(!button->isVisible(), "the tool bar overflows");
            else if (!button->objectName().isEmpty())
                QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
        }
    }

    // Rows point at entries, so any entry leaving the library drops them.
    void deletedEntriesLeaveTheLists_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("folder node deleted") << "node";
        QTest::newRow("file entry deleted") << "delete";
        QTest::newRow("file entry extracted") << "extract";
    }
    void deletedEntriesLeaveTheLists()
    {
        QFETCH(QString, change);
        find("mp3");
        // The lists must hold rows first, or finding them empty at the end would prove nothing.
        QVERIFY(child<TResultView>("slv")->model()->rowCount() > 0);
        TLibFolderItem* entry = TTestSearchLibrary::Entry(QStringLiteral("CD1\\Music\\a.mp3"));
        QVERIFY(entry);
        // The folder deleted here lies in Backup while other rows belong to CD1. In all three
        // cases the entry isn't used again after the change.
        if (change == u"node")
            m_lib->Sub->Delete();
        else if (change == u"delete")
            entry->Parent->Delete(entry);
        else
            QVERIFY(entry->Parent->Extract(entry));
        // All rows go, not only those of the entry that left: four files were found and none
        // stays, and the collections are dropped with them.
        QCOMPARE(child<TResultView>("slv")->model()->rowCount(), 0);
        QCOMPARE(child<TResultView>("lvCol")->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestFrmSearch)
#include "tst_kx_frmSearch.moc"
