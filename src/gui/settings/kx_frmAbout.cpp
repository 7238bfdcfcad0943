// kx_frmAbout.cpp: the about box: version, library format and credit lines
#include "gui/settings/kx_frmAbout.h"
#include "app/kx_unit_Settings.h"
#include "model/kx_unit_LibFile.h"
#include "platform/kx_unit_Shell.h"
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Fills the about box from a fixed table of credit lines, giving each its own label. A label keeps
// its address only in its tooltip, so hovering and clicking both ask toolTip(), and a line with an
// empty address behaves as plain text. The dialog owns its widgets through their Qt parent and
// moves itself to the centre of the screen whenever it is shown.
struct TCredit
{
    const char* Text;
    const char* Address;
};

// The project's own lines: what it is built with and what it may load.
constexpr TCredit kCredits[] = {
    { "Free software under the MIT licence (the file LICENSE shipped with Kavorex)", "" },
    { "Qt 6, the cross-platform application framework (LGPL 3)", "https://www.qt.io/" },
    { "libarchive, multi-format archive library (BSD licence)", "https://www.libarchive.org/" },
    { "UnRAR library of RARLAB, used when installed", "https://www.rarlab.com/" },
};

} // namespace

TCreditLabel::TCreditLabel(const QString& Text, const QString& Address, QWidget* Parent)
    : QLabel(Text, Parent)
{
    setToolTip(Address);
    if (!Address.isEmpty())
        setCursor(Qt::PointingHandCursor);
}

void TCreditLabel::setHot(bool Hot)
{
    // Works on a copy of the label's own font, so size and weight survive and only the underline
    // changes.
    QFont f = font();
    f.setUnderline(Hot);
    setFont(f);
    setForegroundRole(Hot ? QPalette::Link : QPalette::WindowText);
}

void TCreditLabel::enterEvent(QEnterEvent* Event)
{
    // Only lines with an address light up; leaving needs no such test, as switching the look off
    // does nothing to a plain line.
    if (!toolTip().isEmpty())
        setHot(true);
    QLabel::enterEvent(Event);
}

void TCreditLabel::leaveEvent(QEvent* Event)
{
    setHot(false);
    QLabel::leaveEvent(Event);
}

void TCreditLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    // Qt sends the release to the label that was pressed even if the mouse has since left it, so
    // the rect test lets the user drag off to cancel.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && !toolTip().isEmpty())
        Shell().Open(LinkUrl(toolTip()));
    QLabel::mouseReleaseEvent(Event);
}

TfrmAbout::TfrmAbout(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Credits:"));
    auto* layout = new QVBoxLayout(this);
    lblVer = new QLabel(QStringLiteral("Kavorex ") + SettingsVersion, this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    QFont big = lblVer->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblVer->setFont(big);
    layout->addWidget(lblVer);
    // "Kavorex 2.3" names the file format; the box shows its number.
    lblDB = new QLabel(QStringLiteral("DB Version ") + kLibraryVersion.section(u' ', -1), this);
    lblDB->setObjectName(QStringLiteral("lblDB"));
    layout->addWidget(lblDB);
    layout->addSpacing(8);
    int n = 0;
    for (const TCredit& c : kCredits) {
        auto* label = new TCreditLabel(QString::fromUtf8(c.Text), QString::fromLatin1(c.Address), this);
        label->setObjectName(QStringLiteral("lblCredit") + QString::number(++n));
        Credits << label;
        layout->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::showEvent(QShowEvent* Event)
{
    // Centred on the screen, not over the main window.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // move() places the window's frame, so the centring uses the frame's rectangle, title bar
        // included. The available geometry leaves out task bars.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(Event);
}
