#pragma once

#include <QProxyStyle>

namespace kestrova {

// The desktop's own style, with the one icon that every window with a menu bar asks for at
// start drawn here: the menu bar's extension button (shown only when its menus do not fit)
// would otherwise read the style's icon from an image file, and so load every image format
// plugin (GIF, ICO, JPEG, SVG) before the window is first shown.
class WindowStyle : public QProxyStyle {
  public:
    // Over a new style of the given name (QStyle::name(): the application's, whether the
    // desktop's or one that -style chose).
    explicit WindowStyle(const QString& base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace kestrova
