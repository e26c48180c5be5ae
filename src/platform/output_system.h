#pragma once

// The few file-system calls that an output target needs, behind one narrow interface so that
// the rest of the output code is the same on every platform. Errors are the platform's error
// numbers; ErrorText turns one into its description.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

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
};

Entry Inspect(const std::string& path);
// The file a path names after its links are followed, or nothing when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);
bool IsOpenDescriptor(int descriptor);

// Opens a device, a FIFO or a socket for writing where it is, without creating anything;
// -1 with the error on failure.
int OpenInPlace(const std::string& path, EntryKind kind, int& error);
// A new file of its own in the folder, named after `stem` with a random tail; its name goes
// into `path`. -1 with the error on failure.
int CreateTemporary(const std::string& folder, const std::string& stem, std::string& path,
                    int& error);
// Writes all bytes, retrying short writes and interruptions.
bool WriteAll(int descriptor, const char* data, std::size_t size, int& error);
bool SetMode(int descriptor, unsigned mode, int& error);
// Flushes a file's data to its disk, so that a rename never publishes a file whose bytes are
// still lost on a crash. A descriptor that cannot be synchronised (a pipe) counts as done.
bool Synchronise(int descriptor, int& error);
bool Close(int descriptor, int& error);
bool Rename(const std::string& from, const std::string& to, int& error);
void Remove(const std::string& path);
// The mode a new file gets: read and write for all, less the process's file mode mask.
unsigned NewFileMode();

// Opens a file by its UTF-8 name to read its bytes, for the input that an output is checked
// against; nullptr with the error on failure. Windows refuses a folder here (EISDIR), where
// POSIX opens one and fails at the first read with the same error.
std::FILE* OpenForReading(const std::string& path, int& error);

// The platform's description of an error number: "No space left on device". Never empty and
// never a bare number; 0 reads as an input/output error, the cause nearest to an unknown one.
std::string ErrorText(int error);

inline constexpr int kStandardOutput = 1;

}  // namespace kestrova::os
