// kx_testPgCluster.h: a throwaway PostgreSQL server for the tests of the shared catalogue
#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

/// initdb in a temporary folder and a server on a Unix socket in that folder, run as user
/// 65534 when the tests run as root (the server refuses root). The server gets SIGQUIT when
/// the test process ends, however it ends, so a failed or crashed test leaves none behind.
/// The superuser kx_admin logs in without password; every other role needs its password.
class TPgCluster
{
public:
    TPgCluster();
    ~TPgCluster();

    /// initdb and start; false with Error set when either failed.
    bool Start(QString& Error);
    /// Stops the server at once (immediate shutdown: what a killed server leaves behind).
    void Kill();
    /// Starts the server again on the same data (it recovers from a Kill first).
    bool Restart(QString& Error);
    /// A standby of this server that streams its changes; Standby must not be started.
    bool StartStandbyOf(const TPgCluster& Primary, QString& Error);

    /// postgresql:///Database?host=<socket folder>&port=<port>&user=User
    QString Uri(const QString& Database = QStringLiteral("postgres"), const QString& User = QStringLiteral("kx_admin")) const;
    /// Runs Script with psql as kx_admin; false with Error holding psql's output on failure.
    bool Sql(const QString& Database, const QString& Script, QString* Output = nullptr) const;
    /// A fresh empty database; false when it could not be made.
    bool CreateDatabase(const QString& Name) const;
    QString Folder() const { return m_dir.path(); }

private:
    bool runAsServerUser(const QString& Program, const QStringList& Arguments, QString& Output) const;
    bool startServer(QString& Error);
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    int m_port = 5432;
};

/// The folder of the server's programs (initdb, postgres, pg_basebackup).
QString PgBinDir();
