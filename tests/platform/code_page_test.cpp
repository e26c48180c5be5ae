#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include <vector>

#include "glyph/char_code.h"

namespace kestrova::platform {
namespace {

TEST(CodePage936, CharactersAndTheirCodes) {
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
        int code;
    };
    const std::vector<Case> cases = {
        {"Latin", QStringLiteral("A"), "A", 65},
        {"space", QStringLiteral(" "), " ", 32},
        {"GB2312 啊", QString::fromUtf8("啊"), "\xB0\xA1", 0xB0A1 - 65536},
        {"GB2312 中", QString::fromUtf8("中"), "\xD6\xD0", 0xD6D0 - 65536},
        {"full-width comma", QString::fromUtf8("，"), "\xA3\xAC", 0xA3AC - 65536},
        {"GBK outside GB2312 丂", QString::fromUtf8("丂"), "\x81\x40", 0x8140 - 65536},
        {"euro sign", QString::fromUtf8("€"), "\x80", 128},
        {"emoji", QString::fromUtf8("😀"), "?", 63},
        {"Hebrew", QString::fromUtf8("א"), "?", 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = ToCp936(c.text);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(
            CharCode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
            c.code);
    }
}

TEST(CodePage936, RoundTripAndEmpty) {
    const QString text = QString::fromUtf8("汉字库 A1");
    EXPECT_EQ(FromCp936(ToCp936(text)), text);
    EXPECT_TRUE(ToCp936(QString()).isEmpty());
    // A surrogate pair is one character, given as one "?".
    EXPECT_EQ(ToCp936(QString::fromUtf8("😀啊")), QByteArray("?\xB0\xA1"));
}

TEST(CodePage936, FaceNameAsTheConverterGivesIt) {
    // The font face name is converted without the converter; the result must be the same,
    // alone and as part of a longer text.
    QStringEncoder encoder("GBK");
    ASSERT_TRUE(encoder.isValid());
    const QString face = QString::fromUtf8("宋体");
    const QByteArray bytes = encoder(face);
    EXPECT_EQ(ToCp936(face), bytes);
    EXPECT_EQ(FromCp936(bytes), face);
    EXPECT_EQ(ToCp936(face + QStringLiteral("A")), bytes + "A");
    EXPECT_EQ(FromCp936(bytes + "A"), face + QStringLiteral("A"));
}

}  // namespace
}  // namespace kestrova::platform
