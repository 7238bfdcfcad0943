// kx_gui_FontDialog.cpp: font dialog with colour and Apply
#include "gui/print/kx_gui_FontDialog.h"
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TFontDialog::TFontDialog(QWidget* Parent)
    : QDialog(Parent)
    , m_fonts(new QFontDialog(this))
    , m_colorButton(new QPushButton(tr("&Color..."), this))
{
    setWindowTitle(tr("Font"));
    // The standard dialog is embedded as a widget, so this dialog can add colour and Apply.
    m_fonts->setWindowFlags(Qt::Widget);
    // NoButtons leaves the closing to this dialog's own button box, and the native dialog is ruled
    // out because a system window cannot be embedded as a child widget.
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_colorButton->setObjectName(QStringLiteral("btnColor"));
    auto* buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    connect(m_colorButton, &QPushButton::clicked, this, &TFontDialog::chooseColor);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply leaves the dialog open: it only emits the signal, and the receiver reads the current
    // choice through Font and Color.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &TFontDialog::Apply);
    showColor();
}

QFont TFontDialog::Font() const
{
    return m_fonts->currentFont();
}

void TFontDialog::SetFont(const QFont& Font, const QColor& Color)
{
    m_fonts->setCurrentFont(Font);
    m_color = Color;
    showColor();
}

void TFontDialog::chooseColor()
{
    const QColor color = QColorDialog::getColor(m_color, this, tr("Color"));
    // Cancelling the colour dialog gives an invalid colour, which keeps the previous one.
    if (!color.isValid())
        return;
    m_color = color;
    showColor();
}

// The button's icon is what shows the chosen colour, so a change of m_color, and the constructor,
// must end with a call to this.
void TFontDialog::showColor()
{
    QPixmap swatch(16, 16);
    swatch.fill(m_color);
    m_colorButton->setIcon(QIcon(swatch));
}
