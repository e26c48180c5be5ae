#include "library_builder/hzk16_builder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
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
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "glyph/hex_text.h"
#include "platform/code_page.h"
#include "platform/output_target.h"

namespace kestrova {
namespace {

// "16-pixel": the font size a library of that size needs.
std::string PixelSizeText(int size) {
    return std::to_string(size) + "-pixel";
}

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

std::string Hex(unsigned long code) {
    return "0x" + kestrova::Hex(code, 4);
}

std::string LimitText(std::size_t limit) {
    const bool mebibytes = limit % (std::size_t{1} << 20) == 0;
    return std::to_string(mebibytes ? limit >> 20 : limit) + (mebibytes ? " MiB" : " bytes") +
           ", the most a font may have";
}

// FreeType's own list of its errors, by name and meaning, as its error header gives them to
// every program that includes it so.
struct FreeTypeErrorText {
    int code;
    const char* name;
    const char* meaning;
};
#define KESTROVA_NAME_OF(e) #e
#define KESTROVA_NAME(e) KESTROVA_NAME_OF(e)
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, KESTROVA_NAME(e), s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST    \
    { -1, nullptr, nullptr } \
    }                        \
    ;
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

    // "unknown file format (FT_Err_Unknown_File_Format)"; the number only for an error FreeType's
    // list lacks.
    std::string FreeTypeError(FT_Error error) {
    for (const FreeTypeErrorText& e : kFreeTypeErrors) {
        if (e.name != nullptr && e.code == error) {
            return std::string(e.meaning) + " (" + e.name + ")";
        }
    }
    return "FreeType error " + std::to_string(error) + ", which FreeType does not describe";
}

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

// The font file's bytes, at most `limit` of them.
std::optional<std::vector<FT_Byte>> ReadFontFile(const std::string& path, std::size_t limit,
                                                 std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path native(std::u8string(path.begin(), path.end()));
    const fs::file_status status = fs::status(native, ec);
    if (!fs::exists(status)) {
        error = ec && ec != std::errc::no_such_file_or_directory
                    ? "cannot read font " + path + ": " + os::ErrorText(ec.value())
                    : "font not found: " + path;
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = "cannot read font " + path + ": not a file";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(native, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot read font " + path + ": " + os::ErrorText(errno);
        return std::nullopt;
    }
    std::vector<FT_Byte> bytes;
    constexpr std::size_t kChunk = 1 << 16;
    while (in) {
        const std::size_t done = bytes.size();
        if (done > limit) {
            error = "cannot read font " + path + ": larger than " + LimitText(limit);
            return std::nullopt;
        }
        bytes.resize(done + kChunk);
        errno = 0;
        in.read(reinterpret_cast<char*>(bytes.data() + done), static_cast<std::streamsize>(kChunk));
        bytes.resize(done + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        error = "cannot read font " + path + ": " + os::ErrorText(errno);
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        error = "cannot read font " + path + ": larger than " + LimitText(limit);
        return std::nullopt;
    }
    return bytes;
}

bool IsGzip(std::span<const FT_Byte> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Inflates gzip data of one member or several one after the other, as gzip itself writes
// them, but never to more than `limit` bytes: a small file that would inflate to gigabytes is
// refused as soon as it passes the limit. Returns the error's reason, empty on success.
std::string Inflate(std::span<const FT_Byte> bytes, std::size_t limit,
                    std::vector<FT_Byte>& inflated) {
    z_stream zip{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&zip, 16 + MAX_WBITS) != Z_OK) {
        return "cannot start inflating it";
    }
    constexpr std::size_t kChunk = 1 << 16;
    zip.next_in = const_cast<FT_Byte*>(bytes.data());
    zip.avail_in = static_cast<uInt>(bytes.size());
    std::string reason;
    for (;;) {
        const std::size_t done = inflated.size();
        if (done > limit) {
            reason = "it inflates to more than " + LimitText(limit);
            break;
        }
        inflated.resize(done + kChunk);
        zip.next_out = inflated.data() + done;
        zip.avail_out = static_cast<uInt>(kChunk);
        const int status = inflate(&zip, Z_NO_FLUSH);
        inflated.resize(inflated.size() - zip.avail_out);
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after the last one is broken data.
            if (zip.avail_in == 0) {
                break;
            }
            if (!IsGzip(std::span<const FT_Byte>(zip.next_in, zip.avail_in)) ||
                inflateReset(&zip) != Z_OK) {
                reason = "broken gzip data (something other than gzip after its end)";
                break;
            }
            continue;
        }
        if (status == Z_OK || (status == Z_BUF_ERROR && zip.avail_out == 0)) {
            continue;  // more to come, or the output was full; give it more room
        }
        reason = status == Z_BUF_ERROR ? "broken gzip data (it ends too soon)" : "broken gzip data";
        break;
    }
    inflateEnd(&zip);
    if (inflated.size() > limit && reason.empty()) {
        reason = "it inflates to more than " + LimitText(limit);
    }
    return reason;
}

// The lines of BDF text, as FreeType splits them and an editor counts them: a line ends at
// CR LF, CR or LF. Each line comes without its end and without trailing spaces and tabs.
class BdfLines {
  public:
    explicit BdfLines(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) {
            return false;
        }
        std::size_t end = text_.find_first_of("\r\n", at_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(at_, end - at_);
        at_ = end + (text_.substr(end, 2) == "\r\n" ? 2 : 1);
        ++number_;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        return true;
    }
    std::size_t Number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

// Whether FreeType reads the text as BDF: its first line that is not blank, a `#` or 0x1A
// line or a COMMENT, which FreeType skips, is STARTFONT. FreeType ends these keywords at a
// space, a tab or a NUL.
bool IsBdfText(std::string_view text) {
    BdfLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        const std::string_view keyword =
            line.substr(0, line.find_first_of(std::string_view(" \t\0", 3)));
        if (line.empty() || line[0] == '#' || line[0] == '\x1A' || keyword == "COMMENT") {
            continue;
        }
        return keyword == "STARTFONT";
    }
    return false;
}

// The checks of BDF text that FreeType's reader leaves out, which it would otherwise read
// half: every glyph's bitmap rows are hexadecimal, as long as its bounding box is wide and as
// many as it is high, the fields of its ENCODING and BBX are separated by spaces (FreeType reads
// a tab as part of a field, so that the field goes missing), and no encoding is given twice,
// however it is written. Returns "line N: reason", empty when the text passes.
std::string CheckBdf(std::string_view text) {
    std::map<long, std::size_t> encodings;  // encoding -> line it was given on
    BdfLines lines(text);
    bool inGlyph = false;
    bool inBitmap = false;
    std::string glyphName;
    long encoding = -1;
    long width = -1;
    long height = -1;
    long rows = 0;
    std::size_t glyphLine = 0;
    const auto glyph = [&] {
        return encoding >= 0 ? "glyph " + Hex(static_cast<unsigned long>(encoding))
                             : "glyph " + glyphName;
    };
    const auto at = [&](const std::string& reason) {
        return "line " + std::to_string(lines.Number()) + ": " + reason;
    };
    const auto tabbed = [&](std::string_view line, const std::string& keyword) {
        return line.find('\t', line.find(keyword) + keyword.size()) != std::string_view::npos;
    };
    std::string_view line;
    while (lines.Next(line)) {
        if (line.empty()) {
            continue;  // FreeType skips blank lines, in a bitmap too
        }
        std::istringstream words{std::string(line)};
        std::string keyword;
        words >> keyword;
        if (inBitmap && keyword != "ENDCHAR") {
            const std::size_t digits = 2 * static_cast<std::size_t>((width + 7) / 8);
            if (line.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos) {
                return at("a bitmap row of " + glyph() + " is not hexadecimal");
            }
            if (line.size() != digits) {
                return at("a bitmap row of " + glyph() + " has " + std::to_string(line.size()) +
                          " hexadecimal digits; its bounding box " + std::to_string(width) +
                          " dots wide needs " + std::to_string(digits));
            }
            if (++rows > height) {
                return at(glyph() + " has more bitmap rows than its bounding box is high (" +
                          std::to_string(height) + ")");
            }
            continue;
        }
        if (keyword == "STARTCHAR") {
            if (inGlyph) {
                return at(glyph() + " (from line " + std::to_string(glyphLine) +
                          ") has no ENDCHAR");
            }
            inGlyph = true;
            std::getline(words >> std::ws, glyphName);
            encoding = -1;
            width = height = -1;
            rows = 0;
            glyphLine = lines.Number();
        } else if (keyword == "ENCODING" && inGlyph) {
            if (tabbed(line, keyword)) {
                return at("the fields of ENCODING of glyph " + glyphName +
                          " are separated by a tab, where BDF has spaces");
            }
            if (!(words >> encoding)) {
                return at("ENCODING of glyph " + glyphName + " is not a number");
            }
            // As FreeType reads it: a negative code is -1, and "-1 N" gives the glyph code N;
            // codes beyond Unicode's are none.
            long alternative = -1;
            if (encoding < 0 && words >> alternative) {
                encoding = alternative;
            }
            if (encoding < -1 || encoding >= 0x110000) {
                encoding = -1;
            }
            if (encoding >= 0) {
                const auto [known, added] = encodings.emplace(encoding, lines.Number());
                if (!added) {
                    return at("encoding " + Hex(static_cast<unsigned long>(encoding)) +
                              " is given twice (first on line " + std::to_string(known->second) +
                              ")");
                }
            }
        } else if (keyword == "BBX" && inGlyph) {
            if (tabbed(line, keyword)) {
                return at("the fields of BBX of " + glyph() +
                          " are separated by a tab, where BDF has spaces");
            }
            long x = 0;
            long y = 0;
            if (!(words >> width >> height >> x >> y) || width < 0 || height < 0) {
                return at("BBX of " + glyph() + " is not four numbers, width and height >= 0");
            }
        } else if (keyword == "BITMAP" && inGlyph) {
            if (width < 0) {
                return at(glyph() + " has a BITMAP but no BBX before it");
            }
            inBitmap = true;
        } else if (keyword == "ENDCHAR" && inGlyph) {
            if (width < 0) {
                return at(glyph() + " has no bounding box (BBX)");
            }
            if (rows != height) {
                return at(glyph() + " has " + std::to_string(rows) +
                          (rows == 1 ? " bitmap row" : " bitmap rows") + "; its bounding box " +
                          std::to_string(width) + " x " + std::to_string(height) + " needs " +
                          std::to_string(height));
            }
            inGlyph = inBitmap = false;
        }
    }
    if (inGlyph) {
        return at("the font ends inside " + glyph() + " (from line " + std::to_string(glyphLine) +
                  ")");
    }
    return {};
}

// How the face's character codes relate to GB2312 positions.
enum class Charset { Gb2312, Iso10646 };

// The charset a BDF or PCF font names, when it names one.
bool BdfCharset(FT_Face face, const char*& encoding, const char*& registry) {
    return FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr &&
           encoding != nullptr;
}

// "GB2312.1980-0", or "none" for a font that names no charset.
std::string CharsetName(FT_Face face) {
    const char* encoding = nullptr;
    const char* registry = nullptr;
    return BdfCharset(face, encoding, registry) ? std::string(registry) + "-" + encoding
                                                : std::string("none");
}

std::string NoUnicodeMap(const std::string& path) {
    return path +
           ": no usable encoding (no Unicode character map; a TrueType or OpenType font needs "
           "one)";
}

std::optional<Charset> SelectCharmap(FT_Face face, const std::string& path, std::string& error) {
    if (FT_IS_SFNT(face) || FT_IS_SCALABLE(face)) {
        // A TrueType or OpenType font finds its glyphs through its own character maps, whatever
        // charset a BDF table in it names (the strikes' properties, kept from the BDF fonts they
        // were made from): the Unicode one.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            return Charset::Iso10646;
        }
        error = NoUnicodeMap(path);
        return std::nullopt;
    }
    const char* encoding = nullptr;
    const char* registry = nullptr;
    const bool hasCharset = BdfCharset(face, encoding, registry);
    const std::string name = CharsetName(face);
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

// The half-width codes 0x00..0xFF are the first 256 Unicode characters, which an ISO10646 or
// ISO8859-1 font (FreeType gives both a Unicode map) and a TrueType font's Unicode map hold.
std::optional<Charset> SelectHalfWidthCharmap(FT_Face face, const std::string& path,
                                              std::string& error) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        return Charset::Iso10646;
    }
    if (FT_IS_SFNT(face)) {
        error = NoUnicodeMap(path);
        return std::nullopt;
    }
    error = path + ": no usable encoding (charset " + CharsetName(face) +
            "; a half-width library needs ISO10646 or ISO8859-1)";
    return std::nullopt;
}

