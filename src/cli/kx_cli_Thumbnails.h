// kx_cli_Thumbnails.h: thumbnails for kavorex-cli: the store of add and update, and the thumbnail command
#pragma once
#include <QString>

class TInterruptWatch;
class TSession;
class TThumbStore;

/// Opens the store beside an existing library, so new thumbnails join those it holds.
void OpenCliThumbnails(TThumbStore& Store, const QString& LibraryFile);
/// Writes the store beside the saved library, keeping only what its entries refer to; throws
/// EKavorex when it cannot be written.
void SaveCliThumbnails(TSession& Session, TThumbStore& Store, const QString& LibraryFile);
/// "thumbnail LIBRARY ENTRY-PATH FILE.png": the stored thumbnail of the entry (its library path
/// as list prints it) as PNG. Throws EKavorex when the entry, its thumbnail or the file fails.
void RunThumbnail(TSession& Session, const QString& Library, const QString& EntryPath, const QString& PngFile,
    const TInterruptWatch& Interrupt);
