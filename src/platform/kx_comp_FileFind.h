// kx_comp_FileFind.h: walks a directory tree and reports its directories and entries to callbacks
#pragma once
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

/// What the walk reports for one entry: the platform's find record.
struct TSearchRec
{
    static constexpr quint32 faDirectory = 0x10;

    QString Name;
    quint32 Attr = 0;
    qint64 Size = 0; // bytes; 0 for directories, FIFOs, sockets, devices and broken links
    qint64 Time = 0; // last write, seconds since 1970 in UTC (st_mtime)
    /// A regular file, or a link to one: the only kind of entry whose bytes may be read.
    /// Opening a FIFO or a device would block or act on hardware.
    bool RegularFile = false;

    bool IsDirectory() const { return Attr & faDirectory; }
};

/// Walks a directory tree on the calling thread. Every directory goes to OnDirectory before its
/// own entries go to OnEntry, and a directory's subdirectories are walked after all its entries
/// were reported, one subtree at a time, in the order the file system lists them. Directory
/// paths end in "/".
///
/// Symbolic links are never followed into folders (as find and du do): a link is reported with
/// what it points to (a link to a folder as a folder that is not entered), a broken link as an
/// entry of size 0 and an error. So the walk stays inside the starting folder. Folders are
/// opened relative to their parent's descriptor, so trees deeper than PATH_MAX are walked
/// whole, while only a bounded number of descriptors stays open. What cannot be read (a
/// directory without permission, an entry that vanished, a name that is not valid UTF-8) goes
/// to OnError and the walk goes on.
class TFileSearch
{
public:
    using TDirectoryEvent = std::function<void(const QString& Directory, const TSearchRec& Record)>;
    using TEntryEvent = std::function<void(const QString& Directory, const TSearchRec& Record)>;
    using TErrorEvent = std::function<void(const QString& Path, const QString& Reason)>;

    TFileSearch() = default;
    TFileSearch(const TFileSearch&) = delete;
    TFileSearch& operator=(const TFileSearch&) = delete;
    ~TFileSearch();

    QString Spec;
    qint32 MaxLevels = 0; // 0: no limit; 1: the starting directory only
    bool FoldersOnly = false;
    bool Stop = false; // set by a callback: the walk ends before its next entry
    /// False: as find -xdev, folders of another file system (mount points below the starting
    /// folder) are reported as entries but not entered, each with an OnError line saying so.
    bool CrossMounts = false;
    bool Busy = false;

    TDirectoryEvent OnDirectory;
    TEntryEvent OnEntry;
    TErrorEvent OnError;
    /// Why the error OnError is being told of happened, for a caller that words it itself:
    /// the errno, and whether the entry is a link that leads nowhere. Valid during OnError.
    struct TErrorCause
    {
        int Errno = 0;
        bool BrokenLink = false;
    };
    TErrorCause LastError;
    /// Called after every entry so a window stays responsive (the caller throttles it).
    std::function<void()> OnIdle;

    /// Walks every item of Spec: the first item is a path with a file mask ("/data/*.*"), each
    /// later ";"-separated item a mask, or relative path with mask, taken in the directory of
    /// the item before it.
    void Search(const QString& Spec, quint16 MaxLevels, bool FoldersOnly);
    /// Walks one folder with one mask; Folder is taken as it stands, so a ";" in it is no separator.
    void SearchFolder(const QString& Folder, const QString& Mask, quint16 MaxLevels, bool FoldersOnly);

    /// The items of a specification, each a full path with mask.
    static QStringList SplitSpec(const QString& Spec);

    /// Most folder descriptors a walk keeps open; deeper folders are opened again from the
    /// nearest open one when the walk climbs back to them.
    static constexpr int kMaxOpenFolders = 64;

private:
    struct TDirEntry
    {
        QByteArray Name;
        TSearchRec Record;
    };
    // One folder of the path from the item's directory down to the current one.
    struct TLevel
    {
        QByteArray Name; // the whole path for the item's directory, else the name in its parent
        quint64 Device = 0;
        quint64 Inode = 0;
        int Fd = -1; // -1 while closed to stay within kMaxOpenFolders
    };

    struct TWalkEnd;
    void begin(const QString& Spec, quint16 MaxLevels, bool FoldersOnly);
    void walkItem(const QString& Item);
    void walkFolder(const QString& Folder, const QString& Mask);
    void walkDirectory(const QString& Text, const TSearchRec& Record, int OpenError);
    void listDirectory(int DirFd, const QString& Text, std::vector<TDirEntry>& Subdirectories);
    bool walkSubdirectory(const QString& Text, const TDirEntry& Sub);
    int levelFd(size_t Index);
    void keepWithinBudget();
    void closeLevels();
    bool matches(const QString& Name) const;
    void error(const QString& Path, int Errno, bool BrokenLink = false);
    void idle();

    QRegularExpression m_mask; // the item's mask unless m_matchAll
    bool m_matchAll = true;
    std::vector<TLevel> m_levels; // invariant: the folders from the item's directory down to the current one
    int m_openLevels = 0; // how many of m_levels hold an open descriptor
};
