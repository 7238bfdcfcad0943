// kx_unit_Verify.cpp: checks a volume against its medium without changing the library
#include "scan/kx_unit_Verify.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_Progress.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_comp_FileFind.h"
#include "platform/kx_unit_FileChecksum.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Indexes the volume's entries by relative path, walks the medium and settles each file it meets
// against the entry of the same path, then lists the entries never met as missing. One single-use
// verifier holds the index, the paths that could not be read and the report, and the callbacks of
// the walk fill them. The index has to be complete before the walk starts, and the missing ones
// can be known only after it has ended. A stop request is polled along the way and ends both the
// walk and a checksum read.
QString formatted(const char* Key, const QStringList& Arguments)
{
    return FormatText(GetText(QString::fromLatin1(Key)), Arguments);
}

struct TKnown
{
    const TLibFolderItem* Entry;
    bool Folder = false; // a folder of the medium, not a file nor an archive
    // Set once the walk finds anything at this path, even of the wrong kind, so one path is not
    // reported as both changed and missing.
    bool Met = false;
};

class TVerifier
{
public:
    TVerifier(TLibNode* Volume, const QString& Source, TProgress& Progress)
        : m_source(WithTrailingSlash(Source, u'/'))
        , m_progress(Progress)
    {
        index(Volume);
    }

    TVerifyReport Run()
    {
        m_finder.OnEntry = [this](const QString& D, const TSearchRec& R) { entry(D, R); };
        m_finder.OnDirectory = [this](const QString&, const TSearchRec&) { checkStop(); };
        m_finder.OnError = [this](const QString& P, const QString&) { unreadable(P); };
        m_finder.OnIdle = [this] { m_progress.ProcessEvents(); };
        m_finder.SearchFolder(m_source, QStringLiteral("*.*"), 0, false);
        // After a stop, unmet entries may simply not have been reached, so none may be called
        // missing.
        if (!m_report.Stopped)
            reportMissing();
        return std::move(m_report);
    }

private:
    // Every entry by its path below the volume's top: those that stand for bytes of their own,
    // and the folders, so a folder and a file that took each other's place are told apart.
    // Archive members are left out (also in the archives' inner folders): a walk of the medium
    // never meets them.
    void index(TLibNode* Volume)
    {
        // Parents come before their children in this walk, so a parent's prefix is ready when
        // needed. The top has the prefix "", its folder Docs "Docs/", and a file a.txt there gets
        // the key "Docs/a.txt".
        QHash<const TLibFolder*, QString> prefixes;
        const TLibNode* end = Volume->GetNextSibling();
        for (TLibNode* n = Volume; n && n != end; n = n->GetNext()) {
            const TLibFolder* folder = n->Folder();
            if (!folder || InArchive(folder) || (n != Volume && !n->HasAsParent(Volume)))
                continue;
            const QString prefix = folder->Parent ? prefixes.value(folder->Parent) + folder->Name + u'/' : QString();
            prefixes.insert(folder, prefix);
            for (int i = 0; i < folder->Count(); ++i) {
                const TLibFolderItem* e = folder->Items(i);
                m_known.insert(prefix + e->Name().toString(), TKnown { e, !IsContentEntry(*e) });
            }
        }
    }

    // Once set, Stopped stays set, so every later call returns true. The finder's own flag is set
    // with it to end the walk.
    bool checkStop()
    {
        if (m_progress.IsStopped()) {
            m_finder.Stop = true;
            m_report.Stopped = true;
        }
        return m_report.Stopped;
    }

    // Findings and Counts are changed only here, which keeps them in step. Files that match go
    // into Same and leave no finding.
    void add(TVerifyKind Kind, const QString& Path)
    {
        m_report.Findings.push_back({ Kind, Path });
        ++m_report.Counts[size_t(Kind)];
    }

    // With the source "/mnt/cd/", "/mnt/cd/a/b/" becomes "a/b" and the source itself becomes
    // empty. The results have to match the keys built by index().
    QString relative(const QString& Path) const
    {
        QString rel = Path.startsWith(m_source) ? Path.mid(m_source.size()) : Path;
        if (rel.endsWith(u'/'))
            rel.chop(1);
        return rel;
    }

    void unreadable(const QString& Path)
    {
        const QString rel = relative(Path);
        // Remembered for two later uses: entry() stays silent about this path, and reportMissing()
        // spares what lies below it.
        m_unread << rel;
        add(TVerifyKind::Unreadable, rel);
    }

