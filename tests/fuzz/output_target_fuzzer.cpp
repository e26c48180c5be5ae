// The output targets on random shapes of paths. Each input builds a small tree in a folder of
// its own: regular files (some with other hard links), folders, FIFOs, and links (relative,
// absolute, with "//", "." and "..", loops, dangling, and links to the fuzzer's own open
// descriptors through /proc/self/fd/N); then plans one or two outputs to paths through that
// tree, writes bytes to them and commits them.
//
// What must hold:
// - nothing crashes or hangs (every FIFO has a reader; nothing is written past a pipe's
//   buffer);
// - a failed plan says "cannot write PATH: ..." in one line;
// - every path leads into the tree, and a new name in a folder that does not exist opens
//   nothing;
// - no name outside the targets changes: every entry of the tree that is not a target (by
//   its name after the links, or by its inode) keeps its kind, mode, inode, link text and
//   bytes; the only new entry is a target's new name; nothing is left behind (no temporary
//   file, no backup);
// - a replaced file that was committed holds exactly the bytes written to it; when a commit
//   fails, every replaced file holds what it held before.
//
// The tree never reaches outside its folder: ".." follows only a real folder of the tree, and
// links lead only to names in the tree or to the fuzzer's own descriptors of it.

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/output_target.h"

namespace kestrova {
namespace {

// The input, read a byte at a time; zeros once it ends.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned Pick(unsigned count) { return Byte() % count; }
    std::string Bytes(std::size_t most) {
        const std::size_t n = std::min<std::size_t>(Byte() * 16 % (most + 1), size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Names of the tree, relative to its folder; "sub" and "sub/deeper" are always real folders.
const char* const kTop[] = {"a", "b", "c", "d"};
const char* const kInSub[] = {"sub/a", "sub/b", "sub/deeper/a"};

struct Snapshot {
    char kind = '?';  // f(ile), d(irectory), l(ink), p(ipe), other
    unsigned mode = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    std::string content;  // a file's bytes or a link's text
};

std::string ReadAll(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return out;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

void Walk(const std::string& root, const std::string& relative,
          std::map<std::string, Snapshot>& out) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = ::opendir(folder.c_str());
    FUZZ_CHECK(dir != nullptr);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        const std::string full = root + "/" + path;
        struct stat status {};
        FUZZ_CHECK(::lstat(full.c_str(), &status) == 0);
        Snapshot s;
        s.mode = status.st_mode & 07777;
        s.inode = status.st_ino;
        s.links = status.st_nlink;
        if (S_ISREG(status.st_mode)) {
            s.kind = 'f';
            s.content = ReadAll(full);
        } else if (S_ISDIR(status.st_mode)) {
            s.kind = 'd';
            s.links = 0;  // a folder's count changes with its folders
            Walk(root, path, out);
        } else if (S_ISLNK(status.st_mode)) {
            s.kind = 'l';
            char text[4096];
            const ssize_t n = ::readlink(full.c_str(), text, sizeof text);
            s.content.assign(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISFIFO(status.st_mode)) {
            s.kind = 'p';
        }
        out[path] = s;
    }
}

int RemoveEntry(const char* path, const struct stat*, int flag, FTW*) {
    return flag == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Base(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The name in the tree, relative to its folder, that a planned path finally names: its folder
// as the system resolves it, and its last name. Nothing when the folder does not exist (the
// output then fails to open); a folder outside the tree breaks the fuzzer's own promise.
std::optional<std::string> TreeName(const std::string& root, const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(Folder(path).c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    const std::string folder = resolved;
    if (folder == root) {
        return Base(path);
    }
    FUZZ_CHECK(folder.compare(0, root.size() + 1, root + "/") == 0);
    return folder.substr(root.size() + 1) + "/" + Base(path);
}

struct Tree {
    std::string root;
    std::vector<int> readers;      // the reading ends of the FIFOs
    int file = -1;                 // the file "f", open for writing
    int folder = -1;               // the tree's folder, open
    int pipe[2] = {-1, -1};        // a pipe, both ends the fuzzer's
    std::vector<int> descriptors;  // the three above, as /proc/self/fd/N names them

    ~Tree() {
        for (const int fd : readers) {
            ::close(fd);
        }
        for (const int fd : {file, folder, pipe[0], pipe[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (!root.empty()) {
            ::nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
};

// A link's text, for a link at `at` (a name of kTop or kInSub).
std::string LinkText(Reader& in, const Tree& tree, const std::string& at) {
    const bool inSub = at.rfind("sub/", 0) == 0;
    const std::string other = kTop[in.Pick(4)];
    const std::string fd = "/proc/self/fd/" + std::to_string(tree.descriptors[in.Pick(3)]);
    switch (in.Pick(11)) {
        case 0:
            return other;
        case 1:
            return inSub ? "../" + other : "sub/" + other;
        case 2:
            return "./" + other;
        case 3:
            return inSub ? "deeper/a" : "sub/../" + other;
        case 4:
            return inSub ? "../sub/b" : "sub//" + other;
        case 5:
            return tree.root + "/" + other;
        case 6:
            return "/" + tree.root + "//sub/" + other;
        case 7:
            return fd;
        case 8:
            return Base(at);  // a loop of one
        case 9:
            return "missing";
        default:
            return inSub ? "../sub" : "sub";  // a folder
    }
}

// A path to plan, through the tree.
std::string OutputPath(Reader& in, const Tree& tree) {
    const std::string name = kTop[in.Pick(4)];
    const std::string fd = std::to_string(tree.descriptors[in.Pick(3)]);
    switch (in.Pick(10)) {
        case 0:
            return tree.root + "/" + name;
        case 1:
            return "/" + tree.root + "/" + name;
        case 2:
            return tree.root + "/sub/../" + name;
        case 3:
            return tree.root + "/./" + name;
        case 4:
            return tree.root + "//" + name;
        case 5:
            return tree.root + "/" + name + "/a";
        case 6:
            return tree.root + "/" + kInSub[in.Pick(3)];
        case 7:
            return "/proc/self/fd/" + fd;
        case 8:
            return "/proc/thread-self/fd/" + fd;
        default:
            return "/proc/self/fd/" + std::to_string(tree.folder) + "/" + name;
    }
}

void Build(Reader& in, Tree& tree) {
    FUZZ_CHECK(::mkdir((tree.root + "/sub").c_str(), 0755) == 0);
    FUZZ_CHECK(::mkdir((tree.root + "/sub/deeper").c_str(), 0755) == 0);
    tree.file = ::open((tree.root + "/f").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    tree.folder = ::open(tree.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(tree.file >= 0 && tree.folder >= 0 && ::pipe2(tree.pipe, O_CLOEXEC) == 0);
    FUZZ_CHECK(::fcntl(tree.pipe[0], F_SETFL, O_NONBLOCK) == 0);
    tree.descriptors = {tree.file, tree.folder, tree.pipe[1]};
    const unsigned steps = in.Pick(10);
    for (unsigned i = 0; i < steps; ++i) {
        const unsigned where = in.Pick(7);
        const std::string at = where < 4 ? kTop[where] : kInSub[where - 4];
        const std::string path = tree.root + "/" + at;
        switch (in.Pick(5)) {
            case 0: {
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                      (in.Byte() & 1) != 0 ? 0444 : 0640);
                if (fd >= 0) {
                    const std::string bytes = in.Bytes(64);
                    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) ==
                               static_cast<ssize_t>(bytes.size()));
                    ::close(fd);
                }
                break;
            }
            case 1:
                ::mkdir(path.c_str(), 0755);
                break;
            case 2:
                ::symlink(LinkText(in, tree, at).c_str(), path.c_str());
                break;
            case 3:
                if (::mkfifo(path.c_str(), 0600) == 0) {
                    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    FUZZ_CHECK(reader >= 0);
                    tree.readers.push_back(reader);
                }
                break;
            default: {
                const std::string other = tree.root + "/" + kTop[in.Pick(4)];
                ::link(other.c_str(), path.c_str());  // a second name of a file, if one is there
                break;
            }
        }
    }
}

// What a planned output may change, found before anything is written.
struct Target {
    std::optional<OutputPlan> plan;
    std::optional<std::string> name;  // its name in the tree
    std::optional<ino_t> inode;       // the file it writes, if any
    std::string bytes;
};

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    Reader in(data, size);
    Tree tree;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base == '/' ? base : "/tmp") +
                          "/kestrova-output-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    char resolved[PATH_MAX];
    FUZZ_CHECK(::realpath(pattern.c_str(), resolved) != nullptr);
    tree.root = resolved;
    Build(in, tree);

    std::vector<Target> targets(1 + in.Pick(2));
    for (Target& t : targets) {
        const std::string path = OutputPath(in, tree);
        std::string error;
        t.plan = PlanOutput(path, error);
        if (!t.plan) {
            FUZZ_CHECK(error.rfind("cannot write " + ShownName(path) + ": ", 0) == 0);
            FUZZ_CHECK(error.find('\n') == std::string::npos);
            continue;
        }
        if (t.plan->way == OutputPlan::Way::Replace) {
            t.name = TreeName(tree.root, t.plan->resolved);
        }
        if (t.plan->identity) {
            t.inode = static_cast<ino_t>(t.plan->identity->inode);
        }
        t.bytes = in.Bytes(4096);
    }
    // As the tools do: two outputs that are one target are refused.
    if (targets.size() == 2 && targets[0].plan && targets[1].plan &&
        IsSameTarget(*targets[0].plan, *targets[1].plan)) {
        targets.pop_back();
    }

    std::map<std::string, Snapshot> before;
    Walk(tree.root, "", before);
    std::vector<std::unique_ptr<OutputStream>> streams;
    std::vector<Target*> written;
    bool opened = true;
    for (Target& t : targets) {
        if (!t.plan) {
            continue;
        }
        streams.push_back(std::make_unique<OutputStream>(*t.plan));
        written.push_back(&t);
        std::string error;
        const bool open = streams.back()->Open(error);
        // A new name in a folder that does not exist opens nothing.
        FUZZ_CHECK(!open || t.plan->way != OutputPlan::Way::Replace || t.name);
        if (!open) {
            FUZZ_CHECK(error.rfind("cannot write ", 0) == 0);
            opened = false;
            break;
        }
        // In pieces, across the buffer's edges.
        const std::string& bytes = t.bytes;
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            streams.back()->Write(std::string_view(bytes).substr(at, 1000));
        }
    }
    bool committed = false;
    if (opened && !streams.empty()) {
        std::vector<OutputStream*> all;
        for (const auto& s : streams) {
            all.push_back(s.get());
        }
        std::string error;
        committed = CommitAll(all.data(), all.size(), error);
        FUZZ_CHECK(committed || error.rfind("cannot write ", 0) == 0);
    }
    streams.clear();
    // What went into the pipe and the FIFOs is read, so that nothing waits on them.
    char drain[65536];
    while (::read(tree.pipe[0], drain, sizeof drain) > 0) {
    }
    for (const int reader : tree.readers) {
        while (::read(reader, drain, sizeof drain) > 0) {
        }
    }

    std::map<std::string, Snapshot> after;
    Walk(tree.root, "", after);
    const auto isTarget = [&](const std::string& name, const Snapshot& s) {
        for (const Target* t : written) {
            if ((t->name && *t->name == name) || (t->inode && *t->inode == s.inode)) {
                return true;
            }
        }
        return false;
    };
    for (const auto& [name, old] : before) {
        const auto now = after.find(name);
        FUZZ_CHECK(now != after.end());  // nothing removed
        if (isTarget(name, old) || isTarget(name, now->second)) {
            continue;
        }
        const Snapshot& s = now->second;
        FUZZ_CHECK(s.kind == old.kind && s.mode == old.mode && s.inode == old.inode &&
                   s.links == old.links && s.content == old.content);
    }
    for (const auto& [name, s] : after) {
        if (before.count(name) == 0) {
            // A new name is a target's, never a temporary file or a backup.
            bool target = false;
            for (const Target* t : written) {
                target = target || (t->name && *t->name == name);
            }
            FUZZ_CHECK(target);
        }
    }
    // The replaced files: the bytes written once committed, the bytes they had otherwise.
    for (const Target* t : written) {
        if (!t->name || t->plan->way != OutputPlan::Way::Replace) {
            continue;
        }
        const auto now = after.find(*t->name);
        const auto old = before.find(*t->name);
        if (committed) {
            FUZZ_CHECK(now != after.end() && now->second.kind == 'f' &&
                       now->second.content == t->bytes);
        } else if (old != before.end()) {
            FUZZ_CHECK(now != after.end() && now->second.content == old->second.content);
        } else {
            FUZZ_CHECK(now == after.end());
        }
    }
    return 0;
}
