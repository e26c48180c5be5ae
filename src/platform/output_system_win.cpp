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
    entry.links = info.nNumberOfLinks;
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

bool IsWritableDescriptor(int descriptor) {
    // Windows does not say how a handle was opened: standard output and standard error are
    // taken as writable, standard input never.
    return descriptor != 0 && IsOpenDescriptor(descriptor);
}

bool CanWrite(const std::string& path, int& error) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = EACCES;
        return false;
    }
    return true;
}

bool IsFifo(const std::string& /*path*/) {
    return false;  // a Windows pipe is a descriptor of its own, never a name in a folder
}

int OpenInPlace(const std::string& path, EntryKind, bool /*needReader*/, int& error) {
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

bool OpenFolder(const std::string& path, Folder& folder, int& error) {
    // Windows keeps an open folder from being moved, so its path serves.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = LastError();
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = ENOTDIR;
        return false;
    }
    folder.path = path;
    folder.descriptor = 0;
    return true;
}

void CloseFolder(Folder& folder) {
    folder.descriptor = -1;
    folder.path.clear();
}

namespace {

std::string Join(const Folder& folder, const std::string& name) {
    const std::string& f = folder.path;
    const bool separated = !f.empty() && (f.back() == '\\' || f.back() == '/' || f.back() == ':');
    return f + (separated ? "" : "\\") + name;
}

std::string RandomName(const std::string& stem, const char* suffix) {
    static thread_local std::mt19937_64 random(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail;
    for (int i = 0; i < 8; ++i) {
        tail += kLetters[random() % (sizeof kLetters - 1)];
    }
    return "." + stem + "." + tail + suffix;
}

bool Move(const std::string& from, const std::string& to, DWORD flags, int& error) {
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
        return false;
    }
    return true;
}

}  // namespace

