// tst_kx_catalogueReplica.cpp: publishing on a primary, searching on its streaming standby
#include "kx_testPgCluster.h"
#include "kx_testProcess.h"
#include "kx_testSupport.h"
#include "postgres/kx_unit_PgConnection.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

TRun runCli(const QString& Config, const QStringList& Arguments)
{
    return RunProgram(
        QStringLiteral(KX_CLI_EXE), Arguments + QStringList { QStringLiteral("--config"), Config }, {}, 240000);
}

} // namespace

class TestCatalogueReplica : public QObject
{
    Q_OBJECT

private slots:
    void searchRunsOnAStandby();
};

void TestCatalogueReplica::searchRunsOnAStandby()
{
    TPgCluster primary;
    TPgCluster standby;
    QString error;
    QVERIFY2(primary.Start(error), qPrintable(error));
    QVERIFY(primary.CreateDatabase(QStringLiteral("shared")));
    QVERIFY2(standby.StartStandbyOf(primary, error), qPrintable(error));

    QTemporaryDir work;
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("disc/Albums"))));
    QVERIFY(WriteFileBytes(work.filePath(QStringLiteral("disc/Albums/Song 4711.flac")), "x"));
    QVERIFY(WriteFileBytes(work.filePath(QStringLiteral("disc/Song 12.flac")), "yy"));
    const QString library = work.filePath(QStringLiteral("lib.kvx"));
    QCOMPARE(runCli(config.path(),
                 { QStringLiteral("add"), library, work.filePath(QStringLiteral("disc")), QStringLiteral("--title"),
                     QStringLiteral("Disc") })
                 .ExitCode,
        0);
    const TRun published
        = runCli(config.path(), { QStringLiteral("publish"), library, primary.Uri(QStringLiteral("shared")) });
    QVERIFY2(published.ExitCode == 0, qPrintable(published.Err));

    // Caught up once the standby has replayed the primary's WAL up to the publish's commit.
    TPgConnection onPrimary(primary.Uri(QStringLiteral("shared")));
    const QByteArray lsn = onPrimary.Exec("SELECT pg_current_wal_lsn()::text").Bytes(0, 0).toByteArray();
    TPgConnection onStandby(standby.Uri(QStringLiteral("shared")));
    QVERIFY(onStandby.ReadOnlyServer());
    const QDeadlineTimer deadline(120000);
    while (onStandby.Exec("SELECT pg_last_wal_replay_lsn() >= $1::pg_lsn", { lsn }).Text(0, 0) != QLatin1String("t")) {
        QVERIFY2(!deadline.hasExpired(), "the standby did not catch up");
        QThread::msleep(20);
    }

    const QString onReplica = standby.Uri(QStringLiteral("shared"));
    const TRun searched = runCli(
        config.path(), { QStringLiteral("search"), onReplica, QStringLiteral("--name"), QStringLiteral("song 4711") });
    QVERIFY2(searched.ExitCode == 0, qPrintable(searched.Err));
    QCOMPARE(searched.Out,
        runCli(
            config.path(), { QStringLiteral("search"), library, QStringLiteral("--name"), QStringLiteral("song 4711") })
            .Out);
    QCOMPARE(searched.Out.count(u'\n'), 1);
    QCOMPARE(runCli(config.path(), { QStringLiteral("list"), onReplica }).Out,
        runCli(config.path(), { QStringLiteral("list"), library }).Out);
    QCOMPARE(runCli(config.path(), { QStringLiteral("info"), onReplica }).Out,
        runCli(config.path(), { QStringLiteral("info"), library }).Out);
    // Writing there fails in one line.
    const TRun refused = runCli(config.path(), { QStringLiteral("publish"), library, onReplica });
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(refused.Err.contains(QLatin1String("read-only")), qPrintable(refused.Err));
}

QTEST_GUILESS_MAIN(TestCatalogueReplica)
#include "tst_kx_catalogueReplica.moc"
