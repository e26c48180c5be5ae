// The output calls on POSIX systems.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "platform/output_system.h"

namespace kestrova::os {
namespace {

// An inode number is unique only within its device, so both are needed to tell files apart.
FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            S_ISREG(status.st_mode)};
}

// Connects to the Unix socket at a path, as a stream first and then as sequenced packets. The
// caller owns the descriptor it gets.
int ConnectSocket(const std::string& path, int& error) {
    sockaddr_un address{};
    // The closing NUL must fit as well, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (const int type : {SOCK_STREAM, SOCK_SEQPACKET}) {
        const int descriptor = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (descriptor < 0) {
            error = errno;
            return -1;
        }
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
            0) {
            ::shutdown(descriptor, SHUT_RD);
            return descriptor;
        }
        // Saved before close, which may change errno.
        error = errno;
        ::close(descriptor);
        // EPROTOTYPE says that the socket there is of another type, the one failure that the
        // second type can cure.
        if (error != EPROTOTYPE) {
            break;
        }
    }
    return -1;
}

// Whether the folder of a link lies on Linux's proc file system, where every link is made by
// the system for a process and its open files.
bool OnProcFileSystem(const std::string& path) {
#ifdef __linux__
    constexpr long kProcMagic = 0x9fa0;
    const std::size_t slash = path.find_last_of('/');
    // The folder is asked about, not the link, because statfs would follow the link to its
    // target's file system. "/x" gives "/", "a/b" gives "a" and a bare name gives ".".
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    struct statfs status {};
    return ::statfs(folder.c_str(), &status) == 0 && status.f_type == kProcMagic;
#else
    (void)path;
    return false;
#endif
}

// The temporary files that a signal removes. A slot is free (0), being filled (1) or holds a
// name (2); the handler reads only slots that hold one.
struct Registered {
    // Becomes 2 only after the folder and the name are filled in, so the handler never reads half
    // a name.
    std::atomic<int> state{0};
    // Borrowed, not owned: the folder has to stay open for as long as the slot holds a name.
    int folder = -1;
    // A fixed array, because a signal handler can neither allocate nor read a std::string that may
    // be changing.
    char name[256] = {};
};
// When all slots are taken, Register fails and CreateTemporary still makes its file, which a
// signal then leaves behind.
constexpr int kSlots = 16;
Registered registered[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
// What each signal did before, at the same index as in kSignals.
struct sigaction previous[std::size(kSignals)];
std::atomic<bool> handlersInstalled{false};

// Idle, in a critical section, or ending because of a signal.
enum : int { kIdle, kCritical, kEnding };
// Works as a lock between critical sections and the handler: whoever moves it away from kIdle
// holds it.
std::atomic<int> phase{kIdle};
// Room for one signal: a later one in the same critical section takes the place of the earlier.
std::atomic<int> pendingSignal{0};
// Counted for each thread, so that only its outermost enter and leave touch `phase`.
thread_local int criticalDepth = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free state");

// The handler is installed only for the signals of kSignals, so it never gets the 0 at the end as
// a fallback.
std::size_t SignalIndex(int signal) {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] == signal) {
            return i;
        }
    }
    return 0;
}

// What a signal does once no name is being swapped: a program's own handler is called as
// it would have been; otherwise the temporary files go and the signal ends the process as
// it would have without us. Only async-signal-safe calls.
void ActOnSignal(int signal, siginfo_t* info, void* context) {
    const struct sigaction& before = previous[SignalIndex(signal)];
    if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
        // The program's handler may return and the process go on. The phase is released first,
        // since left at kEnding it would make a later EnterCritical wait without end.
        phase.store(kIdle);
        before.sa_sigaction(signal, info, context);
        return;
    }
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        phase.store(kIdle);
        before.sa_handler(signal);
        return;
    }
    for (Registered& slot : registered) {
        // The name is resolved against the open folder, so the file is found even if the folder
        // has been moved.
        if (slot.state.load() == 2) {
            ::unlinkat(slot.folder, slot.name, 0);
        }
    }
    // With the default action back in place, the parent sees a process ended by this signal and
    // not by an exit code.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while the handler runs, the signal ends the process as soon as it returns; from
    // outside a handler it ends it here.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::raise(signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

