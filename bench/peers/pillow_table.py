#!/usr/bin/env python3
"""A peer of `kestrova-table --format c --index gb2312` written with Pillow, for the benchmark.

Reads a UTF-8 text, takes each distinct character once (line breaks dropped), draws it 1-bit
(no antialiasing) at 16 pixels from a TrueType face on a 16 x 16 image, and writes a C table of
records {key, 32 bytes} in ascending order of the key, the key being the character's GBK code
(lead byte high; a single-byte character is its byte). The 32 bytes are the 16 rows, each row
two bytes, the leftmost dot in bit 7 of the first: the shape of kestrova-table's
`--format c --index gb2312` output in its default layout.

usage: pillow_table.py --font FONT.ttf --input TEXT --output TABLE.c
"""

import argparse
import sys

from PIL import Image, ImageDraw, ImageFont

SIZE = 16
# The baseline's row: a 16-pixel CJK face's ideographs reach about 13 rows above it and one
# below, so the glyph sits in rows 1 to 15 of the cell.
BASELINE = 14

HEADER = """/* Glyph table made by pillow_table.py with Pillow.
   index gbk: the key is the GBK code, lead byte high (the byte for a single-byte character)
   %d glyphs of 16 x 16 dots, 32 bytes each, rows of two bytes, first dot in bit 7 */

typedef struct {
    unsigned short key;
    unsigned char bits[32];
} pillow_glyph;

#define PILLOW_GLYPH_COUNT %du

const pillow_glyph pillow_glyphs[PILLOW_GLYPH_COUNT] = {
"""


def gbk_key(character):
    code = character.encode("gbk")
    return code[0] if len(code) == 1 else (code[0] << 8) | code[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    with open(args.input, encoding="utf-8") as file:
        text = file.read()
    characters = set(text)
    characters.difference_update("\r\n")
    try:
        keyed = sorted((gbk_key(c), c) for c in characters)
    except UnicodeEncodeError as error:
        bad = error.object[error.start]
        sys.exit(f"pillow_table.py: U+{ord(bad):04X} has no GBK code to key it by; "
                 f"give a text of GBK characters")

    font = ImageFont.truetype(args.font, SIZE, layout_engine=ImageFont.Layout.BASIC)
    image = Image.new("1", (SIZE, SIZE), 0)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    hex_bytes = [f"0x{b:02X}" for b in range(256)]

    parts = [HEADER % (len(keyed), len(keyed))]
    last = len(keyed) - 1
    for n, (key, character) in enumerate(keyed):
        draw.rectangle((0, 0, SIZE - 1, SIZE - 1), fill=0)
        draw.text((0, BASELINE), character, font=font, fill=1, anchor="ls")
        bits = image.tobytes()  # mode "1": each row packed into two bytes, msb first
        first = ",".join(hex_bytes[b] for b in bits[:16])
        second = ",".join(hex_bytes[b] for b in bits[16:])
        parts.append(
            f"    /* U+{ord(character):04X} */\n    {{0x{key:04X}, {{\n"
            f"        {first},\n        {second}}}}}{',' if n != last else ''}\n"
        )
    parts.append("};\n")
    with open(args.output, "w", encoding="ascii") as file:
        file.write("".join(parts))


if __name__ == "__main__":
    main()
