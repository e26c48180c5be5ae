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
#include "platform/library_folders.h"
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
    bool knownOnly = false;  // the set holds the known glyph alone (PrepareKnownOnly)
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

// 16 x 16 with --char of a library character: the known glyph, and a set of that glyph alone,
// which reads the tables in every layout without the library's whole set or the drawn ASCII
// glyphs. False when that does not serve (a drawn character, a library that is missing, short,
// unreadable or the output); the whole set's preparation then says what is wrong.
bool PrepareKnownOnly(const ReadBackRequest& request, const OutputPlan& plan,
                      Identification& identification) {
    const QString text = QString::fromStdString(*request.character);
    const std::vector<char32_t> code = {static_cast<char32_t>(text.toUcs4().value(0))};
    if (NeedsCanvas(code)) {
        return false;
    }
    const std::string library = LibraryToRead(request.table.glyphs);
    if (library.empty() || IsSameFile(plan, os::IdentityOfPath(library))) {
        return false;
    }
    LibraryLocation location;
    if (FindRunLibrary(request.table.glyphs, RealLibraryFiles(), location).Failed() ||
        !location.Complete()) {
        return false;
    }
    GlyphEntry known;
    if (LoadKnownGlyph(request, known).Failed()) {
        return false;
    }
    identification.known = known;
    identification.knownGlyph.dots = known.dots;
    identification.set.emplace(std::vector<CandidateGlyph>{identification.knownGlyph});
    identification.knownOnly = true;
    return true;
}

// Whether a ranking against the known glyph alone is the one the whole set gives: the glyph is
// within reach, and the first places hold no ties, which the whole set's prior would settle.
bool SettledWithoutSet(const LayoutRanking& ranking) {
    if (ranking.searchedWholeSet) {
        return false;
    }
    const auto& readings = ranking.interpretations;
    constexpr std::size_t kSettledPlaces = 3;
    for (std::size_t i = 0; i + 1 < readings.size() && i < kSettledPlaces; ++i) {
        if (readings[i].score == readings[i + 1].score) {
            return false;
        }
    }
    return true;
}

// The tables of one size as the text reads at it: the geometry, the library file its glyphs
// come from (none at 16 x 16, whose library is the run's HZK16.dat) and the tables.
struct SizeReading {
    GlyphGeometry geometry = kGlyph;
    std::optional<LibraryFile> library;
    std::vector<NumberedTable> tables;
};

// The sizes a table may be read at: every full-width size, then every half-width one.
std::vector<GlyphGeometry> ReadBackGeometries() {
    std::vector<GlyphGeometry> geometries;
    for (const int size : kGlyphSizes) {
        geometries.push_back(FullWidthGlyph(size));
    }
    for (const int size : kGlyphSizes) {
        geometries.push_back(HalfWidthGlyph(size));
    }
    return geometries;
}

bool IsHalfWidth(const GlyphGeometry& geometry) {
    return geometry.width != geometry.height;
}

// The library of a size other than 16 x 16: the first entry of the request that is a library
// file of that geometry, or the first folder whose HZK<N>.dat (full-width) or ASC<N>.dat
// (half-width) opens as a file of that geometry. The folders are the window's when the request
// names none.
std::optional<LibraryFile> SizeLibrary(const GlyphRequest& glyphs, const GlyphGeometry& geometry) {
    std::vector<std::string> entries = glyphs.libraryFolders;
    if (entries.empty()) {
        for (const QString& folder : platform::LibraryFolders()) {
            entries.push_back(folder.toStdString());
        }
    }
    const bool half = IsHalfWidth(geometry);
    const std::string name =
        std::string(half ? "ASC" : "HZK") + std::to_string(geometry.height) + ".dat";
    const LibraryFiles& files = RealLibraryFiles();
    for (const std::string& entry : entries) {
        const bool file = files.RegularFileSize(entry).has_value();
        std::string path = entry;
        if (!file) {
            path += (path.empty() || path.back() == '/' || path.back() == '\\') ? "" : "/";
            path += name;
        }
        LibraryFile library = OpenLibraryFile(path, files, file ? glyphs.libraryForm : nullptr);
        if (library.Opened() && library.form->geometry == geometry &&
            (library.form->codes == LibraryCodes::kAscii) == half) {
            return library;
        }
    }
    return std::nullopt;
}

