#include "platform/output_target.h"

#include <cerrno>
#include <charconv>

namespace kestrova {
namespace {

// Links followed before a path counts as a loop, as many as Linux follows.
constexpr int kMaxLinks = 40;
constexpr std::size_t kBufferSize = 256 * 1024;

#ifdef _WIN32
// Either slash separates names, and a drive ("C:") ends a folder's part as well.
constexpr const char* kSeparators = "/\\:";
#else
constexpr const char* kSeparators = "/";
#endif

std::string Folder(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) {
        return ".";
    }
#ifdef _WIN32
    // "C:name" is in the drive's current folder, "C:\name" and "\name" in its root.
    if (path[slash] == ':' || slash == 0 || (slash == 2 && path[1] == ':')) {
        return path.substr(0, slash + 1);
    }
#endif
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAbsolute(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
        return true;
    }
    if (!path.empty() && (path[0] == '\\')) {
        return true;
    }
#endif
    return !path.empty() && path[0] == '/';
}

#ifndef _WIN32
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}
#endif

}  // namespace

std::string ShownName(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        }
    }
    return out;
}

std::optional<int> DescriptorNamed(std::string_view path) {
    if (path == "-") {
        return os::kStandardOutput;
    }
#ifdef _WIN32
    // Windows has no names for open descriptors: "/dev/stdout" there is a file in a folder
    // "dev" of the current drive.
    return std::nullopt;
#else
    if (path == "/dev/stdout") {
        return os::kStandardOutput;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.substr(0, prefix.size()) == prefix) {
            return Number(path.substr(prefix.size()));
        }
    }
    return std::nullopt;
#endif
}

std::optional<OutputPlan> PlanOutput(const std::string& path, std::string& error) {
    OutputPlan plan;
    plan.name = path;
    const auto fail = [&](const std::string& reason) -> std::optional<OutputPlan> {
        error = "cannot write " + ShownName(path) + ": " + reason;
        return std::nullopt;
    };
    if (path.empty()) {
        return fail(os::ErrorText(ENOENT));
    }
    if (const std::optional<int> descriptor = DescriptorNamed(path)) {
        if (!os::IsOpenDescriptor(*descriptor)) {
            return fail(os::ErrorText(EBADF));
        }
        plan.way = OutputPlan::Way::Descriptor;
        plan.descriptor = *descriptor;
        plan.identity = os::IdentityOfDescriptor(*descriptor);
        return plan;
    }
    std::string current = path;
    bool throughLink = false;
    for (int links = 0;; ++links) {
        const os::Entry entry = os::Inspect(current);
        switch (entry.kind) {
            case os::EntryKind::Link:
                if (links == kMaxLinks) {
                    return fail("a loop of links");
                }
                throughLink = true;
                current = IsAbsolute(entry.linkTarget) ? entry.linkTarget
                                                       : Folder(current) + "/" + entry.linkTarget;
                continue;
            case os::EntryKind::Missing:
                if (entry.error == ELOOP) {
                    return fail("a loop of links");
                }
                if (entry.error != ENOENT) {
                    return fail(os::ErrorText(entry.error));
                }
                if (throughLink) {
                    return fail("a dangling link (" + ShownName(current) + " does not exist)");
                }
                // A new name; a missing folder shows when the temporary file is made there.
                plan.way = OutputPlan::Way::Replace;
                plan.mode = os::NewFileMode();
                break;
            case os::EntryKind::Directory:
                return fail("it is a folder");
            case os::EntryKind::Regular:
                plan.way = OutputPlan::Way::Replace;
                plan.mode = entry.mode;
                break;
            case os::EntryKind::Socket:
            case os::EntryKind::Other:
                plan.way = OutputPlan::Way::InPlace;
                break;
        }
        plan.kind = entry.kind;
        plan.resolved = current;
        plan.identity = os::IdentityOfPath(current);
        return plan;
    }
}

bool IsSameTarget(const OutputPlan& a, const OutputPlan& b) {
    if (a.way == OutputPlan::Way::Descriptor || b.way == OutputPlan::Way::Descriptor) {
        return a.way == b.way && a.descriptor == b.descriptor;
    }
    if (a.identity && b.identity) {
        return *a.identity == *b.identity;
    }
    if (a.identity || b.identity) {
        return false;
    }
    // Two new names: the same name in the same folder, however each path spells it.
    const std::optional<os::FileIdentity> folderA = os::IdentityOfPath(Folder(a.resolved));
    return BaseName(a.resolved) == BaseName(b.resolved) && folderA &&
           folderA == os::IdentityOfPath(Folder(b.resolved));
}

