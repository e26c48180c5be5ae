// kestrova-hzk16: writes an HZK16 glyph library from a 16-pixel GB2312 bitmap font.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_info.h"
#include "library_builder/hzk16_builder.h"
#include "option_table.h"
#include "platform/console.h"

namespace {

constexpr const char* kProgram = "kestrova-hzk16";

// What an option of kestrova-hzk16 does: each ends the run at once.
enum class Hzk16Option { kHelp, kVersion };

using Entry = kestrova::cli::OptionEntry<Hzk16Option>;

const std::vector<Entry>& Options() {
    static const std::vector<Entry> table = {
        Entry::Prose(R"(Usage: kestrova-hzk16 FONT OUTPUT

Writes OUTPUT, an HZK16 glyph library ("HZK16.dat"): 94 zones x 94 positions of
GB2312, one 32-byte record of 16 x 16 dots each, 282,752 bytes in all. FONT is a
16-pixel bitmap font that FreeType reads (BDF or PCF, gzip-compressed too), encoded
GB2312.1980-0 or ISO10646, or a TrueType or OpenType font with a 16-pixel bitmap
strike and a Unicode map (an .otb, a .ttc's first font); ISO10646 and Unicode are
looked up through code page 936.
A position the font has no glyph for is left blank; a font that fills none is an
error. On success it says how many positions it filled.

OUTPUT is written as kestrova-table writes --output: a new name or a regular file is
replaced whole or not at all, keeping its mode, owner and group (a link stays a
link; a file with other hard links is written into once the library is whole); a
device or a FIFO is written into where it is; "-" or any name of standard output
is standard output. A file you may not write is refused, and OUTPUT may not be
FONT. A font, inflated, may have at most 64 MiB.

)"),
        Entry::Named({"-h", "--help"}).Help("show this help and exit").Does(Hzk16Option::kHelp),
        Entry::Named({"-V", "--version"})
            .Help("show the version and exit")
            .Does(Hzk16Option::kVersion),
        Entry::Prose(R"(
Exit status: 0 on success, 1 when the font or the output fails, 2 for a usage error.
)"),
    };
    return table;
}

// The column where the help of an option starts.
constexpr std::size_t kHelpColumn = 17;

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
        bool negated = false;
        if (const auto* option =
                options ? kestrova::cli::FindOption(Options(), arg, negated) : nullptr) {
            switch (option->effect) {
                case Hzk16Option::kHelp:
                    std::fputs(kestrova::cli::HelpOf(Options(), kHelpColumn).c_str(), stdout);
                    return 0;
                case Hzk16Option::kVersion:
                    std::printf("%s %s\n", kProgram, kestrova::kVersion);
                    return 0;
            }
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
