// kx_unit_MountTree.cpp: the library as a tree of numbered files and folders, as a mount shows it
#include "mount/kx_unit_MountTree.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_Paths.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include <QSet>

namespace {

// Gives the files and folders of the chosen volumes fixed numbers in the constructor and answers
// later questions from the range a number falls in: the top, the volumes from 2 on, the entries in
// one block per folder, then the folder nodes that have no entry, called orphans. Numbering must
// be complete before names are settled, because nameFolder finds folders by number. Names that
// Linux cannot hold, or that would repeat, get a substitute in m_safeNames, which Name and Lookup
// both respect. The tables hold pointers and indexes into the library, so it must outlive the tree
// unchanged.
constexpr qsizetype kNameMax = 255; // bytes of one name, as Linux counts them (NAME_MAX)
// Room kept below kNameMax for a "~N" that makes a cut name unique.
constexpr qsizetype kCutName = kNameMax - 16;

// The limit is on UTF-8 bytes, not characters: 128 letters "é" make 256 bytes and are refused.
bool linuxName(const QString& Name)
{
    return !Name.isEmpty() && Name != u"." && Name != u".." && !Name.contains(u'/') && !Name.contains(QChar(0))
        && Name.toUtf8().size() <= kNameMax;
}

// Whole characters only: a surrogate pair goes as one.
QString cutToBytes(QString Text, qsizetype Bytes)
{
    // Measured again after each cut, as characters differ in length: 130 two-byte letters cut to
    // 239 bytes leave 119 letters, 238 bytes.
    while (Text.toUtf8().size() > Bytes) {
        Text.chop(Text.size() >= 2 && Text.back().isLowSurrogate() ? 2 : 1);
    }
    return Text;
}

// The second comparison turns down an entry that Find returns under another spelling, since Linux
// tells "Abba" from "abba".
const TLibFolderItem* exactEntry(const TLibFolder* Folder, QStringView Name)
{
    const TLibFolderItem* entry = Folder->Find(Name);
    return entry && entry->Name() == Name ? entry : nullptr;
}

void addText(QList<std::pair<QByteArray, QByteArray>>& Attributes, const char* Name, const QString& Value)
{
    if (!Value.isEmpty())
        Attributes.append({ QByteArray(Name), Value.toUtf8() });
}

} // namespace

// Taken must refuse no more than a finite set of names, or the search for a free "~N" does not
// end. With "a∕b" already taken, "a/b" becomes "a∕b~2".
QString SafeEntryName(const QString& Name, const std::function<bool(const QString&)>& Taken)
{
    QString base = Name;
    // U+2215 DIVISION SLASH looks as the "/" it stands for; U+2400 is the symbol for NUL.
    base.replace(u'/', QChar(0x2215)).replace(QChar(0), QChar(0x2400));
    if (base.isEmpty())
        base = QStringLiteral("_");
    else if (base == u"." || base == u"..")
        base += u'_';
    // Measured after the replacements, which lengthen the name: "/" is one byte and its substitute
    // three, so 255 bytes with one slash become 257 and are cut.
    if (base.toUtf8().size() > kNameMax)
        base = cutToBytes(base, kCutName);
    if (!Taken(base))
        return base;
    // A base of 240 to 255 bytes was not cut above but has no sure room for a suffix: 255 bytes
    // shrink to at most 239, and "~2" makes 241.
    const QString stem = cutToBytes(base, kCutName);
    for (int n = 2;; ++n) {
        const QString candidate = stem + u'~' + QString::number(n);
        if (!Taken(candidate))
            return candidate;
    }
}

