// tst_kx_mediaPdf.cpp: title, author and pages of PDF documents built here, and damaged ones
#include "handlers/kx_unit_TagFill.h"
#include "media/kx_mediaPdf.h"
#include "model/kx_unit_TagClasses.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// A minimal PDF with Pages empty pages and an Info dictionary holding Info (may be empty),
// with a correct cross-reference table.
QByteArray pdf(int Pages, const QByteArray& Info)
{
    // Object numbers are list positions plus one: 1 the catalog, 2 the page tree, 3 the Info
    // dictionary, pages from 4 on. The literal references such as "2 0 R" and the 4 + i of the
    // kids hold only while this order of appending stays.
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < Pages; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(Pages) + " >>";
    objects << "<< " + Info + " >>";
    for (int i = 0; i < Pages; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at its "N 0 obj" line, counted
        // in bytes from the start of the file as the cross-reference table needs.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The count is one above the number of objects because entry 0 heads the free list: three
    // pages make six objects and "0 7". Entries are 20 bytes each, so the blank before the line
    // feed must stay.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

class TestPdf : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Reuses one path and truncates it, so a row leaves nothing of the one before. A failed write
    // ends the run instead of passing as a damaged document.
    QString write(const QByteArray& Bytes)
    {
        const QString path = m_dir.filePath("doc.pdf");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void documents_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        // Compared whole and in order, with no item for a missing value. The UTF-16 title ends in
        // the unit 0020, yet its expected item has no trailing blank.
        QTest::addColumn<QStringList>("items");
        QTest::newRow("title, author, three pages") << pdf(3, "/Title (A Report) /Author (Ann Writer)") << true
                                                    << QStringList { "Title=A Report", "Author=Ann Writer", "Pages=3" };
        // UTF-16 text strings with a byte-order mark.
        QTest::newRow("UTF-16 title") << pdf(1, QByteArray("/Title <FEFF004E00E4006800650020> ")) << true
                                      << QStringList { QStringLiteral("Title=N\u00E4he"), "Pages=1" };
        QTest::newRow("no Info values") << pdf(2, "") << true << QStringList { "Pages=2" };
        QTest::newRow("not a PDF") << QByteArray(5000, 'x') << false << QStringList();
        QTest::newRow("empty") << QByteArray() << false << QStringList();
        // The first 120 bytes end just after the page tree's dictionary; Info, pages,
        // cross-reference table and trailer are gone.
        QTest::newRow("cut in the middle") << pdf(3, "/Title (T)").left(120) << false << QStringList();
    }
    void documents()
    {
        QFETCH(QByteArray, bytes);
        TTagInfo tags(nullptr);
        QTEST(FillDocument(write(bytes), tags), "result");
        QTEST(tags.Items, "items");
    }

    void notRegularFiles()
    {
        const QString fifo = m_dir.filePath("pipe.pdf");
        // Opening a FIFO for plain reading blocks until a writer comes, and none does here, so
        // Read must turn it down without waiting.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TPdfInfo info;
        QVERIFY(!info.Read(fifo));
        QVERIFY(!info.Read(m_dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestPdf)
#include "tst_kx_mediaPdf.moc"
