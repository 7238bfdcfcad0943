// tst_kx_unit_MountTree.cpp: the tree a mount shows: safe names, attributes, where content lies
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "kx_testSearchLibrary.h"
#include "model/kx_unit_TagClasses.h"
#include "mount/kx_unit_MountTree.h"
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QTest>

namespace {

// Names come back in child index order, which lets tests compare whole lists and so check the
// order of the children as well as their names.
QList<QByteArray> listing(const TMountTree& Tree, quint64 Folder)
{
    QList<QByteArray> names;
    for (int i = 0; i < Tree.ChildCount(Folder); ++i)
        names << Tree.Name(Tree.Child(Folder, i));
    return names;
}

// The map sorts by attribute name, so comparisons do not depend on the order in which the tree
// lists attributes. A name listed twice would keep only its last value.
QMap<QByteArray, QByteArray> attributes(const TMountTree& Tree, quint64 Node)
{
    QMap<QByteArray, QByteArray> map;
    for (const auto& [name, value] : Tree.Attributes(Node))
        map.insert(name, value);
    return map;
}

} // namespace

// Each test fills the session's library first and then builds a TMountTree from it, checking
// names, nodes and contents through that tree. The second constructor argument picks volumes by
// title, and an empty list takes them all. Nodes are plain numbers starting from kRoot, and Lookup
// answers 0 when a folder shows no such name.
class TestMountTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and cleanup after it, even when a check in the
    // test has failed.
    void init();
    void cleanup();
    void namesLinuxCannotHoldAreShownSafely();
    void repeatedAndPathLikeVolumeTitles();
    void folderNodesWithoutEntryAreShown();
    void attributesCarryTextsTagsAndChecksum();
    void contentLeadsOnlyToTheFileItself();
    void unknownVolumeIsAnError();

private:
    std::unique_ptr<TSession> m_session;
};

void TestMountTree::init()
{
    // The library helpers take no session argument, yet their volumes turn up in this session's
    // library, so the session must exist before a test adds its first volume.
    m_session = std::make_unique<TSession>();
}

void TestMountTree::cleanup()
{
    // Dropped here and not left to the next init, which would build the new session while the old
    // one is still alive.
    m_session.reset();
}