// The text's tables at every size that reads them, for --identify. A text that reads as tables
// of 16 x 16 glyphs is read at that size alone, as it always was; otherwise at each other
// size whose library is found, by rows and by columns where those give two counts. None
// reads: the 16 x 16 reading's message. `geometry`, when given, is the one size read.
Failure ReadIdentifyTables(const ReadBackRequest& request, const std::string& utf8,
                           std::vector<SizeReading>& readings) {
    readings.clear();
    std::optional<TableParseResult> first;
    if (!request.geometry || *request.geometry == kGlyph) {
        first = ParseTables(utf8, kGlyph);
        if (first->Ok() || request.geometry) {
            if (!first->Ok()) {
                return {kExitNoGlyph, InputName(request.text) + ": " + first->error};
            }
            SizeReading reading;
            if (const Failure f = SelectTables(first->tables, request.record, reading.tables);
                f.Failed()) {
                return f;
            }
            readings.push_back(std::move(reading));
            return {};
        }
    }
    std::optional<Failure> selectFailure;
    for (const GlyphGeometry& geometry : ReadBackGeometries()) {
        if (geometry == kGlyph || (request.geometry && *request.geometry != geometry)) {
            continue;
        }
        std::optional<LibraryFile> library = SizeLibrary(request.table.glyphs, geometry);
        if (!library) {
            if (request.geometry) {
                return {kExitNoGlyph, "--identify compares the tables with the glyph library of " +
                                          GeometryText(geometry) + " glyphs (" +
                                          (IsHalfWidth(geometry) ? "ASC" : "HZK") +
                                          std::to_string(geometry.height) +
                                          ".dat), which was not found; give --library a "
                                          "folder that holds it or a file of that form"};
            }
            continue;
        }
        std::vector<int> counts = {TableBytes(geometry, ScanMode::kModeABCD)};
        if (const int byColumns = TableBytes(geometry, ScanMode::kModeColumns);
            byColumns != counts.front()) {
            counts.push_back(byColumns);
        }
        for (const int count : counts) {
            TableParseResult parsed = ParseTables(utf8, count);
            if (!parsed.Ok()) {
                if (!first) {
                    first = std::move(parsed);
                }
                continue;
            }
            SizeReading reading{geometry, library, {}};
            if (const Failure f = SelectTables(parsed.tables, request.record, reading.tables);
                f.Failed()) {
                selectFailure = selectFailure.value_or(f);
                continue;
            }
            readings.push_back(std::move(reading));
        }
    }
    if (readings.empty()) {
        if (selectFailure) {
            return *selectFailure;
        }
        return {kExitNoGlyph, InputName(request.text) + ": " + first->error};
    }
    return {};
}

// The glyphs of a size other than 16 x 16, and the --char glyph among them: the library's
// record of that character. A character the library does not hold has no glyph at the size,
// which no layout comes within reach of, so the whole set is searched.
Failure PrepareSizeIdentify(const ReadBackRequest& request, const OutputPlan& plan,
                            const SizeReading& reading, Identification& identification) {
    const LibraryFile& library = *reading.library;
    if (IsSameFile(plan, os::IdentityOfPath(library.path))) {
        return {kExitFile, request.outputName + " is the glyph library " + ShownName(library.path) +
                               " that the run reads; give another output"};
    }
    std::vector<CandidateGlyph> glyphs;
    if (const LibraryFiles::ReadResult read = ReadFormGlyphs(library, RealLibraryFiles(), glyphs);
        !read.ok) {
        return {kExitNoGlyph, "--identify compares the tables with the glyph library, but " +
                                  library.path + " cannot be read: " + read.description +
                                  " (error " + std::to_string(read.errorNumber) + ")"};
    }
    if (request.character) {
        GlyphEntry& known = identification.known.emplace();
        known.character = QString::fromStdString(*request.character);
        known.cp936 = FirstCharacterBytes(known.character);
        const std::uint16_t code =
            OutsideCodePage(known.character) ? 0 : CandidateCode(known.cp936);
        const auto it = std::find_if(glyphs.begin(), glyphs.end(),
                                     [code](const CandidateGlyph& g) { return g.code == code; });
        if (code != 0 && it != glyphs.end()) {
            identification.knownGlyph = *it;
            known.dots = it->dots;
        }
    }
    identification.set.emplace(std::move(glyphs));
    return {};
}

