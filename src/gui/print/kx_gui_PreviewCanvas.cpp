// kx_gui_PreviewCanvas.cpp: recording, measuring and drawing of a preview page
#include "gui/print/kx_gui_PreviewCanvas.h"
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// Text is measured and drawn at this multiple of its size: a character height of a few
// dozen units is too small for the font engine to give advances that scale exactly.
constexpr int kFineScale = 16;

QFont fineFont(const QFont& Font)
{
    QFont fine(Font);
    fine.setPixelSize(std::max(1, Font.pixelSize()) * kFineScale);
    fine.setHintingPreference(QFont::PreferNoHinting);
    return fine;
}

QRectF outlineRect(const QRect& R)
{
    // A frame covers its left and top edge but not its right and bottom edge; the pen
    // of one unit is centred half a unit inside.
    return QRectF(R.left() + 0.5, R.top() + 0.5, R.width() - 1, R.height() - 1);
}

void drawText(QPainter& Painter, const TPageItem& Item)
{
    const QFont fine = fineFont(Item.Font);
    Painter.save();
    if (Item.Clipped)
        Painter.setClipRect(Item.Rect, Qt::IntersectClip);
    Painter.translate(Item.From);
    Painter.rotate(-Item.Escapement / 10.0); // counter-clockwise on paper
    Painter.scale(1.0 / kFineScale, 1.0 / kFineScale);
    Painter.setFont(fine);
    Painter.setPen(Item.Color);
    Painter.drawText(QPointF(0, QFontMetricsF(fine).ascent()), Item.Text);
    Painter.restore();
}

} // namespace

void TPreviewCanvas::SetFontSize(int Points)
{
    Font.setPixelSize(std::max(1, int(std::lround(Points * double(PixelsPerInch) / 72.0))));
}

int TPreviewCanvas::TextWidth(const QString& Text) const
{
    return int(std::lround(QFontMetricsF(fineFont(Font)).horizontalAdvance(Text) / kFineScale));
}

int TPreviewCanvas::TextHeight(const QString&) const
{
    return int(std::lround(QFontMetricsF(fineFont(Font)).height() / kFineScale));
}

void TPreviewCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    TPageItem item;
    item.Kind = TPageItemKind::Rectangle;
    item.Rect = QRect(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1));
    m_items.push_back(item);
}

void TPreviewCanvas::Line(int X1, int Y1, int X2, int Y2)
{
    TPageItem item;
    item.Kind = TPageItemKind::Line;
    item.From = QPoint(X1, Y1);
    item.To = QPoint(X2, Y2);
    m_items.push_back(item);
}

TPageItem TPreviewCanvas::textItem(int X, int Y, const QString& Text) const
{
    TPageItem item;
    item.Kind = TPageItemKind::Text;
    item.From = QPoint(X, Y);
    item.Text = Text;
    item.Font = Font;
    item.Color = FontColor;
    item.Escapement = FontEscapement;
    return item;
}

void TPreviewCanvas::TextRect(const QRect& Clip, int X, int Y, const QString& Text)
{
    TPageItem item = textItem(X, Y, Text);
    item.Rect = Clip;
    item.Clipped = true;
    m_items.push_back(item);
}

void TPreviewCanvas::TextOut(int X, int Y, const QString& Text)
{
    m_items.push_back(textItem(X, Y, Text));
}

void TPreviewCanvas::Render(QPainter& Painter) const
{
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    const QPen framePen(Qt::black, 1.0);
    for (const TPageItem& item : m_items) {
        switch (item.Kind) {
        case TPageItemKind::Rectangle:
            Painter.setPen(framePen);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(outlineRect(item.Rect));
            break;
        case TPageItemKind::Line:
            Painter.setPen(framePen);
            Painter.drawLine(QPointF(item.From) + QPointF(0.5, 0.5), QPointF(item.To) + QPointF(0.5, 0.5));
            break;
        case TPageItemKind::Text:
            drawText(Painter, item);
            break;
        }
    }
    Painter.restore();
}
