// kx_bench_exchange.cpp: text export and import of a library of a million entries
//
//   kx_bench_exchange [file]            builds the library, exports every field to file (kept;
//                                       else a temporary file), then imports it in a new process
//   kx_bench_exchange --import <file>   imports only (what the first form runs)
//
// The import runs in its own process so that its peak memory is that of the import alone.
#include "app/kx_unit_Session.h"
#include "exchange/kx_unit_Export.h"
#include "exchange/kx_unit_Import.h"
#include "kx_benchMillionLibrary.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TExportOptions everyField()
{
    TExportOptions options;
    for (const QString& name : ExportFieldNames())
        options.Fields.push_back({ name, true });
    return options;
}

int import(const QString& FileName)
{
    TSession globals;
    TImportOptions options;
    options.Fields = ImportFieldNames();
    QElapsedTimer clock;
    clock.start();
    const TImportResult result = RunImport(*globals.Library, globals, options, FileName);
    const qint64 ms = clock.elapsed();
    std::printf("import: %lld ms, %d rows, %d failed, %.0f rows/s, peak %.1f MB\n", ms, result.ImportedRows,
        result.FailedRows, result.ImportedRows * 1000.0 / std::max<qint64>(ms, 1), peakKiB() / 1024.0);
    return result.Succeeded ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--import")
        return import(args[2]);

    const QString fileName = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("kx_bench_exchange.txt"));
    {
        TSession globals;
        BuildBenchLibrary(globals.Library->Tree, [](TLibFolder& Folder, quint64 Serial) {
            TLibFolderItem* entry
                = Folder.Add(TLibFolderItem::NewFile(QStringLiteral("file %1.dat").arg(Serial, 7, 10, QChar(u'0')),
                    qint64(1000 + Serial * 37), 44000.0 + double(Serial) / 7919.0));
            if (Serial % 10 == 0)
                entry->SetComments(QStringLiteral("first line\nsecond line"));
            AddEntrySize(entry);
        });
        QElapsedTimer clock;
        clock.start();
        const bool exported = RunExport(globals, everyField(), fileName, { TExportKind::Library, &globals.VolumeTree });
        const qint64 ms = clock.elapsed();
        const qint64 bytes = QFileInfo(fileName).size();
        std::printf("export: %lld ms, %lld bytes, %.1f MB/s, peak %.1f MB (with the library in memory)%s\n", ms, bytes,
            bytes / 1048576.0 * 1000.0 / std::max<qint64>(ms, 1), peakKiB() / 1024.0, exported ? "" : " FAILED");
        if (!exported)
            return 1;
    }
    std::fflush(stdout);
    QProcess importer;
    importer.setProcessChannelMode(QProcess::ForwardedChannels);
    importer.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--import"), fileName });
    importer.waitForFinished(-1);
    if (args.size() == 1)
        QFile::remove(fileName);
    return importer.exitCode();
}
