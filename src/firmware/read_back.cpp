#include "firmware/read_back.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "firmware/glyph_set.h"
#include "firmware/stream_sink.h"
#include "glyph/char_code.h"
#include "glyph/hex_text.h"
#include "platform/drawing_platform.h"
#include "render/candidate_glyphs.h"
#include "render/glyph_renderer.h"

namespace kestrova {
namespace {

std::string CodePointText(char32_t code) {
    return CodePointNotation(code);
}

// "中" GB2312 D6D0; a code that names no character as its number.
std::string CharacterText(const GlyphEntry& entry, std::uint16_t code) {
    if (entry.character.isEmpty()) {
        std::string text = "code ";
        return text += Hex(code, 4);
    }
    std::string text = "\"";
    text += entry.character.toStdString();
    text += "\" ";
    return text += CodeNote(entry);
}

std::string InputName(const TextSource& text) {
    return text.inputFile && *text.inputFile != "-" ? ShownName(*text.inputFile) : "standard input";
}

// The character a record's key names, as an entry with no dots: a code page 936 code as
// that code page reads it (the gb2312 index keys a drawn character outside GB2312 by its GBK
// code, the euro sign by its single byte 80), a code point as that character; an empty
// character for a table without a key or a key that names nothing that could be drawn.
GlyphEntry EntryOfKey(const ParsedTable& table) {
    if (!table.key) {
        return {};
    }
    char32_t code = 0;
    if (table.keyKind == KeyKind::kCode936) {
        const QList<uint> codes =
            CandidateCharacter(static_cast<std::uint16_t>(*table.key)).toUcs4();
        code = codes.size() == 1 ? static_cast<char32_t>(codes.front()) : 0;
    } else {
        code = static_cast<char32_t>(*table.key);
    }
    GlyphEntry entry;
    if (code != 0 && !UndrawableReason(code)) {
        entry.character = QString::fromUcs4(&code, 1);
        entry.cp936 = FirstCharacterBytes(entry.character);
    }
    return entry;
}

// With an index, the keys of the rewritten tables are those the tables brought: a table
// without a key, or with one that names no character, would be given a key made up here.
Failure CheckKeysForIndex(const std::vector<NumberedTable>& tables, IndexKind index) {
    if (index == IndexKind::None) {
        return {};
    }
    if (std::none_of(tables.begin(), tables.end(),
                     [](const NumberedTable& t) { return t.table.key.has_value(); })) {
        return {kExitUsage, "the tables have no keys; use --index none"};
    }
    // The table of each character a key names, so that two tables keyed for one character
    // (two index tables pasted into one text) are named, whichever kind of key each brought.
    QHash<QString, std::size_t> tableOf;
    for (const NumberedTable& t : tables) {
        if (!t.table.key) {
            return {kExitUsage, TableHeading(t) + " has no key; use --index none"};
        }
        const QString character = EntryOfKey(t.table).character;
        if (character.isEmpty()) {
            return {kExitUsage, TableHeading(t) + ": the key names no character; use --index none"};
        }
        if (const auto same = tableOf.constFind(character); same != tableOf.constEnd()) {
            return {kExitUsage, TableHeading(t) + ": table " + std::to_string(*same) +
                                    " has a key for the same character; use --index none"};
        }
        tableOf.insert(character, t.number);
    }
    return {};
}

// The glyph entry of each table, for the comments of a rewritten table: the key of an
// indexed record names its character; a table without one names none.
GlyphSequence DecodedGlyphs(const std::vector<NumberedTable>& tables, const TableLayout& from,
                            const GlyphGeometry& geometry) {
    GlyphSequence glyphs;
    for (const NumberedTable& t : tables) {
        GlyphEntry entry = EntryOfKey(t.table);
        entry.dots = DecodeLayout(t.table.bytes, from, geometry);
        glyphs.order.push_back(static_cast<std::uint32_t>(glyphs.distinct.size()));
        glyphs.distinct.push_back(std::move(entry));
    }
    return glyphs;
}

// The pictures of --decode without --format.
void WritePictures(const std::vector<NumberedTable>& tables, const TableLayout& from,
                   const GlyphGeometry& geometry, TextSink& sink) {
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            sink.Put("\n");
        }
        sink.Put(TableHeading(tables[i]) + ":\n");
        sink.Put(PictureText(DecodeLayout(tables[i].table.bytes, from, geometry)));
    }
}

// The tables of --decode with --format are written as an ordinary run with the same options
// writes them: format, layout, index and pictures. There is no second output here, so a
// binary index, which needs one, is refused with the writer's message.
Failure CheckRewritten(const ReadBackRequest& request, const GlyphSequence& glyphs) {
    std::string error;
    if (!CheckGlyphTables(glyphs, request.table.writer, false, error)) {
        return {kExitUsage, error};
    }
    return {};
}