// Where the baseline of a TrueType or OpenType strike lies in the cell, which is the strike's em
// square: as far below the top as the font's em box rises above the baseline (its OS/2
// typographic ascender, where that and the descender span the em, as in CJK fonts), at the
// strike's size. Without an em box, the strike's own ascender; that is often larger than the
// em box's, a line's height taller than the strike's pixels.
int StrikeAscent(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The face's own units_per_EM is 0 where the font has no outlines.
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const long em = head != nullptr ? head->Units_Per_EM : 0;
    if (os2 != nullptr && os2->version != 0xFFFF && em > 0 && os2->sTypoAscender >= 0 &&
        os2->sTypoAscender <= em && os2->sTypoAscender - os2->sTypoDescender == em) {
        const long ppem = face->size->metrics.y_ppem;
        return static_cast<int>((2 * os2->sTypoAscender * ppem + em) / (2 * em));
    }
    return static_cast<int>(face->size->metrics.ascender >> 6);
}

// Why a GB2312.1980-0 font fills nothing, when its codes are written in EUC form, with the
// high bit of both bytes set: 0xB0A1 for zone 16, position 1, where 0x3021 is meant.
std::string EucHint(FT_Face face) {
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
         code = FT_Get_Next_Char(face, code, &glyph)) {
        if (code >= 0xA1A1 && code <= 0xFEFE && (code & 0xFF) >= 0xA1) {
            return "; its codes are written in EUC form (" + Hex(code) +
                   "), where GB2312.1980-0 wants them without the high bits (" +
                   Hex(code & 0x7F7F) + ")";
        }
    }
    return " (GB2312.1980-0 codes are 0x2121 to 0x7E7E)";
}

