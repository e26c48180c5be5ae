#include "render/glyph_renderer.h"

#include <QByteArray>

#include "glyph/canvas_vote.h"
#include "glyph/char_code.h"
#include "platform/code_page.h"
#include "platform/east_asian_width.h"
#include "platform/fonts.h"
#include "platform/units.h"

namespace kestrova {

namespace {

std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

QSize CanvasImageSize() {
    const int side = platform::TwipsToPixels(kCanvasTwips) - 2 * kCanvasBorderPixels;
    return {side, side};
}

QSize CanvasImageSize(int size) {
    const int side = kCanvasPixelsPerDot * size + 1 - 2 * kCanvasBorderPixels;
    return {side, side};
}

void SetUpCanvas(platform::Canvas& canvas) {
    SetUpCanvas(canvas, kGlyphHeight);
}

void SetUpCanvas(platform::Canvas& canvas, int size) {
    canvas.Resize(CanvasImageSize(size));
    canvas.SetOwnFont(platform::SongFont(9, true));
    canvas.SetScaleMode(0);
    canvas.SetScaleHeight(CanvasScale(size));
    canvas.SetScaleWidth(CanvasScale(size));
}

QString FirstCharacter(const QString& text) {
    const std::optional<FirstCodePoint> first = FindFirstCodePoint(Utf16(text));
    if (!first) {
        return {};
    }
    const char32_t codePoint = first->codePoint;
    return QString::fromUcs4(&codePoint, 1);
}

std::string FirstCharacterBytes(const QString& text) {
    const QString character = FirstCharacter(text);
    if (character.isEmpty()) {
        return {};
    }
    const QByteArray bytes = platform::ToCp936(character);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool OutsideCodePage(const QString& text) {
    const QString character = FirstCharacter(text);
    return OutsideCodePage936(FirstCharacterBytes(character), character.toUcs4().value(0));
}

InputStyle CharacterInputStyle(const QString& text) {
    const QString character = FirstCharacter(text);
    if (character.isEmpty()) {
        return InputStyleFor({}, false);
    }
    const char32_t codePoint = character.toUcs4().value(0);
    return CharacterInputStyle(codePoint, CodePointBytes(codePoint));
}

InputStyle CharacterInputStyle(char32_t codePoint, std::string_view cp936) {
    const bool wide = OutsideCodePage936(cp936, codePoint) && platform::IsEastAsianWide(codePoint);
    return InputStyleFor(cp936, wide);
}

std::string CodePointBytes(char32_t codePoint) {
    const QByteArray bytes = platform::ToCp936(QString::fromUcs4(&codePoint, 1));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

RenderFontArguments RenderFontAt(const RenderStyle& style, int size) {
    RenderFontArguments args = RenderFontFor(style);
    // Both are multiples of 16 (-160, 80, 160), so every size gives whole pixels.
    args.height = args.height * size / kGlyphHeight;
    args.width = args.width * size / kGlyphHeight;
    return args;
}

platform::HFONT CreateRenderFont(const RenderStyle& style) {
    return CreateRenderFont(style, kGlyphHeight);
}

platform::HFONT CreateRenderFont(const RenderStyle& style, int size) {
    const RenderFontArguments a = RenderFontAt(style, size);
    const QByteArray face = platform::ToCp936(QString::fromUtf8(a.faceName));
    return platform::CreateFontA(a.height, a.width, a.escapement, a.orientation, a.weight, a.italic,
                                 a.underline, a.strikeOut, a.charSet, a.outPrecision,
                                 a.clipPrecision, a.quality, a.pitchAndFamily, face.constData());
}

platform::HFONT CreateRenderFont(const RenderStyle& style, int size, const DrawSettings& settings) {
    if (settings.face.IsDefault()) {
        return CreateRenderFont(style, settings.PixelSizeAt(size));
    }
    std::string error;
    const QString family = DrawFamily(settings.face, error);
    if (family.isEmpty()) {
        return 0;
    }
    const RenderFontArguments a = RenderFontAt(style, settings.PixelSizeAt(size));
    return platform::CreateFontW(a.height, a.width, a.escapement, a.orientation, a.weight, a.italic,
                                 a.underline, a.strikeOut, a.charSet, a.outPrecision,
                                 a.clipPrecision, a.quality, a.pitchAndFamily,
                                 reinterpret_cast<const char16_t*>(family.utf16()));
}

bool RenderFontSelection::Select(platform::Canvas& canvas, const RenderStyle& style, int size,
                                 const DrawSettings& settings) {
    if (hSavedFont != 0) {
        platform::SelectObject(hCanvasDC, hSavedFont);
    }
    if (hRenderFont != 0) {
        platform::DeleteObject(hRenderFont);
    }
    hRenderFont = CreateRenderFont(style, size, settings);
    if (hCanvasDC == 0) {
        hCanvasDC = platform::GetDC(canvas.WindowHandle());
    }
    if (hRenderFont == 0 || hCanvasDC == 0) {
        return false;
    }
    const platform::HGDIOBJ replaced = platform::SelectObject(hCanvasDC, hRenderFont);
    if (hSavedFont == 0) {
        hSavedFont = replaced;
    }
    return true;
}

void RenderFontSelection::Release(platform::Canvas& canvas) {
    if (hSavedFont != 0 && hCanvasDC != 0) {
        platform::SelectObject(hCanvasDC, hSavedFont);
    }
    if (hRenderFont != 0) {
        platform::DeleteObject(hRenderFont);
    }
    if (hCanvasDC != 0) {
        platform::ReleaseDC(canvas.WindowHandle(), hCanvasDC);
    }
    hRenderFont = 0;
    hSavedFont = 0;
    hCanvasDC = 0;
}

void DrawCharacter(platform::Canvas& canvas, const QString& text, const DrawSettings& settings) {
    canvas.Cls();
    // A whole number of dots in user units: half a pixel more, so that the pixel the canvas
    // rounds down to is the tenth pixel of the dot, whatever the scale.
    const auto units = [](int dots, double scale, int pixels) {
        return dots == 0 ? 0.0 : (kCanvasPixelsPerDot * dots + 0.5) * scale / pixels;
    };
    const QSize pixels = canvas.InnerSize();
    canvas.SetCurrentY(units(settings.offsetY, canvas.ScaleHeight(), pixels.height()));
    canvas.SetCurrentX(units(settings.offsetX, canvas.ScaleWidth(), pixels.width()));
    canvas.Print(FirstCharacter(text));
}

void SampleCanvasDots(const platform::Canvas& canvas, DotMatrix& dots) {
    // Every point the vote reads lies within the user scale and one unit past it.
    const int scale = static_cast<int>(canvas.ScaleHeight());
    const int side = std::max(scale, 0) + 1;
    const std::vector<std::uint32_t> points = canvas.Points(side, side);
    SampleDots(
        [&points, side, &canvas](int x, int y) {
            return x < side && y < side ? points[static_cast<std::size_t>(y * side + x)]
                                        : canvas.Point(x, y);
        },
        scale, dots);
}

DotMatrix SampleCanvasDots(const platform::Canvas& canvas, GlyphGeometry geometry) {
    DotMatrix dots(geometry);
    SampleCanvasDots(canvas, dots);
    return dots;
}

LibraryStatus LoadGlyph(platform::Canvas& canvas, const QString& text, const LibraryReader& library,
                        DotMatrix& dots, const DrawSettings& settings) {
    DrawCharacter(canvas, text, settings);
    const std::string bytes = FirstCharacterBytes(text);
    if (settings.drawAll) {
        SampleCanvasDots(canvas, dots);
        return LibraryStatus::Skipped;
    }
    if (!GlyphFromLibrary(bytes)) {
        // A GBK character outside GB2312 has no record in the library: it is sampled from the
        // canvas like a single-byte character.
        SampleCanvasDots(canvas, dots);
        return CharCode(bytes) >= 0 ? LibraryStatus::Skipped : LibraryStatus::NotGb2312;
    }
    return library(bytes);
}

GlyphRenderer::GlyphRenderer(int size) : size_(size) {
    SetUpCanvas(canvas_, size_);
}

GlyphRenderer::~GlyphRenderer() {
    font_.Release(canvas_);
}

bool GlyphRenderer::SetStyle(const RenderStyle& style) {
    return SetStyle(style, size_);
}

bool GlyphRenderer::SetStyle(const RenderStyle& style, int size) {
    return SetStyle(style, size, settings_);
}

bool GlyphRenderer::SetStyle(const RenderStyle& style, int size, const DrawSettings& settings) {
    if (size < 1 || size > kMaxGlyphSide) {
        return false;
    }
    if (size != size_) {
        // The font of the old size is no font for the new canvas.
        size_ = size;
        SetUpCanvas(canvas_, size_);
        style_.reset();
    }
    // The offset and drawAll are no part of the font.
    const bool sameFont = settings.face == settings_.face &&
                          settings.PixelSizeAt(size_) == settings_.PixelSizeAt(size_);
    if (style_ == style && sameFont && font_.hRenderFont != 0) {
        return true;
    }
    style_.reset();
    settings_ = settings;
    if (!font_.Select(canvas_, style, size_, settings)) {
        return false;
    }
    style_ = style;
    return true;
}

std::optional<DotMatrix> GlyphRenderer::Draw(const QString& text, const RenderStyle& style,
                                             GlyphGeometry geometry, const DrawSettings& settings) {
    if (geometry.width < 1 || geometry.width > geometry.height ||
        !SetStyle(style, geometry.height, settings)) {
        return std::nullopt;
    }
    DrawCharacter(canvas_, text, settings);
    return SampleCanvasDots(canvas_, geometry);
}

}  // namespace kestrova