// Acts at once when the phase is idle and leaves the signal to LeaveCritical when a section is
// running. In the kEnding phase it does nothing, as a signal is already being acted on.
void OnSignal(int signal, siginfo_t* info, void* context) {
    // The interrupted code may be about to read errno after a failed call of its own.
    const int saved = errno;
    int expected = kIdle;
    if (phase.compare_exchange_strong(expected, kEnding)) {
        ActOnSignal(signal, info, context);
    } else if (expected == kCritical) {
        pendingSignal.store(signal);
    }
    errno = saved;
}

// Installs the handler for each signal that is not ignored, the first time a temporary file
// is made. A signal the process ignores (nohup, a shell's trap '' PIPE) stays ignored.
void InstallHandlers() {
    // The exchange lets one caller through, even when several threads make their first temporary
    // file together.
    if (handlersInstalled.exchange(true)) {
        return;
    }
    // The old action is stored before ours is set, because a signal may come right afterwards and
    // ActOnSignal reads it.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous[i]);
        if ((previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_sigaction = OnSignal;
        // SA_RESTART lets many system calls go on after a signal that was only kept for later,
        // instead of failing with EINTR.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        // With every signal blocked during the handler, a second one cannot interrupt the clean-up
        // on the same thread.
        sigfillset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

// Claims a free slot by compare-and-exchange, so that two threads never fill the same one. False
// when the name and its NUL need more than 256 bytes or when no slot is free.
bool Register(int folder, const std::string& name) {
    if (name.size() >= sizeof registered[0].name) {
        return false;
    }
    for (Registered& slot : registered) {
        int expected = 0;
        if (slot.state.compare_exchange_strong(expected, 1)) {
            slot.folder = folder;
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.state.store(2);
            return true;
        }
    }
    return false;
}

// Both the descriptor and the name must match, as the same name may exist in two folders. A name
// that was never registered is simply not found.
void Forget(int folder, const std::string& name) {
    for (Registered& slot : registered) {
        if (slot.state.load() == 2 && slot.folder == folder && name == slot.name) {
            slot.state.store(0);
        }
    }
}

// A name in the folder that does not exist yet: "." + stem + "." + eight letters + suffix.
std::string RandomName(const std::string& stem, const char* suffix) {
    // One generator for each thread, seeded once, so that no lock is needed.
    static thread_local std::mt19937_64 random(std::random_device{}());
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tail;
    for (int i = 0; i < 8; ++i) {
        // sizeof counts the closing NUL too, hence the - 1: there are 62 characters to draw from.
        tail += kLetters[random() % (sizeof kLetters - 1)];
    }
    // The stem "out.txt" with ".tmp" gives something like ".out.txt.aB3dE9xZ.tmp". Nothing is
    // looked up here; the exclusive open in CreateTemporary finds out whether the name is free.
    return "." + stem + "." + tail + suffix;
}

// Renames within one folder. Outside Linux only the plain rename is there, and any flag ends in
// EINVAL, which Unsupported recognises, so that SwapIn moves on to its next method.
bool RenameAt(int folder, const std::string& from, const std::string& to, unsigned flags,
              int& error) {
#ifdef __linux__
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), flags) == 0) {
        return true;
    }
#else
    if (flags == 0 && ::renameat(folder, from.c_str(), folder, to.c_str()) == 0) {
        return true;
    }
    errno = flags == 0 ? errno : EINVAL;
#endif
    error = errno;
    return false;
}

// Whether a file system lacks a kind of rename (EINVAL from one that cannot exchange, ENOSYS
// from an old kernel).
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

#ifndef RENAME_EXCHANGE
// For headers that lack these names. Outside Linux, RenameAt only tests whether the flags are 0.
constexpr unsigned RENAME_EXCHANGE = 2;
constexpr unsigned RENAME_NOREPLACE = 1;
#endif

}  // namespace