TMountTree::TMountTree(const TLibTree& Volumes, const QStringList& Titles, qint64 TopTime)
    : m_topTime(TopTime)
{
    QSet<QString> found;
    for (int i = 0; i < Volumes.TopCount(); ++i) {
        const TLibNode* node = Volumes.Child(nullptr, i);
        // Without Titles, each top node with a folder is shown. Titles compare exactly, and one
        // that several volumes share brings in all of them.
        if (node->Folder() && (Titles.isEmpty() || Titles.contains(node->Folder()->Name))) {
            m_volumes.push_back(node);
            found.insert(node->Folder()->Name);
        }
    }
    for (const QString& title : Titles) {
        if (!found.contains(title))
            throw EKavorex(QStringLiteral("Volume not found: %1").arg(title));
    }
    // With two volumes these have numbers 2 and 3, and the first entry is 4.
    m_firstEntry = 2 + m_volumes.size();

    const std::vector<TLibNode*>& nodes = Volumes.Items();
    m_nodes.assign(nodes.begin(), nodes.end());
    // This table and m_self are indexed by a node's AbsoluteIndex. A 0 in m_firstChild marks a
    // node outside the volumes shown, and the later loops rely on that.
    m_firstChild.assign(nodes.size(), 0);
    m_self.assign(nodes.size(), 0);
    for (size_t v = 0; v < m_volumes.size(); ++v)
        m_self[size_t(m_volumes[v]->AbsoluteIndex())] = 2 + v;

    // One block of numbers per folder node of a volume shown, in pre-order.
    quint64 next = m_firstEntry;
    bool shown = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // In pre-order a top node comes before everything below it, so its choice holds until the
        // next top node.
        if (nodes[i]->Level() == 0)
            shown = m_self[i] != 0;
        if (!shown)
            continue;
        m_firstChild[i] = next;
        // With next at 4, a folder of 3 entries gets 4 to 6 and the following one starts at 7. An
        // empty folder takes no numbers, yet its m_firstChild is set, so it still counts as shown.
        next += quint64(nodes[i]->Folder()->Count());
    }
    m_entries.reserve(next - m_firstEntry);
    m_entryNode.assign(next - m_firstEntry, -1);
    // Must run in the same order as the numbering, so that number - m_firstEntry is the entry's
    // place in m_entries.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (m_firstChild[i] == 0)
            continue;
        const TLibFolder* folder = nodes[i]->Folder();
        for (int j = 0; j < folder->Count(); ++j)
            m_entries.push_back(folder->Items(j));
    }

    // A folder entry lists the first child node of its folder's node with exactly its name.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TLibNode* parent = nodes[i]->Parent();
        if (m_firstChild[i] == 0 || !parent)
            continue;
        const TLibFolder* above = parent->Folder();
        const TLibFolderItem* folderEntry = exactEntry(above, nodes[i]->Folder()->Name);
        // A file entry of the same name does not match; the folder node then becomes an orphan
        // beside it.
        if (folderEntry && folderEntry->IsFolder) {
            const quint64 number
                = m_firstChild[size_t(parent->AbsoluteIndex())] + quint64(above->IndexOf(folderEntry));
            qint32& linked = m_entryNode[number - m_firstEntry];
            // -1 means that no node is linked yet. A second node of the same name finds the place
            // occupied and falls through to the orphans.
            if (linked == -1) {
                linked = qint32(i);
                m_self[i] = number;
                continue;
            }
        }
        m_self[i] = firstOrphan() + m_orphans.size();
        m_orphans.push_back(qint32(i));
        m_orphansOf[parent->AbsoluteIndex()].push_back(m_self[i]);
    }

    // Volume titles may repeat; the first keeps its title.
    std::vector<std::pair<quint64, QString>> titles;
    for (size_t v = 0; v < m_volumes.size(); ++v)
        titles.push_back({ 2 + v, m_volumes[v]->Folder()->Name });
    nameFolder(kRoot, titles);
    // A separate pass, since nameFolder needs the m_self numbers and the orphan lists complete.
    // Entries with usable names are left out, so ordinary folders add nothing to the name tables.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (m_firstChild[i] == 0)
            continue;
        const TLibFolder* folder = nodes[i]->Folder();
        std::vector<std::pair<quint64, QString>> names;
        for (int j = 0; j < folder->Count(); ++j) {
            QString name = folder->Items(j)->Name().toString();
            if (!linuxName(name))
                names.push_back({ m_firstChild[i] + quint64(j), std::move(name) });
        }
        if (const std::vector<quint64>* orphans = orphansOf(folder)) {
            for (quint64 orphan : *orphans)
                names.push_back({ orphan, folderOf(orphan)->Name });
        }
        if (!names.empty())
            nameFolder(m_self[i], names);
    }
}

// Names: for the top, every volume; for a folder, its entries whose names Linux cannot hold
// (the others are unique already, the folder's own list refusing a second one) and its folder
// nodes without entry, which may repeat a name.
void TMountTree::nameFolder(quint64 Folder, const std::vector<std::pair<quint64, QString>>& Names)
{
    const TLibFolder* listed = folderOf(Folder);
    QSet<QString> kept;
    // No folder means the top. Usable titles are collected ahead so that a substitute cannot grab
    // one from a later volume: of "a/b" and "a∕b", the first becomes "a∕b~2" and the second stays.
    if (!listed) {
        for (const auto& [node, name] : Names) {
            if (linuxName(name))
                kept.insert(name);
        }
    }
    QSet<QString> given;
    QSet<QString> keptOnce;
    auto taken = [&](const QString& Candidate) {
        return given.contains(Candidate) || keptOnce.contains(Candidate)
            || (listed ? exactEntry(listed, Candidate) != nullptr : kept.contains(Candidate));
    };
    for (const auto& [node, name] : Names) {
        const bool isEntry = entry(node) != nullptr;
        // An orphan keeps its name unless an entry or an earlier orphan has it: beside a file
        // "Docs", the orphan "Docs" becomes "Docs~2".
        if (linuxName(name) && !keptOnce.contains(name) && !given.contains(name)
            && (isEntry || !listed || !exactEntry(listed, name))) {
            keptOnce.insert(name);
            continue;
        }
        const QString safe = SafeEntryName(name, taken);
        given.insert(safe);
        // Both tables must change together: Lookup walks m_renamedIn and fetches the text with
        // at(), which throws if it is absent.
        m_safeNames[node] = safe.toUtf8();
        m_renamedIn[Folder].push_back(node);
    }
}

