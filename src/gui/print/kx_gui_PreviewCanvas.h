// kx_gui_PreviewCanvas.h: the drawing surface of a preview page, recorded in tenths of a millimetre
#pragma once
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

enum class TPageItemKind { Rectangle, Line, Text };

// One recorded drawing call. Coordinates are tenths of a millimetre from the paper's top
// left corner, y growing downward.
struct TPageItem
{
    TPageItemKind Kind = TPageItemKind::Line;
    QRect Rect; // Rectangle: the frame; Text: the clip rectangle when Clipped
    QPoint From; // Line: first end; Text: the top left corner of the text cell
    QPoint To; // Line: last end (not drawn, as a pen moving to it)
    QString Text; // Text only
    QFont Font; // pixel size = character height in tenths of a millimetre
    QColor Color; // text colour
    int Escapement = 0; // text direction in tenths of a degree, counter-clockwise
    bool Clipped = false;
};

// A Windows-like canvas: a current font (with colour and direction), frames, lines and text
// whose position is the top left corner of its cell. The calls are recorded, so the page can
// be drawn at any zoom, printed, written to PDF, and inspected by tests.
class TPreviewCanvas
{
public:
    // Font sizes set in points on the surface are measured at this resolution, as on a
    // screen-referenced page; the preview's own font is converted at true size instead.
    static constexpr int PixelsPerInch = 96;
    static constexpr int UnitsPerInch = 254;

    QFont Font; // pixel size = character height in tenths of a millimetre
    QColor FontColor = Qt::black;
    int FontEscapement = 0; // tenths of a degree

    void SetFontSize(int Points);
    // Negative: the character height, as the system reports a font's height.
    int FontHeight() const { return -Font.pixelSize(); }
    int TextWidth(const QString& Text) const;
    int TextHeight(const QString& Text) const; // the whole cell: ascent plus descent

    void Rectangle(int X1, int Y1, int X2, int Y2); // right and bottom edges excluded
    void Line(int X1, int Y1, int X2, int Y2);
    void TextRect(const QRect& Clip, int X, int Y, const QString& Text);
    void TextOut(int X, int Y, const QString& Text); // in the direction of FontEscapement

    const std::vector<TPageItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

    // Draws the page; Painter must map tenths of a millimetre to its device.
    void Render(QPainter& Painter) const;

private:
    TPageItem textItem(int X, int Y, const QString& Text) const;
    std::vector<TPageItem> m_items;
};
