// The library file forms (library_format.h) on arbitrary files. An input is:
//   byte 0  the file's size: 0, the length of the content below; otherwise one of the sizes
//           near the forms' (the least and most records of each, the original files' sizes),
//           picked modulo their number, moved by byte 1 read as a signed delta
//   byte 2  the file's name, from a list (HZK16.dat, ASC12, asc16.fnt, font.bin, ...)
//   byte 3  a form named as --library-format names it (modulo 16: 1 to 14 a form, else none)
//   bytes 4, 5  a code to load besides the probe codes (high byte first)
//   the rest  the content, repeated to the size (none: zeros)
// The file is served from memory through the reader's file seam, once as it is and once with
// every read failing.
//
// What must hold:
// - nothing crashes, whatever the size and the bytes;
// - a file opens by its size only when the size is one of a form's (a record count it accepts,
//   a trailer shorter than a record where the form allows one), only after one read (the probe),
//   and a size no form has is kUnknownSize, one of two forms kAmbiguous, both without a read;
// - a named form opens without a read, with the whole records the file holds;
// - a file that does not open says so in one line that starts with its path;
// - a loaded glyph has the form's geometry and the dots of the record at its code's address,
//   in rows or in columns as the form stores them; a code the file does not hold loads clear;
//   a failing read loads nothing.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "glyph/library_format.h"

namespace kestrova {
namespace {

// A file held in memory: `size` bytes, the content repeated.
class MemoryFiles : public LibraryFiles {
  public:
    MemoryFiles(std::span<const std::uint8_t> content, std::int64_t size, bool failRead)
        : content_(content), size_(size), failRead_(failRead) {}

    std::optional<std::int64_t> RegularFileSize(const std::string&) const override { return size_; }

    ReadResult ReadBytes(const std::string&, std::int64_t offset,
                         std::span<std::uint8_t> buffer) const override {
        ++reads_;
        if (failRead_) {
            std::fill(buffer.begin(), buffer.end(), std::uint8_t{0xFF});
            return {false, EIO, "Input/output error"};
        }
        FUZZ_CHECK(offset >= 0);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const std::int64_t at = offset + static_cast<std::int64_t>(i);
            if (at < size_) {
                buffer[i] = Byte(at);
            }
        }
        return {true, 0, {}};
    }

    std::uint8_t Byte(std::int64_t at) const {
        if (at < 0 || at >= size_ || content_.empty()) {
            return 0;
        }
        return content_[static_cast<std::size_t>(at % static_cast<std::int64_t>(content_.size()))];
    }

    int reads() const { return reads_; }

  private:
    std::span<const std::uint8_t> content_;
    std::int64_t size_;
    bool failRead_;
    mutable int reads_ = 0;
};

constexpr const char* kNames[] = {"/x/HZK16.dat", "/x/font.bin",  "/x/ASC12",  "/x/asc16.fnt",
                                  "/x/ASC24",     "/x/Asc32.dat", "/x/HZK24S", "/x/hzk24t",
                                  "/x/ASC48",     "C:\\f\\hzk12"};

// The record counts each form accepts, written here from the files' layouts.
bool CountFits(const LibraryForm& form, std::int64_t size) {
    const std::int64_t recordSize = form.geometry.RecordSize();
    const std::int64_t records = size / recordSize;
    if (form.codes == LibraryCodes::kAscii) {
        return size % recordSize == 0 &&
               (records == 95 || records == 96 || records == 128 || records == 256);
    }
    if (form.name == "HZK24S") {
        return records >= 6768 && records <= 6924;
    }
    if (form.name == "HZK24T") {
        return records == 1410;
    }
    return records >= 8178 && records <= 8836;
}

std::vector<std::int64_t> Sizes() {
    std::vector<std::int64_t> sizes;
    for (const LibraryForm& form : LibraryForms()) {
        const std::int64_t recordSize = form.geometry.RecordSize();
        for (const std::int64_t records : {std::int64_t{95}, std::int64_t{96}, std::int64_t{128},
                                           std::int64_t{256}, form.minRecords, form.maxRecords}) {
            sizes.push_back(records * recordSize);
        }
    }
    sizes.push_back(600048);
    sizes.push_back(588816);
    return sizes;
}

// Where a code's record lies, worked out from the form's layout: -1 when the file holds none.
std::int64_t ExpectedOffset(const LibraryFile& library, int code) {
    const LibraryForm& form = *library.form;
    std::int64_t index = -1;
    if (form.codes == LibraryCodes::kAscii) {
        if (code >= library.firstCode && code <= 0xFF) {
            index = code - library.firstCode;
        }
    } else {
        const int zone = (code >> 8) - 0xA0;
        const int position = (code & 0xFF) - 0xA0;
        if (code <= 0xFFFF && zone >= form.firstZone && zone <= form.lastZone && position >= 1 &&
            position <= 94) {
            index = (zone - form.firstZone) * 94 + position - 1;
        }
    }
    return index >= 0 && index < library.records ? index * form.geometry.RecordSize() : -1;
}

void CheckGlyph(const LibraryFile& library, const MemoryFiles& files, bool failRead, int code) {
    const LibraryForm& form = *library.form;
    const FormGlyph glyph = LoadFormGlyph(library, code, files);
    FUZZ_CHECK(glyph.dots.Geometry() == form.geometry);
    const std::int64_t offset = ExpectedOffset(library, code);
    if (offset < 0) {
        FUZZ_CHECK(glyph.status == FormGlyphStatus::kNotHeld);
        FUZZ_CHECK(glyph.dots.LitCount() == 0);
        return;
    }
    FUZZ_CHECK(offset + form.geometry.RecordSize() <= library.size);
    if (failRead) {
        FUZZ_CHECK(glyph.status == FormGlyphStatus::kReadFailed);
        FUZZ_CHECK(glyph.errorNumber == EIO);
        FUZZ_CHECK(glyph.dots.LitCount() == 0);
        return;
    }
    FUZZ_CHECK(glyph.status == FormGlyphStatus::kLoaded);
    const GlyphGeometry g = form.geometry;
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            const bool columns = form.order == RecordOrder::kColumns;
            const int line = columns ? c : r;
            const int along = columns ? r : c;
            const int lineBytes = columns ? g.ColumnBytes() : g.RowBytes();
            const std::uint8_t byte = files.Byte(offset + line * lineBytes + along / 8);
            FUZZ_CHECK(glyph.dots.Get(r, c) == (((byte >> (7 - along % 8)) & 1) != 0));
        }
    }
}