// Each name of a folder appears once, resolves back to its entry, and none is "/", "", "." or "..".
void TestMountTree::namesLinuxCannotHoldAreShownSafely()
{
    TLibNode* volume = TTestSearchLibrary::Volume(QStringLiteral("V"), QString());
    // U+2215, the division slash, looks like "/" but is an ordinary character in a Linux file
    // name. The tree shows it wherever a stored name holds "/".
    const QString division = QString(QChar(0x2215));
    const QString longName = QString(200, QChar(0xe9)); // 400 bytes in UTF-8
    // The second name is what the first one turns into when shown, so the two collide and one of
    // them needs a suffix.
    for (const QString& name : { QStringLiteral("a/b"), QStringLiteral("a") + division + QStringLiteral("b"),
             QString(), QStringLiteral("."), QStringLiteral(".."), longName, QStringLiteral("readme.txt") })
        QVERIFY(TTestSearchLibrary::File(volume, name, 1));
    TLibNode* odd = TTestSearchLibrary::Folder(volume, QStringLiteral("../up"));
    TTestSearchLibrary::File(odd, QStringLiteral("inner.txt"), 7);

    const TMountTree tree(*m_session->Library->Tree, {}, 0);
    QCOMPARE(tree.ChildCount(TMountTree::kRoot), 1);
    const quint64 root = tree.Lookup(TMountTree::kRoot, u"V");
    QVERIFY(root);
    const QList<QByteArray> names = listing(tree, root);
    // Seven files and one folder. Entries with an empty or dotted name are renamed, not dropped.
    QCOMPARE(names.size(), 8);
    QCOMPARE(QSet<QByteArray>(names.begin(), names.end()).size(), names.size());
    for (const QByteArray& name : names) {
        // 255 is the Linux limit for one name, counted in bytes and not in characters.
        QVERIFY2(!name.isEmpty() && name != "." && name != ".." && !name.contains('/') && name.size() <= 255,
            name.constData());
        // The round trip goes from shown name to node and back to the name and parent, so two
        // entries can never answer to one name.
        const quint64 node = tree.Lookup(root, QString::fromUtf8(name));
        QVERIFY2(node && tree.Name(node) == name && tree.Parent(node) == root, name.constData());
    }
    const QSet<QByteArray> shown(names.begin(), names.end());
    // The literals are split after \x95 because a hex escape takes in every hex digit that
    // follows, and "b" is one. The empty name shows as "_", while "." and ".." get an underscore
    // added.
    for (const char* expected : { "a\xe2\x88\x95" "b", "a\xe2\x88\x95" "b~2", "_", "._", ".._", "readme.txt",
             "..\xe2\x88\x95up" })
        QVERIFY2(shown.contains(expected), expected);
    // The cut name keeps whole characters.
    const QByteArray cut = *std::find_if(names.begin(), names.end(), [](const QByteArray& N) { return N.size() > 100; });
    // A prefix of the stored name also means that no suffix was added, since nothing else in the
    // folder has the same cut name.
    QVERIFY(longName.toUtf8().startsWith(cut));
    // Each character of the long name takes two bytes, so an odd size would mean half a character
    // at the end. A plain cut at 255 bytes would do just that.
    QCOMPARE(cut.size() % 2, 0);
    // The stored names that Linux cannot hold are not found under them.
    for (const QString& raw : { QString(), QStringLiteral("."), QStringLiteral("..") })
        QCOMPARE(tree.Lookup(root, raw), quint64(0));
    // A renamed folder still leads to its entries.
    const quint64 up = tree.Lookup(root, QStringLiteral("..") + division + QStringLiteral("up"));
    // The folder was found by its shown name, "../up" with the slash replaced, and must still be
    // tied to the folder node that holds inner.txt.
    QVERIFY(tree.Stat(up).Directory);
    const quint64 inner = tree.Lookup(up, u"inner.txt");
    QVERIFY(inner);
    QCOMPARE(tree.Stat(inner).Size, 7);
    QCOMPARE(tree.Parent(inner), up);
}

void TestMountTree::repeatedAndPathLikeVolumeTitles()
{
    TTestSearchLibrary::Volume(QStringLiteral("Disc"), QString());
    TTestSearchLibrary::Volume(QStringLiteral("Disc"), QString());
    TTestSearchLibrary::Volume(QStringLiteral("/media/cdrom"), QString());
    TTestSearchLibrary::Volume(QStringLiteral("Other"), QString());

    const TMountTree all(*m_session->Library->Tree, {}, 0);
    const QList<QByteArray> names = listing(all, TMountTree::kRoot);
    // Volumes keep the order in which they were added. The first "Disc" keeps its title and the
    // second gets "~2", and each slash of the path-like title is replaced, the leading one
    // included.
    QCOMPARE(names, (QList<QByteArray> { "Disc", "Disc~2", "\xe2\x88\x95media\xe2\x88\x95" "cdrom", "Other" }));
    QCOMPARE(all.Lookup(TMountTree::kRoot, u"Disc~2"), all.Child(TMountTree::kRoot, 1));
    // The usual Unix count for a directory: two for itself plus one for each subfolder, here the
    // four volumes, which makes 6.
    QCOMPARE(all.Stat(TMountTree::kRoot).Links, quint32(2 + 4));

    // With a title given, the root holds that volume alone.
    const TMountTree chosen(*m_session->Library->Tree, { QStringLiteral("Other") }, 0);
    QCOMPARE(listing(chosen, TMountTree::kRoot), QList<QByteArray> { "Other" });
}

