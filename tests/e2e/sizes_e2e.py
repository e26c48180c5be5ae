#!/usr/bin/env python3
"""End to end at the sizes beyond the designed 16 x 16: the built kestrova on its own Xvfb
server, its size chosen from 选项 → 点阵大小 with the keyboard or given by --size, a library
file opened from 文件 → 打开字库 (the file dialog typed into) or given by --library; characters
typed, dots clicked, tables extracted, copied, read back with xclip and read into the window
again.

The grid's cells are found by the rule the window documents for every size: the designed
16 x 16 area (272 pixels from cell 0's corner) holds N x N square cells of one whole-pixel
pitch, the area's pixels divided by the glyph's longer side and rounded down, centred in it.
The expected tables are worked out here from the bytes of the built libraries (rows form,
from A1A1) and the cells clicked, by the scan rules that hold at every size; nothing of the
program's own code is asked.

usage: sizes_e2e.py --program PATH --libraries DIR --out DIR
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import kestrova_e2e  # noqa: E402
import x_session  # noqa: E402
import xwd  # noqa: E402
from x_session import Failure, design_box, pair_shades  # noqa: E402

CHINESE = "字"
LATIN = "A"

# The designed grid's area in picFrame: cell 0's corner at (240, 120) twips, 16 cells of 255.
AREA_LEFT, AREA_TOP = 240 // x_session.TWIPS_PER_PIXEL, 120 // x_session.TWIPS_PER_PIXEL
AREA_SIDE = 16 * 255 // x_session.TWIPS_PER_PIXEL

# Scan modes by their option buttons' index, as their rules name them at every size.
ROWS, COLUMNS, PAGES = 0, 4, 5

# A dialog's title is its caption alone.
READ_DIALOG = "读入字模"
OPEN_DIALOG = "打开字库"


# --- the grid at a size ------------------------------------------------------------------

class Grid:
    """The cells of a glyph of width x height dots, placed by the documented rule."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pitch = AREA_SIDE // max(width, height)
        self.left = AREA_LEFT + (AREA_SIDE - width * self.pitch) // 2
        self.top = AREA_TOP + (AREA_SIDE - height * self.pitch) // 2

    def __str__(self):
        return "%d x %d" % (self.width, self.height)

    def corner(self, row, col):
        """The top-left pixel of a cell, in window pixels."""
        frame = design_box("picFrame")
        return (frame.left + self.left + col * self.pitch,
                frame.top + self.top + row * self.pitch)

    def centre(self, row, col):
        x, y = self.corner(row, col)
        return x + self.pitch // 2, y + self.pitch // 2

    def clear(self):
        return [[False] * self.width for _ in range(self.height)]


# The grid's back colour, which shows around its round cells.
BACKGROUND = (0, 0, 0)


def dots_on_screen(picture, grid, pair=4):
    """The dots the screen shows in a grid of that size: each cell's centre in the lit or the
    unlit shade of the colour pair, the gaps where four round cells meet in neither, and the
    grid's outer edge where the rule puts it, to the pixel: on the middle line of each outer
    cell the pixel outside the grid's edge is the back colour, the one next but one inside is
    the cell's shade (the one between is the circle's softened rim). None when the screen
    shows no such grid (another size or place, a cell being repainted)."""
    unlit, lit = pair_shades(pair)
    shades = (unlit, lit)
    span = (grid.width * grid.pitch, grid.height * grid.pitch)
    for r in range(grid.height):
        x, y = grid.corner(r, 0)
        y += grid.pitch // 2
        if (picture.pixel(x - 1, y) != BACKGROUND or picture.pixel(x + span[0], y) != BACKGROUND
                or picture.pixel(x + 1, y) not in shades
                or picture.pixel(x + span[0] - 2, y) not in shades):
            return None
    for c in range(grid.width):
        x, y = grid.corner(0, c)
        x += grid.pitch // 2
        if (picture.pixel(x, y - 1) != BACKGROUND or picture.pixel(x, y + span[1]) != BACKGROUND
                or picture.pixel(x, y + 1) not in shades
                or picture.pixel(x, y + span[1] - 2) not in shades):
            return None
    for r in range(1, grid.height):
        for c in range(1, grid.width):
            if picture.pixel(*grid.corner(r, c)) in shades:
                return None
    dots = []
    for r in range(grid.height):
        row = []
        for c in range(grid.width):
            colour = picture.pixel(*grid.centre(r, c))
            if colour not in shades:
                return None
            row.append(colour == lit)
        dots.append(row)
    return dots


