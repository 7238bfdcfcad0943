// kx_gui_MediaOffer.h: offers to add a medium that is inserted while the program runs
#pragma once
#include "platform/kx_unit_Media.h"
#include <QObject>
#include <functional>

class TMediaWatch;

/// When the watch reports a new medium, Wanted() holds and no dialog is open, asks
/// "confAddMedium"; on Yes, Add runs with the medium.
class TMediaOffer final : public QObject
{
    Q_OBJECT
public:
    /// Watch: not owned.
    TMediaOffer(TMediaWatch* Watch, std::function<bool()> Wanted, std::function<void(const TMedium&)> Add,
        QObject* Parent = nullptr);

private:
    void mediaChanged(const QList<TMedium>& Added);

    std::function<bool()> m_wanted;
    std::function<void(const TMedium&)> m_add;
    bool m_asking = false; // a question is open: media coming in meanwhile are not offered
};
