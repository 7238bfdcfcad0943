// kx_comp_FileFind.cpp: the directory walk on POSIX directory calls, relative to folder descriptors
#include "platform/kx_comp_FileFind.h"
#include "platform/kx_unit_Text8.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NONBLOCK: should a FIFO take a folder's place, the open fails (O_DIRECTORY) instead of
// waiting for a writer. O_NOFOLLOW: a link put in a folder's place is not followed out.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
constexpr int kSubfolderFlags = kFolderFlags | O_NOFOLLOW;

bool isAscii(QByteArrayView Bytes)
{
    return std::all_of(Bytes.begin(), Bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The names as the callbacks see them. Bytes that are not UTF-8 are shown by the text rule of
// the program, and the caller hears that such a name cannot be reached through its text. An
// ASCII name, the common case, always reads back as itself: no second encoding is needed.
QString nameText(QByteArrayView Name, bool& Readable)
{
    if (isAscii(Name)) {
        Readable = true;
        return QString::fromLatin1(Name);
    }
    QString text = DecodeText8(Name);
    Readable = QFile::encodeName(text) == Name;
    return text;
}

TSearchRec recordOf(const QString& Name, const struct stat& Info)
{
    TSearchRec rec;
    rec.Name = Name;
    rec.Time = qint64(Info.st_mtime);
    if (S_ISDIR(Info.st_mode))
        rec.Attr = TSearchRec::faDirectory;
    else if (S_ISREG(Info.st_mode)) {
        rec.Size = qint64(Info.st_size);
        rec.RegularFile = true;
    }
    return rec;
}

} // namespace

TFileSearch::~TFileSearch()
{
    closeLevels();
}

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
        const QString& previous = items.constLast();
        items << previous.left(previous.lastIndexOf(u'/') + 1) + Spec.mid(from, next - from);
        from = next + 1;
    }
    return items;
}

// A callback that throws ends the walk: the walker is idle again and holds no folder open.
struct TFileSearch::TWalkEnd
{
    TFileSearch& Walker;
    ~TWalkEnd()
    {
        Walker.closeLevels();
        Walker.Busy = false;
    }
};

void TFileSearch::Search(const QString& SearchSpec, quint16 Levels, bool OnlyFolders)
{
    const TWalkEnd end { *this };
    begin(SearchSpec, Levels, OnlyFolders);
    for (const QString& item : SplitSpec(SearchSpec)) {
        if (Stop)
            break;
        walkItem(item);
    }
}

void TFileSearch::SearchFolder(const QString& Folder, const QString& Mask, quint16 Levels, bool OnlyFolders)
{
    const TWalkEnd end { *this };
    begin(Folder.endsWith(u'/') ? Folder + Mask : Folder + u'/' + Mask, Levels, OnlyFolders);
    walkFolder(Folder.endsWith(u'/') ? Folder : Folder + u'/', Mask);
}

void TFileSearch::begin(const QString& SearchSpec, quint16 Levels, bool OnlyFolders)
{
    Spec = SearchSpec;
    MaxLevels = Levels;
    FoldersOnly = OnlyFolders;
    Stop = false;
    Busy = true;
}

void TFileSearch::walkItem(const QString& Item)
{
    const qsizetype slash = Item.lastIndexOf(u'/');
    walkFolder(Item.left(slash + 1), Item.mid(slash + 1));
}

// The starting folder is taken as the user named it, so a link given as the source is followed.
void TFileSearch::walkFolder(const QString& Folder, const QString& Mask)
{
    m_matchAll = Mask.isEmpty() || Mask == u"*" || Mask == u"*.*";
    if (!m_matchAll)
        m_mask = QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(Mask, QRegularExpression::DefaultWildcardConversion),
            QRegularExpression::CaseInsensitiveOption);
    const QByteArray path = QFile::encodeName(Folder);
    const QByteArray own = path.size() > 1 && path.endsWith('/') ? path.chopped(1) : path;
    const QByteArray opened = own.isEmpty() ? QByteArray(".") : own;
    struct stat info;
    if (stat(opened.constData(), &info) != 0) {
        error(Folder, errno);
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        error(Folder, ENOTDIR);
        return;
    }
    bool readable = true;
    const TSearchRec self = recordOf(nameText(own.mid(own.lastIndexOf('/') + 1), readable), info);
    closeLevels();
    m_levels.push_back({ opened, quint64(info.st_dev), quint64(info.st_ino), -1 });
    const int fd = levelFd(0);
    walkDirectory(Folder, self, fd < 0 ? errno : 0);
    closeLevels();
}

// The folder is the last of m_levels, already open unless OpenError says why it is not.
void TFileSearch::walkDirectory(const QString& Text, const TSearchRec& Record, int OpenError)
{
    if (OnDirectory)
        OnDirectory(Text, Record);
    if (OpenError) {
        error(Text, OpenError);
        return;
    }
    std::vector<TDirEntry> subdirectories; // kept apart so they are walked after all entries
    listDirectory(m_levels.back().Fd, Text, subdirectories);
    for (const TDirEntry& sub : subdirectories) {
        if (Stop)
            break;
        if (!walkSubdirectory(Text, sub))
            break;
        idle();
    }
}

