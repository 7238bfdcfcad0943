// kx_frmCatalogueVolumes.h: the dialog of Publish Volumes and Pull Volumes: a connection and the volumes
#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;

/// A connection (remembered ones offered, another one typed) and the volumes to copy, all
/// checked at first. With a lister, the List button fills the volumes from the connection.
class TfrmCatalogueVolumes final : public QDialog
{
    Q_OBJECT

public:
    using TLister = std::function<QStringList(const QString& Connection)>;
    TfrmCatalogueVolumes(const QString& Caption, TLister Lister, QWidget* Parent);

    void SetVolumes(const QStringList& Titles);
    QStringList CheckedVolumes() const;
    QString Connection() const;

    QComboBox* cbConnection;
    QListWidget* lbVolumes;
    QPushButton* btList; // hidden without a lister

private:
    void btListClick();
    TLister m_lister;
};

/// The connections the dialogs offered last, newest first.
QStringList RememberedConnections();
/// Puts Connection first among them, without its password: a URI's user:password part keeps
/// its user, and a password parameter is dropped. Passwords stay in libpq's own places.
void RememberConnection(const QString& Connection);
