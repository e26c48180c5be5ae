/*
 * Converts a 16-pixel bitmap font into a glyph library with one fixed-size record per zone and
 * position, and writes library bytes to disk. The build loads the font into memory, opens it with
 * FreeType, and picks the 16-pixel size and a charmap. It then maps each position to a character
 * code, renders the glyph and packs its dots at an offset set by zone and position. The first
 * failure ends the build with a message in its result. Writing is a separate step, so a failed
 * build by itself touches no output file.
 */
#include "hzk16_builder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include <zlib.h>

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/code_page.h"

namespace kestrova {
namespace {

// Serves both as the pixel height the font must offer and as the bound for ink in rows and
// columns.
constexpr int kCell = DotMatrix::kSize;

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// Pads to four digits: 0xA4 becomes "0x00A4", while 0x3021 stays "0x3021".
std::string Hex(unsigned long code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04lX", code);
    return text;
}

// FT_Error_String returns null when FreeType was built without its error texts; the number is
// shown then.
std::string FreeTypeError(FT_Error error) {
    const char* text = FT_Error_String(error);
    return text != nullptr ? text : "FreeType error " + std::to_string(error);
}

// Folds only A to Z, so the result does not depend on the C locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The font file's bytes, inflated when they are gzip-compressed: FreeType inflates PCF by
// itself but not BDF, so every font goes to FreeType from memory.
std::optional<std::vector<FT_Byte>> ReadFontBytes(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Going through u8string makes the path count as UTF-8 on every platform, not as the system's
    // narrow encoding.
    const fs::path native(std::u8string(path.begin(), path.end()));
    if (!fs::exists(native, ec)) {
        error = "font not found: " + path;
        return std::nullopt;
    }
    // Checked before opening, since some systems let a folder be opened as a stream and fail only
    // on reading.
    if (!fs::is_regular_file(native, ec)) {
        error = "cannot read font " + path + ": not a file";
        return std::nullopt;
    }
    // Cleared so that a stale errno from an earlier call is not reported; where opening sets none,
    // EIO stands in.
    errno = 0;
    std::ifstream in(native, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot read font " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return std::nullopt;
    }
    std::vector<FT_Byte> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read font " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return std::nullopt;
    }
    // 0x1F 0x8B is the gzip signature. The size test comes first so that shorter files are never
    // indexed; they are returned unchanged, like any other uncompressed font.
    if (bytes.size() < 2 || bytes[0] != 0x1F || bytes[1] != 0x8B) {
        return bytes;
    }

    z_stream zip{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&zip, 16 + MAX_WBITS) != Z_OK) {
        error = "cannot read font " + path + ": cannot start inflating it";
        return std::nullopt;
    }
    std::vector<FT_Byte> inflated;
    zip.next_in = bytes.data();
    zip.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    // Each round adds 64 KiB of room and then trims what inflate left unused. With 10,000 bytes
    // produced, avail_out is 55,536 and the vector shrinks to done + 10,000. next_out is set anew
    // each time because resizing may move the buffer.
    while (status == Z_OK) {
        const std::size_t done = inflated.size();
        inflated.resize(done + 64 * 1024);
        zip.next_out = inflated.data() + done;
        zip.avail_out = 64 * 1024;
        status = inflate(&zip, Z_NO_FLUSH);
        inflated.resize(inflated.size() - zip.avail_out);
        if (status == Z_BUF_ERROR && zip.avail_in > 0) {
            status = Z_OK;  // the output buffer was full; give it more room
        }
    }
    inflateEnd(&zip);
    // Only Z_STREAM_END means that the data and the gzip trailer were read in full. A truncated
    // file runs out of input, leaves the loop with Z_BUF_ERROR and is refused here.
    if (status != Z_STREAM_END) {
        error = "cannot read font " + path + ": broken gzip data";
        return std::nullopt;
    }
    return inflated;
}

// How the face's character codes relate to GB2312 positions.
enum class Charset { Gb2312, Iso10646 };

