#!/usr/bin/env python3
"""End to end: the built kestrova on its own Xvfb server, typed into and clicked with xdotool
at the places the window design gives, its tables read back from the X clipboard with xclip.

The expected tables are worked out here, from the bytes of the built HZK16.dat and from the
cells clicked, by the packing and token rules of the table text; nothing of the program's own
code is asked. A click that misses its control shows up as an outcome that did not happen,
and the failure names that control.

usage: kestrova_e2e.py --program PATH --library PATH --out DIR [--icon-dir DIR]
                      [--launcher COMMAND]... [--latin-table FILE] [--clipboard-lf]

--launcher runs the program through a command (wine and its arguments, for the Windows
build); --latin-table is the table that the Latin character must give, as kestrova-table of
another build wrote it, so that two builds are held to the same dots. --icon-dir holds the
icon drawn at each size (kestrova-16.png...), which the window's X icon must show.
--clipboard-lf: the program's CR LF line breaks reach the X clipboard as LF (wine converts
them on the way).
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x_session  # noqa: E402
import xwd  # noqa: E402
from x_session import Failure, cell_box, design_box, pair_shades  # noqa: E402

CHINESE = "字"
LATIN = "A"
# Cells clicked on the Chinese glyph: the four corners, and dots on both sides of the middle.
CLICKED = [(0, 0), (0, 15), (15, 0), (15, 15), (7, 8), (9, 3), (5, 10)]


# --- expected tables ---------------------------------------------------------------------

def library_record(library, char):
    code = char.encode("gb2312")
    index = (code[0] - 0xA1) * 94 + (code[1] - 0xA1)
    with open(library, "rb") as f:
        f.seek(index * 32)
        record = f.read(32)
    return record.ljust(32, b"\0")


def record_dots(record):
    """16 x 16 Booleans: byte 2r + h holds row r, columns 8h..8h + 7, leftmost in bit 7."""
    return [[bool(record[2 * r + c // 8] & (0x80 >> (c % 8))) for c in range(16)]
            for r in range(16)]


def pack(bits):
    value = 0
    for bit in bits:
        value = value * 2 + (1 if bit else 0)
    return value


def scan_bytes(dots, mode):
    """The 32 bytes of a scan mode, output position 0 first."""
    def row_half(r, h):
        return pack(dots[r][8 * h:8 * h + 8])

    def column_half(c, h):
        return pack(dots[r][c] for r in range(8 * h, 8 * h + 8))

    positions = range(32)
    if mode == 0:
        return [row_half(p // 2, p % 2) for p in positions]
    if mode == 1:
        return [row_half(p // 2, 1 - p % 2) for p in positions]
    if mode == 2:
        return [row_half(p % 16, p // 16) for p in positions]
    if mode == 3:
        return [row_half(p % 16, 1 - p // 16) for p in positions]
    if mode == 4:
        return [column_half(p // 2, p % 2) for p in positions]
    return [column_half(p % 16, p // 16) for p in positions]


def table_text(values, asm):
    """The output box's text: "DB " and H tokens in ASM (a leading 0 when the first digit is
    a letter, so that an assembler reads a number), 0x tokens in C51; 16 values a line."""
    if asm:
        tokens = ["%02XH" % v if "%02X" % v < "A" else "0%02XH" % v for v in values]
    else:
        tokens = ["0x%02X" % v for v in values]
    first, second = ",".join(tokens[:16]) + ",", ",".join(tokens[16:])
    return ("DB " + first + "\r\n   " + second) if asm else (first + "\r\n" + second)


def parse_table(text):
    """The 32 values and the syntax of a table text, or None when it is not one."""
    asm = text.startswith("DB ")
    body = text[3:] if asm else text
    tokens = [t.strip() for t in body.replace("\r\n", ",").split(",") if t.strip()]
    if len(tokens) != 32:
        return None
    try:
        values = [int(t[:-1], 16) if asm else int(t[2:], 16) for t in tokens]
    except ValueError:
        return None
    return values, asm


# --- what the screen shows ---------------------------------------------------------------

def grid_on_screen(picture, pair=4):
    """The dots that the grid cells show, by their centre colours; None for a cell in
    neither shade of the colour pair."""
    unlit, lit = pair_shades(pair)
    dots = []
    for r in range(16):
        row = []
        for c in range(16):
            colour = picture.pixel(*cell_box(r, c).centre())
            row.append(True if colour == lit else False if colour == unlit else None)
        dots.append(row)
    return dots


def region(picture, name):
    box = design_box(name)
    return picture.crop(box.left, box.top, box.width, box.height).rows


def describe_cells(cells):
    return ", ".join("(%d, %d)" % rc for rc in cells)


def check_icon(session, icon_dir):
    """The window's X icon holds the icon at 16 to 64 pixels, each the picture drawn at that
    size; the two are compared premultiplied, which is what the window keeps."""
    shown = session.window_icon()
    for size in (16, 24, 32, 48, 64):
        if (size, size) not in shown:
            raise Failure("the window's icon has no %dx%d picture (it has %s)" %
                          (size, size, sorted(shown)))
        _, _, drawn = xwd.read_png(os.path.join(icon_dir, "kestrova-%d.png" % size))
        for i, (argb, (r, g, b, a)) in enumerate(zip(shown[(size, size)], drawn)):
            alpha = argb >> 24
            got = [alpha] + [((argb >> s) & 0xFF) * alpha // 255 for s in (16, 8, 0)]
            want = [a] + [c * a // 255 for c in (r, g, b)]
            if any(abs(u - v) > 2 for u, v in zip(got, want)):
                raise Failure("the window's %dx%d icon at (%d, %d) is %08x; the picture drawn "
                              "at that size has RGBA %s" % (size, size, i % size, i // size,
                                                            argb, (r, g, b, a)))


class Run:
    def __init__(self, session, out_dir, clipboard_lf=False):
        self.s = session
        self.out = out_dir
        self.clipboard_lf = clipboard_lf
        self.shots = 0

    def shot(self):
        self.shots += 1
        return self.s.dump(os.path.join(self.out, "e2e-step.xwd"))

    def check_layout_once_painted(self, timeout=10):
        """check_layout, again until it holds or the time is up: a window can be on the
        screen a moment before its first paint (under wine it is)."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                return self.check_layout()
            except Failure:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)

    def check_layout(self):
        """At start-up: the window's size, the 256 unlit cells and the colour options, each
        where the design puts it, by the colours of the screen."""
        # The window is the menu bar and, below it, the designed client area: as wide as the
        # design, and taller by the menu bar's height. The cells and options found at their
        # places below, that much lower, show that the client area starts right under it.
        width, height = x_session.design_client_size()
        if self.s.size[0] != width or self.s.size[1] <= height:
            raise Failure("Form1: the window is %dx%d pixels; the design gives a client area of "
                          "%dx%d with a menu bar above it" % (self.s.size + (width, height)))
        picture = self.shot()
        unlit, _ = pair_shades(4)
        for r in range(16):
            for c in range(16):
                x, y = cell_box(r, c).centre()
                if picture.pixel(x, y) != unlit:
                    raise Failure("Shape1(%d), cell (%d, %d): not at (%d, %d) where the design "
                                  "puts it (the screen shows %s there, not the unlit %s)" %
                                  (c + 16 * r, r, c, x, y, picture.pixel(x, y), unlit))
        for pair, colour in x_session.OPTION_COLORS.items():
            box = design_box("optColor(%d)" % pair)
            x, y = box.left + box.width - 4, box.top + box.height // 2  # right of the caption
            if picture.pixel(x, y) != colour:
                raise Failure("optColor(%d): not at its designed place (the screen shows %s at "
                              "(%d, %d), not its back colour %s)" %
                              (pair, picture.pixel(x, y), x, y, colour))

    def type_into_input(self, char):
        """Clicks the input box (which selects what it holds) and types one character; returns
        the grid as the screen then shows it."""
        before = grid_on_screen(self.shot())
        self.s.click("txtInput")
        changed = None
        # A character outside the keymap is typed through a keycode that xdotool binds for
        # the stroke; now and then the program reads the stroke before the new binding and
        # gets no character. The box then still holds its selected character, so the stroke
        # is repeated; a repeat after a stroke that did arrive is refused by the box's
        # one-character limit.
        for _ in range(3):
            self.s.type_text(char)
            changed = self.s.wait_for(lambda: (lambda g: g if g != before else None)(
                grid_on_screen(self.shot())), timeout=3)
            if changed:
                break
        if not changed:
            raise Failure("txtInput: typing %r after a click at %s, where the design puts the "
                          "input box, changed nothing on the grid" %
                          (char, design_box("txtInput").centre()))
        # Let the loads that one keystroke makes settle.
        return self.s.wait_for(lambda: self.stable_grid(), timeout=5)

    def stable_grid(self):
        first = grid_on_screen(self.shot())
        second = grid_on_screen(self.shot())
        return first if first == second and all(
            v is not None for row in first for v in row) else None

    def extract_and_copy(self):
        """Clicks "提取字模(&O)" and then "到剪贴板(&C)"; returns the clipboard's text."""
        output_before = region(self.shot(), "txtOutput")
        self.s.click("cmdOK")
        if not self.s.wait_for(lambda: region(self.shot(), "txtOutput") != output_before):
            raise Failure("cmdOK \"提取字模(&O)\": a click at %s, where the design puts it, wrote "
                          "no table into the output box" % (design_box("cmdOK").centre(),))
        clipboard_before = self.s.clipboard()
        self.s.click("cmdCopy")
        text = self.s.wait_for(lambda: (lambda t: t if t != clipboard_before else None)(
            self.s.clipboard()))
        if not text:
            raise Failure("cmdCopy \"到剪贴板(&C)\": a click at %s, where the design puts it, "
                          "left the clipboard as it was" % (design_box("cmdCopy").centre(),))
        return text

    def expect_table(self, text, expected, what):
        if self.clipboard_lf:
            expected = expected.replace("\r\n", "\n")
        if text == expected:
            return
        raise Failure("%s: the clipboard holds\n%r\nexpected\n%r" % (what, text, expected))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--launcher", action="append", default=[])
    parser.add_argument("--latin-table")
    parser.add_argument("--clipboard-lf", action="store_true")
    parser.add_argument("--icon-dir")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if not args.library or not os.path.isfile(args.library):
        raise Failure("HZK16.dat was not made (%r): the build makes it from gb16st.pcf.gz of "
                      "xfonts-base, which scripts/deps installs" % args.library)

    latin_table = None
    if args.latin_table:
        with open(args.latin_table, "rb") as f:
            latin_table = f.read().decode("utf-8").rstrip("\r\n")
    with x_session.Session(args.program, args.out, launcher=args.launcher) as session:
        session.start_program()
        run = Run(session, args.out, args.clipboard_lf)
        try:
            scenario(run, args.library, latin_table)
            if args.icon_dir:
                check_icon(session, args.icon_dir)
            # Closed as a user closes it; under the asan preset LeakSanitizer checks the exit.
            status = session.close_window()
            if status != 0:
                raise Failure("kestrova ended with exit status %d after its window was closed%s"
                              % (status, ":\n" + session.program_output().decode(
                                  errors="replace") if session.program_output() else ""))
        finally:
            if session.app.poll() is None:
                screenshot = os.path.join(args.out, "e2e-window.xwd")
                xwd.write_png(session.dump(screenshot), screenshot[:-4] + ".png")
                print("screenshot of the window: %s (and .png)" % screenshot)
            step = os.path.join(args.out, "e2e-step.xwd")
            if os.path.exists(step):
                os.remove(step)
        output = session.program_output()
        if output:
            raise Failure("kestrova wrote to the console:\n%s" % output.decode(errors="replace"))
    print("e2e: passed")


