// kx_cli_Catalogue.h: kavorex-cli on a shared catalogue: publish, pull, remove, and reading commands on a URI
#pragma once
#include <QString>
#include <QStringList>

class QTextStream;
class TInterruptWatch;
class TSession;
struct TCliSearchRequest;

/// Copies the volumes titled in Titles (every volume when empty) of the library file into the
/// catalogue, each in a transaction of its own.
void RunPublish(TSession& Session, const QString& Library, const QString& Uri, const QStringList& Titles,
    const TInterruptWatch& Interrupt);
/// Copies volumes of the catalogue into the library file (made when missing), replacing the
/// same volumes there; the file is written only when every volume arrived.
void RunPull(TSession& Session, const QString& Uri, const QString& Library, const QStringList& Titles,
    const TInterruptWatch& Interrupt);
void RunRemove(const QString& Uri, const QString& Title);

void RunCatalogueInfo(const QString& Uri, QTextStream& Out);
void RunCatalogueList(const QString& Uri, const QString& VolumeTitle, bool WithTags, QTextStream& Out,
    const TInterruptWatch& Interrupt);
/// Searches in the database, the duplicates as well, and prints the rows as they arrive.
void RunCatalogueSearch(
    TSession& Session, const QString& Uri, const TCliSearchRequest& Request, QTextStream& Out, const TInterruptWatch& Interrupt);
/// The whole catalogue into the session's library, for the commands that work on one in memory.
void PullCliCatalogue(TSession& Session, const QString& Uri, const TInterruptWatch& Interrupt);
/// Publishes the volume a command just scanned into the session's library.
void PublishScannedVolume(TSession& Session, const QString& Uri, const TInterruptWatch& Interrupt);
