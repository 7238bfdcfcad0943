// kx_unit_MountSession.cpp: the FUSE callbacks: each turns a kernel request into a question to
// the mount tree (or, for content, to the file on the medium) and its answer into a reply
#define FUSE_USE_VERSION 35
#include "mount/kx_unit_MountSession.h"
#include "base/kx_unit_Error.h"
#include "mount/kx_unit_MountRead.h"
#include "mount/kx_unit_MountTree.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Connects the kernel to a mount tree through libfuse's low-level interface. A session hands this
// record to libfuse as user data, and the callbacks get it back through served, check the node
// number, ask the tree and send one reply per request. File content takes another path: onOpen
// gets a descriptor from the medium and parks it in the file handle, onRead passes it on and
// onRelease closes it. A session is constructed first, then optionally detached, then run; the log
// text in g_fuseMessage is shared by the whole process.
struct TMountServe
{
    const TMountTree& Tree;
    uid_t Owner;
    gid_t Group;
};

namespace {

// The catalogue does not change while it is mounted: the kernel may keep what it was told.
constexpr double kCacheSeconds = 24 * 3600;

// FUSE's own last complaint, for the one line that reports a failed mount.
QString g_fuseMessage;

// Each message replaces the one before, so the last one is what a failed mount reports. vsnprintf
// cuts anything beyond 511 bytes.
void keepFuseMessage(enum fuse_log_level, const char* Format, va_list Arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, Format, Arguments);
    g_fuseMessage = QString::fromLocal8Bit(text).trimmed();
}

// The pointer is the m_serve that the session's constructor gave to fuse_session_new, so that
// record has to live as long as requests can arrive.
const TMountServe& served(fuse_req_t Request)
{
    return *static_cast<const TMountServe*>(fuse_req_userdata(Request));
}

struct stat statOf(const TMountServe& Serve, fuse_ino_t Node)
{
    const TMountStat s = Serve.Tree.Stat(Node);
    struct stat st {};
    st.st_ino = Node;
    // No write bits anywhere; with the default_permissions mount option the kernel itself checks
    // access against these modes and the owner below.
    st.st_mode = s.Directory ? (S_IFDIR | 0555) : (S_IFREG | 0444);
    st.st_nlink = s.Links;
    st.st_size = s.Size;
    st.st_blksize = 4096;
    // st_blocks counts units of 512 bytes, rounded up: 1000 bytes give (1000 + 511) / 512 = 2, and
    // an empty file gives 0.
    st.st_blocks = (s.Size + 511) / 512;
    st.st_uid = Serve.Owner;
    st.st_gid = Serve.Group;
    st.st_atim.tv_sec = st.st_mtim.tv_sec = st.st_ctim.tv_sec = s.Time;
    return st;
}

// Node numbers keep their meaning for the life of the mount, so the generation stays 0 and no
// lookup counts are kept.
fuse_entry_param entryOf(const TMountServe& Serve, fuse_ino_t Node)
{
    fuse_entry_param entry {};
    entry.ino = Node;
    entry.attr = statOf(Serve, Node);
    entry.attr_timeout = kCacheSeconds;
    entry.entry_timeout = kCacheSeconds;
    return entry;
}

void onLookup(fuse_req_t Request, fuse_ino_t Parent, const char* Name)
{
    const TMountServe& serve = served(Request);
    // 0 is free to mean "not found" because the tree numbers nothing 0. The miss goes out as an
    // error, not as an entry with inode 0, so the kernel does not cache it.
    const quint64 node = serve.Tree.Valid(Parent) ? serve.Tree.Lookup(Parent, QString::fromUtf8(Name)) : 0;
    if (node == 0) {
        fuse_reply_err(Request, ENOENT);
        return;
    }
    const fuse_entry_param entry = entryOf(serve, node);
    fuse_reply_entry(Request, &entry);
}

void onGetattr(fuse_req_t Request, fuse_ino_t Node, fuse_file_info*)
{
    const TMountServe& serve = served(Request);
    // Has to come before statOf: the tree's Stat indexes its tables by the number without checking
    // it.
    if (!serve.Tree.Valid(Node)) {
        fuse_reply_err(Request, ENOENT);
        return;
    }
    const struct stat st = statOf(serve, Node);
    fuse_reply_attr(Request, &st, kCacheSeconds);
}

