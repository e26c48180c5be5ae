#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "glyph/glyph_geometry.h"
#include "table/table_layout.h"

namespace kestrova {

// What a run does with tables it reads back instead of converting a text.
enum class ReadBackAction { kNone, kIdentify, kDecode };

// The options of reading tables back: --identify finds the layout and the character of each
// table, --decode shows or rewrites the tables of a layout that is given.
struct ReadBackOptions {
    bool identify = false;
    bool decode = false;
    std::optional<std::string> character;  // --char: one character, UTF-8
    std::optional<std::size_t> record;     // --record: the table's number, from 1
    TableLayout from;                      // --from-*: the start-up layout unless given
    bool fromPreset = false;               // --from-preset was given
    bool fromParts = false;                // --from-mode, --from-bit-order or --from-polarity
    std::optional<int> size;               // --size: the tables' glyph size, one of kGlyphSizes
    bool halfWidth = false;                // --half-width: N / 2 x N
    // The options of this group that were given, and the other options, by name and in the
    // order given, so that an option that would do nothing is refused rather than ignored.
    std::vector<std::string> given;
    std::vector<std::string> others;

    // The one size the tables are read at: --size N (16 with --half-width alone), N x N or
    // N / 2 x N; none when neither was given, so that the size that reads the text is taken.
    std::optional<GlyphGeometry> Geometry() const {
        if (!size && !halfWidth) {
            return std::nullopt;
        }
        const int n = size.value_or(kGlyphHeight);
        return halfWidth ? HalfWidthGlyph(n) : FullWidthGlyph(n);
    }

    ReadBackAction Action() const {
        return identify ? ReadBackAction::kIdentify
                        : (decode ? ReadBackAction::kDecode : ReadBackAction::kNone);
    }
};

// The options of the group together with the rest of the command line, as the option table
// says where each one means something: empty when they fit, otherwise the message of the
// first that does not. `hasTexts`: TEXT arguments were given.
std::string CheckReadBackOptions(const ReadBackOptions& options, bool hasTexts);

// The section of --help on reading tables back.
std::string ReadBackHelp();

}  // namespace kestrova
