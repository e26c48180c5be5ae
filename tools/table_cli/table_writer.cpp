#include "table_writer.h"

#include <QList>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "glyph/char_code.h"
#include "table/table_generator.h"

namespace kestrova {

namespace {

std::string Hex(unsigned value, int digits) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%0*X", digits, value);
    return buffer.data();
}

// "U+554A "啊"": the code point, and the character itself for the reader.
std::string CharacterNote(const QString& character) {
    if (character.isEmpty()) {
        return "a table read back";  // --decode of a table that no key names
    }
    const char32_t code = character.toUcs4().value(0);
    return "U+" + Hex(static_cast<unsigned>(code), 4) + " \"" + character.toStdString() + "\"";
}

// The two lines of the generator's table text, without the line break and the indent.
std::array<std::string, 2> TableLines(const DotMatrix& dots, ScanMode scanMode,
                                      OutputSyntax outputSyntax) {
    const std::array<std::uint8_t, 32> bytes = ScanBytes(dots, scanMode);
    const std::string text = FormatTable(bytes, outputSyntax);
    const std::size_t brk = text.find("\r\n");
    std::string second = text.substr(brk + 2);
    second.erase(0, second.find_first_not_of(' '));
    return {text.substr(0, brk), second};
}

std::string Heading(std::size_t count, ScanMode scanMode) {
    return std::to_string(count) + (count == 1 ? " glyph" : " glyphs") +
           " of 16 x 16 dots, 32 bytes each, scan mode " + std::to_string(ScanModeIndex(scanMode)) +
           " \"" + ScanModeCaption(scanMode) + "\"; made by kestrova-table.";
}

}  // namespace

std::string CodeNote(const GlyphEntry& entry) {
    const std::string& b = entry.cp936;
    if (entry.character.isEmpty()) {
        return "character not known";
    }
    if (b.size() == 1 && b[0] == '?' && entry.character != QStringLiteral("?")) {
        return "not in GB2312";
    }
    if (b.size() == 1) {
        const auto byte = static_cast<unsigned char>(b[0]);
        return byte < 0x80 ? "GB2312 " + Hex(byte, 2) : "GBK " + Hex(byte, 2) + ", not in GB2312";
    }
    if (b.size() == 2) {
        const DoubleByte pair{static_cast<std::uint8_t>(b[0]), static_cast<std::uint8_t>(b[1])};
        const std::string code = Hex(pair.lead, 2) + Hex(pair.trail, 2);
        return IsGb2312(pair) ? "GB2312 " + code : "GBK " + code + ", not in GB2312";
    }
    return "not in GB2312";
}

void WriteTables(const GlyphSequence& glyphs, ScanMode scanMode, OutputSyntax outputSyntax,
                 TextSink& sink) {
    // What the extract command puts in the output box, made once for each distinct glyph.
    std::vector<std::string> blocks(glyphs.distinct.size());
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        std::string& block = blocks[glyphs.order[i]];
        if (block.empty()) {
            block = outputSyntax == OutputSyntax::kAsm ? "DB " : "";
            block += EncodeScanMode(glyphs.distinct[glyphs.order[i]].dots, outputSyntax, scanMode);
        }
        if (i > 0) {
            sink.Put("\r\n\r\n");
        }
        sink.Put(block);
    }
    sink.Put("\r\n");
}

void WriteCSource(const GlyphSequence& glyphs, ScanMode scanMode, TextSink& sink) {
    // The glyphs are written as numbers only, never as characters in string literals, so
    // the source file's own encoding cannot change them.
    sink.Put("/* " + Heading(glyphs.order.size(), scanMode) + " */\n\n");
    sink.Put(
        "#ifndef KESTROVA_CODE\n"
        "#if defined(__SDCC) || defined(SDCC)\n"
        "#define KESTROVA_CODE __code\n"
        "#elif defined(__C51__) || defined(__CX51__)\n"
        "#define KESTROVA_CODE code\n"
        "#else\n"
        "#define KESTROVA_CODE\n"
        "#endif\n"
        "#endif\n");
    // The comment line, then what follows the array's name, for each distinct glyph.
    std::vector<std::pair<std::string, std::string>> parts(glyphs.distinct.size());
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        auto& [note, body] = parts[glyphs.order[i]];
        if (note.empty()) {
            const GlyphEntry& g = glyphs.distinct[glyphs.order[i]];
            const std::array<std::string, 2> lines =
                TableLines(g.dots, scanMode, OutputSyntax::kC51);
            note = "\n/* " + CharacterNote(g.character) + ", " + CodeNote(g) + " */\n";
            body = "[32] = {\n    " + lines[0] + "\n    " + lines[1] + "\n};\n";
        }
        sink.Put(note);
        sink.Put("const unsigned char KESTROVA_CODE glyph_" + std::to_string(i));
        sink.Put(body);
    }
}

void WriteAsmSource(const GlyphSequence& glyphs, ScanMode scanMode, TextSink& sink) {
    sink.Put("; " + Heading(glyphs.order.size(), scanMode) + "\n");
    std::vector<std::pair<std::string, std::string>> parts(glyphs.distinct.size());
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        auto& [note, body] = parts[glyphs.order[i]];
        if (note.empty()) {
            const GlyphEntry& g = glyphs.distinct[glyphs.order[i]];
            std::array<std::string, 2> lines = TableLines(g.dots, scanMode, OutputSyntax::kAsm);
            lines[0].pop_back();  // the first line's comma carries on to the second in the window
            note = "\n; " + CharacterNote(g.character) + ", " + CodeNote(g) + "\n";
            body = ":\n        DB      " + lines[0] + "\n        DB      " + lines[1] + "\n";
        }
        sink.Put(note);
        sink.Put("GLYPH_" + std::to_string(i));
        sink.Put(body);
    }
}

}  // namespace kestrova
