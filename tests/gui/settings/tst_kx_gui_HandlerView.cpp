// tst_kx_gui_HandlerView.cpp: the handler list in a check-box list view
#include "gui/settings/kx_gui_HandlerView.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "kx_testSupport.h"
#include "platform/kx_unit_KeyStore.h"
#include "platform/kx_unit_Registry.h"
#include <QTreeWidget>
#include <QtTest>
#include <tuple>

// Checks that a tree widget filled from a handler list stays in step with that list when a box is
// switched or the extensions are edited. QtTest calls init before each test function; it loads the
// default handlers, makes a few known changes and fills the view. The tests reach a handler
// through its row, so the row numbers here depend on the order of the default list. List and view
// are members shared by the tests, which is why init loads both again.
class TestHandlerView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rowsFollowTheList();
    void checkSwitchesTheHandler();
    void editExtReplacesTheExtensions();

private:
    THandlerList m_list;
    QTreeWidget m_view;
};

void TestHandlerView::init()
{
    TKeyStore::Instance().DeleteKey(SettingsRoot);
    m_list.LoadDefaultHandlers();
    m_list.Find(u"MPG")->Help = QStringLiteral("MPEG audio");
    m_list.Find(u"MPG")->String = QStringLiteral("free");
    // One handler is off, so the rows test sees an unchecked box as well as a checked one.
    m_list.Find(u"OGG")->Active = false;
    LoadView(m_list, &m_view);
}

void TestHandlerView::rowsFollowTheList()
{
    QCOMPARE(m_view.topLevelItemCount(), 24);
    QCOMPARE(m_view.columnCount(), 3);
    const QTreeWidgetItem* mpg = m_view.topLevelItem(11);
    QCOMPARE(mpg->text(0), QStringLiteral("MPG"));
    QCOMPARE(mpg->text(1), QStringLiteral("MPG File"));
    QCOMPARE(mpg->text(2), QStringLiteral(".MP1 .MP2 .MPA .MPEG .MPG"));
    // The view has three columns, yet an item can keep text for a column past that count, so the
    // handler's String is held at index 3.
    QCOMPARE(mpg->text(3), QStringLiteral("free"));
    QCOMPARE(mpg->checkState(0), Qt::Checked);
    QCOMPARE(m_view.topLevelItem(14)->text(0), QStringLiteral("OGG"));
    QCOMPARE(m_view.topLevelItem(14)->checkState(0), Qt::Unchecked);
    QCOMPARE(GetInfoTip(mpg), QStringLiteral("MPEG audio"));
    QCOMPARE(GetInfoTip(nullptr), QString());
    // Loading again replaces the rows.
    LoadView(m_list, &m_view);
    QCOMPARE(m_view.topLevelItemCount(), 24);
}

void TestHandlerView::checkSwitchesTheHandler()
{
    // An old kind and the newer container, video and document kinds alike.
    for (const auto& [row, title, file] : { std::tuple { 10, u"MP3", u"a.mp3" }, std::tuple { 18, u"Video", u"a.mkv" },
             std::tuple { 5, u"Documents", u"a.pdf" }, std::tuple { 15, u"OPUS", u"a.opus" },
             std::tuple { 7, u"Images", u"a.jpg" } }) {
        QTreeWidgetItem* item = m_view.topLevelItem(row);
        QCOMPARE(RowHandler(item), m_list.Find(title));
        item->setCheckState(0, Qt::Unchecked);
        // The new state is passed on by this call; the check after it asks the list, not the view.
        Check(item);
        QVERIFY(!m_list.isFileInHander(title, file));
        item->setCheckState(0, Qt::Checked);
        Check(item);
        QVERIFY(m_list.isFileInHander(title, file));
    }
}

void TestHandlerView::editExtReplacesTheExtensions()
{
    QTreeWidgetItem* aac = m_view.topLevelItem(1);
    QString caption;
    EditExt(aac, [&](const QString& Caption, QStringList& Extensions) {
        caption = Caption;
        // The three additions join .AAC: the blanks are trimmed, the missing dot is put in front,
        // letters are raised, and m4a and .M4A become one entry.
        Extensions << QStringLiteral("m4a") << QStringLiteral(" .mp4 ") << QStringLiteral(".M4A");
        return true;
    });
    QCOMPARE(caption, QStringLiteral("AAC File"));
    QCOMPARE(aac->text(2), QStringLiteral(".AAC .M4A .MP4"));
    QVERIFY(m_list.isFileInHander(u"AAC", u"x.m4a"));

    EditExt(aac, [](const QString&, QStringList& Extensions) {
        Extensions.clear();
        // False means cancelled, so the emptied list is dropped and the row keeps its text.
        return false;
    });
    QCOMPARE(aac->text(2), QStringLiteral(".AAC .M4A .MP4"));

    // Without an editor of its own: an input box with the extensions separated by blanks.
    TAskScope ask;
    // One answer is queued: the first EditExt uses it up and the second finds none.
    ask->Inputs = { QStringLiteral(".aac ogg") };
    EditExt(aac);
    QCOMPARE(m_list.Find(u"AAC")->ExtensionText(), QStringLiteral(".AAC .OGG"));
    EditExt(aac); // cancelled input
    QCOMPARE(aac->text(2), QStringLiteral(".AAC .OGG"));
}

QTEST_MAIN(TestHandlerView)
#include "tst_kx_gui_HandlerView.moc"
