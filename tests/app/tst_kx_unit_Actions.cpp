// tst_kx_unit_Actions.cpp: the channel of long actions as the window sees it
#include "app/kx_unit_ActionView.h"
#include "app/kx_unit_Session.h"
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <limits>

namespace {

// Keeps the state of every control the channel writes to.
class TRecordingView final : public TActionView
{
public:
    QString Caption;
    int Minimum = 0, Maximum = 0, Position = 0;
    bool Visible = false;
    QMap<QString, QString> Panels; // "sb_main/1" -> text
    QStringList Messages;
    // Holds only the controls that were written to, so contains() tells an untouched control from
    // a disabled one.
    QMap<QString, bool> Enabled;
    // Filled by a test to play the menus; a name not set counts as an empty menu.
    QMap<QString, int> MenuItems;
    int Beeps = 0;
    int EventRuns = 0;

    void SetProgressCaption(const QString& Text) override { Caption = Text; }
    void SetProgressRange(int Min, int Max) override
    {
        Minimum = Min;
        Maximum = Max;
    }
    void SetProgressPosition(int Pos) override { Position = Pos; }
    void SetProgressVisible(bool V) override { Visible = V; }
    void SetPanelText(const QString& Bar, int Panel, const QString& Text) override
    {
        Panels[Bar + u'/' + QString::number(Panel)] = Text;
    }
    QString PanelText(const QString& Bar, int Panel) const override
    {
        return Panels.value(Bar + u'/' + QString::number(Panel));
    }
    void AppendMessage(const QString& Line) override { Messages << Line; }
    void SetControlEnabled(const QString& Name, bool On) override { Enabled[Name] = On; }
    int MenuItemCount(const QString& Name) const override { return MenuItems.value(Name); }
    void Beep() override { ++Beeps; }
    // Counts the calls and runs no events, so no command can start in the middle of a test.
    void ProcessEvents() override { ++EventRuns; }
};

const QString kStopped = QStringLiteral("Stopped by user.");

} // namespace

// Drives a TSession through BeginAction, ShowProgress, RequestStop and EndAction and checks what
// reaches m_view. Each test runs between init and cleanup, so it starts with a new session and
// blank recordings and does not rely on another test.
class TestActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void normalActionWritesCaptionAndSummaryOnly();
    void stopWritesStoppedAtOnceAndAfterTheSummary();
    void summaryShowsTheLibraryAsLeft();
    void totalBeyondTheBarIsScaled();
    void totalZeroLeavesTheBarEmpty();
    void commandsFollowTheActionState_data();
    void commandsFollowTheActionState();
    void eventsAreProcessedAtMostEvery30ms();
    void noEventsRunInsideAnEndingAction();
    void worksWithoutAView();
    void elapsedTextIsADuration_data();
    void elapsedTextIsADuration();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TSession> m_data;
    TRecordingView m_view;
};

void TestActions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before TSession is built, so that a lookup of the user's data directory during
    // construction already sees the temporary one.
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    m_data = std::make_unique<TSession>();
    // Assigning a new view clears the counters and maps of the last test, while the object itself
    // stays at the same address.
    m_view = TRecordingView();
    m_data->View = &m_view;
}

void TestActions::cleanup()
{
    // The session points at m_view, which as the later member would be destroyed before it, so the
    // session is dropped here while the view still exists.
    m_data.reset();
}

