// kx_cli_Update.h: the update command of kavorex-cli
#pragma once
#include "model/kx_unit_ScanTexts.h"
#include <QString>

class QCommandLineParser;
class TInterruptWatch;
class TSession;

struct TUpdateOptions
{
    QString Library;
    QString VolumeTitle;
    QString Source;
    bool DeleteMissing = false;
    bool Checksums = false;
    bool Thumbnails = false;
    bool CrossMounts = false;
    TScanTexts Texts; // the category and comments, for the folders and files met as asked
};

/// The options of "update LIBRARY VOLUME-TITLE SOURCE" as parsed.
TUpdateOptions UpdateOptions(const QCommandLineParser& Parser);
/// Reads SOURCE again into the volume titled VolumeTitle and saves the library. Throws EKavorex
/// when the library, the volume or the source cannot be used, or on interruption; the library
/// file is then left as it was.
void RunUpdate(TSession& Session, const TUpdateOptions& Options, const TInterruptWatch& Interrupt);
