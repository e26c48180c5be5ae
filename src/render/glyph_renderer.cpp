#include "render/glyph_renderer.h"

#include <QByteArray>

#include "glyph/canvas_vote.h"
#include "glyph/char_code.h"
#include "platform/code_page.h"
#include "platform/fonts.h"

namespace kestrova {

QString FirstCharacter(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const qsizetype n =
        (text[0].isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate()) ? 2 : 1;
    return text.left(n);
}

std::string FirstCharacterBytes(const QString& text) {
    const QByteArray bytes = platform::FirstCharacterCp936(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

platform::HFONT CreateRenderFont(const RenderStyle& style) {
    const RenderFontArguments a = RenderFontFor(style);
    const QByteArray face = platform::ToCp936(QString::fromUtf8(a.faceName));
    return platform::CreateFontA(a.height, a.width, a.escapement, a.orientation, a.weight, a.italic,
                                 a.underline, a.strikeOut, a.charSet, a.outPrecision,
                                 a.clipPrecision, a.quality, a.pitchAndFamily, face.constData());
}

void DrawCharacter(platform::Canvas& canvas, const QString& text) {
    canvas.Cls();
    canvas.SetCurrentY(0);
    canvas.SetCurrentX(0);
    canvas.Print(FirstCharacter(text));
}

void SampleCanvasDots(const platform::Canvas& canvas, DotMatrix& dots) {
    const QSize inner = canvas.InnerSize();
    SampleDots([&canvas, inner](int x, int y) { return canvas.PointAt(inner, x, y); },
               static_cast<int>(canvas.ScaleWidth()), dots);
}

LibraryStatus LoadGlyph(platform::Canvas& canvas, const QString& text, const LibraryReader& library,
                        DotMatrix& dots) {
    DrawCharacter(canvas, text);
    const std::string bytes = FirstCharacterBytes(text);
    if (CharCode(bytes) >= 0) {
        SampleCanvasDots(canvas, dots);
        return LibraryStatus::Skipped;
    }
    // A GBK character outside GB2312 has no record in the library: it is sampled from the
    // canvas like a single-byte character.
    const LibraryStatus status = library(bytes);
    if (status == LibraryStatus::NotGb2312) {
        SampleCanvasDots(canvas, dots);
    }
    return status;
}

GlyphRenderer::GlyphRenderer() : canvas_(std::make_unique<platform::Canvas>()) {
    canvas_->resize(kCanvasPixels, kCanvasPixels);
    canvas_->SetOwnFont(platform::SongFont(9, true));
    canvas_->SetScaleMode(0);
    canvas_->SetScaleHeight(kCanvasScale);
    canvas_->SetScaleWidth(kCanvasScale);
    dc_ = platform::GetDC(canvas_->WindowHandle());
}

GlyphRenderer::~GlyphRenderer() {
    if (savedFont_ != 0) {
        platform::SelectObject(dc_, savedFont_);
    }
    if (font_ != 0) {
        platform::DeleteObject(font_);
    }
    if (dc_ != 0) {
        platform::ReleaseDC(canvas_->WindowHandle(), dc_);
    }
}

bool GlyphRenderer::SetStyle(const RenderStyle& style) {
    if (style_ == style && font_ != 0) {
        return true;
    }
    if (dc_ == 0) {
        return false;
    }
    if (savedFont_ != 0) {
        platform::SelectObject(dc_, savedFont_);
    }
    if (font_ != 0) {
        platform::DeleteObject(font_);
    }
    style_.reset();
    font_ = CreateRenderFont(style);
    if (font_ == 0) {
        return false;
    }
    const platform::HGDIOBJ replaced = platform::SelectObject(dc_, font_);
    if (savedFont_ == 0) {
        savedFont_ = replaced;
    }
    style_ = style;
    return true;
}

}  // namespace kestrova
