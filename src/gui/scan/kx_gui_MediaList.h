// kx_gui_MediaList.h: the list of mounted removable drives and optical discs in the add dialog
#pragma once
#include "platform/kx_unit_Media.h"
#include <QTreeWidget>

class TMediaWatch;

/// Label, size and mount point of every medium the watch lists. Choosing a row, or a medium
/// inserted while the list is shown, tells the dialog through MediumChosen.
class TMediaList final : public QTreeWidget
{
    Q_OBJECT
public:
    /// Watch: not owned; may be nullptr until SetWatch.
    explicit TMediaList(QWidget* Parent = nullptr, TMediaWatch* Watch = nullptr);
    void SetWatch(TMediaWatch* Watch);
    TMediaWatch* Watch() const { return m_watch; }

    /// Chooses the medium at MountPoint when the list is next filled by Fill, or now when it is
    /// listed already; the offer of an inserted medium comes this way.
    void ChooseWhenListed(const QString& MountPoint);
    /// Lists the watch's media again, keeping the current row where it still exists.
    void Fill();
    /// The mount point of the current row; empty for none.
    QString CurrentMountPoint() const;

signals:
    void MediumChosen(const TMedium& Medium);

private:
    void watchChanged(const QList<TMedium>& Added);
    void rowActivated();
    bool choose(const QString& MountPoint);

    TMediaWatch* m_watch = nullptr;
    QString m_pending;
    bool m_filling = false;
};
