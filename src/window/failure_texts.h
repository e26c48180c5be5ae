#pragma once

#include <QString>

#include "firmware/failure.h"
#include "glyph/library_format.h"
#include "table/table_parser.h"

namespace kestrova {

// The window's words for what the pipeline and the table parser report, in Chinese: the code
// of a failure worded with its values, where kestrova-table prints the English message beside
// it. What the system says (after 错误描述) stays as the system words it, and a file's name as
// the tools show it.
//
//   kTextNotEncoded, "a.txt", UTF-8, at 2  ->  "文件 a.txt 的内容不是 UTF-8 编码（第 2
//   字节处出错）" kValueCount, line 1, 31 of 32           ->  "第 1 行：31 个数值；一个字模有 32
//   个"
QString WindowText(const Failure& failure);
QString WindowText(const TableError& error);
// Why a library file did not open (any status but kOpened).
QString WindowText(const LibraryFile& library);
// What an opened library file holds, as the 文件 menu and the About box name it:
// "24 × 24 点阵（HZK24S，按列，自 B0A1 起）", "8 × 16 点阵（ASC16，256 个记录，自 00 起）".
QString LibraryText(const LibraryFile& library);

}  // namespace kestrova
