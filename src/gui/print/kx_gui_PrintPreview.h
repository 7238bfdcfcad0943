// kx_gui_PrintPreview.h: print-preview component: one A4 page in tenths of a millimetre, zoom, print, PDF
#pragma once
#include "gui/print/kx_gui_PreviewCanvas.h"
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QScrollArea>
#include <QSize>

class QPrinter;
class TPreviewSheet;

enum class TPaperType { pA4 };
enum class TPreviewUnits { mmLoMetric }; // tenths of a millimetre, origin top left, y downward
enum class TZoomState { zsZoomOther, zsZoomToFit, zsZoomToHeight, zsZoomToWidth };

class TPrintPreview final : public QScrollArea
{
    Q_OBJECT
public:
    explicit TPrintPreview(QWidget* Parent = nullptr);

    TPaperType PaperType = TPaperType::pA4;
    TPreviewUnits Units = TPreviewUnits::mmLoMetric;

    static QSize PaperSize() { return QSize(2100, 2970); } // A4
    QMargins Margins() const { return m_margins; }
    void SetMargins(const QMargins& Margins);
    // The page area inside the margins, in tenths of a millimetre from the paper's corner.
    QRect PageBounds() const;

    // The font a document starts with; its point size is kept at true size on paper.
    const QFont& Font() const { return m_font; }
    QColor FontColor() const { return m_fontColor; }
    void SetFont(const QFont& Font, const QColor& Color);

    int Zoom() const { return m_zoom; } // percent of real size, whatever the state
    void SetZoom(int Percent); // a fixed zoom: the state becomes zsZoomOther
    TZoomState ZoomState() const { return m_zoomState; }
    void SetZoomState(TZoomState State);

    void Clear();
    void BeginDoc(); // starts page 1 with the preview's font
    TPreviewCanvas& Canvas() { return m_canvas; }
    const TPreviewCanvas& Canvas() const { return m_canvas; }
    void EndDoc(); // shows the drawn page
    int TotalPages() const { return m_hasPage ? 1 : 0; }

    // Prints the pages From to To (only page 1 exists) on an open printer set up for A4.
    bool PrintPages(int From, int To, QPrinter& Printer) const;
    // Writes the page to a PDF file; false when the file cannot be written.
    bool SaveAsPdf(const QString& FileName) const;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void updateZoom();
    double screenUnitsPerPixel() const;

    TPreviewSheet* m_sheet; // owned by the scroll area; paints the page
    TPreviewCanvas m_canvas;
    QMargins m_margins { 50, 50, 50, 50 };
    QFont m_font;
    QColor m_fontColor = Qt::black;
    int m_zoom = 100;
    TZoomState m_zoomState = TZoomState::zsZoomToFit;
    bool m_inDoc = false;
    bool m_hasPage = false; // set by EndDoc, cleared by Clear
};
