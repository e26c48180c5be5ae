/*
 * Answers the size and read requests for library files through Windows calls. A read opens the
 * file, refuses what is not an ordinary disk file, then loops until the buffer is full or the file
 * ends. System errors become errno numbers on the way out, and the handle lives no longer than the
 * call.
 */
#include "glyph/library_file.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kestrova {

namespace {

LibraryFiles::ReadResult Failure(int error) {
    return {false, error, std::strerror(error)};
}

// Several Windows errors share one errno, so the distinction is lost here; an error without a case
// is reported as EIO.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        default:
            return EIO;
    }
}

// Closes the handle on every return of the read. It does not test the handle, so it is created
// only after the open is known to have succeeded.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { CloseHandle(handle); }
};

}  // namespace

std::optional<std::int64_t> LibraryFileSize(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(size);
}

LibraryFiles::ReadResult ReadLibraryFile(const std::filesystem::path& path, std::int64_t offset,
                                         std::span<std::uint8_t> buffer) {
    // Backup semantics: a directory opens too, so that it is reported as one.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failure(ErrnoOf(GetLastError()));
    }
    const HandleCloser closer{handle};
    // Tested before any read, because a read from a pipe or a console could wait for input.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return Failure(EINVAL);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return Failure(ErrnoOf(GetLastError()));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure(EISDIR);
    }
    std::size_t got = 0;
    while (got < buffer.size()) {
        const auto at = static_cast<std::uint64_t>(offset) + got;
        // The structure carries the position of each read, so no seek is needed. Offset
        // 0x100000010 splits into Offset 0x10 and OffsetHigh 1.
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        // One read takes at most 1 GiB, well within a DWORD.
        const std::size_t left = buffer.size() - got;
        const auto wanted =
            static_cast<DWORD>(left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30));
        DWORD n = 0;
        if (!ReadFile(handle, buffer.data() + got, wanted, &n, &position)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) {
                break;  // the end of the file: the rest stays as it is
            }
            return Failure(ErrnoOf(error));
        }
        // A read of no bytes also ends the loop; `got` would not grow and the loop would never
        // finish.
        if (n == 0) {
            break;
        }
        got += n;
    }
    return {true, 0, {}};
}

}  // namespace kestrova
