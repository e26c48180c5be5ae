#include "bench_support.h"

#include <QDir>
#include <cstdint>
#include <fstream>

#include "glyph/glyph_library.h"
#include "platform/desktop.h"

namespace kestrova::bench {

namespace {

QString& Folder() {
    static QString folder;
    return folder;
}

int messages = 0;

}  // namespace

void CountMessages() {
    platform::SetMessageHook([](const platform::MessageRequest&) { ++messages; });
}

int MessageCount() {
    return messages;
}

const QString& LibraryFolder() {
    return Folder();
}

void SetLibraryFolder(const QString& folder) {
    Folder() = folder;
}

bool WriteFullLibrary(const QString& folder) {
    std::vector<char> bytes(static_cast<std::size_t>(kZones) * kPositions * kRecordSize);
    // A fixed pseudo-random pattern: every record differs and has ink, as real glyphs do.
    std::uint32_t state = 0x2545F491u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    std::ofstream out(QDir(folder).filePath(QString::fromUtf8(kLibraryFileName)).toStdString(),
                      std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<DoubleByte> Gb2312Characters() {
    struct Run {
        int lead;
        int firstTrail;
        int lastTrail;
    };
    // The defined positions of the symbol zones.
    const Run symbols[] = {
        {0xA1, 0xA1, 0xFE},                                          // punctuation
        {0xA2, 0xB1, 0xE2}, {0xA2, 0xE5, 0xEE}, {0xA2, 0xF1, 0xFC},  // numbers
        {0xA3, 0xA1, 0xFE},                                          // full-width ASCII
        {0xA4, 0xA1, 0xF3},                                          // hiragana
        {0xA5, 0xA1, 0xF6},                                          // katakana
        {0xA6, 0xA1, 0xB8}, {0xA6, 0xC1, 0xD8},                      // Greek
        {0xA7, 0xA1, 0xC1}, {0xA7, 0xD1, 0xF1},                      // Cyrillic
        {0xA8, 0xA1, 0xBA}, {0xA8, 0xC5, 0xE9},                      // pinyin, zhuyin
        {0xA9, 0xA4, 0xEF},                                          // box drawing
    };
    std::vector<DoubleByte> characters;
    const auto add = [&](int lead, int first, int last) {
        for (int trail = first; trail <= last; ++trail) {
            characters.push_back(
                {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
        }
    };
    for (const Run& run : symbols) {
        add(run.lead, run.firstTrail, run.lastTrail);
    }
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        add(lead, 0xA1, lead == 0xD7 ? 0xF9 : 0xFE);  // zone 55 ends at D7 F9
    }
    return characters;
}

}  // namespace kestrova::bench
