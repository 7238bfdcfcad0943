// kx_cli_main.cpp: the kavorex-cli program body: arguments, a session per command, exit codes
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "cli/kx_cli_Catalogue.h"
#include "cli/kx_cli_Commands.h"
#include "cli/kx_cli_Console.h"
#include "cli/kx_cli_Exchange.h"
#include "cli/kx_cli_Mount.h"
#include "cli/kx_cli_Search.h"
#include "cli/kx_cli_Thumbnails.h"
#include "cli/kx_cli_Update.h"
#include "cli/kx_cli_Verify.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs one command per process: the command name picks an entry from a table, a parser built from
// that entry reads the remaining arguments, and the entry's function runs in a session created for
// it. Bad arguments are thrown as usage errors before that session exists wherever they can be
// found that early. Commands report failure by throwing, and main turns each kind of exception
// into a message and an exit code. A command that returns normally still yields ecProblems when
// the console view counted any problems.
enum TExitCode { ecSuccess = 0, ecFailure = 1, ecUsage = 2, ecProblems = 3 };

// Goes to stdout when help was asked for and to stderr after a usage error, so that piped output
// of a failed command holds no help text.
const char* const kUsage
    = "Usage:\n"
      "  kavorex-cli add LIBRARY SOURCE [--title T] [--category C] [--comments C]\n"
      "              [--location L] [--levels N] [--folders-only] [--folder-texts] [--file-texts]\n"
      "              [--checksums] [--thumbnails] [--cross-mounts]\n"
      "  kavorex-cli info LIBRARY\n"
      "  kavorex-cli list LIBRARY [--volume TITLE] [--tags]\n"
      "  kavorex-cli search LIBRARY [--name T] [--volume T] [--type T] [--category C] [--comments T]\n"
      "              [--location T] [--from DATE] [--to DATE] [--size =N|>N|<N[KB|MB]]\n"
      "              [--anywhere T] [--tag KEY=TEXT|KEY>N|KEY<N]... [--folders-only] [--match-case] [--tags]\n"
      "              [--duplicates | --duplicates=name|name-size|content]\n"
      "  kavorex-cli update LIBRARY VOLUME-TITLE SOURCE [--delete-missing] [--category C]\n"
      "              [--comments C] [--folder-texts] [--file-texts] [--checksums] [--thumbnails]\n"
      "              [--cross-mounts]\n"
      "  kavorex-cli verify LIBRARY VOLUME-TITLE SOURCE\n"
      "  kavorex-cli unique LIBRARY VOLUME-TITLE\n"
      "  kavorex-cli export LIBRARY FILE [--fields LIST] [--separator S] [--qualifier Q]\n"
      "              [--unit Bytes|KB|MB] [--kind library|volume --volume TITLE] [--preset csv]\n"
      "  kavorex-cli import LIBRARY FILE [--fields LIST] [--separator S] [--qualifier Q]\n"
      "  kavorex-cli publish LIBRARY URI [--volume TITLE]...\n"
      "  kavorex-cli pull URI LIBRARY [--volume TITLE]...\n"
      "  kavorex-cli remove URI --volume TITLE\n"
      "  kavorex-cli mount LIBRARY MOUNTPOINT [--volume TITLE]... [--foreground]\n"
      "              (the library is read once: changes to its file show after a new mount)\n"
      "  kavorex-cli thumbnail LIBRARY ENTRY-PATH FILE.png\n"
      "  kavorex-cli --version\n"
      "LIBRARY may also be a shared catalogue: postgresql://... or postgres://...\n"
      "Every command takes --config DIR (settings and data folder) and --help.\n"
      "Exit codes: 0 success, 1 failure, 2 bad usage, 3 done with problems;\n"
      "verify, as diff: 0 all the same, 1 something differs, 2 could not compare.\n";

// The line is encoded as UTF-8 whatever the locale, as the output stream in run() is.
void printErr(const QString& Line)
{
    std::fprintf(stderr, "kavorex-cli: %s\n", qUtf8Printable(Line));
}

