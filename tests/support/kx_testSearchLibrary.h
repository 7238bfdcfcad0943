// kx_testSearchLibrary.h: a small library built in code in GlobalData's trees, for the search tests
#pragma once
#include "app/kx_unit_Session.h"
#include <QString>

// Dates of the fixture: 1 to 3 May 2024 at various times of day.
TDateTime TestDay(int Year, int Month, int Day, int Hour = 0, int Minute = 0);

// Builds, in GlobalData's library:
//   CD1 (location "Shelf A")
//     Music/ (folder category "music", comments "Rock collection" CR LF "second line"), dated 1 May 10:00
//       a.mp3 2048 B; b.mp3 2049 B category "Music, old" comments "Rock"; d.ogg category
//       "Rock Classics" comments "none"; e.ogg category "Rock" comments "x"; rocky.ogg category
//       "Rock Classics" comments "none"
//     pack.zip (archive entry, 5000 B, 2 May 23:59) with the member inner.txt 300 B (30 Apr)
//     xAbY.txt 10 B (3 May 00:00); odd*.txt 1 B; old.zip.bak 100 B; raw.zip 2048 B (a file)
//   Backup (location "Cellar"), linked in the collections tree
//     A.MP3 4096 B; music 7 B (a file); sub/ with a.Mp3 512 B
// and the collections: Favourites (URL http://example.org/Rock, memo "best of") with the child
// memo item "Notes" (memo "Rock list"), and the link "Backup" to the volume Backup.
struct TTestSearchLibrary
{
    TTestSearchLibrary();
    TLibNode* Cd1 = nullptr;
    TLibNode* Music = nullptr;
    TLibNode* Pack = nullptr;
    TLibNode* Backup = nullptr;
    TLibNode* Sub = nullptr;
    TLibNode* Favourites = nullptr;
    TLibNode* Notes = nullptr;
    TLibNode* BackupLink = nullptr;

    static TLibNode* Volume(const QString& Title, const QString& Location);
    static TLibNode* Folder(TLibNode* Parent, const QString& Name, TDateTime Date = 0, qint64 EntrySize = 0);
    static TLibFolderItem* File(TLibNode* Node, const QString& Name, qint64 Size, TDateTime Date = 0,
        const QString& Category = QString(), const QString& Comments = QString());
    static TLibFolderItem* Entry(const QString& LibraryPath); // the entry with this EntryLibraryPath
};