// Every GB2312 glyph of the library the run reads, and the printable ASCII characters as the
// window draws them. Without the library a table could name only ASCII characters, which
// would misname every Chinese one: that is an error. Needs a GUI application.
Failure LoadCandidateGlyphs(const ReadBackRequest& request, std::vector<CandidateGlyph>& glyphs) {
    LibraryLocation location;
    if (const Failure f = FindRunLibrary(request.table.glyphs, RealLibraryFiles(), location);
        f.Failed()) {
        return f;
    }
    CandidateGlyphs set = BuildCandidateGlyphsFrom(location);
    const LibraryOutcome& library = set.library;
    if (library.status == LibraryStatus::NotFound) {
        std::string paths;
        for (const std::string& path : library.searched) {
            paths += (paths.empty() ? "" : ", ") + path;
        }
        return {kExitNoGlyph,
                "--identify compares the tables with the glyph library, which was not found at " +
                    paths};
    }
    if (library.status == LibraryStatus::ReadFailed) {
        return {kExitNoGlyph, "--identify compares the tables with the glyph library, but " +
                                  library.path + " cannot be read: " + library.errorDescription +
                                  " (error " + std::to_string(library.errorNumber) + ")"};
    }
    if (library.size < kCompleteLibraryBytes) {
        return {kExitNoGlyph, "--identify compares the tables with the glyph library, but " +
                                  ShortLibraryText(library.path, library.size)};
    }
    glyphs = std::move(set.glyphs);
    return {};
}

// The glyph of --char, from its source as an ordinary run loads it.
Failure LoadKnownGlyph(const ReadBackRequest& request, GlyphEntry& entry) {
    const QString text = QString::fromStdString(*request.character);
    const char32_t code = text.toUcs4().value(0);
    if (const std::optional<std::string> reason = UndrawableReason(code)) {
        return {kExitNoGlyph, "the character of --char (" + CodePointText(code) +
                                  ") has no glyph source: " + *reason};
    }
    GlyphSequence loaded;
    if (const Failure f = LoadGlyphs(request.table.glyphs, {code}, loaded); f.Failed()) {
        return f;
    }
    entry = loaded.distinct.front();
    return {};
}

// What --identify compares the tables with: the candidate set, and the --char glyph when
// one is given.
struct Identification {
    std::optional<GlyphSet> set;
    std::optional<GlyphEntry> known;
    CandidateGlyph knownGlyph;
};

Failure PrepareIdentify(const ReadBackRequest& request, const OutputPlan& plan,
                        Identification& identification) {
    const std::string library = LibraryToRead(request.table.glyphs);
    if (!library.empty() && IsSameFile(plan, os::IdentityOfPath(library))) {
        return {kExitFile, request.outputName + " is the glyph library " + ShownName(library) +
                               " that the run reads; give another output"};
    }
    std::vector<CandidateGlyph> candidates;
    if (const Failure f = LoadCandidateGlyphs(request, candidates); f.Failed()) {
        return f;
    }
    if (request.character) {
        identification.known.emplace();
        if (const Failure f = LoadKnownGlyph(request, *identification.known); f.Failed()) {
            return f;
        }
        identification.knownGlyph.dots = identification.known->dots;
    }
    identification.set.emplace(std::move(candidates));
    return {};
}

// Each table's report, written as it is ranked.
void Identify(const Identification& identification, const std::vector<NumberedTable>& tables,
              TextSink& sink) {
    const std::optional<GlyphEntry>& known = identification.known;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            sink.Put("\n");
        }
        const LayoutRanking ranking =
            known
                ? RankLayouts(tables[i].table.bytes, *identification.set, identification.knownGlyph)
                : RankLayouts(tables[i].table.bytes, *identification.set);
        WriteIdentification(tables[i], ranking, known ? &*known : nullptr, sink);
    }
}

}  // namespace

std::string PictureText(const DotMatrix& dots) {
    return dots.ToArt();
}

std::string LayoutText(const TableLayout& layout) {
    std::string text = "mode " + std::to_string(ScanModeIndex(layout.scanMode)) + " \"" +
                       ScanModeCaption(layout.scanMode) + "\", " +
                       BitOrderShortName(layout.bitOrder) + " " + BitOrderCaption(layout.bitOrder) +
                       ", " + PolarityShortName(layout.polarity) + " " +
                       PolarityCaption(layout.polarity);
    if (const DisplayPreset* preset = PresetForLayout(layout)) {
        text += std::string(", preset ") + preset->shortName;
    }
    return text;
}

std::string TableHeading(const NumberedTable& table) {
    std::string text =
        "table " + std::to_string(table.number) + ", line " + std::to_string(table.table.firstLine);
    if (!table.table.label.empty()) {
        text += ", label " + ShownName(table.table.label);
    }
    if (table.table.key) {
        text += ", key " + (table.table.keyKind == KeyKind::kCodePoint
                                ? CodePointText(static_cast<char32_t>(*table.table.key))
                                : Hex(*table.table.key, 4));
    }
    return text;
}

GlyphEntry EntryOfCode(std::uint16_t code) {
    GlyphEntry entry;
    const bool printable = code >= 0x20 && code <= 0x7E;
    const DoubleByte pair{static_cast<std::uint8_t>(code >> 8),
                          static_cast<std::uint8_t>(code & 0xFF)};
    if (!printable && (pair.lead < 0xA1 || !IsGb2312(pair))) {
        return entry;
    }
    entry.character = CandidateCharacter(code);
    if (!entry.character.isEmpty()) {
        entry.cp936 =
            printable ? std::string(1, static_cast<char>(code))
                      : std::string{static_cast<char>(pair.lead), static_cast<char>(pair.trail)};
    }
    return entry;
}

