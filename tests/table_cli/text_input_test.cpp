// kestrova-table's text reading, character splitting and glyph loading, called as a library.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "firmware/glyph_set.h"
#include "firmware/text_input.h"
#include "platform/fonts.h"
#include "support/qt_support.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

// What reading the whole text at once gives: the text, what was dropped from its start, and
// its characters (or the failure of the reading or of the split), to hold the one-pass reader
// to.
Failure ReadWholeText(const TextSource& source, QString& text, TextReading& reading,
                      std::vector<char32_t>& characters) {
    // ReadText hands back the identity of the file it read, which none of the callers of this
    // helper look at. It stays here, while the text, the count of dropped characters and the split
    // characters go to the caller.
    std::optional<os::FileIdentity> identity;
    Failure f = ReadText(source, text, identity, kTextLimit, &reading);
    if (!f.Failed()) {
        // The split is told the position of the first character left in the text. With one byte
        // order mark dropped, dropped is 1 and counting starts at 2, so the A of a marked "AB" is
        // character 2, as it is in the source. A failed reading skips the split, so its own
        // failure is what comes back.
        f = SplitCharacters(text, characters, reading.dropped + 1);
    }
    return f;
}

// Each row is one text and the exact message its first undrawable character must give. Both sides
// of a range's edge are covered where it matters: U+FDD0 and U+FDEF are refused as non-characters,
// while U+FDCF and U+FDF0 beside them pass.
TEST(TextInput, UndrawableCodePointsAreNamedWithTheirPosition) {
    struct Case {
        const char* name;
        std::u32string text;
        std::string message;  // empty: the text is good
    };
    // The three endings are shared by the rows, which put only the position and the code point in
    // front. An ending says which class the code point was put in, so a change of class fails the
    // row even if the character is still refused.
    const std::string invisible = "has no glyph source: an invisible character is not drawn";
    const std::string nonCharacter = "has no glyph source: a non-character is not drawn";
    const std::string unassigned =
        "has no glyph source: an unassigned code point is not a character";
    // Some code points fit two classes, and the rows fix which one is named: U+FFF0 and U+E0200
    // are unassigned, yet are reported as invisible, so that class must be tested before the
    // unassigned one. In "\r\n\t" the tab is character 3, since both line break characters take a
    // position although neither is converted.
    const Case cases[] = {
        {"zero-width space", U"A\u200BB", "character 2 (U+200B) " + invisible},
        {"left-to-right mark", U"AB\u200E", "character 3 (U+200E) " + invisible},
        {"right-to-left override", U"\u202E", "character 1 (U+202E) " + invisible},
        {"byte order mark after the start", U"A\uFEFF", "character 2 (U+FEFF) " + invisible},
        {"line separator", U"\u2028", "character 1 (U+2028) " + invisible},
        {"paragraph separator", U"A\u2029", "character 2 (U+2029) " + invisible},
        {"variation selector 16", U"\u4E2D\uFE0F", "character 2 (U+FE0F) " + invisible},
        {"variation selector 17", U"\u4E2D\U000E0100", "character 2 (U+E0100) " + invisible},
        {"language tag", U"A\U000E0041", "character 2 (U+E0041) " + invisible},
        {"U+FDD0", U"\uFDD0", "character 1 (U+FDD0) " + nonCharacter},
        {"U+FDEF", U"\uFDEF", "character 1 (U+FDEF) " + nonCharacter},
        {"U+FFFE", U"\uFFFE", "character 1 (U+FFFE) " + nonCharacter},
        {"U+1FFFF", U"A\U0001FFFF", "character 2 (U+1FFFF) " + nonCharacter},
        {"U+10FFFE", U"\U0010FFFE", "character 1 (U+10FFFE) " + nonCharacter},
        {"a line break counts", U"\r\n\t",
         "character 3 (U+0009) has no glyph source: a "
         "control character is not drawn"},
        // Default-ignorable, though neither format characters nor variation selectors.
        {"Hangul choseong filler", U"\u115F", "character 1 (U+115F) " + invisible},
        {"Hangul jungseong filler", U"A\u1160", "character 2 (U+1160) " + invisible},
        {"Hangul filler", U"\u3164", "character 1 (U+3164) " + invisible},
        {"halfwidth Hangul filler", U"\uFFA0", "character 1 (U+FFA0) " + invisible},
        {"combining grapheme joiner", U"e\u034F", "character 2 (U+034F) " + invisible},
        {"reserved U+FFF0", U"\uFFF0", "character 1 (U+FFF0) " + invisible},
        {"Khmer inherent vowel", U"\u17B4", "character 1 (U+17B4) " + invisible},
        {"unassigned U+0378", U"A\u0378", "character 2 (U+0378) " + unassigned},
        {"unassigned in plane 2", U"\U0002FFFD", "character 1 (U+2FFFD) " + unassigned},
        {"unassigned in plane 14", U"\U000E0200", "character 1 (U+E0200) " + invisible},
        {"visible neighbours", U"\uFDCF\uFDF0\uFFFD\U0001F600\u00A0\u3000", ""},
        // Assigned in Unicode 15, after the Unicode of Qt 6.4; a private-use character.
        {"new and private characters", U"\U0001F6DC\U00031350\uE000\U0010FFFD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> characters;
        // In the QString a code point above U+FFFF is a pair of surrogates, but a position counts
        // code points: in "A" followed by U+1FFFF the fault is at character 2. No first position
        // is given here, so counting starts at 1.
        const Failure f = SplitCharacters(
            QString::fromUcs4(c.text.data(), static_cast<qsizetype>(c.text.size())), characters);
        EXPECT_EQ(f.message, c.message);
        // All three classes end with the same exit code; only the message tells them apart.
        EXPECT_EQ(f.exitCode, c.message.empty() ? kExitOk : kExitNoGlyph);
        if (c.message.empty()) {
            // The good texts hold no line breaks, which a split leaves out, so the result must
            // equal the input code point for code point, astral characters in one piece.
            EXPECT_EQ(characters, std::vector<char32_t>(c.text.begin(), c.text.end()));
        }
    }
}

TEST(TextInput, DecodingGivesTheTextOrWhereItIsMalformed) {
    // Enough good text before a fault that iconv's output buffer fills more than once.
    const QByteArray longUtf8 = QByteArray("\xE6\xB8\xA9").repeated(3000);
    // The repeated bytes make 9,000 bytes of UTF-8 and 6,000 of GB18030. The bad byte put after
    // them must be reported at exactly that offset, which fails if the offset is counted from the
    // start of a buffer instead of the text.
    const QByteArray longGb = QByteArray("\xCE\xC2").repeated(3000);
    struct Case {
        const char* name;
        QByteArray bytes;
        InputEncoding encoding;
        QString text;         // when it decodes
        std::string message;  // when it does not
        std::size_t dropped = 0;
    };
    // The byte in a message is where the malformed sequence starts, from 0, not the byte that
    // breaks it: in CE C2 CE 20 the first pair is good and the second starts at 2, though its
    // fault is the 20 at 3. In UTF-8 read as GB18030, E6 B8 passes as a pair and the A9 left alone
    // is at byte 2. The dropped count is in characters, so a mark of three or four bytes counts as
    // 1.
    const Case cases[] = {
        {"UTF-8", "A\xE6\xB8\xA9", InputEncoding::Utf8, QString::fromUtf8("A温"), ""},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF\xE6\xB8\xA9", InputEncoding::Utf8,
         QString::fromUtf8("温"), "", 1},
        // Only the first says what the encoding is; the second is a character of the text.
        {"UTF-8 with two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xE6\xB8\xA9",
         InputEncoding::Utf8, QChar(0xFEFF) + QString::fromUtf8("温"), "", 1},
        {"UTF-8, a byte order mark after the start", "A\xEF\xBB\xBF", InputEncoding::Utf8,
         QString::fromUtf8("A\uFEFF"), ""},
        {"GB18030, two and four bytes", "A\xCE\xC2\x81\x30\x81\x30\x81\x40", InputEncoding::Gb18030,
         QString::fromUtf8("A温\u0080丂"), ""},
        {"GB18030 with a byte order mark", "\x84\x31\x95\x33\xCE\xC2", InputEncoding::Gb18030,
         QString::fromUtf8("温"), "", 1},
        {"GB18030 with two byte order marks", "\x84\x31\x95\x33\x84\x31\x95\x33\xCE\xC2",
         InputEncoding::Gb18030, QChar(0xFEFF) + QString::fromUtf8("温"), "", 1},
        {"a stray continuation byte",
         "AB\x80",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 2)"},
        {"an overlong form",
         "\xC0\x80",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 0)"},
        {"a surrogate",
         "A\xED\xA0\x80",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 1)"},
        {"UTF-8 cut short",
         "A\xE6\xB8",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 1)"},
        {"UTF-8 far in",
         longUtf8 + "\xFF",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 9000)"},
        {"GB18030, a bad trail byte",
         "\xCE\xC2\xCE\x20",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 2)"},
        {"GB18030 cut short in four bytes",
         "A\x81\x30\x81",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 1)"},
        {"GB18030 far in",
         longGb + "\xFF",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 6000)"},
        {"UTF-8 read as GB18030",
         "\xE6\xB8\xA9",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results start with values that no row expects, so a DecodeText that left them alone
        // would show. A failure must empty the text and set dropped to 0, just as a success must
        // replace them.
        QString text = QStringLiteral("left over");
        std::size_t dropped = 9;
        const Failure f = DecodeText(c.bytes, c.encoding, true, "f.txt", text, &dropped);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.Failed(), !c.message.empty());
        // On a failure no part of the text decoded before the fault may be handed out, even where
        // 9,000 good bytes came first.
        EXPECT_EQ(text, c.message.empty() ? c.text : QString());
        EXPECT_EQ(dropped, c.dropped);
    }
}