// Positions 0 and 1 are "." and "..", then the folder's entries in their order; each entry
// carries the position after it, where the next call goes on.
void listFolder(fuse_req_t Request, fuse_ino_t Folder, size_t Size, off_t Offset, bool Plus)
{
    const TMountServe& serve = served(Request);
    if (!serve.Tree.Valid(Folder) || !serve.Tree.Stat(Folder).Directory) {
        fuse_reply_err(Request, ENOTDIR);
        return;
    }
    std::vector<char> buffer(Size);
    size_t used = 0;
    // A folder with 3 children has positions 0 to 4, so end is 5. An Offset at or past it skips
    // the loop, and the empty reply tells the kernel that the listing is complete.
    const off_t end = off_t(serve.Tree.ChildCount(Folder)) + 2;
    for (off_t position = Offset; position < end; ++position) {
        quint64 node;
        QByteArray name;
        if (position < 2) {
            node = position == 0 ? Folder : serve.Tree.Parent(Folder);
            name = position == 0 ? QByteArrayLiteral(".") : QByteArrayLiteral("..");
        } else {
            node = serve.Tree.Child(Folder, int(position - 2));
            name = serve.Tree.Name(node);
        }
        size_t length;
        if (Plus) {
            fuse_entry_param entry = entryOf(serve, node);
            // "." and ".." with no node number: the kernel makes no entry of them.
            if (position < 2)
                entry.ino = 0;
            length = fuse_add_direntry_plus(
                Request, buffer.data() + used, Size - used, name.constData(), &entry, position + 1);
        } else {
            struct stat st {};
            st.st_ino = node;
            st.st_mode = serve.Tree.Stat(node).Directory ? S_IFDIR : S_IFREG;
            length = fuse_add_direntry(Request, buffer.data() + used, Size - used, name.constData(), &st, position + 1);
        }
        // The add functions return the length an entry needs even when it does not fit, and then
        // write nothing. Stopping here leaves that entry for the next call, which resumes at the
        // position carried by the last entry that did fit.
        if (length > Size - used)
            break;
        used += length;
    }
    fuse_reply_buf(Request, buffer.data(), used);
}

// The listings never change while mounted: the kernel may keep them.
void onOpendir(fuse_req_t Request, fuse_ino_t Folder, fuse_file_info* Info)
{
    const TMountServe& serve = served(Request);
    if (!serve.Tree.Valid(Folder) || !serve.Tree.Stat(Folder).Directory) {
        fuse_reply_err(Request, ENOTDIR);
        return;
    }
    Info->cache_readdir = 1;
    Info->keep_cache = 1;
    fuse_reply_open(Request, Info);
}

void onReaddir(fuse_req_t Request, fuse_ino_t Folder, size_t Size, off_t Offset, fuse_file_info*)
{
    listFolder(Request, Folder, Size, Offset, false);
}

void onReaddirplus(fuse_req_t Request, fuse_ino_t Folder, size_t Size, off_t Offset, fuse_file_info*)
{
    listFolder(Request, Folder, Size, Offset, true);
}

void onOpen(fuse_req_t Request, fuse_ino_t Node, fuse_file_info* Info)
{
    const TMountServe& serve = served(Request);
    if (!serve.Tree.Valid(Node)) {
        fuse_reply_err(Request, ENOENT);
        return;
    }
    if (serve.Tree.Stat(Node).Directory) {
        fuse_reply_err(Request, EISDIR);
        return;
    }
    // Tested before the medium is touched, so an attempt to open for writing gets EROFS whether or
    // not the disc is present.
    if ((Info->flags & O_ACCMODE) != O_RDONLY) {
        fuse_reply_err(Request, EROFS);
        return;
    }
    const int fd = OpenMountContent(serve.Tree.Content(Node));
    if (fd < 0) {
        // OpenMountContent returns minus an errno while fuse_reply_err wants it positive:
        // -ENOMEDIUM goes out as ENOMEDIUM.
        fuse_reply_err(Request, -fd);
        return;
    }
    // From here the open file owns the descriptor: onRead borrows it and onRelease closes it.
    Info->fh = quint64(fd);
    Info->keep_cache = 1;
    fuse_reply_open(Request, Info);
}

// Replies with a description of where the bytes are, so libfuse can move them from the file
// without a buffer here. FUSE_BUF_FD_SEEK makes it read at pos instead of at the descriptor's
// current position.
void onRead(fuse_req_t Request, fuse_ino_t, size_t Size, off_t Offset, fuse_file_info* Info)
{
    fuse_bufvec content = FUSE_BUFVEC_INIT(Size);
    content.buf[0].flags = fuse_buf_flags(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
    content.buf[0].fd = int(Info->fh);
    content.buf[0].pos = Offset;
    fuse_reply_data(Request, &content, FUSE_BUF_SPLICE_MOVE);
}

void onRelease(fuse_req_t Request, fuse_ino_t, fuse_file_info* Info)
{
    ::close(int(Info->fh));
    fuse_reply_err(Request, 0);
}

// The xattr protocol: a size of 0 asks for the length, a smaller buffer is ERANGE.
void replyBytes(fuse_req_t Request, const QByteArray& Bytes, size_t Size)
{
    if (Size == 0)
        fuse_reply_xattr(Request, size_t(Bytes.size()));
    else if (Size < size_t(Bytes.size()))
        fuse_reply_err(Request, ERANGE);
    else
        fuse_reply_buf(Request, Bytes.constData(), size_t(Bytes.size()));
}

void onGetxattr(fuse_req_t Request, fuse_ino_t Node, const char* Name, size_t Size)
{
    const TMountServe& serve = served(Request);
    if (!serve.Tree.Valid(Node)) {
        fuse_reply_err(Request, ENOENT);
        return;
    }
    for (const auto& [name, value] : serve.Tree.Attributes(Node)) {
        if (name == Name) {
            replyBytes(Request, value, Size);
            return;
        }
    }
    fuse_reply_err(Request, ENODATA);
}

void onListxattr(fuse_req_t Request, fuse_ino_t Node, size_t Size)
{
    const TMountServe& serve = served(Request);
    if (!serve.Tree.Valid(Node)) {
        fuse_reply_err(Request, ENOENT);
        return;
    }
    QByteArray names;
    // The list is names that each end in NUL: "user.xdg.comment" and "user.xdg.tags" take 17 + 14
    // = 31 bytes. A node without attributes gives an empty list, not an error.
    for (const auto& attribute : serve.Tree.Attributes(Node))
        names += attribute.first + '\0';
    replyBytes(Request, names, Size);
}

const fuse_lowlevel_ops kOperations = [] {
    fuse_lowlevel_ops ops {};
    ops.lookup = onLookup;
    ops.getattr = onGetattr;
    ops.opendir = onOpendir;
    ops.readdir = onReaddir;
    ops.readdirplus = onReaddirplus;
    ops.open = onOpen;
    ops.read = onRead;
    ops.release = onRelease;
    ops.getxattr = onGetxattr;
    ops.listxattr = onListxattr;
    return ops;
}();

} // namespace

