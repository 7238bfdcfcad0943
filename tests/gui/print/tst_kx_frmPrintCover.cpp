// tst_kx_frmPrintCover.cpp: the cover dialog: data from the selected folder, modes, zoom, font and its settings
#include "app/kx_unit_Session.h"
#include "gui/print/kx_frmPrintCover.h"
#include "gui/print/kx_gui_FontDialog.h"
#include "gui/print/kx_gui_PrintPreview.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibTree.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Front list, back list, spine labels and bottom text all land in one list in drawing order, so
// callers count how often a text occurs to see where it was drawn.
QStringList shownTexts(const TPrintPreview& Preview)
{
    QStringList result;
    for (const TPageItem& item : Preview.Canvas().Items())
        if (item.Kind == TPageItemKind::Text)
            result << item.Text;
    return result;
}

// Each comparison adds 0 or 1. The tests use the result to tell the modes apart: a cover has 2
// frames, a list page has none.
int framesOf(const TPrintPreview& Preview)
{
    int count = 0;
    for (const TPageItem& item : Preview.Canvas().Items())
        count += item.Kind == TPageItemKind::Rectangle;
    return count;
}

// Runs Check while the modal dialog is open, then closes it.
void executeWith(
    TfrmPrintCover& Form, const TLibFolder* Folder, const QStringList& Captions, const std::function<void()>& Check)
{
    // Must be queued before Execute, which blocks in its own event loop; the timer then fires
    // inside that loop. A failing QCOMPARE in Check returns from Check alone, so reject still runs
    // and the test can't hang on an open dialog.
    QTimer::singleShot(0, &Form, [&] {
        Check();
        Form.reject();
    });
    Form.Execute(Folder, Captions);
}

} // namespace

class TestFrmPrintCover : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TSession> m_globals;
    // Doesn't own the folder: init moves it into the volume tree and keeps this pointer to it. It
    // is set anew for every test function and data row.
    TLibFolder* m_volume = nullptr;
    const QStringList m_captions { "Intro.mp3", "Song.mp3", "Outro.mp3" };

