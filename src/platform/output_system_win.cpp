// The output calls on Windows, through the Windows API. Paths arrive in UTF-8 and go to the
// wide calls, so that every name works whatever the ANSI code page. Descriptors are those of
// the C run time, each over a handle of its own, so that the rest of the output code keeps
// its integers; the bytes go through WriteFile, never through the run time's text mode.
//
// Errors are the C run time's error numbers where one says the same (ENOENT, EEXIST, ...),
// which the planning code compares with, and otherwise a Windows error code lifted above
// them, which ErrorText describes in the system's own words.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "platform/output_system.h"

namespace kestrova::os {
namespace {

// Windows error codes start here in our error numbers, above every C run time number.
constexpr int kWindowsErrorBase = 0x10000;

int ErrorFromWindows(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_SUCCESS:
            return EIO;
        default:
            return kWindowsErrorBase + static_cast<int>(code & 0xFFFF);
    }
}

int LastError() {
    return ErrorFromWindows(GetLastError());
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    }
    return out;
}

std::string Utf8(const wchar_t* wide, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), n, nullptr, nullptr);
    }
    return out;
}

// A handle that closes itself.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (Valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Opens a name to ask what it is, for no reading or writing; a link is followed unless
// `itself` says otherwise.
HANDLE OpenToInspect(const std::string& path, bool itself) {
    return CreateFileW(
        Wide(path).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        // A device or a pipe has no volume and no file index: it is never the same file as
        // another.
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

// The path a handle's file has once its links are resolved, without the "\\?\" prefix so
// that it reads as an ordinary path.
std::optional<std::string> FinalPath(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            return std::nullopt;
        }
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
                path = L"\\\\" + path.substr(8);
            } else if (path.rfind(L"\\\\?\\", 0) == 0) {
                path = path.substr(4);
            }
            return Utf8(path.data(), static_cast<int>(path.size()));
        }
        buffer.resize(n + 1);
    }
}

// The attributes a replaced file keeps; the others (compression, encryption, sparse) belong
// to how the file is stored and come with the new file's own.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int DescriptorOf(HANDLE handle, int& error) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        error = EMFILE;
        CloseHandle(handle);
    }
    return descriptor;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

Entry Inspect(const std::string& path) {
    Entry entry;
    const Handle itself(OpenToInspect(path, true));
    if (!itself.Valid()) {
        entry.error = LastError();
        return entry;
    }
    const DWORD type = GetFileType(itself.Get());
    if (type != FILE_TYPE_DISK) {
        // NUL, CON, a serial port, a named pipe: written where they are.
        entry.kind = EntryKind::Other;
        return entry;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(itself.Get(), &info)) {
        entry.error = LastError();
        return entry;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A symbolic link or a junction: the path it finally leads to, which is replaced in
        // its place so that the link stays a link. One that leads nowhere is an error, never
        // a new name to write over the link.
        const Handle target(OpenToInspect(path, false));
        if (!target.Valid()) {
            const DWORD code = GetLastError();
            entry.error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                              ? kWindowsErrorBase + static_cast<int>(code)
                              : ErrorFromWindows(code);
            return entry;
        }
        const std::optional<std::string> final = FinalPath(target.Get());
        if (!final) {
            entry.error = LastError();
            return entry;
        }
        entry.kind = EntryKind::Link;
        entry.linkTarget = *final;
        return entry;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        entry.kind = EntryKind::Directory;
        return entry;
    }
    entry.kind = EntryKind::Regular;
    entry.mode = info.dwFileAttributes & kKeptAttributes;
    return entry;
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    const Handle handle(OpenToInspect(path, false));
    if (!handle.Valid()) {
        return std::nullopt;
    }
    return IdentityOfHandle(handle.Get());
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    if (!IsOpenDescriptor(descriptor)) {
        return std::nullopt;
    }
    return IdentityOfHandle(HandleOf(descriptor));
}

bool IsOpenDescriptor(int descriptor) {
    if (descriptor < 0) {
        return false;
    }
    // -2 is the value of a standard stream that has no handle (a program started without
    // a console or redirection).
    const intptr_t handle = _get_osfhandle(descriptor);
    return handle != -1 && handle != -2 && handle != 0;
}

int OpenInPlace(const std::string& path, EntryKind, int& error) {
    // OPEN_EXISTING and no truncation: what is there is written into, never made or emptied.
    const HANDLE handle =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return -1;
    }
    return DescriptorOf(handle, error);
}

int CreateTemporary(const std::string& folder, const std::string& stem, std::string& path,
                    int& error) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const bool separated =
        !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tail;
        for (int i = 0; i < 8; ++i) {
            tail += kLetters[random() % (sizeof kLetters - 1)];
        }
        path = folder + (separated ? "" : "\\") + "." + stem + "." + tail + ".tmp";
        // CREATE_NEW fails on any name that exists, a link included.
        const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return DescriptorOf(handle, error);
        }
        error = LastError();
        if (error != EEXIST) {
            return -1;
        }
    }
    return -1;
}

bool WriteAll(int descriptor, const char* data, std::size_t size, int& error) {
    const HANDLE handle = HandleOf(descriptor);
    while (size > 0) {
        const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr)) {
            error = LastError();
            return false;
        }
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SetMode(int descriptor, unsigned mode, int& error) {
    FILE_BASIC_INFO info{};
    // Zero times are left as they are; zero attributes would be too, so a file with none
    // of the kept ones is given the "normal" attribute, which means none.
    info.FileAttributes = mode != 0 ? mode : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(HandleOf(descriptor), FileBasicInfo, &info, sizeof info)) {
        error = LastError();
        return false;
    }
    return true;
}

bool Synchronise(int descriptor, int& error) {
    const HANDLE handle = HandleOf(descriptor);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return true;
    }
    if (!FlushFileBuffers(handle)) {
        error = LastError();
        return false;
    }
    return true;
}

bool Close(int descriptor, int& error) {
    if (_close(descriptor) != 0) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool Rename(const std::string& from, const std::string& to, int& error) {
    // Replaces the name at once where the file system can; the write-through flag returns
    // only once the move is on the disk.
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
        return false;
    }
    return true;
}

void Remove(const std::string& path) {
    DeleteFileW(Wide(path).c_str());
}

unsigned NewFileMode() {
    // What a new file gets from Windows anyway: ready for the next backup.
    return FILE_ATTRIBUTE_ARCHIVE;
}

std::FILE* OpenForReading(const std::string& path, int& error) {
    // Backup semantics: a folder opens too, so that it is named as one.
    const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        error = EISDIR;
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        error = EMFILE;
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "rb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        _close(descriptor);
    }
    return file;
}

std::string ErrorText(int error) {
    if (error == 0) {
        error = EIO;
    }
    if (error >= kWindowsErrorBase) {
        const auto code = static_cast<DWORD>(error - kWindowsErrorBase);
        wchar_t* text = nullptr;
        const DWORD n =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string out;
        if (n > 0 && text != nullptr) {
            out = Utf8(text, static_cast<int>(n));
        }
        LocalFree(text);
        // The system's sentences end in a full stop and a line break.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' ||
                                out.back() == '.')) {
            out.pop_back();
        }
        if (out.empty()) {
            return "Windows error " + std::to_string(code);
        }
        return out;
    }
    char buffer[256] = {};
    if (strerror_s(buffer, sizeof buffer, error) != 0 || buffer[0] == '\0' ||
        std::strncmp(buffer, "Unknown error", 13) == 0) {
        return "error number " + std::to_string(error);
    }
    return buffer;
}

}  // namespace kestrova::os
