// kx_testScan.cpp: recording view, files and ZIPs for the scan and update tests
#include "kx_testScan.h"
#include "app/kx_unit_Session.h"
#include <QFile>
#include <QtTest>
#include <archive.h>
#include <archive_entry.h>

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

void writeZip(const QString& Path, const QList<TZipMember>& Members)
{
    archive* zip = archive_write_new();
    QVERIFY(archive_write_set_format_zip(zip) == ARCHIVE_OK);
    QVERIFY(archive_write_open_filename(zip, QFile::encodeName(Path).constData()) == ARCHIVE_OK);
    for (const TZipMember& m : Members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, m.Name);
        archive_entry_set_size(entry, m.Data.size());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_mtime(entry, m.Time, 0);
        QVERIFY(archive_write_header(zip, entry) == ARCHIVE_OK);
        QCOMPARE(archive_write_data(zip, m.Data.constData(), size_t(m.Data.size())), m.Data.size());
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}
