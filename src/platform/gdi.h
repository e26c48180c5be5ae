#pragma once

#include <QFont>
#include <cstdint>

namespace kestrova::platform {

// A small GDI-like layer: fonts described by the classic fourteen arguments, device contexts
// that remember the selected font, handles as plain numbers (0 is none).
using Handle = std::uintptr_t;
using HFONT = Handle;
using HGDIOBJ = Handle;
using HDC = Handle;
using HWND = Handle;

inline constexpr int kFwNormal = 400;
inline constexpr int kFwBold = 700;
inline constexpr unsigned kDefaultCharset = 1;

// Creates a font. A negative height is the em height in pixels (-160: an em of 160 pixels);
// width is the average character width in pixels (0: the face's natural width), applied as a
// horizontal stretch relative to the face's natural average width, so 80 draws a half-width
// character at its natural proportions at em 160 and 160 twice as wide at the same height.
// weight 700 is bold; italic, underline and strikeOut are nonzero for true. The face name is
// code page 936 bytes and resolves through ResolveFace. Returns 0 on failure.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                  std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const char* faceName);
// The same with the face name in UTF-16, as a family that Qt knows it by ("DejaVu Sans", a
// family of a font file loaded for the run); "宋体" resolves through ResolveFace here too.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                  std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const char16_t* faceName);

// Selects a font into a device context and returns the font it replaced (0 on failure).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font made by CreateFontA. Stock fonts (a canvas's own font) are never deleted.
bool DeleteObject(HGDIOBJ object);

// The device context of a canvas's window (see Canvas::WindowHandle); 0 when the window is
// unknown. One context per window: asking again gives the same one until it is released.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// For tests: fonts made by CreateFontA and not yet deleted, and contexts not yet released.
int LiveFontCount();
int LiveDeviceContextCount();
// For tests: the next `count` calls of CreateFontA fail and return 0.
void FailNextFontCreations(int count);

// What a font handle stands for, for drawing: the Qt font, its horizontal stretch and, for a
// bold font whose face has no bold style of its own, how much wider (in pixels, before the
// stretch) the outlines are to be drawn, as the desktop emboldens such a face.
struct FontDescription {
    QFont font;
    double horizontalScale = 1.0;
    double emboldenWidth = 0.0;
};
// False when the handle is neither a live font made by CreateFontA nor a stock font.
bool DescribeFont(HGDIOBJ object, FontDescription& out);
// The font selected in a device context; 0 when the context is not live.
HGDIOBJ SelectedObject(HDC dc);

// The window side, used by Canvas. A window owns a stock font (its own font) that a fresh
// device context holds and that DeleteObject refuses. Unregistering a window releases its
// device context and removes its stock font; a context that had that font selected falls
// back to its own window's stock font. Deleting a font that is selected somewhere does the
// same, so a context never holds a font that is gone.
HWND RegisterWindow(const QFont& ownFont);
void UnregisterWindow(HWND window);
void SetWindowFont(HWND window, const QFont& ownFont);
// The font a window draws with: the one selected in its live device context, else its stock
// font; 0 for an unknown window.
HGDIOBJ WindowFont(HWND window);

}  // namespace kestrova::platform
