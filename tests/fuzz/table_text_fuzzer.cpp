// kestrova-table's option parsing and text reading on arbitrary command lines and texts. The
// first byte of an input chooses: bit 0 clear, the rest is a command line of arguments
// separated by NUL bytes; bit 0 set, the rest is the text, given as a TEXT argument, or with
// bit 1 set too, read from a file (where a byte order mark at the start is dropped).
//
// What must hold:
// - nothing crashes;
// - a refused command line says why in one line; an accepted one holds a scan mode of 0 to 5,
//   a syntax of asm or c51, and never both a TEXT and --input; a run that reads tables back
//   does one thing, has no TEXT, a record number of 1 or more, one character for --char, and
//   layout options only for what it does;
// - a text is either refused (not UTF-8, too large, a character without a glyph, named with
//   its position within the text, or nothing to convert) or split into exactly its code points
//   less the line breaks, none of them one that has no glyph.

#include <unistd.h>

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "options.h"
#include "read_back_options.h"
#include "table/table_generator.h"
#include "table/table_layout.h"
#include "text_input.h"

namespace kestrova {
namespace {

void CheckOptions(const std::string& line) {
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        if (at == line.size() || line[at] == '\0') {
            args.push_back(line.substr(start, at - start));
            start = at + 1;
        }
    }
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        FUZZ_CHECK(parsed.error.find('\n') == std::string::npos);
        return;
    }
    const TableOptions& o = parsed.options;
    FUZZ_CHECK(ScanModeIndex(o.scanMode) >= 0 && ScanModeIndex(o.scanMode) < kScanModeCount);
    FUZZ_CHECK(o.outputSyntax == OutputSyntax::kAsm || o.outputSyntax == OutputSyntax::kC51);
    FUZZ_CHECK(o.help || o.version || !(o.inputFile && !o.texts.empty()));
    FUZZ_CHECK(!o.outputFile || !o.outputFile->empty());
    const ReadBackOptions& r = o.readBack;
    if (o.help || o.version) {
        return;
    }
    FUZZ_CHECK(!(r.identify && r.decode));
    FUZZ_CHECK(!r.record || *r.record >= 1);
    FUZZ_CHECK(!r.character || r.Action() == ReadBackAction::kIdentify);
    FUZZ_CHECK(!r.character || QString::fromStdString(*r.character).toUcs4().size() == 1);
    FUZZ_CHECK(!(r.fromPreset || r.fromParts) || r.Action() == ReadBackAction::kDecode);
    FUZZ_CHECK(!(r.fromPreset && r.fromParts));
    FUZZ_CHECK(r.Action() == ReadBackAction::kNone || o.texts.empty());
    FUZZ_CHECK(LayoutIndex(r.from) >= 0 && LayoutIndex(r.from) < kLayoutCount);
}

// The text file, in a folder of this process's own, removed at exit. Plain character arrays,
// which no destructor ends before the exit handler runs.
char folder[] = "/tmp/kestrova-fuzz-text-XXXXXX";
char textFile[sizeof folder + 5] = {};

const char* TextFile() {
    if (textFile[0] == '\0') {
        FUZZ_CHECK(::mkdtemp(folder) != nullptr);
        std::snprintf(textFile, sizeof textFile, "%s/text", folder);
        std::atexit([] {
            std::remove(textFile);
            ::rmdir(folder);
        });
    }
    return textFile;
}

void CheckText(const std::string& bytes, bool fromFile) {
    TableOptions options;
    if (fromFile) {
        const std::string path = TextFile();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(file != nullptr);
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        std::fclose(file);
        options.inputFile = path;
    } else {
        options.texts = {bytes};
    }
    QString text;
    std::optional<os::FileIdentity> source;
    const Failure read = ReadText(options, text, source, 1 << 16);
    if (read.Failed()) {
        FUZZ_CHECK(read.message.find(" is not UTF-8") != std::string::npos ||
                   read.message.find(" is larger than ") != std::string::npos);
        return;
    }
    FUZZ_CHECK(fromFile == source.has_value());
    const QList<uint> ucs4 = text.toUcs4();
    const std::vector<char32_t> codes(ucs4.begin(), ucs4.end());
    std::vector<char32_t> characters;
    const Failure split = SplitCharacters(text, characters);
    if (split.Failed()) {
        if (split.message == "no characters to convert") {
            for (const char32_t c : codes) {
                FUZZ_CHECK(c == U'\r' || c == U'\n');
            }
            return;
        }
        FUZZ_CHECK(split.message.rfind("character ", 0) == 0);
        const std::size_t position = std::stoul(split.message.substr(10));
        FUZZ_CHECK(position >= 1 && position <= codes.size());
        FUZZ_CHECK(UndrawableReason(codes[position - 1]).has_value());
        return;
    }
    std::vector<char32_t> expected;
    for (const char32_t c : codes) {
        if (c != U'\r' && c != U'\n') {
            expected.push_back(c);
        }
    }
    FUZZ_CHECK(characters == expected);
    for (const char32_t c : characters) {
        FUZZ_CHECK(!UndrawableReason(c));
    }
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        kestrova::CheckOptions(rest);
    } else {
        kestrova::CheckText(rest, (data[0] & 2) != 0);
    }
    return 0;
}
