// kx_testShell.cpp: recording what the program hands to the desktop to open
#include "kx_testShell.h"
#include "platform/kx_unit_Shell.h"

namespace {

// Stands in for the shell service and notes each URL in the list of the TShellScope that installed
// it. It holds pointers into that scope, so a test can change ProgramStarts between two calls.
class TRecordingShell final : public TShellService
{
public:
    TRecordingShell(QList<QUrl>* Opened, const bool* Starts)
        : m_opened(Opened)
        , m_starts(Starts)
    {
    }
    bool Open(const QUrl& Url) override
    {
        *m_opened << Url;
        return *m_starts;
    }

private:
    QList<QUrl>* m_opened;
    const bool* m_starts;
};

} // namespace

TShellScope::TShellScope()
    : m_previous(SetShell(std::make_unique<TRecordingShell>(&Opened, &ProgramStarts)))
{
}

TShellScope::~TShellScope()
{
    SetShell(std::move(m_previous));
}
