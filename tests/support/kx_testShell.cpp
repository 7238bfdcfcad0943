// kx_testShell.cpp: recording what the program hands to the desktop to open
#include "kx_testShell.h"
#include "platform/kx_unit_Shell.h"

namespace {

class TRecordingShell final : public TShellService
{
public:
    explicit TRecordingShell(QList<QUrl>* Opened)
        : m_opened(Opened)
    {
    }
    void Open(const QUrl& Url) override { *m_opened << Url; }

private:
    QList<QUrl>* m_opened;
};

} // namespace

TShellScope::TShellScope()
    : m_previous(SetShell(std::make_unique<TRecordingShell>(&Opened)))
{
}

TShellScope::~TShellScope()
{
    SetShell(std::move(m_previous));
}
