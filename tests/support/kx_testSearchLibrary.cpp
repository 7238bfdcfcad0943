// kx_testSearchLibrary.cpp: a small library built in code in GlobalData's trees
#include "kx_testSearchLibrary.h"

// Fills the library and collection trees of GlobalData with a fixed set of volumes, folders,
// entries and collections for searches to run over. The constructor calls the static helpers in an
// order where a parent exists before its children, and keeps the resulting nodes in public
// members. Dates are built in UTC, so they do not shift with the time zone of the machine.
// GlobalData must exist before the constructor or a helper other than this one is called.
TDateTime TestDay(int Year, int Month, int Day, int Hour, int Minute)
{
    return FromQDateTime(QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute), Qt::UTC));
}

TLibNode* TTestSearchLibrary::Volume(const QString& Title, const QString& Location)
{
    auto root = std::make_unique<TLibFolder>();
    root->Name = Title;
    root->Location = Location;
    root->SourcePath = QStringLiteral("/media/") + Title + u'/';
    return AddFolderNode(GlobalData->Library->Tree, nullptr, std::move(root));
}

// A folder exists twice: as an entry in its parent's list, which carries the size, and as a tree
// node, which holds its own entries. Both get the same name and date. Parent must not be null,
// since its list is used at once.
TLibNode* TTestSearchLibrary::Folder(TLibNode* Parent, const QString& Name, TDateTime Date, qint64 EntrySize)
{
    auto entry = TLibFolderItem::NewFolder(Name, Date);
    entry->Size = EntrySize;
    AddEntrySize(Parent->Folder()->Add(std::move(entry)));
    auto folder = std::make_unique<TLibFolder>();
    folder->Name = Name;
    folder->Date = Date;
    return AddFolderNode(GlobalData->Library->Tree, Parent, std::move(folder));
}

TLibFolderItem* TTestSearchLibrary::File(
    TLibNode* Node, const QString& Name, qint64 Size, TDateTime Date, const QString& Category, const QString& Comments)
{
    TLibFolderItem* entry = Node->Folder()->Add(TLibFolderItem::NewFile(Name, Size, Date));
    entry->SetCategory(Category);
    entry->SetComments(Comments);
    AddEntrySize(entry);
    return entry;
}

// Walks the entries of the volume tree node by node and returns the first whose path is exactly
// equal, case included, or null.
TLibFolderItem* TTestSearchLibrary::Entry(const QString& LibraryPath)
{
    for (TLibNode* node : GlobalData->Library->Tree->Items())
        for (int i = 0; i < node->Folder()->Count(); ++i)
            if (EntryLibraryPath(node->Folder()->Items(i)) == LibraryPath)
                return node->Folder()->Items(i);
    return nullptr;
}

TTestSearchLibrary::TTestSearchLibrary()
{
    Cd1 = Volume(QStringLiteral("CD1"), QStringLiteral("Shelf A"));
    Music = Folder(Cd1, QStringLiteral("Music"), TestDay(2024, 5, 1, 10));
    Music->Folder()->Category = QStringLiteral("music");
    Music->Folder()->Comments = QStringLiteral("Rock collection\r\nsecond line");
    File(Music, QStringLiteral("a.mp3"), 2048, TestDay(2024, 1, 1));
    // With a.mp3 at 2048 bytes and this one at 2049, the two sizes lie on either side of the 2 KB
    // border.
    File(Music, QStringLiteral("b.mp3"), 2049, TestDay(2024, 1, 1), QStringLiteral("Music, old"),
        QStringLiteral("Rock"));
    File(Music, QStringLiteral("d.ogg"), 1, 0, QStringLiteral("Rock Classics"), QStringLiteral("none"));
    File(Music, QStringLiteral("e.ogg"), 1, 0, QStringLiteral("Rock"), QStringLiteral("x"));
    File(Music, QStringLiteral("rocky.ogg"), 1, 0, QStringLiteral("Rock Classics"), QStringLiteral("none"));
    Pack = Folder(Cd1, QStringLiteral("pack.zip"), TestDay(2024, 5, 2, 23, 59), 5000);
    File(Pack, QStringLiteral("inner.txt"), 300, TestDay(2024, 4, 30, 12));
    File(Cd1, QStringLiteral("xAbY.txt"), 10, TestDay(2024, 5, 3));
    // The asterisk is part of the name itself, so a search can be tried on a name holding a
    // wildcard character.
    File(Cd1, QStringLiteral("odd*.txt"), 1);
    File(Cd1, QStringLiteral("old.zip.bak"), 100);
    File(Cd1, QStringLiteral("raw.zip"), 2048);

    Backup = Volume(QStringLiteral("Backup"), QStringLiteral("Cellar"));
    // Differs from a.mp3 in CD1 and a.Mp3 in sub by letter case alone.
    File(Backup, QStringLiteral("A.MP3"), 4096, TestDay(2023, 6, 1));
    File(Backup, QStringLiteral("music"), 7);
    Sub = Folder(Backup, QStringLiteral("sub"));
    File(Sub, QStringLiteral("a.Mp3"), 512);

    TLibTree* col = GlobalData->Library->ColTree;
    auto favourites = std::make_unique<TLibColItem>(QStringLiteral("Favourites"));
    favourites->Url = QStringLiteral("http://example.org/Rock");
    favourites->Memo = QStringLiteral("best of");
    Favourites = col->Add(nullptr, QStringLiteral("Favourites"), std::move(favourites));
    auto notes = std::make_unique<TLibColItem>(QStringLiteral("Notes"));
    notes->Memo = QStringLiteral("Rock list");
    Notes = col->Add(Favourites, QStringLiteral("Notes"), std::move(notes));
    auto link = std::make_unique<TLibColItem>(QStringLiteral("Backup"));
    link->Kind = 0;
    // The link points at the folder of the Backup volume, so that volume has to be built first.
    link->LinkFolder(Backup->Folder());
    BackupLink = col->Add(nullptr, QStringLiteral("Backup"), std::move(link));
}
