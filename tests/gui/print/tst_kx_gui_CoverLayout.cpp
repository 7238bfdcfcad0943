// tst_kx_gui_CoverLayout.cpp: cover and list layout in tenths of a millimetre, the preview page, PDF output
#include "gui/print/kx_gui_CoverLayout.h"
#include "gui/print/kx_gui_PrintPreview.h"
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Numbers start at 0, matching the numbering of the lists, so line i always ends in i.
QStringList lines(int Count)
{
    QStringList result;
    for (int i = 0; i < Count; ++i)
        result << QStringLiteral("Track %1").arg(i);
    return result;
}

// Keeps the drawing order, which callers rely on: the front frame comes before the back frame, and
// the left spine line before the right one.
std::vector<TPageItem> itemsOf(const TPrintPreview& Preview, TPageItemKind Kind)
{
    std::vector<TPageItem> result;
    for (const TPageItem& item : Preview.Canvas().Items())
        if (item.Kind == Kind)
            result.push_back(item);
    return result;
}

// Texts drawn without turning whose top lies in [Top, Bottom).
std::vector<TPageItem> listTexts(const TPrintPreview& Preview, int Top, int Bottom)
{
    std::vector<TPageItem> result;
    // Turned spine labels drop out through the escapement test. The bottom text is level and
    // clipped too, so it passes and is found when the range covers the back insert. The half-open
    // range lets two neighbouring ranges meet without counting a text twice.
    for (const TPageItem& item : itemsOf(Preview, TPageItemKind::Text))
        if (item.Escapement == 0 && item.Clipped && item.From.y() >= Top && item.From.y() < Bottom)
            result.push_back(item);
    return result;
}

// Returns null when no such text was drawn. The pointer leads into the canvas's own items, so look
// it up again after each new drawing instead of keeping it.
const TPageItem* turnedText(const TPrintPreview& Preview, int Escapement)
{
    for (const TPageItem& item : Preview.Canvas().Items())
        if (item.Kind == TPageItemKind::Text && item.Escapement == Escapement)
            return &item;
    return nullptr;
}