// A library made by other means than a scan may hold folder nodes that no entry of the folder
// above names: they are folders of the mount all the same, named apart from the entries.
void TestMountTree::folderNodesWithoutEntryAreShown()
{
    TLibNode* volume = TTestSearchLibrary::Volume(QStringLiteral("V"), QString());
    TTestSearchLibrary::File(volume, QStringLiteral("same"), 4);
    // Only a folder node is added for "lone", with no entry of that name in the volume's own list.
    auto lone = std::make_unique<TLibFolder>(QStringLiteral("lone"));
    lone->Date = TestDay(2020, 5, 6, 7, 8);
    TLibNode* loneNode = AddFolderNode(m_session->Library->Tree, volume, std::move(lone));
    TTestSearchLibrary::File(loneNode, QStringLiteral("inside.txt"), 9);
    AddFolderNode(m_session->Library->Tree, loneNode, std::make_unique<TLibFolder>(QStringLiteral("deeper")));
    // This node shares its name with the file "same" added above, so one of the two must be shown
    // under another name.
    AddFolderNode(m_session->Library->Tree, volume, std::make_unique<TLibFolder>(QStringLiteral("same")));

    const TMountTree tree(*m_session->Library->Tree, {}, 0);
    const quint64 root = tree.Lookup(TMountTree::kRoot, u"V");
    // Entries come first, then the nodes without an entry in the order they were added. The file
    // therefore keeps "same" and the folder becomes "same~2".
    QCOMPARE(listing(tree, root), (QList<QByteArray> { "same", "lone", "same~2" }));
    // Two for the folder itself and one each for "lone" and "same~2". The file does not count.
    QCOMPARE(tree.Stat(root).Links, quint32(2 + 2));
    const quint64 loneFolder = tree.Lookup(root, u"lone");
    QVERIFY(tree.Stat(loneFolder).Directory);
    // The stored date has no time zone and is read as UTC, so the result does not depend on the
    // zone of the machine.
    QCOMPARE(tree.Stat(loneFolder).Time, QDateTime(QDate(2020, 5, 6), QTime(7, 8), Qt::UTC).toSecsSinceEpoch());
    QCOMPARE(tree.Stat(loneFolder).Links, quint32(3));
    QCOMPARE(listing(tree, loneFolder), (QList<QByteArray> { "inside.txt", "deeper" }));
    const quint64 deeper = tree.Lookup(loneFolder, u"deeper");
    QCOMPARE(tree.Parent(deeper), loneFolder);
    QCOMPARE(tree.Parent(loneFolder), root);
    QVERIFY(!tree.Stat(tree.Lookup(root, u"same")).Directory);
    QVERIFY(tree.Stat(tree.Lookup(root, u"same~2")).Directory);
}

void TestMountTree::attributesCarryTextsTagsAndChecksum()
{
    TLibNode* volume = TTestSearchLibrary::Volume(QStringLiteral("V"), QStringLiteral("Shelf 3"));
    volume->Folder()->Comments = QStringLiteral("backup disc");
    TLibNode* music = TTestSearchLibrary::Folder(volume, QStringLiteral("Music"));
    music->Folder()->Category = QStringLiteral("audio");
    TLibFolderItem* song = TTestSearchLibrary::File(
        music, QStringLiteral("song.mp3"), 10, 0, QStringLiteral("rock"), QStringLiteral("line 1\r\nline 2"));
    auto tags = std::make_unique<TTagInfo>(nullptr);
    // An item is split at "=" into attribute name and value. The third item has none and must give
    // no attribute, which the full comparison of the map below proves.
    tags->Items = QStringList { QStringLiteral("Artist=Zoë"), QStringLiteral("Checksum=crc32:0a1b2c3d"),
        QStringLiteral("no equals sign") };
    song->SetTags(std::move(tags));

    const TMountTree tree(*m_session->Library->Tree, {}, 0);
    const quint64 root = tree.Lookup(TMountTree::kRoot, u"V");
    const quint64 folder = tree.Lookup(root, u"Music");
    const quint64 file = tree.Lookup(folder, u"song.mp3");
    // A volume's comment and its location become two separate attributes.
    QCOMPARE(attributes(tree, root),
        (QMap<QByteArray, QByteArray> { { "user.xdg.comment", "backup disc" }, { "user.kavorex.location", "Shelf 3" } }));
    // The folder has a category but no comment, and the empty text gives no attribute at all.
    QCOMPARE(attributes(tree, folder), (QMap<QByteArray, QByteArray> { { "user.xdg.tags", "audio" } }));
    // The line break inside the comment stays as stored, CR included, and the tag value comes out
    // as UTF-8.
    QCOMPARE(attributes(tree, file),
        (QMap<QByteArray, QByteArray> { { "user.xdg.comment", "line 1\r\nline 2" }, { "user.xdg.tags", "rock" },
            { "user.kavorex.Artist", "Zo\xc3\xab" }, { "user.kavorex.Checksum", "crc32:0a1b2c3d" } }));
}

