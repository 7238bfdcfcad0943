// tst_kx_gui_Ask.cpp: the save dialog of the ask service offscreen: who asks before a file is replaced
#include "gui/platform/kx_gui_Ask.h"
#include "kx_testSupport.h"
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestGuiAsk : public QObject
{
    Q_OBJECT
private slots:
    void saveAsksBeforeReplacingUnlessTheCallerDoes_data();
    void saveAsksBeforeReplacingUnlessTheCallerDoes();
};

void TestGuiAsk::saveAsksBeforeReplacingUnlessTheCallerDoes_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("dialog asks") << true;
    QTest::newRow("caller asks") << false;
}

// A library's Save As asks its own question: the file dialog must not ask a second time.
void TestGuiAsk::saveAsksBeforeReplacingUnlessTheCallerDoes()
{
    QFETCH(bool, confirm);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("old.kxc"));
    QVERIFY(WriteFileBytes(existing, "x"));
    bool asked = false;
    bool picked = false;
    // Picks the existing file, then answers Yes to a question about it if one comes; runs
    // again until the file is picked and no dialog is left.
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && !picked) {
            picked = true;
            files->selectFile(existing);
            QTimer::singleShot(0, answer);
            // The dialog's Save button; a question about the file would open inside this call.
            QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
            return;
        }
        if (!picked || QApplication::activeModalWidget())
            QTimer::singleShot(0, answer);
    };
    QTimer::singleShot(0, answer);
    TFileRequest request { TFileDialogKind::Save, QStringLiteral("Save"), QString(), QStringLiteral("kxc") };
    request.ConfirmReplace = confirm;
    TGuiAsk ask;
    QCOMPARE(ask.FileName(request), existing);
    QCOMPARE(asked, confirm);
}

QTEST_MAIN(TestGuiAsk)
#include "tst_kx_gui_Ask.moc"
