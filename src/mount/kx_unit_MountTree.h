// kx_unit_MountTree.h: the library as a tree of numbered files and folders, as a mount shows it
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class TLibTree;
class TLibNode;
class TLibFolder;
class TLibFolderItem;

/// What stat shows of one node.
struct TMountStat
{
    bool Directory = false;
    qint64 Size = 0;
    qint64 Time = 0; // seconds since 1970, UTC
    quint32 Links = 1;
};

/// Where a file's bytes are: its real path on the medium the volume was read from.
struct TMountContent
{
    bool InArchive = false; // an archive member: no file of its own on the medium
    QString RealPath;
    qint64 Size = 0; // as stored
    QString VolumeSourcePath; // the volume's SourcePath, a real path ending in "/"
    QString VolumeSerial;
};

/// The volumes of a library as the top folders, then their folders and entries, each with a
/// number (the inode). Numbers follow the tree: 1 is the top, then the volumes, then the
/// entries of every folder node in pre-order, one block per folder, so a number leads to its
/// entry and a folder to its entries in O(1). Built once over a library that does not change
/// while the tree lives; every query is read-only.
///
/// Names that Linux cannot hold ("/" or NUL inside, empty, "." or "..", longer than 255 bytes)
/// and repeated volume titles get a safe name that no other name of their folder has.
class TMountTree
{
public:
    static constexpr quint64 kRoot = 1;

    /// Volumes: the titles to show; empty shows every volume. TopTime: the time shown for the
    /// top folder and for volumes without a date of their own. Throws EKavorex for a title
    /// that no volume has.
    TMountTree(const TLibTree& Volumes, const QStringList& Titles, qint64 TopTime);

    quint64 Count() const { return firstOrphan() + m_orphans.size(); }
    bool Valid(quint64 Node) const { return Node >= kRoot && Node < Count(); }
    TMountStat Stat(quint64 Node) const;
    /// The node named Name in the folder Folder, or 0.
    quint64 Lookup(quint64 Folder, QStringView Name) const;
    /// The folder above Node (the top for itself).
    quint64 Parent(quint64 Node) const;
    int ChildCount(quint64 Folder) const;
    quint64 Child(quint64 Folder, int Index) const;
    /// The name Node has in its folder (UTF-8, as the kernel takes it).
    QByteArray Name(quint64 Node) const;
    /// Extended attributes as (name, value) pairs: comments, category, tag lines, checksum.
    QList<std::pair<QByteArray, QByteArray>> Attributes(quint64 Node) const;
    /// For a file: where its content lies. Directories give an empty RealPath.
    TMountContent Content(quint64 Node) const;

private:
    quint64 firstOrphan() const { return m_firstEntry + m_entries.size(); }
    const TLibFolder* folderOf(quint64 Node) const; // the folder a directory node lists, or none
    quint32 folderLinks(quint64 Folder) const;
    const std::vector<quint64>* orphansOf(const TLibFolder* Folder) const;
    const TLibFolderItem* entry(quint64 Node) const;
    void nameFolder(quint64 Folder, const std::vector<std::pair<quint64, QString>>& Names);

    std::vector<const TLibNode*> m_volumes; // node 2 + i
    quint64 m_firstEntry = 2;
    std::vector<const TLibFolderItem*> m_entries; // node m_firstEntry + i; not owned
    // For a folder entry, the absolute index of the node holding its entries; -1 for files and
    // for folder entries without a node (a scan that stopped at a level limit).
    std::vector<qint32> m_entryNode;
    // By absolute node index: the node's first entry number, and the number that stands for
    // the node itself (a volume or the folder entry). 0 for nodes of volumes not shown.
    std::vector<quint64> m_firstChild;
    std::vector<quint64> m_self;
    std::vector<const TLibNode*> m_nodes; // by absolute index, not owned
    // Folder nodes without an entry in the folder above (libraries made by other means than
    // a scan) are shown too: numbered after all entries, by absolute index; and by the
    // absolute index of the node above, the numbers of such nodes below it.
    std::vector<qint32> m_orphans;
    std::unordered_map<qint32, std::vector<quint64>> m_orphansOf;
    // Only nodes whose name is not the one stored: their safe names, and by folder the
    // renamed nodes, so a lookup of a safe name finds them.
    std::unordered_map<quint64, QByteArray> m_safeNames;
    std::unordered_map<quint64, std::vector<quint64>> m_renamedIn;
    qint64 m_topTime;
};

/// A name a Linux directory can hold: "/" and NUL replaced, "" "." ".." marked, overlong names
/// cut; Taken tells whether a candidate is already a name of the folder.
QString SafeEntryName(const QString& Name, const std::function<bool(const QString&)>& Taken);
