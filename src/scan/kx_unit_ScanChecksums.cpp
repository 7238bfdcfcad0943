// kx_unit_ScanChecksums.cpp: content checksums read while a scan records files
#include "scan/kx_unit_ScanChecksums.h"
#include "base/kx_unit_Progress.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_FileChecksum.h"
#include <cstring>

namespace {

// The rate text is built only this often: a block of a cached file takes well under a millisecond.
constexpr qint64 kRateIntervalMs = 250;

QString megabytes(double Bytes)
{
    // The divisor is 1024 * 1024 and one decimal is kept, so 1572864 bytes come out as "1.5".
    return QString::number(Bytes / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

// The reader hands its running byte count to the lambda, which keeps the latest value for the
// totals and passes it to step(), whose answer decides whether reading goes on. Without a new
// checksum the entry keeps the one it had, except when the file changed during the read.
void TScanChecksums::Read(const QString& Path, TLibFolderItem& Entry, TStringList* Captions, qint64 PositionBefore)
{
    if (!Enabled)
        return;
    // Started by the first file that is read and never restarted here, so the rate is an average
    // that includes the time spent between files.
    if (!m_clock.isValid())
        m_clock.start();
    qint64 read = 0;
    const TFileChecksum sum = ReadFileChecksum(Path, [&](qint64 BytesRead) {
        read = BytesRead;
        return step(Path, PositionBefore, BytesRead);
    });
    // Added only once the file is finished, because step() adds the current file's bytes to
    // m_bytes itself; adding them earlier would count them twice. Files that failed or were
    // stopped count with what was read of them.
    m_bytes += read;
    switch (sum.Status) {
    case TFileChecksum::Read:
        SetEntryChecksum(Entry, TChecksum::Xxh3(sum.High, sum.Low), Captions);
        return;
    case TFileChecksum::Unreadable:
        m_progress.AddError(FormatText(GetText(QStringLiteral("msgsChecksumErr")),
            { Path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(sum.Error)) }));
        break;
    case TFileChecksum::NotRegular:
        m_progress.AddError(FormatText(GetText(QStringLiteral("msgsChecksumSpecial")), { Path }));
        break;
    case TFileChecksum::Changed:
        m_progress.AddError(FormatText(GetText(QStringLiteral("msgsChecksumChanged")), { Path }));
        // The file is not what any stored checksum describes.
        RemoveEntryChecksum(Entry);
        break;
    case TFileChecksum::Stopped:
        break;
    }
}

void TScanChecksums::Forget(TLibFolderItem& Entry, qint64 NewSize, double NewDate)
{
    // Either difference is enough, and the date is compared exactly, without a tolerance.
    if (Entry.Size != NewSize || Entry.Date != NewDate)
        RemoveEntryChecksum(Entry);
}

bool TScanChecksums::step(const QString& Path, qint64 PositionBefore, qint64 BytesRead)
{
    // An invalid m_shown means nothing was shown yet, so the first block reports at once. Between
    // two reports events are still processed, which lets a Stop arrive during a long file.
    if (!m_shown.isValid() || m_shown.elapsed() >= kRateIntervalMs) {
        m_shown.start();
        // At least one millisecond is assumed, which keeps the division below from dividing by
        // zero. With 52428800 bytes done after 2000 ms the text gets 50.0 and 25.0.
        const double seconds = qMax<qint64>(m_clock.elapsed(), 1) / 1000.0;
        const double done = double(m_bytes + BytesRead);
        m_progress.ShowProgress(FormatText(GetText(QStringLiteral("msgsChecksumRate")),
                                    { megabytes(done), megabytes(done / seconds), Path }),
            PositionBefore + BytesRead);
    } else {
        m_progress.ProcessEvents();
    }
    return !m_progress.IsStopped();
}
