#include "glyph/library_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrova {

namespace {

LibraryFiles::ReadResult Failure(int error) {
    return {false, error, std::strerror(error)};
}

}  // namespace

std::optional<std::int64_t> LibraryFileSize(const std::filesystem::path& path) {
    // One call for both answers: the window tests the file on every load.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_size);
}

LibraryFiles::ReadResult ReadLibraryFile(const std::filesystem::path& path, std::int64_t offset,
                                         std::span<std::uint8_t> buffer) {
    // Opened without blocking and checked to be an ordinary file: a named pipe or a device put
    // in the library's place after the existence test must not hang the window.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Failure(errno != 0 ? errno : EIO);
    }
    LibraryFiles::ReadResult result{true, 0, {}};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = Failure(errno != 0 ? errno : EIO);
    } else if (!S_ISREG(info.st_mode)) {
        result = Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    } else {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got,
                                      static_cast<off_t>(offset) + static_cast<off_t>(got));
            if (n > 0) {
                got += static_cast<std::size_t>(n);
            } else if (n == 0) {
                break;  // the end of the file: the rest stays 0
            } else if (errno != EINTR) {
                result = Failure(errno != 0 ? errno : EIO);
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace kestrova
