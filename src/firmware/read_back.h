#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glyph/dot_matrix.h"
#include "options.h"
#include "platform/output_target.h"
#include "table/layout_ranking.h"
#include "table/table_layout.h"
#include "table/table_parser.h"
#include "table_writer.h"
#include "text_input.h"

namespace kestrova {

// Reading tables back: --identify and --decode.

// A table of the text with its number there, counted from 1.
struct NumberedTable {
    std::size_t number = 0;
    ParsedTable table;
};

// The picture of 256 dots: 16 lines of "#" (lit) and "." (unlit), each ending in "\n".
//
//   ###......... ###   row 0 of a glyph whose first three and last three dots are lit
std::string PictureText(const DotMatrix& dots);

// A layout as the report names it, with the names the --from- options take:
//   mode 5 "竖排分离", lsb 低位在前, lit1 亮点为 1, preset ssd1306
std::string LayoutText(const TableLayout& layout);

// "table 2, line 5, label hz, key D6D0": which table of the text a report is about.
std::string TableHeading(const NumberedTable& table);

// The character of a glyph code (GB2312 lead * 256 + trail, or a single byte) as an entry
// with no dots: "中" for D6D0, "A" for 41; an empty character for a code that names none.
GlyphEntry EntryOfCode(std::uint16_t code);

// The report of one table's ranking: a heading, one line per interpretation, best first
// (the first three marked "*"), and the best picture. `known` is the --char character's
// entry when one was given; it names the interpretations unless the whole set was searched.
void WriteIdentification(const NumberedTable& table, const LayoutRanking& ranking,
                         const GlyphEntry* known, TextSink& sink);

// The tables of the text, or only the one --record picks; a number beyond the last is an
// error.
Failure SelectTables(const std::vector<ParsedTable>& tables, std::optional<std::size_t> record,
                     std::vector<NumberedTable>& selected);

// A run of --identify or --decode, once the output is planned and known not to be the input
// file: reads the tables and makes every check (the library, --char, the format's options),
// then opens the output and writes each table's report or glyph as it is made, so that a
// failed check leaves the output untouched.
Failure RunReadBack(const TableOptions& options, const OutputPlan& plan, char* programName);

}  // namespace kestrova
