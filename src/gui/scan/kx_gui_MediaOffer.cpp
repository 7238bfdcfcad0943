// kx_gui_MediaOffer.cpp: offers to add a medium that is inserted while the program runs
#include "gui/scan/kx_gui_MediaOffer.h"
#include "lang/kx_unit_Texts.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_MediaWatch.h"
#include <QApplication>

TMediaOffer::TMediaOffer(
    TMediaWatch* Watch, std::function<bool()> Wanted, std::function<void(const TMedium&)> Add, QObject* Parent)
    : QObject(Parent)
    , m_wanted(std::move(Wanted))
    , m_add(std::move(Add))
{
    connect(Watch, &TMediaWatch::Changed, this, &TMediaOffer::mediaChanged);
}

void TMediaOffer::mediaChanged(const QList<TMedium>& Added)
{
    // An open dialog (the add dialog itself picks the medium up) or a running action wins.
    if (Added.isEmpty() || m_asking || QApplication::activeModalWidget() || !m_wanted())
        return;
    const TMedium medium = Added.constFirst();
    m_asking = true;
    const bool yes = Confirm(FormatText(GetText(QStringLiteral("confAddMedium")), { medium.Label, medium.MountPoint }));
    m_asking = false;
    if (yes && m_wanted())
        m_add(medium);
}
