// kx_cli_Catalogue.cpp: the commands that reach a shared catalogue
#include "cli/kx_cli_Catalogue.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "cli/kx_cli_Commands.h"
#include "cli/kx_cli_Console.h"
#include "base/kx_unit_SizeArith.h"
#include "cli/kx_cli_Search.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibFile.h"
#include "postgres/kx_unit_PgConnection.h"
#include "postgres/kx_unit_PgPublish.h"
#include "postgres/kx_unit_PgPull.h"
#include "postgres/kx_unit_PgQuery.h"
#include "postgres/kx_unit_PgSchema.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

// A test switch: with it set, publish holds after sending a volume's folders until SIGINT
// arrives, so a test can stop the server in the middle of a publish whatever the machine's speed.
const char* const kHoldVariable = "KAVOREX_CLI_HOLD_PUBLISH";

// Returns an empty function when the switch is not set. Otherwise the returned function refers to
// Interrupt, which must outlive it; publishNode uses it up within one call.
std::function<void()> holdMidway(const TInterruptWatch& Interrupt)
{
    if (!qEnvironmentVariableIsSet(kHoldVariable))
        return {};
    return [&Interrupt] {
        std::fputs("holding publish\n", stderr);
        std::fflush(stderr);
        while (!Interrupt.Interrupted())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
}

void publishNode(TSession& Session, TPgConnection& Connection, TLibNode* Node, const TInterruptWatch& Interrupt)
{
    PublishVolume(Connection, Node, Session, holdMidway(Interrupt));
}

} // namespace

// Opens the library and finds the volumes first, then connects: an unknown title throws from
// CliVolume before the catalogue is touched.
void RunPublish(TSession& Session, const QString& Library, const QString& Uri, const QStringList& Titles,
    const TInterruptWatch& Interrupt)
{
    OpenCliLibrary(Session, Library, Interrupt);
    std::vector<TLibNode*> nodes;
    if (Titles.isEmpty()) {
        // The top nodes of the tree are the volumes; the null parent asks for those.
        for (int i = 0; i < Session.VolumeTree.TopCount(); ++i)
            nodes.push_back(Session.VolumeTree.Child(nullptr, i));
    } else {
        for (const QString& title : Titles)
            nodes.push_back(CliVolume(Session, title));
    }
    TPgConnection connection(Uri);
    PrepareCatalogueSchema(connection);
    for (TLibNode* node : nodes) {
        publishNode(Session, connection, node, Interrupt);
        // Looked at between volumes, so an interrupt leaves the rest unsent. Volumes already
        // published stay, as each has its own transaction.
        throwIfInterrupted(Interrupt);
    }
}

// Works on the library in memory and writes the file as the last step. An exception or an
// interrupt before that leaves the file on disk as it was.
void RunPull(TSession& Session, const QString& Uri, const QString& Library, const QStringList& Titles,
    const TInterruptWatch& Interrupt)
{
    const QFileInfo info(Library);
    // Checked before connecting, so that a long pull is not made for a file that cannot be
    // written.
    checkWritableLibrary(info);
    // An existing library is loaded first, so its other volumes are still there when the file is
    // saved. A missing one starts from the session's library as it stands.
    if (info.exists())
        OpenCliLibrary(Session, Library, Interrupt);
    TPgConnection connection(Uri);
    CheckCatalogueSchema(connection);
    PullVolumes(connection, *Session.Library, Titles, Session);
    // Must come before SaveLibrary, or a pull that was cut short would replace the file.
    throwIfInterrupted(Interrupt);
    // The pulled volumes are put in order before saving, as the file is written from this library.
    if (Session.AlphaSort)
        Session.VolumeTree.Sort();
    SaveLibrary(*Session.Library, info.absoluteFilePath(), Session);
}

void RunRemove(const QString& Uri, const QString& Title)
{
    TPgConnection connection(Uri);
    CheckCatalogueSchema(connection);
    RemoveVolume(connection, Title);
}

void RunCatalogueInfo(const QString& Uri, QTextStream& Out)
{
    TPgConnection connection(Uri);
    const TCatalogueCounts counts = CatalogueCounts(connection);
    // A catalogue has no library header: no comments or category of its own.
    Out << "Version\t" << FieldText(kLibraryVersion) << '\n'
        << "Comments\t\n"
        << "Category\t\n"
        << "Volumes\t" << counts.Volumes << '\n'
        << "Folders\t" << counts.Folders << '\n'
        << "Files\t" << counts.Files << '\n'
        << "Size\t" << counts.Size << '\n';
}