// A new file at the first free path that `nextPath` gives, asked again for each try:
// CREATE_NEW fails on any name that exists, a link included.
template <typename NextPath>
int CreateNewFile(NextPath nextPath, DWORD attributes, int& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const HANDLE handle = CreateFileW(Wide(nextPath()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, CREATE_NEW, attributes, nullptr);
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

int CreateTemporary(const Folder& folder, const std::string& stem, std::string& name, int& error) {
    return CreateNewFile(
        [&] {
            name = RandomName(stem, ".tmp");
            return Join(folder, name);
        },
        FILE_ATTRIBUTE_NORMAL, error);
}

void RemoveIn(const Folder& folder, const std::string& name) {
    DeleteFileW(Wide(Join(folder, name)).c_str());
}

int OpenIn(const Folder& folder, const std::string& name, bool write, int& error) {
    const HANDLE handle =
        CreateFileW(Wide(Join(folder, name)).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | (write ? 0 : FILE_SHARE_WRITE), nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return -1;
    }
    return DescriptorOf(handle, error);
}

int OpenSpool(int& error) {
    std::vector<wchar_t> folder(MAX_PATH + 2);
    const DWORD n = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (n == 0 || n >= folder.size()) {
        error = LastError();
        return -1;
    }
    const std::string base = Utf8(folder.data(), static_cast<int>(n));
    // Removed by the system when the handle closes, whatever ends the program.
    return CreateNewFile([&] { return base + RandomName("kestrova", ".tmp"); },
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, error);
}

bool SwapIn(const Folder& folder, const std::string& temporary, const std::string& name, Swap& swap,
            int& error) {
    const std::string from = Join(folder, temporary);
    const std::string to = Join(folder, name);
    const DWORD attributes = GetFileAttributesW(Wide(to).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A new name, taken only while it is still free.
        if (!Move(from, to, 0, error)) {
            return false;
        }
        swap.how = Swap::How::New;
        return true;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = EISDIR;
        return false;
    }
    // The old file goes to a backup name, and keeps it until it is dropped; the new one takes
    // the old one's attributes and security.
    swap.backup = RandomName(name, ".old");
    const std::string backup = Join(folder, swap.backup);
    if (ReplaceFileW(Wide(to).c_str(), Wide(from).c_str(), Wide(backup).c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        swap.how = Swap::How::Backup;
        return true;
    }
    const DWORD code = GetLastError();
    error = ErrorFromWindows(code);
    if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file went to the backup name, and the new one could not follow: the old
        // one comes back.
        int ignored = 0;
        Move(backup, to, MOVEFILE_REPLACE_EXISTING, ignored);
    }
    return false;
}

bool SwapBack(const Folder& folder, const std::string& temporary, const std::string& name,
              Swap& swap, int& error) {
    bool done = true;
    switch (swap.how) {
        case Swap::How::None:
            return true;
        case Swap::How::Exchanged:
        case Swap::How::Backup:
            done = Move(Join(folder, swap.backup), Join(folder, name), MOVEFILE_REPLACE_EXISTING,
                        error);
            break;
        case Swap::How::New:
            done = Move(Join(folder, name), Join(folder, temporary), 0, error);
            break;
    }
    if (done) {
        swap.how = Swap::How::None;
    }
    return done;
}

void DropOld(const Folder& folder, const std::string&, Swap& swap) {
    if (swap.how == Swap::How::Backup || swap.how == Swap::How::Exchanged) {
        DeleteFileW(Wide(Join(folder, swap.backup)).c_str());
    }
    swap.how = Swap::How::None;
}

bool SetOwner(int, unsigned, unsigned, int&) {
    // ReplaceFileW gives the new file the old one's owner and security.
    return true;
}

std::optional<std::uint64_t> Length(int descriptor) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(HandleOf(descriptor), &size)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool SetLength(int descriptor, std::uint64_t size, int& error) {
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(HandleOf(descriptor), FileEndOfFileInfo, &info, sizeof info)) {
        error = LastError();
        return false;
    }
    return true;
}

bool Reserve(int descriptor, std::uint64_t size, int& error) {
    const std::optional<std::uint64_t> length = Length(descriptor);
    if (!length || *length >= size) {
        return true;
    }
    // Allocation beyond the end of the file, which its bytes keep.
    FILE_ALLOCATION_INFO info{};
    info.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(HandleOf(descriptor), FileAllocationInfo, &info, sizeof info)) {
        error = LastError();
        return false;
    }
    return true;
}

bool CopyOver(int from, int to, std::uint64_t size, int& error) {
    const HANDLE source = HandleOf(from);
    const HANDLE target = HandleOf(to);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(source, start, nullptr, FILE_BEGIN) ||
        !SetFilePointerEx(target, start, nullptr, FILE_BEGIN)) {
        error = LastError();
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    std::uint64_t done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(
            size - done < buffer.size() ? size - done : static_cast<std::uint64_t>(buffer.size()));
        DWORD got = 0;
        if (!ReadFile(source, buffer.data(), want, &got, nullptr)) {
            error = LastError();
            return false;
        }
        if (got == 0) {
            error = EIO;
            return false;
        }
        if (!WriteAll(to, buffer.data(), got, error)) {
            return false;
        }
        done += got;
    }
    return SetLength(to, size, error);
}

// Windows has none of the POSIX signals: Ctrl+C ends a console program from a thread of its
// own, and nothing is done about its temporary file here.
void EnterCritical() {}

void LeaveCritical() {}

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

unsigned ReplacingMode(unsigned mode) {
    return mode;
}

namespace {

// Either slash separates names, and a drive ("C:") ends a folder's part as well.
constexpr const char* kSeparators = "/\\:";

}  // namespace

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) {
        return ".";
    }
    // "C:name" is in the drive's current folder, "C:\name" and "\name" in its root.
    if (path[slash] == ':' || slash == 0 || (slash == 2 && path[1] == ':')) {
        return path.substr(0, slash + 1);
    }
    return path.substr(0, slash);
}

std::string BaseNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAbsolutePath(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
        return true;
    }
    return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

std::optional<int> DescriptorOfName(std::string_view) {
    return std::nullopt;
}

}  // namespace kestrova::os
