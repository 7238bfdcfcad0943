// tst_kx_frmMemo.cpp: the memo item dialog: filling, storing, line breaks and pasted formatting
#include "gui/collections/kx_frmMemo.h"
#include "gui/main/kx_gui_ImageList.h"
#include "model/kx_unit_LibClasses.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

// Moves library items into the memo dialog with FillMemoDialog and back out into another item with
// StoreMemoDialog, then compares the two. Line breaks change on the way: the editor shows LF, the
// stored memo has CR LF. Qt Test calls init before every test function and data row, so each
// starts with a new dialog already cleared against the image list.
class TestFrmMemo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void notesKeepTheirLineBreaks_data();
    void notesKeepTheirLineBreaks();
    void pastedFormattingIsDropped();
    void clearForgetsThePreviousItem();

private:
    TImageList m_images;
    std::unique_ptr<TfrmMemo> m_dialog;
};

void TestFrmMemo::init()
{
    m_images.Clear();
    LoadCollectionImageDefaults(m_images);
    m_dialog = std::make_unique<TfrmMemo>();
    m_dialog->ClearMemoDialog(m_images);
}

void TestFrmMemo::notesKeepTheirLineBreaks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("storedAgain");
    QTest::newRow("CR LF") << "one\r\ntwo\r\n\r\nfour"
                           << "one\ntwo\n\nfour"
                           << "one\r\ntwo\r\n\r\nfour";
    // Breaks of other systems read as line breaks and are stored as CR LF.
    QTest::newRow("LF and CR") << "one\ntwo\rthree"
                               << "one\ntwo\nthree"
                               << "one\r\ntwo\r\nthree";
    QTest::newRow("one line") << "only"
                              << "only"
                              << "only";
}

void TestFrmMemo::notesKeepTheirLineBreaks()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, storedAgain);
    TLibColItem item(QStringLiteral("Notes"));
    item.Memo = stored;
    // Index 3 can become current only if the default images give the picture box at least four
    // entries.
    item.ImageIndex = 3;
    m_dialog->FillMemoDialog(item);
    QCOMPARE(m_dialog->memo->toPlainText(), shown);
    QCOMPARE(m_dialog->cbpic->currentIndex(), 3);
    TLibColItem again;
    m_dialog->StoreMemoDialog(again);
    QCOMPARE(again.Memo, storedAgain);
    QCOMPARE(again.Caption, QStringLiteral("Notes"));
    QCOMPARE(again.ImageIndex, 3);
}

void TestFrmMemo::pastedFormattingIsDropped()
{
    // The clipboard takes ownership of the data, so it is not deleted here. Both formats are
    // offered, and the LF of the plain text must come back as CR LF.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b><br><span style=\"color:red\">red</span>"));
    data->setText(QStringLiteral("bold\nred"));
    QApplication::clipboard()->setMimeData(data);
    m_dialog->memo->paste();
    TLibColItem item;
    m_dialog->StoreMemoDialog(item);
    QCOMPARE(item.Memo, QStringLiteral("bold\r\nred"));
}

void TestFrmMemo::clearForgetsThePreviousItem()
{
    TLibColItem item(QStringLiteral("Old"));
    item.Url = QStringLiteral("https://example.org");
    item.Memo = QStringLiteral("text");
    item.ImageIndex = 1;
    m_dialog->FillMemoDialog(item);
    m_dialog->ClearMemoDialog(m_images);
    // init has already cleared the dialog once, so a clear that only appended pictures would show
    // a doubled count here.
    QCOMPARE(m_dialog->cbpic->count(), m_images.Count());
    // The item starts with a caption, so the empty one below proves that storing overwrites it.
    TLibColItem stored(QStringLiteral("keep?"));
    m_dialog->StoreMemoDialog(stored);
    QCOMPARE(stored.Caption, QString());
    QCOMPARE(stored.Url, QString());
    QCOMPARE(stored.Memo, QString());
    QCOMPARE(stored.ImageIndex, -1);
}

QTEST_MAIN(TestFrmMemo)
#include "tst_kx_frmMemo.moc"
