// kx_comp_FileFind.cpp: the directory walk on POSIX directory calls
#include "kx_comp_FileFind.h"
#include "kx_unit_Text8.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The names as the callbacks see them. Bytes that are not UTF-8 are shown by the text rule of
// the program, and the caller hears that such a name cannot be reached through its text.
QString nameText(const QByteArray& Name, bool& Readable)
{
    QString text = DecodeText8(Name);
    // A name is readable when encoding its decoded text gives the same bytes again. Otherwise the
    // text would lead to another file or to none.
    Readable = QFile::encodeName(text) == Name;
    return text;
}

TSearchRec recordOf(const QString& Name, const struct stat& Info)
{
    TSearchRec rec;
    rec.Name = Name;
    if (S_ISDIR(Info.st_mode))
        rec.Attr = TSearchRec::faDirectory;
    else
        rec.Size = qint64(Info.st_size);
    rec.Time = qint64(Info.st_mtime);
    return rec;
}

// Follows a link; a dangling or looping link is taken as the link itself.
bool statAt(int DirFd, const char* Name, struct stat& Info)
{
    // Flag 0 makes fstatat follow links, so a link to a directory is recorded as a directory.
    if (fstatat(DirFd, Name, &Info, 0) == 0)
        return true;
    // The second call may change errno, so the first error is kept and put back: the caller
    // reports why following the name failed.
    const int followError = errno;
    if (fstatat(DirFd, Name, &Info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Info.st_mode))
        return true;
    errno = followError;
    return false;
}

} // namespace

QStringList TFileSearch::SplitSpec(const QString& Spec)
{
    const qsizetype first = Spec.indexOf(u';');
    if (first < 0)
        return { Spec };
    QStringList items { Spec.left(first) };
    qsizetype from = first + 1;
    while (from < Spec.size()) {
        qsizetype next = Spec.indexOf(u';', from);
        if (next < 0)
            next = Spec.size();
        // This reference is good only until the append, which may move the list's items; the new
        // text is complete before that.
        const QString& previous = items.constLast();
        items << previous.left(previous.lastIndexOf(u'/') + 1) + Spec.mid(from, next - from);
        from = next + 1;
    }
    return items;
}

void TFileSearch::Search(const QString& SearchSpec, quint16 Levels, bool OnlyFolders)
{
    begin(SearchSpec, Levels, OnlyFolders);
    for (const QString& item : SplitSpec(SearchSpec)) {
        // Stop is tested between items here and inside walkDirectory, so a callback that sets it
        // ends the whole search.
        if (Stop)
            break;
        walkItem(item);
    }
    Busy = false;
}

// Folder and mask stay apart, so a semicolon in a folder's name does not split it as it would in
// Search.
void TFileSearch::SearchFolder(const QString& Folder, const QString& Mask, quint16 Levels, bool OnlyFolders)
{
    begin(Folder.endsWith(u'/') ? Folder + Mask : Folder + u'/' + Mask, Levels, OnlyFolders);
    walkFolder(Folder.endsWith(u'/') ? Folder : Folder + u'/', Mask);
    Busy = false;
}

void TFileSearch::begin(const QString& SearchSpec, quint16 Levels, bool OnlyFolders)
{
    Spec = SearchSpec;
    MaxLevels = Levels;
    FoldersOnly = OnlyFolders;
    // Clears a stop left from an earlier search, which would otherwise end this one at once.
    Stop = false;
    Busy = true;
}

void TFileSearch::walkItem(const QString& Item)
{
    // Without a slash the index is -1: the folder becomes empty, which walkFolder takes as the
    // current directory, and the whole item is the mask.
    const qsizetype slash = Item.lastIndexOf(u'/');
    walkFolder(Item.left(slash + 1), Item.mid(slash + 1));
}

void TFileSearch::walkFolder(const QString& Folder, const QString& Mask)
{
    m_matchAll = Mask.isEmpty() || Mask == u"*" || Mask == u"*.*";
    if (!m_matchAll)
        m_mask = QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(Mask, QRegularExpression::DefaultWildcardConversion),
            QRegularExpression::CaseInsensitiveOption);
    const QByteArray path = QFile::encodeName(Folder);
    TDirEntry self;
    struct stat info;
    // The closing slash is dropped so that the part after the last slash is the folder's name:
    // "/home/user/" gives "user". The root "/" keeps its slash and gets an empty name.
    QByteArray own = path.size() > 1 && path.endsWith('/') ? path.chopped(1) : path;
    if (stat(own.isEmpty() ? "." : own.constData(), &info) != 0) {
        error(Folder, errno);
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        error(Folder, ENOTDIR);
        return;
    }
    bool readable = true;
    self.Record = recordOf(nameText(own.mid(own.lastIndexOf('/') + 1), readable), info);
    self.Device = info.st_dev;
    self.Inode = info.st_ino;
    m_depth = 0;
    m_path.clear();
    walkDirectory(path, Folder, self);
}