LayoutRanking RankTable(const Identification& identification, const NumberedTable& table) {
    return identification.known
               ? RankLayouts(table.table.bytes, *identification.set, identification.knownGlyph)
               : RankLayouts(table.table.bytes, *identification.set);
}

// How well a size's tables read: the mean of each table's best reading's differing dots as a
// share of the glyph's dots; lower is better.
double ReadingScore(const Identification& identification, const SizeReading& reading) {
    double total = 0;
    for (const NumberedTable& table : reading.tables) {
        const LayoutRanking ranking = RankTable(identification, table);
        total += ranking.interpretations.empty()
                     ? 1.0
                     : static_cast<double>(ranking.interpretations.front().distance) /
                           reading.geometry.Dots();
    }
    return total / static_cast<double>(reading.tables.size());
}

// Each table's report, written as it is ranked.
void Identify(const Identification& identification, const std::vector<NumberedTable>& tables,
              const GlyphGeometry& geometry, TextSink& sink) {
    const std::optional<GlyphEntry>& known = identification.known;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            sink.Put("\n");
        }
        WriteIdentification(tables[i], RankTable(identification, tables[i]),
                            known ? &*known : nullptr, sink, geometry);
    }
}

// The tables of --decode: at the size given, or at 16 x 16 when the text reads so, as it
// always was; otherwise at the size whose tables in the scan mode of --from-mode read the text
// (the largest table where several do: a group of 72 values is one 24 x 24 table rather than
// three of 12 x 12). None reads: the 16 x 16 reading's message.
Failure ReadDecodeTables(const ReadBackRequest& request, const std::string& utf8,
                         GlyphGeometry& geometry, std::vector<NumberedTable>& selected) {
    const ScanMode mode = request.from.scanMode;
    geometry = request.geometry.value_or(kGlyph);
    TableParseResult parsed = ParseTables(utf8, TableBytes(geometry, mode));
    if (!parsed.Ok() && !request.geometry) {
        int best = 0;
        for (const GlyphGeometry& other : ReadBackGeometries()) {
            const int count = TableBytes(other, mode);
            if (other == kGlyph || count <= best) {
                continue;
            }
            TableParseResult at = ParseTables(utf8, count);
            if (at.Ok()) {
                best = count;
                geometry = other;
                parsed = std::move(at);
            }
        }
    }
    if (!parsed.Ok()) {
        return {kExitNoGlyph, InputName(request.text) + ": " + parsed.error};
    }
    return SelectTables(parsed.tables, request.record, selected);
}

}  // namespace

std::string PictureText(const DotMatrix& dots) {
    return dots.ToArt();
}

