#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "platform/desktop.h"
#include "render/glyph_renderer.h"
#include "window/form1.h"
#include "window/undo_history.h"

namespace kestrova {

namespace {

bool Checked(const QCheckBox* box) {
    return box->isChecked();
}

}  // namespace

Form1::UserAction::UserAction(Form1& form) : form_(form) {
    if (form_.actionDepth_++ == 0) {
        form_.messagesShown_.clear();
        form_.history_->BeginStep(form_.dots);
    }
}

Form1::UserAction::~UserAction() {
    if (--form_.actionDepth_ == 0) {
        form_.history_->EndStep(form_.dots);
    }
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
    renderFont.Select(*canvas, SelectedRenderStyle());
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
    // Drawing, the choice of source and the sampling are shared with the command-line tool;
    // the library is read through this window, which tells the user what went wrong.
    LoadGlyph(
        *canvas, text, [this](const std::string& bytes) { return LoadLibraryGlyph(bytes); }, dots);
    RefreshDotGrid();
}

LibraryStatus Form1::LoadLibraryGlyph(const std::string& cp936Text) {
    std::vector<std::string> folders;
    for (const QString& folder : libraryFolders) {
        folders.push_back(folder.toStdString());
    }
    const LibraryOutcome outcome =
        kestrova::LoadLibraryGlyph(cp936Text, folders, dots, *libraryFiles);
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