// The font's character code for zone z and position p (both from 1); nothing where code page
// 936 has no character.
std::optional<FT_ULong> FontCode(Charset charset, int zone, int position) {
    if (charset == Charset::Gb2312) {
        return static_cast<FT_ULong>((0x20 + zone) << 8 | (0x20 + position));
    }
    const char pair[] = {static_cast<char>(0xA0 + zone), static_cast<char>(0xA0 + position)};
    const QByteArray bytes(pair, 2);
    const std::u32string text = platform::FromCp936(bytes).toStdU32String();
    if (text.size() != 1 || text[0] == U'\uFFFD') {
        return std::nullopt;
    }
    return static_cast<FT_ULong>(text[0]);
}

// Whether a loaded bitmap has the bytes its size needs: a glyph whose bounding box is not
// empty may still come without any.
bool HasBitmap(const FT_Bitmap& bitmap) {
    if (bitmap.rows == 0 || bitmap.width == 0) {
        return true;
    }
    const auto pitch = static_cast<unsigned>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    return bitmap.buffer != nullptr && pitch * 8 >= bitmap.width;
}

// The ink of a glyph, cut to the rows and columns that have lit dots, where the font's metrics
// put it: its top row `top` rows above the baseline (0: the row just above it), its left
// column `left` columns right of the origin.
struct GlyphInk {
    std::size_t record = 0;  // the library position
    int top = 0;
    int left = 0;
    int width = 0;
    std::vector<std::uint64_t> rows;  // top to bottom, bit c = column c from `left`

