#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/output_system.h"

namespace kestrova {

// Where a tool's output path leads, worked out before anything is written. What the path
// finally names, after its links, decides how it is written, as the shell's ">" would:
//   Replace     a regular file or a new name: a temporary file in the same folder, put in the
//               path's place at the end, so the file is replaced whole or not at all; it keeps
//               its mode (less set-user-ID and set-group-ID), owner and group; a link on the
//               way stays a link, its target is replaced. A file the process may not write is
//               refused. A file with other names (hard links), one whose owner the process may
//               not give to a new file, and one in a folder that takes no new file or no rename
//               (a read-only or sticky folder, a bind-mounted file) is written into instead,
//               once the whole output is ready and its space is reserved, so that every name
//               sees the new bytes and a full disk leaves the file as it was;
//   InPlace     a device, a FIFO or a socket: written into where it is, never replaced or
//               removed;
//   Descriptor  "-", /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, and any path to
//               the file, pipe or terminal that standard output, standard error or a writable
//               standard input has open (compared by device and inode): the descriptor already
//               open, so that a shell's ">>" appends and a pipe gets the bytes.
struct OutputPlan {
    enum class Way { Replace, InPlace, Descriptor };
    Way way = Way::Replace;
    std::string name;      // the path as given, for messages
    std::string resolved;  // Replace and InPlace: the path the links lead to
    os::EntryKind kind = os::EntryKind::Missing;
    unsigned mode = 0;              // Replace: the mode of the file written
    bool overwrite = false;         // Replace: written into, for its other names
    std::optional<unsigned> owner;  // Replace: of the file there now
    std::optional<unsigned> group;
    int descriptor = -1;                       // Descriptor
    std::optional<os::FileIdentity> identity;  // of the file there now, if any
    // InPlace: a FIFO is opened only when a program reads from it, and is otherwise an error
    // at once. A window that must not freeze sets it; a tool waits for its reader, as the
    // shell's ">" does.
    bool needReader = false;
};

// A name from the command line as a message shows it: control characters escaped ("\n",
// "\x1B"), so that a message stays one line whatever the name holds.
std::string ShownName(std::string_view text);

// The name of a target in a message: "standard output" for "-", the name shown otherwise.
std::string TargetName(std::string_view path);

// The descriptor a name stands for instead of a file: "-" and /dev/stdout are 1,
// /dev/stderr 2, /dev/fd/N, /proc/self/fd/N and /proc/thread-self/fd/N are N, however many
// slashes separate the names. Nothing for any other name; the file system is not asked.
std::optional<int> DescriptorNamed(std::string_view path);

// Why an output cannot be written, for a front end to word in its own language: the
// messages below say it in English.
struct OutputFailure {
    enum class Reason : std::uint8_t {
        kSystem,        // `system`, the system's own words
        kLinkLoop,      // a loop of links
        kDanglingLink,  // a link that leads to `link`, which does not exist (or is no open file)
        kFolder,        // the name is a folder's
        kNoReader,      // a FIFO that no program reads from
    };
    std::string name;  // the output as the messages name it ("standard output", a file's name)
    Reason reason = Reason::kSystem;
    std::string system;
    std::string link;
};

// Plans the output to `path`. A folder, a dangling link, a loop of links, a file the process
// may not write and a descriptor that is not open are errors: the message, "cannot write
// PATH: reason", goes into `error`, and what it says into `failure` when one is given.
std::optional<OutputPlan> PlanOutput(const std::string& path, std::string& error,
                                     OutputFailure* failure = nullptr);

// Whether the output is the same regular file as an input, by device and inode: writing it
// would destroy what is being read.
bool IsSameFile(const OutputPlan& plan, const std::optional<os::FileIdentity>& input);

// Whether two outputs lead to one file, device or descriptor: two outputs of one run that
// did would overwrite each other.
bool IsSameTarget(const OutputPlan& a, const OutputPlan& b);

// The bytes of one output, written where its plan says as they come. Nothing is created or
// opened before Open, so that a run checks all of its input first; a target is given either
// all of the bytes written before Commit or, for a replaced file, nothing at all. An output
// that is neither committed nor abandoned is abandoned when it goes.
class OutputStream {
  public:
    explicit OutputStream(OutputPlan plan);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool Open(std::string& error);
    // Buffered; a failure shows at Commit.
    void Write(std::string_view bytes);
    bool Commit(std::string& error);
    // Removes the temporary file of a replaced file; a device or a descriptor keeps what it
    // was given.
    void Abandon();

    const OutputPlan& Plan() const { return plan_; }
    // What the last message of Open or Commit said.
    const OutputFailure& LastFailure() const { return failure_; }

  private:
    friend bool CommitAll(OutputStream* const* streams, std::size_t count, std::string& error);

    bool Flush();
    // The steps of a commit: every byte on disk; the new file in the old one's place, in a
    // way that can be undone; the space of a file written into reserved; the file written
    // into; the old file dropped.
    bool Finish();
    bool SwapIn();
    void SwapBack();
    bool Reserve();
    void Unreserve();
    bool Overwrite();
    void Done();
    std::string Failure(int error) const;

    OutputPlan plan_;
    int descriptor_ = -1;  // owned unless the plan is a descriptor's
    int target_ = -1;      // the file written into, when it is
    os::Folder folder_;
    std::string base_;       // the target's name in its folder
    std::string temporary_;  // the temporary file's name in the folder
    os::Swap swap_;
    std::optional<std::uint64_t> lengthBefore_;  // of a file reserved but not yet written
    std::string buffer_;
    std::uint64_t size_ = 0;
    int error_ = 0;
    bool open_ = false;
    bool overwrite_ = false;
    mutable OutputFailure failure_;  // kept by Failure, which words it
};

// Commits outputs as one: every file is finished as a temporary file and every device or
// descriptor given its bytes before any name changes; then each replaced file is swapped in
// (os::SwapIn) and every file written into has its space reserved, and a failure in any of
// these swaps back those already in, so that all targets end as they were. Only then are
// files written into, and the old files dropped. A device or a descriptor keeps what it was
// given. The process ends for no signal in the midst of this (os::EnterCritical).
bool CommitAll(OutputStream* const* streams, std::size_t count, std::string& error);
// Two outputs committed as one; with `second` null, first.Commit.
bool CommitBoth(OutputStream& first, OutputStream* second, std::string& error);

}  // namespace kestrova
