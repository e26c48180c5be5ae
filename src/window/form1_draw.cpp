#include <QFileInfo>
#include <algorithm>

#include "platform/desktop.h"
#include "platform/fonts.h"
#include "window/form1.h"
#include "window/texts.h"
#include "window/undo_history.h"
#include "window/window_menu.h"

namespace kestrova {

bool Form1::DrawFaceAvailable(const DrawFace& face) {
    if (face.IsDefault()) {
        return true;
    }
    const QString title = U("字体");
    if (!face.file.empty()) {
        const QString path = QString::fromStdString(face.file);
        QString error;
        if (!platform::LoadFontFile(path, error).isEmpty()) {
            return true;
        }
        platform::ShowMessage(this, {U("无法使用字体文件 ") + QFileInfo(path).fileName() +
                                         U("：它读不出来，或其中没有字体。请选择 TTF、OTF 或 TTC "
                                           "字体文件。"),
                                     platform::kMbIconStop, title, error});
        return false;
    }
    const QString family = QString::fromStdString(face.family);
    if (platform::HasFamily(family)) {
        return true;
    }
    const QString closest = platform::ClosestFamily(family);
    platform::ShowMessage(
        this, {U("没有安装字体“") + family + U("”") +
                   (closest.isEmpty() ? QString() : U("，最接近的是“") + closest + U("”")) +
                   U("。请另选一个已安装的字体。"),
               platform::kMbIconStop, title, QString()});
    return false;
}

void Form1::AsOneStep(const std::function<void()>& action) {
    const UserAction step(*this);
    action();
}

bool Form1::SelectDrawSettings(const DrawSettings& settings) {
    DrawSettings wanted = settings;
    wanted.pixelSize = std::clamp(wanted.pixelSize, 0, kMaxDrawPixelSize);
    wanted.offsetX = std::clamp(wanted.offsetX, -kMaxDrawOffset, kMaxDrawOffset);
    wanted.offsetY = std::clamp(wanted.offsetY, -kMaxDrawOffset, kMaxDrawOffset);
    if (wanted == drawSettings) {
        if (menu_ != nullptr) {
            menu_->ShowDrawSettings(drawSettings);
        }
        return true;
    }
    if (wanted.face != drawSettings.face && !DrawFaceAvailable(wanted.face)) {
        if (menu_ != nullptr) {
            menu_->ShowDrawSettings(drawSettings);
        }
        return false;
    }
    const UserAction action(*this);
    StopAnimation();
    drawSettings = wanted;
    if (menu_ != nullptr) {
        menu_->ShowDrawSettings(drawSettings);
    }
    // The canvas takes the new font and shows the character in it; the grid follows.
    ApplyRenderFont(picOutput->Surface());
    return true;
}

}  // namespace kestrova
