// kx_cli_Console.cpp: progress line on a terminal and SIGINT as the Stop command
#include "cli/kx_cli_Console.h"
#include "app/kx_unit_Session.h"
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kRedrawMs = 100;
int interruptPipe[2] = { -1, -1 };

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
    std::signal(SIGINT, SIG_DFL);
}

// The language texts of the lines that tell how an action goes: its start, its steps, its end.
const char* const kNoteKeys[] = { "msgsAdding", "msgsAdded", "msgsUpdating", "msgsUpdated", "msgsAnalyzing",
    "msgsAnalyzed", "msgsDeleting", "msgsDeleted", "msgsLoading", "msgsLoaded", "msgsLoadingCat",
    "msgsLoadingCol", "msgsSaving", "msgsSaved", "msgsSavingCat", "msgsSavingCol", "msgsImporting",
    "msgsImported", "msgsExporting", "msgsExported", "msgsStopped" };

// A language text as a pattern: its "%s" places stand for any text.
QString pattern(const QString& Text)
{
    QStringList parts = Text.split(QStringLiteral("%s"));
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    return parts.join(QStringLiteral(".*"));
}

void writeErr(const QString& Text)
{
    const QByteArray bytes = Text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

// Every other line of the messages pane reports a problem, so a new kind of problem line
// counts without further ado. An action's summary is its end text followed by the counts.
TConsoleView::TConsoleView()
    : m_terminal(::isatty(STDERR_FILENO) == 1)
{
    const QString summary = QStringLiteral("( %1)?").arg(pattern(GetText(QStringLiteral("msgsInfo"))));
    for (const char* key : kNoteKeys)
        m_notes << QRegularExpression(
            QStringLiteral("^%1%2$").arg(pattern(GetText(QString::fromLatin1(key))), summary),
            QRegularExpression::DotMatchesEverythingOption);
}

TConsoleView::~TConsoleView()
{
    clearLine();
}

void TConsoleView::SetProgressCaption(const QString& Text)
{
    m_caption = Text.trimmed();
}

void TConsoleView::SetProgressPosition(int Position)
{
    m_bytes = Position;
    showProgress();
}

void TConsoleView::SetProgressVisible(bool Visible)
{
    if (Visible) {
        m_entries = 0;
        m_bytes = 0;
        m_status.clear();
    } else {
        clearLine();
    }
}

// Panel 1 of the main status bar names the file being added or the folder being read. It
// changes for every entry of a scan: its folder is cut out only when the line is drawn.
void TConsoleView::SetPanelText(const QString& StatusBar, int Panel, const QString& Text)
{
    if (Panel != 1 || Text.isEmpty() || StatusBar != u"sb_main")
        return;
    ++m_entries;
    m_status = Text;
    showProgress();
}

void TConsoleView::AppendMessage(const QString& Line)
{
    clearLine();
    writeErr(Line + u'\n');
    if (std::none_of(m_notes.begin(), m_notes.end(), [&](const QRegularExpression& n) { return n.match(Line).hasMatch(); }))
        ++m_problems;
}

void TConsoleView::showProgress()
{
    if (!m_terminal || (m_shown.isValid() && m_shown.elapsed() < kRedrawMs))
        return;
    m_shown.start();
    const QString folder = m_status.left(m_status.lastIndexOf(u'/') + 1);
    writeErr(
        QStringLiteral("\r\x1b[K%1 %2 entries, %3 bytes %4").arg(m_caption).arg(m_entries).arg(m_bytes).arg(folder));
    m_lineShown = true;
}

void TConsoleView::clearLine()
{
    if (!m_lineShown)
        return;
    writeErr(QStringLiteral("\r\x1b[K"));
    m_lineShown = false;
}

TInterruptWatch::TInterruptWatch(TSession& Session)
    : m_session(Session)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, interruptPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { received(); });
    std::signal(SIGINT, onInterrupt);
}

TInterruptWatch::~TInterruptWatch()
{
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int& fd : interruptPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TInterruptWatch::received()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(interruptPipe[0], &byte, 1);
    m_interrupted = true;
    m_session.RequestStop();
}