// Null for the top, an invalid number, a file, and a folder entry that no node is linked to.
// Callers treat that last case as an empty folder.
const TLibFolder* TMountTree::folderOf(quint64 Node) const
{
    if (Node == kRoot || !Valid(Node))
        return nullptr;
    if (Node < m_firstEntry)
        return m_volumes[Node - 2]->Folder();
    if (Node >= firstOrphan())
        return m_nodes[size_t(m_orphans[Node - firstOrphan()])]->Folder();
    const qint32 index = m_entryNode[Node - m_firstEntry];
    return index < 0 ? nullptr : m_nodes[size_t(index)]->Folder();
}

const TLibFolderItem* TMountTree::entry(quint64 Node) const
{
    return Node >= m_firstEntry && Node < firstOrphan() ? m_entries[Node - m_firstEntry] : nullptr;
}

// Null when there are none, so a folder without orphans needs no list of its own.
const std::vector<quint64>* TMountTree::orphansOf(const TLibFolder* Folder) const
{
    const auto found = m_orphansOf.find(Folder->Node->AbsoluteIndex());
    return found == m_orphansOf.end() ? nullptr : &found->second;
}

// The usual Unix count: 2 plus one per subfolder. Three files, one folder entry and one orphan
// give 4.
quint32 TMountTree::folderLinks(quint64 Folder) const
{
    const TLibFolder* folder = folderOf(Folder);
    if (!folder)
        return 2;
    quint32 links = 2;
    for (int i = 0; i < folder->Count(); ++i)
        links += folder->Items(i)->IsFolder ? 1 : 0;
    if (const std::vector<quint64>* orphans = orphansOf(folder))
        links += quint32(orphans->size());
    return links;
}

// Node must be valid: a number past the last orphan would lead to a null folder here.
TMountStat TMountTree::Stat(quint64 Node) const
{
    TMountStat stat;
    if (Node < m_firstEntry) {
        stat.Directory = true;
        stat.Time = m_topTime;
        if (Node == kRoot) {
            stat.Links = 2 + quint32(m_volumes.size());
        } else {
            const TLibFolder* volume = folderOf(Node);
            // A scan leaves a volume's own date at 0.
            if (volume->Date != 0)
                stat.Time = DateTimeToFileTime(volume->Date);
            stat.Links = folderLinks(Node);
        }
        return stat;
    }
    if (Node >= firstOrphan()) {
        stat.Directory = true;
        stat.Time = DateTimeToFileTime(folderOf(Node)->Date);
        stat.Links = folderLinks(Node);
        return stat;
    }
    const TLibFolderItem* item = entry(Node);
    stat.Directory = item->IsFolder;
    stat.Size = item->Size;
    stat.Time = DateTimeToFileTime(item->Date);
    stat.Links = item->IsFolder ? folderLinks(Node) : 1;
    return stat;
}

// Substitute names are tried first, then the library's own, skipping renamed nodes so that none
// answers to a name it is not listed under. For two volumes "X", the name "X" finds 2 and "X~2"
// finds 3. Returns 0 when nothing matches.
quint64 TMountTree::Lookup(quint64 Folder, QStringView Name) const
{
    if (const auto renamed = m_renamedIn.find(Folder); renamed != m_renamedIn.end()) {
        const QByteArray wanted = Name.toUtf8();
        for (quint64 node : renamed->second) {
            if (m_safeNames.at(node) == wanted)
                return node;
        }
    }
    if (Folder == kRoot) {
        for (size_t v = 0; v < m_volumes.size(); ++v) {
            if (!m_safeNames.count(2 + v) && m_volumes[v]->Folder()->Name == Name)
                return 2 + v;
        }
        return 0;
    }
    const TLibFolder* folder = folderOf(Folder);
    if (!folder)
        return 0;
    if (const TLibFolderItem* found = exactEntry(folder, Name)) {
        // The start of the folder's block plus the entry's index, as numbered in the constructor:
        // a block at 7 and index 2 give 9.
        const quint64 node = m_firstChild[size_t(folder->Node->AbsoluteIndex())] + quint64(folder->IndexOf(found));
        if (!m_safeNames.count(node))
            return node;
    }
    if (const std::vector<quint64>* orphans = orphansOf(folder)) {
        for (quint64 orphan : *orphans) {
            if (!m_safeNames.count(orphan) && folderOf(orphan)->Name == Name)
                return orphan;
        }
    }
    return 0;
}