// What a run reads, from a file, standard input or its arguments, up to the characters it
// converts: one byte order mark at the start is dropped, a second is refused, and a position
// counts from the start of the source, the dropped mark included. A file that is not UTF-8
// gets the hint of a GBK file; an argument, which no input encoding applies to, does not.
TEST(TextInput, PositionsCountFromTheStartOfTheSource) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bom = "\xEF\xBB\xBF";
    const std::string invisible = "has no glyph source: an invisible character is not drawn";
    const std::string hint = "; for GBK or GB18030 text give --input-encoding gb18030";
    struct Case {
        const char* name;
        std::string bytes;
        bool file;  // else a TEXT argument
        InputEncoding encoding;
        std::string message;
        std::size_t characters = 0;  // when the text is good
    };
    // With a mark, "A\r\n" and a zero-width space, the mark is character 1, A is 2, the two line
    // break characters are 3 and 4, and the fault is at 5; without the mark it is at 4. Byte
    // offsets include the mark too: its three bytes put the fault of the marked GBK file at byte
    // 3.
    const Case cases[] = {
        {"a byte order mark", bom + "AB", true, InputEncoding::Utf8, "", 2},
        {"two byte order marks", bom + bom + "A", true, InputEncoding::Utf8,
         "character 2 (U+FEFF) " + invisible},
        {"after a byte order mark and a line break", bom + "A\r\n\xE2\x80\x8B", true,
         InputEncoding::Utf8, "character 5 (U+200B) " + invisible},
        {"without a byte order mark", "A\r\n\xE2\x80\x8B", true, InputEncoding::Utf8,
         "character 4 (U+200B) " + invisible},
        {"GB18030, two byte order marks", "\x84\x31\x95\x33\x84\x31\x95\x33", true,
         InputEncoding::Gb18030, "character 2 (U+FEFF) " + invisible},
        {"an argument's byte order mark", bom + "A", false, InputEncoding::Utf8, "", 1},
        {"an argument's second byte order mark", bom + bom + "A", false, InputEncoding::Utf8,
         "character 2 (U+FEFF) " + invisible},
        {"a GBK file", "A\xD6\xD0", true, InputEncoding::Utf8,
         "the text of FILE is not UTF-8 (at byte 1)" + hint},
        {"a GBK file after a byte order mark", bom + "\xD6\xD0", true, InputEncoding::Utf8,
         "the text of FILE is not UTF-8 (at byte 3)" + hint},
        {"an argument that is not UTF-8", "A\xD6\xD0", false, InputEncoding::Utf8,
         "the text of TEXT is not UTF-8 (at byte 1)"},
        {"not GB18030", "\xD6\xD0\xFF", true, InputEncoding::Gb18030,
         "the text of FILE is not GB18030 (at byte 2)"},
    };
    // One file serves all rows. It is truncated each time, or the end of a longer text would stay
    // behind a shorter one.
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSource options;
        if (c.file) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
            // Closing writes out what QFile still buffers; the reader opens the file by its path
            // and would otherwise find it empty or cut short.
            file.close();
            options.inputFile = path.toStdString();
            options.inputEncoding = c.encoding;
        } else {
            // The row's encoding is not passed on for an argument, and a fault in an argument
            // names TEXT instead of a path.
            options.texts = {c.bytes};
        }
        QString text;
        TextReading reading;
        std::vector<char32_t> characters;
        const Failure f = ReadWholeText(options, text, reading, characters);
        std::string message = c.message;
        // The path of the temporary folder is known only at run time, so the table writes FILE in
        // its place. Messages about arguments hold no FILE and stay as they are.
        if (const std::size_t at = message.find("FILE"); at != std::string::npos) {
            message.replace(at, 4, path.toStdString());
        }
        EXPECT_EQ(f.message, message);
        if (!f.Failed()) {
            EXPECT_EQ(characters.size(), c.characters);
        }
    }
}

