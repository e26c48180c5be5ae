/*
 * Words failures, table errors and library file results in Chinese for the window to show. Each
 * WindowText overload switches on a code or status and fills a sentence with the values that came
 * with it. Small helpers build the parts that recur: a character with its code point, a position,
 * a line range, the system's own description. LibraryText instead describes the contents of a
 * library file whose form is known. The functions keep no state; a table or library result with
 * nothing to report gives an empty string.
 */
#include "window/failure_texts.h"

#include <QStringList>

#include "glyph/hex_text.h"
#include "window/texts.h"

namespace kestrova {

namespace {

QString Std(const std::string& text) {
    return QString::fromStdString(text);
}

QString Number(std::size_t value) {
    return QString::number(static_cast<qulonglong>(value));
}

// "“中”（U+4E2D）": a character that is drawn, with its code point; one that is not drawn
// (a control or invisible character) by its code point alone.
QString CharacterText(char32_t code, bool shown) {
    const QString point = Std(CodePointNotation(code));
    if (!shown) {
        return point;
    }
    // fromUcs4 turns a code point above U+FFFF into a surrogate pair, so the character stays
    // whole. The closing full-width bracket is the mark by which Then knows a subject that needs
    // no space after it.
    return U("“") + QString::fromUcs4(&code, 1) + U("”（") + point + U("）");
}

// "第 3 个字符 U+200B" where the position is known, else "字符 U+200B"; "第 1 个字符“ก”（U+0E01）".
QString PositionText(const FailureValues& values, bool shown) {
    const QString character = CharacterText(values.character, shown);
    // A position of 0 means that none is known, so known positions count from 1: 3 gives "第 3
    // 个字符", 0 gives just "字符".
    const QString lead =
        values.position == 0 ? U("字符") : U("第 %1 个字符").arg(Number(values.position));
    return shown ? lead + character : lead + u' ' + character;
}

// A character's description and what is said of it: a space between them only after a code
// point ("第 2 个字符 U+0009 是控制字符", "“ő”（U+0151）不在代码页 936 中").
QString Then(const QString& subject, const QString& rest) {
    // The test looks at the last character, so the subject must come as CharacterText or
    // PositionText built it, with nothing appended.
    return subject.endsWith(u'）') ? subject + rest : subject + u' ' + rest;
}

QString SystemText(const std::string& system) {
    return U("错误描述：") + Std(system);
}

QString LineText(const TableError& error) {
    if (error.lastLine != 0 && error.lastLine != error.line) {
        return U("第 %1–%2 行：").arg(error.line).arg(error.lastLine);
    }
    return U("第 %1 行：").arg(error.line);
}

}  // namespace

// The code alone picks the sentence, and the sentence decides which values are read, so whoever
// reports a code has to fill those. A code that leaves the switch without returning is shown by
// the failure's own message, so the user still gets a reason.
QString WindowText(const Failure& failure) {
    const FailureValues& v = failure.values;
    // What the name holds depends on the code: a text file, a font, a library file, the paths
    // searched or the file to write.
    const QString name = Std(v.name);
    switch (failure.code) {
        case FailureCode::kUnnamed:
            break;
        case FailureCode::kNoCharacters:
            return U("没有要转换的字符：请输入文字。");
        case FailureCode::kTextNotEncoded:
            // Both values go into one arg call. In chained calls the second would also search the
            // inserted file name, so a file called "a%2.txt" would have the encoding put into its
            // name. The byte clause is left out when there is no offset.
            return U("文件 %1 的内容不是 %2 编码").arg(name, Std(v.encoding)) +
                   (v.offset ? U("（第 %1 字节处出错）").arg(Number(*v.offset)) : QString());
        case FailureCode::kCannotDecode:
            return U("本系统无法解码 %1").arg(Std(v.encoding));
        case FailureCode::kCannotRead:
            return U("无法读取 %1，").arg(name) + SystemText(v.system);
        case FailureCode::kTextTooLarge:
            // The shift by 20 divides by 1,048,576 and drops the remainder: a limit of 16,777,216
            // bytes reads as 16 MiB, with the exact count after it.
            return U("文件 %1 大于 %2 MiB（%3 字节），超过一次转换的上限")
                .arg(name, QString::number(v.limit >> 20),
                     Std(GroupedDigits(static_cast<std::int64_t>(v.limit))));
        case FailureCode::kNonCharacter:
            // This case and the four after it pass false, because the character has no form that
            // could be read between quotes; the code point alone identifies it.
            return Then(PositionText(v, false), U("是非字符码位，不能画出"));
        case FailureCode::kControlCharacter:
            return Then(PositionText(v, false), U("是控制字符，不能画出"));
        case FailureCode::kLoneSurrogate:
            return Then(PositionText(v, false), U("是孤立的代理码位，不是字符"));
        case FailureCode::kInvisibleCharacter:
            return Then(PositionText(v, false), U("是不可见字符，不能画出"));
        case FailureCode::kUnassignedCodePoint:
            return Then(PositionText(v, false), U("是未分配的码位，不是字符"));
        case FailureCode::kNoFontGlyph:
            return Then(PositionText(v, true),
                        U("没有字形：字体 %1 及代替它的字体中都没有这个字").arg(name));
        case FailureCode::kNoOutline:
            return Then(PositionText(v, true),
                        U("没有字形：字体 %1 中没有这个字，代替它的 %2 没有可画的轮廓")
                            .arg(name, Std(v.other)));
        case FailureCode::kRenderingFont:
            return U("无法为 %1 建立画字的字体").arg(CharacterText(v.character, true));
        case FailureCode::kLibraryNotFound:
            // The name here is the text of the searched paths, so it ends the sentence instead of
            // standing inside it.
            return Then(CharacterText(v.character, true),
                        U("没有字形：未能找到汉字库，查找过的路径：") + name);
        case FailureCode::kLibraryUnreadable:
            return Then(CharacterText(v.character, true),
                        U("没有字形：未能读出汉字库 %1，").arg(name) + SystemText(v.system));
        case FailureCode::kLibraryShort:
            return Then(CharacterText(v.character, true),
                        U("没有字形：汉字库 %1 不完整，没有它的字模").arg(name));
        case FailureCode::kNoGb2312Key:
            return Then(CharacterText(v.character, true),
                        U("不在代码页 936 中，没有 GB2312 编码：请选索引“Unicode 码位”或“无”。"));
        case FailureCode::kCannotWrite:
            return U("无法写入 %1，").arg(name) + SystemText(v.system);
        case FailureCode::kWriteLinkLoop:
            return U("无法写入 %1：链接形成了循环").arg(name);
        case FailureCode::kDanglingLink:
            return U("无法写入 %1：链接 %2 指向的文件不存在").arg(name, Std(v.other));
        case FailureCode::kWriteFolder:
            return U("无法写入 %1：这是一个文件夹").arg(name);
        case FailureCode::kNoFifoReader:
            return U("无法写入 %1：没有程序在读这个 FIFO").arg(name);
    }
    // A failure that the window's steps do not meet: the tools' own words.
    return Std(failure.message);
}

// Errors at a place in the text begin with LineText. kNoValues and kTextTooLarge concern the text
// as a whole and give no line.
QString WindowText(const TableError& error) {
    switch (error.code) {
        case TableErrorCode::kNone:
            return {};
        case TableErrorCode::kValueCount:
            return LineText(error) + U("%1 个数值；一个字模有 %2 个")
                                         .arg(Number(error.count), Number(error.expected));
        case TableErrorCode::kRecordValueCount:
            return LineText(error) +
                   U("%1 个数值；一条带键的记录有 %2 字节的键和 %3 个数值")
                       .arg(Number(error.count), Number(error.keySize), Number(error.expected));
        case TableErrorCode::kCountDisagrees:
            // In this error count is the number written in the text and expected the number of
            // records found after it: 3 and 2 give "记录数写的是 3，后面却有 2 条带键的记录".
            return LineText(error) + U("记录数写的是 %1，后面却有 %2 条带键的记录")
                                         .arg(Number(error.count), Number(error.expected));
        case TableErrorCode::kNoValues:
            return U("文字中没有数值；一个字模有 %1 个").arg(Number(error.expected));
        case TableErrorCode::kCommentNotClosed:
            return LineText(error) + U("“/*”没有结束");
        case TableErrorCode::kBraceWithoutOpen:
            return LineText(error) + U("“}”前面没有“{”");
        case TableErrorCode::kNotANumber:
            return LineText(error) + U("“%1”不是数").arg(Std(error.word));
        case TableErrorCode::kBareHex:
            return LineText(error) +
                   U("“%1”不是数（十六进制数写作 0E0H 或 0xE0）").arg(Std(error.word));
        case TableErrorCode::kMoreThanAByte:
            return LineText(error) + U("%1 超出一个字节的范围").arg(Std(error.word));
        case TableErrorCode::kMoreThanAWord:
            return LineText(error) + U("%1 超出两个字节的范围").arg(Std(error.word));
        case TableErrorCode::kBraceNotClosed:
            return LineText(error) + U("“{”没有结束");
        case TableErrorCode::kSemicolonInBraces:
            return LineText(error) + U("大括号中有“;”，缺少“}”");
        case TableErrorCode::kTextTooLarge:
            // The byte limit comes from the error, but "8 MiB" is part of the sentence, so a
            // change of the parser's limit has to be made in these words too.
            return U("文字有 %1 字节；字模文字最多 %2 字节（8 MiB）")
                .arg(Std(GroupedDigits(static_cast<std::int64_t>(error.count))),
                     Std(GroupedDigits(static_cast<std::int64_t>(error.expected))));
    }
    return {};
}

// The values read depend on the status: the system's description for a failed read, the matches
// for an ambiguous size, the form for a failed probe. An opened file has no reason to give, hence
// the empty string.
QString WindowText(const LibraryFile& library) {
    const QString path = Std(library.path);
    const QString bytes = Std(GroupedDigits(library.size));
    // A form's name is taken by pointer and length, so it need not end in a null character.
    const auto name = [](const LibraryForm& form) {
        return QString::fromUtf8(form.name.data(), static_cast<qsizetype>(form.name.size()));
    };
    switch (library.status) {
        case LibraryFileStatus::kOpened:
            return {};
        case LibraryFileStatus::kNotRegular:
            return U("%1 不是普通文件").arg(path);
        case LibraryFileStatus::kReadFailed:
            return U("无法读取 %1，").arg(path) + SystemText(library.errorDescription);
        case LibraryFileStatus::kUnknownSize: {
            QStringList names;
            // The names are gathered from LibraryForms() each time, so a form added there appears
            // in this message without a change here.
            for (const LibraryForm& form : LibraryForms()) {
                names << name(form);
            }
            return U("%1 有 %2 字节，不是已知的任何一种字库（%3）的大小")
                .arg(path, bytes, names.join(U("、")));
        }
        case LibraryFileStatus::kAmbiguous: {
            QStringList names;
            for (const LibraryForm* form : library.matches) {
                names << name(*form);
            }
            return U("%1 有 %2 字节，%3 都是这个大小，文件名又看不出是哪一种")
                .arg(path, bytes, names.join(U(" 和 ")));
        }
        case LibraryFileStatus::kProbeFailed:
            // A library with this status must carry its form, because the name is read through
            // that pointer.
            return U("%1 的大小与 %2 相同，但其中用来检验的横线字形不是一条横线：它不是这种字库")
                .arg(path, name(*library.form));
    }
    return {};
}

QString LibraryText(const LibraryFile& library) {
    // Without a form there is nothing to describe, and the caller gets an empty string.
    if (library.form == nullptr) {
        return {};
    }
    const LibraryForm& form = *library.form;
    const QString name =
        QString::fromUtf8(form.name.data(), static_cast<qsizetype>(form.name.size()));
    QString holds;
    if (form.codes == LibraryCodes::kAscii) {
        // An ASCII library is described by its record count and first code in two hex digits: 256
        // records from code 0 end in "自 00 起".
        holds = U("%1 个记录，自 %2 起")
                    .arg(Std(GroupedDigits(library.records)),
                         Std(Hex(static_cast<std::uint64_t>(library.firstCode), 2)));
    } else {
        const QString order = form.order == RecordOrder::kColumns ? U("按列") : U("按行");
        // The first record's position: zone firstZone, position 1.
        const QString first =
            Std(Hex(static_cast<std::uint64_t>((0xA0 + form.firstZone) * 0x100 + 0xA1), 4));
        // A library that starts at zone 1 and stops before zone 94 is described by its zones, such
        // as "第 1 至 87 区". In the other cases the first code says more: zone 16 gives (0xA0 + 16)
        // * 0x100 + 0xA1 = 0xB0A1, so "自 B0A1 起".
        holds = form.lastZone < 94 && form.firstZone == 1
                    ? order + U("，第 1 至 %1 区").arg(form.lastZone)
                    : order + U("，自 %1 起").arg(first);
    }
    return U("%1 × %2 点阵（%3，%4）")
        .arg(QString::number(form.geometry.width), QString::number(form.geometry.height), name,
             holds);
}

}  // namespace kestrova
