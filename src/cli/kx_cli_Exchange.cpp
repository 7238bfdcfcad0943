// kx_cli_Exchange.cpp: export and import on the command line, over the dialogs' own core
#include "cli/kx_cli_Exchange.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "cli/kx_cli_Commands.h"
#include "cli/kx_cli_Console.h"
#include "exchange/kx_unit_Export.h"
#include "exchange/kx_unit_Import.h"
#include "exchange/kx_unit_TextFormat.h"
#include "model/kx_unit_LibFile.h"
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace {

// Builds an option that takes a value; ValueName is the placeholder for that value, and the
// description stays empty.
QCommandLineOption valueOption(const char* Name, const char* ValueName)
{
    return QCommandLineOption(QString::fromLatin1(Name), QString(), QString::fromLatin1(ValueName));
}

// Both ExportCliOptions and ImportCliOptions start from this list, so a change here reaches both
// commands.
QList<QCommandLineOption> lineOptions()
{
    return { valueOption("fields", "LIST"), valueOption("separator", "S"), valueOption("qualifier", "Q") };
}

// Default stands in only for an option that was not given. One given with an empty value yields
// that empty text, which lets separator() refuse it instead of falling back.
QString option(const QCommandLineParser& Parser, const char* Name, const QString& Default)
{
    const QString name = QString::fromLatin1(Name);
    return Parser.isSet(name) ? Parser.value(name) : Default;
}

// The named fields in the given order; unknown names are refused, so a typing error does not
// silently shift every column. The stored fields (Checksum, Tag:KEY) are taken beside Known.
QStringList chosenFields(const QCommandLineParser& Parser, const QStringList& Known)
{
    if (!Parser.isSet(QStringLiteral("fields")))
        return Known;
    QStringList fields;
    // Empty parts are dropped and blanks trimmed, so "Name,, Path" gives Name and Path. A name
    // given twice stays in the list twice.
    for (const QString& given : Parser.value(QStringLiteral("fields")).split(u',', Qt::SkipEmptyParts)) {
        const QString name = given.trimmed();
        if (!Known.contains(name) && StoredFieldKey(name).isEmpty())
            throw TUsageError { QStringLiteral("unknown field: %1 (fields: %2,Checksum,Tag:KEY)")
                                    .arg(name, Known.join(u',')) };
        fields << name;
    }
    return fields;
}

// The first of SeparatorNames() is the default. An empty text is refused before SeparatorText
// turns the argument into the separator to use.
QString separator(const QCommandLineParser& Parser)
{
    const QString text = option(Parser, "separator", SeparatorNames().front());
    if (text.isEmpty())
        throw TUsageError { QStringLiteral("--separator must not be empty") };
    return SeparatorText(text);
}

TExportOptions exportOptions(const QCommandLineParser& Parser)
{
    TExportOptions options;
    const QStringList checked = chosenFields(Parser, ExportFieldNames());
    for (const QString& name : checked)
        options.Fields.push_back({ name, true });
    // The fields not chosen follow the chosen ones, switched off, so Fields still names every
    // export field while the chosen ones keep the order given. With "--fields Path,Name" the list
    // starts Path on, Name on, and the rest are off. Checksum and Tag:KEY are in it only when
    // named.
    for (const QString& name : ExportFieldNames()) {
        if (!checked.contains(name))
            options.Fields.push_back({ name, false });
    }
    options.Separator = separator(Parser);
    options.Qualifier = QualifierText(option(Parser, "qualifier", QualifierNames().front()));
    const QStringList units { QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB") };
    // The position in units is the value itself: Bytes gives 0, KB 1 and MB 2, so reordering the
    // list would change the unit exported. The match is case-sensitive: "kb" gives -1 and is
    // refused below.
    options.SizeUnit = int(units.indexOf(option(Parser, "unit", units.front()), 0));
    if (options.SizeUnit < 0)
        throw TUsageError { QStringLiteral("--unit takes Bytes, KB or MB") };
    if (Parser.isSet(QStringLiteral("preset"))) {
        if (Parser.value(QStringLiteral("preset")) != u"csv")
            throw TUsageError { QStringLiteral("--preset takes csv") };
        // An option the preset decides is refused when given beside it, so the user's value is not
        // silently replaced. --fields is not among them and can be combined with the preset.
        for (const char* fixed : { "separator", "qualifier", "unit" }) {
            if (Parser.isSet(QString::fromLatin1(fixed)))
                throw TUsageError { QStringLiteral("--preset csv sets --%1 itself").arg(QString::fromLatin1(fixed)) };
        }
        SpreadsheetOptions(options);
    }
    return options;
}

// Needs the library to be open already, since titles are looked up in the session's tree. A
// library export hands over the tree, a volume export a list of nodes.
TExportSource exportSource(const TSession& Session, const QCommandLineParser& Parser)
{
    TExportSource source;
    const QString kind = option(Parser, "kind", QStringLiteral("library"));
    if (kind == u"library") {
        // Without this check, a --volume given without its --kind would be ignored and the whole
        // library exported.
        if (Parser.isSet(QStringLiteral("volume")))
            throw TUsageError { QStringLiteral("--volume belongs to --kind volume") };
        source.Tree = &Session.VolumeTree;
        return source;
    }
    if (kind != u"volume")
        throw TUsageError { QStringLiteral("--kind takes library or volume") };
    const QString title = Parser.value(QStringLiteral("volume"));
    const TLibTree& tree = Session.VolumeTree;
    source.Kind = TExportKind::Volume;
    // Only top-level nodes are looked at, and those without a folder are passed over. The loop
    // does not stop at the first match, so volumes that share a title are all exported.
    for (int i = 0; i < tree.TopCount(); ++i) {
        TLibNode* node = tree.Child(nullptr, i);
        if (node->Folder() && node->Folder()->Name == title)
            source.Nodes.push_back(node);
    }
    // The command line is well formed here and only the library lacks the volume, so this is a
    // failed command and not a TUsageError with the usage text.
    if (source.Nodes.empty())
        throw EKavorex(QStringLiteral("Volume not found: %1").arg(title));
    return source;
}

} // namespace

QList<QCommandLineOption> ExportCliOptions()
{
    return lineOptions()
        + QList<QCommandLineOption> { valueOption("unit", "U"), valueOption("kind", "K"),
              valueOption("volume", "TITLE"), valueOption("preset", "csv") };
}

QList<QCommandLineOption> ImportCliOptions()
{
    return lineOptions();
}

// Expects two positional arguments, the library and the target file; the caller has to make sure
// of that before the call. The options are read before the library is opened, so a wrong field or
// unit is reported without waiting for the load. A wrong --kind shows up only afterwards, as
// exportSource needs the loaded tree.
void RunExportCommand(TSession& Session, const QCommandLineParser& Parser, const TInterruptWatch& Interrupt)
{
    const QStringList arguments = Parser.positionalArguments();
    const TExportOptions options = exportOptions(Parser);
    OpenCliLibrary(Session, arguments.at(0), Interrupt);
    const TExportSource source = exportSource(Session, Parser);
    const QString target = QFileInfo(arguments.at(1)).absoluteFilePath();
    const bool exported = RunExport(Session, options, target, source);
    // The action is ended with its closing text in both cases, and only then does a failure throw;
    // throwing first would leave the action without its end.
    Session.EndAction(
        FormatText(GetText(QString::fromLatin1(exported ? "msgsExported" : "msgsExportFailed")), { target }));
    if (!exported)
        throw EKavorex(FormatText(GetText(QStringLiteral("msgsExportFailed")), { target }));
}

// Works on the library in memory and writes the file in the last step, so any error thrown before
// that leaves the library file as it was. Like the export, it expects two positional arguments.
void RunImportCommand(TSession& Session, const QCommandLineParser& Parser, const TInterruptWatch& Interrupt)
{
    const QStringList arguments = Parser.positionalArguments();
    TImportOptions options;
    options.Fields = chosenFields(Parser, ImportFieldNames());
    // "--fields Volume,Path" is refused here because Name is missing. The check comes before any
    // file is touched.
    for (const char* required : { "Volume", "Path", "Name" }) {
        if (!options.Fields.contains(QLatin1String(required)))
            throw TUsageError { QStringLiteral("--fields must name Volume, Path and Name") };
    }
    options.Separator = separator(Parser);
    options.Qualifier = QualifierText(option(Parser, "qualifier", QualifierNames().front()));
    const QString library = QFileInfo(arguments.at(0)).absoluteFilePath();
    // Done before the load and the import, so that a long import does not end in a library that
    // cannot be saved. A library that does not exist yet is not opened; the rows then go into the
    // library the session already holds.
    checkWritableLibrary(QFileInfo(library));
    if (QFileInfo::exists(library))
        OpenCliLibrary(Session, library, Interrupt);
    const QString source = QFileInfo(arguments.at(1)).absoluteFilePath();
    const TImportResult result = RunImport(*Session.Library, Session, options, source);
    // An interrupt counts as a failure even when the import reports success, so a partly imported
    // file is not saved.
    if (!result.Succeeded || Interrupt.Interrupted())
        throw EKavorex(FormatText(GetText(QStringLiteral("msgsImportFailed")), { source }));
    // Failed rows alone do not stop the command: they are counted on stderr and the rows that were
    // added are still saved.
    if (result.FailedRows > 0)
        std::fprintf(
            stderr, "kavorex-cli: %d row(s) of %s could not be imported\n", result.FailedRows, qUtf8Printable(source));
    // Sorting comes before saving so that the file gets the sorted order.
    if (Session.AlphaSort)
        Session.VolumeTree.Sort();
    SaveLibrary(*Session.Library, library, Session);
}