private Q_SLOTS:
    void init()
    {
        // The session is created before anything reaches through GlobalData, and a fresh one each
        // time keeps settings changed by one test out of the next.
        m_globals = std::make_unique<TSession>();
        // The name ends in a backslash, which the spine labels are expected to drop: the tests
        // look for "Summer Mix".
        auto folder = std::make_unique<TLibFolder>(QStringLiteral("Summer Mix\\"));
        folder->Date = 45293.75; // 2024-01-02 18:00
        // 3145728 bytes, which the bottom text shows as "3 MB" once SizeUnit is 2.
        folder->Size = 3 * 1048576;
        m_volume = AddFolderNode(&GlobalData->VolumeTree, nullptr, std::move(folder))->Folder();
    }
    void cleanup() { m_globals.reset(); }

    void showFillsFromSelectedFolder()
    {
        GlobalData->SizeUnit = 2;
        TfrmPrintCover form(*GlobalData);
        executeWith(form, m_volume, m_captions, [&] {
            for (QPlainTextEdit* items : { form.itemsFront, form.itemsBack, form.itemsList })
                QCOMPARE(items->toPlainText(), m_captions.join(u'\n'));
            QCOMPARE(form.edLabelL->text(), QStringLiteral("Summer Mix"));
            QCOMPARE(form.edLabelR->text(), QStringLiteral("Summer Mix"));
            // The date alone, without the time of day, then the size as the file list writes it.
            const QString bottom = form.edBottom->text();
            // 18 is the hour of the folder's date and occurs nowhere else in the expected text, so
            // finding it would mean the time had been written too.
            QVERIFY2(
                bottom.contains(QStringLiteral("2024")) && !bottom.contains(QStringLiteral("18")), qPrintable(bottom));
            QVERIFY2(bottom.endsWith(QStringLiteral(" 3 MB")), qPrintable(bottom));
            // Shown at once: the cover with its lists, spines and bottom text.
            QCOMPARE(framesOf(*form.Preview), 2);
            const QStringList texts = shownTexts(*form.Preview);
            // Once in the front list and once in the back list. The third field, itemsList, holds
            // the same captions but isn't drawn in cover mode.
            QCOMPARE(texts.count(QStringLiteral("Song.mp3")), 2);
            QVERIFY(texts.contains(bottom));
            QCOMPARE(texts.count(QStringLiteral("Summer Mix")), 2);
        });
        // A scanned volume's root has no date: its size alone.
        m_volume->Date = 0;
        // With no date the separating space has to go as well, so the whole text is compared
        // rather than its end.
        executeWith(form, m_volume, m_captions, [&] { QCOMPARE(form.edBottom->text(), QStringLiteral("3 MB")); });
    }

    void noSelectedFolderKeepsLabels()
    {
        TfrmPrintCover form(*GlobalData);
        // This first run is only there to fill the labels from the folder, so that the second run
        // has something to keep.
        executeWith(form, m_volume, m_captions, [] {});
        form.edBottom->setText(QStringLiteral("kept"));
        // Without a folder there is nothing to derive labels or bottom text from, so these stay as
        // they are, including a manual edit. The lists still follow the new captions.
        executeWith(form, nullptr, { "Other.txt" }, [&] {
            QCOMPARE(form.itemsFront->toPlainText(), QStringLiteral("Other.txt"));
            QCOMPARE(form.edLabelL->text(), QStringLiteral("Summer Mix"));
            QCOMPARE(form.edBottom->text(), QStringLiteral("kept"));
        });
    }

    void modesNumberingRefreshAndReset()
    {
        TfrmPrintCover form(*GlobalData);
        executeWith(form, m_volume, m_captions, [&] {
            // The edit is made before the mode is switched, with no refresh in between: the click
            // on tbList alone has to draw the field's current text.
            form.itemsList->setPlainText(QStringLiteral("only this"));
            QTest::mouseClick(form.tbList, Qt::LeftButton);
            QVERIFY(form.tbList->isChecked() && !form.tbCover->isChecked());
            QCOMPARE(framesOf(*form.Preview), 0);
            QCOMPARE(shownTexts(*form.Preview), QStringList({ "only this" }));

            QTest::mouseClick(form.tbCover, Qt::LeftButton);
            form.cbNumber->setChecked(true);
            // Emptied so that the reset further down has something visible to restore.
            form.edBottom->clear();
            form.itemsFront->setPlainText(QStringLiteral("a\nb"));
            QTest::mouseClick(form.tbRefreshPreview, Qt::LeftButton);
            QStringList texts = shownTexts(*form.Preview);
            QVERIFY(texts.contains(QStringLiteral("0. a")) && texts.contains(QStringLiteral("1. b")));
            // The front list now has two lines, numbered 0 and 1, so a line numbered 2 can only
            // come from the untouched back list.
            QVERIFY(texts.contains(QStringLiteral("2. Outro.mp3"))); // the back list

            QTest::mouseClick(form.tbResetData, Qt::LeftButton);
            QCOMPARE(form.itemsFront->toPlainText(), m_captions.join(u'\n'));
            QVERIFY(!form.edBottom->text().isEmpty());
            texts = shownTexts(*form.Preview);
            // Reset brings back the captions in both lists and redraws, but leaves numbering
            // switched on; hence the prefix, once in front and once in back.
            QCOMPARE(texts.count(QStringLiteral("0. Intro.mp3")), 2);
        });
    }

    void zoomList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("state");
        // A zoom of 0 marks the fit modes, whose percentage depends on the window size; zoomList
        // skips the comparison for them.
        QTest::addColumn<int>("zoom");
        QTest::newRow("25 %") << 0 << int(TZoomState::zsZoomOther) << 25;
        QTest::newRow("200 %") << 3 << int(TZoomState::zsZoomOther) << 200;
        QTest::newRow("fit") << 4 << int(TZoomState::zsZoomToFit) << 0;
        QTest::newRow("height") << 5 << int(TZoomState::zsZoomToHeight) << 0;
        QTest::newRow("width") << 6 << int(TZoomState::zsZoomToWidth) << 0;
    }
    void zoomList()
    {
        QFETCH(int, index);
        QFETCH(int, state);
        QFETCH(int, zoom);
        GlobalData->PrintZoom = 1; // saved, but the dialog always opens fitting the page
        TfrmPrintCover form(*GlobalData);
        QCOMPARE(form.cbZoom->count(), 7);
        QCOMPARE(form.cbZoom->itemText(0), QStringLiteral("25 %"));
        QCOMPARE(form.cbZoom->itemText(6), QStringLiteral("Zoom to width"));
        // Index 4 is the fit entry. The saved value 1 would select another one if it were used.
        QCOMPARE(form.cbZoom->currentIndex(), 4);
        QCOMPARE(form.Preview->ZoomState(), TZoomState::zsZoomToFit);
        executeWith(form, m_volume, m_captions, [&] {
            form.cbZoom->setCurrentIndex(index);
            QCOMPARE(int(form.Preview->ZoomState()), state);
            if (zoom)
                QCOMPARE(form.Preview->Zoom(), zoom);
            QCOMPARE(framesOf(*form.Preview), 2); // redrawn
        });
        // The chosen index is saved even though executeWith closes the dialog with reject.
        QCOMPARE(GlobalData->PrintZoom, index);
        // The same dialog opened again fits the page again.
        executeWith(form, m_volume, m_captions, [&] { QCOMPARE(form.cbZoom->currentIndex(), 4); });
    }

    void fontFromAndToSettings()
    {
        GlobalData->PrintFontName = QStringLiteral("DejaVu Serif");
        GlobalData->PrintFontSize = 12;
        // The red byte is the lowest one, so this value has to come out as Qt::red and not as
        // blue.
        GlobalData->PrintFontColor = 0x0000FF; // red, stored as 0x00BBGGRR
        GlobalData->PrintFontCharset = 238;
        // The first three flags are bold, italic and underline in that order, as the checks on the
        // preview font below show.
        GlobalData->PrintFontStyle = { true, false, true, false };
        TfrmPrintCover form(*GlobalData);
        // The settings are read when the form is built; it hasn't been executed yet at this point.
        QCOMPARE(form.Preview->Font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(form.Preview->Font().pointSize(), 12);
        QVERIFY(form.Preview->Font().bold() && form.Preview->Font().underline() && !form.Preview->Font().italic());
        QCOMPARE(form.Preview->FontColor(), QColor(Qt::red));

        // Three event loops are nested here: the test's, the cover dialog's and the font dialog's.
        // The inner timer has to be queued before the click on tbFont, because that click doesn't
        // return until the font dialog is closed.
        executeWith(form, m_volume, m_captions, [&] {
            // Apply changes the preview while the font dialog stays open; Cancel keeps what was applied.
            QTimer::singleShot(0, &form, [&] {
                auto* dialog = form.findChild<TFontDialog*>();
                QVERIFY(dialog);
                QCOMPARE(dialog->Font().family(), QStringLiteral("DejaVu Serif"));
                QFont chosen(QStringLiteral("DejaVu Sans"));
                chosen.setPointSize(14);
                chosen.setItalic(true);
                dialog->SetFont(chosen, QColor(0x10, 0x20, 0x30));
                // Apply is pressed rather than OK, so the dialog is still open when the preview's
                // font is compared on the next line.
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
                QCOMPARE(form.Preview->Font().family(), QStringLiteral("DejaVu Sans"));
                dialog->reject();
            });
            QTest::mouseClick(form.tbFont, Qt::LeftButton);
            bool sawNewFont = false;
            // Searches the drawn items and not just the preview's font, to prove that the page was
            // redrawn. The size of 49 is 14 points in tenths of a millimetre: 14 * 254 / 72 =
            // 49.4, cut to 49.
            for (const TPageItem& item : form.Preview->Canvas().Items())
                sawNewFont |= item.Kind == TPageItemKind::Text && item.Text == QStringLiteral("Song.mp3")
                    && item.Font.family() == QStringLiteral("DejaVu Sans") && item.Font.italic()
                    && item.Font.pixelSize() == 49 && item.Color == QColor(0x10, 0x20, 0x30);
            QVERIFY(sawNewFont);
        });
        QCOMPARE(GlobalData->PrintFontName, QStringLiteral("DejaVu Sans"));
        QCOMPARE(GlobalData->PrintFontSize, 14);
        // Red 0x10 goes into the lowest byte and blue 0x30 into the highest, the reverse of the
        // order in QColor.
        QCOMPARE(GlobalData->PrintFontColor, 0x302010);
        // The font picked in the dialog says nothing about a charset, so the stored number has to
        // survive unchanged.
        QCOMPARE(GlobalData->PrintFontCharset, 238);
        // Only italic was set on the new font; bold and underline from the old settings must not
        // be carried over.
        QCOMPARE(GlobalData->PrintFontStyle, (std::array<bool, 4> { false, true, false, false }));
    }

    void controlNames()
    {
        TfrmPrintCover form(*GlobalData);
        // Looks the widgets up by object name, not by member, so renaming one at run time breaks
        // this test. On failure the message is the missing name.
        for (const char* name : { "panL", "pgCover", "tbData", "tbResetData", "tbCover", "tbList", "edLabelL",
                 "edLabelR", "edBottom", "cbNumber", "itemsFront", "itemsBack", "itemsList", "panPreview", "tbPreview",
                 "tbPrint", "cbZoom", "tbFont", "tbRefreshPreview" })
            QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name)), name);
        QCOMPARE(form.windowTitle(), QStringLiteral("Print Cover"));
    }
};

QTEST_MAIN(TestFrmPrintCover)
#include "tst_kx_frmPrintCover.moc"
