#pragma once

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <string>

#include "glyph/glyph_library.h"
#include "support/glyphs.h"
#include "support/library_fixture.h"
#include "support/qt_support.h"
#include "window_fixture.h"

namespace kestrova {

// Glyphs that no drawn character looks like, for the records the tests write.
inline DotMatrix CheckerGlyph() {
    return test::kCheckerGlyph;
}

inline DotMatrix FrameGlyph() {
    return test::kFrameGlyph;
}

inline DotMatrix DiagonalGlyph() {
    DotMatrix m;
    for (int i = 0; i < 16; ++i) {
        m.Set(i, i, true);
        m.Set(i, 15 - i, true);
    }
    return m;
}

inline DotMatrix CornerGlyph() {
    DotMatrix m;
    for (int i = 0; i < 16; ++i) {
        m.Set(0, i, true);
        m.Set(i, 0, true);
    }
    return m;
}

inline DotMatrix LitGlyph() {
    DotMatrix m;
    m.InvertDots();
    return m;
}

// The first `rows` rows of a matrix, the rest unlit; `leftHalfOfNext` also keeps columns 0..7
// of the next row.
inline DotMatrix TopRows(const DotMatrix& glyph, int rows, bool leftHalfOfNext = false) {
    DotMatrix m;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const bool kept = r < rows || (leftHalfOfNext && r == rows && c < 8);
            m.Set(r, c, kept && glyph.Get(r, c));
        }
    }
    return m;
}

// Record numbers of the characters the tests type, zone by zone from A1 A1.
inline constexpr std::int64_t kRecordIdeographicSpace = 0;  // "　" A1 A1, the first record
inline constexpr std::int64_t kRecordAh = 1410;             // "啊" B0 A1
inline constexpr std::int64_t kRecordZhong = 5029;          // "中" D6 D0
inline constexpr std::int64_t kRecordZha = 8177;            // "齄" F7 FE, the last character
// Where the record formula, applied to "癅" (GBK B0 40, outside GB2312), would read: the
// record of another character. The library holds an all-lit glyph there.
inline constexpr std::int64_t kRecordOfGbkMisread = 1313;

// The two bytes of a record number.
inline DoubleByte RecordBytes(std::int64_t record) {
    return {static_cast<std::uint8_t>(0xA1 + record / 94),
            static_cast<std::uint8_t>(0xA1 + record % 94)};
}

// The bytes of a full library: zeros, but for the glyphs the tests type.
inline QByteArray LibraryBytes() {
    const std::vector<std::uint8_t> bytes =
        test::LibraryBytes({{RecordBytes(kRecordIdeographicSpace), CornerGlyph()},
                            {RecordBytes(kRecordAh), CheckerGlyph()},
                            {RecordBytes(kRecordZhong), FrameGlyph()},
                            {RecordBytes(kRecordZha), DiagonalGlyph()},
                            {RecordBytes(kRecordOfGbkMisread), LitGlyph()}});
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A started window with a folder of its own for libraries, and the ways a person puts a
// character into the input box.
class HardeningTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Makes a subfolder and returns its path.
    QString Folder(const QString& name) const {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    // One keystroke that delivers `text` with the box's content selected, as a person types
    // over the selected character.
    void Type(const QString& text) { test::TypeOver(form->txtInput, text); }

    // Pastes `text` over the box's content.
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        form->txtInput->setFocus();
        form->txtInput->selectAll();
        form->txtInput->paste();
    }

    // Empty when no modal box is open and no message box exists.
    static std::string OpenModalBox() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            return "a modal widget is open: " + modal->objectName().toStdString();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(w) != nullptr) {
                return "a message box exists: " + w->windowTitle().toStdString();
            }
        }
        return {};
    }

    QTemporaryDir dir;
};

}  // namespace kestrova
