// kx_cli_Console.h: what a long action shows on a terminal, and Ctrl-C as the Stop command
#pragma once
#include "app/kx_unit_ActionView.h"
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>

class QSocketNotifier;
class TSession;

/// The action channel's view for the command line: every line of the messages pane goes to
/// stderr, terminal or not, so a script sees what a scan, update, import or load ran into;
/// the progress line (entries, bytes and the current folder) only when stderr is a terminal.
/// Problems counts the lines that reported a problem: a command that ends with any exits 3.
class TConsoleView final : public TActionView
{
public:
    TConsoleView();
    ~TConsoleView() override;

    void SetProgressCaption(const QString& Text) override;
    void SetProgressRange(int, int) override { }
    void SetProgressPosition(int Position) override;
    void SetProgressVisible(bool Visible) override;
    void SetPanelText(const QString& StatusBar, int Panel, const QString& Text) override;
    QString PanelText(const QString&, int) const override { return QString(); }
    void AppendMessage(const QString& Line) override;
    void SetControlEnabled(const QString&, bool) override { }
    int MenuItemCount(const QString&) const override { return 0; }
    void Beep() override { }

    int Problems() const { return m_problems; }

private:
    void showProgress();
    void clearLine();

    bool m_terminal;
    bool m_lineShown = false;
    QString m_caption;
    QString m_status; // the last text of the status panel
    qint64 m_entries = 0;
    qint64 m_bytes = 0;
    int m_problems = 0;
    QElapsedTimer m_shown;
    QList<QRegularExpression> m_notes; // the lines that only tell how an action goes
};

/// Turns SIGINT into a stop request on the event loop: the signal handler only writes to a
/// pipe; the next processing of events sets Interrupted and asks Session to stop. A second
/// SIGINT ends the program at once, as usual.
class TInterruptWatch final : public QObject
{
public:
    explicit TInterruptWatch(TSession& Session);
    ~TInterruptWatch() override;
    bool Interrupted() const { return m_interrupted; }

private:
    void received();

    TSession& m_session;
    QSocketNotifier* m_notifier = nullptr;
    bool m_interrupted = false;
};
