// tst_kx_unit_LibClasses.cpp: paths, look-ups, sizes, counts and collection links of the library
#include "model/kx_unit_LibClasses.h"
#include <QTest>

namespace {

// A library as the scan builds it: folder nodes with a matching folder entry in the parent.
class TLibrary
{
public:
    // Declared before Lib, which is given the addresses of both trees. Destruction runs backwards:
    // Lib goes first, then the collection tree with its links, then the folders they point to.
    TLibTree Tree;
    TLibTree ColTree;
    TLibObj Lib { &Tree, &ColTree, QStringLiteral("Kavorex 2.3") };

    // A null parent makes the node a volume root. Its name starts library paths and its SourcePath
    // starts real paths, so the two can differ freely.
    TLibNode* Volume(const QString& Title, const QString& Source = QStringLiteral("/media/cd/"))
    {
        auto root = std::make_unique<TLibFolder>();
        root->Name = Title;
        root->SourcePath = Source;
        return AddFolderNode(&Tree, nullptr, std::move(root));
    }
    // Writes the folder twice, as an entry in the parent's list and as a node below the parent.
    // Both carry the same name, which is how an entry finds its node. Use a name the parent
    // doesn't hold yet, in any case of letters, because Add returns null for a duplicate and that
    // result is passed straight on.
    TLibNode* Folder(TLibNode* Parent, const QString& Name, qint64 EntrySize = 0)
    {
        auto entry = TLibFolderItem::NewFolder(Name, 0);
        entry->Size = EntrySize;
        AddEntrySize(Parent->Folder()->Add(std::move(entry)));
        auto folder = std::make_unique<TLibFolder>();
        folder->Name = Name;
        return AddFolderNode(&Tree, Parent, std::move(folder));
    }
    // Add stores the entry and AddEntrySize then carries its size up to the folders above. A test
    // that calls Add directly leaves those totals untouched.
    TLibFolderItem* File(TLibNode* Node, const QString& Name, qint64 Size)
    {
        TLibFolderItem* entry = Node->Folder()->Add(TLibFolderItem::NewFile(Name, Size, 0));
        AddEntrySize(entry);
        return entry;
    }
    // An entry takes precedence over the folder, so callers linking a file pass null for the
    // folder. The collection tree takes ownership of the item.
    TLibNode* Link(TLibFolder* Folder, TLibFolderItem* Entry = nullptr)
    {
        auto item = std::make_unique<TLibColItem>(QStringLiteral("link"));
        if (Entry)
            item->LinkItem(Entry);
        else
            item->LinkFolder(Folder);
        return ColTree.Add(nullptr, QStringLiteral("link"), std::move(item));
    }
};

} // namespace

