#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // The options of this group that were given, and the other options, by name, so that an
    // option that would do nothing is refused rather than ignored.
    std::vector<std::string> given;
    std::vector<std::string> others;

    ReadBackAction Action() const {
        return identify ? ReadBackAction::kIdentify
                        : (decode ? ReadBackAction::kDecode : ReadBackAction::kNone);
    }
};

enum class ReadBackMatch { kNotMine, kTaken, kFailed };

// Reads one option of the group from the command line: `name` without a value, `nextValue`
// gives the value (after "=" or the next argument) or nothing when there is none. An option
// of another group is noted in `others` and left to the caller (kNotMine); a bad value gives
// kFailed with the one-line message in `error`.
ReadBackMatch ParseReadBackOption(const std::string& name, bool hasInlineValue,
                                  const std::function<std::optional<std::string>()>& nextValue,
                                  ReadBackOptions& options, std::string& error);

// The options of the group together with the rest of the command line: empty when they fit,
// otherwise the message. `hasTexts`: TEXT arguments were given.
std::string CheckReadBackOptions(const ReadBackOptions& options, bool hasTexts);

// The section of --help on reading tables back.
std::string ReadBackHelp();

}  // namespace kestrova
