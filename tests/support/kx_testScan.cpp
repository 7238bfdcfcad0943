// kx_testScan.cpp: recording view, files and ZIPs for the scan and update tests
#include "kx_testScan.h"
#include "app/kx_unit_Session.h"
#include <QFile>
#include <QtTest>
#include <archive.h>
#include <archive_entry.h>

// Counts progress reports for a view that can press Stop, and writes plain files and libarchive
// archives as scan input. Positions of 0 or less are not counted. The equality test fires once:
// with StopAfterReports 3, the third counted report asks for the stop and the fourth does not. The
// default of -1 is not reached, as Reports counts up from 0.
void TScanView::SetProgressPosition(int Position)
{
    if (Position > 0 && ++Reports == StopAfterReports)
        GlobalData->RequestStop();
}

void makeFile(const QString& Path, qint64 Size)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(Size, 'x'));
}

// A failed QVERIFY or QCOMPARE returns from this helper alone, so the calling test goes on unless
// it checks for the failure itself.
void writeArchive(const QString& Path, const char* Format, const char* Filter, const QList<TZipMember>& Members)
{
    archive* a = archive_write_new();
    QVERIFY(archive_write_set_format_by_name(a, Format) == ARCHIVE_OK);
    if (Filter)
        QVERIFY(archive_write_add_filter_by_name(a, Filter) == ARCHIVE_OK);
    QVERIFY(archive_write_open_filename(a, QFile::encodeName(Path).constData()) == ARCHIVE_OK);
    for (const TZipMember& m : Members) {
        archive_entry* entry = archive_entry_new();
        const bool folder = QByteArray(m.Name).endsWith('/');
        archive_entry_set_pathname(entry, m.Name);
        // Size and type belong to the header, so they are set before it is written.
        archive_entry_set_size(entry, folder ? 0 : m.Data.size());
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        archive_entry_set_mtime(entry, m.Time, 0);
        QVERIFY(archive_write_header(a, entry) == ARCHIVE_OK);
        if (!folder)
            QCOMPARE(archive_write_data(a, m.Data.constData(), size_t(m.Data.size())), m.Data.size());
        archive_entry_free(entry);
    }
    QCOMPARE(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
}

void writeZip(const QString& Path, const QList<TZipMember>& Members)
{
    writeArchive(Path, "zip", nullptr, Members);
}
