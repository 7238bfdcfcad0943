// kx_gui_CoverLayout.cpp: drawing of the cover and of the plain list
#include "gui/print/kx_gui_CoverLayout.h"
#include "gui/print/kx_gui_PrintPreview.h"

using namespace CoverLayout;

namespace {

// A rectangle given by its edges, right and bottom excluded, as the canvas calls take them.
QRect edgeRect(int Left, int Top, int Right, int Bottom)
{
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

struct TColumn
{
    int Left = 0;
    int Right = 0;
    int Top = 0; // top of the first line
    int Limit = 0; // no line's band may end below this
};

// Lines are drawn while their band ends at or above the limit; the rest is left out.
void drawColumn(TPreviewCanvas& Canvas, const TColumn& Column, const QStringList& Lines, bool Numbering)
{
    const int pitch = LinePitch(Canvas);
    int top = Column.Top;
    for (int i = 0; i < Lines.size(); ++i) {
        const int bottom = top + pitch;
        // A band that ends exactly on the limit is still drawn. With the preview's default margins
        // and 10 point font the front column runs from 100 to 1243 at a pitch of 43, so 26 lines
        // fit and the 27th would end at 1261.
        if (Column.Limit < bottom)
            break;
        Canvas.TextRect(edgeRect(Column.Left, top, Column.Right, bottom), Column.Left, top,
            NumberedLine(i, int(Lines.size()), Lines[i], Numbering));
        top = bottom;
    }
}

void chopLastCharacter(QString& Text)
{
    // A surrogate pair is removed whole, since half of one left at the end is not a valid
    // character.
    const bool pair = Text.size() >= 2 && Text.back().isLowSurrogate() && Text[Text.size() - 2].isHighSurrogate();
    Text.chop(pair ? 2 : 1);
}

void drawBottomText(TPreviewCanvas& Canvas, const QRect& P, int OffB, const QString& Text)
{
    Canvas.SetFontSize(BottomTextSize);
    const int w = Canvas.TextWidth(Text);
    const int ht = Canvas.TextHeight(Text);
    const int left = P.left() + OffB + (BackWidth - w) / 2;
    const int backBottom = P.top() + FrontHeight + BackHeight;
    // The middle of the text cell lies MarginY / 2, 25 units, above the insert's bottom edge: a
    // cell 28 high starts 39 above it and ends 11 above.
    const int top = backBottom - (ht + MarginY) / 2;
    Canvas.TextRect(edgeRect(left, top, left + w, backBottom - 1), left, top, Text);
}

void drawSpineTexts(TPreviewCanvas& Canvas, const QRect& P, int OffB, const TCoverData& Data)
{
    Canvas.SetFontSize(SpineTextSize);
    if (Canvas.TextHeight(Data.LabelL) >= SpineWidth)
        Canvas.SetFontSize(SpineTextSmallSize);
    QString left = Data.LabelL;
    while (!left.isEmpty() && Canvas.TextWidth(left) > BackHeight - 2 * MarginX)
        chopLastCharacter(left);

    const int backLeft = P.left() + OffB;
    Canvas.FontEscapement = 900; // reads from bottom to top
    // A text turns about the top left corner of its cell. Turned upward, the cell's height extends
    // to the right, so X is the cell's left side and Y is where reading starts. Downward text
    // extends to the left, hence the other spine measures from the right edge.
    Canvas.TextOut(
        backLeft + (SpineWidth - Canvas.TextHeight(left)) / 2, P.top() + FrontHeight + BackHeight - MarginX, left);
    Canvas.FontEscapement = 2700; // reads from top to bottom
    Canvas.TextOut(backLeft + BackWidth - (SpineWidth - Canvas.TextHeight(Data.LabelR)) / 2,
        P.top() + FrontHeight + MarginX, Data.LabelR);
    // Direction is canvas state copied into each text item, so it goes back to horizontal.
    Canvas.FontEscapement = 0;
}

} // namespace

int LinePitch(const TPreviewCanvas& Canvas)
{
    // FontHeight is negative, so subtracting it adds the height: -35 gives 8 + 35 = 43.
    const int h = Canvas.FontHeight();
    return std::abs(h) / 4 - h;
}

QString NumberedLine(int Index, int Count, const QString& Line, bool Numbering)
{
    if (!Numbering)
        return Line;
    // Eleven lines run from 00 to 10, ten lines from 0 to 9.
    const QString number = (Index < 10 && Count > 10 ? QStringLiteral("0") : QString()) + QString::number(Index);
    return number + QStringLiteral(". ") + Line;
}

void DrawList(TPrintPreview& Preview, const TCoverData& Data)
{
    Preview.Clear();
    Preview.BeginDoc();
    const QRect P = Preview.PageBounds();
    TColumn column;
    column.Left = P.left();
    column.Right = P.left() + P.width();
    column.Top = P.top();
    column.Limit = P.top() + FrontHeight - MarginY / 4;
    drawColumn(Preview.Canvas(), column, Data.List, false);
    Preview.EndDoc();
}

void DrawCover(TPrintPreview& Preview, const TCoverData& Data)
{
    Preview.Clear();
    Preview.BeginDoc();
    TPreviewCanvas& canvas = Preview.Canvas();
    const QRect P = Preview.PageBounds();
    const int width = P.width();
    const int offF = (width - FrontWidth) / 2;
    const int offB = (width - BackWidth) / 2;

    // Rectangle leaves out its bottom edge, so the extra unit puts the front's lower line on the
    // same row as the back's upper line, and the two inserts share one line.
    canvas.Rectangle(P.left() + offF, P.top(), P.left() + offF + FrontWidth, P.top() + FrontHeight + 1);
    canvas.Rectangle(
        P.left() + offB, P.top() + FrontHeight, P.left() + offB + BackWidth, P.top() + FrontHeight + BackHeight);
    for (const int x : { P.left() + offB + SpineWidth, P.left() + offB + BackWidth - SpineWidth })
        canvas.Line(x, P.top() + FrontHeight, x, P.top() + FrontHeight + BackHeight);

    TColumn front;
    front.Left = P.left() + offF + MarginX;
    front.Right = P.left() + offF + FrontWidth - MarginX;
    front.Top = P.top() + MarginY;
    front.Limit = P.top() + FrontHeight - MarginY / 4;
    drawColumn(canvas, front, Data.Front, Data.Numbering);

    TColumn back;
    back.Left = P.left() + offB + SpineWidth + MarginX;
    back.Right = P.left() + offB + BackWidth - SpineWidth - MarginX;
    back.Top = P.top() + FrontHeight + MarginY;
    back.Limit = P.top() + FrontHeight + BackHeight - MarginY / 4;
    drawColumn(canvas, back, Data.Back, Data.Numbering);

    // The columns come first because the bottom and spine texts change the canvas font size, from
    // which drawColumn takes its pitch.
    if (!Data.Bottom.isEmpty())
        drawBottomText(canvas, P, offB, Data.Bottom);
    drawSpineTexts(canvas, P, offB, Data);
    Preview.EndDoc();
}
