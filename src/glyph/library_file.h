#pragma once

#ifdef _WIN32

#include <cstdint>
#include <filesystem>
#include <span>

#include "glyph/glyph_library.h"

namespace kestrova {

// LibraryFiles::ReadBytes on Windows: the file is opened through the Windows API and read
// only when it is a file on a disk (not a directory, a pipe, a console or another device),
// with errno numbers for the reasons, as the POSIX reader gives them.
LibraryFiles::ReadResult ReadLibraryRecordWin(const std::filesystem::path& path,
                                              std::int64_t offset, std::span<std::uint8_t> buffer);

}  // namespace kestrova

#endif
