// How well a table is read back, over the whole library: every GB2312 glyph of the built
// HZK16.dat encoded in each of the 24 layouts, as it is and with 2, 4 and 8 dots flipped, and
// every glyph of a library made from another face (FangSong), ranked against the library and
// the 95 ASCII glyphs. Prints its figures; exits non-zero when a target is missed.
//
// With --size N the library is one of N x N glyphs (the built HZK12.dat, HZK24.dat beside
// HZK16.dat unless --library names another), without the ASCII glyphs, which are drawn
// 16 x 16; the other face is then the built HZK16.dat scaled to N x N (nearest dot), or the
// library --other-face names, of --other-size dots, scaled. The other face's targets hold at
// 16 x 16 only.
//
//   kestrova-ranking-accuracy [--library F] [--other-face F] [--size N] [--other-size M]
//                             [--threads N]
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ranking_glyphs.h"
#include "table/layout_ranking.h"

namespace kestrova::bench {
namespace {

bool Contains(const Interpretation& interpretation, const TableLayout& layout) {
    return std::find(interpretation.layouts.begin(), interpretation.layouts.end(), layout) !=
           interpretation.layouts.end();
}

// Runs work(i) for i in 0..count-1 on the given number of threads.
template <typename Work>
void Parallel(std::size_t count, int threads, Work work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

struct Library {
    std::vector<CandidateGlyph> glyphs;      // the GB2312 glyphs, then the ASCII ones
    std::size_t gb2312 = 0;                  // how many of them are GB2312 glyphs
    std::vector<PackedDots> sortedPictures;  // every glyph's dots, sorted, to look up
    std::unique_ptr<GlyphSet> set;

    bool IsGlyph(const PackedDots& dots) const {
        return std::binary_search(sortedPictures.begin(), sortedPictures.end(), dots);
    }
    // The glyphs a code names and the glyph's dots are the same picture.
    bool Names(std::uint16_t code, const DotMatrix& dots) const {
        for (const CandidateGlyph& glyph : glyphs) {
            if (glyph.code == code) {
                return glyph.dots == dots;
            }
        }
        return false;
    }
};

// Whether another layout reads the glyph's table as exactly another library glyph.
bool Ambiguous(const Library& library, const DotMatrix& dots, const TableLayout& layout) {
    const auto table = EncodeLayout(dots, layout);
    const PackedDots own = PackDots(dots);
    for (const TableLayout& other : AllTableLayouts()) {
        if (TableBytes(dots.Geometry(), other.scanMode) != static_cast<int>(table.size())) {
            continue;
        }
        const PackedDots picture = PackDots(DecodeLayout(table, other, dots.Geometry()));
        if (picture != own && library.IsGlyph(picture)) {
            return true;
        }
    }
    return false;
}

// Tables of the library's own glyphs, each in the 24 layouts, with `flips` dots flipped at
// random (the same ones on every run). ambiguous[g * 24 + layout] marks the tables that another
// layout reads as exactly another library glyph: either reading may win there.
bool SameFace(const Library& library, const std::vector<char>& ambiguous, int flips, int threads) {
    std::atomic<long> tables{0};
    std::atomic<long> clear{0};
    std::atomic<long> layoutFirst{0};
    std::atomic<long> named{0};
    std::atomic<long> clearLayoutFirst{0};
    std::atomic<long> clearNamed{0};
    const auto& layouts = AllTableLayouts();
    Parallel(library.gb2312, threads, [&](std::size_t g) {
        const CandidateGlyph& glyph = library.glyphs[g];
        std::mt19937 random(static_cast<unsigned>(g * 31 + static_cast<std::size_t>(flips)));
        for (std::size_t l = 0; l < layouts.size(); ++l) {
            const TableLayout& layout = layouts[l];
            DotMatrix dots = glyph.dots;
            std::set<int> chosen;
            while (static_cast<int>(chosen.size()) < flips) {
                chosen.insert(
                    static_cast<int>(random() % static_cast<unsigned>(dots.Geometry().Dots())));
            }
            for (int dot : chosen) {
                dots.ToggleDot(dot / dots.Width(), dot % dots.Width());
            }
            const LayoutRanking ranking = RankLayouts(EncodeLayout(dots, layout), *library.set);
            // First, or behind only pictures of layouts that map the glyph onto itself.
            const auto clean = EncodeLayout(glyph.dots, layout);
            bool first = false;
            for (const Interpretation& interpretation : ranking.interpretations) {
                if (Contains(interpretation, layout)) {
                    first = true;
                    break;
                }
                const bool selfMaps = std::all_of(
                    interpretation.layouts.begin(), interpretation.layouts.end(),
                    [&](const TableLayout& other) {
                        return DecodeLayout(clean, other, glyph.dots.Geometry()) == glyph.dots;
                    });
                if (!selfMaps) {
                    break;
                }
            }
            const bool isNamed = library.Names(ranking.interpretations.front().code, glyph.dots);
            ++tables;
            layoutFirst += first ? 1 : 0;
            named += isNamed ? 1 : 0;
            if (ambiguous[g * layouts.size() + l] == 0) {
                ++clear;
                clearLayoutFirst += first ? 1 : 0;
                clearNamed += isNamed ? 1 : 0;
            }
        }
    });
    const auto share = [](long part, long whole) {
        return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    std::printf(
        "  %d dots flipped: %ld tables: layout first %.3f %%, character named %.3f %%; of the "
        "%ld not ambiguous: layout first %.3f %% (%ld not), named %.3f %% (%ld not)\n",
        flips, tables.load(), share(layoutFirst, tables), share(named, tables), clear.load(),
        share(clearLayoutFirst, clear), clear - clearLayoutFirst, share(clearNamed, clear),
        clear - clearNamed);
    if (flips == 0) {
        return clearLayoutFirst == clear && clearNamed == clear;
    }
    return share(clearLayoutFirst, clear) >= 99.9 && share(clearNamed, clear) >= 99.9;
}

bool OtherFace(const Library& library, const std::vector<CandidateGlyph>& face, const GlyphSet& set,
               const char* what, int threads, bool check) {
    std::atomic<long> tables{0};
    std::atomic<long> first{0};
    std::atomic<long> topThree{0};
    std::atomic<long> named{0};
    Parallel(face.size(), threads, [&](std::size_t g) {
        const CandidateGlyph& glyph = face[g];
        if (glyph.dots.LitCount() == 0) {
            return;
        }
        const DotMatrix* own = nullptr;
        for (std::size_t i = 0; i < library.gb2312; ++i) {
            if (library.glyphs[i].code == glyph.code) {
                own = &library.glyphs[i].dots;
                break;
            }
        }
        for (const TableLayout& layout : AllTableLayouts()) {
            const LayoutRanking ranking = RankLayouts(EncodeLayout(glyph.dots, layout), set);
            ++tables;
            for (std::size_t k = 0; k < ranking.interpretations.size(); ++k) {
                if (Contains(ranking.interpretations[k], layout)) {
                    first += k == 0 ? 1 : 0;
                    topThree += k < 3 ? 1 : 0;
                    break;
                }
            }
            const std::uint16_t found = ranking.interpretations.front().code;
            if (found == glyph.code || (own != nullptr && library.Names(found, *own))) {
                ++named;
            }
        }
    });
    const double n = static_cast<double>(tables);
    const double firstShare = 100.0 * static_cast<double>(first) / n;
    const double topShare = 100.0 * static_cast<double>(topThree) / n;
    std::printf(
        "  %s: %ld tables; layout first %.2f %%, among the first three pictures %.2f %%, "
        "character named %.2f %%\n",
        what, tables.load(), firstShare, topShare, 100.0 * static_cast<double>(named) / n);
    return !check || (firstShare >= 85.0 && topShare >= 99.0);
}

std::string Argument(int argc, char** argv, const char* name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return fallback;
}

}  // namespace
}  // namespace kestrova::bench

int main(int argc, char** argv) {
    using namespace kestrova;
    using namespace kestrova::bench;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int size = std::stoi(Argument(argc, argv, "--size", std::to_string(kGlyphHeight)));
    if (!IsGlyphSize(size)) {
        std::fprintf(stderr,
                     "kestrova-ranking-accuracy: --size takes 12, 14, 16, 24, 32, 40 or 48\n");
        return 2;
    }
    const GlyphGeometry geometry = FullWidthGlyph(size);
    const bool defaultSize = geometry == kGlyph;
    const std::string libraryPath = Argument(
        argc, argv, "--library", defaultSize ? BuiltLibraryPath() : BuiltLibraryPath(size));
    const std::string facePath = Argument(
        argc, argv, "--other-face", defaultSize ? KESTROVA_OTHER_FACE_LIBRARY : BuiltLibraryPath());
    const int faceSize =
        std::stoi(Argument(argc, argv, "--other-size", std::to_string(kGlyphHeight)));
    if (!IsGlyphSize(faceSize)) {
        std::fprintf(
            stderr, "kestrova-ranking-accuracy: --other-size takes 12, 14, 16, 24, 32, 40 or 48\n");
        return 2;
    }
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int threads =
        std::stoi(Argument(argc, argv, "--threads", std::to_string(std::min(6u, hardware))));

    Library library;
    library.glyphs =
        defaultSize ? LibraryGlyphs(libraryPath) : LibraryGlyphsAt(libraryPath, geometry);
    if (library.glyphs.empty()) {
        std::fprintf(stderr, "kestrova-ranking-accuracy: cannot read %s\n", libraryPath.c_str());
        return 1;
    }
    library.gb2312 = library.glyphs.size();
    const std::vector<CandidateGlyph> ascii =
        defaultSize ? AsciiGlyphs() : std::vector<CandidateGlyph>{};
    library.glyphs.insert(library.glyphs.end(), ascii.begin(), ascii.end());
    for (const CandidateGlyph& glyph : library.glyphs) {
        library.sortedPictures.push_back(PackDots(glyph.dots));
    }
    std::sort(library.sortedPictures.begin(), library.sortedPictures.end());
    const auto start = std::chrono::steady_clock::now();
    library.set = std::make_unique<GlyphSet>(library.glyphs);
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::printf(
        "glyph set: %zu GB2312 glyphs of %s (%s) and %zu ASCII glyphs, prior learned in "
        "%.1f ms\n",
        library.gb2312, libraryPath.c_str(), GeometryText(geometry).c_str(), ascii.size(), buildMs);
    const std::size_t layoutCount = static_cast<std::size_t>(kLayoutCount);
    std::vector<char> ambiguous(library.gb2312 * layoutCount, 0);
    Parallel(library.gb2312, threads, [&](std::size_t g) {
        for (std::size_t l = 0; l < static_cast<std::size_t>(kLayoutCount); ++l) {
            ambiguous[g * layoutCount + l] =
                Ambiguous(library, library.glyphs[g].dots, AllTableLayouts()[l]) ? 1 : 0;
        }
    });
    long ambiguousTables = 0;
    std::set<std::uint16_t> ambiguousGlyphs;
    for (std::size_t i = 0; i < ambiguous.size(); ++i) {
        if (ambiguous[i] != 0) {
            ++ambiguousTables;
            ambiguousGlyphs.insert(library.glyphs[i / layoutCount].code);
        }
    }
    std::printf(
        "ambiguous tables (another layout reads them as another library glyph): %ld "
        "from %zu glyphs\n",
        ambiguousTables, ambiguousGlyphs.size());

    bool ok = true;
    std::printf("the library's own glyphs, each in the 24 layouts:\n");
    for (int flips : {0, 2, 4, 8}) {
        ok = SameFace(library, ambiguous, flips, threads) && ok;
    }
    const GlyphGeometry faceGeometry = FullWidthGlyph(faceSize);
    std::vector<CandidateGlyph> face =
        faceGeometry == kGlyph ? LibraryGlyphs(facePath) : LibraryGlyphsAt(facePath, faceGeometry);
    for (CandidateGlyph& glyph : face) {
        if (faceGeometry != geometry) {
            glyph.dots = Scaled(glyph.dots, geometry);
        }
    }
    if (face.empty()) {
        std::printf("another face: no library at '%s'\n", facePath.c_str());
    } else {
        std::printf("another face (%s, %s%s), each glyph in the 24 layouts:\n", facePath.c_str(),
                    GeometryText(faceGeometry).c_str(), faceGeometry != geometry ? " scaled" : "");
        ok = OtherFace(library, face, *library.set, "with the prior", threads, defaultSize) && ok;
        const GlyphSet plain(library.glyphs, 0.0);
        OtherFace(library, face, plain, "differing dots alone", threads, false);
    }
    std::printf(ok ? "all targets met\n" : "a target was missed\n");
    return ok ? 0 : 1;
}
