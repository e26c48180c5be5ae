/*
 * Turns style switches into font arguments; the other fields keep their defaults.
 */
#include "glyph/render_font.h"

namespace kestrova {

RenderFontArguments RenderFontFor(const RenderStyle& style) {
    RenderFontArguments args;
    args.width = style.wide ? 160 : 80;
    // A default RenderStyle is bold, so it gives 700.
    args.weight = style.bold ? 700 : 400;
    args.italic = style.italic ? 1 : 0;
    args.underline = style.underline ? 1 : 0;
    args.strikeOut = style.strikeOut ? 1 : 0;
    return args;
}

}  // namespace kestrova