// Reports the directory, then its entries, then walks the subdirectories. They wait until
// closedir, so the depth of the tree does not add open handles. m_path holds the directories from
// the start down to this one; each call must remove what it added, so there is no return in
// between.
void TFileSearch::walkDirectory(const QByteArray& Path, const QString& Text, const TDirEntry& Self)
{
    ++m_depth;
    m_path.push_back({ Self.Device, Self.Inode });
    if (OnDirectory)
        OnDirectory(Text, Self.Record);

    // Zero means no limit. With MaxLevels 1 only the starting folder is read (1 < 1 fails); with 2
    // its direct subfolders are read too.
    const bool descend = MaxLevels == 0 || m_depth < MaxLevels;
    std::vector<TDirEntry> subdirectories; // kept apart so they are walked after all entries
    if (DIR* dir = opendir(Path.isEmpty() ? "." : Path.constData())) {
        const int fd = dirfd(dir);
        while (!Stop) {
            // readdir returns null both at the end and on an error; only an errno cleared
            // beforehand tells them apart.
            errno = 0;
            const dirent* found = readdir(dir);
            if (!found) {
                if (errno)
                    error(Text, errno);
                break;
            }
            const char* raw = found->d_name;
            if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
                continue;
            // A link may lead to a directory, and some file systems give no type at all; both stay
            // candidates until statAt has the answer.
            const bool maybeDirectory
                = found->d_type == DT_DIR || found->d_type == DT_LNK || found->d_type == DT_UNKNOWN;
            if (FoldersOnly && !maybeDirectory)
                continue;
            TDirEntry entry;
            entry.Name = QByteArray(raw);
            bool readable = true;
            const QString name = nameText(entry.Name, readable);
            const bool report = (!FoldersOnly || maybeDirectory) && matches(name);
            // Saves the stat call for names that are neither reported nor walked. A directory that
            // fails the mask is still kept when its contents are to be searched.
            if (!report && !(descend && maybeDirectory))
                continue;
            struct stat info;
            if (!statAt(fd, raw, info)) {
                error(Text + name, errno);
                continue;
            }
            // Only a notice: the entry is still reported and, if a directory, walked, since the
            // walk goes on with the raw bytes of the name.
            if (!readable)
                error(Text + name, EILSEQ);
            entry.Record = recordOf(name, info);
            if (report && OnEntry && (!FoldersOnly || entry.Record.IsDirectory()))
                OnEntry(Text, entry.Record);
            if (descend && entry.Record.IsDirectory()) {
                entry.Device = info.st_dev;
                entry.Inode = info.st_ino;
                subdirectories.push_back(std::move(entry));
            }
            idle();
        }
        closedir(dir);
    } else {
        error(Text, errno);
    }

    for (const TDirEntry& sub : subdirectories) {
        if (Stop)
            break;
        const QString subText = Text + sub.Record.Name + u'/';
        // Device and inode identify a directory whatever its path. Only those on the current path
        // are compared: a link in /a/b back to /a is reported as a loop, while two links to one
        // directory elsewhere are both walked.
        const bool onPath = std::any_of(m_path.begin(), m_path.end(),
            [&](const TDirId& id) { return id.Device == sub.Device && id.Inode == sub.Inode; });
        if (onPath)
            error(subText, ELOOP);
        else
            walkDirectory(Path + sub.Name + '/', subText, sub);
        idle();
    }
    m_path.pop_back();
    --m_depth;
}

// Masks follow the Windows rules the specifications come from: "*" and "?" as wildcards,
// letter case ignored, and "*.*" for every name, with or without a dot.
bool TFileSearch::matches(const QString& Name) const
{
    return m_matchAll || m_mask.match(Name).hasMatch();
}

void TFileSearch::error(const QString& Path, int Errno)
{
    if (OnError)
        OnError(Path, QString::fromLocal8Bit(std::strerror(Errno)));
}

void TFileSearch::idle()
{
    if (OnIdle)
        OnIdle();
}