// The position of a character found again from its index, as SplitCharacters counts it.
TEST(TextInput, CharacterPositionCountsLineBreaksAndTheFirstPosition) {
    // With counting from 1 the positions are A 1, CR 2, LF 3, B 4, LF 5, 中 6, the emoji 7 and C 8.
    // The emoji is two UTF-16 units in the QString but takes one position.
    const QString text = QString::fromUtf8("A\r\nB\n中\U0001F600C");
    struct Case {
        std::size_t first;
        std::size_t index;
        std::size_t position;
    };
    // An index counts only the converted characters, so the line breaks have positions but no
    // index: index 1 is B at position 4, and index 4 is C at 8. A first position of 2, as after a
    // dropped mark, moves each result up by one, C to 9.
    const Case cases[] = {{1, 0, 1}, {1, 1, 4}, {1, 2, 6}, {1, 3, 7},
                          {1, 4, 8}, {2, 0, 2}, {2, 4, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterPosition(text, c.first, c.index), c.position)
            << "first " << c.first << ", index " << c.index;
    }
}

TEST(TextInput, TextOverTheLimitIsRefusedAtItsSource) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("text.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200000, 'a'));
    file.close();
    TextSource options;
    options.inputFile = path.toStdString();
    // One limit lies a single byte below the file's 200,000 bytes, the other far below, so that
    // both a close miss and a file several times too large are refused.
    for (const std::size_t limit : {std::size_t{199999}, std::size_t{65536}}) {
        QString text;
        std::optional<os::FileIdentity> source;
        const Failure f = ReadText(options, text, source, limit);
        EXPECT_EQ(f.exitCode, kExitFile);
        EXPECT_NE(f.message.find("is larger than"), std::string::npos) << f.message;
        // The caller gets no shortened text that could be taken for the whole one.
        EXPECT_TRUE(text.isEmpty());
    }
    QString text;
    std::optional<os::FileIdentity> source;
    // The limit is inclusive: a text of exactly that many bytes is read in full.
    EXPECT_FALSE(ReadText(options, text, source, 200000).Failed());
    EXPECT_EQ(text.size(), 200000);
    // A reading that succeeds also tells which file it came from, here a regular one.
    EXPECT_TRUE(source && source->regular);
    // The documented limit, for arguments as well.
    options = {};
    // Neither argument is over the limit by itself: 33,554,432 and 33,554,433 bytes make
    // 67,108,865, one more than allowed. So the arguments must be measured together.
    options.texts = {std::string(kTextLimit / 2, 'a'), std::string(kTextLimit / 2 + 1, 'b')};
    // No limit is passed, so this also checks that the default is the documented one.
    EXPECT_NE(ReadText(options, text, source).message.find("larger than 64 MiB (67,108,864 bytes)"),
              std::string::npos);
}

