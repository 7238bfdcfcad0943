// kx_gui_FontDialog.h: a font dialog with colour, underline and strike-out, and an Apply button
#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

class TFontDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit TFontDialog(QWidget* Parent = nullptr);

    QFont Font() const;
    QColor Color() const { return m_color; }
    void SetFont(const QFont& Font, const QColor& Color);

Q_SIGNALS:
    void Apply(); // the user pressed Apply; Font and Color hold the choice

private:
    void chooseColor();
    void showColor();

    QFontDialog* m_fonts; // child widget; offers only fonts that exist, with the effects
    QPushButton* m_colorButton;
    QColor m_color = Qt::black;
};
