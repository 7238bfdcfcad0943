// kx_cli_Verify.h: kavorex-cli verify and unique: a volume against its medium, and what only it holds
#pragma once
#include <QString>

class QTextStream;
class TInterruptWatch;
class TSession;

/// Ends the program with Code once the command's output is written (verify: 1 when anything
/// differs); a non-empty Message is printed as the failure line.
struct TExitWith
{
    int Code;
    QString Message;
};

/// Walks Source and prints one line per finding, kind and path separated by a tab; the
/// library is not changed. Ends with TExitWith as diff does: 0 when all is the same, 1 when
/// anything differs, 2 when it could not compare (no such volume or source, an unreadable
/// library, an interrupt).
void RunVerify(TSession& Session, const QString& Library, const QString& VolumeTitle, const QString& Source,
    QTextStream& Out, const TInterruptWatch& Interrupt);
/// Prints the files of the volume that no other volume holds, each after how it was judged
/// ("checksum" or "name-size"), and their count and size on stderr.
void RunUnique(TSession& Session, const QString& Library, const QString& VolumeTitle, QTextStream& Out,
    const TInterruptWatch& Interrupt);
