#include "render/candidate_glyphs.h"

#include <QByteArray>
#include <QChar>
#include <span>

#include "glyph/character_rules.h"
#include "platform/code_page.h"

namespace kestrova {

const std::vector<DoubleByte>& Gb2312Characters() {
    static const std::vector<DoubleByte> characters = [] {
        struct Run {
            int lead;
            int firstTrail;
            int lastTrail;
        };
        // The symbol zones hold characters in these runs only.
        const Run symbols[] = {
            {0xA1, 0xA1, 0xFE},                                          // punctuation
            {0xA2, 0xB1, 0xE2}, {0xA2, 0xE5, 0xEE}, {0xA2, 0xF1, 0xFC},  // numbers
            {0xA3, 0xA1, 0xFE},                                          // full-width ASCII
            {0xA4, 0xA1, 0xF3},                                          // hiragana
            {0xA5, 0xA1, 0xF6},                                          // katakana
            {0xA6, 0xA1, 0xB8}, {0xA6, 0xC1, 0xD8},                      // Greek
            {0xA7, 0xA1, 0xC1}, {0xA7, 0xD1, 0xF1},                      // Cyrillic
            {0xA8, 0xA1, 0xBA}, {0xA8, 0xC5, 0xE9},                      // pinyin, zhuyin
            {0xA9, 0xA4, 0xEF},                                          // box drawing
        };
        std::vector<DoubleByte> all;
        all.reserve(kGb2312CharacterCount);
        const auto add = [&all](int lead, int first, int last) {
            for (int trail = first; trail <= last; ++trail) {
                all.push_back({static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
            }
        };
        for (const Run& run : symbols) {
            add(run.lead, run.firstTrail, run.lastTrail);
        }
        // The hanzi: zones 16 to 87, full but for the last places of zone 55.
        for (int lead = 0xB0; lead <= 0xF7; ++lead) {
            add(lead, 0xA1, lead == 0xD7 ? 0xF9 : 0xFE);
        }
        return all;
    }();
    return characters;
}

std::uint16_t CandidateCode(std::string_view cp936Text) {
    if (cp936Text.empty()) {
        return 0;
    }
    const auto lead = static_cast<std::uint8_t>(cp936Text[0]);
    if (lead < 0x81 || cp936Text.size() < 2) {
        return lead;
    }
    return static_cast<std::uint16_t>(lead * 256 + static_cast<std::uint8_t>(cp936Text[1]));
}

QString CandidateCharacter(std::uint16_t code) {
    if (code == 0) {
        return {};
    }
    QByteArray bytes;
    if (code > 0xFF) {
        bytes.append(static_cast<char>(code >> 8));
    }
    bytes.append(static_cast<char>(code & 0xFF));
    const QString text = platform::FromCp936(bytes);
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter) ||
        FirstCharacterBytes(text) != bytes.toStdString()) {
        return {};
    }
    return FirstCharacter(text);
}

RenderStyle InputBoxStyle(const QString& text) {
    return RenderStyleFor(CharacterInputStyle(text));
}

std::vector<CandidateGlyph> DrawAsciiGlyphs(GlyphRenderer& renderer) {
    std::vector<CandidateGlyph> glyphs;
    glyphs.reserve(0x7F - 0x20);
    for (char16_t code = 0x20; code <= 0x7E; ++code) {
        const QString character(QChar{code});
        if (!renderer.SetStyle(InputBoxStyle(character))) {
            return {};
        }
        CandidateGlyph glyph;
        glyph.code = code;
        // A single-byte character never asks the library.
        LoadGlyph(
            renderer.Canvas(), character, [](const std::string&) { return LibraryStatus::Skipped; },
            glyph.dots);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

LibraryFiles::ReadResult ReadLibraryGlyphs(const std::string& path, const LibraryFiles& files,
                                           std::vector<CandidateGlyph>& glyphs) {
    glyphs.clear();
    // Only the records of the 94 x 94 positions are read, however large the file.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kLibraryBytes), 0);
    const LibraryFiles::ReadResult read = files.ReadBytes(path, 0, bytes);
    if (!read.ok) {
        return read;
    }
    glyphs.reserve(Gb2312Characters().size());
    for (const DoubleByte& character : Gb2312Characters()) {
        const auto offset = static_cast<std::size_t>(RecordOffset(character));
        CandidateGlyph glyph;
        glyph.code = static_cast<std::uint16_t>(character.lead * 256 + character.trail);
        UnpackRecord(std::span<const std::uint8_t, kRecordSize>(bytes.data() + offset, kRecordSize),
                     glyph.dots);
        glyphs.push_back(glyph);
    }
    return read;
}

LibraryFiles::ReadResult ReadFormGlyphs(const LibraryFile& file, const LibraryFiles& files,
                                        std::vector<CandidateGlyph>& glyphs) {
    glyphs.clear();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size), 0);
    const LibraryFiles::ReadResult read = files.ReadBytes(file.path, 0, bytes);
    if (!read.ok || file.form == nullptr) {
        return read;
    }
    const LibraryForm& form = *file.form;
    const auto recordSize = static_cast<std::size_t>(form.geometry.RecordSize());
    const auto add = [&](int code) {
        const std::int64_t offset = FormRecordOffset(file, code);
        if (offset < 0 || static_cast<std::size_t>(offset) + recordSize > bytes.size()) {
            return;
        }
        const std::span<const std::uint8_t> record(bytes.data() + offset, recordSize);
        glyphs.push_back({static_cast<std::uint16_t>(code),
                          UnpackRows(RecordAsRows(record, form), form.geometry)});
    };
    if (form.codes == LibraryCodes::kAscii) {
        for (int code = 0x20; code <= 0x7E; ++code) {
            add(code);
        }
    } else {
        glyphs.reserve(Gb2312Characters().size());
        for (const DoubleByte& character : Gb2312Characters()) {
            add(character.lead * 256 + character.trail);
        }
    }
    return read;
}

CandidateGlyphs BuildCandidateGlyphs(const std::vector<std::string>& folders,
                                     const LibraryFiles& files) {
    return BuildCandidateGlyphsFrom(FindLibrary(folders, files), files);
}

CandidateGlyphs BuildCandidateGlyphsFrom(const LibraryLocation& library,
                                         const LibraryFiles& files) {
    CandidateGlyphs set;
    set.library.status = LibraryStatus::NotFound;
    set.library.path = library.path;
    set.library.size = library.size;
    set.library.searched = library.searched;
    if (!set.library.path.empty()) {
        const LibraryFiles::ReadResult read =
            ReadLibraryGlyphs(set.library.path, files, set.glyphs);
        set.library.status = read.ok ? LibraryStatus::Loaded : LibraryStatus::ReadFailed;
        set.library.errorNumber = read.errorNumber;
        set.library.errorDescription = read.description;
    }
    GlyphRenderer renderer;
    std::vector<CandidateGlyph> ascii = DrawAsciiGlyphs(renderer);
    set.glyphs.insert(set.glyphs.end(), ascii.begin(), ascii.end());
    return set;
}

KnownGlyph LoadKnownGlyph(const QString& text, const RenderStyle& style,
                          const std::vector<std::string>& folders, const LibraryFiles& files) {
    KnownGlyph known;
    const QString character = FirstCharacter(text);
    if (character.isEmpty()) {
        return known;
    }
    const std::string bytes = FirstCharacterBytes(character);
    CandidateGlyph glyph;
    glyph.code = OutsideCodePage(character) ? 0 : CandidateCode(bytes);
    if (GlyphFromLibrary(bytes)) {
        // No canvas is needed for a library glyph.
        known.library = LoadLibraryGlyph(bytes, folders, glyph.dots, files);
        if (known.library.status != LibraryStatus::Loaded) {
            return known;
        }
    } else {
        GlyphRenderer renderer;
        if (!renderer.SetStyle(style)) {
            return known;
        }
        known.library.status = LoadGlyph(
            renderer.Canvas(), character, [](const std::string&) { return LibraryStatus::Skipped; },
            glyph.dots);
    }
    known.glyph = glyph;
    return known;
}

}  // namespace kestrova
