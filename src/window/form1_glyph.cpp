#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "glyph/character_rules.h"
#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "platform/desktop.h"
#include "render/glyph_renderer.h"
#include "window/form1.h"
#include "window/texts.h"
#include "window/undo_history.h"
#include "window/window_menu.h"

namespace kestrova {

namespace {

bool Checked(const QCheckBox* box) {
    return box->isChecked();
}

}  // namespace

Form1::UserAction::UserAction(Form1& form) : form_(form) {
    if (form_.actionDepth_++ == 0) {
        form_.messagesShown_.clear();
        form_.history_->BeginStep(form_.CurrentEditState());
    }
}

Form1::UserAction::~UserAction() {
    if (--form_.actionDepth_ == 0) {
        const QString text = form_.txtInput->text();
        if (std::exchange(form_.sizeLoadPending_, false) && !text.isEmpty() &&
            !form_.LoadsAsDesigned(text)) {
            form_.LoadGlyphAtSize(*form_.picOutput->Surface(), text);
            form_.RefreshDotGrid();
        }
        form_.history_->EndStep(form_.CurrentEditState());
    }
}

bool Form1::LoadsAsDesigned(const QString& text) const {
    return glyphSize == kGlyphHeight && !(halfWidth && CharacterInputStyle(text).singleByte);
}

EditState Form1::CurrentEditState() const {
    return {dots, glyphSize, halfWidth, drawSettings};
}

void Form1::ShowEditState(const EditState& state) {
    glyphSize = state.size;
    halfWidth = state.halfWidth;
    if (menu_ != nullptr) {
        menu_->ShowGlyphSize(glyphSize, halfWidth);
    }
    if (state.draw != drawSettings) {
        // The canvas shows the character as the settings draw it; the dots are the step's.
        drawSettings = state.draw;
        if (menu_ != nullptr) {
            menu_->ShowDrawSettings(drawSettings);
        }
        renderFont.Select(*picOutput->Surface(), SelectedRenderStyle(), kGlyphHeight, drawSettings);
        if (!txtInput->text().isEmpty()) {
            DrawCharacter(*picOutput->Surface(), txtInput->text(), drawSettings);
        }
    }
    dots = state.dots;
    RefreshDotGrid();
}

void Form1::InitCanvas(platform::Canvas* canvas) {
    SetUpCanvas(*canvas);
    ApplyRenderFont(canvas);
}

RenderStyle Form1::SelectedRenderStyle() const {
    RenderStyle style;
    style.wide = Checked(chkWH);
    style.bold = Checked(chkBold);
    style.italic = Checked(chkItalic);
    style.underline = Checked(chkUnderline);
    style.strikeOut = Checked(chkStrikeThrough);
    return style;
}

void Form1::ApplyRenderFont(platform::Canvas* canvas) {
    renderFont.Select(*canvas, SelectedRenderStyle(), kGlyphHeight, drawSettings);
    ShowGlyph(canvas, txtInput->text());
}

void Form1::ReleaseRenderFont() {
    renderFont.Release(*picOutput->Surface());
}

void Form1::ShowGlyph(platform::Canvas* canvas, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    ++glyphLoads;
    if (!LoadsAsDesigned(text)) {
        if (actionDepth_ > 0) {
            sizeLoadPending_ = true;  // made when the action ends
            return;
        }
        LoadGlyphAtSize(*canvas, text);
    } else if (dots.Geometry() == kGlyph) {
        // Drawing, the choice of source and the sampling are shared with the command-line
        // tool; the library is read through this window, which tells the user what went wrong.
        LoadGlyph(
            *canvas, text, [this](const std::string& bytes) { return LoadLibraryGlyph(bytes); },
            dots, drawSettings);
    } else {
        // Back at 16 x 16 from another size: the glyph is loaded as 16 x 16 dots, and a load
        // that fails leaves the dots as they were.
        DotMatrix loaded(kGlyph);
        std::swap(loaded, dots);
        const LibraryStatus status = LoadGlyph(
            *canvas, text, [this](const std::string& bytes) { return LoadLibraryGlyph(bytes); },
            dots, drawSettings);
        if (status == LibraryStatus::NotFound || status == LibraryStatus::ReadFailed) {
            dots = loaded;
        }
    }
    RefreshDotGrid();
}

RunLibraries Form1::SizeLibraries() const {
    GlyphRequest request;
    request.size = glyphSize;
    request.halfWidth = true;
    if (openLibrary) {
        const LibraryForm& form = *openLibrary->form;
        const bool fits = form.codes == LibraryCodes::kGb2312
                              ? form.geometry == FullWidthGlyph(glyphSize)
                              : form.geometry == HalfWidthGlyph(glyphSize);
        if (fits) {
            request.libraryFolders.push_back(openLibrary->path);
        }
    }
    for (const QString& folder : libraryFolders) {
        request.libraryFolders.push_back(folder.toStdString());
    }
    RunLibraries libraries;
    if (FindRunLibraries(request, *libraryFiles, libraries).Failed() && openLibrary) {
        // The user's file no longer opens as it did: the folders' libraries serve.
        request.libraryFolders.erase(request.libraryFolders.begin());
        libraries = {};
        if (FindRunLibraries(request, *libraryFiles, libraries).Failed()) {
            return {};
        }
    }
    return libraries;
}

void Form1::LoadGlyphAtSize(platform::Canvas& canvas, const QString& text) {
    // The canvas shows the character as at 16 x 16, for the user to see; the dots come from
    // the libraries of the size, or from a canvas of the size's own.
    DrawCharacter(canvas, text, drawSettings);
    const QString character = FirstCharacter(text);
    const std::string bytes = FirstCharacterBytes(text);
    const char32_t code = character.isEmpty() ? 0 : character.toUcs4().value(0);
    const bool half = halfWidth && CharacterInputStyle(text).singleByte;
    const RunLibraries libraries = SizeLibraries();
    int record = -1;
    const LibraryFile* holder = nullptr;
    if (!drawSettings.drawAll &&
        (half ? !OutsideCodePage936(bytes, code) : GlyphFromLibrary(bytes))) {
        holder = LibraryHolding(half ? libraries.half : libraries.full, bytes, record);
    }
    if (holder != nullptr) {
        // A library glyph, as a GB2312 glyph at 16 x 16, takes no style from the boxes.
        const FormGlyph glyph = LoadFormGlyph(*holder, record, *libraryFiles);
        if (glyph.status == FormGlyphStatus::kReadFailed) {
            ShowLibraryMessage({QString::fromUtf8("错误代号:") +
                                    QString::number(glyph.errorNumber) +
                                    QStringLiteral("\r\n\r\n") + QString::fromUtf8("错误描述:") +
                                    QString::fromStdString(glyph.errorDescription),
                                platform::kMbIconInformation, QString::fromUtf8("错误 - 提取字模"),
                                QString::fromStdString(holder->path)});
            return;
        }
        dots = glyph.dots;
        return;
    }
    // Drawn twice the size and sampled 2 x 2, in the style of the boxes; a half-width
    // character at its natural width, whatever 加宽 says.
    RenderStyle style = SelectedRenderStyle();
    style.wide = style.wide && !half;
    if (sizeRenderer_ == nullptr) {
        sizeRenderer_ = std::make_unique<GlyphRenderer>(glyphSize);
    }
    if (!sizeRenderer_->SetStyle(style, glyphSize, drawSettings)) {
        return;  // no rendering font: silent, as a failed font is at 16 x 16
    }
    const GlyphGeometry geometry = half ? HalfWidthGlyph(glyphSize) : FullWidthGlyph(glyphSize);
    if (std::optional<DotMatrix> drawn =
            sizeRenderer_->Draw(character, style, geometry, drawSettings)) {
        dots = std::move(*drawn);
    }
}

LibraryStatus Form1::LoadLibraryGlyph(const std::string& cp936Text) {
    std::vector<std::string> folders;
    for (const QString& folder : libraryFolders) {
        folders.push_back(folder.toStdString());
    }
    LibraryOutcome outcome;
    if (openLibrary && openLibrary->form->geometry == kGlyph &&
        openLibrary->form->codes == LibraryCodes::kGb2312) {
        // The user's HZK16 file before the folders' HZK16.dat, by the rule that chooses among
        // the folders: the first complete library.
        std::vector<std::string> paths = {openLibrary->path};
        for (const std::string& folder : folders) {
            paths.push_back(LibraryPath(folder));
        }
        outcome = LoadLibraryGlyphAt(cp936Text, FindLibraryFile(paths, *libraryFiles), dots,
                                     *libraryFiles);
    } else {
        outcome = kestrova::LoadLibraryGlyph(cp936Text, folders, dots, *libraryFiles);
    }
    if (outcome.status == LibraryStatus::NotFound) {
        QStringList searched;
        for (const std::string& path : outcome.searched) {
            searched << QString::fromStdString(path);
        }
        ShowLibraryMessage(
            {QString::fromUtf8("未能找到汉字库，请检查后重试！"), platform::kMbIconStop, QString(),
             QString::fromUtf8("查找过的路径:\n") + searched.join(QLatin1Char('\n'))});
    } else if (outcome.status == LibraryStatus::ReadFailed) {
        ShowLibraryMessage({QString::fromUtf8("错误代号:") + QString::number(outcome.errorNumber) +
                                QStringLiteral("\r\n\r\n") + QString::fromUtf8("错误描述:") +
                                QString::fromStdString(outcome.errorDescription),
                            platform::kMbIconInformation, QString::fromUtf8("错误 - 提取字模"),
                            QString::fromStdString(outcome.path)});
    }
    return outcome.status;
}

void Form1::ShowLibraryMessage(const platform::MessageRequest& request) {
    // One keystroke can load the glyph up to four times; the user is told once per action.
    const QString key = QString::number(request.style) + request.text;
    if (actionDepth_ > 0) {
        if (messagesShown_.contains(key)) {
            return;
        }
        messagesShown_.insert(key);
    }
    platform::ShowMessage(this, request);
}

void Form1::txtInput_Change() {
    const UserAction action(*this);
    StopAnimation();
    const QString text = txtInput->text();
    if (text.isEmpty()) {
        return;
    }
    // The options open before they take the style, and take it before they close: setting a
    // box runs its handler, which draws the glyph in the style so far.
    const InputStyle style = CharacterInputStyle(text);
    if (style.singleByte) {
        chkWH->setEnabled(true);
        frmFont->setEnabled(true);
    }
    const RenderStyle font = RenderStyleFor(style);
    chkWH->setChecked(font.wide);
    chkBold->setChecked(font.bold);
    if (!style.singleByte) {
        frmFont->setEnabled(false);
        chkWH->setEnabled(false);
    }
    ShowGlyph(picOutput->Surface(), txtInput->text());
}

void Form1::txtInput_GotFocus() {
    txtInput->setSelection(0, txtInput->FirstCharacterLength());
}

void Form1::txtInput_MouseDown() {
    txtInput->setSelection(0, txtInput->FirstCharacterLength());
}

void Form1::chkWH_Click() {
    const UserAction action(*this);
    ApplyRenderFont(picOutput->Surface());
}

void Form1::StyleBox_Click(QCheckBox* box, void (QFont::*setFontStyle)(bool)) {
    const UserAction action(*this);
    QFont font = txtInput->font();
    (font.*setFontStyle)(box->isChecked());
    txtInput->setFont(font);
    ApplyRenderFont(picOutput->Surface());
    ShowGlyph(picOutput->Surface(), txtInput->text());
}

void Form1::chkBold_Click() {
    StyleBox_Click(chkBold, &QFont::setBold);
}
void Form1::chkItalic_Click() {
    StyleBox_Click(chkItalic, &QFont::setItalic);
}
void Form1::chkStrikeThrough_Click() {
    StyleBox_Click(chkStrikeThrough, &QFont::setStrikeOut);
}
void Form1::chkUnderline_Click() {
    StyleBox_Click(chkUnderline, &QFont::setUnderline);
}

}  // namespace kestrova