// The trees live inside the test functions, so no state passes from one test to the next. Most
// tests build a small library with TLibrary, change it and then check what must follow elsewhere:
// sizes in the folders above, links in the collection tree, or cursors in the library object.
class TestLibClasses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paths_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("libraryPath");
        QTest::addColumn<QString>("realPath");
        QTest::addColumn<QString>("displayPath");
        QTest::newRow("drive-like title") << "D:" << QStringList() << "D:\\"
                                          << "/media/cd/"
                                          << "[D:]\\";
        // The backslash that ends this title already serves as the separator and isn't doubled in
        // the library path. The display path closes its bracket around the whole title and adds a
        // separator of its own.
        QTest::newRow("title ending in its only backslash") << "D:\\" << QStringList() << "D:\\"
                                                            << "/media/cd/"
                                                            << "[D:\\]\\";
        // With another backslash inside the title, the ending one no longer counts as the
        // separator, so the library path gets a second one.
        QTest::newRow("title with two backslashes") << "C:\\MUSIC\\" << QStringList() << "C:\\MUSIC\\\\"
                                                    << "/media/cd/"
                                                    << "[C:\\MUSIC\\]\\";
        // The real path starts at the volume's source and leaves the title out; the other two
        // start with the title and join with backslashes.
        QTest::newRow("nested folders") << "CD1" << QStringList({ "Data", "sub" }) << "CD1\\Data\\sub\\"
                                        << "/media/cd/Data/sub/"
                                        << "[CD1]\\Data\\sub\\";
    }
    void paths()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, folders);
        TLibrary l;
        TLibNode* node = l.Volume(title);
        for (const QString& name : folders)
            node = l.Folder(node, name);
        QFETCH(QString, libraryPath);
        QFETCH(QString, realPath);
        QFETCH(QString, displayPath);
        QCOMPARE(LibraryPath(node->Folder()), libraryPath);
        QCOMPARE(RealPath(node->Folder()), realPath);
        QCOMPARE(DisplayPath(node->Folder()), displayPath);
        TLibFolderItem* file = l.File(node, "a.txt", 1);
        // Folder paths end in their separator, so the entry's name is simply appended.
        QCOMPARE(EntryLibraryPath(file), libraryPath + "a.txt");
        QCOMPARE(EntryRealPath(file), realPath + "a.txt");
        // One look-up accepts both forms, the real path with slashes and the library path with
        // backslashes.
        QCOMPARE(FindFolderNode(l.Tree.FirstNode(), realPath), node);
        QCOMPARE(FindFolderNode(l.Tree.FirstNode(), libraryPath), node);
        QCOMPARE(EntryVolume(file), l.Tree.FirstNode()->Folder());
    }

    void namesFromPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("name");
        QTest::newRow("real folder") << "/home/u/Music/" << QChar('/') << "Music";
        QTest::newRow("library folder") << "CD\\Sub\\" << QChar('\\') << "Sub";
        // Nothing is left once the trailing separator is taken off, so the name is empty.
        QTest::newRow("file system root") << "/" << QChar('/') << "";
        // Only the separator passed in splits the path; a backslash is an ordinary character in a
        // real name.
        QTest::newRow("backslash in a real name") << "/a/b\\c" << QChar('/') << "b\\c";
        QTest::newRow("bare name") << "name" << QChar('\\') << "name";
    }
    void namesFromPaths()
    {
        QFETCH(QString, path);
        QFETCH(QChar, separator);
        QFETCH(QString, name);
        QCOMPARE(TLibFolder(path, separator).Name, name);
        QCOMPARE(TLibFolderItem::NewFolder(path, 0, separator)->Name(), name);
    }

    void entryTypeText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper case") << "Song.MP3" << false << "mp3";
        QTest::newRow("two dots") << "a.tar.gz" << false << "gz";
        QTest::newRow("none") << "README" << false << "";
        // A leading dot counts like any other, so the rest of the name becomes the type.
        QTest::newRow("dot file") << ".bashrc" << false << "bashrc";
        // The dot stands before the last separator and belongs to the folder part, so it gives no
        // type. The next row expects the same with a slash.
        QTest::newRow("dot in inner folder") << "dir.d\\file" << false << "";
        QTest::newRow("dot in inner real folder") << "dir.d/file" << false << "";
        QTest::newRow("folder then extension") << "dir.d\\file.Txt" << false << "txt";
        QTest::newRow("ends in a dot") << "file." << false << "";
        // A folder entry has no type even when its name ends like an archive's.
        QTest::newRow("archive entry") << "x.zip" << true << "";
    }
    void entryTypeText()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        TLibFolderItem entry;
        entry.SetName(name);
        entry.IsFolder = isFolder;
        QTEST(EntryTypeText(&entry), "type");
    }

    void entriesFindTheirOwnFolderNode()
    {
        TLibrary l;
        TLibNode* root = l.Volume("V");
        // "Data" comes first among the children; the entry "data" must still find "data".
        auto upperFolder = std::make_unique<TLibFolder>();
        // Added as a node alone, with no entry in the root. An entry "Data" would make the root
        // refuse "data", since names in a folder are compared without regard to case.
        upperFolder->Name = "Data";
        TLibNode* upper = AddFolderNode(&l.Tree, root, std::move(upperFolder));
        TLibNode* lower = l.Folder(root, "data");
        // Find ignores case and returns the entry "data"; going from that entry to its node must
        // respect case, or the earlier sibling "Data" would be taken.
        TLibFolderItem* entry = root->Folder()->Find(u"DATA");
        QCOMPARE(EntryNode(entry), lower);
        QCOMPARE(EntryFolder(entry), lower->Folder());

        // For a file, folder and node are those that contain it; for a folder entry, as above,
        // they are the folder it stands for.
        TLibFolderItem* file = l.File(upper, "f", 1);
        QCOMPARE(EntryFolder(file), upper->Folder());
        QCOMPARE(EntryNode(file), upper);
        auto loose = std::make_unique<TLibFolderItem>();
        // An entry without a parent has no place in the library, so the look-ups return null and
        // its path is empty.
        QVERIFY(!EntryFolder(loose.get()) && !EntryNode(loose.get()) && !EntryVolume(loose.get()));
        QCOMPARE(EntryLibraryPath(loose.get()), QString());
        QCOMPARE(RootNode(upper), root);
        QCOMPARE(RootFolder(upper->Folder()), root->Folder());
        QVERIFY(IsVolumeRoot(root->Folder()) && !IsVolumeRoot(upper->Folder()));
        QCOMPARE(upper->Folder()->IsSubfolder, 1);
    }

    void findFolderNodeTakesFirstInPreOrder()
    {
        TLibrary l;
        // Both volumes share the source "/m/", so "/m/a/" names a folder in each and the start
        // node decides which one is found.
        TLibNode* v1 = l.Volume("V1", "/m/");
        TLibNode* a = l.Folder(v1, "a");
        TLibNode* ab = l.Folder(a, "b");
        TLibNode* v2 = l.Volume("V2", "/m/");
        TLibNode* a2 = l.Folder(v2, "a");
        QCOMPARE(FindFolderNode(v1, "/m/a/b/"), ab);
        QCOMPARE(FindFolderNode(v1, "V1\\a\\"), a);
        QCOMPARE(FindFolderNode(v2, "/m/a/"), a2);
        QCOMPARE(FindFolderNode(a, "/m/"), nullptr); // only the start node and its subtree
        QCOMPARE(FindFolderNode(v1, "/m/a/b"), nullptr); // exact, with the trailing slash
        QCOMPARE(FindFolderNode(v1, "/M/a/"), nullptr); // case-sensitive
        // This look-up covers the whole tree: "a" exists in both volumes and the first one wins,
        // while "V2" is reached past all of V1.
        QCOMPARE(FindNodeByText(&l.Tree, "a"), a);
        QCOMPARE(FindNodeByText(&l.Tree, "V2"), v2);
        QCOMPARE(FindNodeByText(&l.Tree, "A"), nullptr);
    }

    void sizesFollowAddAndDestroy()
    {
        TLibrary l;
        TLibNode* root = l.Volume("V");
        TLibNode* sub = l.Folder(root, "sub");
        TLibNode* deep = l.Folder(sub, "deep");
        // Powers of ten show in each total which files it holds: 1110 is s, d and d2 without r.
        l.File(root, "r", 1);
        l.File(sub, "s", 10);
        l.File(deep, "d", 100);
        TLibFolderItem* d2 = l.File(deep, "d2", 1000);
        // Every folder holds the total of all below it.
        QCOMPARE(root->Folder()->Size, 1111);
        QCOMPARE(sub->Folder()->Size, 1110);
        QCOMPARE(deep->Folder()->Size, 1100);
        // The plain sum of the entries is 10, since the entry for "deep" was made with size 0. The
        // display size takes the 1100 of its folder instead and reaches 1110.
        QCOMPARE(FolderEntriesSize(sub->Folder()), 10);
        QCOMPARE(FolderDisplaySize(sub->Folder()), 1110); // the subfolder entry counts its folder
        QCOMPARE(FolderDisplaySize(root->Folder()), 1111);

        // Deleting the entry takes its 1000 off the folder and both folders above it.
        deep->Folder()->Delete(d2);
        QCOMPARE(deep->Folder()->Size, 100);
        QCOMPARE(sub->Folder()->Size, 110);
        QCOMPARE(root->Folder()->Size, 111);

        // Taken out, the entry takes its size along; destroyed later, it subtracts nothing more.
        std::unique_ptr<TLibFolderItem> s = sub->Folder()->Extract(sub->Folder()->Find(u"s"));
        QCOMPARE(sub->Folder()->Size, 100);
        QCOMPARE(root->Folder()->Size, 101);
        s.reset();
        QCOMPARE(root->Folder()->Size, 101);

        // Deleting a node takes its remaining 100 off the folders above: sub falls from 100 to 0
        // and root from 101 to 1, the size of "r".
        deep->Delete();
        QCOMPARE(sub->Folder()->Size, 0);
        QCOMPARE(root->Folder()->Size, 1);
    }

    void displaySizeOfSubfolderEntryWithoutNode()
    {
        TLibrary l;
        TLibNode* root = l.Volume("V");
        TLibNode* sub = l.Folder(root, "sub");
        l.File(sub, "f", 5);
        // No node stands behind this entry, so there is no folder total to add and the display
        // size stays at the file's 5.
        sub->Folder()->Add(TLibFolderItem::NewFolder("cut", 0)); // below the level limit
        QCOMPARE(FolderDisplaySize(sub->Folder()), 5);
    }

    void recount_data()
    {
        QTest::addColumn<bool>("withArchive");
        // In the order volumes, folders, files, total size, as the list at the end of the test is
        // built.
        QTest::addColumn<QList<qint64>>("counts");
        QTest::newRow("empty library") << false << QList<qint64>({ 0, 0, 0, 0 });
        // The members are files, but the total holds the archive's 5000 bytes on the disk.
        QTest::newRow("volume with one archive") << true << QList<qint64>({ 1, 1, 3, 5000 });
    }
    void recount()
    {
        QFETCH(bool, withArchive);
        QFETCH(QList<qint64>, counts);
        TLibrary l;
        if (withArchive) {
            // The archive's own entry carries the 5000 bytes and AddEntrySize books them. The
            // members go in through Add alone, so they raise the file count to 3 but their 1 + 2 +
            // 4 bytes stay out of the total.
            TLibNode* archive = l.Folder(l.Volume("V"), "pack.ZIP", 5000);
            QVERIFY(IsArchiveFolder(archive->Folder()));
            for (qint64 size : { 1, 2, 4 }) // archive members add nothing to the folder sizes
                archive->Folder()->Add(TLibFolderItem::NewFile(QString::number(size), size, 0));
        }
        // The counts are stale until Recount runs; reading them earlier would give no usable
        // figures.
        QVERIFY(!l.Lib.CountsValid);
        l.Lib.Recount();
        QVERIFY(l.Lib.CountsValid);
        QCOMPARE(QList<qint64>({ l.Lib.VolumeCount, l.Lib.FolderCount, l.Lib.FileCount, l.Lib.TotalSize }), counts);
    }

    void applyFolderTexts_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QStringList>("categories"); // entry in root, sub folder, entry in sub, cut entry
        QTest::newRow("fill empty only") << false << QStringList({ "own", "Cat", "Cat", "Cat" });
        QTest::newRow("overwrite") << true << QStringList({ "Cat", "Cat", "Cat", "Cat" });
    }
    void applyFolderTexts()
    {
        QFETCH(bool, overwrite);
        TLibrary l;
        TLibNode* root = l.Volume("V");
        TLibNode* sub = l.Folder(root, "sub");
        TLibFolderItem* own = l.File(root, "own", 1);
        // Set before the texts are applied, so this entry tells the two modes apart: it keeps
        // "own" when filling and becomes "Cat" when overwriting.
        own->SetCategory(QStringLiteral("own"));
        TLibFolderItem* inSub = l.File(sub, "x", 1);
        // A folder entry without a node must get the text as well, though there is no folder below
        // it to descend into.
        TLibFolderItem* cut = sub->Folder()->Add(TLibFolderItem::NewFolder("cut", 0));
        root->Folder()->Category = "Cat";
        root->Folder()->Comments = "Note";
        ApplyFolderTexts(root->Folder(), overwrite);
        QTEST(QStringList({ own->Category(), sub->Folder()->Category, inSub->Category(), cut->Category() }),
            "categories");
        QCOMPARE(inSub->Comments(), QString("Note"));
    }

    // Every collection node linking to a folder or entry goes when its target goes.
    void linksNeverOutliveTheirTarget()
    {
        TLibrary l;
        TLibNode* root = l.Volume("V");
        TLibNode* sub = l.Folder(root, "sub");
        TLibFolderItem* file = l.File(sub, "f", 1);
        TLibNode* first = l.Link(sub->Folder());
        TLibNode* second = l.Link(sub->Folder());
        TLibNode* toFile = l.Link(nullptr, file);
        TLibNode* toRoot = l.Link(root->Folder());
        // A plain node below a link. It must go with its parent, or the count of 1 further down
        // would fail.
        l.ColTree.Add(first, "child of a link");
        // With several links to one folder, the latest made is the one returned. Once it is
        // deleted, the one before takes its place.
        QCOMPARE(sub->Folder()->CollectionNode(), second);
        // A link to a file also reports the folder that holds the file.
        QCOMPARE(toFile->ColItem()->LinkedFolder(), sub->Folder());
        QCOMPARE(file->CollectionNode(), toFile);

        second->Delete();
        QCOMPARE(sub->Folder()->CollectionNode(), first);
        l.Link(sub->Folder());
        l.Link(sub->Folder());
        // Takes six collection nodes down to one: three links to the folder, the child of the
        // first, and the link to the file inside it all go. Only the link to the root remains.
        sub->Delete();
        QCOMPARE(l.ColTree.Count(), 1);
        QCOMPARE(l.ColTree.FirstNode(), toRoot);

        // An item that is linked but not in a tree is cleared instead.
        TLibColItem loose;
        // The item lives on the stack and no tree owns it, so deleting it would be an error; its
        // pointer has to be reset to null instead.
        loose.LinkFolder(root->Folder());
        l.Tree.Clear();
        QCOMPARE(l.ColTree.Count(), 0);
        QVERIFY(!loose.LinkedFolder());
    }

    void linkItemGoneFirstLeavesTargetClean()
    {
        TLibrary l;
        TLibNode* root = l.Volume("V");
        l.Link(root->Folder());
        // The reverse order of the test above: the links die first and must take themselves off
        // the folder's list, because deleting the folder walks to whatever is still listed there.
        l.ColTree.Clear();
        QVERIFY(root->Folder()->Links().empty());
        QVERIFY(!root->Folder()->CollectionNode());
        root->Delete(); // must not touch the destroyed item
        QCOMPARE(l.Tree.Count(), 0);
    }

    void scanCursorsLeaveWithTheirNodes()
    {
        TLibrary l;
        TLibNode* v1 = l.Volume("V1");
        TLibNode* v2 = l.Volume("V2");
        l.Lib.VolumeNode = v1;
        // The cursor points to a child of V1, so it has to be cleared although only its parent is
        // deleted. The archive cursor in V2 must survive that.
        l.Lib.FolderNode = l.Folder(v1, "a");
        l.Lib.ArchiveNode = l.Folder(v2, "b.rar");
        v1->Delete();
        QVERIFY(!l.Lib.VolumeNode && !l.Lib.FolderNode);
        QVERIFY(l.Lib.ArchiveNode);
        // Clearing inside an update block must still reset the cursor, not leave it on a destroyed
        // node.
        l.Tree.BeginUpdate();
        l.Tree.Clear();
        l.Tree.EndUpdate();
        QVERIFY(!l.Lib.ArchiveNode);
    }

    void libraryMayOutliveItsTrees()
    {
        // Held by pointer so that the tree can be destroyed before the library object, the
        // opposite of the order in TLibrary. The collection tree may be null.
        auto tree = std::make_unique<TLibTree>();
        TLibObj lib(tree.get(), nullptr, "Kavorex 2.3");
        lib.VolumeNode = tree->Add(nullptr, "v");
        tree.reset();
        QVERIFY(!lib.Tree && !lib.VolumeNode);
        // Recounting without a tree must be harmless and give zero.
        lib.Recount();
        QCOMPARE(lib.VolumeCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestLibClasses)
#include "tst_kx_unit_LibClasses.moc"