    int Height() const { return static_cast<int>(rows.size()); }
    int Bottom() const { return top - Height() + 1; }
};

// A one-bit bitmap of dots and where it stands: its top row `top` rows above the baseline
// (counted as FreeType's bitmap_top: 1 is the row just above it), its left column `left`
// columns right of the origin. Row y, column x is lit(y, x).
struct DotBitmap {
    unsigned rows = 0;
    unsigned width = 0;
    int top = 0;
    int left = 0;
    std::function<bool(unsigned y, unsigned x)> lit;
};

// The bitmap of a glyph loaded in the face's slot, which has its bytes (see HasBitmap).
DotBitmap SlotBitmap(const FT_GlyphSlot slot) {
    const FT_Bitmap& bitmap = slot->bitmap;
    return {bitmap.rows, bitmap.width, slot->bitmap_top, slot->bitmap_left,
            [&bitmap](unsigned y, unsigned x) {
                const unsigned char* row =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                return (row[x / 8] & (0x80 >> (x % 8))) != 0;
            }};
}

// The dots of an outline rendered at ten pixels a dot in the face's slot, as the canvas of the
// renderer reads a drawing: each dot is voted on the pixels at 2 and 7 of its ten each way (a
// lattice of two points a dot), lit when 2 or more of its 4 points are ink. The dots are counted
// from the origin and the baseline, so that the placement below treats them as a strike's.
DotBitmap VotedBitmap(const FT_GlyphSlot slot, std::vector<std::uint8_t>& store) {
    const FT_Bitmap& bitmap = slot->bitmap;
    constexpr int kPixels = 10;
    const auto floorDiv = [](int a) {
        return a >= 0 ? a / kPixels : -((-a + kPixels - 1) / kPixels);
    };
    const auto pixel = [&bitmap](int y, int x) {
        if (y < 0 || x < 0 || y >= static_cast<int>(bitmap.rows) ||
            x >= static_cast<int>(bitmap.width)) {
            return false;
        }
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        return (row[x / 8] & (0x80 >> (x % 8))) != 0;
    };
    DotBitmap dots;
    if (bitmap.rows == 0 || bitmap.width == 0) {
        return dots;
    }
    // Pixel column p lies p - left... from the origin; pixel row i lies top - 1 - i above the
    // baseline (0 is the row just above it).
    const int firstColumn = floorDiv(slot->bitmap_left);
    const int lastColumn = floorDiv(slot->bitmap_left + static_cast<int>(bitmap.width) - 1);
    const int highest = floorDiv(slot->bitmap_top - 1);
    const int lowest = floorDiv(slot->bitmap_top - static_cast<int>(bitmap.rows));
    dots.width = static_cast<unsigned>(lastColumn - firstColumn + 1);
    dots.rows = static_cast<unsigned>(highest - lowest + 1);
    dots.left = firstColumn;
    dots.top = highest + 1;
    store.assign(static_cast<std::size_t>(dots.rows) * dots.width, 0);
    for (unsigned r = 0; r < dots.rows; ++r) {
        const int height = highest - static_cast<int>(r);  // dot rows above the baseline
        for (unsigned c = 0; c < dots.width; ++c) {
            const int column = firstColumn + static_cast<int>(c);
            int ink = 0;
            for (const int dy : {2, 7}) {
                // A point `dy` pixels below the dot's top edge, in the bitmap's rows.
                const int y = slot->bitmap_top - (kPixels * (height + 1)) + dy;
                for (const int dx : {2, 7}) {
                    ink += pixel(y, kPixels * column + dx - slot->bitmap_left) ? 1 : 0;
                }
            }
            store[r * dots.width + c] = ink >= 2 ? 1 : 0;
        }
    }
    dots.lit = [&store, width = dots.width](unsigned y, unsigned x) {
        return store[y * width + x] != 0;
    };
    return dots;
}

