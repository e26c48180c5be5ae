#include "platform/output_target.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kestrova {
namespace {

// Links followed before a path counts as a loop, as many as Linux follows.
constexpr int kMaxLinks = 40;
constexpr std::size_t kBufferSize = 256 * 1024;

// Errors of a rename that say the folder takes no rename there, while the file itself can
// still be written: another file system under the name (a bind mount), a name that is a
// mount point, a sticky folder, a folder that may not be changed.
bool RenameRefused(int error) {
    return error == EXDEV || error == EBUSY || error == EPERM || error == EACCES;
}

}  // namespace

std::string TargetName(std::string_view path) {
    return path == "-" ? std::string("standard output") : ShownName(path);
}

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
    return os::DescriptorOfName(path);
}

namespace {

// The standard descriptor, if any, that has open what a path finally names: standard output
// and standard error first, standard input only where it takes writes.
std::optional<int> StandardDescriptorOf(const std::string& path) {
    const std::optional<os::FileIdentity> object = os::IdentityOfPath(path);
    if (!object) {
        return std::nullopt;
    }
    for (const int descriptor : {1, 2, 0}) {
        if (os::IsWritableDescriptor(descriptor) &&
            os::IdentityOfDescriptor(descriptor) == object) {
            return descriptor;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<OutputPlan> PlanOutput(const std::string& path, std::string& error,
                                     OutputFailure* failure) {
    OutputPlan plan;
    plan.name = path;
    const auto fail = [&](const std::string& reason,
                          OutputFailure::Reason why = OutputFailure::Reason::kSystem,
                          const std::string& link = {}) -> std::optional<OutputPlan> {
        error = "cannot write " + TargetName(path) + ": " + reason;
        if (failure != nullptr) {
            *failure = {TargetName(path), why,
                        why == OutputFailure::Reason::kSystem ? reason : std::string(), link};
        }
        return std::nullopt;
    };
    const auto descriptor = [&](int number) -> std::optional<OutputPlan> {
        if (!os::IsOpenDescriptor(number)) {
            return fail(os::ErrorText(EBADF));
        }
        plan.way = OutputPlan::Way::Descriptor;
        plan.descriptor = number;
        plan.identity = os::IdentityOfDescriptor(number);
        return plan;
    };
    if (path.empty()) {
        return fail(os::ErrorText(ENOENT));
    }
    if (const std::optional<int> number = DescriptorNamed(path)) {
        return descriptor(*number);
    }
    if (const std::optional<int> number = StandardDescriptorOf(path)) {
        return descriptor(*number);
    }
    std::string current = path;
    bool throughLink = false;
    for (int links = 0;; ++links) {
        if (links > 0) {
            // A link that leads to a name of a descriptor (a link to /dev/stdout).
            if (const std::optional<int> number = DescriptorNamed(current)) {
                return descriptor(*number);
            }
        }
        const os::Entry entry = os::Inspect(current);
        switch (entry.kind) {
            case os::EntryKind::Link:
                if (links == kMaxLinks) {
                    return fail("a loop of links", OutputFailure::Reason::kLinkLoop);
                }
                throughLink = true;
                if (entry.magic) {
                    // The system's link to an open file: its text is a path only when it
                    // names the very file the link opens; otherwise ("pipe:[1234]",
                    // "socket:[5678]", a removed file) the file is reached through the link.
                    const std::optional<os::FileIdentity> object = os::IdentityOfPath(current);
                    if (!object) {
                        return fail(
                            "a dangling link (" + ShownName(current) + " leads to no open file)",
                            OutputFailure::Reason::kDanglingLink, ShownName(current));
                    }
                    if (os::IsAbsolutePath(entry.linkTarget) &&
                        os::IdentityOfPath(entry.linkTarget) == object) {
                        current = entry.linkTarget;
                        continue;
                    }
                    plan.way = OutputPlan::Way::InPlace;
                    plan.kind = os::EntryKind::Other;
                    plan.resolved = current;
                    plan.identity = object;
                    return plan;
                }
                current = os::IsAbsolutePath(entry.linkTarget)
                              ? entry.linkTarget
                              : os::FolderPart(current) + "/" + entry.linkTarget;
                continue;
            case os::EntryKind::Missing:
                if (entry.error == ELOOP) {
                    return fail("a loop of links", OutputFailure::Reason::kLinkLoop);
                }
                if (entry.error != ENOENT) {
                    return fail(os::ErrorText(entry.error));
                }
                if (throughLink) {
                    return fail("a dangling link (" + ShownName(current) + " does not exist)",
                                OutputFailure::Reason::kDanglingLink, ShownName(current));
                }
                // A new name; a missing folder shows when the temporary file is made there.
                plan.way = OutputPlan::Way::Replace;
                plan.mode = os::NewFileMode();
                break;
            case os::EntryKind::Directory:
                return fail("it is a folder", OutputFailure::Reason::kFolder);
            case os::EntryKind::Regular: {
                // As ">" does: a file the process may not write is left alone.
                int refused = 0;
                if (!os::CanWrite(current, refused)) {
                    return fail(os::ErrorText(refused));
                }
                plan.way = OutputPlan::Way::Replace;
                plan.mode = os::ReplacingMode(entry.mode);
                plan.overwrite = entry.links > 1;
                plan.owner = entry.owner;
                plan.group = entry.group;
                break;
            }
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
    const std::optional<os::FileIdentity> folderA = os::IdentityOfPath(os::FolderPart(a.resolved));
    return os::BaseNamePart(a.resolved) == os::BaseNamePart(b.resolved) && folderA &&
           folderA == os::IdentityOfPath(os::FolderPart(b.resolved));
}

bool IsSameFile(const OutputPlan& plan, const std::optional<os::FileIdentity>& input) {
    return input && plan.identity && input->regular && *input == *plan.identity;
}

OutputStream::OutputStream(OutputPlan plan) : plan_(std::move(plan)) {}

OutputStream::~OutputStream() {
    Abandon();
}

std::string OutputStream::Failure(int error) const {
    if (error == ENXIO && plan_.needReader && plan_.way == OutputPlan::Way::InPlace &&
        os::IsFifo(plan_.resolved)) {
        failure_ = {TargetName(plan_.name), OutputFailure::Reason::kNoReader, {}, {}};
        return "cannot write " + TargetName(plan_.name) + ": no program reads from this FIFO";
    }
    failure_ = {TargetName(plan_.name), OutputFailure::Reason::kSystem, os::ErrorText(error), {}};
    return "cannot write " + TargetName(plan_.name) + ": " + os::ErrorText(error);
}

bool OutputStream::Open(std::string& error) {
    int failure = 0;
    switch (plan_.way) {
        case OutputPlan::Way::Descriptor:
            descriptor_ = plan_.descriptor;
            break;
        case OutputPlan::Way::InPlace:
            descriptor_ = os::OpenInPlace(plan_.resolved, plan_.kind, plan_.needReader, failure);
            break;
        case OutputPlan::Way::Replace:
            if (!os::OpenFolder(os::FolderPart(plan_.resolved), folder_, failure)) {
                break;
            }
            base_ = os::BaseNamePart(plan_.resolved);
            overwrite_ = plan_.overwrite;
            descriptor_ = os::CreateTemporary(folder_, base_, temporary_, failure);
            if (descriptor_ < 0) {
                temporary_.clear();
                if (plan_.identity && (failure == EACCES || failure == EPERM || failure == EROFS)) {
                    // A folder that takes no new file, around a file that may be written:
                    // the bytes wait elsewhere until they are written into it.
                    overwrite_ = true;
                    descriptor_ = os::OpenSpool(failure);
                }
            } else if (!overwrite_ && plan_.owner && plan_.group) {
                // The new file gets the old one's owner and group; where the process may not
                // give them, the old file is written into and keeps them.
                int refused = 0;
                overwrite_ = !os::SetOwner(descriptor_, *plan_.owner, *plan_.group, refused);
            }
            if (descriptor_ < 0) {
                os::CloseFolder(folder_);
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
    size_ += bytes.size();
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
    open_ = false;
    switch (plan_.way) {
        case OutputPlan::Way::Descriptor:
            descriptor_ = -1;
            break;
        case OutputPlan::Way::InPlace: {
            int closeError = 0;
            if (!os::Close(descriptor_, closeError) && error_ == 0) {
                error_ = closeError;
            }
            descriptor_ = -1;
            break;
        }
        case OutputPlan::Way::Replace:
            // A file written into is read back from here; a new file is closed when it is
            // swapped in.
            if (error_ == 0 && !overwrite_ && os::SetMode(descriptor_, plan_.mode, error_)) {
                os::Synchronise(descriptor_, error_);
            }
            break;
    }
    return error_ == 0;
}

bool OutputStream::SwapIn() {
    if (plan_.way != OutputPlan::Way::Replace || overwrite_) {
        return true;
    }
    if (!os::Close(descriptor_, error_)) {
        descriptor_ = -1;
        return false;
    }
    descriptor_ = -1;
    if (os::SwapIn(folder_, temporary_, base_, swap_, error_)) {
        return true;
    }
    if (!plan_.identity || !RenameRefused(error_)) {
        return false;
    }
    // The folder keeps the name from being replaced: the file is written into instead, from
    // the temporary file.
    int failure = 0;
    descriptor_ = os::OpenIn(folder_, temporary_, false, failure);
    if (descriptor_ < 0) {
        return false;
    }
    error_ = 0;
    overwrite_ = true;
    return true;
}

void OutputStream::SwapBack() {
    int ignored = 0;
    os::SwapBack(folder_, temporary_, base_, swap_, ignored);
}

bool OutputStream::Reserve() {
    if (plan_.way != OutputPlan::Way::Replace || !overwrite_) {
        return true;
    }
    target_ = os::OpenIn(folder_, base_, true, error_);
    if (target_ < 0) {
        return false;
    }
    lengthBefore_ = os::Length(target_);
    return os::Reserve(target_, size_, error_);
}

void OutputStream::Unreserve() {
    if (target_ >= 0 && lengthBefore_) {
        int ignored = 0;
        os::SetLength(target_, *lengthBefore_, ignored);
    }
}

bool OutputStream::Overwrite() {
    if (plan_.way != OutputPlan::Way::Replace || !overwrite_) {
        return true;
    }
    lengthBefore_.reset();
    if (!os::CopyOver(descriptor_, target_, size_, error_) || !os::Synchronise(target_, error_)) {
        return false;
    }
    const int target = target_;
    target_ = -1;
    return os::Close(target, error_);
}

void OutputStream::Done() {
    os::DropOld(folder_, temporary_, swap_);
    if (!overwrite_) {
        temporary_.clear();  // gone with the old file, or the target's name now
    }
    Abandon();
}

bool OutputStream::Commit(std::string& error) {
    OutputStream* const self = this;
    return CommitAll(&self, 1, error);
}

bool CommitAll(OutputStream* const* streams, std::size_t count, std::string& error) {
    const auto fail = [&](OutputStream& stream) {
        error = stream.Failure(stream.error_);
        for (std::size_t i = 0; i < count; ++i) {
            streams[i]->Abandon();
        }
        return false;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!streams[i]->Finish()) {
            return fail(*streams[i]);
        }
    }
    os::EnterCritical();
    // Everything up to the writing into a file can be undone.
    const auto undo = [&](std::size_t upTo) {
        for (std::size_t i = upTo; i-- > 0;) {
            streams[i]->Unreserve();
            streams[i]->SwapBack();
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!streams[i]->SwapIn()) {
            undo(i);
            os::LeaveCritical();
            return fail(*streams[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!streams[i]->Reserve()) {
            undo(count);
            os::LeaveCritical();
            return fail(*streams[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!streams[i]->Overwrite()) {
            // The files written into before are beyond undoing, their space having been
            // there; the others go back.
            undo(count);
            os::LeaveCritical();
            return fail(*streams[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        streams[i]->Done();
    }
    os::LeaveCritical();
    return true;
}

bool CommitBoth(OutputStream& first, OutputStream* second, std::string& error) {
    OutputStream* const streams[] = {&first, second};
    return CommitAll(streams, second == nullptr ? 1 : 2, error);
}

void OutputStream::Abandon() {
    if (descriptor_ >= 0 && plan_.way != OutputPlan::Way::Descriptor) {
        int ignored = 0;
        os::Close(descriptor_, ignored);
    }
    descriptor_ = -1;
    if (target_ >= 0) {
        Unreserve();
        int ignored = 0;
        os::Close(target_, ignored);
        target_ = -1;
    }
    open_ = false;
    if (!temporary_.empty()) {
        os::RemoveIn(folder_, temporary_);
        temporary_.clear();
    }
    os::CloseFolder(folder_);
    buffer_.clear();
}

}  // namespace kestrova