// Uses lstat, so a link whose target is gone is still a Link. Any failure of the look-up leaves
// the kind at Missing, also one such as EACCES, so `error` has to be read before the name is taken
// as free.
Entry Inspect(const std::string& path) {
    Entry entry;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        entry.error = errno;
        return entry;
    }
    if (S_ISLNK(status.st_mode)) {
        entry.kind = EntryKind::Link;
        entry.magic = OnProcFileSystem(path);
        // st_size is the length of the link's text, but links on proc report 0, and 255 is the
        // first guess then. The extra byte lets a text that just fits be told from one that was
        // cut.
        std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                               1);
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
            if (n < 0) {
                // The name may have gone, or stopped being a link, since lstat.
                entry.kind = EntryKind::Missing;
                entry.error = errno;
                return entry;
            }
            // readlink cuts a long text without an error and adds no NUL, so a completely filled
            // buffer counts as cut and is read again with twice the room.
            if (static_cast<std::size_t>(n) < text.size()) {
                entry.linkTarget.assign(text.data(), static_cast<std::size_t>(n));
                return entry;
            }
            text.resize(text.size() * 2);  // the link grew since lstat
        }
    }
    if (S_ISREG(status.st_mode)) {
        entry.kind = EntryKind::Regular;
        entry.mode = static_cast<unsigned>(status.st_mode & 07777);
        entry.links = static_cast<std::uint64_t>(status.st_nlink);
        entry.owner = static_cast<unsigned>(status.st_uid);
        entry.group = static_cast<unsigned>(status.st_gid);
    } else if (S_ISDIR(status.st_mode)) {
        entry.kind = EntryKind::Directory;
    } else if (S_ISSOCK(status.st_mode)) {
        entry.kind = EntryKind::Socket;
    } else {
        // Devices and FIFOs end up here; IsFifo tells the latter apart.
        entry.kind = EntryKind::Other;
    }
    return entry;
}

// stat follows links, so a link and its target have equal identities. Every failure gives nothing,
// not just a missing file.
std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return IdentityOf(status);
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return IdentityOf(status);
}

