#pragma once

// Output targets of every kind, made by a test in its own folder, and what a run left there.
// Header-only, so that the tests of both tools use it.

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrova::testing_targets {

// What a name is, links not followed: "file 640", "link -> x", "fifo", "chardev 1:3",
// "folder", "missing".
inline std::string Kind(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "missing";
    }
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        return "link -> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    if (S_ISREG(status.st_mode)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(status.st_mode & 0777));
        return std::string("file ") + mode;
    }
    if (S_ISFIFO(status.st_mode)) {
        return "fifo";
    }
    if (S_ISCHR(status.st_mode)) {
        return "chardev " + std::to_string(major(status.st_rdev)) + ":" +
               std::to_string(minor(status.st_rdev));
    }
    return S_ISDIR(status.st_mode) ? "folder" : "other";
}

// A character device of the given numbers in the test's folder, made and opened once to show
// that it works here: only root may make one. Returns false, with the reason, when it cannot
// be made or opened.
inline bool MakeCharacterDevice(const std::string& path, unsigned major, unsigned minor,
                                std::string& reason) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) {
        reason = "mknod: " + std::string(std::strerror(errno));
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        reason = "a device node made here cannot be opened: " + std::string(std::strerror(errno));
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

// A device in the test's folder that discards what it is given, as the system's null device
// does.
inline bool MakeNullDevice(const std::string& path, std::string& reason) {
    return MakeCharacterDevice(path, 1, 3, reason);
}

// A device in the test's folder that refuses every write with "No space left on device", as
// the system's full device does.
inline bool MakeFullDevice(const std::string& path, std::string& reason) {
    return MakeCharacterDevice(path, 1, 7, reason);
}

// The reading end of a FIFO, opened before the program under test starts, so that its open
// for writing does not wait; it gathers everything written until Finish. Nothing blocks if
// the program never opens the FIFO.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd_ >= 0) {
            thread_ = std::thread([this] { Gather(); });
        }
    }
    ~FifoReader() { Finish(); }
    bool IsOpen() const { return fd_ >= 0; }
    // Call once the writer has ended: reads what is left and returns all bytes received.
    std::string Finish() {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
            ::close(fd_);
        }
        return received_;
    }

  private:
    void Gather() {
        char buffer[65536];
        for (;;) {
            const bool last = done_;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, last ? 0 : 20);
            ssize_t n = 0;
            while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
                received_.append(buffer, static_cast<std::size_t>(n));
            }
            if (last) {
                return;
            }
            if (n == 0) {
                ::usleep(5000);  // no writer now: EOF until one opens
            }
        }
    }

    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::string received_;
};

// A file system mounted in the test's folder for the test's length: a bind mount of a file
// or folder over another, or a small tmpfs. Unmounted when it goes, also when the test fails.
class Mount {
  public:
    // Binds `source` over `target` (both exist); read-only with `readOnly`.
    static Mount Bind(const std::string& source, const std::string& target, bool readOnly,
                      std::string& reason) {
        Mount mount;
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            reason = "mount --bind: " + std::string(std::strerror(errno));
            return mount;
        }
        mount.target_ = target;
        if (readOnly && ::mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                nullptr) != 0) {
            reason = "a read-only bind mount: " + std::string(std::strerror(errno));
            mount.Release();
        }
        return mount;
    }
    // A tmpfs of `bytes` on the folder `target`.
    static Mount Tmpfs(const std::string& target, std::size_t bytes, std::string& reason) {
        Mount mount;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason = "mount -t tmpfs: " + std::string(std::strerror(errno));
            return mount;
        }
        mount.target_ = target;
        return mount;
    }
    Mount() = default;
    Mount(Mount&& other) noexcept : target_(std::move(other.target_)) { other.target_.clear(); }
    Mount& operator=(Mount&&) = delete;
    ~Mount() { Release(); }
    bool Mounted() const { return !target_.empty(); }
    void Release() {
        if (!target_.empty()) {
            ::umount2(target_.c_str(), MNT_DETACH);
            target_.clear();
        }
    }

  private:
    std::string target_;
};

// Sets or clears a file's or folder's immutable attribute (chattr +i): nobody, root
// included, may then change it or, for a folder, the names in it. False, with the reason,
// where the file system or the process cannot.
inline bool SetImmutable(const std::string& path, bool on, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = "open: " + std::string(std::strerror(errno));
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!done) {
        reason = "chattr " + std::string(on ? "+i" : "-i") + ": " + std::strerror(errno);
    }
    ::close(fd);
    return done;
}

// Clears the immutable attribute when it goes, so that the test's folder can be removed.
class Immutable {
  public:
    Immutable(std::string path, std::string& reason) : path_(std::move(path)) {
        set_ = SetImmutable(path_, true, reason);
    }
    ~Immutable() {
        std::string ignored;
        if (set_) {
            SetImmutable(path_, false, ignored);
        }
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool Set() const { return set_; }

  private:
    std::string path_;
    bool set_ = false;
};

// Waits until `state` holds, checking every few milliseconds, for at most `limit`: for a
// state another process reaches, never a fixed sleep.
inline bool WaitFor(const std::function<bool()>& state,
                    std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!state()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The names in a folder that start with `prefix`, "." and ".." left out.
inline std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix = "") {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0) {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kestrova::testing_targets