void TestActions::normalActionWritesCaptionAndSummaryOnly()
{
    TSession& g = *m_data;
    g.Library->FileName = QStringLiteral("/lib/a.kxc");
    g.BeginAction(QStringLiteral("Saving /lib/a.kxc"), 10);
    QVERIFY(!g.Stopped);
    // BeginAction adds ": " for the caption, while the status panel gets the bare text.
    QCOMPARE(m_view.Caption, QStringLiteral("Saving /lib/a.kxc: "));
    QVERIFY(m_view.Visible);
    QCOMPARE(m_view.Panels.value("sb_main/0"), QStringLiteral("/lib/a.kxc"));
    QCOMPARE(m_view.Panels.value("sb_main/1"), QStringLiteral("Saving /lib/a.kxc"));

    g.ShowProgress(QStringLiteral("folder 3"), 3);
    QCOMPARE(m_view.Position, 3);
    QCOMPARE(m_view.Panels.value("sb_main/1"), QStringLiteral("folder 3"));
    g.ShowProgress(QString(), 0); // neither the bar nor the status changes
    QCOMPARE(m_view.Position, 3);
    QCOMPARE(m_view.Panels.value("sb_main/1"), QStringLiteral("folder 3"));
    // With the flag on, the second text becomes the message line, or the first text when the
    // second is empty; with it off no line is added.
    g.ShowStatus(QStringLiteral("status only"), QStringLiteral("a line"), true);
    g.ShowStatus(QStringLiteral("status as line"), QString(), true);
    g.ShowStatus(QStringLiteral("no line"), QStringLiteral("ignored"), false);
    g.AddMessage(QStringLiteral("direct"));

    g.EndAction(QStringLiteral("Saved /lib/a.kxc"));
    QVERIFY(g.Stopped);
    QVERIFY(!m_view.Visible);
    QCOMPARE(m_view.Caption, QStringLiteral(" "));
    QCOMPARE(m_view.Maximum, 0);
    QCOMPARE(m_view.Position, 0);
    QCOMPARE(m_view.Panels.value("sb_main/1"), QString());
    // Five lines: the start text, then "a line", "status as line" and "direct" from the calls
    // above, then the summary. ShowProgress adds none.
    QCOMPARE(m_view.Messages.size(), 5);
    QCOMPARE(m_view.Messages.mid(0, 4), QStringList({ "Saving /lib/a.kxc", "a line", "status as line", "direct" }));
    // Only the beginning is compared, as the elapsed time after "Time: " varies from run to run.
    QVERIFY2(m_view.Messages.last().startsWith(
                 QStringLiteral("Saved /lib/a.kxc Volumes: 0 Folders: 0 Files: 0 Size: 0 Time: ")),
        qPrintable(m_view.Messages.last()));
    QCOMPARE(m_view.Beeps, 1);
}

void TestActions::stopWritesStoppedAtOnceAndAfterTheSummary()
{
    TSession& g = *m_data;
    g.ActionEndBeep = false;
    g.BeginAction(QStringLiteral("Adding CD"), 100);
    g.ShowProgress(QStringLiteral("file 1"), 1);
    QVERIFY(m_view.Enabled.value("tbStop"));
    QVERIFY(!m_view.Enabled.value("tbAdd"));

    g.RequestStop(); // what the Stop button does while the action runs
    QVERIFY(g.Stopped);
    // RequestStop writes its line and gives the commands back at once, without waiting for
    // EndAction.
    QCOMPARE(m_view.Messages, QStringList({ "Adding CD", kStopped }));
    QVERIFY(!m_view.Enabled.value("tbStop"));
    QVERIFY(m_view.Enabled.value("tbAdd"));

    g.EndAction(QStringLiteral("Added CD")); // the action noticed the flag and unwound
    // The two lines checked above plus the summary and a second stop line make four.
    QCOMPARE(m_view.Messages.size(), 4);
    QVERIFY(m_view.Messages[2].startsWith(QStringLiteral("Added CD Volumes: ")));
    QCOMPARE(m_view.Messages[3], kStopped);
    QCOMPARE(m_view.Beeps, 0);
}

