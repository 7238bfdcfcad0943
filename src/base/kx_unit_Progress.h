// kx_unit_Progress.h: what a long action reports through, so the engines run with a window or without
#pragma once
#include <QString>
#include <QtGlobal>

/// The channel of a long action: its caption and progress, message lines, its end, and
/// whether the user pressed Stop. The window shows it on its progress panel and messages pane;
/// the command line writes the messages; a test may keep them.
class TProgress
{
public:
    virtual ~TProgress() = default;
    /// Starts an action: the caption, a progress range of Total (none when 0), Stop cleared.
    virtual void BeginAction(const QString& Caption, qint64 Total) = 0;
    /// Moves the progress to Position (0: unchanged) and shows StatusText (empty: unchanged);
    /// lets pending events run as ProcessEvents does.
    virtual void ShowProgress(const QString& StatusText, qint64 Position) = 0;
    /// Lets pending events run, at most every ~30 ms, so Stop answers.
    virtual void ProcessEvents() = 0;
    /// Shows StatusText; with AddLine also adds MessageLine (StatusText when it is empty).
    virtual void ShowStatus(const QString& StatusText, const QString& MessageLine, bool AddLine) = 0;
    virtual void AddMessage(const QString& Line) = 0;
    /// A line about something left out or gone wrong, which the user must not miss.
    virtual void AddError(const QString& Line) { AddMessage(Line); }
    /// Ends the action with Text followed by the library's counts and the elapsed time.
    virtual void EndAction(const QString& Text) = 0;
    /// Ends an action that failed, without a summary: its caller reports the failure.
    virtual void EndFailedAction() = 0;
    /// False: an action without a progress range runs (a search); true: it ended.
    virtual void SetStopped(bool Value) = 0;
    /// True when no action runs or the user pressed Stop.
    virtual bool IsStopped() const = 0;
};
