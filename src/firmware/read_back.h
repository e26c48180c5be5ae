#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/failure.h"
#include "firmware/table_writer.h"
#include "firmware/text_input.h"
#include "firmware/write_tables.h"
#include "glyph/dot_matrix.h"
#include "platform/output_target.h"
#include "table/layout_ranking.h"
#include "table/table_layout.h"
#include "table/table_parser.h"

namespace kestrova {

// Reading tables back: --identify and --decode.

// What a run does with the tables it reads: finds the layout and the character of each
// (--identify), shows each as a picture in a layout that is given (--decode), or writes them
// again as a conversion with the same options writes a table (--decode with --format).
enum class ReadBackKind { kIdentify, kPictures, kRewrite };

struct ReadBackRequest {
    ReadBackKind kind = ReadBackKind::kPictures;
    TextSource text;                       // where the tables are read from
    std::optional<std::string> character;  // the character the tables are known to be, UTF-8
    std::optional<std::size_t> record;     // the one table to read, counted from 1
    TableLayout from;                      // the layout of the tables, for kPictures, kRewrite
    // The size of the tables' glyphs; none: the size that reads the text (RunReadBack)
    std::optional<GlyphGeometry> geometry;
    TableRequest table;                          // the library and style of the glyphs; the writer
                                                 // options of kRewrite
    std::string outputName = "standard output";  // "the output NAME", for the messages
};

// A table of the text with its number there, counted from 1.
struct NumberedTable {
    std::size_t number = 0;
    ParsedTable table;
};

// The picture of a glyph: a line for each row, of "#" (lit) and "." (unlit) for each dot,
// each ending in "\n"; 16 lines of 16 at 16 x 16.
//
//   ###..........###   row 0 of a 16 x 16 glyph whose first three and last three dots are lit
std::string PictureText(const DotMatrix& dots);

// A layout as the report names it, with the names the --from- options take, the scan mode's
// caption that of the glyphs' size:
//   mode 5 "竖排分离", lsb 低位在前, lit1 亮点为 1, preset ssd1306
//   mode 1 "rows-reversed", msb 高位在前, lit1 亮点为 1          (at 24 x 24)
std::string LayoutText(const TableLayout& layout, const GlyphGeometry& geometry = kGlyph);

// "table 2, line 5, label hz, key D6D0": which table of the text a report is about.
std::string TableHeading(const NumberedTable& table);

// The character of a glyph code (GB2312 lead * 256 + trail, or a single byte) as an entry
// with no dots: "中" for D6D0, "A" for 41; an empty character for a code that names none.
GlyphEntry EntryOfCode(std::uint16_t code);

// The report of one table's ranking: a heading, one line per interpretation, best first
// (the first three marked "*"), and the best picture. `known` is the --char character's
// entry when one was given; it names the interpretations unless the whole set was searched.
// At another size than 16 x 16 each line names it after the character:
//   *  1.   0 dots  "中" GB2312 D6D0  24 x 24  mode 0 "rows", msb 高位在前, lit1 亮点为 1
void WriteIdentification(const NumberedTable& table, const LayoutRanking& ranking,
                         const GlyphEntry* known, TextSink& sink,
                         const GlyphGeometry& geometry = kGlyph);

// The tables of the text, or only the one --record picks; a number beyond the last is an
// error.
Failure SelectTables(const std::vector<ParsedTable>& tables, std::optional<std::size_t> record,
                     std::vector<NumberedTable>& selected);

// A run of --identify or --decode, once the output is planned and known not to be the input
// file: reads the tables of the request's geometry (--decode: of TableBytes in the layout's
// scan mode; --identify: by rows or by columns, as ParseTables of a geometry reads them) and
// makes every check (the library, --char, the format's options),
// then opens the output and writes each table's report or glyph as it is made, so that a
// failed check leaves the output untouched. `programName` is the GUI application's, which
// drawing the ASCII candidates of kIdentify needs.
Failure RunReadBack(const ReadBackRequest& request, const OutputPlan& plan, char* programName);

}  // namespace kestrova
