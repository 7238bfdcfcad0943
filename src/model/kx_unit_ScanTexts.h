// kx_unit_ScanTexts.h: the texts a user gives the volumes and folders an add or update makes
#pragma once
#include <QString>

/// The category, comments and location typed in the add or update dialog (or given to the
/// command line), and which kinds of entry take them.
struct TScanTexts
{
    QString Category;
    QString Comments;
    QString Location; // of a new volume
    bool Folders = false; // folder entries and folders below the volume take the texts
    bool Files = false; // file entries take the texts
};