void TestActions::summaryShowsTheLibraryAsLeft()
{
    TSession& g = *m_data;
    for (const char* title : { "CD 1", "CD 2" }) {
        auto root = std::make_unique<TLibFolder>(QString::fromLatin1(title));
        // The raw pointer is taken before root gives up ownership to the tree; afterwards it is
        // the way left to fill the folder.
        TLibFolder* folder = root.get();
        g.VolumeTree.Add(nullptr, folder->Name, std::move(root));
        // Each volume holds one file of size 1000 and one subfolder, so the two volumes give the 2
        // files, 2 folders and size 2000 expected below.
        folder->Add(TLibFolderItem::NewFile(QStringLiteral("a.mp3"), 1000, 0));
        folder->Add(TLibFolderItem::NewFolder(QStringLiteral("sub"), 0));
    }
    g.CollectionTree.Add(nullptr, QStringLiteral("Col"), std::make_unique<TLibColItem>(QStringLiteral("Col")));
    // Set by hand so that the check on sb_colL/1 below can show the size text carried over from
    // sb_tree/1 as it stands.
    m_view.Panels["sb_tree/1"] = QStringLiteral("Size: 2 000");

    // The scan adds its volumes before the library is recounted: the summary must not show
    // stale counts.
    g.BeginAction(QStringLiteral("Adding"), 0);
    g.EndAction(QStringLiteral("Added"));
    QVERIFY2(
        m_view.Messages.last().startsWith(QStringLiteral("Added Volumes: 2 Folders: 2 Files: 2 Size: 2000 Time: ")),
        qPrintable(m_view.Messages.last()));
    QCOMPARE(m_view.Panels.value("sb_tree/0"), QStringLiteral("Volumes: 2"));
    QCOMPARE(m_view.Panels.value("sb_colL/0"), QStringLiteral("Items: 1"));
    QCOMPARE(m_view.Panels.value("sb_colL/1"), QStringLiteral("Size: 2 000"));
}

void TestActions::totalBeyondTheBarIsScaled()
{
    TSession& g = *m_data;
    constexpr int kMax = std::numeric_limits<qint32>::max();
    // 3000000000 does not fit in the bar's int, so the range tops out at 2147483647 and positions
    // are scaled down to match.
    g.BeginAction(QStringLiteral("Big"), 3000000000LL);
    QCOMPARE(m_view.Maximum, kMax);
    QCOMPARE(m_view.Minimum, 0);
    g.ShowProgress(QString(), 1500000000LL);
    // 1.5 of 3 billion is half, so the position lands near 1073741823; one unit of slack allows
    // for rounding.
    QVERIFY2(qAbs(m_view.Position - kMax / 2) <= 1, qPrintable(QString::number(m_view.Position)));
    g.ShowProgress(QString(), 3000000000LL);
    QCOMPARE(m_view.Position, kMax);
    g.EndAction(QStringLiteral("done"));

    g.BeginAction(QStringLiteral("Small"), 2147483647LL); // fits: no scaling
    QCOMPARE(g.ProgressScale, 1.0);
    g.ShowProgress(QString(), 1234567);
    QCOMPARE(m_view.Position, 1234567);
}

void TestActions::totalZeroLeavesTheBarEmpty()
{
    TSession& g = *m_data;
    g.BeginAction(QStringLiteral("First"), 50);
    g.EndAction(QStringLiteral("done"));
    g.BeginAction(QStringLiteral("Copy"), 0);
    QCOMPARE(m_view.Caption, QStringLiteral("Copy: "));
    QVERIFY(m_view.Visible);
    QCOMPARE(m_view.Maximum, 0); // not the 50 of the previous action
    g.BeginAction(QStringLiteral("Negative"), -5);
    QCOMPARE(m_view.Maximum, 0);
    QCOMPARE(g.ProgressScale, 1.0);
}

void TestActions::commandsFollowTheActionState_data()
{
    QTest::addColumn<bool>("disableControls");
    QTest::newRow("trees and list disabled") << true;
    QTest::newRow("trees and list stay usable") << false;
}