// What a run reads in one pass: for every text and every chunk size (a sequence cut by a
// chunk's end, at every place), the characters and the failure that ReadText and
// SplitCharacters give, with each distinct character once at its first position.
TEST(TextInput, CharactersReadInChunksAreTheWholeTextsCharacters) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bom = "\xEF\xBB\xBF";
    const std::string longUtf8 = QByteArray("\xE6\xB8\xA9").repeated(3000).toStdString();
    struct Case {
        const char* name;
        std::string bytes;
        InputEncoding encoding;
    };
    // The malformed rows include one where an invisible character comes first and a bad byte last.
    // Reading at once decodes all the text before it splits any, so the bad byte is the failure
    // there; a reader in chunks meets the invisible character first and must hold that failure
    // back until the rest has decoded.
    const Case cases[] = {
        {"mixed UTF-8", "A\xE6\xB8\xA9\r\nA\xF0\x9F\x98\x80\xE6\xB8\xA9\xC3\xA9",
         InputEncoding::Utf8},
        {"byte order marks", bom + bom + "A", InputEncoding::Utf8},
        {"one byte order mark", bom + "A\n\xE4\xB8\xAD", InputEncoding::Utf8},
        {"a late invisible character", "AB\xE6\xB8\xA9\n\xE2\x80\x8B", InputEncoding::Utf8},
        {"only line breaks", "\r\n\n", InputEncoding::Utf8},
        {"empty", "", InputEncoding::Utf8},
        {"cut short at the end", "A\xE6\xB8", InputEncoding::Utf8},
        {"a stray continuation byte late", longUtf8 + "\x80", InputEncoding::Utf8},
        {"an overlong form after good text", "AB\xE6\xB8\xA9\xC0\x80", InputEncoding::Utf8},
        {"a four-byte lead with too few",
         "A\xF0\x9F\x98"
         "A",
         InputEncoding::Utf8},
        {"malformed after an invisible character",
         "A\xE2\x80\x8B"
         "B\xFF",
         InputEncoding::Utf8},
        {"GB18030, two and four bytes", "A\xCE\xC2\x81\x30\x81\x30\x81\x40\x94\x39\xFC\x36\n",
         InputEncoding::Gb18030},
        {"GB18030 byte order marks", "\x84\x31\x95\x33\x84\x31\x95\x33", InputEncoding::Gb18030},
        {"GB18030, a bad trail byte", "\xCE\xC2\xCE\x20", InputEncoding::Gb18030},
        {"GB18030 cut short in four bytes", "A\x81\x30\x81", InputEncoding::Gb18030},
        {"GB18030, trail bytes that are leads", "\xB0\xA1\xB0\xA1\xA1\xA1\xFF",
         InputEncoding::Gb18030},
    };
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
        file.close();
        for (const bool fromFile : {true, false}) {
            TextSource source;
            if (fromFile) {
                source.inputFile = path.toStdString();
                source.inputEncoding = c.encoding;
            } else if (c.encoding == InputEncoding::Utf8) {
                // The same bytes are read once from the file and once as an argument, since the
                // two sources differ in their messages, such as the hint about GBK files.
                source.texts = {c.bytes};
            } else {
                // An argument has no input encoding, so GB18030 bytes can only be tested from a
                // file.
                continue;
            }
            QString text;
            TextReading reading;
            std::vector<char32_t> expected;
            // The expected result is computed, not written in the table: the one-pass reader must
            // agree with this reading on failures as well as on characters.
            const Failure whole = ReadWholeText(source, text, reading, expected);
            // A chunk of one byte cuts every sequence at each of its places, and the sizes up to 7
            // cut two-, three- and four-byte sequences at shifting ones. The last size holds any
            // of these texts whole, the longest being 9,001 bytes.
            for (const std::size_t chunk : {1u, 2u, 3u, 4u, 5u, 7u, 65536u}) {
                SCOPED_TRACE(std::string(c.name) + (fromFile ? ", file" : ", TEXT") +
                             ", chunks of " + std::to_string(chunk));
                CharacterReading how;
                how.chunkBytes = chunk;
                TextCharacters characters;
                const Failure f = ReadCharacters(source, how, characters);
                EXPECT_EQ(f.message, whole.message);
                EXPECT_EQ(f.exitCode, whole.exitCode);
                // After a failure only the message and exit code are compared; nothing is expected
                // of the characters.
                if (f.Failed()) {
                    continue;
                }
                std::vector<char32_t> read;
                for (std::size_t i = 0; i < characters.order.size(); ++i) {
                    const std::uint32_t d = characters.order[i];
                    // Each entry of order is an index into distinct, so looking them up one after
                    // another gives back the text without its line breaks.
                    read.push_back(characters.distinct[d]);
                    // The first occurrence of each distinct character is where it was found.
                    if (std::find(characters.order.begin(), characters.order.end(), d) ==
                        characters.order.begin() + static_cast<std::ptrdiff_t>(i)) {
                        // The index i counts converted characters only. CharacterPosition turns it
                        // into a position in the source, with the same first position that the
                        // whole reading used.
                        EXPECT_EQ(characters.firstPosition[d],
                                  CharacterPosition(text, reading.dropped + 1, i));
                    }
                }
                EXPECT_EQ(read, expected);
                EXPECT_EQ(characters.count, expected.size());
            }
        }
    }
}

