// kestrova-table's option parsing and text reading on arbitrary command lines and texts. The
// first byte of an input chooses: bit 0 clear, the rest is a command line of arguments
// separated by NUL bytes; bit 0 set, the rest is the text, given as a TEXT argument, or with
// bit 1 set too, read from a file (where a byte order mark at the start is dropped), as
// GB18030 when bit 2 is set as well.
//
// What must hold:
// - nothing crashes;
// - a refused command line says why in one line; an accepted one holds a scan mode of 0 to 5,
//   a syntax of asm or c51, and never both a TEXT and --input; a run that reads tables back
//   does one thing, has no TEXT, a record number of 1 or more, one character for --char, and
//   layout options only for what it does;
// - a text is either refused (not UTF-8, too large, a character without a glyph, named with
//   its position from the start of the source, the dropped byte order mark counted, or nothing
//   to convert) or split into exactly its code points less the line breaks, none of them one
//   that has no glyph; one byte order mark at the start, and only one, is dropped.
// - an accepted index has a format that takes one, and a binary one a file for its keys;
// - a text read as GB18030 is refused or split the same way; a malformed text's message gives
//   a byte offset inside the text, before which the text decodes.

#include <unistd.h>

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "firmware/text_input.h"
#include "fuzz_check.h"
#include "options.h"
#include "read_back_options.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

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
    if (!o.help && !o.version && !o.listPresets && o.index != IndexKind::None) {
        FUZZ_CHECK(FormatTakesIndex(o.format));
        FUZZ_CHECK((o.format == OutputFormat::Bin) == o.indexOutputFile.has_value());
    }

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

// The one-pass reading gives what reading the whole text and splitting it give, whatever the
// chunks it reads in.
void CheckStreamed(const TextSource& options) {
    QString text;
    std::optional<os::FileIdentity> source;
    TextReading reading;
    Failure whole = ReadText(options, text, source, 1 << 16, &reading);
    std::vector<char32_t> expected;
    if (!whole.Failed()) {
        whole = SplitCharacters(text, expected, reading.dropped + 1);
    }
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
        CharacterReading how;
        how.limit = 1 << 16;
        how.chunkBytes = chunk;
        TextCharacters characters;
        const Failure streamed = ReadCharacters(options, how, characters);
        FUZZ_CHECK(streamed.message == whole.message && streamed.exitCode == whole.exitCode);
        if (streamed.Failed()) {
            continue;
        }
        FUZZ_CHECK(characters.order.size() == expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            FUZZ_CHECK(characters.distinct[characters.order[i]] == expected[i]);
        }
    }
}

void CheckText(const std::string& bytes, bool fromFile, bool gb18030) {
    TextSource options;
    if (fromFile && gb18030) {
        options.inputEncoding = InputEncoding::Gb18030;
    }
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
    CheckStreamed(options);
    QString text;
    std::optional<os::FileIdentity> source;
    TextReading reading;
    const Failure read = ReadText(options, text, source, 1 << 16, &reading);
    if (read.Failed()) {
        const char* encoding = options.inputEncoding == InputEncoding::Utf8 ? "UTF-8" : "GB18030";
        const std::size_t notEncoded = read.message.find(std::string(" is not ") + encoding);
        FUZZ_CHECK(notEncoded != std::string::npos ||
                   read.message.find(" is larger than ") != std::string::npos);
        if (const std::size_t at = read.message.find(" (at byte "); at != std::string::npos) {
            const std::size_t offset = std::stoul(read.message.substr(at + 10));
            FUZZ_CHECK(offset < bytes.size());
            QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
            // The decoded text is made only when it is taken.
            const QString before =
                decoder.decode(QByteArray(bytes.data(), static_cast<qsizetype>(offset)));
            FUZZ_CHECK(!decoder.hasError() && before.size() <= static_cast<qsizetype>(offset));
        }
        return;
    }
    FUZZ_CHECK(fromFile == source.has_value());
    const bool utf8Mark = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    const bool gb18030Mark = bytes.rfind("\x84\x31\x95\x33", 0) == 0;
    FUZZ_CHECK(reading.dropped ==
               ((options.inputEncoding == InputEncoding::Utf8 ? utf8Mark : gb18030Mark) ? 1u : 0u));
    const QList<uint> ucs4 = text.toUcs4();
    const std::vector<char32_t> codes(ucs4.begin(), ucs4.end());
    std::vector<char32_t> characters;
    const Failure split = SplitCharacters(text, characters, reading.dropped + 1);
    if (split.Failed()) {
        if (split.message == "no characters to convert") {
            for (const char32_t c : codes) {
                FUZZ_CHECK(c == U'\r' || c == U'\n');
            }
            return;
        }
        FUZZ_CHECK(split.message.rfind("character ", 0) == 0);
        const std::size_t position = std::stoul(split.message.substr(10));
        FUZZ_CHECK(position > reading.dropped && position - reading.dropped <= codes.size());
        FUZZ_CHECK(UndrawableReason(codes[position - reading.dropped - 1]).has_value());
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
        kestrova::CheckText(rest, (data[0] & 2) != 0, (data[0] & 4) != 0);
    }
    return 0;
}