    void entry(const QString& Directory, const TSearchRec& Record)
    {
        if (checkStop())
            return;
        // The slash is left out at the top, where it would give "/a.txt", a key the index never
        // holds.
        const QString path
            = relative(Directory) + (Directory == m_source ? QString() : QStringLiteral("/")) + Record.Name;
        const auto known = m_known.find(path);
        // A link the walk could not follow was reported already, once is enough.
        if (m_unread.contains(path)) {
            if (known != m_known.end())
                known->Met = true;
            return;
        }
        // A folder unknown to the library gives no finding itself; the files met in it are
        // reported as new.
        if (Record.IsDirectory()) {
            if (known != m_known.end()) {
                known->Met = true;
                // An archive-named folder entry may be a folder after all; a file may not.
                if (!known->Entry->IsFolder)
                    add(TVerifyKind::Changed, path);
            }
            return;
        }
        if (known == m_known.end()) {
            add(TVerifyKind::New, path);
            return;
        }
        known->Met = true;
        // A file now stands where the library has a folder.
        if (known->Folder) {
            add(TVerifyKind::Changed, path);
            return;
        }
        const TLibFolderItem& e = *known->Entry;
        m_progress.ShowProgress(formatted("msgsVerifyChecking", { path }), m_bytes);
        // Size and date are compared first, so a file that differs in either is never read.
        if (e.Size != Record.Size || e.Date != FileTimeToDateTime(Record.Time)) {
            add(TVerifyKind::Changed, path);
        } else {
            compareContent(Directory + Record.Name, path, e, Record);
        }
        // The full size counts even when the file was not read, which keeps the progress in line
        // with the volume size the action began with.
        m_bytes += Record.Size;
    }

    void compareContent(
        const QString& RealPath, const QString& Path, const TLibFolderItem& Entry, const TSearchRec& Record)
    {
        const TEntryChecksum stored = ReadEntryChecksum(Entry);
        if (stored.State == TChecksumState::Malformed)
            ++m_report.MalformedChecksums;
        // Without a checksum of the one kind computed here, equal size and date are enough. Same
        // therefore also counts files whose content was not read, including those with a malformed
        // checksum.
        if (stored.State != TChecksumState::Present || stored.Value.Kind != TChecksumKind::Xxh3_128) {
            ++m_report.Same;
            return;
        }
        if (!Record.RegularFile) {
            add(TVerifyKind::Unreadable, Path);
            return;
        }
        const TFileChecksum sum = ReadFileChecksum(RealPath, [this](qint64 Read) {
            // m_bytes does not include this file yet: with 700 bytes done and 50 read here, 750 is
            // shown.
            m_progress.ShowProgress(QString(), m_bytes + Read);
            return !checkStop();
        });
        switch (sum.Status) {
        case TFileChecksum::Read:
            if (TChecksum::Xxh3(sum.High, sum.Low) == stored.Value)
                ++m_report.Same;
            else
                add(TVerifyKind::Damaged, Path);
            break;
        case TFileChecksum::Changed:
            add(TVerifyKind::Changed, Path);
            break;
        // The file is left out of both Same and the findings, as its comparison was not finished.
        case TFileChecksum::Stopped:
            break;
        case TFileChecksum::Unreadable:
        case TFileChecksum::NotRegular:
            add(TVerifyKind::Unreadable, Path);
            break;
        }
    }

    bool belowUnread(const QString& Path) const
    {
        return std::any_of(m_unread.begin(), m_unread.end(), [&](const QString& u) {
            // An unread "a/b" covers "a/b" and "a/b/c" but not "a/bc". Equality is tested before
            // at(), so the path is longer than u there. An empty u is the source itself and covers
            // everything.
            return u.isEmpty() || Path == u || (Path.startsWith(u) && Path.at(u.size()) == u'/');
        });
    }

    void reportMissing()
    {
        QStringList missing;
        for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
            if (!it->Met && !it->Folder && !belowUnread(it.key()))
                missing << it.key();
        // The hash has no dependable order, so sorting makes the report repeatable.
        missing.sort();
        for (const QString& path : missing)
            add(TVerifyKind::Missing, path);
    }

    QString m_source;
    TProgress& m_progress;
    TFileSearch m_finder;
    QHash<QString, TKnown> m_known;
    QSet<QString> m_unread; // paths the walk could not read: what lies below them is not missing
    qint64 m_bytes = 0;
    TVerifyReport m_report;
};

} // namespace

QString VerifyKindName(TVerifyKind Kind)
{
    // Indexed by the enum's value, so the words must stay in the order of TVerifyKind.
    static const char* const names[kVerifyKinds] = { "missing", "new", "changed", "damaged", "unreadable" };
    return QString::fromLatin1(names[int(Kind)]);
}

TVerifyReport VerifyVolume(TLibNode* Volume, const QString& Source, TProgress& Progress)
{
    const TLibFolder* folder = Volume ? Volume->Folder() : nullptr;
    // Without a folder the report is empty and no action is begun, so none has to be ended.
    if (!folder)
        return {};
    Progress.BeginAction(formatted("msgsVerifying", { Source }), folder->Size);
    TVerifyReport report = TVerifier(Volume, Source, Progress).Run();
    if (report.MalformedChecksums > 0)
        Progress.AddMessage(formatted("msgsChecksumBad", { QString::number(report.MalformedChecksums) }));
    const auto count = [&](TVerifyKind Kind) { return QString::number(report.Counts[size_t(Kind)]); };
    // Reached after a stop too, so the action begun above is closed either way. The arguments
    // follow the message text, not the order of the enum.
    Progress.EndAction(formatted("msgsVerified",
        { folder->Name, QString::number(report.Same), count(TVerifyKind::Changed), count(TVerifyKind::Damaged),
            count(TVerifyKind::Missing), count(TVerifyKind::New), count(TVerifyKind::Unreadable) }));
    return report;
}
