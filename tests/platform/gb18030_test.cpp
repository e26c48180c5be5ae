#include "platform/gb18030.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <QByteArray>
#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gb18030_table.h"

namespace kestrova::platform {
namespace {

std::string Hex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(c));
        out += text;
    }
    return out;
}

std::string Units(const std::u16string& text) {
    std::string out;
    for (const char16_t unit : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(unit));
        out += hex;
    }
    return out;
}

// The decoder that the Linux build used before the table, and that the table was made from:
// Qt's, which ICU backs here. Nothing when the bytes are malformed.
std::optional<std::u16string> QtDecodes(std::string_view bytes) {
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    const QString text =
        decoder.decode(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// Where glibc's iconv finds the first malformed sequence: the offset that messages gave before
// the table.
std::optional<std::size_t> IconvFault(std::string_view bytes) {
    const iconv_t converter = iconv_open("UTF-32BE", "GB18030");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::optional<std::size_t> fault;
    while (inLeft > 0) {
        std::array<char, 256> out{};
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(converter, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) &&
            errno != E2BIG) {
            fault = bytes.size() - inLeft;
            break;
        }
    }
    iconv_close(converter);
    return fault;
}

std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (const unsigned v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

// Every code on its own, decoded by the table and by Qt's decoder: one byte 00 to FF; a lead
// byte 81 to FE with every second byte but 30 to 39; every four-byte shape, 81 to FE, 30 to 39,
// 81 to FE, 30 to 39. Both take the same codes and give the same characters.
TEST(Gb18030, EveryCodeDecodesAsQtsDecoderDecodesIt) {
    std::vector<std::string> codes;
    for (unsigned a = 0; a < 0x100; ++a) {
        codes.push_back(Bytes({a}));
    }
    for (unsigned a = 0x81; a <= 0xFE; ++a) {
        for (unsigned b = 0; b < 0x100; ++b) {
            if (b < 0x30 || b > 0x39) {
                codes.push_back(Bytes({a, b}));
            }
        }
    }
    for (unsigned a = 0x81; a <= 0xFE; ++a) {
        for (unsigned b = 0x30; b <= 0x39; ++b) {
            for (unsigned c = 0x81; c <= 0xFE; ++c) {
                for (unsigned d = 0x30; d <= 0x39; ++d) {
                    codes.push_back(Bytes({a, b, c, d}));
                }
            }
        }
    }
    int differences = 0;
    std::size_t taken = 0;
    for (const std::string& code : codes) {
        std::u16string mine;
        const std::optional<std::size_t> fault = DecodeGb18030(code, mine);
        const std::optional<std::u16string> theirs = QtDecodes(code);
        taken += theirs.has_value() ? 1 : 0;
        const bool same = theirs ? !fault && mine == *theirs : fault == std::size_t{0};
        if (!same && ++differences <= 20) {
            ADD_FAILURE() << Hex(code) << ": Qt gives " << (theirs ? Units(*theirs) : "a fault")
                          << ", the table " << (fault ? "a fault" : Units(mine));
        }
    }
    EXPECT_EQ(differences, 0);
    // 128 ASCII, 126 x 190 two-byte codes, the rest of the BMP and the other planes.
    EXPECT_EQ(taken, 128u + 23940u + 39420u + 0x100000u);
}

// A malformed text is named at the byte where glibc's iconv names it, as before the table:
// after a good start of one, two and four bytes, each kind of fault, and each code cut short.
TEST(Gb18030, AFaultIsWhereIconvFindsIt) {
    const std::string start = Bytes({'A', 0xB0, 0xA1, 0x94, 0x39, 0xFC, 0x36});  // A啊😀
    struct Case {
        const char* name;
        std::string tail;  // "ok" follows, but for a code cut short by the end
    };
    const Case cases[] = {
        {"80", Bytes({0x80, 'B'})},
        {"FF", Bytes({0xFF, 'B'})},
        {"a lead byte and a space", Bytes({0x81, ' '})},
        {"a lead byte and 7F", Bytes({0x81, 0x7F})},
        {"a lead byte and FF", Bytes({0xFE, 0xFF})},
        {"four bytes, the third a space", Bytes({0x81, 0x30, ' ', 0x30})},
        {"four bytes, the fourth a letter", Bytes({0x81, 0x30, 0x81, 'A'})},
        {"past the BMP's four-byte codes", Bytes({0x84, 0x31, 0xA5, 0x30})},
        {"between the BMP's and the planes' codes", Bytes({0x8F, 0x39, 0xFE, 0x39})},
        {"past U+10FFFF", Bytes({0xE3, 0x32, 0x9A, 0x36})},
        {"the last four-byte shape", Bytes({0xFE, 0x39, 0xFE, 0x39})},
        {"a lead byte at the end", Bytes({0x81})},
        {"two of four bytes at the end", Bytes({0x81, 0x30})},
        {"three of four bytes at the end", Bytes({0x81, 0x30, 0x81})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool cut = std::string_view(c.name).ends_with("at the end");
        const std::string text = start + c.tail + (cut ? "" : "ok");
        std::u16string decoded;
        const std::optional<std::size_t> fault = DecodeGb18030(text, decoded);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, start.size());
        EXPECT_EQ(fault, IconvFault(text));
        EXPECT_EQ(decoded, u"A\u554A\U0001F600");
        EXPECT_FALSE(QtDecodes(text).has_value());
    }
    std::u16string decoded;
    EXPECT_EQ(DecodeGb18030(start, decoded), std::nullopt);
    EXPECT_EQ(IconvFault(start), std::nullopt);
}

// The edition: GB 18030-2005 as ICU maps it, which differs from glibc's iconv (GB 18030-2022)
// in two-byte codes that 2005 gives to the private use area, and in the four-byte codes that
// 2005 gives to those characters instead.
TEST(Gb18030, TheEditionIsIcusGb18030Of2005) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {Bytes({0xA8, 0xBC}), u"\u1E3F"},              // 2005: U+1E3F (2000: U+E7C7)
        {Bytes({0x81, 0x35, 0xF4, 0x37}), u"\uE7C7"},  // 2005: U+E7C7 (2000: U+1E3F)
        {Bytes({0xFE, 0x51}), u"\uE816"},              // 2022: U+20087
        {Bytes({0xA6, 0xD9}), u"\uE78D"},              // 2022: U+FE10
        {Bytes({0x82, 0x35, 0x90, 0x37}), u"\u9FB4"},  // 2022: FE 59
        {Bytes({0x84, 0x31, 0x82, 0x36}), u"\uFE10"},  // 2022: A6 D9
        {Bytes({0x84, 0x31, 0x95, 0x33}), u"\uFEFF"},  // the byte order mark
        {Bytes({0x84, 0x31, 0xA4, 0x39}), u"\uFFFF"},  // the last of the BMP's codes
        {Bytes({0xE3, 0x32, 0x9A, 0x35}), u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        std::u16string decoded;
        EXPECT_EQ(DecodeGb18030(c.bytes, decoded), std::nullopt) << Hex(c.bytes);
        EXPECT_EQ(decoded, c.text) << Hex(c.bytes);
        EXPECT_EQ(QtDecodes(c.bytes), c.text) << Hex(c.bytes);
    }
}

}  // namespace
}  // namespace kestrova::platform
