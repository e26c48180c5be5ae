/* Draws a line of text from a bin table of kestrova-table's and its index, read as the README
   describes a mixed table's: the index holds per record its key (KEY_BYTES bytes, high byte
   first), its width in one byte and the offset of its bytes in the glyph file in four bytes,
   high byte first, in ascending order of the key. Each character is found by a binary search
   on the key and drawn left to right (rows of (width + 7) / 8 bytes, first dot in bit 7), each
   one advancing by its record's width. Prints the frame.

   Usage: render_bin HEIGHT KEY_BYTES GLYPHS INDEX KEY...   (keys in hex) */
#include <stdlib.h>

#include "frame.h"

static unsigned char* read_file(const char* path, long* size) {
    FILE* file = fopen(path, "rb");
    unsigned char* bytes;
    if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (*size = ftell(file)) < 0 ||
        fseek(file, 0, SEEK_SET) != 0) {
        return NULL;
    }
    bytes = malloc((size_t)*size + 1);
    if (bytes == NULL || fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
        return NULL;
    }
    fclose(file);
    return bytes;
}

static unsigned long high_first(const unsigned char* bytes, int count) {
    unsigned long value = 0;
    int i;
    for (i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

int main(int argc, char** argv) {
    unsigned int height, x = 0, r, c;
    int key_bytes, entry, i;
    long glyphs_size, index_size;
    unsigned char *glyphs, *index;
    if (argc < 5) {
        fprintf(stderr, "usage: render_bin HEIGHT KEY_BYTES GLYPHS INDEX KEY...\n");
        return 2;
    }
    height = (unsigned int)atoi(argv[1]);
    key_bytes = atoi(argv[2]);
    entry = key_bytes + 5;
    glyphs = read_file(argv[3], &glyphs_size);
    index = read_file(argv[4], &index_size);
    if (glyphs == NULL || index == NULL) {
        fprintf(stderr, "cannot read the table\n");
        return 1;
    }
    for (i = 5; i < argc; ++i) {
        const unsigned long key = strtoul(argv[i], 0, 16);
        long lo = 0, hi = index_size / entry, found = -1;
        const unsigned char *e, *bits;
        unsigned int width;
        unsigned long offset;
        while (lo < hi) {
            const long mid = lo + (hi - lo) / 2;
            const unsigned long k = high_first(index + mid * entry, key_bytes);
            if (k < key) {
                lo = mid + 1;
            } else if (k > key) {
                hi = mid;
            } else {
                found = mid;
                break;
            }
        }
        if (found < 0) {
            fprintf(stderr, "no glyph for %s\n", argv[i]);
            return 1;
        }
        e = index + found * entry;
        width = e[key_bytes];
        offset = high_first(e + key_bytes + 1, 4);
        if (offset + height * ((width + 7) / 8) > (unsigned long)glyphs_size) {
            fprintf(stderr, "the record of %s lies past the end of the glyphs\n", argv[i]);
            return 1;
        }
        bits = glyphs + offset;
        for (r = 0; r < height; ++r) {
            for (c = 0; c < width; ++c) {
                if (bits[r * ((width + 7) / 8) + c / 8] & (0x80 >> (c % 8))) {
                    set_dot(x + c, r);
                }
            }
        }
        x += width;
    }
    frame_print(x, height);
    return 0;
}