void Check(const std::string& path, std::span<const std::uint8_t> content, std::int64_t size,
           const LibraryForm* named, int code, bool failRead) {
    const MemoryFiles files(content, size, failRead);
    const LibraryFile library = OpenLibraryFile(path, files, named);
    const std::string message = LibraryFileMessage(library);
    FUZZ_CHECK(library.path == path);
    FUZZ_CHECK(library.size == size);
    FUZZ_CHECK(message.empty() == library.Opened());
    if (!library.Opened()) {
        FUZZ_CHECK(message.find('\n') == std::string::npos);
        FUZZ_CHECK(message.rfind(path, 0) == 0 ||
                   (library.status == LibraryFileStatus::kReadFailed &&
                    message == "cannot read " + path + ": Input/output error (error " +
                                   std::to_string(EIO) + ")"));
    }
    std::vector<const LibraryForm*> fits;
    for (const LibraryForm& form : LibraryForms()) {
        if (CountFits(form, size)) {
            fits.push_back(&form);
        }
    }
    if (named != nullptr) {
        FUZZ_CHECK(library.Opened());
        FUZZ_CHECK(library.form == named);
        FUZZ_CHECK(files.reads() == 0);
        FUZZ_CHECK(library.records <= size / named->geometry.RecordSize());
    } else {
        switch (library.status) {
            case LibraryFileStatus::kUnknownSize:
                FUZZ_CHECK(fits.empty());
                FUZZ_CHECK(files.reads() == 0);
                return;
            case LibraryFileStatus::kAmbiguous:
                FUZZ_CHECK(fits.size() >= 2);
                FUZZ_CHECK(library.matches == fits);
                FUZZ_CHECK(files.reads() == 0);
                return;
            case LibraryFileStatus::kNotRegular:
                FUZZ_CHECK(false);
                return;
            case LibraryFileStatus::kReadFailed:
                FUZZ_CHECK(failRead);
                FUZZ_CHECK(files.reads() == 1);
                return;
            case LibraryFileStatus::kProbeFailed:
            case LibraryFileStatus::kOpened:
                FUZZ_CHECK(!failRead);
                FUZZ_CHECK(files.reads() == 1);
                FUZZ_CHECK(std::find(fits.begin(), fits.end(), library.form) != fits.end());
                FUZZ_CHECK(fits.size() == 1 ||
                           SizeOfName(path).size == library.form->geometry.height);
                break;
        }
        if (!library.Opened()) {
            return;
        }
        const std::int64_t recordSize = library.form->geometry.RecordSize();
        FUZZ_CHECK(library.records == size / recordSize);
        FUZZ_CHECK(size - library.records * recordSize < recordSize);
    }
    if (library.form->codes == LibraryCodes::kAscii) {
        FUZZ_CHECK(library.firstCode == (library.records <= 96 ? 0x20 : 0x00));
    }
    for (const int probe : {code, 0xD2BB, 0xA9A4, 0xA1A1, 0xB0A1, 0xF7FE, 0xF8A1, 0xFEFE, int{'-'},
                            0x00, 0x1F, 0x20, 0x7E, 0x7F, 0xFF, -1}) {
        CheckGlyph(library, files, failRead, probe);
    }
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    if (size < 6) {
        return 0;
    }
    const std::span<const std::uint8_t> content(data + 6, size - 6);
    static const std::vector<std::int64_t> sizes = Sizes();
    std::int64_t fileSize = static_cast<std::int64_t>(content.size());
    if (data[0] != 0) {
        fileSize = sizes[static_cast<std::size_t>(data[0] - 1) % sizes.size()] +
                   static_cast<std::int8_t>(data[1]);
        fileSize = std::max<std::int64_t>(fileSize, 0);
    }
    const std::string path = kNames[data[2] % std::size(kNames)];
    const int form = data[3] % 16;
    const LibraryForm* named = form >= 1 && form <= static_cast<int>(LibraryForms().size())
                                   ? &LibraryForms()[static_cast<std::size_t>(form - 1)]
                                   : nullptr;
    const int code = data[4] * 256 + data[5];
    for (const bool failRead : {false, true}) {
        Check(path, content, fileSize, named, code, failRead);
    }
    return 0;
}