def scenario(run, library, latin_table=None):
    s = run.s
    run.check_layout_once_painted()

    # A Latin character: drawn on the canvas and sampled. Its table (ASM, "AB CD") must be
    # the glyph that the grid shows.
    latin_grid = run.type_into_input(LATIN)
    if not any(v for row in latin_grid for v in row):
        raise Failure("txtInput: %r loaded a glyph without a lit dot" % LATIN)
    text = run.extract_and_copy()
    parsed = parse_table(text)
    if parsed is None or not parsed[1]:
        raise Failure("the table of %r is not an ASM table: %r" % (LATIN, text))
    expected = table_text(scan_bytes(latin_grid, 0), asm=True)
    run.expect_table(text, expected, "%r in ASM, \"AB CD\" (the dots of the grid)" % LATIN)
    if latin_table is not None:
        run.expect_table(text, latin_table, "%r in ASM, \"AB CD\", as the other build draws it" %
                         LATIN)

    # A Chinese character: its dots come from HZK16.dat.
    record = library_record(library, CHINESE)
    dots = record_dots(record)
    shown = run.type_into_input(CHINESE)
    if shown != dots:
        wrong = [(r, c) for r in range(16) for c in range(16) if shown[r][c] != dots[r][c]]
        raise Failure("the grid does not show the HZK16.dat record of %r; cells %s differ" %
                      (CHINESE, describe_cells(wrong)))
    text = run.extract_and_copy()
    run.expect_table(text, table_text(list(record), asm=True),
                     "%r in ASM, \"AB CD\" (its HZK16.dat record)" % CHINESE)

    # C51, "竖排分离", and dots toggled by clicks on their cells.
    s.click("optASM_C51(1)")
    s.click("optMode(5)")
    edited = [row[:] for row in dots]
    for r, c in CLICKED:
        s.click_at(*cell_box(r, c).centre())
        edited[r][c] = not edited[r][c]
    shown = s.wait_for(lambda: (lambda g: g if g == edited else None)(
        grid_on_screen(run.shot())))
    if not shown:
        shown = grid_on_screen(run.shot())
        missed = [(r, c) for r, c in CLICKED if shown[r][c] != edited[r][c]]
        raise Failure("Shape1 cells %s: a click on each at its designed place did not toggle "
                      "its dot" % describe_cells(missed))
    text = run.extract_and_copy()
    expected = table_text(scan_bytes(edited, 5), asm=False)
    if text != expected:
        parsed = parse_table(text)
        if parsed is not None and parsed[1]:
            raise Failure("optASM_C51(1) \" C51\": the click at %s had no effect, the table "
                          "is ASM:\n%r" % (design_box("optASM_C51(1)").centre(), text))
        if parsed is not None and parsed[0] == scan_bytes(edited, 0):
            raise Failure("optMode(5) \"竖排分离\": the click at %s had no effect, the table "
                          "is in \"AB CD\" order:\n%r" % (design_box("optMode(5)").centre(), text))
    run.expect_table(text, expected, "the edited %r in C51, \"竖排分离\"" % CHINESE)

    # The edits stay after an extract: back in ASM, the next table is of the same dots.
    s.click("optASM_C51(0)")
    text = run.extract_and_copy()
    run.expect_table(text, table_text(scan_bytes(edited, 5), asm=True),
                     "the edited %r in ASM, \"竖排分离\", extracted a second time" % CHINESE)

    # Ctrl+Z takes the last toggle back, Ctrl+Y makes it again, with the focus where the last
    # click left it.
    r, c = CLICKED[-1]
    undone = [row[:] for row in edited]
    undone[r][c] = not undone[r][c]
    for keys, expected, what in (("ctrl+z", undone, "Ctrl+Z"), ("ctrl+y", edited, "Ctrl+Y")):
        s.key(keys)
        if not s.wait_for(lambda: grid_on_screen(run.shot()) == expected):
            raise Failure("%s: the grid does not show the dots with cell (%d, %d) %s" %
                          (what, r, c, "toggled back" if expected is undone else "toggled"))

    # A dialog's title as the desktop shows it is its caption alone: Qt adds the program's
    # display name to every title when one is set.
    s.key("ctrl+shift+v")
    try:
        dialog = s.wait_for_window("读入字模", timeout=10)
    except Failure:
        titles = sorted(t for t in s.shown_windows().values() if t and "读入字模" in t)
        raise Failure("Ctrl+Shift+V showed no window titled exactly 读入字模; shown: %r" % titles)
    s.focus_window(dialog)
    s.key("Escape")
    if not s.wait_for(lambda: dialog not in s.shown_windows()):
        raise Failure("Escape did not close the 读入字模 dialog")

if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("e2e: FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
