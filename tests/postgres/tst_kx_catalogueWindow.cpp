// tst_kx_catalogueWindow.cpp: the window's Shared Catalogue menu against a real server
#include "app/kx_unit_Session.h"
#include "gui/catalogue/kx_frmCatalogueVolumes.h"
#include "gui/main/kx_frmMain.h"
#include "kx_testMainWindow.h"
#include "kx_testPgCluster.h"
#include "kx_testSupport.h"
#include "model/kx_unit_LibClasses.h"
#include "postgres/kx_unit_PgConnection.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestCatalogueWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectionsAreRememberedWithoutPasswords_data();
    void connectionsAreRememberedWithoutPasswords();
    void publishAndPullThroughTheMenu();

private:
    // Answers the dialog the command opens: Fill sets it up, then OK.
    void withDialog(const std::function<void(TfrmCatalogueVolumes&)>& Fill, QAction* Command);
    TPgCluster m_cluster;
};

void TestCatalogueWindow::initTestCase()
{
    QString error;
    QVERIFY2(m_cluster.Start(error), qPrintable(error));
    QVERIFY(m_cluster.CreateDatabase(QStringLiteral("window")));
}

void TestCatalogueWindow::connectionsAreRememberedWithoutPasswords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("user and password") << QStringLiteral("postgresql://ann:s3cret@db.example/cat")
                                       << QStringLiteral("postgresql://ann@db.example/cat");
    QTest::newRow("password parameter") << QStringLiteral("postgresql:///cat?host=/run/pg&password=s3cret&port=5433")
                                        << QStringLiteral("postgresql:///cat?host=/run/pg&port=5433");
    QTest::newRow("service") << QStringLiteral("postgres:///?service=team") << QStringLiteral("postgres:///?service=team");
}

void TestCatalogueWindow::connectionsAreRememberedWithoutPasswords()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    RememberConnection(typed);
    QCOMPARE(RememberedConnections().value(0), kept);
    // Nothing of the password reaches the key store's file.
    const QByteArray store = ReadFileBytes(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvandel/Kavorex/registry.json"));
    QVERIFY(!store.isEmpty());
    QVERIFY(!store.contains("s3cret"));
}

void TestCatalogueWindow::withDialog(const std::function<void(TfrmCatalogueVolumes&)>& Fill, QAction* Command)
{
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TfrmCatalogueVolumes*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        Fill(*dialog);
        dialog->accept();
    });
    QVERIFY(Command);
    Command->trigger();
    QVERIFY(shown);
}

void TestCatalogueWindow::publishAndPullThroughTheMenu()
{
    const QString uri = m_cluster.Uri(QStringLiteral("window"));
    TTestMainWindow window = NewTestMainWindow();
    TLibTree& tree = window->Session.VolumeTree;
    for (const char* title : { "Kept Here", "Shared" }) {
        auto root = std::make_unique<TLibFolder>(QString::fromLatin1(title));
        root->Serial = QStringLiteral("0000abcd");
        TLibNode* volume = AddFolderNode(&tree, nullptr, std::move(root));
        AddEntrySize(volume->Folder()->Add(TLibFolderItem::NewFile(QStringLiteral("a.txt"), 7, 45000)));
    }
    withDialog(
        [&](TfrmCatalogueVolumes& D) {
            QCOMPARE(D.lbVolumes->count(), 2);
            D.lbVolumes->item(0)->setCheckState(Qt::Unchecked);
            D.cbConnection->setEditText(uri);
        },
        window->Action(QStringLiteral("miCatPublish")));
    TPgConnection connection(uri);
    QCOMPARE(connection.Exec("SELECT string_agg(title, ',') FROM kx_volume").Text(0, 0), QStringLiteral("Shared"));

    // The volume leaves the library and comes back from the catalogue.
    tree.Delete(tree.Child(nullptr, 1));
    QCOMPARE(tree.TopCount(), 1);
    withDialog(
        [&](TfrmCatalogueVolumes& D) {
            // The connection used last is offered first.
            QCOMPARE(D.cbConnection->currentText(), uri);
            D.btList->click();
            QCOMPARE(D.lbVolumes->count(), 1);
        },
        window->Action(QStringLiteral("miCatPull")));
    QCOMPARE(tree.TopCount(), 2);
    const TLibFolder* pulled = tree.Child(nullptr, 1)->Folder();
    QCOMPARE(pulled->Name, QStringLiteral("Shared"));
    QCOMPARE(pulled->Count(), 1);
    QCOMPARE(pulled->Size, qint64(7));
    QVERIFY(window->Session.Library->Modified);
}

QTEST_MAIN(TestCatalogueWindow)
#include "tst_kx_catalogueWindow.moc"
