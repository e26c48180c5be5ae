#pragma once

#include <QColor>
#include <cmath>
#include <cstdint>

namespace kestrova::platform {

// Geometry comes in twips: 15 twips are one device-independent pixel.
inline constexpr double kTwipsPerPixel = 15.0;

// A length in twips as whole pixels, rounded to the nearest.
inline int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}
inline double PixelsToTwips(double pixels) {
    return pixels * kTwipsPerPixel;
}

// Colours as the desktop packs them, 0x00BBGGRR: red in the low byte.
inline std::uint32_t PackBgr(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red & 0xFF) | static_cast<std::uint32_t>(green & 0xFF) << 8 |
           static_cast<std::uint32_t>(blue & 0xFF) << 16;
}
inline std::uint32_t BgrFromColor(const QColor& color) {
    return PackBgr(color.red(), color.green(), color.blue());
}
inline QColor ColorFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace kestrova::platform
