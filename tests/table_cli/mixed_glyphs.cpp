/*
 * Builds a text's glyphs for the table tests, along with the keys, table text and dot pictures the
 * results are checked against. Both builders share one template, which stores each distinct
 * character once and writes the text as places in that list; they differ in the callback that
 * supplies the dots, from a seeded generator or from library records. The code page 936 bytes
 * steer the rest: their count helps choose the width, and their values locate the record and form
 * the GB2312 key.
 */
#include "mixed_glyphs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "glyph/glyph_library.h"
#include "platform/code_page.h"

namespace kestrova::test {

namespace {

// The distinct characters of a text with their code page 936 bytes, and the text's order.
template <typename MakeDots>
GlyphSequence Sequence(const QString& text, MakeDots makeDots) {
    GlyphSequence glyphs;
    std::map<char32_t, std::uint32_t> seen;
    // Going through UCS-4 keeps a surrogate pair together as one character.
    for (const char32_t code : text.toUcs4()) {
        // The place is the list's size before the character is added, so this must come before
        // push_back. For 温5温 the distinct list is 温, 5 and the order 0, 1, 0.
        const auto [it, added] =
            seen.emplace(code, static_cast<std::uint32_t>(glyphs.distinct.size()));
        if (added) {
            const QString character = QString::fromUcs4(&code, 1);
            const QByteArray cp936 = platform::ToCp936(character);
            glyphs.distinct.push_back(
                {character, cp936.toStdString(), makeDots(cp936, glyphs.distinct.size())});
        }
        glyphs.order.push_back(it->second);
    }
    return glyphs;
}

}  // namespace

GlyphSequence MadeUpGlyphs(const QString& text, int size, bool halfWidth, std::uint32_t seed) {
    return Sequence(text, [&](const QByteArray& cp936, std::size_t place) {
        const GlyphGeometry geometry =
            halfWidth && cp936.size() == 1 ? HalfWidthGlyph(size) : FullWidthGlyph(size);
        DotMatrix dots(geometry);
        // A small linear congruential generator: the same dots on every run and compiler.
        std::uint32_t state = seed * 2654435761u + static_cast<std::uint32_t>(place) * 40503u + 1u;
        for (int r = 0; r < geometry.height; ++r) {
            for (int c = 0; c < geometry.width; ++c) {
                state = state * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, so about 7 dots in 16 are lit. They are used
                // because the low bits of such a generator repeat after short periods.
                dots.Set(r, c, (state >> 28) < 7);
            }
        }
        dots.Set(geometry.height - 1, geometry.width - 1, true);
        // With the first dot clear and the last one lit, a grid turned end for end can never look
        // like the original.
        dots.Set(0, 0, false);
        return dots;
    });
}

bool LibraryGlyphs(const QString& text, int size, const QString& folder, GlyphSequence& glyphs,
                   std::string& error) {
    std::map<QString, QByteArray> files;
    auto record = [&](const QString& name, qint64 at, int bytes) -> QByteArray {
        auto it = files.find(name);
        if (it == files.end()) {
            QFile file(folder + QLatin1Char('/') + name);
            // A file that does not open is remembered as empty, so each of its records then counts
            // as missing.
            it = files.emplace(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray())
                     .first;
        }
        // A lead byte below A1 gives a negative place, which is refused here like one past the
        // end.
        return at >= 0 && at + bytes <= it->second.size() ? it->second.mid(at, bytes)
                                                          : QByteArray();
    };
    glyphs = Sequence(text, [&](const QByteArray& cp936, std::size_t) {
        const bool half = cp936.size() == 1;
        const GlyphGeometry geometry = half ? HalfWidthGlyph(size) : FullWidthGlyph(size);
        const int bytes = geometry.RecordSize();
        const auto lead = static_cast<std::uint8_t>(cp936[0]);
        const QString name = QStringLiteral("%1%2.dat").arg(half ? "ASC" : "HZK").arg(size);
        // For 温 (CEC2) this is 45 * 94 + 33 = 4,263, which at 24 dots and 72 bytes a record is
        // offset 306,936.
        const qint64 place =
            half ? lead : qint64{lead - 0xA1} * 94 + (static_cast<std::uint8_t>(cp936[1]) - 0xA1);
        const QByteArray data = record(name, place * bytes, bytes);
        if (data.isEmpty()) {
            // Blank dots stand in so that the sequence can be finished; the last missing record is
            // the one reported.
            error = "no record for " + cp936.toHex().toStdString() + " in " + name.toStdString();
            return DotMatrix(geometry);
        }
        return UnpackRows(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                    static_cast<std::size_t>(data.size())),
                          geometry);
    });
    // The error is not cleared on entry, so the caller must pass an empty string.
    return error.empty();
}

std::uint32_t KeyOf(const GlyphEntry& entry, IndexKind index) {
    if (index == IndexKind::Unicode) {
        return entry.character.toUcs4().value(0);
    }
    const std::string& b = entry.cp936;
    // The casts to unsigned bytes keep codes above 0x7F from turning negative.
    return b.size() == 1 ? static_cast<std::uint8_t>(b[0])
                         : (std::uint32_t{static_cast<std::uint8_t>(b[0])} << 8) |
                               static_cast<std::uint8_t>(b[1]);
}

std::string TextPicture(const GlyphSequence& glyphs) {
    const int height = GlyphsGeometry(glyphs).height;
    std::string picture;
    for (int r = 0; r < height; ++r) {
        for (const std::uint32_t g : glyphs.order) {
            const DotMatrix& dots = glyphs.distinct[g].dots;
            // Widths differ from glyph to glyph, but all share the one height.
            for (int c = 0; c < dots.Width(); ++c) {
                picture += dots.Get(r, c) ? '#' : '.';
            }
        }
        picture += '\n';
    }
    return picture;
}

std::string WrittenTables(const GlyphSequence& glyphs, const WriterOptions& options,
                          std::string* keys) {
    StringSink main;
    StringSink index;
    std::string error;
    EXPECT_TRUE(WriteGlyphTables(glyphs, options, main, keys != nullptr ? &index : nullptr, error))
        << error;
    if (keys != nullptr) {
        *keys = index.Text();
    }
    return main.Text();
}

}  // namespace kestrova::test