// A text of megabytes is split on several threads a batch of chunks at a time: whatever the
// chunk size, the characters, their first positions and the failures are the whole text's, in
// the text's order and keyed, also when the failure lies far into the text.
TEST(TextInput, LongTextsReadOnSeveralThreadsAreTheWholeTextsCharacters) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Runs of Chinese characters, Latin words, an astral character now and then and line
    // breaks, from a fixed seed; new characters keep coming until the end.
    std::string text = "\xEF\xBB\xBF";
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the text is the same on
        // every machine. The low bits of such a generator repeat after a few steps, so the lowest
        // eight are shifted out before a remainder is taken.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // The text grows to at least 2,621,440 bytes, 2.5 MiB, which is more than the largest chunk
    // size below, so every run has more than one chunk to put together.
    while (text.size() < (std::size_t{5} << 19)) {
        const std::uint32_t kind = next() % 10;
        if (kind < 6) {
            // Up to 1,000,000 bytes the characters come from 3,000 code points, later from 20,000,
            // U+4E00 to U+9C1F. Later chunks thus bring characters that earlier ones lack, and
            // merging must give those their index in the text's order, not in the order threads
            // finish.
            const auto code =
                static_cast<char32_t>(0x4E00 + next() % (text.size() < 1000000 ? 3000 : 20000));
            text += QString::fromUcs4(&code, 1).toStdString();
        } else if (kind < 9) {
            text += static_cast<char>('a' + next() % 26);
        } else {
            text += next() % 2 == 0 ? "\r\n" : "\xF0\x9F\x98\x80";
        }
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::size_t late = text.size() - 1000;
    const Case cases[] = {
        {"valid", text},
        {"an invisible character late", text.substr(0, late) + "\xE2\x80\x8B" + text.substr(late)},
        {"a stray continuation byte late", text.substr(0, late) + "\x80" + text.substr(late)},
        {"an invisible character before malformed bytes",
         text.substr(0, 300000) + "\xE2\x80\x8B" + text.substr(300000, late - 300000) + "\xFF"},
    };
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
        file.close();
        TextSource source;
        source.inputFile = path.toStdString();
        QString whole;
        TextReading reading;
        std::vector<char32_t> expected;
        // As in the test of short texts, the reading of the whole text decides what is expected,
        // including which of two faults in one text is reported.
        const Failure expectedFailure = ReadWholeText(source, whole, reading, expected);
        // The sizes cut the text into about 40, 27 and 2 chunks. None of them is a multiple of
        // three, so the cuts fall at different places within the three-byte characters.
        for (const std::size_t chunk :
             {std::size_t{65536}, std::size_t{100003}, std::size_t{1} << 21}) {
            for (const bool keepOrder : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk) +
                             (keepOrder ? ", in order" : ", keyed"));
                CharacterReading how;
                how.chunkBytes = chunk;
                how.keepOrder = keepOrder;
                TextCharacters characters;
                const Failure f = ReadCharacters(source, how, characters);
                // This stops the test at the first mismatch: with differing outcomes the
                // comparisons below would mean nothing.
                ASSERT_EQ(f.message, expectedFailure.message);
                if (f.Failed()) {
                    continue;
                }
                EXPECT_EQ(characters.count, expected.size());
                std::vector<char32_t> distinct;
                std::vector<std::size_t> firstAt;
                // Maps each code point to its index in distinct. The reference is built here by
                // one plain pass over the text, so it shares nothing with the way the reader
                // merges its chunks.
                std::unordered_map<char32_t, std::size_t> seen;
                // The position is raised before it is used, so starting at the dropped count puts
                // the first character after a mark at 2.
                std::size_t position = reading.dropped;
                std::size_t kept = 0;
                // The conversion joins surrogate pairs, so an emoji is one step of the loop and
                // takes one position.
                for (const char32_t code : whole.toUcs4()) {
                    // Raised ahead of the test for line breaks: they are skipped as characters but
                    // still move what follows them.
                    ++position;
                    if (code == U'\r' || code == U'\n') {
                        continue;
                    }
                    // The size is taken before the code is appended, so a new character is given
                    // the very index it gets in distinct. For a known one nothing is inserted and
                    // its first position stays.
                    if (seen.try_emplace(code, distinct.size()).second) {
                        distinct.push_back(code);
                        firstAt.push_back(position);
                    }
                    if (keepOrder) {
                        // Guards the access in the next line: an order that is too short ends the
                        // test instead of being read past its end.
                        ASSERT_LT(kept, characters.order.size());
                        ASSERT_EQ(characters.order[kept], seen[code]);
                    }
                    ++kept;
                }
                EXPECT_EQ(characters.distinct, distinct);
                EXPECT_EQ(characters.firstPosition, firstAt);
                // Without keepOrder the order must stay empty, while count still tells how many
                // characters the text has.
                EXPECT_EQ(characters.order.size(), keepOrder ? kept : 0u);
            }
        }
    }
}

