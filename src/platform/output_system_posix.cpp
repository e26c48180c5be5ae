// The output calls on POSIX systems.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "platform/output_system.h"

namespace kestrova::os {
namespace {

FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            S_ISREG(status.st_mode)};
}

int ConnectSocket(const std::string& path, int& error) {
    sockaddr_un address{};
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
        error = errno;
        ::close(descriptor);
        if (error != EPROTOTYPE) {
            break;
        }
    }
    return -1;
}

}  // namespace

Entry Inspect(const std::string& path) {
    Entry entry;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        entry.error = errno;
        return entry;
    }
    if (S_ISLNK(status.st_mode)) {
        entry.kind = EntryKind::Link;
        std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                               1);
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
            if (n < 0) {
                entry.kind = EntryKind::Missing;
                entry.error = errno;
                return entry;
            }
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
    } else if (S_ISDIR(status.st_mode)) {
        entry.kind = EntryKind::Directory;
    } else if (S_ISSOCK(status.st_mode)) {
        entry.kind = EntryKind::Socket;
    } else {
        entry.kind = EntryKind::Other;
    }
    return entry;
}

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
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

int OpenInPlace(const std::string& path, EntryKind kind, int& error) {
    if (kind == EntryKind::Socket) {
        return ConnectSocket(path, error);
    }
    // No O_CREAT and no O_TRUNC: what is there is written into, never made or emptied.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = errno;
    }
    return descriptor;
}

int CreateTemporary(const std::string& folder, const std::string& stem, std::string& path,
                    int& error) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tail;
        for (int i = 0; i < 8; ++i) {
            tail += kLetters[random() % (sizeof kLetters - 1)];
        }
        path = folder + "/." + stem + "." + tail + ".tmp";
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor >= 0) {
            return descriptor;
        }
        error = errno;
        if (error != EEXIST) {
            return -1;
        }
    }
    return -1;
}

bool WriteAll(int descriptor, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(descriptor, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SetMode(int descriptor, unsigned mode, int& error) {
    if (::fchmod(descriptor, static_cast<mode_t>(mode)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool Synchronise(int descriptor, int& error) {
    if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        error = errno;
        return false;
    }
    return true;
}

bool Close(int descriptor, int& error) {
    if (::close(descriptor) != 0 && errno != EINTR) {
        error = errno;
        return false;
    }
    return true;
}

bool Rename(const std::string& from, const std::string& to, int& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

unsigned NewFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
}

std::FILE* OpenForReading(const std::string& path, int& error) {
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
    if (text == nullptr || *text == '\0' || std::strncmp(text, "Unknown error", 13) == 0) {
        return "error number " + std::to_string(error);
    }
    return text;
}

}  // namespace kestrova::os
