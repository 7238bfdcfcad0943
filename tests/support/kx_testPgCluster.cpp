// kx_testPgCluster.cpp: initdb, start and stop of a test server, as an unprivileged user
#include "kx_testPgCluster.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr uid_t kServerUser = 65534;
constexpr int kStartTimeoutMs = 120000;
// Each cluster of a test program takes the next number, 5432, then 5433, so a primary and its
// standby have different ports.
int s_nextPort = 5432;

// In the child before exec: drop root, then ask for SIGQUIT when the test process dies (set
// after the uid change, which would clear it).
void asServerUser(QProcess& Process)
{
    // The modifier runs in the forked child, so it must be set before start() and may only make
    // calls that are allowed between fork and exec.
    Process.setChildProcessModifier([] {
        if (::geteuid() == 0) {
            // The groups go first, because after setuid the process no longer has the right to
            // change them. If a step fails the child exits with 126 and the program never runs as
            // root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kServerUser) != 0 || ::setuid(kServerUser) != 0)
                ::_exit(126);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    });
}

// Changes the owner of Path itself and of nothing below it. Without root there is nothing to do,
// as the server then runs as the same user as the test.
bool chownTree(const QString& Path)
{
    if (::geteuid() != 0)
        return true;
    return ::chown(QFile::encodeName(Path).constData(), kServerUser, kServerUser) == 0;
}

} // namespace

QString PgBinDir()
{
    return qEnvironmentVariable("KX_PG_BINDIR", QStringLiteral("/usr/lib/postgresql/15/bin"));
}

TPgCluster::TPgCluster()
    : m_port(s_nextPort++)
{
    // The socket lives here too: others may pass through to it, not list or write.
    QFile::setPermissions(m_dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
            | QFileDevice::ExeOther);
    // The server's user must own the folder, because initdb creates "data" inside it under that
    // user.
    chownTree(m_dir.path());
}

TPgCluster::~TPgCluster()
{
    // processId() is 0 once the server has ended, for example after Kill. The server is stopped
    // here, before the members are destroyed, so m_dir removes its folder only when nothing runs
    // in it any more.
    if (m_server && m_server->processId() > 0) {
        ::kill(pid_t(m_server->processId()), SIGINT); // fast shutdown
        if (!m_server->waitForFinished(60000)) {
            m_server->kill();
            m_server->waitForFinished();
        }
    }
}

// Output receives what the program wrote, on success and on failure alike, so callers can put it
// in their error text.
bool TPgCluster::runAsServerUser(const QString& Program, const QStringList& Arguments, QString& Output) const
{
    QProcess p;
    asServerUser(p);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The test's own working folder may be closed to the server's user; this one belongs to it.
    p.setWorkingDirectory(m_dir.path());
    p.start(PgBinDir() + u'/' + Program, Arguments);
    const bool finished = p.waitForFinished(kStartTimeoutMs);
    Output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TPgCluster::Start(QString& Error)
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QString output;
    if (!runAsServerUser(QStringLiteral("initdb"),
            { QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("kx_admin"), QStringLiteral("-E"),
                QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync") },
            output)) {
        Error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    // The server takes the first line that matches, so the trust line of kx_admin must stand
    // before the one for all roles. "all" does not cover replication connections, which is why
    // pg_basebackup and the standby need a line of their own.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || hba.write("local all kx_admin trust\n"
                     "local replication kx_admin trust\n"
                     "local all all scram-sha-256\n")
            < 0) {
        Error = QStringLiteral("cannot write pg_hba.conf");
        return false;
    }
    // Closing flushes the rules to disk before the server starts and reads them.
    hba.close();
    return startServer(Error);
}

bool TPgCluster::startServer(QString& Error)
{
    // An earlier server must have ended before this, since the new object replaces its QProcess;
    // Restart calls Kill first for that reason.
    m_server = std::make_unique<QProcess>();
    asServerUser(*m_server);
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the log of earlier runs across a Restart. With merged channels the error
    // output goes to this file too.
    m_server->setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_server->start(PgBinDir() + QStringLiteral("/postgres"),
        { QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-k"), m_dir.path(),
            QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
            QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("wal_level=replica") });
    // Ready when the server says so in its pid file (a line "ready"), or failed when it ended.
    const QString pidFile = m_dir.filePath(QStringLiteral("data/postmaster.pid"));
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // The wait of 20 ms is also the pause between two looks at the pid file. A server that
        // ends early leaves the loop at once instead of using up the whole timeout.
        if (m_server->state() == QProcess::NotRunning || m_server->waitForFinished(20))
            break;
        QFile pid(pidFile);
        if (pid.open(QIODevice::ReadOnly) && pid.readAll().contains("\nready"))
            return true;
    }
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    Error = QStringLiteral("the server did not start: ")
        + QString::fromLocal8Bit(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray());
    return false;
}

void TPgCluster::Kill()
{
    // A pid of 0 would signal the test's own process group.
    if (!m_server || m_server->processId() <= 0)
        return;
    ::kill(pid_t(m_server->processId()), SIGQUIT);
    // Waiting makes sure the old server is gone before Restart starts another one on the same data
    // folder.
    m_server->waitForFinished(60000);
}

bool TPgCluster::Restart(QString& Error)
{
    Kill();
    return startServer(Error);
}

bool TPgCluster::StartStandbyOf(const TPgCluster& Primary, QString& Error)
{
    QString output;
    // The primary must be running. -R writes the settings that make the copy start as a standby of
    // it, and -X stream brings along the log written during the copy. Running as the server's user
    // gives that user the copied files.
    if (!runAsServerUser(QStringLiteral("pg_basebackup"),
            { QStringLiteral("-d"), Primary.Uri(QStringLiteral("postgres")), QStringLiteral("-D"),
                m_dir.filePath(QStringLiteral("data")), QStringLiteral("-R"), QStringLiteral("-X"),
                QStringLiteral("stream"), QStringLiteral("--no-sync") },
            output)) {
        Error = QStringLiteral("pg_basebackup failed: ") + output;
        return false;
    }
    return startServer(Error);
}

QString TPgCluster::Uri(const QString& Database, const QString& User) const
{
    // A host that is a folder makes the client use the Unix socket in it; the port is part of the
    // socket's file name, so it matters even without TCP.
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4").arg(Database, m_dir.path()).arg(m_port).arg(User);
}

bool TPgCluster::Sql(const QString& Database, const QString& Script, QString* Output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // ON_ERROR_STOP makes psql stop at the first failing statement with a nonzero exit code;
    // without it a failed script would still look successful. -A and -t leave just the bare values
    // in the output, and -X ignores the user's psqlrc.
    p.start(PgBinDir() + QStringLiteral("/psql"),
        { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), Uri(Database) });
    p.write(Script.toUtf8());
    // psql reads the script from its input and ends only when that input is closed.
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(kStartTimeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (Output)
        *Output = QString::fromUtf8(p.readAll());
    return ok;
}

bool TPgCluster::CreateDatabase(const QString& Name) const
{
    // CREATE DATABASE needs a connection to a database that exists, hence "postgres". The quotes
    // keep upper and lower case in Name.
    return Sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\";").arg(Name));
}