// The ink of a glyph's bitmap; false when the ink is wider or higher than the cell, with its
// width and height, unless `larger` lets it be (up to 64 dots wide).
bool ReadInk(const DotBitmap& bitmap, GlyphGeometry cell, GlyphInk& ink, bool larger = false) {
    const auto& lit = bitmap.lit;
    bool any = false;
    unsigned minRow = bitmap.rows;
    unsigned maxRow = 0;
    unsigned minCol = bitmap.width;
    unsigned maxCol = 0;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if (lit(y, x)) {
                any = true;
                minRow = std::min(minRow, y);
                maxRow = std::max(maxRow, y);
                minCol = std::min(minCol, x);
                maxCol = std::max(maxCol, x);
            }
        }
    }
    ink.rows.clear();
    if (!any) {
        ink.width = 0;
        return true;  // blank
    }
    ink.width = static_cast<int>(maxCol - minCol + 1);
    const int height = static_cast<int>(maxRow - minRow + 1);
    ink.top = bitmap.top - 1 - static_cast<int>(minRow);
    ink.left = bitmap.left + static_cast<int>(minCol);
    if ((ink.width > cell.width || height > cell.height) && (!larger || ink.width > 64)) {
        ink.rows.resize(static_cast<std::size_t>(height));
        return false;
    }
    for (unsigned y = minRow; y <= maxRow; ++y) {
        std::uint64_t bits = 0;
        for (unsigned x = minCol; x <= maxCol; ++x) {
            if (lit(y, x)) {
                bits |= std::uint64_t{1} << (x - minCol);
            }
        }
        ink.rows.push_back(bits);
    }
    return true;
}

// The rows of the cell above the baseline: the font's own ascent, unless the ink of `script`
// would then reach past the cell; then the nearest that brings it all in, or where its ink is
// higher than the cell, the one that centres it (the odd row below).
int ChooseBaseline(const std::vector<GlyphInk>& glyphs, const std::vector<bool>& script,
                   int fontAscent, int cellHeight) {
    int top = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (script[i] && !glyphs[i].rows.empty()) {
            top = std::max(top, glyphs[i].top);
            bottom = std::min(bottom, glyphs[i].Bottom());
        }
    }
    if (top < bottom) {
        return fontAscent;  // no ink of the script
    }
    // Row r of the cell holds the dots r rows below the top: a dot `y` rows above the baseline
    // (0 just above it) lies in row ascent - 1 - y. All fit when top + 1 <= ascent and
    // ascent <= cellHeight + bottom.
    const int lowest = top + 1;
    const int highest = cellHeight + bottom;
    if (lowest <= highest) {
        return std::clamp(fontAscent, lowest, highest);
    }
    const int over = (top - bottom + 1) - cellHeight;
    return top + 1 - over / 2;
}

// How far ink that starts `start` and is `extent` long must move to lie within [0, side).
int FitShift(int start, int extent, int side) {
    if (start < 0) {
        return -start;
    }
    if (start + extent > side) {
        return side - (start + extent);
    }
    return 0;
}

// The code of a position as the messages name it: "A1EC", or half-width "7C".
std::string PositionCode(std::size_t record, bool halfWidth) {
    if (halfWidth) {
        return kestrova::Hex(static_cast<unsigned long>(record), 2);
    }
    const auto zone = static_cast<unsigned long>(record / kPositions);
    const auto position = static_cast<unsigned long>(record % kPositions);
    return kestrova::Hex((0xA1 + zone) << 8 | (0xA1 + position), 4);
}

}  // namespace

GlyphGeometry LibraryGlyph(const LibraryOptions& options) {
    return options.halfWidth ? HalfWidthGlyph(options.size) : FullWidthGlyph(options.size);
}

