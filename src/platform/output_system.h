#pragma once

// The few file-system calls that an output target needs, behind one narrow interface so that
// the rest of the output code is the same on every platform. Errors are the platform's error
// numbers; ErrorText turns one into its description.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::os {

// Which file a path or a descriptor names: equal identities are the same file whatever the
// names.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool regular = false;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class EntryKind { Missing, Regular, Directory, Link, Socket, Other };

// What a name is itself, links not followed.
struct Entry {
    EntryKind kind = EntryKind::Missing;
    int error = 0;           // the failure of the look-up, when kind is Missing
    unsigned mode = 0;       // permission bits of a regular file
    std::string linkTarget;  // the text of a link
    // A link that the system makes for an open file (Linux's /proc/PID/fd/N): its text is a
    // description ("pipe:[1234]") or the file's name at opening, not a path to follow.
    bool magic = false;
    std::uint64_t links = 1;        // names of a regular file
    std::optional<unsigned> owner;  // user and group of a regular file, where files have them
    std::optional<unsigned> group;
};

Entry Inspect(const std::string& path);
// The file a path names after its links are followed, or nothing when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);
bool IsOpenDescriptor(int descriptor);
// Whether an open descriptor takes writes (opened for writing, or for reading and writing).
bool IsWritableDescriptor(int descriptor);
// Whether the process may write into the file a path names, as the shell's ">" asks
// (access(2) with the effective user); false with the error (EACCES, EROFS, EPERM) if not.
bool CanWrite(const std::string& path, int& error);

// Opens a device, a FIFO or a socket for writing where it is, without creating anything;
// -1 with the error on failure. With needReader, a FIFO that no program reads from is not
// waited for: the error is then ENXIO.
int OpenInPlace(const std::string& path, EntryKind kind, bool needReader, int& error);
// Whether a path leads to a FIFO.
bool IsFifo(const std::string& path);
// A folder kept open while its output is made, so that the names in it are reached through it
// even when the folder is moved away or another folder takes its path.
struct Folder {
    int descriptor = -1;  // POSIX: the open folder
    std::string path;     // Windows: the folder's path
};
bool OpenFolder(const std::string& path, Folder& folder, int& error);
void CloseFolder(Folder& folder);

// A new file of its own in the folder, named after `stem` with a random tail, open for reading
// and writing; its name goes into `name`. Until it is removed, renamed or forgotten, the name
// is removed if the process is ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE.
// -1 with the error on failure.
int CreateTemporary(const Folder& folder, const std::string& stem, std::string& name, int& error);
// Removes a name of the folder, and forgets it as a temporary file.
void RemoveIn(const Folder& folder, const std::string& name);
// Opens a file of the folder that exists, for writing (never created, never emptied) or for
// reading. -1 with the error on failure.
int OpenIn(const Folder& folder, const std::string& name, bool write, int& error);
// A file with no name, for reading and writing, for bytes that cannot be kept beside their
// target; it goes when it is closed. -1 with the error on failure.
int OpenSpool(int& error);

// A finished temporary file put in the place of a name in the same folder, in a way that can
// be undone until the old file is dropped: Linux exchanges the two names (renameat2 with
// RENAME_EXCHANGE), so that the old file is then under the temporary name; where the file
// system cannot exchange, and on Windows (ReplaceFileW), the old file is kept under a backup
// name. A new name is taken without replacing one that appeared meanwhile.
struct Swap {
    enum class How { None, Exchanged, New, Backup } how = How::None;
    std::string backup;
};
bool SwapIn(const Folder& folder, const std::string& temporary, const std::string& name, Swap& swap,
            int& error);
// Puts the old file back under its name and the new one under the temporary name (which then
// is a temporary file again, to be removed).
bool SwapBack(const Folder& folder, const std::string& temporary, const std::string& name,
              Swap& swap, int& error);
// Removes the old file that a swap kept.
void DropOld(const Folder& folder, const std::string& temporary, Swap& swap);

// Gives a new file the owner and group of the one it replaces; nothing to do where they are
// already its own. False with the error (EPERM) when the process may not give them.
bool SetOwner(int descriptor, unsigned owner, unsigned group, int& error);
// Reserves the space of `size` bytes from the start of a file without changing what it holds
// (posix_fallocate), so that a disk that is too full shows before anything is written. On
// failure the file keeps its length.
bool Reserve(int descriptor, std::uint64_t size, int& error);
// The length of an open file, and a new length for it.
std::optional<std::uint64_t> Length(int descriptor);
bool SetLength(int descriptor, std::uint64_t size, int& error);
// Copies the first `size` bytes of one file over the start of another, then cuts the second
// to that length.
bool CopyOver(int from, int to, std::uint64_t size, int& error);

// While a critical section lasts, the signals above do not end the process: one that comes
// is kept and acted on when the section ends, so that names are never half swapped. Not
// nested across threads; nested calls in one thread count.
void EnterCritical();
void LeaveCritical();
// Writes all bytes, retrying short writes and interruptions.
bool WriteAll(int descriptor, const char* data, std::size_t size, int& error);
bool SetMode(int descriptor, unsigned mode, int& error);
// Flushes a file's data to its disk, so that a rename never publishes a file whose bytes are
// still lost on a crash. A descriptor that cannot be synchronised (a pipe) counts as done.
bool Synchronise(int descriptor, int& error);
bool Close(int descriptor, int& error);
// The mode a new file gets: read and write for all, less the process's file mode mask.
unsigned NewFileMode();
// The mode of a file that replaces one of the given mode: never set-user-ID or set-group-ID.
unsigned ReplacingMode(unsigned mode);

// The system's path rules. The folder part of a path ("." when it has none; on Windows a
// drive's "C:" and its root "C:\" as well), its last name, and whether it is absolute.
std::string FolderPart(const std::string& path);
std::string BaseNamePart(const std::string& path);
bool IsAbsolutePath(const std::string& path);
// The descriptor that a name of the system stands for: "/dev/stdout", "/dev/fd/N",
// "/proc/self/fd/N" and the like, read as the system reads the path ("//dev/./stdout" too).
// Windows has no such names: "/dev/stdout" there is a file in a folder "dev" of the drive.
std::optional<int> DescriptorOfName(std::string_view path);

// Opens a file by its UTF-8 name to read its bytes, for the input that an output is checked
// against; nullptr with the error on failure. Windows refuses a folder here (EISDIR), where
// POSIX opens one and fails at the first read with the same error.
std::FILE* OpenForReading(const std::string& path, int& error);

// The platform's description of an error number: "No space left on device". Never empty and
// never a bare number; 0 reads as an input/output error, the cause nearest to an unknown one.
std::string ErrorText(int error);

inline constexpr int kStandardOutput = 1;

}  // namespace kestrova::os
