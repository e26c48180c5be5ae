#include <QFileInfo>
#include <algorithm>

#include "platform/desktop.h"
#include "window/failure_texts.h"
#include "window/form1.h"
#include "window/texts.h"
#include "window/undo_history.h"
#include "window/window_menu.h"

namespace kestrova {

namespace {

bool WindowEdits(int size) {
    return std::find(kWindowGlyphSizes.begin(), kWindowGlyphSizes.end(), size) !=
           kWindowGlyphSizes.end();
}

// "12 × 12、16 × 16、24 × 24 和 32 × 32"
QString WindowSizesText() {
    QString text;
    for (std::size_t i = 0; i < kWindowGlyphSizes.size(); ++i) {
        const QString side = QString::number(kWindowGlyphSizes[i]);
        if (i > 0) {
            text += i + 1 == kWindowGlyphSizes.size() ? U(" 和 ") : U("、");
        }
        text += side + U(" × ") + side;
    }
    return text;
}

}  // namespace

void Form1::SelectGlyphSize(int size, bool halfWidthGlyphs) {
    if (!WindowEdits(size) || (size == glyphSize && halfWidthGlyphs == halfWidth)) {
        if (menu_ != nullptr) {
            menu_->ShowGlyphSize(glyphSize, halfWidth);
        }
        return;
    }
    const UserAction action(*this);
    StopAnimation();
    glyphSize = size;
    halfWidth = halfWidthGlyphs;
    if (menu_ != nullptr) {
        menu_->ShowGlyphSize(glyphSize, halfWidth);
    }
    if (!txtInput->text().isEmpty()) {
        ShowGlyph(picOutput->Surface(), txtInput->text());
    } else {
        // No character to load at the new size: its grid, clear.
        dots = DotMatrix(FullWidthGlyph(size));
        RefreshDotGrid();
    }
}

bool Form1::OpenLibrary(const QString& path) {
    LibraryFile file = OpenLibraryFile(platform::LocalFileName(path), *libraryFiles);
    const QString title = U("打开字库");
    if (!file.Opened()) {
        platform::ShowMessage(
            this, {U("未能打开字库：") + WindowText(file) + U("。请选择 HZK 或 ASC 点阵字库文件。"),
                   platform::kMbIconStop, title, path});
        return false;
    }
    const LibraryForm& form = *file.form;
    if (!WindowEdits(form.geometry.height)) {
        platform::ShowMessage(
            this,
            {U("未能打开字库：") + path + U(" 是 ") +
                 QString::fromStdString(GeometryText(form.geometry)).replace(U(" x "), U(" × ")) +
                 U(" 点阵的 ") +
                 QString::fromUtf8(form.name.data(), static_cast<qsizetype>(form.name.size())) +
                 U(" 字库，本窗口只编辑 ") + WindowSizesText() + U(" 点阵（及其半角字符）。"),
             platform::kMbIconStop, title, path});
        return false;
    }
    const bool half = form.codes == LibraryCodes::kAscii;
    openLibrary = std::move(file);
    if (menu_ != nullptr) {
        menu_->ShowLibrary(*openLibrary);
    }
    const UserAction action(*this);
    if (form.geometry.height != glyphSize || (half && !halfWidth)) {
        SelectGlyphSize(form.geometry.height, half || halfWidth);
    } else if (!txtInput->text().isEmpty()) {
        // The size stays; the character comes from the new library.
        ShowGlyph(picOutput->Surface(), txtInput->text());
    }
    return true;
}

const LibraryFile* Form1::OpenedLibrary() const {
    return openLibrary ? &*openLibrary : nullptr;
}

}  // namespace kestrova