// Real paths come from the volume's source and the stored names; a name that would step out
// of that folder gives no path at all.
void TestMountTree::contentLeadsOnlyToTheFileItself()
{
    TLibNode* volume = TTestSearchLibrary::Volume(QStringLiteral("V"), QString());
    volume->Folder()->Serial = QStringLiteral("1234abcd");
    TLibNode* sub = TTestSearchLibrary::Folder(volume, QStringLiteral("sub"));
    TTestSearchLibrary::File(sub, QStringLiteral("plain.txt"), 3);
    // Shown as ".._", but the path has to be built from the stored "..".
    TTestSearchLibrary::File(sub, QStringLiteral(".."), 3);
    TLibNode* escape = TTestSearchLibrary::Folder(volume, QStringLiteral("../../etc"));
    TTestSearchLibrary::File(escape, QStringLiteral("passwd"), 3);
    // The entry and the node of "pack.zip" are added separately here, and a lookup of that name
    // must lead to the folder with the member in it.
    auto archive = TLibFolderItem::NewFolder(QStringLiteral("pack.zip"), 0);
    volume->Folder()->Add(std::move(archive));
    TLibNode* pack = AddFolderNode(m_session->Library->Tree, volume, std::make_unique<TLibFolder>(QStringLiteral("pack.zip")));
    TTestSearchLibrary::File(pack, QStringLiteral("member.txt"), 5);

    const TMountTree tree(*m_session->Library->Tree, {}, 0);
    const quint64 root = tree.Lookup(TMountTree::kRoot, u"V");
    const quint64 subNode = tree.Lookup(root, u"sub");
    const TMountContent plain = tree.Content(tree.Lookup(subNode, u"plain.txt"));
    // The path is the volume's source, /media/V, followed by the stored names of the folder and
    // the file.
    QCOMPARE(plain.RealPath, QStringLiteral("/media/V/sub/plain.txt"));
    QCOMPARE(plain.VolumeSerial, QStringLiteral("1234abcd"));
    QCOMPARE(plain.Size, 3);
    QVERIFY(!plain.InArchive);
    // With the stored name the path would be /media/V/sub/.., which is the volume's folder and not
    // a file in "sub".
    QVERIFY(tree.Content(tree.Lookup(subNode, u".._")).RealPath.isEmpty());
    const quint64 escapeNode = tree.Lookup(root, QStringLiteral("..\u2215..\u2215etc"));
    QVERIFY(escapeNode);
    // Joined as stored, the path would be /media/V/../../etc/passwd, which resolves to
    // /etc/passwd, outside the volume.
    QVERIFY(tree.Content(tree.Lookup(escapeNode, u"passwd")).RealPath.isEmpty());
    const quint64 packNode = tree.Lookup(root, u"pack.zip");
    QVERIFY(tree.Stat(packNode).Directory);
    QVERIFY(tree.Content(tree.Lookup(packNode, u"member.txt")).InArchive);
    // A folder has no content to open, so it gives no path even though its name is harmless.
    QVERIFY(tree.Content(subNode).RealPath.isEmpty());
}

void TestMountTree::unknownVolumeIsAnError()
{
    TTestSearchLibrary::Volume(QStringLiteral("V"), QString());
    // A title the library does not have makes the constructor throw, so a mistyped title does not
    // end in an empty mount.
    QVERIFY_THROWS_EXCEPTION(EKavorex, TMountTree(*m_session->Library->Tree, { QStringLiteral("W") }, 0));
}

// The guiless main creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMountTree)
#include "tst_kx_unit_MountTree.moc"