// Volumes, the top itself and invalid numbers give the top, so ".." there stays inside the mount.
quint64 TMountTree::Parent(quint64 Node) const
{
    if (const TLibFolderItem* item = entry(Node))
        return m_self[size_t(item->Parent->Node->AbsoluteIndex())];
    if (Node >= firstOrphan() && Valid(Node))
        return m_self[size_t(m_nodes[size_t(m_orphans[Node - firstOrphan()])]->Parent()->AbsoluteIndex())];
    return kRoot;
}

int TMountTree::ChildCount(quint64 Folder) const
{
    if (Folder == kRoot)
        return int(m_volumes.size());
    const TLibFolder* folder = folderOf(Folder);
    if (!folder)
        return 0;
    const std::vector<quint64>* orphans = orphansOf(folder);
    return folder->Count() + (orphans ? int(orphans->size()) : 0);
}

// Index must be at least 0 and below ChildCount. Entries come first, then orphans: with 3 entries,
// index 3 is the first orphan.
quint64 TMountTree::Child(quint64 Folder, int Index) const
{
    if (Folder == kRoot)
        return 2 + quint64(Index);
    const TLibFolder* folder = folderOf(Folder);
    if (Index >= folder->Count())
        return orphansOf(folder)->at(size_t(Index - folder->Count()));
    return m_firstChild[size_t(folder->Node->AbsoluteIndex())] + quint64(Index);
}

QByteArray TMountTree::Name(quint64 Node) const
{
    if (const auto safe = m_safeNames.find(Node); safe != m_safeNames.end())
        return safe->second;
    if (Node == kRoot)
        return QByteArray();
    if (Node < m_firstEntry)
        return m_volumes[Node - 2]->Folder()->Name.toUtf8();
    if (const TLibFolderItem* item = entry(Node))
        return item->Name().toUtf8();
    return folderOf(Node)->Name.toUtf8();
}

QList<std::pair<QByteArray, QByteArray>> TMountTree::Attributes(quint64 Node) const
{
    QList<std::pair<QByteArray, QByteArray>> attributes;
    const TLibFolder* folder = folderOf(Node);
    const TLibFolderItem* item = entry(Node);
    // A folder's texts are on its entry and on its node; the entry's win where it has any.
    QString comments = item ? item->Comments() : QString();
    QString category = item ? item->Category() : QString();
    if (folder && comments.isEmpty())
        comments = folder->Comments;
    if (folder && category.isEmpty())
        category = folder->Category;
    addText(attributes, "user.xdg.comment", comments);
    addText(attributes, "user.xdg.tags", category);
    // Volumes have a folder by construction, so the pointer needs no test here.
    if (Node > kRoot && Node < m_firstEntry)
        addText(attributes, "user.kavorex.location", folder->Location);
    if (item && item->Tags()) {
        for (const QString& line : item->Tags()->Items) {
            // Splits at the first "=", so "TITLE=A=B" gives the value "A=B". Lines with no "=" or
            // with nothing before it are skipped.
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0)
                attributes.append({ "user.kavorex." + line.left(equals).toUtf8(), line.mid(equals + 1).toUtf8() });
        }
    }
    return attributes;
}

TMountContent TMountTree::Content(quint64 Node) const
{
    TMountContent content;
    const TLibFolderItem* item = entry(Node);
    if (!item || item->IsFolder)
        return content;
    // Filled in before the name checks, so that opening can still tell an archive member or an
    // absent medium from a file whose RealPath stayed empty.
    content.InArchive = InArchive(item->Parent);
    content.Size = item->Size;
    const TLibFolder* volume = RootFolder(item->Parent);
    content.VolumeSourcePath = volume->SourcePath;
    content.VolumeSerial = volume->Serial;
    // A name that is no Linux name would lead the real path elsewhere ("..", a "/" inside).
    if (!linuxName(item->Name().toString()))
        return content;
    // Stops at the volume's root folder, whose title is not tested as a path component.
    for (const TLibFolder* f = item->Parent; f->Parent; f = f->Parent) {
        if (!linuxName(f->Name))
            return content;
    }
    content.RealPath = EntryRealPath(item);
    return content;
}
