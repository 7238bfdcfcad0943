// kx_gui_CoverLayout.h: the layout of a jewel-case cover and of a plain list on the preview page
#pragma once
#include <QString>
#include <QStringList>

class TPrintPreview;
class TPreviewCanvas;

// What the cover dialog hands to the layout: the texts as the user edited them.
struct TCoverData
{
    QStringList Front; // lines of the front insert
    QStringList Back; // lines of the back insert
    QStringList List; // lines of the plain list
    QString LabelL; // left spine, reading upward; shortened to fit
    QString LabelR; // right spine, reading downward
    QString Bottom; // centred at the bottom of the back insert
    bool Numbering = false;
};

// Sizes in tenths of a millimetre.
namespace CoverLayout {
constexpr int FrontWidth = 1205;
constexpr int FrontHeight = 1205;
constexpr int BackWidth = 1515; // spines included
constexpr int BackHeight = 1175;
constexpr int SpineWidth = 70;
constexpr int MarginX = 50; // text from frames, spine lines and spine ends
constexpr int MarginY = 50; // first line from an insert's top; a quarter stays free below a list
constexpr int BottomTextSize = 18; // points on the drawing surface
constexpr int SpineTextSize = 28;
constexpr int SpineTextSmallSize = 26;
} // namespace CoverLayout

// The band a line of the canvas's current font occupies: the character height and a quarter.
int LinePitch(const TPreviewCanvas& Canvas);
// The text of line Index of a list of Count lines; numbers start at 0 and get a leading
// zero below 10 when the list has more than ten lines.
QString NumberedLine(int Index, int Count, const QString& Line, bool Numbering);

void DrawCover(TPrintPreview& Preview, const TCoverData& Data);
void DrawList(TPrintPreview& Preview, const TCoverData& Data);
