// kestrova-face-distance: how near the libraries that kestrova-hzk16 draws from outline faces
// come to the designed bitmap fonts of the same size. For each reference (the libraries the
// build makes from gb16st at 16, gb24st at 24 and WenQuanYi Bitmap Song at 12) and each outline
// face, the face is drawn at the size with its strikes left out (FT_LOAD_NO_BITMAP), both
// ways (OutlineDrawing: hinted, canvas), and each glyph that both libraries hold is compared
// dot by dot. Prints, per face, size and way, the mean number of dots per glyph where the two
// differ, and how many glyphs were compared; beside them the same for the face's own bitmap
// strike of the size, where it has one (AR PL UMing at 12 and 16), a designer's bitmap of
// the same outlines.
//
//   kestrova-face-distance BUILT_LIBRARY_DIR FACES_DIR
//
// FACES_DIR is what bench/faces/install prints (fonts-arphic-ukai and fonts-noto-cjk unpacked
// there); AR PL UMing is read where fonts-arphic-uming installs it.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library_builder/hzk16_builder.h"

namespace {

namespace fs = std::filesystem;
using kestrova::LibraryOptions;
using kestrova::OutlineDrawing;

struct Face {
    std::string name;
    std::string path;  // relative to FACES_DIR unless absolute
    std::string family;
};

const Face kFaces[] = {
    {"AR PL UMing CN", "/usr/share/fonts/truetype/arphic/uming.ttc", "AR PL UMing CN"},
    {"AR PL UKai CN", "fonts-arphic-ukai/usr/share/fonts/truetype/arphic/ukai.ttc",
     "AR PL UKai CN"},
    {"Noto Serif CJK SC", "fonts-noto-cjk/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
     "Noto Serif CJK SC"},
    {"Noto Sans CJK SC", "fonts-noto-cjk/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
     "Noto Sans CJK SC"},
};

struct Reference {
    int size;
    const char* library;
    const char* font;
};

const Reference kReferences[] = {
    {12, "HZK12.dat", "WenQuanYi Bitmap Song 12 px"},
    {16, "HZK16.dat", "gb16st"},
    {24, "HZK24.dat", "gb24st"},
};

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The index of the face of a collection whose family is `family`; -1 when none is.
int FaceIndex(const std::string& path, const std::string& family) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return -1;
    }
    int found = -1;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), -1, &face) == 0) {
        const FT_Long faces = face->num_faces;
        FT_Done_Face(face);
        for (FT_Long i = 0; i < faces && found < 0; ++i) {
            if (FT_New_Face(library, path.c_str(), i, &face) == 0) {
                if (face->family_name != nullptr && family == face->family_name) {
                    found = static_cast<int>(i);
                }
                FT_Done_Face(face);
            }
        }
    }
    FT_Done_FreeType(library);
    return found;
}

bool Blank(const std::uint8_t* record, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (record[i] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova-face-distance BUILT_LIBRARY_DIR FACES_DIR\n");
        return 2;
    }
    const fs::path built = argv[1];
    const fs::path faces = argv[2];
    std::printf("| face | size | reference | glyphs | hinted | canvas | strike |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    int status = 0;
    for (const Face& face : kFaces) {
        const fs::path path =
            fs::path(face.path).is_absolute() ? fs::path(face.path) : faces / face.path;
        const int index = FaceIndex(path.string(), face.family);
        if (index < 0) {
            std::fprintf(stderr,
                         "kestrova-face-distance: %s: no face %s (run bench/faces/install)\n",
                         path.string().c_str(), face.family.c_str());
            status = 1;
            continue;
        }
        for (const Reference& reference : kReferences) {
            const std::vector<std::uint8_t> designed = ReadFile(built / reference.library);
            LibraryOptions options;
            options.size = reference.size;
            options.strikes = false;
            options.faceIndex = index;
            const std::size_t recordSize = kestrova::LibraryRecordSize(options);
            if (designed.size() != kestrova::LibraryBytes(options)) {
                std::fprintf(stderr, "kestrova-face-distance: %s is not a whole library\n",
                             (built / reference.library).string().c_str());
                return 1;
            }
            double means[3] = {0, 0, -1};
            long compared = 0;
            for (const std::size_t way : {0u, 1u, 2u}) {
                options.outline = way == 0 ? OutlineDrawing::kHinted : OutlineDrawing::kCanvas;
                options.strikes = way == 2;
                const kestrova::LibraryBuild build =
                    kestrova::BuildGlyphLibrary(path.string(), options);
                if (way == 2) {
                    if (!build.error.empty() || build.source != kestrova::LibrarySource::kBitmaps) {
                        continue;  // no strike of the size
                    }
                } else if (!build.error.empty()) {
                    std::fprintf(stderr, "kestrova-face-distance: %s\n", build.error.c_str());
                    return 1;
                }
                long dots = 0;
                long glyphs = 0;
                for (std::size_t at = 0; at < designed.size(); at += recordSize) {
                    // Both hold a glyph with ink there.
                    if (Blank(&designed[at], recordSize) || Blank(&build.bytes[at], recordSize)) {
                        continue;
                    }
                    for (std::size_t i = 0; i < recordSize; ++i) {
                        dots += std::popcount(
                            static_cast<unsigned>(designed[at + i] ^ build.bytes[at + i]));
                    }
                    ++glyphs;
                }
                means[way] =
                    glyphs > 0 ? static_cast<double>(dots) / static_cast<double>(glyphs) : 0.0;
                if (way == 0) {
                    compared = glyphs;
                }
            }
            char strike[32] = "-";
            if (means[2] >= 0) {
                std::snprintf(strike, sizeof strike, "%.2f", means[2]);
            }
            std::printf("| %s | %d | %s | %ld | %.2f | %.2f | %s |\n", face.name.c_str(),
                        reference.size, reference.font, compared, means[0], means[1], strike);
        }
    }
    return status;
}
