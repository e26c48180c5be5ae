/*
 * Tests DecodeUtf8 against Qt's strict UTF-8 decoder and against fixed cases. ByQt and Ours turn
 * the two decoders' results into the same Reading, so that tests can compare them directly. One
 * test sweeps the code points through Utf8Of, another feeds both decoders short byte strings, and
 * the last checks the returned offset.
 */
#include "firmware/utf8_decoding.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Qt's strict reading of the same bytes, which the text reader used to decode with: whether it
// finds an error, and the code points it gives.
struct Reading {
    bool malformed = false;
    std::u32string codePoints;
};

Reading ByQt(std::string_view bytes) {
    // Stateless makes a sequence cut short at the end an error instead of state kept for a next
    // call, and ConvertInitialBom keeps a leading U+FEFF in the text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    // Decoding runs when the result converts to QString, so hasError() must be asked after this.
    const QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    Reading reading;
    reading.malformed = decoder.hasError();
    // Joins surrogate pairs, so a character above U+FFFF counts once, as it does in Ours.
    const QList<uint> ucs4 = text.toUcs4();
    reading.codePoints.assign(ucs4.begin(), ucs4.end());
    return reading;
}

Reading Ours(std::string_view bytes) {
    Reading reading;
    reading.malformed =
        DecodeUtf8(bytes, [&reading](char32_t c) { reading.codePoints.push_back(c); }).has_value();
    return reading;
}

// Shifts bind tighter than & and |, so U+4E2D gives 0xE0|4, 0x80|0x38, 0x80|0x2D: E4 B8 AD.
// Surrogates are not refused here; the caller must skip them.
std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(Utf8Decoding, EveryCodePointDecodesAsQtDecodesIt) {
    std::string text;
    std::u32string expected;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // UTF-8 has no form for surrogates, and a single one would make the whole text malformed.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        text += Utf8Of(c);
        expected.push_back(c);
    }
    const Reading ours = Ours(text);
    EXPECT_FALSE(ours.malformed);
    EXPECT_EQ(ours.codePoints, expected);
    // Also confirms Utf8Of, which made the input for both decoders.
    EXPECT_EQ(ByQt(text).codePoints, expected);
}

// Every lead byte with every second byte, and the third and fourth from bytes at the edges of
// the ranges that matter, whole and cut short: the decoder refuses exactly what Qt refuses, and
// where both accept they give the same code points.
TEST(Utf8Decoding, RefusesWhatQtRefuses) {
    const std::vector<unsigned char> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                              0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
    const auto check = [](const std::string& bytes) {
        const Reading qt = ByQt(bytes);
        const Reading ours = Ours(bytes);
        // A failed ASSERT leaves only this lambda; the loops go on with the next bytes.
        ASSERT_EQ(ours.malformed, qt.malformed)
            << "bytes of size " << bytes.size() << " from "
            << static_cast<int>(static_cast<unsigned char>(bytes[0]));
        if (!qt.malformed) {
            ASSERT_EQ(ours.codePoints, qt.codePoints);
        }
    };
    for (int lead = 0; lead < 0x100; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            // The brace list gives two bytes even when one is zero.
            const std::string two = {static_cast<char>(lead), static_cast<char>(second)};
            check(two.substr(0, 1));
            check(two);
            for (const unsigned char third : edges) {
                const std::string three = two + static_cast<char>(third);
                check(three);
                // Lower leads cannot start a four-byte sequence.
                if (lead >= 0xF0) {
                    for (const int fourth : {0x41, 0x80, 0xBF, 0xC0}) {
                        check(three + static_cast<char>(fourth));
                    }
                }
            }
        }
    }
}

TEST(Utf8Decoding, GivesTheOffsetOfTheFirstMalformedSequence) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> offset;
    };
    // The literals are split before "b" because a hex escape would take it as another digit. An
    // offset points at the sequence's lead byte, not where decoding stopped: in "a\xE4\xB8" it is
    // 1.
    const std::vector<Case> cases = {
        {"well formed",
         "a\xE4\xB8\xAD"
         "b",
         std::nullopt},
        {"byte order mark kept",
         "\xEF\xBB\xBF"
         "a",
         std::nullopt},
        {"lone continuation", "ab\x80", 2},
        {"overlong slash", "a\xC0\xAF", 1},
        {"surrogate", "\xE4\xB8\xAD\xED\xA0\x80", 3},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut short", "a\xE4\xB8", 1},
    };
    for (const Case& c : cases) {
        std::u32string codePoints;
        EXPECT_EQ(DecodeUtf8(c.bytes, [&codePoints](char32_t p) { codePoints.push_back(p); }),
                  c.offset)
            << c.name;
    }
}

}  // namespace
}  // namespace kestrova
