// kx_unit_SessionThumbnails.h: the session's thumbnail store follows its library through open and save
#pragma once
#include <QString>

class TSession;

/// After the library was opened from FileName: the store beside it. A library whose entries
/// refer to thumbnails but has no store (copied without it) still loads: one message says
/// the thumbnails are missing.
void OpenSessionThumbnails(TSession& Session, const QString& FileName);
/// After the library was saved to FileName: the store written beside it, keeping only what the
/// entries refer to. A failure is one message; the library file is saved either way.
void SaveSessionThumbnails(TSession& Session, const QString& FileName);
