// kx_cli_Search.h: the search command of kavorex-cli over the program's search
#pragma once
#include "search/kx_unit_SearchCriteria.h"
#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class QTextStream;
class TInterruptWatch;
class TSession;

struct TCliSearchRequest
{
    TSearchCriteria Criteria;
    TSearchKind Kind = TSearchKind::Volumes;
    bool WithTags = false;
};

QList<QCommandLineOption> SearchOptions();
/// Arguments with "--duplicates=KIND" given as "--duplicates --duplicate-kind KIND", since
/// "--duplicates" alone stays a switch.
QStringList SplitDuplicatesArgument(const QStringList& Arguments);
/// The criteria of the options; throws TUsageError for a date or size it cannot read.
TCliSearchRequest SearchRequest(const QCommandLineParser& Parser);
/// Prints the rows found as `list` prints entries (the duplicates with --duplicates) and the
/// counters of the search window's status bars on stderr.
void RunSearch(TSession& Session, const QString& Library, const TCliSearchRequest& Request, QTextStream& Out,
    const TInterruptWatch& Interrupt);
