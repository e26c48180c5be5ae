#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "glyph/glyph_library.h"

namespace kestrova {

// The system's calls behind LibraryFiles (library_file_posix.cpp, library_file_win.cpp).

// The size of a regular file, or nothing when the path names no file or another kind of
// entry.
std::optional<std::int64_t> LibraryFileSize(const std::filesystem::path& path);

// Reads bytes of a file from an offset (0 or more); what lies past the end of the file is left
// as it is. The file is read only when it is an ordinary file (not a folder, a FIFO, a console
// or another device: one put in the library's place after the existence test must not hang
// the window), with errno numbers for the reasons on every system.
LibraryFiles::ReadResult ReadLibraryFile(const std::filesystem::path& path, std::int64_t offset,
                                         std::span<std::uint8_t> buffer);

}  // namespace kestrova
