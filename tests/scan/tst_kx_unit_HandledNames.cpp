// tst_kx_unit_HandledNames.cpp: the quick test a scan makes before it asks the handlers about a file
#include "handlers/kx_unit_HandlerClasses.h"
#include "scan/kx_unit_HandledNames.h"
#include <QtTest>

// Checks THandledNames, which tells from a file's name alone whether some handler might claim it.
// One test runs chosen names against a small list of handlers made by hand. The other takes the
// built-in handlers, asks them in full about names made from their own extensions, and requires
// the quick answer to be yes wherever a handler says yes. A needless yes is not looked for there,
// as it would cost a scan time but no archive.
class TestHandledNames : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void neverMissesWhatAHandlerClaims();
};

void TestHandledNames::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mayBeClaimed");
    QTest::newRow("extension") << "song.mp3" << true;
    QTest::newRow("extension in other case") << "SONG.Mp3" << true;
    QTest::newRow("two-dot extension") << "backup.tar.gz" << true;
    // No handler here lists .gz by itself, but .TAR.GZ ends in it: the answer is "may be", so this
    // yes is allowed.
    QTest::newRow("last part of a two-dot extension") << "notes.gz" << true;
    QTest::newRow("inactive handler") << "pack.zip" << false;
    QTest::newRow("no handler") << "notes.txt" << false;
    QTest::newRow("no extension") << "README" << false;
    QTest::newRow("extension alone") << ".mp3" << true;
    QTest::newRow("trailing dot") << "song." << false;
    QTest::newRow("non-ASCII extension, other case") << QString::fromUtf8("a.\xc3\x84\xc3\x96") << true;
}

void TestHandledNames::names()
{
    QFETCH(QString, name);
    QFETCH(bool, mayBeClaimed);
    THandlerList handlers;
    handlers.AddDefExt(QStringLiteral("MP3"), {}, false, { QStringLiteral(".MP3") }, {}, {});
    handlers.AddDefExt(
        QStringLiteral("TAR"), {}, false, { QStringLiteral(".TAR.GZ"), QStringLiteral("NODOT") }, {}, {});
    handlers.AddDefExt(QStringLiteral("ZIP"), {}, false, { QStringLiteral(".ZIP") }, {}, {});
    handlers.AddDefExt(QStringLiteral("ODD"), {}, false, { QString::fromUtf8(".\xc3\xa4\xc3\xb6") }, {}, {});
    // Switched off before THandledNames is built from the list, hence false for pack.zip.
    handlers.Find(u"ZIP")->Active = false;
    QCOMPARE(THandledNames(handlers).MayBeClaimed(name), mayBeClaimed);
}

// Every name that some active built-in handler claims passes the quick test.
void TestHandledNames::neverMissesWhatAHandlerClaims()
{
    THandlerList handlers;
    handlers.LoadDefaultHandlers();
    handlers.Handlers(0)->Active = false;
    const THandledNames handled(handlers);
    int claimed = 0;
    for (int h = 0; h < handlers.Count(); ++h) {
        const THandler* handler = handlers.Handlers(h);
        for (int e = 0; e < handler->Extensions.Count(); ++e) {
            for (const QString& name : { QStringLiteral("a") + handler->Extensions[e],
                     QStringLiteral("a") + handler->Extensions[e].toLower() }) {
                bool anyClaims = false;
                // All handlers are asked, not just the one the extension came from, since two may
                // share an extension.
                for (int other = 0; other < handlers.Count(); ++other)
                    anyClaims = anyClaims || handlers.isFileInHander(handlers.Handlers(other)->Title, name);
                if (anyClaims) {
                    ++claimed;
                    QVERIFY2(handled.MayBeClaimed(name), qPrintable(name));
                }
            }
        }
    }
    // Without claimed names the loops would pass having checked nothing.
    QVERIFY(claimed > 10);
}

QTEST_GUILESS_MAIN(TestHandledNames)
#include "tst_kx_unit_HandledNames.moc"