bool IsOpenDescriptor(int descriptor) {
    // F_GETFD changes nothing and fails on a number that is not open.
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

bool IsWritableDescriptor(int descriptor) {
    const int flags = descriptor >= 0 ? ::fcntl(descriptor, F_GETFL) : -1;
    // The access mode is a small number inside the flags, not a set of separate bits, so it is
    // masked out and compared.
    return flags != -1 && ((flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR);
}

bool CanWrite(const std::string& path, int& error) {
    // Without AT_EACCESS the real user would be checked, who is another one in a set-user-ID
    // program.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// Follows links, so a link to a FIFO counts as one.
bool IsFifo(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

int OpenInPlace(const std::string& path, EntryKind kind, bool needReader, int& error) {
    // open cannot open a socket by its path; it has to be connected to.
    if (kind == EntryKind::Socket) {
        return ConnectSocket(path, error);
    }
    // No O_CREAT and no O_TRUNC: what is there is written into, never made or emptied. A
    // FIFO opened without O_NONBLOCK waits for its reader; with it, a FIFO without one fails
    // at once with ENXIO, and the descriptor is made blocking again for the writes.
    const bool noWait = needReader && IsFifo(path);
    // O_NOCTTY keeps a terminal that is written to from becoming the controlling terminal of the
    // process.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (noWait ? O_NONBLOCK : 0));
    if (descriptor < 0) {
        error = errno;
        return descriptor;
    }
    if (noWait) {
        // If O_NONBLOCK stayed on, WriteAll would fail with EAGAIN whenever the FIFO is full, as
        // it retries only EINTR.
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags == -1 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            error = errno;
            ::close(descriptor);
            return -1;
        }
    }
    return descriptor;
}

bool OpenFolder(const std::string& path, Folder& folder, int& error) {
    folder.path = path;
    // O_DIRECTORY makes a path to anything but a folder fail with ENOTDIR. The descriptor is then
    // -1, which CloseFolder passes over.
    folder.descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.descriptor < 0) {
        error = errno;
        return false;
    }
    return true;
}

void CloseFolder(Folder& folder) {
    if (folder.descriptor >= 0) {
        ::close(folder.descriptor);
    }
    // Reset so that a second call cannot close the same number after it has been given to another
    // file.
    folder.descriptor = -1;
}

// Tries up to 100 random names and goes on only when one was taken. After success the name stays
// registered until RemoveIn or a swap that moves the file frees its slot.
int CreateTemporary(const Folder& folder, const std::string& stem, std::string& name, int& error) {
    InstallHandlers();
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomName(stem, ".tmp");
        // The name is known to the handler before it exists, and the file is made in a
        // critical section, so that no signal comes between the two.
        EnterCritical();
        const bool known = Register(folder.descriptor, name);
        // O_EXCL refuses any name that exists, even a link, so no other file is opened by chance.
        // Mode 0600 keeps the contents to the owner until SetMode changes it.
        const int descriptor = ::openat(folder.descriptor, name.c_str(),
                                        O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Read at once, because LeaveCritical may run a signal handler that changes errno.
        error = errno;
        if (descriptor < 0 && known) {
            Forget(folder.descriptor, name);
        }
        LeaveCritical();
        if (descriptor >= 0) {
            return descriptor;
        }
        if (error != EEXIST) {
            return -1;
        }
    }
    // Every name was taken; `error` still says EEXIST.
    return -1;
}

void RemoveIn(const Folder& folder, const std::string& name) {
    ::unlinkat(folder.descriptor, name.c_str(), 0);
    // Forgotten only after the removal: a signal between the two just tries to remove the name
    // again.
    Forget(folder.descriptor, name);
}

int OpenIn(const Folder& folder, const std::string& name, bool write, int& error) {
    const int descriptor = ::openat(folder.descriptor, name.c_str(),
                                    (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = errno;
    }
    return descriptor;
}

int OpenSpool(int& error) {
    const char* folder = std::getenv("TMPDIR");
    // A TMPDIR that is unset, empty or relative is passed over in favour of /tmp.
    const std::string base = folder != nullptr && *folder == '/' ? folder : "/tmp";
    int descriptor = -1;
#ifdef O_TMPFILE
    // This file never has a name, so there is nothing for a signal to leave behind. Where
    // O_TMPFILE is not supported the open fails and the way below is taken.
    descriptor = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        return descriptor;
    }
#endif
    // A named file, removed at once; the critical section keeps a signal from coming between.
    std::string path = base + "/kestrova-XXXXXX";
    EnterCritical();
    // Writes the chosen name over the six X's in `path`, which unlink then uses.
    descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    error = errno;
    if (descriptor >= 0) {
        ::unlink(path.c_str());
    }
    LeaveCritical();
    return descriptor;
}

// Takes the gentlest way that the file system offers: a rename that refuses to replace for a new
// name, an exchange for an existing one, and a backup last. `swap.how` records the way for
// SwapBack and DropOld. The name may appear or vanish between the look and the rename; the look is
// then repeated, up to three rounds, before EAGAIN.
bool SwapIn(const Folder& folder, const std::string& temporary, const std::string& name, Swap& swap,
            int& error) {
    const int at = folder.descriptor;
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat status {};
        // Links are not followed: a link under this name is replaced itself, not the file it leads
        // to.
        if (::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                error = errno;
                return false;
            }
            // A new name: taken only while it is still free.
            if (RenameAt(at, temporary, name, RENAME_NOREPLACE, error)) {
                swap.how = Swap::How::New;
                // The file has left its temporary name, so the slot becomes free for another.
                Forget(at, temporary);
                return true;
            }
            // The name has appeared since the look, so the next round handles it as an existing
            // file.
            if (error == EEXIST) {
                continue;
            }
            // The plain rename is tried only where the careful one is not supported; any other
            // error is final.
            if (!Unsupported(error) || !RenameAt(at, temporary, name, 0, error)) {
                return false;
            }
            swap.how = Swap::How::New;
            Forget(at, temporary);
            return true;
        }
        // Has to be refused here, since an exchange would swap a file and a folder without
        // complaint.
        if (S_ISDIR(status.st_mode)) {
            error = EISDIR;
            return false;
        }
        if (RenameAt(at, temporary, name, RENAME_EXCHANGE, error)) {
            // The old file is under the temporary name now, and goes with it.
            swap.how = Swap::How::Exchanged;
            // The slot is kept on purpose: it now covers the old file, which a signal would
            // remove.
            return true;
        }
        if (error == ENOENT) {
            continue;  // gone meanwhile: a new name
        }
        if (!Unsupported(error)) {
            return false;
        }
        // No exchange here: the old file is kept under a second name, a hard link where the
        // file system has them, so that the name is never missing.
        swap.backup = RandomName(name, ".old");
        // With a hard link the old file has two names for a moment, and the rename then replaces
        // `name` in one step.
        if (::linkat(at, name.c_str(), at, swap.backup.c_str(), 0) == 0) {
            if (RenameAt(at, temporary, name, 0, error)) {
                swap.how = Swap::How::Backup;
                Forget(at, temporary);
                return true;
            }
            ::unlinkat(at, swap.backup.c_str(), 0);
            return false;
        }
        // Without hard links the old file is moved aside, and `name` is missing until the next
        // rename.
        if (!RenameAt(at, name, swap.backup, 0, error)) {
            return false;
        }
        if (RenameAt(at, temporary, name, 0, error)) {
            swap.how = Swap::How::Backup;
            Forget(at, temporary);
            return true;
        }
        // Puts the old file back. Its own error goes to `ignored`, so that `error` keeps the
        // reason of the rename that failed.
        int ignored = 0;
        RenameAt(at, swap.backup, name, 0, ignored);
        return false;
    }
    error = EAGAIN;
    return false;
}

