// kx_unit_Actions.cpp: the channel of long actions: caption, progress, status, messages and Stop
#include "app/kx_unit_ActionView.h"
#include "app/kx_unit_Session.h"
#include <QCoreApplication>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kBarMax = std::numeric_limits<qint32>::max();
// Event processing is throttled by the clock, not by a count, so a fast scan is not slowed
// down while Stop still answers within a fraction of a second.
constexpr qint64 kEventsIntervalMs = 30;

const QString kMainBar = QStringLiteral("sb_main");

} // namespace

void TSession::BeginAction(const QString& Caption, qint64 Total)
{
    SetStopped(false);
    const TDateTime now = NowDateTime();
    ActionStart = now - std::floor(now);
    m_actionClock.start();
    // The action may change what the counts say; one that keeps them as it goes says so.
    if (Library)
        Library->CountsValid = false;
    ProgressScale = 1.0;
    if (Total > 0) {
        m_progressMax = int(std::min(Total, kBarMax));
        if (Total > kBarMax)
            ProgressScale = double(kBarMax) / double(Total);
    }
    if (View) {
        View->SetProgressCaption(Caption + QStringLiteral(": "));
        View->SetProgressRange(0, m_progressMax);
        View->SetProgressPosition(0);
        View->SetProgressVisible(true);
        View->SetPanelText(kMainBar, 0, Library ? Library->FileName : QString());
    }
    ShowStatus(Caption, QString(), true);
}

void TSession::ShowProgress(const QString& StatusText, qint64 Position)
{
    if (Position != 0 && View) {
        const double scaled = std::round(double(Position) * ProgressScale);
        View->SetProgressPosition(int(std::clamp(scaled, double(std::numeric_limits<qint32>::min()), double(kBarMax))));
    }
    if (!StatusText.isEmpty())
        ShowStatus(StatusText, QString(), false);
    ProcessEvents();
}

void TSession::ShowStatus(const QString& StatusText, const QString& MessageLine, bool AddLine)
{
    if (View)
        View->SetPanelText(kMainBar, 1, StatusText);
    const QString line = MessageLine.isEmpty() && AddLine ? StatusText : MessageLine;
    if (AddLine && !line.isEmpty())
        AddMessage(line);
}

void TSession::AddMessage(const QString& Line)
{
    if (View)
        View->AppendMessage(Line);
}

void TSession::AddError(const QString& Line)
{
    AddMessage(Line);
    if (View)
        View->ErrorLineAdded();
}

void TSession::EndAction(const QString& Text)
{
    finishAction();
    const qint64 volumes = Library ? Library->VolumeCount : 0;
    const QString elapsed = ElapsedText(m_actionClock.isValid() ? m_actionClock.elapsed() : 0, QLocale::system());
    const QString counts = FormatText(GetText(QStringLiteral("msgsInfo")),
        { QString::number(volumes), QString::number(Library ? Library->FolderCount : 0),
            QString::number(Library ? Library->FileCount : 0), QString::number(Library ? Library->TotalSize : 0),
            elapsed });
    ShowStatus(QString(), Text + u' ' + counts, true);
    SetStopped(true);
}

void TSession::EndFailedAction()
{
    finishAction();
    ShowStatus(QString(), QString(), false);
    SetStopped(true);
}

void TSession::finishAction()
{
    m_progressMax = 0;
    if (View) {
        View->SetProgressCaption(QStringLiteral(" "));
        View->SetProgressRange(0, 0);
        View->SetProgressPosition(0);
        View->SetProgressVisible(false);
    }
    // The bars show the library as the action left it: the counts are taken afresh unless the
    // action kept them.
    if (Library && !Library->CountsValid)
        Library->Recount();
    if (View) {
        View->SetPanelText(kMainBar, 0, Library ? Library->FileName : QString());
        View->SetPanelText(QStringLiteral("sb_tree"), 0,
            FormatText(GetText(QStringLiteral("infoVol")), { QString::number(Library ? Library->VolumeCount : 0) }));
        View->SetPanelText(QStringLiteral("sb_colL"), 0,
            FormatText(GetText(QStringLiteral("infoItems")), { QString::number(CollectionTree.Count()) }));
        View->SetPanelText(QStringLiteral("sb_colL"), 1, View->PanelText(QStringLiteral("sb_tree"), 1));
    }
}

void TSession::SetStopped(bool Value)
{
    if (Value && Stopped)
        AddMessage(GetText(QStringLiteral("msgsStopped")));
    Stopped = Value;
    EnableCommands();
    if (View && Value && ActionEndBeep)
        View->Beep();
    ProcessEvents();
}

void TSession::EnableCommands()
{
    if (!View)
        return;
    for (const QString& name : StopCommands())
        View->SetControlEnabled(name, !Stopped);
    if (DisableControls) {
        for (const QString& name : BrowsingControls())
            View->SetControlEnabled(name, Stopped);
    }
    for (const QString& name : IdleOnlyCommands())
        View->SetControlEnabled(name, Stopped);
    for (const QString& name : IdleOnlyMenus())
        View->SetControlEnabled(name, Stopped && View->MenuItemCount(name) > 0);
}

void TSession::RequestStop()
{
    Stopped = true;
    SetStopped(true);
}

void TSession::ProcessEvents()
{
    // Commands come back once Stop was pressed or the action ends, but must not run nested inside
    // the one still unwinding: it (or its caller) may hold nodes such a command frees. They run
    // once control is back in the event loop.
    if (Stopped)
        return;
    if (m_eventsClock.isValid() && m_eventsClock.elapsed() < kEventsIntervalMs)
        return;
    m_eventsClock.start();
    if (View)
        View->ProcessEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString ElapsedText(qint64 Milliseconds, const QLocale& Locale)
{
    // The locale's long time format, made fit for a duration: no time zone ("t"), no AM/PM
    // ("AP", "ap", "A", "a") and hours on a 24-hour clock. Quoted literals are kept.
    const QString format = Locale.timeFormat(QLocale::LongFormat);
    QString duration;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c == u'\'') {
            duration += c;
            continue;
        }
        if (c == u't' || c == u'a' || c == u'A' || (c == u'p' || c == u'P'))
            continue;
        duration += c == u'h' ? QChar(u'H') : c;
    }
    const QTime time = QTime(0, 0).addMSecs(int(std::clamp<qint64>(std::llabs(Milliseconds), 0, 86399999)));
    return Locale.toString(time, duration.simplified());
}
