#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/output_system.h"

namespace kestrova {

// Where a tool's output path leads, worked out before anything is written. What the path
// finally names, after its links, decides how it is written:
//   Replace     a regular file or a new name: a temporary file in the same folder, renamed
//               over the path at the end, so the file is replaced whole or not at all and
//               keeps its mode; a link on the way stays a link, its target is replaced;
//   InPlace     a device, a FIFO or a socket: written into where it is, never replaced or
//               removed;
//   Descriptor  "-", /dev/stdout, /dev/stderr, /dev/fd/N: the descriptor already open, so
//               that a shell's ">>" appends and a pipe gets the bytes.
struct OutputPlan {
    enum class Way { Replace, InPlace, Descriptor };
    Way way = Way::Replace;
    std::string name;      // the path as given, for messages
    std::string resolved;  // Replace and InPlace: the path the links lead to
    os::EntryKind kind = os::EntryKind::Missing;
    unsigned mode = 0;                         // Replace: the mode of the file written
    int descriptor = -1;                       // Descriptor
    std::optional<os::FileIdentity> identity;  // of the file there now, if any
};

// A name from the command line as a message shows it: control characters escaped ("\n",
// "\x1B"), so that a message stays one line whatever the name holds.
std::string ShownName(std::string_view text);

// The descriptor a name stands for instead of a file: "-" and /dev/stdout are 1,
// /dev/stderr 2, /dev/fd/N and /proc/self/fd/N are N. Nothing for any other name; the file
// system is not asked.
std::optional<int> DescriptorNamed(std::string_view path);

// Plans the output to `path`. A folder, a dangling link, a loop of links and a descriptor
// that is not open are errors: the message, "cannot write PATH: reason", goes into `error`.
std::optional<OutputPlan> PlanOutput(const std::string& path, std::string& error);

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

  private:
    friend bool CommitBoth(OutputStream& first, OutputStream* second, std::string& error);

    bool Flush();
    // Commit's two steps: every byte on disk and the file closed, then the rename.
    bool Finish();
    bool Publish();
    std::string Failure(int error) const;

    OutputPlan plan_;
    int descriptor_ = -1;
    std::string temporary_;
    std::string buffer_;
    int error_ = 0;
    bool open_ = false;
};

// Commits two outputs as one: both are finished as temporary files before either is renamed,
// so that a failure in writing either leaves both targets as they were (a device or a
// descriptor keeps what it was given). With `second` null, first.Commit.
bool CommitBoth(OutputStream& first, OutputStream* second, std::string& error);

}  // namespace kestrova