// Undoes what `swap.how` records. Success sets it to None, so that a second call does nothing; a
// failure leaves it as it was, and the call can be repeated.
bool SwapBack(const Folder& folder, const std::string& temporary, const std::string& name,
              Swap& swap, int& error) {
    const int at = folder.descriptor;
    bool done = true;
    switch (swap.how) {
        case Swap::How::None:
            return true;
        case Swap::How::Exchanged:
            // A second exchange restores both names. The temporary name has kept its slot all
            // along.
            done = RenameAt(at, temporary, name, RENAME_EXCHANGE, error);
            break;
        case Swap::How::New:
            done = RenameAt(at, name, temporary, 0, error);
            if (done) {
                // SwapIn freed the slot, so the name is registered again for a signal to find.
                Register(at, temporary);
            }
            break;
        case Swap::How::Backup:
            // The new file goes with the rename; no temporary name is left.
            done = RenameAt(at, swap.backup, name, 0, error);
            break;
    }
    if (done) {
        swap.how = Swap::How::None;
    }
    return done;
}

// After this the swap cannot be undone, as `how` is None. A new name had no old file, so there is
// nothing to remove for it.
void DropOld(const Folder& folder, const std::string& temporary, Swap& swap) {
    if (swap.how == Swap::How::Exchanged) {
        RemoveIn(folder, temporary);
    } else if (swap.how == Swap::How::Backup) {
        ::unlinkat(folder.descriptor, swap.backup.c_str(), 0);
    }
    swap.how = Swap::How::None;
}