// The bounding box of the non-white pixels of a page drawn at one pixel per tenth of a millimetre.
QRect inkBox(const TPreviewCanvas& Canvas, const QSize& Size)
{
    QImage image(Size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the fill they could count as ink.
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&image);
        Canvas.Render(painter);
    }
    QRect box;
    // Pixels of grey 160 or lighter are ignored, which leaves out the faint edge of smoothed text.
    // If nothing dark is found, the result is a null rectangle.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestCoverLayout : public QObject
{
    Q_OBJECT
private:
    // Replaced by each call of preview(), so a reference from an earlier call is dead after the
    // next one.
    std::unique_ptr<TPrintPreview> m_preview;

    // Margins are left, top, right and bottom in tenths of a millimetre. Both they and the font
    // are set before the page is returned, since the layout depends on them when it is drawn.
    TPrintPreview& preview(const QMargins& Margins = QMargins(), double PointSize = 10)
    {
        m_preview = std::make_unique<TPrintPreview>();
        m_preview->SetMargins(Margins);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(PointSize);
        m_preview->SetFont(font, Qt::black);
        return *m_preview;
    }

private Q_SLOTS:
    void framesAndSpineLines_data()
    {
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QRect>("front");
        QTest::addColumn<QRect>("back");
        // The spine lines stand 70 inside the back insert: 292 + 70 = 362 on the left and 292 +
        // 1515 - 70 = 1737 on the right.
        QTest::addColumn<int>("spineL");
        QTest::addColumn<int>("spineR");
        // Rectangles as QRect(left, top, width, height); right and bottom edges excluded.
        QTest::newRow("no margins: back insert at 120.5 mm")
            << QMargins() << QRect(447, 0, 1205, 1206) << QRect(292, 1205, 1515, 1175) << 362 << 1737;
        // Page area 1899 wide: the odd halves round toward zero.
        QTest::newRow("uneven margins") << QMargins(100, 150, 101, 80) << QRect(447, 150, 1205, 1206)
                                        << QRect(292, 1355, 1515, 1175) << 362 << 1737;
        // The page area is 2100 - 300 = 1800 wide. The front starts at 300 + (1800 - 1205) / 2 =
        // 597 and the back at 300 + (1800 - 1515) / 2 = 442, both halves cut down; the spines
        // follow at 512 and 1887.
        QTest::newRow("wide left margin")
            << QMargins(300, 0, 0, 0) << QRect(597, 0, 1205, 1206) << QRect(442, 1205, 1515, 1175) << 512 << 1887;
    }
    void framesAndSpineLines()
    {
        QFETCH(QMargins, margins);
        QFETCH(QRect, front);
        QFETCH(QRect, back);
        QFETCH(int, spineL);
        QFETCH(int, spineR);
        TPrintPreview& p = preview(margins);
        // Empty data is enough here: frames and spine lines don't depend on there being any text.
        DrawCover(p, TCoverData());
        const auto frames = itemsOf(p, TPageItemKind::Rectangle);
        QCOMPARE(int(frames.size()), 2);
        QCOMPARE(frames[0].Rect, front);
        QCOMPARE(frames[1].Rect, back);
        const auto spines = itemsOf(p, TPageItemKind::Line);
        QCOMPARE(int(spines.size()), 2);
        const int top = back.top();
        QCOMPARE(spines[0].From, QPoint(spineL, top));
        // 1175 is the height of the back insert, so each spine line runs over its full height.
        QCOMPARE(spines[0].To, QPoint(spineL, top + 1175));
        QCOMPARE(spines[1].From, QPoint(spineR, top));
        QCOMPARE(spines[1].To, QPoint(spineR, top + 1175));
    }

    void listLinesAndPitch()
    {
        // 10 pt is 35 tenths of a millimetre: a band of 35 + 35 div 4 = 43.
        TPrintPreview& p = preview(QMargins(100, 150, 101, 80));
        TCoverData data;
        data.Front = { "a", "b", "c" };
        data.Back = { "x", "y" };
        DrawCover(p, data);
        // The front covers 1205 below the top margin and the back begins right there, so this
        // limit separates the two lists.
        const auto front = listTexts(p, 150, 150 + 1205);
        QCOMPARE(int(front.size()), 3);
        for (int i = 0; i < 3; ++i) {
            // The first line sits 50 below the frame's top edge; the next ones follow at 43 each,
            // giving 200, 243 and 286.
            const int top = 150 + 50 + i * 43;
            QCOMPARE(front[size_t(i)].From, QPoint(447 + 50, top));
            QCOMPARE(front[size_t(i)].Rect, QRect(447 + 50, top, 1205 - 100, 43));
            QCOMPARE(front[size_t(i)].Text, data.Front[i]);
        }
        const auto back = listTexts(p, 150 + 1205, 150 + 1205 + 1175);
        QCOMPARE(int(back.size()), 2);
        // On the back the text starts behind the spine (70) and the inset (50), at x = 412. The
        // second line's top is 150 + 1205 + 50 + 43 = 1448. The width loses both spines and both
        // insets: 1515 - 140 - 100 = 1275.
        QCOMPARE(back[1].From, QPoint(292 + 70 + 50, 150 + 1205 + 50 + 43));
        QCOMPARE(back[1].Rect, QRect(292 + 70 + 50, 150 + 1205 + 50 + 43, 1515 - 140 - 100, 43));
    }

    void numbering_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("numbering");
        QTest::addColumn<QStringList>("prefixes");
        // The width of the prefix follows the highest number, not the line count: ten lines end at
        // 9 and need one digit, while twelve end at 11 and need two.
        QTest::newRow("10 lines: no leading zero")
            << 10 << true << QStringList({ "0. ", "1. ", "2. ", "3. ", "4. ", "5. ", "6. ", "7. ", "8. ", "9. " });
        QTest::newRow("12 lines: leading zero below 10")
            << 12 << true
            << QStringList(
                   { "00. ", "01. ", "02. ", "03. ", "04. ", "05. ", "06. ", "07. ", "08. ", "09. ", "10. ", "11. " });
        QTest::newRow("off") << 3 << false << QStringList({ "", "", "" });
    }
    void numbering()
    {
        QFETCH(int, count);
        QFETCH(bool, numbering);
        QFETCH(QStringList, prefixes);
        TPrintPreview& p = preview();
        TCoverData data;
        data.Front = lines(count);
        data.Back = lines(count);
        data.Numbering = numbering;
        DrawCover(p, data);
        // The back runs from 1205 to 1205 + 1175 = 2380. No bottom text is set, so it can't upset
        // the count of the second range.
        for (const auto& texts : { listTexts(p, 0, 1205), listTexts(p, 1205, 2380) }) {
            QCOMPARE(int(texts.size()), count);
            for (int i = 0; i < count; ++i)
                QCOMPARE(texts[size_t(i)].Text, prefixes[i] + data.Front[i]);
        }
    }

    void longListIsCut_data()
    {
        QTest::addColumn<bool>("cover");
        QTest::addColumn<int>("marginTop");
        QTest::addColumn<double>("points");
        // At 10 points the limit is 1205 - 12 = 1193. With the inset, 26 lines end at 50 + 26 * 43
        // = 1168 and a 27th would end at 1211.
        QTest::addColumn<int>("frontLines");
        // The back is 30 shorter, so its limit is 1175 - 12 = 1163: 25 lines end at 50 + 25 * 43 =
        // 1125, and a 26th would end at 1168.
        QTest::addColumn<int>("backLines");
        QTest::addColumn<int>("pitch");
        // Front: the band of the last line ends at or above 1205 - 12 below the page top.
        QTest::newRow("cover 10 pt") << true << 0 << 10.0 << 26 << 25 << 43;
        // 28.9 pt gives a character height of 102 and a band of 127: 50 + 9 * 127 ends exactly at the limit.
        QTest::newRow("cover band ends on the limit") << true << 0 << 28.9 << 9 << 8 << 127;
        // A list page has no inset at the top, so one more line fits than on a cover: 27 * 43 =
        // 1161, while 28 * 43 = 1204 passes 1193.
        QTest::newRow("list 10 pt") << false << 0 << 10.0 << 27 << 0 << 43;
        // The limit moves down with the margin, so the count stays at 27.
        QTest::newRow("list below a top margin") << false << 200 << 10.0 << 27 << 0 << 43;
    }
    void longListIsCut()
    {
        QFETCH(bool, cover);
        QFETCH(int, marginTop);
        QFETCH(double, points);
        QFETCH(int, frontLines);
        QFETCH(int, backLines);
        QFETCH(int, pitch);
        TPrintPreview& p = preview(QMargins(0, marginTop, 0, 0), points);
        TCoverData data;
        // 100 lines are more than any row here can hold, so the cut always takes effect.
        data.Front = data.Back = data.List = lines(100);
        cover ? DrawCover(p, data) : DrawList(p, data);
        const auto front = listTexts(p, marginTop, marginTop + 1205);
        // Goes down to the bottom of the page at 2970. For a list this range must stay empty, as
        // the text ends within the first 1205.
        const auto back = listTexts(p, marginTop + 1205, 2970);
        QCOMPARE(int(front.size()), frontLines);
        QCOMPARE(int(back.size()), backLines);
        // Comes after the size checks, which guarantee the two lines that are needed here.
        QCOMPARE(front[1].From.y() - front[0].From.y(), pitch);
        // Together with the next check this pins the cut from both sides: the last band fits, and
        // one more would not. In the 28.9 point row the last band ends exactly at 50 + 9 * 127 =
        // 1193, so equality has to be allowed.
        QVERIFY(front.back().From.y() + pitch <= marginTop + 1205 - 12);
        QVERIFY(front.back().From.y() + 2 * pitch > marginTop + 1205 - 12);
        QCOMPARE(front.back().Text, data.Front[frontLines - 1]);
        // A list line uses the whole page width and starts directly at the top margin, unlike the
        // inset lines of a cover.
        if (!cover)
            QCOMPARE(front.front().Rect, QRect(0, marginTop, 2100, pitch));
    }

    void spineTexts()
    {
        TPrintPreview& p = preview();
        TCoverData data;
        data.LabelL = data.LabelR
            = QStringLiteral("A rather long volume title for the spine of a jewel case, far too long");
        DrawCover(p, data);
        // Escapement is in tenths of a degree, counted anticlockwise: 900 reads upward on the left
        // spine, 2700 downward on the right one.
        const TPageItem* left = turnedText(p, 900);
        const TPageItem* right = turnedText(p, 2700);
        QVERIFY(left && right);
        // 28 points measured at the surface's 96 dots per inch.
        QCOMPARE(left->Font.pixelSize(), 37);
        // Both spines get the same long string, but the right one is expected to keep it whole;
        // the shortening checked below concerns the left one.
        QCOMPARE(right->Text, data.LabelR);
        QVERIFY(data.LabelL.startsWith(left->Text));
        QVERIFY(left->Text.size() < data.LabelL.size());
        // A separate canvas with the same font gives the same measurements without adding anything
        // to the page.
        TPreviewCanvas measure;
        measure.Font = left->Font;
        // 1075 is the spine's 1175 less 50 at each end. The text fits and one more character would
        // not, so it is the longest beginning that fits.
        QVERIFY(measure.TextWidth(left->Text) <= 1075);
        QVERIFY(measure.TextWidth(data.LabelL.left(left->Text.size() + 1)) > 1075);
        // Centred in their spines, 5 mm from the ends.
        const int ht = measure.TextHeight(left->Text);
        // Keeps the centring below meaningful: a text taller than the spine's width of 70 would
        // give a negative offset.
        QVERIFY(ht < 70);
        // The left text starts near the bottom at 2330 and runs up, with its height spreading to
        // the right from the anchor. The right one starts near the top at 1255 and runs down with
        // its height spreading to the left, so its offset is taken from the insert's right edge at
        // 1807.
        QCOMPARE(left->From, QPoint(292 + (70 - ht) / 2, 2380 - 50));
        QCOMPARE(right->From, QPoint(292 + 1515 - (70 - ht) / 2, 1205 + 50));

        // A label that fits has to come through uncut, so the shortening depends on the measured
        // width.
        data.LabelL = QStringLiteral("Short");
        DrawCover(p, data);
        QCOMPARE(turnedText(p, 900)->Text, data.LabelL);
    }

    void bottomText()
    {
        TPrintPreview& p = preview(QMargins(0, 100, 0, 0));
        TCoverData data;
        data.Bottom = QStringLiteral("01/02/2024 1 234");
        DrawCover(p, data);
        // No lists are set, so the bottom text is the single level text in the back insert.
        const auto texts = listTexts(p, 100 + 1205, 100 + 2380);
        QCOMPARE(int(texts.size()), 1);
        const TPageItem& bottom = texts.front();
        QCOMPARE(bottom.Text, data.Bottom);
        QCOMPARE(bottom.Font.pixelSize(), 24); // 18 points at 96 dots per inch
        TPreviewCanvas measure;
        measure.Font = bottom.Font;
        const int w = measure.TextWidth(data.Bottom);
        const int ht = measure.TextHeight(data.Bottom);
        const int backBottom = 100 + 2380;
        // Centred across the insert and set in the lower half of a strip ht + 50 high at its
        // bottom. If ht were 30, the top would be 40 above the edge and the height 39, which stops
        // the text just short of the frame.
        QCOMPARE(bottom.Rect, QRect(292 + (1515 - w) / 2, backBottom - (ht + 50) / 2, w, (ht + 50) / 2 - 1));
        QCOMPARE(bottom.From, bottom.Rect.topLeft());

        // An empty text must not leave an empty item behind, so the count drops to none.
        data.Bottom.clear();
        DrawCover(p, data);
        QVERIFY(listTexts(p, 100 + 1205, 100 + 2380).empty());
    }

    void fontsLastOnlyForTheirPage()
    {
        TPrintPreview& p = preview();
        TCoverData data;
        // Draws a turned spine label and a bottom text in their own sizes, so there is a changed
        // font and escapement that could leak into the next page.
        data.Bottom = data.LabelL = QStringLiteral("x");
        DrawCover(p, data);
        data.List = { "a" };
        DrawList(p, data);
        // 35 is the 10 point list size again, not the 37 of the spine or the 24 of the bottom
        // text.
        QCOMPARE(p.Canvas().Items().front().Font.pixelSize(), 35);
        QCOMPARE(p.Canvas().Items().front().Escapement, 0);
    }

    void turnedAndClippedTextInk_data()
    {
        QTest::addColumn<int>("escapement");
        QTest::newRow("upward") << 900;
        QTest::newRow("downward") << 2700;
        QTest::newRow("level") << 0;
    }
    void turnedAndClippedTextInk()
    {
        QFETCH(int, escapement);
        TPreviewCanvas canvas;
        canvas.Font = QFont(QStringLiteral("DejaVu Sans"));
        canvas.Font.setPixelSize(40);
        canvas.FontEscapement = escapement;
        const QString text = QStringLiteral("HHHHHH");
        // Measured along the text and so independent of the escapement; the expected cell below
        // swaps width and height itself.
        const int w = canvas.TextWidth(text);
        const int ht = canvas.TextHeight(text);
        canvas.TextOut(300, 300, text);
        const QRect ink = inkBox(canvas, QSize(600, 600));
        QRect cell; // the text cell turned about its top left corner
        // Turned upward, the text's width runs up from y = 300 and its height to the right. Turned
        // downward, the width runs down and the height to the left, so x begins at 300 - ht.
        if (escapement == 900)
            cell = QRect(300, 300 - w, ht, w);
        else if (escapement == 2700)
            cell = QRect(300 - ht, 300, ht, w);
        else
            cell = QRect(300, 300, w, ht);
        // Two pixels of slack on each side leave room for smoothed edges.
        QVERIFY2(cell.adjusted(-2, -2, 2, 2).contains(ink),
            qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        // A position check alone would pass for a tiny scrap of text, so the ink has to span more
        // than a third of the cell.
        QVERIFY(ink.width() * ink.height() > cell.width() * cell.height() / 3);

        TPreviewCanvas clipped;
        clipped.Font = canvas.Font;
        // The text is 40 pixels high and far wider than 60, so it would spill out of this
        // rectangle if it weren't clipped. A blank image fails as well, because contains() is
        // false for a null rectangle.
        clipped.TextRect(QRect(100, 100, 60, 20), 100, 100, text);
        QVERIFY(QRect(100, 100, 60, 20).contains(inkBox(clipped, QSize(400, 400))));
    }

    void zoomModes()
    {
        TPrintPreview& p = preview();
        p.resize(500, 400);
        p.show();
        // The fit modes work from the viewport's size, so the window has to be up before they are
        // tried.
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.SetZoom(50);
        QCOMPARE(p.ZoomState(), TZoomState::zsZoomOther);
        QCOMPARE(p.Zoom(), 50);
        const QSize half = p.widget()->size();
        p.SetZoom(100);
        // Twice the zoom should give about twice the width; 30 pixels of slack are allowed instead
        // of an exact double.
        QVERIFY(qAbs(p.widget()->width() - 2 * half.width()) < 30);

        const QSize view = p.viewport()->size();
        p.SetZoomState(TZoomState::zsZoomToFit);
        QVERIFY(p.widget()->width() <= view.width() && p.widget()->height() <= view.height());
        // Kept as the baseline: both later comparisons ask for a zoom above this one.
        const int fit = p.Zoom();
        p.SetZoomState(TZoomState::zsZoomToWidth);
        // The window is wider than high while the page is higher than wide, so height decides the
        // full fit and filling the width needs a larger zoom.
        QVERIFY(p.Zoom() > fit);
        // Reads the viewport again instead of using the saved size, since a scroll bar may have
        // narrowed it in this mode.
        QVERIFY(qAbs(p.widget()->width() - p.viewport()->width()) <= 30);
        p.SetZoomState(TZoomState::zsZoomToHeight);
        QVERIFY(p.widget()->height() <= view.height());
        p.resize(500, 800); // a fit mode follows the window
        // The new size may reach the widget through the event loop, so the check is repeated for a
        // while rather than made once.
        QTRY_VERIFY(p.Zoom() > fit);
    }

    void printAndPdf()
    {
        QTemporaryDir dir;
        TPrintPreview& p = preview();
        const QString pdf = dir.filePath(QStringLiteral("cover.pdf"));
        // Saving with no drawn page has to report failure; the same path succeeds after DrawCover.
        QVERIFY(!p.SaveAsPdf(pdf)); // nothing drawn yet
        TCoverData data;
        data.Front = lines(5);
        data.LabelL = QStringLiteral("Spine");
        DrawCover(p, data);
        QVERIFY(p.SaveAsPdf(pdf));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // Has to be registered before the call that prints the warning. It also makes the message
        // required: the test fails if it doesn't appear.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        // The folder in this path doesn't exist, so the PDF can't be created and the failure must
        // reach the caller.
        QVERIFY(!p.SaveAsPdf(dir.filePath(QStringLiteral("missing/cover.pdf"))));

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        // A cover is a single page, so a range that starts at 2 selects nothing and is refused.
        QVERIFY(!p.PrintPages(2, 2, printer));
        QVERIFY(p.PrintPages(1, 1, printer));
        // A return value of true isn't enough on its own; the file's size shows that a page really
        // was written.
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 500);
    }
};

QTEST_MAIN(TestCoverLayout)
#include "tst_kx_gui_CoverLayout.moc"