def differing(shown, expected):
    if shown is None:
        return "no grid of that size where the placement rule puts it"
    cells = [(r, c) for r in range(len(expected)) for c in range(len(expected[0]))
             if shown[r][c] != expected[r][c]]
    return "cells %s differ" % kestrova_e2e.describe_cells(cells)


# --- the libraries' bytes and the tables -------------------------------------------------

def row_bytes(width):
    return (width + 7) // 8


def rows_to_dots(record, width, height):
    """A record in the rows form: each row in row_bytes(width) bytes, the first dot in bit 7."""
    step = row_bytes(width)
    return [[bool(record[r * step + c // 8] & (0x80 >> (c % 8))) for c in range(width)]
            for r in range(height)]


def read_record(path, index, size):
    with open(path, "rb") as f:
        f.seek(index * size)
        record = f.read(size)
    if len(record) != size:
        raise Failure("%s holds no record %d of %d bytes" % (path, index, size))
    return record


def gb2312_index(char):
    """The record of a GB2312 character in a library from A1A1, 94 to a zone."""
    code = char.encode("gb2312")
    return (code[0] - 0xA1) * 94 + (code[1] - 0xA1)


def hzk_glyph(path, size, char):
    record = read_record(path, gb2312_index(char), size * row_bytes(size))
    return rows_to_dots(record, size, size)


def asc_glyph(path, height, char):
    """A half-width glyph of an ASC file: 256 or 128 records from code 00, 96 or 95 from 20."""
    width = height // 2
    record_size = height * row_bytes(width)
    records = os.path.getsize(path) // record_size
    first = 0x20 if records <= 96 else 0x00
    return rows_to_dots(read_record(path, ord(char) - first, record_size), width, height)


def pack(bits, lsb_first):
    """Eight dots (fewer at a row's or column's end, padded unlit) as a byte."""
    bits = list(bits) + [False] * (8 - len(bits))
    value = 0
    for bit in reversed(bits) if lsb_first else bits:
        value = value * 2 + (1 if bit else 0)
    return value


def scan_bytes(dots, mode, lsb_first=False):
    """The table of a scan mode at any size: rows (0) and columns (4) byte by byte along each
    row or column, pages (5) bands of eight rows, each band's columns left to right."""
    height, width = len(dots), len(dots[0])

    def row_byte(r, k):
        return pack(dots[r][8 * k:8 * k + 8], lsb_first)

    def column_byte(c, k):
        return pack([dots[r][c] for r in range(8 * k, min(8 * k + 8, height))], lsb_first)

    if mode == ROWS:
        return [row_byte(r, k) for r in range(height) for k in range(row_bytes(width))]
    if mode == COLUMNS:
        return [column_byte(c, k) for c in range(width) for k in range(row_bytes(height))]
    if mode == PAGES:
        return [column_byte(c, k) for k in range(row_bytes(height)) for c in range(width)]
    raise ValueError("scan mode %d is not worked out here" % mode)


def table_text(values, asm):
    """The output box's text: "DB " and H tokens in ASM (a leading 0 before a letter), 0x
    tokens in C51; the first half of the values on the first line, the rest on the second."""
    if asm:
        tokens = ["%02XH" % v if "%02X" % v < "A" else "0%02XH" % v for v in values]
    else:
        tokens = ["0x%02X" % v for v in values]
    half = len(tokens) // 2
    first, second = ",".join(tokens[:half]) + ",", ",".join(tokens[half:])
    return ("DB " + first + "\r\n   " + second) if asm else (first + "\r\n" + second)


def toggled(dots, cells):
    edited = [row[:] for row in dots]
    for r, c in cells:
        edited[r][c] = not edited[r][c]
    return edited


def inverted(dots):
    return [[not d for d in row] for row in dots]


def write_column_hzk24(rows_library, path, marked_char, marks):
    """HZK24S as the original files hold it, written from the rows of the built HZK24.dat:
    the 6,768 records of zones 16 to 87 from B0A1, each the 24 columns left to right, each
    column top to bottom in 3 bytes, the top dot in bit 7. The glyph of marked_char has the
    cells `marks` toggled, so that it is told apart from the library folder's. Returns that
    glyph."""
    marked = None
    out = bytearray()
    for zone in range(16, 88):
        for position in range(1, 95):
            record = read_record(rows_library, (zone - 1) * 94 + position - 1, 72)
            dots = rows_to_dots(record, 24, 24)
            if bytes((0xA0 + zone, 0xA0 + position)) == marked_char.encode("gb2312"):
                dots = marked = toggled(dots, marks)
            out += bytes(scan_bytes(dots, COLUMNS))
    with open(path, "wb") as f:
        f.write(out)
    return marked


# --- driving the window ------------------------------------------------------------------

class SizeRun(kestrova_e2e.Run):
    """One start of the program, with the steps the cases share."""

    def dots(self, grid):
        return dots_on_screen(self.shot(), grid)

    def wait_for_dots(self, grid, expected, what, timeout=10):
        if not self.s.wait_for(lambda: self.dots(grid) == expected, timeout=timeout):
            raise Failure("%s: the grid does not show the %s dots expected (%s)" %
                          (what, grid, differing(self.dots(grid), expected)))

    def stable_dots(self, grid):
        first, second = self.dots(grid), self.dots(grid)
        return first if first is not None and first == second else None

    def type_into_input(self, char, grid):
        """Clicks the input box and types one character; returns the dots the grid then
        shows, once two pictures in a row agree."""
        before = self.dots(grid)
        self.s.click("txtInput")
        # As in the 16 x 16 test: a stroke through a keycode bound for it may arrive before
        # the binding and give no character; the box still holds its selected character, so
        # the stroke is repeated.
        changed = None
        for _ in range(3):
            self.s.type_text(char)
            changed = self.s.wait_for(
                lambda: (lambda d: d if d is not None and d != before else None)(
                    self.dots(grid)), timeout=3)
            if changed:
                break
        if not changed:
            raise Failure("txtInput: typing %r changed nothing on the %s grid" % (char, grid))
        shown = self.s.wait_for(lambda: self.stable_dots(grid), timeout=5)
        if not shown:
            raise Failure("txtInput: after %r the %s grid did not settle" % (char, grid))
        return shown

    def click_cells(self, grid, dots, cells):
        """Clicks the cells at their centres; returns the dots with theirs toggled, once the
        grid shows them."""
        edited = toggled(dots, cells)
        for r, c in cells:
            self.s.click_at(*grid.centre(r, c))
        if not self.s.wait_for(lambda: self.dots(grid) == edited):
            shown = self.dots(grid) or dots
            missed = [(r, c) for r, c in cells if shown[r][c] != edited[r][c]]
            raise Failure("%s grid: a click at the centre of cells %s did not toggle their dots "
                          "(pitch %d pixels from %s)" %
                          (grid, kestrova_e2e.describe_cells(missed), grid.pitch,
                           grid.corner(0, 0)))
        return edited

    def wait_for_dialog(self, title):
        """Waits for a dialog and for the keyboard to be in it."""
        dialog = self.s.wait_for_window(title, timeout=30)
        self.s.focus_window(dialog)
        return dialog

    def wait_gone(self, dialog, what):
        if not self.s.wait_for(lambda: dialog not in self.s.shown_windows(), timeout=20):
            raise Failure("%s: the dialog did not close" % what)

    def read_back(self, keys, what):
        """Reads a table back through the menu item that `keys` reach, taking the reading
        the dialog offers first."""
        self.s.key(*keys)
        dialog = self.wait_for_dialog(READ_DIALOG)
        self.s.key("Return")
        self.wait_gone(dialog, what)

    def expect_values(self, text, values, asm, what):
        self.expect_table(text, table_text(values, asm), what)


def clear_grid_shown(run, grid, what):
    run.wait_for_dots(grid, grid.clear(), what)


def read_back_case(run, grid, edited, table, asm, keys, how):
    """The table read back into a changed grid gives the edited dots again, and the extract
    after it, in the other syntax, the same values in the same layout."""
    s = run.s
    # The grid is changed first, so that only a read-back can bring the dots back.
    s.click("lblReverse")
    run.wait_for_dots(grid, inverted(edited), "反色操作")
    run.read_back(keys, how)
    run.wait_for_dots(grid, edited, "%s of the table %r" % (how, table))
    s.click("optASM_C51(%d)" % (1 if asm else 0))
    run.expect_table(run.extract_and_copy(), table_text(values_of(table), not asm),
                     "after %s, the extract in the other syntax (the same values)" % how)


def values_of(text):
    """The values of a table text of any length, in either syntax."""
    body = text[3:] if text.startswith("DB ") else text
    tokens = [t.strip() for t in body.replace("\r\n", ",").split(",") if t.strip()]
    return [int(t[:-1], 16) if t.endswith("H") else int(t[2:], 16) for t in tokens]


# --- the cases ---------------------------------------------------------------------------

def case_12_from_the_menu(run, libraries):
    """12 x 12 chosen with the keyboard (选项, 点阵大小, the first size); 字 from HZK12.dat,
    two dots clicked, the ASM rows table, read back from the clipboard (读入字模, Ctrl+Shift+V).
    Then 半角字符 (its access key) and A from ASC12.dat, in C51 pages, read back from the
    output box (编辑, 从输出框读入, the menu's last item)."""
    s = run.s
    run.check_layout_once_painted()
    # The click gives the window the keyboard (with no window manager, X gives it the focus
    # only when the program asks on a click), so that its menu bar takes Alt and a letter.
    s.click("txtInput")
    grid = Grid(12, 12)
    s.key("alt+t", "z", "Return")
    clear_grid_shown(run, grid, "选项 → 点阵大小 → 12 × 12 (Alt+T, Z, Enter)")

    dots = hzk_glyph(os.path.join(libraries, "HZK12.dat"), 12, CHINESE)
    shown = run.type_into_input(CHINESE, grid)
    if shown != dots:
        raise Failure("%r at 12 x 12: the grid does not show its HZK12.dat record (%s)" %
                      (CHINESE, differing(shown, dots)))
    edited = run.click_cells(grid, dots, [(0, 11), (6, 3), (11, 0)])
    text = run.extract_and_copy()
    run.expect_values(text, scan_bytes(edited, ROWS), True,
                      "the edited %r at 12 x 12 in ASM, rows" % CHINESE)
    read_back_case(run, grid, edited, text, True, ["ctrl+shift+v"], "读入字模 (Ctrl+Shift+V)")

    half = Grid(6, 12)
    s.key("alt+t", "z", "h")
    # The read-back emptied the input box, so the change of size shows a clear grid.
    clear_grid_shown(run, grid, "选项 → 点阵大小 → 半角字符 (Alt+T, Z, H), the input box empty")
    latin = asc_glyph(os.path.join(libraries, "ASC12.dat"), 12, LATIN)
    shown = run.type_into_input(LATIN, half)
    if shown != latin:
        raise Failure("%r at half-width 12 (半角字符, Alt+T, Z, H): the grid does not show its "
                      "ASC12.dat record (%s)" % (LATIN, differing(shown, latin)))
    s.click("optASM_C51(1)")
    s.click("optMode(%d)" % PAGES)
    edited = run.click_cells(half, latin, [(0, 5), (11, 0)])
    text = run.extract_and_copy()
    run.expect_values(text, scan_bytes(edited, PAGES), False,
                      "the edited %r at 6 x 12 in C51, pages" % LATIN)
    s.click("optMode(%d)" % ROWS)
    read_back_case(run, half, edited, text, False, ["alt+e", "Up", "Return"],
                   "从输出框读入 (Alt+E, Up, Enter)")


def case_24_from_the_command_line(run, libraries):
    """--size 24 --preset ssd1306: 字 from HZK24.dat, two dots clicked, the C51 table in the
    preset's layout (pages, the first dot in bit 0), read back from the output box."""
    s = run.s
    grid = Grid(24, 24)
    clear_grid_shown(run, grid, "--size 24")
    s.click("txtInput")
    dots = hzk_glyph(os.path.join(libraries, "HZK24.dat"), 24, CHINESE)
    shown = run.type_into_input(CHINESE, grid)
    if shown != dots:
        raise Failure("%r at 24 x 24: the grid does not show its HZK24.dat record (%s)" %
                      (CHINESE, differing(shown, dots)))
    edited = run.click_cells(grid, dots, [(0, 23), (12, 5), (23, 12)])
    s.click("optASM_C51(1)")
    text = run.extract_and_copy()
    run.expect_values(text, scan_bytes(edited, PAGES, lsb_first=True), False,
                      "the edited %r at 24 x 24 in C51, --preset ssd1306" % CHINESE)
    s.click("optMode(%d)" % ROWS)
    read_back_case(run, grid, edited, text, False, ["alt+e", "Up", "Return"],
                   "从输出框读入 (Alt+E, Up, Enter)")


def case_32_from_the_command_line(run, libraries):
    """--size 32, which no library serves: 字 drawn, two dots clicked toggle, and the C51 table
    by columns is 128 values in two lines of 64, those of the dots shown; read back from the
    clipboard."""
    s = run.s
    grid = Grid(32, 32)
    clear_grid_shown(run, grid, "--size 32")
    s.click("txtInput")
    dots = run.type_into_input(CHINESE, grid)
    lit = sum(d for row in dots for d in row)
    if lit < 32:
        raise Failure("%r at 32 x 32 was drawn with only %d dots" % (CHINESE, lit))
    edited = run.click_cells(grid, dots, [(0, 0), (31, 31), (16, 1)])
    s.click("optASM_C51(1)")
    s.click("optMode(%d)" % COLUMNS)
    text = run.extract_and_copy()
    lines = text.split("\r\n")
    counts = [len(line.rstrip(",").split(",")) for line in lines]
    if counts != [64, 64] or not all(t.startswith("0x") and len(t) == 4
                                     for line in lines for t in line.rstrip(",").split(",")):
        raise Failure("the 32 x 32 table is not two C51 lines of 64 values: %r" % text)
    run.expect_values(text, scan_bytes(edited, COLUMNS), False,
                      "the edited %r at 32 x 32 in C51, columns" % CHINESE)
    s.click("optMode(%d)" % ROWS)
    read_back_case(run, grid, edited, text, False, ["ctrl+shift+v"], "读入字模 (Ctrl+Shift+V)")


def expect_file_glyph(run, libraries_glyph, marked, how):
    """After a column HZK24S was opened: the window edits 24 x 24 and 字 is the file's."""
    grid = Grid(24, 24)
    clear_grid_shown(run, grid, how)
    shown = run.type_into_input(CHINESE, grid)
    if shown != marked:
        which = " (it is the library folder's HZK24.dat)" if shown == libraries_glyph else ""
        raise Failure("%s: %r does not show the opened file's glyph%s (%s)" %
                      (how, CHINESE, which, differing(shown, marked)))
    text = run.extract_and_copy()
    run.expect_values(text, scan_bytes(marked, ROWS), True,
                      "%r of the opened file in ASM, rows" % CHINESE)


def case_column_file_from_the_menu(run, library_glyph, marked, path):
    s = run.s
    run.check_layout_once_painted()
    s.click("txtInput")
    s.key("alt+f", "o")
    dialog = run.wait_for_dialog(OPEN_DIALOG)
    # The file name box has the keyboard. Enter closes the completion list that typing the
    # path may open and reaches the box, which opens the file.
    s.key("ctrl+a")
    s.type_text(path)
    s.key("Return")
    run.wait_gone(dialog, "打开字库 with %s typed" % path)
    expect_file_glyph(run, library_glyph, marked, "文件 → 打开字库 of %s" % path)


def case_column_file_from_the_command_line(run, library_glyph, marked, path):
    run.s.click("txtInput")
    expect_file_glyph(run, library_glyph, marked, "--library %s" % path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--libraries", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    for name in ("HZK12.dat", "HZK24.dat", "ASC12.dat"):
        if not args.libraries or not os.path.isfile(os.path.join(args.libraries, name)):
            raise Failure("%s was not made in %r: the build makes it from Debian's bitmap fonts "
                          "(scripts/deps installs them)" % (name, args.libraries))
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)

    # The user's file: the original column form, 字 marked so that it differs from HZK24.dat.
    column_file = os.path.join(args.out, "fonts", "HZK24S")
    os.makedirs(os.path.dirname(column_file))
    rows_library = os.path.join(args.libraries, "HZK24.dat")
    library_glyph = hzk_glyph(rows_library, 24, CHINESE)
    marked = write_column_hzk24(rows_library, column_file, CHINESE,
                                [(0, 0), (0, 1), (0, 2), (1, 0), (23, 23)])

    cases = [
        ("12 x 12 from the menu", [], lambda run: case_12_from_the_menu(run, args.libraries)),
        ("24 x 24 from --size", ["--size", "24", "--preset", "ssd1306"],
         lambda run: case_24_from_the_command_line(run, args.libraries)),
        ("32 x 32 from --size", ["--size", "32"],
         lambda run: case_32_from_the_command_line(run, args.libraries)),
        ("a column HZK24S from 打开字库", [],
         lambda run: case_column_file_from_the_menu(run, library_glyph, marked, column_file)),
        ("a column HZK24S from --library", ["--library", column_file],
         lambda run: case_column_file_from_the_command_line(run, library_glyph, marked,
                                                            column_file)),
    ]
    with x_session.Session(args.program, args.out) as session:
        for name, arguments, case in cases:
            try:
                run_case(session, args.out, arguments, case)
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure))
            print("e2e sizes: %s: passed" % name)
    print("e2e sizes: passed")


def run_case(session, out, arguments, case):
    session.start_program(arguments)
    run = SizeRun(session, out)
    try:
        case(run)
        status = session.close_window()
        if status != 0:
            raise Failure("kestrova ended with exit status %d after its window was closed" %
                          status)
    finally:
        if session.app.poll() is None:
            screenshot = os.path.join(out, "e2e-window.xwd")
            xwd.write_png(session.dump(screenshot), screenshot[:-4] + ".png")
            print("screenshot of the window: %s (and .png)" % screenshot)
        step = os.path.join(out, "e2e-step.xwd")
        if os.path.exists(step):
            os.remove(step)
    output = session.program_output()
    if output:
        raise Failure("kestrova wrote to the console:\n%s" % output.decode(errors="replace"))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("e2e sizes: FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
