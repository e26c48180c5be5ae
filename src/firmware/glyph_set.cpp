#include "firmware/glyph_set.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "firmware/library_read_once.h"
#include "firmware/text_input.h"
#include "glyph/char_code.h"
#include "glyph/character_rules.h"
#include "glyph/glyph_library.h"
#include "glyph/hex_text.h"
#include "platform/desktop.h"
#include "render/glyph_renderer.h"

namespace kestrova {
namespace {

std::vector<std::string> Folders(const GlyphRequest& options) {
    std::vector<std::string> folders = options.libraryFolders;
    if (folders.empty()) {
        for (const QString& folder : platform::LibraryFolders()) {
            folders.push_back(folder.toStdString());
        }
    }
    return folders;
}

std::string Describe(const GlyphEntry& entry) {
    const std::string code = CodePointNotation(entry.character.toUcs4().value(0));
    return entry.character.toStdString() + " (" + code + ", " + CodeNote(entry) + ")";
}

// The style the window's input box would give the character, with the options on top.
RenderStyle StyleFor(const GlyphRequest& options, const QString& character) {
    RenderStyle style = RenderStyleFor(CharacterInputStyle(character));
    style.wide = options.wide.value_or(style.wide);
    style.bold = options.bold.value_or(style.bold);
    style.italic = options.italic.value_or(style.italic);
    style.underline = options.underline.value_or(style.underline);
    style.strikeOut = options.strikeOut.value_or(style.strikeOut);
    return style;
}

// A character and the style it is drawn in, as one key; a library glyph has no style.
std::uint64_t Key(char32_t code, const RenderStyle& style, bool drawn) {
    const unsigned bits = drawn ? (style.wide ? 1u : 0u) | (style.bold ? 2u : 0u) |
                                      (style.italic ? 4u : 0u) | (style.underline ? 8u : 0u) |
                                      (style.strikeOut ? 16u : 0u) | 32u
                                : 0u;
    return std::uint64_t{code} << 8 | bits;
}

}  // namespace

Failure FindRunLibrary(const GlyphRequest& options, const LibraryFiles& files,
                       LibraryLocation& location) {
    const std::vector<std::string> entries = Folders(options);
    // Each entry's library path: a file's own, a folder's HZK16.dat.
    std::vector<std::string> paths;
    bool named = false;
    for (const std::string& entry : entries) {
        if (!files.RegularFileSize(entry)) {
            paths.push_back(LibraryPath(entry));
            continue;
        }
        named = true;
        const LibraryFile file = OpenLibraryFile(entry, files, options.libraryForm);
        if (!file.Opened()) {
            std::string message = LibraryFileMessage(file);
            int exitCode = kExitNoGlyph;
            if (file.status == LibraryFileStatus::kAmbiguous) {
                exitCode = kExitUsage;
                message += "; give --library-format ";
                for (std::size_t i = 0; i < file.matches.size(); ++i) {
                    message += std::string(i == 0 ? "" : " or ") +
                               std::string(file.matches[i]->optionName);
                }
            } else if (file.status == LibraryFileStatus::kProbeFailed) {
                message += "; --library-format reads it as the form it names, untested";
            }
            return {exitCode, message};
        }
        // The tables here are of the 16 x 16 glyphs of HZK16.dat's form.
        if (file.form != LibraryFormNamed("hzk16")) {
            return {kExitUsage, entry + " holds " + LibraryFileText(file) +
                                    "; the tables here are " + GeometryText(kGlyph)};
        }
        paths.push_back(entry);
    }
    if (!named) {
        if (options.libraryForm != nullptr) {
            return {kExitUsage, "--library-format " + std::string(options.libraryForm->optionName) +
                                    " names the form of a library file, and no --library names "
                                    "a file"};
        }
        location = FindLibrary(entries, files);
        return {};
    }
    location = FindLibraryFile(paths, files);
    return {};
}

std::string LibraryToRead(const GlyphRequest& options) {
    LibraryLocation location;
    if (FindRunLibrary(options, RealLibraryFiles(), location).Failed()) {
        for (const std::string& entry : Folders(options)) {
            if (RealLibraryFiles().RegularFileSize(entry)) {
                return entry;
            }
        }
    }
    return location.path;
}

std::string ShortLibraryText(const std::string& path, std::int64_t size) {
    return path + " holds " + GroupedDigits(size) + (size == 1 ? " byte" : " bytes") +
           ", too few for the " + GroupedDigits(kCompleteLibraryBytes) +
           " of zones 1 to 87 of GB2312";
}

bool NeedsCanvas(const std::vector<char32_t>& characters) {
    std::unordered_map<char32_t, bool> seen;
    return std::any_of(characters.begin(), characters.end(), [&seen](char32_t code) {
        const auto [at, added] = seen.try_emplace(code, false);
        if (added) {
            at->second = !GlyphFromLibrary(FirstCharacterBytes(QString::fromUcs4(&code, 1)));
        }
        return at->second;
    });
}

Failure LoadGlyphs(const GlyphRequest& options, const std::vector<char32_t>& characters,
                   GlyphSequence& glyphs, const PositionOf& positionOf) {
    const LibraryReadOnce library;
    LibraryLocation location;
    if (const Failure f = FindRunLibrary(options, library, location); f.Failed()) {
        return f;
    }
    std::optional<GlyphRenderer> renderer;
    std::unordered_map<char32_t, std::string> bytesOf;
    std::unordered_map<std::uint64_t, std::uint32_t> known;
    // Everything about a character (its code page bytes, style, source and glyph) follows from
    // its code point and the request: each further occurrence is one look-up.
    std::unordered_map<char32_t, std::uint32_t> glyphOf;
    glyphs.order.clear();
    glyphs.order.reserve(characters.size());
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const char32_t code = characters[at];
        if (const auto it = glyphOf.find(code); it != glyphOf.end()) {
            glyphs.order.push_back(it->second);
            continue;
        }
        auto bytes = bytesOf.find(code);
        if (bytes == bytesOf.end()) {
            bytes = bytesOf.emplace(code, FirstCharacterBytes(QString::fromUcs4(&code, 1))).first;
        }
        const bool drawn = !GlyphFromLibrary(bytes->second);
        const RenderStyle style = StyleFor(options, QString::fromUcs4(&code, 1));
        const std::uint64_t key = Key(code, style, drawn);
        if (const auto it = known.find(key); it != known.end()) {
            glyphs.order.push_back(it->second);
            continue;
        }
        GlyphEntry entry{QString::fromUcs4(&code, 1), bytes->second, DotMatrix()};
        LibraryOutcome outcome;
        if (!drawn) {
            // The window draws such a character too, for the user to see; here no one would.
            outcome = LoadLibraryGlyphAt(entry.cp936, location, entry.dots, library);
        } else {
            if (!renderer) {
                renderer.emplace();
            }
            if (!renderer->SetStyle(style)) {
                return {kExitNoGlyph, "cannot make the rendering font for " + Describe(entry)};
            }
            LoadGlyph(
                renderer->Canvas(), entry.character,
                [&](const std::string& cp936) {
                    outcome = LoadLibraryGlyphAt(cp936, location, entry.dots, library);
                    return outcome.status;
                },
                entry.dots);
            // The face's missing-glyph box, or Qt's, is no glyph of the character.
            if (renderer->Canvas().DrawsMissingGlyph(entry.character)) {
                const std::string reason =
                    renderer->Canvas().FontFamily().toStdString() +
                    " and the faces that stand in for it have no glyph for it";
                return {kExitNoGlyph, positionOf
                                          ? NoGlyphMessage(positionOf(at), code, reason)
                                          : Describe(entry) + " has no glyph source: " + reason};
            }
        }
        if (outcome.status == LibraryStatus::NotFound) {
            std::string paths;
            for (const std::string& path : outcome.searched) {
                paths += (paths.empty() ? "" : ", ") + path;
            }
            return {kExitNoGlyph, Describe(entry) +
                                      " has no glyph source: the glyph library was not found at " +
                                      paths};
        }
        if (outcome.status == LibraryStatus::ReadFailed) {
            return {kExitNoGlyph, Describe(entry) + " has no glyph source: cannot read " +
                                      outcome.path + ": " + outcome.errorDescription + " (error " +
                                      std::to_string(outcome.errorNumber) + ")"};
        }
        if (outcome.status == LibraryStatus::Loaded && outcome.size < kCompleteLibraryBytes) {
            return {kExitNoGlyph, Describe(entry) + " has no glyph source: the glyph library " +
                                      ShortLibraryText(outcome.path, outcome.size)};
        }
        const auto index = static_cast<std::uint32_t>(glyphs.distinct.size());
        glyphs.distinct.push_back(std::move(entry));
        known.emplace(key, index);
        glyphOf.emplace(code, index);
        glyphs.order.push_back(index);
    }
    return {};
}

}  // namespace kestrova
