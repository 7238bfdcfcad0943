// kx_gui_FormPosition.cpp: windows come back where and how the user left them
#include "gui/settings/kx_gui_FormPosition.h"
#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <climits>

namespace {

// How much of a window's top edge must show for the user to grab it.
constexpr int kGrabWidth = 50;
constexpr int kGrabHeight = 20;

QString formKey(const QWidget* Form)
{
    return SettingsRoot + QStringLiteral("Pos\\") + Form->objectName();
}

qint64 distance(const QRect& A, const QRect& B)
{
    const qint64 dx = std::max({ 0, A.left() - B.right(), B.left() - A.right() });
    const qint64 dy = std::max({ 0, A.top() - B.bottom(), B.top() - A.bottom() });
    return dx * dx + dy * dy;
}

// Whether enough of the window's top edge, where the title bar is, shows on one screen for
// the user to grab it there.
bool topEdgeShows(const QRect& Wanted, const QList<QRect>& Screens)
{
    const QRect grab(Wanted.topLeft(), QSize(Wanted.width(), kGrabHeight));
    for (const QRect& s : Screens) {
        const QRect shown = s.intersected(grab);
        if (shown.width() >= std::min(kGrabWidth, Wanted.width())
            && shown.height() >= std::min(kGrabHeight, Wanted.height()))
            return true;
    }
    return false;
}

class TPositionKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // A spontaneous hide is the window being minimized, not closed.
        auto* w = static_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Show && !Event->spontaneous())
            RestoreFormPosition(w);
        else if (Event->type() == QEvent::Hide && !Event->spontaneous())
            StoreFormPosition(w);
        return false;
    }
};

} // namespace

TWindowPlacement WindowPlacement(const QWidget* W)
{
    TWindowPlacement p;
    if (!W->isWindow()) {
        p.ShowCmd = W->isVisible() ? TWindowPlacement::ShowNormal : TWindowPlacement::ShowHidden;
        p.Normal = W->geometry();
        return p;
    }
    const Qt::WindowStates state = W->windowState();
    if (state & Qt::WindowMinimized) {
        p.ShowCmd = TWindowPlacement::ShowMinimized;
        if (state & Qt::WindowMaximized)
            p.Flags = TWindowPlacement::RestoreToMaximized;
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        p.ShowCmd = TWindowPlacement::ShowMaximized;
    }
    // A window never shown has no normal geometry yet; its rectangle is what it would take.
    const bool normalState = (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
    p.Normal = normalState || !W->normalGeometry().isValid() ? W->geometry() : W->normalGeometry();
    return p;
}

QRect RectOnScreens(const QRect& Wanted, const QList<QRect>& Screens)
{
    if (Screens.isEmpty())
        return Wanted;
    QRegion outside(Wanted);
    for (const QRect& s : Screens)
        outside -= s;
    if (outside.isEmpty())
        return Wanted; // on the screens as it stands, across several of them too
    // The screen showing the most of the window, or the nearest one when none shows any.
    const QRect* target = nullptr;
    qint64 shownArea = 0;
    for (const QRect& s : Screens) {
        const QRect shown = s.intersected(Wanted);
        const qint64 area = qint64(shown.width()) * shown.height();
        if (area > shownArea) {
            shownArea = area;
            target = &s;
        }
    }
    if (!target) {
        target = &Screens.first();
        for (const QRect& s : Screens) {
            if (distance(s, Wanted) < distance(*target, Wanted))
                target = &s;
        }
    }
    // A placement saved at another scale or on a larger screen can be larger than this one.
    QRect r(Wanted.topLeft(), Wanted.size().boundedTo(target->size()));
    if (!topEdgeShows(Wanted, Screens)) {
        r.moveCenter(target->center());
        return r;
    }
    r.moveRight(std::min(r.right(), target->right()));
    r.moveBottom(std::min(r.bottom(), target->bottom()));
    r.moveLeft(std::max(r.left(), target->left()));
    r.moveTop(std::max(r.top(), target->top()));
    return r;
}

void LoadWindowPlacement(QWidget* W, const QString& Key)
{
    const std::optional<TWindowPlacement> p = ReadWindowPlacement(Key);
    if (!p)
        return;
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    const QRect r = RectOnScreens(p->Normal, screens);
    // A window that was minimized comes back as it was before: opening a dialog minimized
    // would look like it did not open at all.
    const bool maximized = p->ShowCmd == TWindowPlacement::ShowMaximized
        || (p->ShowCmd == TWindowPlacement::ShowMinimized && (p->Flags & TWindowPlacement::RestoreToMaximized));
    W->setWindowState(W->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    W->setGeometry(r);
    if (maximized)
        W->setWindowState(W->windowState() | Qt::WindowMaximized);
}

void SaveWindowPlacement(const QWidget* W, const QString& Key)
{
    WriteWindowPlacement(Key, WindowPlacement(W));
}

void RestoreFormPosition(QWidget* Form)
{
    LoadWindowPlacement(Form, formKey(Form));
}

void StoreFormPosition(const QWidget* Form)
{
    SaveWindowPlacement(Form, formKey(Form));
}

void KeepFormPosition(QWidget* Form)
{
    Form->installEventFilter(new TPositionKeeper(Form));
}
