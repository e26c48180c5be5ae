// kestrova-hzk16: writes an HZK16 glyph library from a 16-pixel GB2312 bitmap font.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_info.h"
#include "library_builder/hzk16_builder.h"
#include "platform/console.h"

namespace {

constexpr const char* kProgram = "kestrova-hzk16";

constexpr const char* kUsage =
    "Usage: kestrova-hzk16 FONT OUTPUT\n"
    "\n"
    "Writes OUTPUT, an HZK16 glyph library (\"HZK16.dat\"): 94 zones x 94 positions of\n"
    "GB2312, one 32-byte record of 16 x 16 dots each, 282,752 bytes in all. FONT is a\n"
    "16-pixel bitmap font that FreeType reads (BDF or PCF, gzip-compressed too), encoded\n"
    "GB2312.1980-0 or ISO10646, or a TrueType or OpenType font with a 16-pixel bitmap\n"
    "strike and a Unicode map (an .otb, a .ttc's first font); ISO10646 and Unicode are\n"
    "looked up through code page 936.\n"
    "A position the font has no glyph for is left blank; a font that fills none is an\n"
    "error. On success it says how many positions it filled.\n"
    "\n"
    "OUTPUT is written as kestrova-table writes --output: a new name or a regular file is\n"
    "replaced whole or not at all, keeping its mode, owner and group (a link stays a\n"
    "link; a file with other hard links is written into once the library is whole); a\n"
    "device or a FIFO is written into where it is; \"-\" or any name of standard output\n"
    "is standard output. A file you may not write is refused, and OUTPUT may not be\n"
    "FONT. A font, inflated, may have at most 64 MiB.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the font or the output fails, 2 for a usage error.\n";

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    bool options = true;
    for (const std::string& argument : kestrova::platform::CommandLineArguments(argc, argv)) {
        const std::string_view arg = argument;
        if (options && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options && (arg == "-V" || arg == "--version")) {
            std::printf("%s %s\n", kProgram, kestrova::kVersion);
            return 0;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return Fail("unknown option " + kestrova::ShownName(arg) + " (try --help)", 2);
        } else {
            operands.emplace_back(arg);
        }
    }
    if (operands.size() != 2) {
        return Fail("expects a FONT and an OUTPUT (try --help)", 2);
    }

    // Where the library goes, and that it is not the font, before the font is read.
    const std::string& font = operands[0];
    std::string error;
    const std::optional<kestrova::OutputPlan> plan = kestrova::PlanOutput(operands[1], error);
    if (!plan) {
        return Fail(error, 1);
    }
    if (kestrova::IsSameFile(*plan, kestrova::os::IdentityOfPath(font))) {
        return Fail("the output " + kestrova::ShownName(operands[1]) + " is the font " +
                        kestrova::ShownName(font) + "; give another output",
                    1);
    }
    const kestrova::LibraryBuild build = kestrova::BuildGlyphLibrary(font);
    if (!build.error.empty()) {
        return Fail(build.error, 1);
    }
    if (error = kestrova::WriteGlyphLibrary(*plan, build.bytes); !error.empty()) {
        return Fail(error, 1);
    }
    // The count goes with the messages when the library itself goes to standard output.
    const bool toStandardOutput = plan->way == kestrova::OutputPlan::Way::Descriptor &&
                                  plan->descriptor == kestrova::os::kStandardOutput;
    std::fprintf(toStandardOutput ? stderr : stdout,
                 "%s: %s: %d of the %d GB2312 positions filled from %s\n", kProgram,
                 operands[1].c_str(), build.glyphCount, kestrova::kZones * kestrova::kPositions,
                 font.c_str());
    return 0;
}