void RunCatalogueList(const QString& Uri, const QString& VolumeTitle, bool WithTags, QTextStream& Out,
    const TInterruptWatch& Interrupt)
{
    // Each entry is printed as it arrives, so a long list need not be held here. The callback
    // returns false once interrupted, and the check after the call turns that into the cancel
    // error; lines printed by then remain.
    ListCatalogue(Uri, VolumeTitle, [&](const TLibFolderItem& Entry) {
        PrintEntry(Entry, WithTags, Out);
        return !Interrupt.Interrupted();
    });
    throwIfInterrupted(Interrupt);
}

// Both kinds of search print through a callback that also counts. The rows go to Out, the totals
// to stderr, so the output can be piped without the status line in it.
void RunCatalogueSearch(
    TSession& Session, const QString& Uri, const TCliSearchRequest& Request, QTextStream& Out, const TInterruptWatch& Interrupt)
{
    // Counted as the search window counts its rows (the duplicates' rows in a duplicate search).
    TSearchCounters counters;
    // Volumes are told apart by the address of their root folder, not by title: three hits under
    // one root raise the count by one.
    QSet<const TLibFolder*> volumes;
    auto count = [&](const TLibFolderItem& Entry) {
        const TLibFolder* volume = RootFolder(Entry.Parent);
        if (!volumes.contains(volume)) {
            volumes.insert(volume);
            ++counters.Volumes;
        }
        ++(Entry.IsFolder ? counters.Folders : counters.Files);
        // Sizes are summed through AddToSize instead of a plain +=, the one place where this total
        // grows.
        AddToSize(counters.Size, Entry.Size);
        return !Interrupt.Interrupted();
    };
    const TSearchCriteria& criteria = Request.Criteria;
    // Filled only by a duplicate search; the checksum counts below are read only in that case.
    TCatalogueDuplicates without;
    if (criteria.Duplicates) {
        without = SearchCatalogueDuplicates(Uri, criteria, Request.Kind, [&](const TLibFolderItem& Entry, qint64 Group) {
            // The group number is an extra first column, so rows of one group can be matched by
            // it.
            Out << Group << '\t';
            PrintEntry(Entry, Request.WithTags, Out);
            return count(Entry);
        });
    } else {
        SearchCatalogue(Uri, criteria, Request.Kind, [&](const TLibFolderItem& Entry) {
            PrintEntry(Entry, Request.WithTags, Out);
            return count(Entry);
        });
    }
    // The rows leave the buffer before the status is written, and also before an interrupt throws,
    // so what was found is not held back.
    Out.flush();
    throwIfInterrupted(Interrupt);
    QStringList status = SearchStatusTexts(counters, Session.SizeUnit) << SearchResultsText(counters);
    // Files without a checksum cannot be compared by content, so their number is reported along
    // with the result. Other kinds of duplicate search leave this field out.
    if (criteria.Duplicates && criteria.DuplicateKind == TDuplicateKind::Content) {
        if (without.MalformedChecksums > 0)
            Session.AddMessage(FormatText(
                GetText(QStringLiteral("msgsChecksumBad")), { QString::number(without.MalformedChecksums) }));
        status << FormatText(GetText(QStringLiteral("infoNoChecksum")), { QString::number(without.WithoutChecksum) });
    }
    // One line, its fields separated by tabs.
    std::fprintf(stderr, "%s\n", qUtf8Printable(status.join(u'\t')));
}

// Takes the place of loading a file: OpenCliLibrary calls it when the library name is a catalogue
// URI. The empty title list asks for every volume.
void PullCliCatalogue(TSession& Session, const QString& Uri, const TInterruptWatch& Interrupt)
{
    TPgConnection connection(Uri);
    CheckCatalogueSchema(connection);
    PullVolumes(connection, *Session.Library, {}, Session);
    throwIfInterrupted(Interrupt);
    if (Session.AlphaSort)
        Session.VolumeTree.Sort();
    // The counts are worked out anew from the pulled volumes, after the sort and only if the pull
    // was not interrupted.
    Session.Library->Recount();
}

void PublishScannedVolume(TSession& Session, const QString& Uri, const TInterruptWatch& Interrupt)
{
    TLibNode* volume = Session.Library->VolumeNode;
    // With no volume node there is nothing to publish; this is reported as a cancelled scan,
    // before any connection is made.
    if (!volume)
        throw EKavorex(GetText(QStringLiteral("infoCancel")));
    TPgConnection connection(Uri);
    PrepareCatalogueSchema(connection);
    publishNode(Session, connection, volume, Interrupt);
}