bool IsSameFile(const OutputPlan& plan, const std::optional<os::FileIdentity>& input) {
    return input && plan.identity && input->regular && *input == *plan.identity;
}

OutputStream::OutputStream(OutputPlan plan) : plan_(std::move(plan)) {}

OutputStream::~OutputStream() {
    Abandon();
}

std::string OutputStream::Failure(int error) const {
    return "cannot write " + ShownName(plan_.name) + ": " + os::ErrorText(error);
}

bool OutputStream::Open(std::string& error) {
    int failure = 0;
    switch (plan_.way) {
        case OutputPlan::Way::Descriptor:
            descriptor_ = plan_.descriptor;
            break;
        case OutputPlan::Way::InPlace:
            descriptor_ = os::OpenInPlace(plan_.resolved, plan_.kind, failure);
            break;
        case OutputPlan::Way::Replace:
            descriptor_ = os::CreateTemporary(Folder(plan_.resolved), BaseName(plan_.resolved),
                                              temporary_, failure);
            if (descriptor_ < 0) {
                temporary_.clear();
            }
            break;
    }
    if (descriptor_ < 0) {
        error = Failure(failure);
        return false;
    }
    open_ = true;
    buffer_.reserve(kBufferSize);
    return true;
}

bool OutputStream::Flush() {
    if (error_ == 0 && !buffer_.empty() &&
        !os::WriteAll(descriptor_, buffer_.data(), buffer_.size(), error_) && error_ == 0) {
        error_ = EIO;
    }
    buffer_.clear();
    return error_ == 0;
}

void OutputStream::Write(std::string_view bytes) {
    if (!open_ || error_ != 0) {
        return;
    }
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            if (!os::WriteAll(descriptor_, bytes.data(), bytes.size(), error_) && error_ == 0) {
                error_ = EIO;
            }
            return;
        }
    }
    buffer_.append(bytes);
}

bool OutputStream::Finish() {
    if (!open_) {
        error_ = error_ != 0 ? error_ : EBADF;
        return false;
    }
    Flush();
    if (plan_.way == OutputPlan::Way::Replace && error_ == 0) {
        if (os::SetMode(descriptor_, plan_.mode, error_)) {
            os::Synchronise(descriptor_, error_);
        }
    }
    if (plan_.way != OutputPlan::Way::Descriptor) {
        int closeError = 0;
        if (!os::Close(descriptor_, closeError) && error_ == 0) {
            error_ = closeError;
        }
    }
    open_ = false;
    descriptor_ = -1;
    return error_ == 0;
}

bool OutputStream::Publish() {
    if (plan_.way == OutputPlan::Way::Replace && error_ == 0 &&
        os::Rename(temporary_, plan_.resolved, error_)) {
        temporary_.clear();
    }
    return error_ == 0;
}

bool OutputStream::Commit(std::string& error) {
    if (!Finish() || !Publish()) {
        error = Failure(error_);
        Abandon();
        return false;
    }
    return true;
}

bool CommitBoth(OutputStream& first, OutputStream* second, std::string& error) {
    if (second == nullptr) {
        return first.Commit(error);
    }
    // Both files are complete on disk before either replaces its name, so that a failure
    // while writing leaves both names as they were.
    const bool firstDone = first.Finish();
    const bool secondDone = firstDone && second->Finish();
    if (!firstDone || !secondDone || !first.Publish()) {
        error = first.error_ != 0 ? first.Failure(first.error_) : second->Failure(second->error_);
        first.Abandon();
        second->Abandon();
        return false;
    }
    if (!second->Publish()) {
        // The first file has its new bytes already; a rename in the same folder as a file
        // just created fails only when the folder itself changed under the run.
        error = second->Failure(second->error_);
        second->Abandon();
        return false;
    }
    return true;
}

void OutputStream::Abandon() {
    if (open_ && plan_.way != OutputPlan::Way::Descriptor) {
        int ignored = 0;
        os::Close(descriptor_, ignored);
    }
    open_ = false;
    descriptor_ = -1;
    if (!temporary_.empty()) {
        os::Remove(temporary_);
        temporary_.clear();
    }
    buffer_.clear();
}

}  // namespace kestrova
