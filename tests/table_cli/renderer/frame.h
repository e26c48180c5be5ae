/* A frame buffer of one line of text for the renderers: set_dot lights a dot, frame_print
   writes the frame's first `width` columns and `height` rows as lines of '#' (lit) and '.'. */
#ifndef KESTROVA_TEST_FRAME_H
#define KESTROVA_TEST_FRAME_H

#include <stdio.h>

#define FRAME_WIDTH 512u
#define FRAME_HEIGHT 48u

static unsigned char frame[FRAME_HEIGHT][FRAME_WIDTH];

static void set_dot(unsigned int x, unsigned int y) {
    if (x < FRAME_WIDTH && y < FRAME_HEIGHT) {
        frame[y][x] = 1;
    }
}

static void frame_print(unsigned int width, unsigned int height) {
    unsigned int x, y;
    for (y = 0; y < height && y < FRAME_HEIGHT; ++y) {
        for (x = 0; x < width && x < FRAME_WIDTH; ++x) {
            putchar(frame[y][x] ? '#' : '.');
        }
        putchar('\n');
    }
}

#endif