// Chooses by the charset the font declares, not by trying charmaps. A GB2312 font whose charmap
// cannot be set is refused and does not fall back to Unicode. On success the charmap stays active
// on the face, which the later FT_Get_Char_Index calls rely on.
std::optional<Charset> SelectCharmap(FT_Face face, const std::string& path, std::string& error) {
    const char* encoding = nullptr;
    const char* registry = nullptr;
    const bool hasCharset = FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 &&
                            registry != nullptr && encoding != nullptr;
    const std::string name =
        hasCharset ? std::string(registry) + "-" + encoding : std::string("none");
    if (hasCharset && EqualsIgnoringCase(registry, "GB2312.1980") &&
        std::string_view(encoding) == "0") {
        // FreeType gives such a font one charmap of its own, whose codes are the font's
        // encoding values, 0x2121..0x7E7E.
        if (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0) {
            return Charset::Gb2312;
        }
    } else if (hasCharset && EqualsIgnoringCase(registry, "ISO10646")) {
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            return Charset::Iso10646;
        }
    }
    error =
        path + ": no usable encoding (charset " + name + "; GB2312.1980-0 or ISO10646 is needed)";
    return std::nullopt;
}

// The font's character code for zone z and position p (both from 1); nothing where code page
// 936 has no character.
std::optional<FT_ULong> FontCode(Charset charset, int zone, int position) {
    if (charset == Charset::Gb2312) {
        // Zone 16, position 1 gives 0x30 and 0x21, so code 0x3021.
        return static_cast<FT_ULong>((0x20 + zone) << 8 | (0x20 + position));
    }
    // Code page 936 holds the same position with the high bit set in both bytes: zone 16, position
    // 1 is B0 A1, which decodes to U+554A.
    const char pair[] = {static_cast<char>(0xA0 + zone), static_cast<char>(0xA0 + position)};
    const QByteArray bytes(pair, 2);
    const std::u32string text = platform::FromCp936(bytes).toStdU32String();
    // An undefined pair may decode to the replacement character or to something other than one
    // code point; both count as no character.
    if (text.size() != 1 || text[0] == U'\uFFFD') {
        return std::nullopt;
    }
    return static_cast<FT_ULong>(text[0]);
}

// Puts the glyph loaded in the face's slot into the cell; false when ink falls outside it.
bool PlaceGlyph(const FT_GlyphSlot slot, int ascent, DotMatrix& dots) {
    const FT_Bitmap& bitmap = slot->bitmap;
    // bitmap_top counts upwards from the baseline while cell rows count downwards from the ascent.
    // With ascent 14 and bitmap_top 12, the bitmap starts in row 2.
    const int top = ascent - slot->bitmap_top;
    const int left = slot->bitmap_left;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            // One bit per pixel, leftmost in the high bit: x = 10 is byte 1, mask 0x20. Blank
            // pixels are skipped before the bounds test, so a bitmap may overhang the cell as long
            // as its ink does not.
            if ((row[x / 8] & (0x80 >> (x % 8))) == 0) {
                continue;
            }
            const int r = top + static_cast<int>(y);
            const int c = left + static_cast<int>(x);
            if (r < 0 || r >= kCell || c < 0 || c >= kCell) {
                return false;
            }
            dots.Set(r, c, true);
        }
    }
    return true;
}

}  // namespace

