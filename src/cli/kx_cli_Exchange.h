// kx_cli_Exchange.h: the export and import commands of kavorex-cli
#pragma once
#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class TInterruptWatch;
class TSession;

QList<QCommandLineOption> ExportCliOptions();
QList<QCommandLineOption> ImportCliOptions();

/// export LIBRARY FILE: writes the chosen fields of the library's (or one volume's) entries.
void RunExportCommand(TSession& Session, const QCommandLineParser& Parser, const TInterruptWatch& Interrupt);
/// import LIBRARY FILE: adds the file's volumes to the library (made when missing) and saves it
/// when the import ran to its end; rows that could not be added are counted on stderr.
void RunImportCommand(TSession& Session, const QCommandLineParser& Parser, const TInterruptWatch& Interrupt);
