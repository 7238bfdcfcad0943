// kx_frmMain_Title.cpp: the window title: the library file's name and the unsaved-changes mark
#include "gui/main/kx_frmMain.h"
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

namespace {

// Many commands set the library's Modified flag directly; a light look at it this often keeps
// the title true without a notification threaded through each of them.
constexpr int kTitleCheckMs = 200;

} // namespace

void TfrmMain::watchWindowTitle()
{
    // The language engine translates the caption, not the whole title.
    setProperty("baseCaption", windowTitle());
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("titleTimer"));
    connect(timer, &QTimer::timeout, this, &TfrmMain::UpdateWindowTitle);
    timer->start(kTitleCheckMs);
    UpdateWindowTitle();
}

void TfrmMain::UpdateWindowTitle()
{
    const QString caption = property("baseCaption").toString();
    const QString file = QFileInfo(Session.Library->FileName).fileName();
    // "[*]" is where Qt puts its modified mark.
    const QString title
        = file.isEmpty() ? caption + QStringLiteral("[*]") : file + QStringLiteral("[*] \u2014 ") + caption;
    if (title != m_shownTitle) {
        m_shownTitle = title;
        setWindowTitle(title);
    }
    setWindowModified(Session.Library->Modified);
}

bool TfrmMain::event(QEvent* Event)
{
    if (Event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(Event)->propertyName() == "baseCaption")
        UpdateWindowTitle();
    return QMainWindow::event(Event);
}