// Runs a command in the session made for it; the parser holds its arguments.
using TCommandRun = std::function<void(TSession&, const QCommandLineParser&, QTextStream&, const TInterruptWatch&)>;

// One row of the command table. Positionals is an exact count, not a minimum, and Run is called
// only once it has matched, which is what lets the functions index positional arguments without
// checking.
struct TCommand
{
    const char* Name;
    int Positionals;
    QList<QCommandLineOption> Options;
    TCommandRun Run;
};

// Both are added to the parser of every command, so a command's own list must not use these names
// again.
const QCommandLineOption kConfig(QStringLiteral("config"), QString(), QStringLiteral("DIR"));
const QCommandLineOption kHelp(QStringLiteral("help"));

TAddOptions addOptions(const QCommandLineParser& Parser);

// The first positional argument whatever it means to the command: for pull and remove it is the
// URI, not a library.
QString library(const QCommandLineParser& Parser)
{
    return Parser.positionalArguments().at(0);
}

// Builds the table anew on each call. An entry's option list and the names its function asks the
// parser for must agree, because QCommandLineParser answers a query for an undeclared option with
// a warning and an unset or empty result.
QList<TCommand> commands()
{
    // A value name is what makes QCommandLineOption expect a value; flag() leaves it out and so
    // makes a plain switch. Descriptions stay empty because help comes from kUsage and not from
    // the parser.
    auto value = [](const char* Name, const char* ValueName) {
        return QCommandLineOption(QString::fromLatin1(Name), QString(), QString::fromLatin1(ValueName));
    };
    auto flag = [](const char* Name) { return QCommandLineOption(QString::fromLatin1(Name)); };
    return {
        { "add", 2,
            { value("title", "T"), value("category", "C"), value("comments", "C"), value("location", "L"),
                value("levels", "N"), flag("folders-only"), flag("folder-texts"), flag("file-texts"), flag("checksums"),
                flag("thumbnails"), flag("cross-mounts") },
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunAdd(S, addOptions(P), I);
            } },
        { "info", 1, {},
            [](TSession& S, const QCommandLineParser& P, QTextStream& Out, const TInterruptWatch& I) {
                RunInfo(S, library(P), Out, I);
            } },
        { "list", 1, { value("volume", "TITLE"), flag("tags") },
            [](TSession& S, const QCommandLineParser& P, QTextStream& Out, const TInterruptWatch& I) {
                RunList(S, library(P), P.value(QStringLiteral("volume")), P.isSet(QStringLiteral("tags")), Out, I);
            } },
        { "search", 1, SearchOptions(),
            [](TSession& S, const QCommandLineParser& P, QTextStream& Out, const TInterruptWatch& I) {
                RunSearch(S, library(P), SearchRequest(P), Out, I);
            } },
        { "update", 3,
            { flag("delete-missing"), value("category", "C"), value("comments", "C"), flag("folder-texts"),
                flag("file-texts"), flag("checksums"), flag("thumbnails"), flag("cross-mounts") },
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunUpdate(S, UpdateOptions(P), I);
            } },
        { "verify", 3, {},
            [](TSession& S, const QCommandLineParser& P, QTextStream& Out, const TInterruptWatch& I) {
                RunVerify(S, library(P), P.positionalArguments().at(1), P.positionalArguments().at(2), Out, I);
            } },
        { "unique", 2, {},
            [](TSession& S, const QCommandLineParser& P, QTextStream& Out, const TInterruptWatch& I) {
                RunUnique(S, library(P), P.positionalArguments().at(1), Out, I);
            } },
        { "export", 2, ExportCliOptions(),
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunExportCommand(S, P, I);
            } },
        { "publish", 2, { value("volume", "TITLE") },
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                // values() collects each --volume given, so the option may be repeated here and in
                // pull and mount. The commands that use value() see only the last one.
                RunPublish(S, library(P), P.positionalArguments().at(1), P.values(QStringLiteral("volume")), I);
            } },
        { "pull", 2, { value("volume", "TITLE") },
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunPull(S, library(P), P.positionalArguments().at(1), P.values(QStringLiteral("volume")), I);
            } },
        { "remove", 1, { value("volume", "TITLE") },
            [](TSession&, const QCommandLineParser& P, QTextStream&, const TInterruptWatch&) {
                // Uses neither the session nor the interrupt watch. run() has already refused a
                // call without --volume, so the title was at least given, though it may be empty.
                RunRemove(library(P), P.value(QStringLiteral("volume")));
            } },
        { "thumbnail", 3, {},
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunThumbnail(S, library(P), P.positionalArguments().at(1), P.positionalArguments().at(2), I);
            } },
        { "import", 2, ImportCliOptions(),
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunImportCommand(S, P, I);
            } },
        { "mount", 2, { value("volume", "TITLE"), flag("foreground") },
            [](TSession& S, const QCommandLineParser& P, QTextStream&, const TInterruptWatch& I) {
                RunMount(S,
                    { library(P), P.positionalArguments().at(1), P.values(QStringLiteral("volume")),
                        P.isSet(QStringLiteral("foreground")) },
                    I);
            } },
    };
}

