#pragma once

#include <cstdint>
#include <string>

// GroupedDigits, which the messages give their numbers in.
#include "glyph/hex_text.h"

namespace kestrova {

// Why a step of the pipeline stopped. The code is the exit status kestrova-table gives for it;
// the window shows the message alone.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoGlyph = 1;  // text not UTF-8, a character with no glyph source
inline constexpr int kExitUsage = 2;    // unknown option, bad value, nothing to convert
inline constexpr int kExitFile = 3;     // input that cannot be read, output that cannot be written

// A reason to stop, with the exit code it gives.
struct Failure {
    int exitCode = kExitOk;
    std::string message;

    bool Failed() const { return exitCode != kExitOk; }
};

}  // namespace kestrova