void WriteIdentification(const NumberedTable& table, const LayoutRanking& ranking,
                         const GlyphEntry* known, TextSink& sink) {
    sink.Put(TableHeading(table) + ":\n");
    const bool namedByKnown = known != nullptr && !ranking.searchedWholeSet;
    if (known != nullptr && ranking.searchedWholeSet) {
        sink.Put("no layout comes within " + std::to_string(kKnownGlyphReach) +
                 " dots of the glyph of \"" + known->character.toStdString() +
                 "\"; the whole set was searched\n");
    }
    const auto& readings = ranking.interpretations;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Interpretation& reading = readings[i];
        std::array<char, 64> head{};  // the longest: a 20-digit rank, an 11-digit distance
        std::snprintf(head.data(), head.size(), "%c %2zu. %3d dots  ", i < 3 ? '*' : ' ', i + 1,
                      reading.distance);
        std::string line = head.data();
        if (namedByKnown) {
            line += CharacterText(*known, reading.code);
        } else if (reading.named) {
            line += CharacterText(EntryOfCode(reading.code), reading.code);
        } else {
            line += "no glyph";
        }
        for (std::size_t l = 0; l < reading.layouts.size(); ++l) {
            line += (l == 0 ? "  " : "; ") + LayoutText(reading.layouts[l]);
        }
        sink.Put(line + "\n");
    }
    if (!readings.empty()) {
        sink.Put(PictureText(readings.front().picture));
    }
}

Failure SelectTables(const std::vector<ParsedTable>& tables, std::optional<std::size_t> record,
                     std::vector<NumberedTable>& selected) {
    selected.clear();
    if (record) {
        if (*record > tables.size()) {
            return {kExitUsage, "--record " + std::to_string(*record) + ": the text holds " +
                                    std::to_string(tables.size()) +
                                    (tables.size() == 1 ? " table" : " tables")};
        }
        selected.push_back({*record, tables[*record - 1]});
        return {};
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        selected.push_back({i + 1, tables[i]});
    }
    return {};
}

Failure RunReadBack(const ReadBackRequest& request, const OutputPlan& plan, char* programName) {
    std::vector<NumberedTable> selected;
    {
        QString text;
        std::optional<os::FileIdentity> source;
        if (const Failure f = ReadText(request.text, text, source, kTableTextMaxBytes);
            f.Failed()) {
            return f;
        }
        if (IsSameFile(plan, source)) {
            return {kExitFile, request.outputName +
                                   " is the file the tables are read from; give another output"};
        }
        // A layout that is given says how many bytes a table has; --identify, which finds the
        // layout, takes the count of the rows modes or of the column modes.
        const std::string utf8 = text.toStdString();
        const TableParseResult parsed =
            request.kind == ReadBackKind::kIdentify
                ? ParseTables(utf8, request.geometry)
                : ParseTables(utf8, TableBytes(request.geometry, request.from.scanMode));
        if (!parsed.Ok()) {
            return {kExitNoGlyph, InputName(request.text) + ": " + parsed.error};
        }
        if (const Failure f = SelectTables(parsed.tables, request.record, selected); f.Failed()) {
            return f;
        }
    }

    // Everything that can fail is done before the output is opened, so that its reader gets
    // either the whole report or nothing; the report then goes out as it is made.
    int appArgc = 1;
    char* appArgv[] = {programName, nullptr};
    std::optional<QGuiApplication> guiApp;
    Identification identification;
    if (request.kind == ReadBackKind::kIdentify) {
        // The ASCII glyphs are drawn on the canvas, which needs a GUI application on the
        // tools' drawing platform; it sees none of the user's arguments.
        platform::ChooseDrawingPlatform();
        guiApp.emplace(appArgc, appArgv);
        // The window's name, so that the library is looked for in the window's data folders.
        QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
        if (const Failure f = PrepareIdentify(request, plan, identification); f.Failed()) {
            return f;
        }
    } else if (request.kind == ReadBackKind::kRewrite) {
        if (const Failure f = CheckKeysForIndex(selected, request.table.writer.index); f.Failed()) {
            return f;
        }
        const GlyphSequence decoded = DecodedGlyphs(selected, request.from, request.geometry);
        if (const Failure f = CheckRewritten(request, decoded); f.Failed()) {
            return f;
        }
        return WriteTables(decoded, request.table.writer, plan, nullptr);
    }

    OutputStream stream(plan);
    std::string error;
    if (!stream.Open(error)) {
        return {kExitFile, error};
    }
    StreamSink out(stream);
    if (request.kind == ReadBackKind::kIdentify) {
        Identify(identification, selected, out);
    } else {
        WritePictures(selected, request.from, request.geometry, out);
    }
    if (!stream.Commit(error)) {
        return {kExitFile, error};
    }
    return {};
}

}  // namespace kestrova