// Reads the text as a decimal number that must fit 16 bits. Empty, negative or non-numeric text
// clears ok. The range test has to precede the cast: 65536 would otherwise wrap to 0 and silently
// mean a different depth.
quint16 levelsValue(const QString& Text)
{
    bool ok = false;
    const uint levels = Text.toUInt(&ok);
    if (!ok || levels > 0xFFFF)
        throw TUsageError { QStringLiteral("--levels takes a number from 0 to 65535") };
    return quint16(levels);
}

TAddOptions addOptions(const QCommandLineParser& Parser)
{
    TAddOptions options;
    options.Library = Parser.positionalArguments().at(0);
    options.Source = Parser.positionalArguments().at(1);
    // Kept apart from the title because value() returns an empty string both for a missing --title
    // and for one given as empty.
    options.TitleGiven = Parser.isSet(QStringLiteral("title"));
    options.Title = Parser.value(QStringLiteral("title"));
    options.Texts.Category = Parser.value(QStringLiteral("category"));
    options.Texts.Comments = Parser.value(QStringLiteral("comments"));
    options.Texts.Location = Parser.value(QStringLiteral("location"));
    // Asked only when given, since the empty value of a missing option would be refused by
    // levelsValue. Without it Levels keeps the default of TAddOptions.
    if (Parser.isSet(QStringLiteral("levels")))
        options.Levels = levelsValue(Parser.value(QStringLiteral("levels")));
    options.FoldersOnly = Parser.isSet(QStringLiteral("folders-only"));
    options.Texts.Folders = Parser.isSet(QStringLiteral("folder-texts"));
    options.Texts.Files = Parser.isSet(QStringLiteral("file-texts"));
    options.Checksums = Parser.isSet(QStringLiteral("checksums"));
    options.Thumbnails = Parser.isSet(QStringLiteral("thumbnails"));
    options.CrossMounts = Parser.isSet(QStringLiteral("cross-mounts"));
    return options;
}

// Settings and the data folder follow the XDG variables, read when they are used.
void pointConfigAt(const QString& Folder)
{
    // Made absolute so that the variables keep naming the same folder if the working directory
    // changes later. Settings and data share this one folder.
    const QByteArray path = QDir(Folder).absolutePath().toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", path);
    qputenv("XDG_DATA_HOME", path);
}