int LibraryPositions(const LibraryOptions& options) {
    return options.halfWidth ? kHalfWidthCodes : kLibraryPositions;
}

std::size_t LibraryRecordSize(const LibraryOptions& options) {
    return static_cast<std::size_t>(TableBytes(LibraryGlyph(options), options.layout.scanMode));
}

std::size_t LibraryBytes(const LibraryOptions& options) {
    return static_cast<std::size_t>(LibraryPositions(options)) * LibraryRecordSize(options);
}

LibraryBuild BuildGlyphLibrary(const std::string& fontPath, std::size_t limit) {
    return BuildGlyphLibrary(fontPath, LibraryOptions{}, limit);
}

LibraryBuild BuildGlyphLibrary(const std::string& fontPath, const LibraryOptions& options,
                               std::size_t limit) {
    LibraryBuild build;
    const std::optional<std::vector<FT_Byte>> file = ReadFontFile(fontPath, limit, build.error);
    if (!file) {
        return build;
    }
    return BuildGlyphLibraryFromBytes(*file, fontPath, options, limit);
}

LibraryBuild BuildGlyphLibraryFromBytes(std::span<const std::uint8_t> file,
                                        const std::string& fontPath, std::size_t limit) {
    return BuildGlyphLibraryFromBytes(file, fontPath, LibraryOptions{}, limit);
}