void TFileSearch::listDirectory(int DirFd, const QString& Text, std::vector<TDirEntry>& Subdirectories)
{
    // The listing reads through a descriptor of its own: closedir closes it, the folder's stays.
    // The two share one read position, hence the rewind.
    const int listFd = fcntl(DirFd, F_DUPFD_CLOEXEC, 0);
    // Closed also when a callback throws (out of memory ends the whole walk).
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(listFd < 0 ? nullptr : fdopendir(listFd), closedir);
    DIR* dir = listing.get();
    if (!dir) {
        error(Text, errno);
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    rewinddir(dir);
    const bool descend = MaxLevels == 0 || qint64(m_levels.size()) < MaxLevels;
    while (!Stop) {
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
        const bool maybeDirectory = found->d_type == DT_DIR || found->d_type == DT_LNK || found->d_type == DT_UNKNOWN;
        if (FoldersOnly && !maybeDirectory)
            continue;
        TDirEntry entry;
        bool readable = true;
        const QString name = nameText(QByteArrayView(raw), readable);
        const bool report = matches(name);
        if (!report && !(descend && maybeDirectory))
            continue;
        struct stat info;
        if (fstatat(DirFd, raw, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            error(Text + name, errno);
            continue;
        }
        if (!readable)
            error(Text + name, EILSEQ);
        const bool link = S_ISLNK(info.st_mode);
        if (link) {
            // Reported as what it points to, never entered; a broken link stays an empty entry.
            struct stat target;
            if (fstatat(DirFd, raw, &target, 0) == 0) {
                entry.Record = recordOf(name, target);
            } else {
                error(Text + name, errno, true);
                entry.Record = recordOf(name, info);
            }
        } else {
            entry.Record = recordOf(name, info);
        }
        if (report && OnEntry && (!FoldersOnly || entry.Record.IsDirectory()))
            OnEntry(Text, entry.Record);
        if (descend && !link && entry.Record.IsDirectory()) {
            entry.Name = QByteArray(raw); // only folders are opened by their bytes again
            Subdirectories.push_back(std::move(entry));
        }
        idle();
    }
}

// False when the folder being walked cannot be reached again: its other subfolders are skipped.
bool TFileSearch::walkSubdirectory(const QString& Text, const TDirEntry& Sub)
{
    const QString subText = Text + Sub.Record.Name + u'/';
    const int parentFd = levelFd(m_levels.size() - 1);
    if (parentFd < 0) {
        error(Text, errno);
        return false;
    }
    TLevel level { Sub.Name, 0, 0, openat(parentFd, Sub.Name.constData(), kSubfolderFlags) };
    const int openError = level.Fd < 0 ? errno : 0;
    if (level.Fd >= 0) {
        struct stat info;
        if (fstat(level.Fd, &info) == 0) {
            level.Device = info.st_dev;
            level.Inode = info.st_ino;
        }
        // Only a mount can bring a folder back onto its own path here, links are not entered.
        const bool onPath = std::any_of(m_levels.begin(), m_levels.end(),
            [&](const TLevel& l) { return l.Device == level.Device && l.Inode == level.Inode; });
        if (onPath) {
            ::close(level.Fd);
            error(subText, ELOOP);
            return true;
        }
        if (!CrossMounts && level.Device != m_levels.front().Device) {
            ::close(level.Fd);
            if (OnError)
                OnError(subText, QStringLiteral("mount point of another file system, not entered"));
            return true;
        }
        ++m_openLevels;
    }
    m_levels.push_back(std::move(level));
    keepWithinBudget();
    walkDirectory(subText, Sub.Record, openError);
    if (m_levels.back().Fd >= 0) {
        ::close(m_levels.back().Fd);
        --m_openLevels;
    }
    m_levels.pop_back();
    return true;
}

// The descriptor of a folder on the path, opened again from the nearest open folder above it
// when it was closed; each folder opened again must still be the one that was walked.
int TFileSearch::levelFd(size_t Index)
{
    if (m_levels[Index].Fd >= 0)
        return m_levels[Index].Fd;
    size_t from = Index;
    while (from > 0 && m_levels[from].Fd < 0)
        --from;
    for (size_t i = from; i <= Index; ++i) {
        TLevel& level = m_levels[i];
        if (level.Fd >= 0)
            continue;
        const int fd = i == 0 ? ::open(level.Name.constData(), kFolderFlags)
                              : openat(m_levels[i - 1].Fd, level.Name.constData(), kSubfolderFlags);
        if (fd < 0)
            return -1;
        struct stat info;
        if (fstat(fd, &info) != 0 || quint64(info.st_dev) != level.Device || quint64(info.st_ino) != level.Inode) {
            ::close(fd);
            errno = ESTALE;
            return -1;
        }
        level.Fd = fd;
        ++m_openLevels;
        keepWithinBudget();
    }
    return m_levels[Index].Fd;
}

// Closes the shallowest open folders below the starting one: the walk needs the deep ones next.
void TFileSearch::keepWithinBudget()
{
    for (size_t i = 1; m_openLevels > kMaxOpenFolders && i + 2 < m_levels.size(); ++i) {
        if (m_levels[i].Fd >= 0) {
            ::close(m_levels[i].Fd);
            m_levels[i].Fd = -1;
            --m_openLevels;
        }
    }
}

void TFileSearch::closeLevels()
{
    for (TLevel& level : m_levels) {
        if (level.Fd >= 0)
            ::close(level.Fd);
    }
    m_levels.clear();
    m_openLevels = 0;
}

// Masks follow the Windows rules the specifications come from: "*" and "?" as wildcards,
// letter case ignored, and "*.*" for every name, with or without a dot.
bool TFileSearch::matches(const QString& Name) const
{
    return m_matchAll || m_mask.match(Name).hasMatch();
}

void TFileSearch::error(const QString& Path, int Errno, bool BrokenLink)
{
    LastError = { Errno, BrokenLink };
    if (OnError)
        OnError(Path, QString::fromLocal8Bit(std::strerror(Errno)));
}

void TFileSearch::idle()
{
    if (OnIdle)
        OnIdle();
}