// Works in a fixed order: options that stand in place of a command, table lookup, parsing, help,
// argument count, configuration folder, early checks of values, and only then the session. Usage
// errors leave as TUsageError; whatever the command throws passes through to main.
int run(const QStringList& Arguments)
{
    // The first element is the program name, so a command needs at least two.
    if (Arguments.size() < 2)
        throw TUsageError { QStringLiteral("no command given") };
    const QString name = Arguments.at(1);
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
        std::fputs(kUsage, stdout);
        return ecSuccess;
    }
    if (name == QStringLiteral("--version")) {
        std::fputs("kavorex-cli " KX_VERSION "\n", stdout);
        return ecSuccess;
    }
    // Holds the table until the command has run, since the iterator found below points into it.
    const QList<TCommand> all = commands();
    const auto command
        = std::find_if(all.begin(), all.end(), [&](const TCommand& C) { return name == QLatin1String(C.Name); });
    if (command == all.end())
        throw TUsageError { QStringLiteral("unknown command: %1").arg(name) };

    QCommandLineParser parser;
    // Makes -title mean the same as --title; by default the parser would take it as a row of
    // one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(command->Options);
    parser.addOption(kConfig);
    parser.addOption(kHelp);
    // parse() skips the first element as the program name, so only the command name is cut out:
    // "kavorex-cli add LIB SRC" leaves LIB and SRC as the two positionals. Removing index 1 relies
    // on the split leaving the first two elements in place.
    QStringList rest = SplitDuplicatesArgument(Arguments);
    rest.removeAt(1);
    // parse() only reports an error, where process() would print its own text and exit, bypassing
    // the exit codes used here.
    if (!parser.parse(rest))
        throw TUsageError { parser.errorText() };
    // Tested before the argument count, so "add --help" works without a library or source.
    if (parser.isSet(kHelp)) {
        std::fputs(kUsage, stdout);
        return ecSuccess;
    }
    if (parser.positionalArguments().size() != command->Positionals)
        throw TUsageError { QStringLiteral("%1 takes %2 argument(s)").arg(name).arg(command->Positionals) };
    // Has to come before the session and LoadCliSettings, because the variables count from the
    // moment they are read.
    if (parser.isSet(kConfig))
        pointConfigAt(parser.value(kConfig));
    // The result is dropped; the call is made for what it throws. "--levels abc" thus ends as a
    // usage error without a session, and the command's own function builds the options again
    // later.
    if (name == QStringLiteral("add"))
        addOptions(parser); // usage errors before the session is built
    // Called for its exceptions too, with the request built a second time when the search runs.
    if (name == QStringLiteral("search"))
        SearchRequest(parser);
    if (name == QStringLiteral("remove") && !parser.isSet(QStringLiteral("volume")))
        throw TUsageError { QStringLiteral("remove takes --volume TITLE") };

    // The session is given the address of view, and the interrupt watch is built on the session,
    // so all three stay in this scope until the command has finished.
    TSession session;
    TConsoleView view;
    session.View = &view;
    TInterruptWatch interrupt(session);
    LoadCliSettings(session);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    command->Run(session, parser, out, interrupt);
    out.flush();
    // Problems do not stop a command; they only change the code of one that ran to its end from 0
    // to 3.
    return view.Problems() > 0 ? ecProblems : ecSuccess;
}

} // namespace

// The one place where exceptions become exit codes. The application object is created first
// because QCoreApplication::arguments() needs it.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavorex-cli"));
    try {
        return run(QCoreApplication::arguments());
    } catch (const TExitWith& e) {
        // An empty message means that the code says it all: verify ends this way with 0 or 1 after
        // printing its findings. Its code 2 arrives here as well, with a message but without the
        // usage text that ecUsage brings.
        if (!e.Message.isEmpty())
            printErr(e.Message);
        return e.Code;
    } catch (const TUsageError& e) {
        printErr(e.Message);
        std::fputs(kUsage, stderr);
        return ecUsage;
    } catch (const EKavorex& e) {
        printErr(e.Message());
        return ecFailure;
    } catch (const std::exception& e) {
        // what() gives plain bytes, read here in the local encoding.
        printErr(QString::fromLocal8Bit(e.what()));
        return ecFailure;
    }
}
