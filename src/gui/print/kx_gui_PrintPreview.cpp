// kx_gui_PrintPreview.cpp: print-preview component
#include "gui/print/kx_gui_PrintPreview.h"
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

namespace {

constexpr int kSheetGap = 10; // pixels of background around the paper
constexpr int kPdfResolution = 1200;

void renderPage(QPainter& Painter, const TPreviewCanvas& Canvas, double DotsPerInch)
{
    // At 1200 dots per inch one unit is 1200 / 254, about 4.72 dots, so the 2100 units of paper
    // width take about 9921.
    const double scale = DotsPerInch / TPreviewCanvas::UnitsPerInch;
    Painter.scale(scale, scale);
    Canvas.Render(Painter);
}

} // namespace

// The paper as shown on screen: white page, a thin shadow, the recorded page on top.
class TPreviewSheet final : public QWidget
{
public:
    TPreviewSheet(const TPrintPreview& Preview, QWidget* Parent)
        : QWidget(Parent)
        , m_preview(Preview)
    {
    }
    double Scale = 1.0; // pixels per tenth of a millimetre

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QSize paper = TPrintPreview::PaperSize();
        const QRectF page(kSheetGap, kSheetGap, paper.width() * Scale, paper.height() * Scale);
        painter.fillRect(page.translated(3, 3), Qt::darkGray);
        painter.fillRect(page, Qt::white);
        // Between Clear and EndDoc the sheet stays blank, so a half drawn page is not shown.
        if (m_preview.TotalPages() == 0)
            return;
        // The clip is set before the translation, while page is still in widget pixels.
        painter.setClipRect(page);
        painter.translate(page.topLeft());
        painter.scale(Scale, Scale);
        m_preview.Canvas().Render(painter);
    }

private:
    const TPrintPreview& m_preview;
};

TPrintPreview::TPrintPreview(QWidget* Parent)
    : QScrollArea(Parent)
    , m_sheet(new TPreviewSheet(*this, this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidget(m_sheet);
    m_font.setPointSize(10);
    updateZoom();
}

void TPrintPreview::SetMargins(const QMargins& Margins)
{
    m_margins = Margins;
}

QRect TPrintPreview::PageBounds() const
{
    return QRect(QPoint(0, 0), PaperSize()).marginsRemoved(m_margins);
}

void TPrintPreview::SetFont(const QFont& Font, const QColor& Color)
{
    m_font = Font;
    m_fontColor = Color;
}

void TPrintPreview::SetZoom(int Percent)
{
    m_zoom = std::clamp(Percent, 1, 1000);
    m_zoomState = TZoomState::zsZoomOther;
    updateZoom();
}

void TPrintPreview::SetZoomState(TZoomState State)
{
    m_zoomState = State;
    updateZoom();
}

void TPrintPreview::Clear()
{
    m_canvas.Clear();
    m_inDoc = false;
    // Without a page PrintPages and SaveAsPdf return false until the next EndDoc.
    m_hasPage = false;
    m_sheet->update();
}

void TPrintPreview::BeginDoc()
{
    Clear();
    m_inDoc = true;
    QFont font(m_font);
    // The preview's font keeps its real size on paper: points at the page's own resolution.
    const double points = m_font.pointSizeF() > 0 ? m_font.pointSizeF() : 10.0;
    // 10 points become 10 * 254 / 72 = 35 units, 3.5 mm on paper. A font sized in pixels reports a
    // negative point size and is taken as 10 points.
    font.setPixelSize(std::max(1, int(std::lround(points * TPreviewCanvas::UnitsPerInch / 72.0))));
    m_canvas.Font = font;
    m_canvas.FontColor = m_fontColor;
    m_canvas.FontEscapement = 0;
}

void TPrintPreview::EndDoc()
{
    // Without a BeginDoc there is nothing to finish, so a stray call does not make an empty page
    // count as one.
    if (!m_inDoc)
        return;
    m_inDoc = false;
    m_hasPage = true;
    m_sheet->update();
}

bool TPrintPreview::PrintPages(int From, int To, QPrinter& Printer) const
{
    // The range only has to include page 1, so 1 to 5 prints it and 2 to 5 fails.
    if (!m_hasPage || From > 1 || To < 1)
        return false;
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageOrientation(QPageLayout::Portrait);
    Printer.setFullPage(true); // the page's origin is the paper's corner
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    renderPage(painter, m_canvas, Printer.resolution());
    return painter.end();
}

bool TPrintPreview::SaveAsPdf(const QString& FileName) const
{
    if (!m_hasPage)
        return false;
    QPdfWriter writer(FileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Zero margins put the PDF's origin at the paper's corner; the recorded coordinates already
    // include the page margins.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Kavorex"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    renderPage(painter, m_canvas, kPdfResolution);
    return painter.end();
}

void TPrintPreview::resizeEvent(QResizeEvent* Event)
{
    QScrollArea::resizeEvent(Event);
    // A fixed zoom does not depend on the viewport; the fit states must be worked out again for
    // the new size.
    if (m_zoomState != TZoomState::zsZoomOther)
        updateZoom();
}

double TPrintPreview::screenUnitsPerPixel() const
{
    return logicalDpiX() / double(TPreviewCanvas::UnitsPerInch);
}

void TPrintPreview::updateZoom()
{
    const QSize paper = PaperSize();
    const double realSize = screenUnitsPerPixel();
    // The gap on both sides and 4 pixels for the shadow come off first: a viewport 818 wide leaves
    // 794, and 794 / 2100 is about 0.378 pixels per unit, 100 percent at 96 dots per inch. The
    // lower bound of 1 keeps the scale positive in a tiny viewport.
    const double fitWidth = std::max(1, viewport()->width() - 2 * kSheetGap - 4) / double(paper.width());
    const double fitHeight = std::max(1, viewport()->height() - 2 * kSheetGap - 4) / double(paper.height());
    double scale = realSize * m_zoom / 100.0;
    switch (m_zoomState) {
    case TZoomState::zsZoomOther:
        break;
    case TZoomState::zsZoomToFit:
        scale = std::min(fitWidth, fitHeight);
        break;
    case TZoomState::zsZoomToHeight:
        scale = fitHeight;
        break;
    case TZoomState::zsZoomToWidth:
        scale = fitWidth;
        break;
    }
    // A fit state stores the percentage it arrived at, so Zoom reports the size on screen; a fixed
    // zoom is left as set.
    if (m_zoomState != TZoomState::zsZoomOther)
        m_zoom = std::max(1, int(std::lround(scale / realSize * 100.0)));
    m_sheet->Scale = scale;
    m_sheet->setFixedSize(int(std::ceil(paper.width() * scale)) + 2 * kSheetGap + 4,
        int(std::ceil(paper.height() * scale)) + 2 * kSheetGap + 4);
    m_sheet->update();
}
