// kx_unit_ActionView.h: what a long action shows, as an interface the main window implements
#pragma once
#include <QString>
#include <QStringList>

/// The controls the action channel of TSession writes to. Controls are named by their
/// object names: the status bars "sb_main", "sb_tree", "sb_colL"; commands such as "tbOpen",
/// "miReopen"; the trees and list "tvNodes", "tvCol", "lv". Without a view (nullptr) the
/// channel still keeps its state, so the core runs headless.
class TActionView
{
public:
    virtual ~TActionView() = default;
    /// The caption label "lblPB" of the progress panel.
    virtual void SetProgressCaption(const QString& Text) = 0;
    /// The progress bar "pb". A range of 0..0 means no progress to show (an empty bar, not
    /// QProgressBar's busy indicator).
    virtual void SetProgressRange(int Minimum, int Maximum) = 0;
    virtual void SetProgressPosition(int Position) = 0;
    /// The progress panel "infoPan".
    virtual void SetProgressVisible(bool Visible) = 0;
    virtual void SetPanelText(const QString& StatusBar, int Panel, const QString& Text) = 0;
    virtual QString PanelText(const QString& StatusBar, int Panel) const = 0;
    /// Appends a line to the messages pane "msgs" and scrolls it into view.
    virtual void AppendMessage(const QString& Line) = 0;
    /// The line just appended tells of a problem; a view whose messages pane is closed says so.
    virtual void ErrorLineAdded() { }
    virtual void SetControlEnabled(const QString& ObjectName, bool Enabled) = 0;
    /// Number of items of a menu ("miReopen", "miLanguages").
    virtual int MenuItemCount(const QString& ObjectName) const = 0;
    virtual void Beep() = 0;
    /// Lets pending window events run; the channel calls it at most every ~30 ms.
    virtual void ProcessEvents();
};

/// Commands that run only while no long action runs.
const QStringList& IdleOnlyCommands();
/// Menus enabled when no action runs and they hold at least one item.
const QStringList& IdleOnlyMenus();
/// Commands enabled exactly while an action runs.
const QStringList& StopCommands();
/// Trees and list that DisableControls disables during an action.
const QStringList& BrowsingControls();