void TestActions::commandsFollowTheActionState()
{
    QFETCH(bool, disableControls);
    TSession& g = *m_data;
    g.DisableControls = disableControls;
    // One menu with entries and one without: after the action only the first may be enabled again.
    m_view.MenuItems["miLanguages"] = 2;
    m_view.MenuItems["miReopen"] = 0;

    g.BeginAction(QStringLiteral("Run"), 1);
    // contains() comes first so that a command never written to fails the test; operator[] alone
    // would insert false and let it pass.
    for (const QString& name : IdleOnlyCommands())
        QVERIFY2(m_view.Enabled.contains(name) && !m_view.Enabled[name], qPrintable(name));
    QVERIFY(m_view.Enabled.value("miVStopProcess") && m_view.Enabled.value("tbStop"));
    // The default of true makes a control that was never written to count as enabled, so the check
    // fails for it.
    QVERIFY(!m_view.Enabled.value("miLanguages", true) && !m_view.Enabled.value("miReopen", true));
    // With DisableControls off the view must not hear of these controls at all; even a write of
    // true would fail the check.
    for (const QString& name : BrowsingControls())
        QCOMPARE(m_view.Enabled.contains(name), disableControls); // untouched when off
    if (disableControls)
        QVERIFY(!m_view.Enabled.value("tvNodes"));

    g.EndAction(QStringLiteral("done"));
    for (const QString& name : IdleOnlyCommands())
        QVERIFY2(m_view.Enabled.value(name), qPrintable(name));
    QVERIFY(!m_view.Enabled.value("miVStopProcess") && !m_view.Enabled.value("tbStop"));
    QVERIFY(m_view.Enabled.value("miLanguages"));
    QVERIFY(!m_view.Enabled.value("miReopen", true)); // an empty menu stays disabled
    if (disableControls)
        QVERIFY(m_view.Enabled.value("tvNodes") && m_view.Enabled.value("tvCol") && m_view.Enabled.value("lv"));
}

void TestActions::eventsAreProcessedAtMostEvery30ms()
{
    TSession& g = *m_data;
    g.BeginAction(QStringLiteral("Scan"), 1000000);
    const int before = m_view.EventRuns;
    for (int i = 1; i <= 1000; ++i)
        g.ShowProgress(QString(), i);
    // A thousand reports in a row are far from a thousand rounds of event processing.
    QVERIFY2(m_view.EventRuns - before < 100, qPrintable(QString::number(m_view.EventRuns - before)));
    QThread::msleep(40);
    const int later = m_view.EventRuns;
    g.ShowProgress(QString(), 1001); // once the interval has passed, the next report lets events run
    QCOMPARE(m_view.EventRuns, later + 1);
}

void TestActions::noEventsRunInsideAnEndingAction()
{
    TSession& g = *m_data;
    g.BeginAction(QStringLiteral("Verifying"), 100);
    g.RequestStop();
    QThread::msleep(40); // past the interval, so only the stop keeps events from running
    const int before = m_view.EventRuns;
    // A command clicked now (New, Open) would free nodes the unwinding action still holds.
    g.ShowProgress(QStringLiteral("file 2"), 2);
    g.EndAction(QStringLiteral("Verified"));
    // Neither the report after the stop nor EndAction may add a run.
    QCOMPARE(m_view.EventRuns, before);
}

void TestActions::worksWithoutAView()
{
    TSession& g = *m_data;
    g.View = nullptr;
    // The calls must get by without a view while Stopped still follows the action; the total is
    // above the int range, so a large total is covered here too.
    g.BeginAction(QStringLiteral("Headless"), 5000000000LL);
    QVERIFY(!g.Stopped);
    g.ShowProgress(QStringLiteral("x"), 7);
    g.RequestStop();
    QVERIFY(g.Stopped);
    g.EndAction(QStringLiteral("done"));
    QVERIFY(g.Stopped);
}

void TestActions::elapsedTextIsADuration_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("C, five seconds") << "C" << qint64(5000) << "00:00:05";
    // 3723000 ms is 3600 + 120 + 3 seconds, hence 01:02:03.
    QTest::newRow("German, hours") << "de_DE" << qint64(3723000) << "01:02:03";
    QTest::newRow("US, no AM/PM or zone") << "en_US" << qint64(5000) << "0:00:05";
    QTest::newRow("US, afternoon hours stay 24h") << "en_US" << qint64(13 * 3600000) << "13:00:00";
    QTest::newRow("negative taken as absolute") << "C" << qint64(-5000) << "00:00:05";
}

void TestActions::elapsedTextIsADuration()
{
    QFETCH(QString, locale);
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    // The locale is passed in, so the result does not depend on the settings of the machine that
    // runs the test.
    QCOMPARE(ElapsedText(ms, QLocale(locale)), text);
}

// The guiless main creates a QCoreApplication, so the tests run without a display; the recording
// view needs no widgets.
QTEST_GUILESS_MAIN(TestActions)
#include "tst_kx_unit_Actions.moc"