std::string LayoutText(const TableLayout& layout, const GlyphGeometry& geometry) {
    std::string text = "mode " + std::to_string(ScanModeIndex(layout.scanMode)) + " \"" +
                       ScanModeCaption(layout.scanMode, geometry) + "\", " +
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
                         const GlyphEntry* known, TextSink& sink, const GlyphGeometry& geometry) {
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
        if (geometry != kGlyph) {
            line += "  " + GeometryText(geometry);
        }
        for (std::size_t l = 0; l < reading.layouts.size(); ++l) {
            line += (l == 0 ? "  " : "; ") + LayoutText(reading.layouts[l], geometry);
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
    std::string utf8;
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
        utf8 = text.toStdString();
    }

    // Everything that can fail is done before the output is opened, so that its reader gets
    // either the whole report or nothing; the report then goes out as it is made.
    GlyphGeometry geometry = kGlyph;
    std::vector<NumberedTable> selected;
    if (request.kind != ReadBackKind::kIdentify) {
        if (const Failure f = ReadDecodeTables(request, utf8, geometry, selected); f.Failed()) {
            return f;
        }
        utf8.clear();
        if (request.kind == ReadBackKind::kRewrite) {
            if (const Failure f = CheckKeysForIndex(selected, request.table.writer.index);
                f.Failed()) {
                return f;
            }
            const GlyphSequence decoded = DecodedGlyphs(selected, request.from, geometry);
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
        WritePictures(selected, request.from, geometry, out);
        if (!stream.Commit(error)) {
            return {kExitFile, error};
        }
        return {};
    }

    std::vector<SizeReading> readings;
    if (const Failure f = ReadIdentifyTables(request, utf8, readings); f.Failed()) {
        return f;
    }
    utf8.clear();
    // The ASCII glyphs of the 16 x 16 set are drawn on the canvas, which needs a GUI
    // application on the tools' drawing platform; the other sizes and a --char of the library
    // need only the data folders. The application sees none of the user's arguments.
    int appArgc = 1;
    char* appArgv[] = {programName, nullptr};
    std::optional<QCoreApplication> coreApp;
    std::optional<QGuiApplication> guiApp;
    const auto useGui = [&] {
        if (!guiApp) {
            coreApp.reset();
            platform::ChooseDrawingPlatform();
            guiApp.emplace(appArgc, appArgv);
            // The window's name, so that the library is looked for in the window's data folders.
            QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
        }
    };
    const bool at16 = !readings.front().library;
    if (at16 && !request.character) {
        useGui();
    } else {
        coreApp.emplace(appArgc, appArgv);
        QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
    }

    // One size: its reports go out as they are ranked. Several: each size's tables are
    // ranked, and the size whose tables come closest to its glyphs is reported.
    std::vector<Identification> prepared(readings.size());
    for (std::size_t r = 0; r < readings.size(); ++r) {
        Failure f;
        if (readings[r].library) {
            f = PrepareSizeIdentify(request, plan, readings[r], prepared[r]);
        } else if (!request.character || !PrepareKnownOnly(request, plan, prepared[r])) {
            useGui();
            f = PrepareIdentify(request, plan, prepared[r]);
        }
        if (f.Failed()) {
            return f;
        }
    }
    // With the known glyph alone, the tables whose ranking the whole set would change (none
    // within reach, or ties the prior settles) are ranked against the whole set, made once.
    std::vector<bool> againstWholeSet;
    Identification whole;
    if (prepared.front().knownOnly) {
        for (const NumberedTable& table : readings.front().tables) {
            againstWholeSet.push_back(!SettledWithoutSet(RankTable(prepared.front(), table)));
        }
        if (std::find(againstWholeSet.begin(), againstWholeSet.end(), true) !=
            againstWholeSet.end()) {
            useGui();
            if (const Failure f = PrepareIdentify(request, plan, whole); f.Failed()) {
                return f;
            }
        }
    }
    // Several sizes: the one whose tables come closest to its glyphs, the larger tables on a
    // tie. Only the scores are kept; the chosen size's tables are ranked again as they are
    // reported, so that a long text's rankings are never all held at once.
    std::size_t chosen = 0;
    if (readings.size() > 1) {
        std::vector<std::size_t> order(readings.size());
        for (std::size_t r = 0; r < order.size(); ++r) {
            order[r] = r;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return readings[a].tables.front().table.bytes.size() >
                   readings[b].tables.front().table.bytes.size();
        });
        double bestScore = 2.0;
        for (const std::size_t r : order) {
            const double score = ReadingScore(prepared[r], readings[r]);
            if (score < bestScore) {
                bestScore = score;
                chosen = r;
            }
        }
    }

    OutputStream stream(plan);
    std::string error;
    if (!stream.Open(error)) {
        return {kExitFile, error};
    }
    StreamSink out(stream);
    const SizeReading& reading = readings[chosen];
    if (!againstWholeSet.empty()) {
        const std::optional<GlyphEntry>& known = prepared.front().known;
        for (std::size_t i = 0; i < reading.tables.size(); ++i) {
            if (i > 0) {
                out.Put("\n");
            }
            WriteIdentification(
                reading.tables[i],
                RankTable(againstWholeSet[i] ? whole : prepared.front(), reading.tables[i]),
                &*known, out);
        }
    } else {
        Identify(prepared[chosen], reading.tables, reading.geometry, out);
    }
    if (!stream.Commit(error)) {
        return {kExitFile, error};
    }
    return {};
}

}  // namespace kestrova
