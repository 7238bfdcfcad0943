// kx_cli_Search.cpp: the search command of kavorex-cli over the program's search
#include "cli/kx_cli_Search.h"
#include "app/kx_unit_Session.h"
#include "cli/kx_cli_Catalogue.h"
#include "cli/kx_cli_Commands.h"
#include "lang/kx_unit_Texts.h"
#include "postgres/kx_unit_PgConnection.h"
#include "search/kx_unit_Search.h"
#include "search/kx_unit_TagCondition.h"
#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

namespace {

// An option that was not given yields an empty text, which leaves its criterion empty. Name has to
// be one of those in SearchOptions().
QString option(const QCommandLineParser& Parser, const char* Name)
{
    return Parser.value(QString::fromLatin1(Name));
}

// The day becomes its midnight in UTC, so the same argument gives the same value in every time
// zone. A day that does not exist, such as 2023-02-30, is refused; Name serves only for the
// message.
TDateTime dayOption(const QString& Text, const char* Name)
{
    const QDate day = QDate::fromString(Text, Qt::ISODate);
    if (!day.isValid())
        throw TUsageError { QStringLiteral("--%1 takes a date as YYYY-MM-DD").arg(QLatin1String(Name)) };
    return FromQDateTime(QDateTime(day, QTime(0, 0), Qt::UTC));
}

// "=N", ">N" or "<N", N a whole number up to 2147483647, optionally followed by KB or MB.
void sizeOption(const QString& Text, TSearchCriteria& Criteria)
{
    // At most ten digits are let through, so the number fits a qint64 and the range check below
    // can compare it without overflow: 2147483648 matches the pattern but is then refused. A text
    // that does not match becomes -1 and ends in the same error.
    static const QRegularExpression form(
        QStringLiteral("^([=<>])(\\d{1,10})(KB|MB)?$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(Text.trimmed());
    const qint64 value = m.hasMatch() ? m.captured(2).toLongLong() : -1;
    if (value < 0 || value > 2147483647)
        throw TUsageError { QStringLiteral("--size takes =N, >N or <N (N up to 2147483647), then KB or MB") };
    const QChar sign = m.captured(1).at(0);
    Criteria.SizeUse = true;
    Criteria.SizeSign = sign == u'>' ? ssGreater : sign == u'<' ? ssLess : ssEqual;
    // The unit may be typed in either case, hence the upper case; without one the size is in
    // bytes. The number is stored unscaled beside its unit: ">10mb" gives ssGreater, 10 and suMB,
    // so the upper limit applies to N and not to the size in bytes.
    const QString unit = m.captured(3).toUpper();
    Criteria.SizeUnit = unit == QLatin1String("MB") ? suMB : unit == QLatin1String("KB") ? suKB : suBytes;
    Criteria.SizeValue = value;
}

TDuplicateKind duplicateKind(const QString& Text)
{
    if (Text == QLatin1String("name"))
        return TDuplicateKind::Name;
    if (Text == QLatin1String("name-size"))
        return TDuplicateKind::NameAndSize;
    if (Text == QLatin1String("content"))
        return TDuplicateKind::Content;
    throw TUsageError { QStringLiteral("--duplicates takes name, name-size or content") };
}

} // namespace

// Has to run before the arguments reach the parser, which knows --duplicates only as a switch
// without a value. "--duplicates=content" becomes "--duplicates", "--duplicate-kind", "content".
// With nothing after the equals sign the kind is empty, and duplicateKind refuses it.
QStringList SplitDuplicatesArgument(const QStringList& Arguments)
{
    static const QString prefix = QStringLiteral("--duplicates=");
    QStringList result;
    for (const QString& argument : Arguments) {
        if (argument.startsWith(prefix))
            result << QStringLiteral("--duplicates") << QStringLiteral("--duplicate-kind")
                   << argument.mid(prefix.size());
        else
            result << argument;
    }
    return result;
}

QList<QCommandLineOption> SearchOptions()
{
    QList<QCommandLineOption> options;
    // Names in this list take a value, those in the next are switches. SearchRequest asks for them
    // by the same texts, so a renamed option has to be changed in both places.
    for (const char* name : { "name", "volume", "type", "category", "comments", "location", "from", "to", "size",
             "anywhere", "duplicate-kind", "tag" })
        options << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    for (const char* name : { "folders-only", "match-case", "duplicates", "tags" })
        options << QCommandLineOption(QString::fromLatin1(name));
    return options;
}

TCliSearchRequest SearchRequest(const QCommandLineParser& Parser)
{
    TCliSearchRequest request;
    TSearchCriteria& c = request.Criteria;
    c.Name = option(Parser, "name");
    c.Volume = option(Parser, "volume");
    c.Type = option(Parser, "type");
    c.Category = option(Parser, "category");
    c.Comments = option(Parser, "comments");
    c.Location = option(Parser, "location");
    // Has to stay ahead of --to, which looks at Date1Use to tell whether a first day was given.
    if (Parser.isSet(QStringLiteral("from"))) {
        c.Date1Use = true;
        c.Date1 = dayOption(option(Parser, "from"), "from");
    }
    if (Parser.isSet(QStringLiteral("to"))) {
        // A day range needs its first day; alone, --to is the range from the first day there is.
        if (!c.Date1Use) {
            c.Date1Use = true;
            c.Date1 = 0;
        }
        c.Date2Use = true;
        c.Date2 = dayOption(option(Parser, "to"), "to");
    }
    if (Parser.isSet(QStringLiteral("size")))
        sizeOption(option(Parser, "size"), c);
    // Being given is what counts, not the text: --anywhere switches the kind of search even with
    // an empty value. Otherwise the kind stays Volumes.
    if (Parser.isSet(QStringLiteral("anywhere"))) {
        request.Kind = TSearchKind::Anywhere;
        c.Anywhere = option(Parser, "anywhere");
    }
    // --tag may be given more than once: a date range is two conditions on DateTaken.
    c.Tags = Parser.values(QStringLiteral("tag"));
    // The conditions are parsed here only to refuse a wrong one before the library is loaded; the
    // criteria keep them as text.
    for (const QString& condition : c.Tags) {
        if (!TTagCondition::Parse(condition, false))
            throw TUsageError { QStringLiteral("--tag takes KEY=TEXT, KEY>N or KEY<N") };
    }
    c.FoldersOnly = Parser.isSet(QStringLiteral("folders-only"));
    c.MatchCase = Parser.isSet(QStringLiteral("match-case"));
    c.Duplicates = Parser.isSet(QStringLiteral("duplicates"));
    // This sets only the kind. The search for duplicates itself is switched on by --duplicates,
    // which SplitDuplicatesArgument puts beside it.
    if (Parser.isSet(QStringLiteral("duplicate-kind")))
        c.DuplicateKind = duplicateKind(option(Parser, "duplicate-kind"));
    request.WithTags = Parser.isSet(QStringLiteral("tags"));
    return request;
}

void RunSearch(TSession& Session, const QString& Library, const TCliSearchRequest& Request, QTextStream& Out,
    const TInterruptWatch& Interrupt)
{
    // A catalogue is not a library file, so it takes its own path before anything tries to open it
    // as one.
    if (IsCatalogueUri(Library)) {
        RunCatalogueSearch(Session, Library, Request, Out, Interrupt);
        return;
    }
    OpenCliLibrary(Session, Library, Interrupt);
    TSearch search(*Session.Library, Session);
    search.Criteria = Request.Criteria;
    search.Kind = Request.Kind;
    search.Run();
    // DuplicatesByGroup gives positions in DupRows, not rows. Only the entry line starts with the
    // group number and a tab; tag lines printed after it do not repeat the number.
    if (Request.Criteria.Duplicates) {
        // A group's members together, after the group's number, so that a script can split them.
        for (size_t i : DuplicatesByGroup(search.Results)) {
            const TSearchRow& row = search.Results.DupRows[i];
            Out << search.Results.GroupNumber(row) << '\t';
            PrintEntry(*row.Entry, Request.WithTags, Out);
        }
    } else {
        for (const TSearchRow& row : search.Results.Rows)
            PrintEntry(*row.Entry, Request.WithTags, Out);
    }
    // The rows are flushed before the counters go to stderr, so on a terminal the counters come
    // last.
    Out.flush();
    const TSearchCounters& counters = search.ReportedCounters();
    QStringList status = SearchStatusTexts(counters, Session.SizeUnit) << SearchResultsText(counters);
    // Checksums matter only when duplicates are compared by content. Malformed ones are reported
    // as a message if there are any, while the number of entries without a checksum joins the
    // status line even when it is 0.
    if (Request.Criteria.Duplicates && Request.Criteria.DuplicateKind == TDuplicateKind::Content) {
        if (search.Results.MalformedChecksums > 0)
            Session.AddMessage(FormatText(
                GetText(QStringLiteral("msgsChecksumBad")), { QString::number(search.Results.MalformedChecksums) }));
        status << FormatText(
            GetText(QStringLiteral("infoNoChecksum")), { QString::number(search.Results.WithoutChecksum) });
    }
    // The counters form one tab-separated line on stderr, which keeps the output in Out to entries
    // alone.
    std::fprintf(stderr, "%s\n", qUtf8Printable(status.join(u'\t')));
}