LibraryBuild BuildGlyphLibrary(const std::string& fontPath) {
    LibraryBuild build;
    std::optional<std::vector<FT_Byte>> fontBytes = ReadFontBytes(fontPath, build.error);
    if (!fontBytes) {
        return build;
    }

    FT_Library rawLibrary = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&rawLibrary); error != 0) {
        build.error = "cannot start FreeType: " + FreeTypeError(error);
        return build;
    }
    // Declaration order matters here: locals are destroyed in reverse, so the face goes first,
    // then the library, then fontBytes. FreeType does not copy a memory font, so the bytes must
    // outlive the face.
    const FreeTypeLibrary library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (const FT_Error error = FT_New_Memory_Face(
            library.get(), fontBytes->data(), static_cast<FT_Long>(fontBytes->size()), 0, &rawFace);
        error != 0) {
        build.error = "cannot read font " + fontPath + ": not a font FreeType reads (" +
                      FreeTypeError(error) + ")";
        return build;
    }
    const FreeTypeFace face(rawFace);

    if (!FT_HAS_FIXED_SIZES(face.get()) || face->num_fixed_sizes == 0) {
        build.error = fontPath + ": not a bitmap font; a 16-pixel bitmap font is needed";
        return build;
    }
    // Takes the first size that is exactly 16 high and collects all heights, such as "12, 24", for
    // the message when none fits.
    int strike = -1;
    std::string heights;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const int height = face->available_sizes[i].height;
        heights += (i == 0 ? "" : ", ") + std::to_string(height);
        if (height == kCell && strike < 0) {
            strike = i;
        }
    }
    if (strike < 0) {
        build.error =
            fontPath + ": the font is " + heights + " pixels high; a 16-pixel font is needed";
        return build;
    }
    if (const FT_Error error = FT_Select_Size(face.get(), strike); error != 0) {
        build.error = fontPath + ": cannot select the 16-pixel size (" + FreeTypeError(error) + ")";
        return build;
    }
    const std::optional<Charset> charset = SelectCharmap(face.get(), fontPath, build.error);
    if (!charset) {
        return build;
    }
    // FreeType gives size metrics in 1/64 pixel, so an ascender of 896 becomes 14.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);

    // Zero-filled at full size, so a position without a glyph keeps a blank record and later
    // records stay at their offsets.
    std::vector<std::uint8_t> bytes(kLibrarySize, 0);
    for (int zone = 1; zone <= kZones; ++zone) {
        for (int position = 1; position <= kPositions; ++position) {
            const std::optional<FT_ULong> code = FontCode(*charset, zone, position);
            // Index 0 is FreeType's "missing glyph", used here also when there is no code. Past
            // the check below, `code` therefore holds a value and may be dereferenced in the
            // messages.
            const FT_UInt glyph = code ? FT_Get_Char_Index(face.get(), *code) : 0;
            if (glyph == 0) {
                continue;
            }
            if (const FT_Error error =
                    FT_Load_Glyph(face.get(), glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
                error != 0) {
                build.error = fontPath + ": cannot render glyph " + Hex(*code) + " (" +
                              FreeTypeError(error) + ")";
                return build;
            }
            // PlaceGlyph reads eight pixels to a byte, so another pixel format would be misread.
            if (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
                build.error = fontPath + ": glyph " + Hex(*code) + " is not a one-bit bitmap";
                return build;
            }
            DotMatrix dots;
            if (!PlaceGlyph(face->glyph, ascent, dots)) {
                build.error = fontPath + ": glyph " + Hex(*code) +
                              " does not fit the 16 x 16 cell (" +
                              std::to_string(face->glyph->bitmap.width) + " x " +
                              std::to_string(face->glyph->bitmap.rows) + " at left " +
                              std::to_string(face->glyph->bitmap_left) + ", top " +
                              std::to_string(face->glyph->bitmap_top) + ", ascent " +
                              std::to_string(ascent) + ")";
                return build;
            }
            const GlyphRecord record = PackRecord(dots);
            // Zones and positions count from 1, records from 0: zone 1, position 1 is record 0,
            // and zone 2, position 1 is record kPositions.
            const std::size_t index = static_cast<std::size_t>(zone - 1) * kPositions +
                                      static_cast<std::size_t>(position - 1);
            std::copy(record.begin(), record.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(index * kRecordSize));
            ++build.glyphCount;
        }
    }
    // The bytes are handed over only here, so a build that failed midway never carries a partly
    // filled library.
    build.bytes = std::move(bytes);
    return build;
}

// Returns an empty string on success, otherwise the message.
std::string WriteGlyphLibrary(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The rename would put a plain file in the place of a device or a pipe; only a plain file
    // is replaced.
    std::error_code ec;
    // status() follows symbolic links, so a link is judged by its target. A path that does not
    // exist yet passes both checks.
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
    if (std::filesystem::exists(status) && std::filesystem::is_directory(status)) {
        return "cannot write " + path + ": it is a folder";
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return "cannot write " + path + ": not a plain file";
    }
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so a
    // failure before that leaves an existing library as it was.
    QSaveFile file(QString::fromStdString(path));
    const auto failure = [&] {
        return "cannot write " + path + ": " + file.errorString().toStdString();
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return failure();
    }
    if (file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // Taken before cancelWriting(), which sets an error text of its own.
        std::string message = failure();
        file.cancelWriting();
        return message;
    }
    // The target is replaced only here, and an error in flushing or renaming also shows up only
    // now.
    if (!file.commit()) {
        return failure();
    }
    return {};
}

}  // namespace kestrova
