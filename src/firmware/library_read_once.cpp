#include "firmware/library_read_once.h"

#include <QFile>
#include <QString>

#include "glyph/char_code.h"

namespace kestrova {

std::optional<std::int64_t> LibraryReadOnce::RegularFileSize(const std::string& path) const {
    const auto known = regular_.find(path);
    if (known != regular_.end()) {
        return known->second;
    }
    return regular_[path] = LibraryFiles::RegularFileSize(path);
}

LibraryFiles::ReadResult LibraryReadOnce::ReadRecord(const std::string& path, std::int64_t offset,
                                                     GlyphRecord& buffer) const {
    const auto cached = contents_.find(path);
    if (cached == contents_.end() || offset < 0) {
        const ReadResult result = LibraryFiles::ReadRecord(path, offset, buffer);
        if (result.ok && cached == contents_.end()) {
            QFile file(QString::fromStdString(path));
            // Only the records of the 94 x 94 positions: whatever follows them is never read,
            // however large the file.
            if (file.open(QIODevice::ReadOnly)) {
                contents_[path] = file.read(kLibraryBytes);
            }
        }
        return result;
    }
    const QByteArray& bytes = cached->second;
    // Bytes beyond the end of the file are left as they are, as the ordinary reader does.
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const std::int64_t at = offset + static_cast<std::int64_t>(i);
        if (at >= bytes.size()) {
            break;
        }
        buffer[i] = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(at)]);
    }
    return {true, 0, {}};
}

}  // namespace kestrova