LibraryBuild BuildGlyphLibraryFromBytes(std::span<const std::uint8_t> file,
                                        const std::string& fontPath, const LibraryOptions& options,
                                        std::size_t limit) {
    LibraryBuild build;
    if (!IsGlyphSize(options.size)) {
        build.error = "no library is made of " + std::to_string(options.size) +
                      "-dot glyphs; the sizes are 12, 14, 16, 24, 32, 40 and 48";
        return build;
    }
    const GlyphGeometry cell = LibraryGlyph(options);
    const std::string pixelSize = PixelSizeText(options.size);
    std::vector<FT_Byte> inflated;
    std::span<const FT_Byte> font = file;
    if (IsGzip(file)) {
        // FreeType inflates PCF by itself but not BDF, so every font goes to it from memory.
        if (const std::string reason = Inflate(file, limit, inflated); !reason.empty()) {
            build.error = "cannot read font " + fontPath + ": " + reason;
            return build;
        }
        font = inflated;
    }
    const std::string_view text(reinterpret_cast<const char*>(font.data()), font.size());
    // BDF text is checked before FreeType reads it, so that what FreeType refuses is named by
    // its line too; and once FreeType has read it, should it have read as BDF what did not look
    // like BDF here (FreeType's versions differ in the lines they skip).
    bool checked = false;
    const auto checkBdf = [&] {
        checked = true;
        if (const std::string problem = CheckBdf(text); !problem.empty()) {
            build.error = fontPath + ": " + problem;
            return false;
        }
        return true;
    };
    if (IsBdfText(text) && !checkBdf()) {
        return build;
    }

    FT_Library rawLibrary = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&rawLibrary); error != 0) {
        build.error = "cannot start FreeType: " + FreeTypeError(error);
        return build;
    }
    const FreeTypeLibrary library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (const FT_Error error =
            FT_New_Memory_Face(library.get(), font.data(), static_cast<FT_Long>(font.size()),
                               static_cast<FT_Long>(options.faceIndex), &rawFace);
        error != 0) {
        if (options.faceIndex > 0 &&
            FT_New_Memory_Face(library.get(), font.data(), static_cast<FT_Long>(font.size()), -1,
                               &rawFace) == 0) {
            const long faces = rawFace->num_faces;
            FT_Done_Face(rawFace);
            build.error =
                fontPath + ": no face " + std::to_string(options.faceIndex) + "; the font has " +
                std::to_string(faces) +
                (faces == 1 ? " face (0)" : " faces (0 to " + std::to_string(faces - 1) + ")");
            return build;
        }
        build.error = "cannot read font " + fontPath + ": not a font FreeType reads (" +
                      FreeTypeError(error) + ")";
        return build;
    }
    const FreeTypeFace face(rawFace);
    const char* const format = FT_Get_Font_Format(face.get());
    if (!checked && format != nullptr && std::string_view(format) == "BDF" && !checkBdf()) {
        return build;
    }

    const bool outlines = FT_IS_SCALABLE(face.get());
    const int strikes =
        FT_HAS_FIXED_SIZES(face.get()) && options.strikes ? face->num_fixed_sizes : 0;
    if (strikes == 0 && !outlines) {
        build.error = fontPath + ": not a bitmap font; a " + pixelSize + " bitmap font is needed";
        return build;
    }
    // A font's size is its pixels per em: a BDF or PCF font's pixel size, a strike's y_ppem.
    // Its line (ascent and descent) may be higher, as WenQuanYi's 16 pixels are 18 high.
    int strike = -1;
    std::string sizes;
    int otherSize = 0;  // a size of the font that --size could give
    for (int i = 0; i < strikes; ++i) {
        const int ppem = static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6);
        sizes += (i == 0 ? "" : ", ") + std::to_string(ppem);
        if (ppem == options.size && strike < 0) {
            strike = i;
        }
        if (otherSize == 0 && IsGlyphSize(ppem)) {
            otherSize = ppem;
        }
    }
    if (strike < 0 && outlines) {
        // No strike of the size: the outlines are drawn at it.
        build.source = options.outline == OutlineDrawing::kHinted ? LibrarySource::kHintedOutlines
                                                                  : LibrarySource::kCanvasOutlines;
        if (const FT_Error error =
                FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(options.size));
            error != 0) {
            build.error = fontPath + ": cannot draw its outlines at " +
                          std::to_string(options.size) + " pixels (" + FreeTypeError(error) + ")";
            return build;
        }
    } else if (strike < 0) {
        build.error = fontPath + ": the font is " + sizes + " pixels high; a " + pixelSize +
                      " font is needed" +
                      (otherSize != 0 ? " (--size " + std::to_string(otherSize) +
                                            " makes a library of its size)"
                                      : std::string());
        return build;
    }
    if (const FT_Error error = strike < 0 ? 0 : FT_Select_Size(face.get(), strike); error != 0) {
        build.error =
            fontPath + ": cannot select the " + pixelSize + " size (" + FreeTypeError(error) + ")";
        return build;
    }
    std::optional<Charset> charset;
    if (options.halfWidth) {
        charset = SelectHalfWidthCharmap(face.get(), fontPath, build.error);
    } else {
        charset = SelectCharmap(face.get(), fontPath, build.error);
    }
    if (!charset) {
        return build;
    }
    build.fontAscent = FT_IS_SFNT(face.get()) ? StrikeAscent(face.get())
                                              : static_cast<int>(face->size->metrics.ascender >> 6);
    // A TrueType font may have outlines besides its strikes; they are not rendered, so that only
    // the strike's own bitmaps land in the library. Without a strike the outlines are rendered
    // in one bit: hinted at the size, or unhinted at ten times the size to be voted down.
    FT_Int32 loadFlags =
        FT_IS_SFNT(face.get()) ? FT_LOAD_NO_HINTING : FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    if (build.source == LibrarySource::kHintedOutlines) {
        loadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    } else if (build.source == LibrarySource::kCanvasOutlines) {
        loadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
        if (const FT_Error error =
                FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(10 * options.size));
            error != 0) {
            build.error = fontPath + ": cannot draw its outlines at " +
                          std::to_string(10 * options.size) + " pixels (" + FreeTypeError(error) +
                          ")";
            return build;
        }
    }
    std::vector<std::uint8_t> voted;

    // Every glyph's ink first, so that the baseline can be chosen from the ink of the script.
    std::vector<GlyphInk> glyphs;
    std::vector<bool> script;
    const int positions = LibraryPositions(options);
    for (int record = 0; record < positions; ++record) {
        std::optional<FT_ULong> code;
        bool inScript = false;
        if (options.halfWidth) {
            code = static_cast<FT_ULong>(record);
            inScript = record > 0x20 && record < 0x7F;
        } else {
            const int zone = record / kPositions + 1;
            code = FontCode(*charset, zone, record % kPositions + 1);
            inScript = zone >= 16 && zone <= 87;
        }
        const FT_UInt glyph = code ? FT_Get_Char_Index(face.get(), *code) : 0;
        if (glyph == 0) {
            continue;
        }
        if (const FT_Error error = FT_Load_Glyph(face.get(), glyph, loadFlags); error != 0) {
            build.error = fontPath + ": cannot render glyph " + Hex(*code) + " (" +
                          FreeTypeError(error) + ")";
            return build;
        }
        if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
            continue;  // an outline, where the strike has no bitmap of the character
        }
        if (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            build.error = fontPath + ": glyph " + Hex(*code) + " is not a one-bit bitmap";
            return build;
        }
        if (!HasBitmap(face->glyph->bitmap)) {
            build.error = fontPath + ": glyph " + Hex(*code) + " has a bounding box of " +
                          std::to_string(face->glyph->bitmap.width) + " x " +
                          std::to_string(face->glyph->bitmap.rows) + " dots but no bitmap";
            return build;
        }
        GlyphInk ink;
        ink.record = static_cast<std::size_t>(record);
        const DotBitmap bitmap = build.source == LibrarySource::kCanvasOutlines
                                     ? VotedBitmap(face->glyph, voted)
                                     : SlotBitmap(face->glyph);
        // A drawing of an outline is no designer's bitmap: where its ink is larger than the
        // cell (a box-drawing line that reaches into the next cell), it is cut at the cell.
        if (!ReadInk(bitmap, cell, ink, build.source != LibrarySource::kBitmaps)) {
            build.error = fontPath + ": glyph " + Hex(*code) + " does not fit the " +
                          GeometryText(cell) + " cell (its ink is " + std::to_string(ink.width) +
                          " x " + std::to_string(ink.Height()) + " dots)";
            return build;
        }
        glyphs.push_back(std::move(ink));
        script.push_back(inScript);
    }
    if (glyphs.empty()) {
        build.error = fontPath + ": no glyph of the font lands on " +
                      (options.halfWidth ? std::string("a code from 0x00 to 0xFF")
                                         : std::string("a GB2312 position")) +
                      (*charset == Charset::Gb2312 ? EucHint(face.get()) : std::string());
        return build;
    }

    build.baseline = ChooseBaseline(glyphs, script, build.fontAscent, cell.height);
    // Every record starts as the table of a blank glyph (all 0xFF where a lit dot is a 0).
    const std::size_t recordSize = LibraryRecordSize(options);
    const GlyphTable blank = EncodeLayout(DotMatrix(cell), options.layout);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(LibraryBytes(options));
    for (int record = 0; record < positions; ++record) {
        bytes.insert(bytes.end(), blank.begin(), blank.end());
    }
    for (const GlyphInk& ink : glyphs) {
        DotMatrix dots(cell);
        const int row = build.baseline - 1 - ink.top;
        // Ink higher or wider than the cell (drawn outlines only) stays where the baseline and
        // the origin put it that way, and what lies past the cell is cut.
        const bool tall = ink.Height() > cell.height;
        const bool wide = ink.width > cell.width;
        const int down = ink.rows.empty() || tall ? 0 : FitShift(row, ink.Height(), cell.height);
        const int right = ink.rows.empty() || wide ? 0 : FitShift(ink.left, ink.width, cell.width);
        if (down != 0 || right != 0) {
            build.moves.push_back({PositionCode(ink.record, options.halfWidth), down, right});
        }
        if (tall || wide) {
            build.cropped.push_back(PositionCode(ink.record, options.halfWidth));
        }
        const int shift = ink.left + right;
        for (int y = 0; y < ink.Height(); ++y) {
            const int at = row + down + y;
            if (at < 0 || at >= cell.height) {
                continue;
            }
            const std::uint64_t bits = ink.rows[static_cast<std::size_t>(y)];
            dots.SetRow(at, shift >= 0 ? bits << shift : bits >> -shift);
        }
        const GlyphTable table = EncodeLayout(dots, options.layout);
        std::copy(table.begin(), table.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(ink.record * recordSize));
        ++build.glyphCount;
    }
    build.bytes = std::move(bytes);
    return build;
}