void CheckMountPoint(const QString& MountPoint)
{
    const QFileInfo info(MountPoint);
    // Hidden and System make dot files, sockets and broken links count too, so a folder holding
    // nothing but ".x" is refused.
    if (!info.isDir() || !QDir(MountPoint).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw EKavorex(QStringLiteral("Mount point is not an empty folder: %1").arg(MountPoint));
}

void CheckFuseDevice(const QString& Device)
{
    // Opening tests the device's presence and the user's rights at once, for both directions,
    // since requests are read from it and replies written to it.
    const int fd = ::open(QFile::encodeName(Device).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        throw EKavorex(QStringLiteral("FUSE is not available: %1: %2")
                .arg(Device, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ::close(fd);
}

void TMountSession::TDeleter::operator()(fuse_session* Session) const
{
    fuse_session_destroy(Session);
}

// The path is made absolute at once because Detach moves the process to "/", where a relative one
// would no longer lead to the mount when it is unmounted.
TMountSession::TMountSession(const TMountTree& Tree, const QString& MountPoint)
    : m_serve(new TMountServe { Tree, ::geteuid(), ::getegid() })
    , m_mountPoint(QFileInfo(MountPoint).absoluteFilePath())
{
    // Set before the session is made, so complaints about the options are caught as well; clearing
    // the text keeps an earlier mount's message out of this one's error.
    fuse_set_log_func(keepFuseMessage);
    g_fuseMessage.clear();
    const char* arguments[] = { "kavorex", "-o", "ro,default_permissions,fsname=kavorex,subtype=kavorex" };
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(arguments));
    m_session.reset(fuse_session_new(&args, &kOperations, sizeof kOperations, m_serve.get()));
    if (!m_session || fuse_session_mount(m_session.get(), QFile::encodeName(m_mountPoint).constData()) != 0) {
        throw EKavorex(QStringLiteral("Cannot mount at %1: %2")
                .arg(m_mountPoint, g_fuseMessage.isEmpty() ? QStringLiteral("FUSE refused") : g_fuseMessage));
    }
    m_mounted = true;
}

// Unmounting comes first, while the session still exists; the members then go in reverse order,
// the session before the record its callbacks read.
TMountSession::~TMountSession()
{
    if (m_mounted)
        fuse_session_unmount(m_session.get());
}

void TMountSession::Detach()
{
    // 0 asks for the background. The calling process exits inside this call without running
    // destructors, so it does not take the mount down; the child's standard streams go to
    // /dev/null.
    fuse_daemonize(0);
}

void TMountSession::Run()
{
    // FUSE installs its handlers only over the default ones; the command line's own Ctrl-C
    // watch is set aside while the mount is served.
    const int watched[] = { SIGINT, SIGTERM, SIGHUP };
    struct sigaction previous[3];
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    // The handlers found here are kept in previous and put back after the loop, ahead of the
    // throw, so a failure leaves the process's own signal handling in force too.
    for (int i = 0; i < 3; ++i)
        ::sigaction(watched[i], &standard, &previous[i]);
    fuse_set_signal_handlers(m_session.get());
    const int result = fuse_session_loop(m_session.get());
    fuse_remove_signal_handlers(m_session.get());
    for (int i = 0; i < 3; ++i)
        ::sigaction(watched[i], &previous[i], nullptr);
    // A loop ended by a signal may return that signal's number, which is positive and counts as a
    // normal end; a negative result is minus an errno.
    if (result < 0) {
        throw EKavorex(QStringLiteral("The mount at %1 failed: %2")
                .arg(m_mountPoint, QString::fromLocal8Bit(std::strerror(-result))));
    }
}
