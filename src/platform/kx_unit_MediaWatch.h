// kx_unit_MediaWatch.h: keeps the list of mounted media current and tells when one comes in
#pragma once
#include "platform/kx_unit_Media.h"
#include <QObject>
#include <memory>

class QDBusConnection;
class QDBusPendingCallWatcher;
class QFile;
class QSocketNotifier;

/// Asks the desktop's disk service (UDisks2 over D-Bus) for the mounted removable media and
/// listens for its changes; when the service does not answer, reads the mount table instead
/// and re-reads it whenever the kernel reports a mount or unmount. Calls never block: the
/// list is empty until the first answer.
class TMediaWatch final : public QObject
{
    Q_OBJECT
public:
    /// Service empty: a peer connection without a bus (as tests make).
    TMediaWatch(
        const QDBusConnection& Bus, const QString& Service, const QString& MountTable, QObject* Parent = nullptr);
    ~TMediaWatch() override;
    /// The system bus's UDisks2 and /proc/self/mounts.
    static TMediaWatch* ForDesktop(QObject* Parent);

    QList<TMedium> Media() const { return m_media; }
    /// True once the disk service answered; false while the mount table stands in.
    bool FromService() const { return m_fromService; }

public slots:
    /// Reads the list again. Changed follows when the list is not what it was.
    void Refresh();

signals:
    /// Added: the media that were not listed before; empty for the first list.
    void Changed(const QList<TMedium>& Added);

private:
    void serviceAnswered(QDBusPendingCallWatcher* Call);
    void useMountTable();
    void setMedia(const QList<TMedium>& Media);

    std::unique_ptr<QDBusConnection> m_bus;
    QString m_service;
    QString m_mountTable;
    QList<TMedium> m_media;
    bool m_listed = false;
    bool m_fromService = false;
    bool m_serviceGone = false; // the service failed once: the mount table is used from now on
    std::unique_ptr<QFile> m_mounts;
    QSocketNotifier* m_mountsChanged = nullptr; // owned as a child
};
