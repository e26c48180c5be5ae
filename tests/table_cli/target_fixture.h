#pragma once

// Output targets of every kind, made by a test in its own folder, and what a run left there.
// Header-only, so that the tests of both tools use it.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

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

}  // namespace kestrova::testing_targets
