/* Draws a line of text through a C table of kestrova-table's, as firmware would: each
   character is looked up by its key and drawn into the frame buffer by the README's
   kestrova_find and kestrova_draw (lookup.c), left to right, each one advancing by its
   record's width. Prints the frame.

   Built beside the table: glyphs.c and lookup.c in a folder given with -I.
   Usage: render_c KEY...   (keys in hex: CEC2 for 温 with a gb2312 index, 6E29 with unicode) */
#include <stdlib.h>

#include "frame.h"
#include "glyphs.c"
#include "lookup.c"

int main(int argc, char** argv) {
    unsigned int x = 0;
    int i;
    for (i = 1; i < argc; ++i) {
        const unsigned char width = kestrova_draw(strtoul(argv[i], 0, 16), x);
        if (width == 0) {
            fprintf(stderr, "no glyph for %s\n", argv[i]);
            return 1;
        }
        x += width;
    }
    frame_print(x, KESTROVA_GLYPH_HEIGHT);
    return 0;
}
