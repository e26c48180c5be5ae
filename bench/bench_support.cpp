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

}  // namespace kestrova::bench
