// tst_kx_unit_Profile.cpp: profile files with the Windows rules
#include "platform/kx_unit_Profile.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Feeds TProfile hand-written bytes and checks what lookups return, then goes the other way:
// values set in one object are saved and loaded by a second. Section and key lookups ignore case,
// while the name lists keep the spelling of the file. Both tests work in a temporary folder of
// their own and share no state.
class TestProfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reading()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("p.ini");
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CRLF and bare LF line ends are mixed on purpose, and the lone \xe9 byte is not valid
        // UTF-8.
        f.write("before=ignored\r\n[Disc]\r\n Artist = Some Band \r\nurl=a=b;\"c\"\r\n; note=no\r\nartist=second\r\n"
                "[disc]\nartist=other section\n[Empty\nx=1\n[Cp]\nt=Caf\xe9\n");
        f.close();
        TProfile p;
        QVERIFY(p.Load(name));
        QCOMPARE(p.ReadString("DISC", "ARTIST"), "Some Band"); // any case; the first wins; blanks trimmed
        QCOMPARE(p.ReadString("disc", "url"), "a=b;\"c\""); // verbatim after the first "="
        QCOMPARE(p.ReadString("disc", "; note", "none"), "none"); // comment line
        QCOMPARE(p.ReadString("", "before", "none"), "none"); // outside any section
        QCOMPARE(p.ReadString("Empty", "x"), "1"); // section without "]"
        QCOMPARE(p.ReadString("Cp", "t"), QString::fromUtf8("Café")); // Windows-1252 line
        QCOMPARE(p.ReadString("Disc", "missing", "dflt"), "dflt");
        QCOMPARE(p.SectionNames(), QStringList({ "Disc", "disc", "Empty", "Cp" }));
        // Repeated keys stay listed, but the artist key of the second [disc] section adds no
        // fourth name.
        QCOMPARE(p.KeyNames("disc"), QStringList({ "Artist", "url", "artist" }));

        // p still holds four sections here, so a failed load has to empty it.
        QVERIFY(!p.Load(dir.filePath("missing.ini")));
        QVERIFY(p.SectionNames().isEmpty());
    }

    void writingRoundTrip()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("w.ini");
        TProfile p;
        p.WriteString("Search", "Name", QString::fromUtf8("Ünïcode"));
        // The value changes, yet the key keeps its first spelling, "Name".
        p.WriteString("search", "NAME", "replaced");
        p.WriteString("Search", "Size", "10");
        p.WriteString("Other", "k", "v");
        QVERIFY(p.Save(name));
        TProfile q;
        QVERIFY(q.Load(name));
        QCOMPARE(q.ReadString("Search", "Name"), "replaced");
        QCOMPARE(q.KeyNames("Search"), QStringList({ "Name", "Size" }));
        QCOMPARE(q.ReadString("other", "K"), "v");
        QVERIFY(!p.Save(dir.filePath("no/such/folder/w.ini")));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_kx_unit_Profile.moc"