// The distinct characters and the order, and what comes before what: a read error and the size
// before malformed bytes, malformed bytes before the source's check, the check before a
// character with no glyph and before a text without characters.
TEST(TextInput, CharactersReadInOnePassFailInTheWholeTextsOrder) {
    // The positions are A 1, LF 2, 中 3, A 4, CR 5, LF 6, 中 7 and B 8, hence first positions 1, 3
    // and 8. The literal is cut in pieces because a hex escape takes all hex digits that follow
    // it: \xAD and A in one piece would be read as one number.
    TextSource source;
    source.texts = {
        "A\n\xE4\xB8\xAD"
        "A\r\n\xE4\xB8\xAD"
        "B"};
    TextCharacters characters;
    ASSERT_FALSE(ReadCharacters(source, {}, characters).Failed());
    EXPECT_EQ(characters.distinct, (std::vector<char32_t>{U'A', U'中', U'B'}));
    EXPECT_EQ(characters.firstPosition, (std::vector<std::size_t>{1, 3, 8}));
    EXPECT_EQ(characters.order, (std::vector<std::uint32_t>{0, 1, 0, 1, 2}));
    EXPECT_EQ(characters.count, 5u);
    CharacterReading distinctOnly;
    distinctOnly.keepOrder = false;
    // The same result object is used again, so this also checks that a reading replaces what was
    // there: an order left from before, or counts added up to 10, would fail.
    ASSERT_FALSE(ReadCharacters(source, distinctOnly, characters).Failed());
    EXPECT_EQ(characters.distinct.size(), 3u);
    EXPECT_TRUE(characters.order.empty());
    EXPECT_EQ(characters.count, 5u);

    const Failure refused{kExitFile, "the source is refused"};
    struct Case {
        const char* name;
        std::string text;
        bool refuseSource;
        std::size_t limit;
        std::string message;
    };
    // Each row holds two reasons to fail, or the last one alone, and names the one that must win.
    // In "A", a zero-width space and FF the bad byte is at 4, and it wins over both the invisible
    // character before it and the refused source. A limit of 2 bytes prints as 0 MiB, since it is
    // less than one.
    const Case cases[] = {
        {"too large before malformed",
         "\xFF"
         "AB",
         false, 2, "the text of TEXT is larger than 0 MiB (2 bytes), the most one run converts"},
        {"malformed before the check", "A\xE2\x80\x8B\xFF", true, 100,
         "the text of TEXT is not UTF-8 (at byte 4)"},
        {"the check before a character with no glyph", "A\xE2\x80\x8B", true, 100, refused.message},
        {"the check before no characters", "\n", true, 100, refused.message},
        {"a character with no glyph", "A\xE2\x80\x8B", false, 100,
         "character 2 (U+200B) has no glyph source: an invisible character is not drawn"},
        {"no characters", "\r\n", false, 100, "no characters to convert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.texts = {c.text};
        CharacterReading how;
        how.limit = c.limit;
        // With one byte per chunk the invisible character is complete before the bad byte after it
        // is read, so the order of the failures cannot follow from what is met first.
        how.chunkBytes = 1;
        if (c.refuseSource) {
            // An argument is no file, so the check is called without an identity. It refuses all
            // the same, which shows where it stands among the other failures.
            how.checkSource = [&refused](const std::optional<os::FileIdentity>& identity) {
                EXPECT_FALSE(identity.has_value());
                return refused;
            };
        }
        EXPECT_EQ(ReadCharacters(source, how, characters).message, c.message);
    }
}

// Adds nothing to ToolTest; the name puts the tests that need the tool's fixture in a suite of
// their own.
class GlyphSetTest : public ToolTest {};

TEST_F(GlyphSetTest, EachDistinctCharacterIsLoadedOnce) {
    GlyphRequest options;
    options.libraryFolders = {LibraryFolder().toStdString()};
    // Numbered by first appearance, A is 0, 中 1, 啊 2 and B 3, so the seven characters give the
    // order 0, 1, 0, 2, 1, 0, 3 over four loaded glyphs.
    const std::vector<char32_t> characters = {U'A', U'中', U'A', U'啊', U'中', U'A', U'B'};
    GlyphSequence glyphs;
    ASSERT_FALSE(LoadGlyphs(options, characters, glyphs).Failed());
    ASSERT_EQ(glyphs.distinct.size(), 4u);
    EXPECT_EQ(glyphs.order, (std::vector<std::uint32_t>{0, 1, 0, 2, 1, 0, 3}));
    // The two Chinese glyphs are compared with known dots, which shows that each index leads to
    // the right record. For A and B it is only required that they differ, so that one picture for
    // both would be noticed.
    EXPECT_EQ(glyphs.distinct[1].dots, kZhongGlyph);
    EXPECT_EQ(glyphs.distinct[2].dots, kAhGlyph);
    EXPECT_NE(glyphs.distinct[0].dots, glyphs.distinct[3].dots);
}

// A drawn character is looked up in the face the canvas draws it in, with the faces Qt falls
// back on: a face's missing-glyph box (its glyph 0), or Qt's own box where no face serves the
// character's script, is no glyph and an error at the character's position; a glyph without
// ink is a glyph.
TEST_F(GlyphSetTest, ACharacterThatNoFaceHasIsAnError) {
    // The face's name is part of the expected message and is asked for here, because what the
    // requested name resolves to depends on the fonts installed.
    const std::string face = platform::ResolveFace(QString::fromUtf8("宋体")).toStdString();
    const std::string reason =
        "has no glyph source: " + face + " and the faces that stand in for it have no glyph for it";
    struct Case {
        const char* name;
        char32_t code;
        bool hasGlyph;
    };
    const Case cases[] = {
        {"Thai ko kai: the face's missing glyph", U'\u0E01', false},
        {"a Yi syllable: no face has it", U'\uA000', false},
        {"an Egyptian hieroglyph: the face's missing glyph", U'\U00013000', false},
        {"Khmer ka: no face for the script, Qt's box", U'\u1780', false},
        {"o with double acute: in the face", U'\u0151', true},
        {"an emoji: in a face that stands in", U'\U0001F600', true},
        {"ideographic space: a glyph without ink", U'\u3000', true},
        {"private use: a glyph without ink", U'\uE000', true},
    };
    GlyphRequest options;
    options.libraryFolders = {LibraryFolder().toStdString()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the case stands for holds with the fonts installed here.
        ASSERT_EQ(test::AnyInstalledFaceHas(c.code), c.hasGlyph);
        // The character under test is at index 2, between characters that have glyphs, so the
        // failure must single it out.
        const std::vector<char32_t> characters = {U'A', U'中', c.code, U'A'};
        GlyphSequence glyphs;
        // The function turns an index into a position, here 2 * 2 + 1 = 5. Neither the index 2 nor
        // a plain count of 3 could pass for it, so the message proves that the function was used.
        const Failure f = LoadGlyphs(options, characters, glyphs,
                                     [](std::size_t index) { return 2 * index + 1; });
        char code[16];
        // At least four digits, more where needed: U+0E01 keeps its leading zero and U+13000 has
        // five.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.code));
        EXPECT_EQ(f.message, c.hasGlyph ? "" : "character 5 (" + std::string(code) + ") " + reason);
        EXPECT_EQ(f.exitCode, c.hasGlyph ? kExitOk : kExitNoGlyph);
        if (c.hasGlyph) {
            EXPECT_EQ(glyphs.order.size(), characters.size());
            continue;
        }
        // Without positions the character is named as the library's errors name it.
        const QString character = QString::fromUcs4(&c.code, 1);
        // Called without the position function, so the message has to start with the character
        // itself, followed by its code point and the note about GB2312; the reason after it is the
        // same.
        const Failure unplaced = LoadGlyphs(options, {c.code}, glyphs);
        EXPECT_EQ(unplaced.message,
                  character.toStdString() + " (" + code + ", not in GB2312) " + reason);
    }
}

// The peak resident memory of a run of the tool, in bytes.
long PeakMemory(const std::vector<std::string>& words) {
    test::ProcessOptions options;
    for (std::size_t i = 1; i < words.size(); ++i) {
        options.args << QString::fromStdString(words[i]);
    }
    options.measurePeakMemory = true;
    const test::ProcessResult run = test::RunProcess(QString::fromStdString(words[0]), options);
    return run.exitCode == 0 ? run.peakMemory : -1;
}

TEST_F(GlyphSetTest, AHugeLibraryCostsNoMoreMemoryThanANormalOne) {
    // A 1 GiB HZK16.dat that takes no disk: its first records are the fixture's, the rest a
    // hole.
    ASSERT_TRUE(QDir().mkpath(Path("huge")));
    const QString huge = Path("huge/HZK16.dat");
    WriteLibrary(huge);
    // Lengthening a file this way writes no data. The added part reads as zeros and takes no
    // blocks where the file system supports holes, but the file's size is a full 1 GiB.
    ASSERT_EQ(::truncate(huge.toLocal8Bit().constData(), off_t{1} << 30), 0);
    // The two runs differ only in the library folder, so a difference in memory comes from the
    // library's size.
    const auto run = [&](const QString& folder) {
        return PeakMemory({tool.toStdString(), "--library", folder.toStdString(), "--output",
                           Path("out.txt").toStdString(), "中啊"});
    };
    const long normal = run(LibraryFolder());
    const long big = run(Path("huge"));
    // Both runs must have succeeded before they are compared; a -1 for the huge library would
    // otherwise satisfy the limit below.
    ASSERT_GT(normal, 0);
    ASSERT_GT(big, 0);
    // The 32 MiB allow for variation between runs. Holding the whole library in memory would add
    // about 1,024 MiB, far beyond that.
    EXPECT_LT(big, normal + (32L << 20)) << "normal " << normal << ", huge " << big;
}

// The numbers of the messages (the text limit, a short library's size) in groups of three.
TEST(TextInput, NumbersOfTheMessagesInGroupsOfThree) {
    // The rows sit at the edges of the grouping: 999 has no comma and 1000 the first one, 100,000
    // must not start with a comma although its leading group is full, zeros within a group are
    // kept, and the minus sign does not count as a digit.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {261696, "261,696"},
        {67108864, "67,108,864"},
        {100000, "100,000"},
        {-1000, "-1,000"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(GroupedDigits(value), text);
    }
}

}  // namespace
}  // namespace kestrova