std::vector<std::string> LineOfText(std::string_view text, std::span<const std::uint8_t> fullWidth,
                                    std::span<const std::uint8_t> halfWidth, int size) {
    std::vector<std::string> line(static_cast<std::size_t>(size));
    const auto append = [&](std::span<const std::uint8_t> library, const LibraryOptions& options,
                            std::size_t record) {
        const std::size_t recordSize = LibraryRecordSize(options);
        const std::size_t at = std::min(record * recordSize, library.size());
        const DotMatrix dots = UnpackRows(library.subspan(at), LibraryGlyph(options));
        for (int r = 0; r < dots.Height(); ++r) {
            for (int c = 0; c < dots.Width(); ++c) {
                line[static_cast<std::size_t>(r)] += dots.Get(r, c) ? '#' : '.';
            }
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            append(halfWidth, LibraryOptions{size, true, {}}, lead);
            continue;
        }
        const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (lead < 0xA1 || lead > 0xFE || trail < 0xA1 || trail > 0xFE) {
            return {};
        }
        append(fullWidth, LibraryOptions{size, false, {}},
               static_cast<std::size_t>(lead - 0xA1) * kPositions + (trail - 0xA1));
        ++i;
    }
    return line;
}

std::string WriteGlyphLibrary(const OutputPlan& plan, std::span<const std::uint8_t> bytes) {
    OutputStream stream(plan);
    std::string error;
    if (!stream.Open(error)) {
        return error;
    }
    stream.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!stream.Commit(error)) {
        return error;
    }
    return {};
}

std::string WriteGlyphLibrary(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string error;
    const std::optional<OutputPlan> plan = PlanOutput(path, error);
    return plan ? WriteGlyphLibrary(*plan, bytes) : error;
}

}  // namespace kestrova