bool SetOwner(int descriptor, unsigned owner, unsigned group, int& error) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
        return false;
    }
    // Nothing would change, so the call and its possible failure are spared.
    if (status.st_uid == owner && status.st_gid == group) {
        return true;
    }
    if (::fchown(descriptor, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool Reserve(int descriptor, std::uint64_t size, int& error) {
    struct stat status {};
    // posix_fallocate refuses a length of 0 with EINVAL, though there is nothing to reserve.
    if (size == 0) {
        return true;
    }
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
        return false;
    }
    // Returns its error number and does not set errno. EOPNOTSUPP counts as success because the
    // reservation is only an early check: a full disk then shows in WriteAll.
    const int failure = ::posix_fallocate(descriptor, 0, static_cast<off_t>(size));
    if (failure == 0 || failure == EOPNOTSUPP) {
        return true;
    }
    // A file system may have grown the file in part before it ran out of space.
    struct stat after {};
    if (::fstat(descriptor, &after) == 0 && after.st_size != status.st_size) {
        // The result is dropped on purpose, as the failure to report is the one of the
        // reservation.
        [[maybe_unused]] const int cut = ::ftruncate(descriptor, status.st_size);
    }
    error = failure;
    return false;
}

std::optional<std::uint64_t> Length(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool SetLength(int descriptor, std::uint64_t size, int& error) {
    // A greater size lengthens the file with zero bytes.
    if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// pread and pwrite carry their own offsets, so the position of neither descriptor moves. After a
// failure the target may be overwritten in part.
bool CopyOver(int from, int to, std::uint64_t size, int& error) {
    std::vector<char> buffer(256 * 1024);
    std::uint64_t done = 0;
    while (done < size) {
        // The last round takes only what is left: 600 KiB go as 256, 256 and 88.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
        const ssize_t n = ::pread(from, buffer.data(), want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A 0 before `size` bytes means that the source is shorter than the caller said, which is
        // reported as EIO.
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        std::size_t written = 0;
        while (written < static_cast<std::size_t>(n)) {
            const ssize_t w =
                ::pwrite(to, buffer.data() + written, static_cast<std::size_t>(n) - written,
                         static_cast<off_t>(done + written));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes is an error too, or this loop would never end.
            if (w <= 0) {
                error = w < 0 ? errno : EIO;
                return false;
            }
            written += static_cast<std::size_t>(w);
        }
        done += static_cast<std::uint64_t>(n);
    }
    // Cut only after all bytes are in, so a copy that fails leaves the rest of the old contents in
    // place.
    if (::ftruncate(to, static_cast<off_t>(size)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

void EnterCritical() {
    // Only the outermost call takes the phase; a nested one would find the kCritical set by its
    // own thread and wait for itself.
    if (criticalDepth++ > 0) {
        return;
    }
    for (;;) {
        int expected = kIdle;
        if (phase.compare_exchange_strong(expected, kCritical)) {
            return;
        }
        // A signal is ending the process on another thread.
        ::pause();
    }
}

void LeaveCritical() {
    if (--criticalDepth > 0) {
        return;
    }
    // Released before the pending signal is looked at: one that comes from here on finds the phase
    // idle and is acted on by OnSignal itself.
    phase.store(kIdle);
    if (const int signal = pendingSignal.exchange(0); signal != 0) {
        int expected = kIdle;
        if (phase.compare_exchange_strong(expected, kEnding)) {
            // The signal's own details are gone by now, so a program's handler gets its number and
            // a null context.
            siginfo_t info{};
            info.si_signo = signal;
            ActOnSignal(signal, &info, nullptr);
        }
    }
}

bool WriteAll(int descriptor, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(descriptor, data, size);
        if (n < 0) {
            // EINTR comes only when nothing was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        // A short write moves on by what was taken: with 60 of 100 bytes written, the next round
        // offers 40.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SetMode(int descriptor, unsigned mode, int& error) {
    // Unlike the mode given to open, this one is not reduced by the process's mask.
    if (::fchmod(descriptor, static_cast<mode_t>(mode)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool Synchronise(int descriptor, int& error) {
    // fsync answers with EINVAL or EROFS for what cannot be synchronised, such as a pipe.
    if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        error = errno;
        return false;
    }
    return true;
}

bool Close(int descriptor, int& error) {
    // Linux has released the descriptor even when close reports EINTR. A second close could hit a
    // file opened meanwhile, so this counts as closed.
    if (::close(descriptor) != 0 && errno != EINTR) {
        error = errno;
        return false;
    }
    return true;
}

unsigned NewFileMode() {
    // The mask can be read only by setting it, so it is put back at once; files that other threads
    // make in between get 022. A mask of 027 gives the mode 0640.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
}

std::FILE* OpenForReading(const std::string& path, int& error) {
    // Cleared first, because standard C does not promise that fopen sets errno; EIO stands in when
    // it stays 0.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
    }
    return file;
}

std::string ErrorText(int error) {
    if (error == 0) {
        error = EIO;
    }
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which may not be the buffer; the POSIX one fills
    // the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
#else
    const char* text = ::strerror_r(error, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    // A number that the system has no text for gets one that says what it is: "error number 9999".
    if (text == nullptr || *text == '\0' || std::strncmp(text, "Unknown error", 13) == 0) {
        return "error number " + std::to_string(error);
    }
    return text;
}

unsigned ReplacingMode(unsigned mode) {
    // Clears the set-user-ID and set-group-ID bits and keeps the rest: 04755 becomes 0755.
    return mode & ~06000u;
}

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // The root keeps its slash: "/out.txt" gives "/", while "a/b/out.txt" gives "a/b".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A path that ends in a slash has an empty last name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

namespace {

// The whole text must be a number from 0 that fits an int: "3" gives 3, while "", "3x", "-1" and a
// number too great give nothing.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The path with each run of slashes made one and each "." name left out, as the system reads
// it; ".." stays, as it depends on the links before it.
std::string Lexical(std::string_view path) {
    // "//dev/./stdout" starts with an empty name and gives "/"; the next empty name is skipped,
    // "dev" makes "/dev", "." is skipped and "stdout" makes "/dev/stdout".
    std::string out;
    std::size_t at = 0;
    while (at < path.size()) {
        // find gives npos for the last name, which min turns into the end of the path.
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view name = path.substr(at, end - at);
        if (at == 0 && name.empty()) {
            out += '/';  // out is empty here
        } else if (!name.empty() && name != ".") {
            if (!out.empty() && out.back() != '/') {
                out += '/';
            }
            out += name;
        }
        at = end + 1;
    }
    return out;
}

}  // namespace

// Compares text only: no link is followed, and "/dev/fd/7" gives 7 whether or not 7 is open.
// IsOpenDescriptor answers that.
std::optional<int> DescriptorOfName(std::string_view path) {
    const std::string name = Lexical(path);
    if (name == "/dev/stdout") {
        return kStandardOutput;
    }
    if (name == "/dev/stderr") {
        return 2;
    }
    if (name == "/dev/stdin") {
        return 0;
    }
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            // The rest must be a bare number, so "/dev/fd/3/x" and "/dev/fd/" stand for no
            // descriptor.
            return Number(std::string_view(name).substr(prefix.size()));
        }
    }
    return std::nullopt;
}

}  // namespace kestrova::os
