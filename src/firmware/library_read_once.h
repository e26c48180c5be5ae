#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "glyph/glyph_library.h"

namespace kestrova {

// The library for a run of many characters: the file is tested and its records are read once,
// then every record comes from memory. Opening the file for each character would cost more than all
// the rest of a long text. The first read goes through the ordinary reader, so that a file that
// cannot be read fails with the same error as in the window.
class LibraryReadOnce : public LibraryFiles {
  public:
    std::optional<std::int64_t> RegularFileSize(const std::string& path) const override;
    ReadResult ReadRecord(const std::string& path, std::int64_t offset,
                          GlyphRecord& buffer) const override;

  private:
    mutable std::map<std::string, std::optional<std::int64_t>> regular_;
    mutable std::map<std::string, QByteArray> contents_;
};

}  // namespace kestrova
