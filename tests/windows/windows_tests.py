#!/usr/bin/env python3
"""The Windows programs under wine, on an X server of the test's own, held to the Linux build:
the same bytes from kestrova-table and kestrova-hzk16, and the window's end-to-end steps with
the Linux tables.

wine passes no QT_* variable to a program, so nothing here sets one: the programs must choose
their platform themselves.

usage: windows_tests.py table|hzk16|window --wine WINE --prefix DIR --out DIR [options]
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import kestrova_e2e  # noqa: E402
import x_session  # noqa: E402
from x_session import Failure  # noqa: E402

# Every kind of character that takes its own path: Latin letters and a space (drawn bold and
# wide), GB2312 hanzi, punctuation, a Roman numeral and a Latin letter with a tone mark (from
# the library), a GBK character outside GB2312 (drawn), and characters that code page 936
# lacks, inside and outside the Basic Multilingual Plane (drawn as themselves).
MIXED = "Kestrova 汉字，丂é龦Ⅻ😀~"

# The glyph libraries the build makes beside the programs.
LIBRARIES = ["HZK16.dat", "HZK12.dat", "HZK24.dat", "ASC12.dat", "ASC16.dat", "ASC24.dat"]

# Output formats and styles; each is run over the mixed text.
FORMATS = [
    ["--format", "table"],
    ["--format", "table", "--syntax", "c51", "--mode", "4"],
    ["--format", "c", "--mode", "2"],
    ["--format", "asm", "--mode", "5"],
    ["--italic", "--underline", "--strike", "--no-wide", "--mode", "1"],
]


class Wine:
    """Runs Windows programs in one wine prefix with the test's display; stop() ends that
    prefix's wine server and with it every Windows process the test left."""

    def __init__(self, wine, prefix, env):
        self.wine = wine
        self.prefix = os.path.abspath(prefix)
        self.env = dict(env)
        self.env.update({"WINEPREFIX": self.prefix, "WINEDEBUG": "-all",
                         "WINEDLLOVERRIDES": "mscoree,mshtml="})
        os.makedirs(self.prefix, exist_ok=True)

    def start_prefix(self, log_path):
        """Lets the prefix finish its first start before the test's programs run in it. The
        first program of a new prefix (or of one that another wine made) sets it up, and wine
        says so on that program's standard error ("configuration in ... has been updated",
        "failed to open ... rundll32.exe"), which would be taken for the program's own
        output: here wineboot takes that start, its lines go into log_path, and the wine
        server is waited for until every process of the start has ended."""
        with open(log_path, "wb") as log:
            boot = subprocess.run([self.wine, "wineboot", "-i"], env=self.env,
                                  stdin=subprocess.PIPE, stdout=log, stderr=log, timeout=180)
            done = subprocess.run([self.server(), "-w"], env=self.env, stdin=subprocess.PIPE,
                                  stdout=log, stderr=log, timeout=180)
        if boot.returncode != 0 or done.returncode != 0:
            raise Failure("the wine prefix %s did not start (wineboot %d, wineserver %d); see %s"
                          % (self.prefix, boot.returncode, done.returncode, log_path))

    def server(self):
        return os.path.join(os.path.dirname(os.path.realpath(self.wine)), "wineserver")

    def launcher(self):
        return [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                             "wine_run"), self.wine, self.prefix]

    def run(self, program, args, cwd=None, stdin_path=None):
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.PIPE
        try:
            result = subprocess.run([self.wine, program] + args, env=self.env, cwd=cwd,
                                    stdin=stdin, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=120)
        except subprocess.TimeoutExpired:
            # A program that cannot start shows a message box, which waits for a click.
            raise Failure("%s %s did not end within 120 s" %
                          (os.path.basename(program), " ".join(args)))
        finally:
            if stdin_path:
                stdin.close()
        return result

    def appdata(self):
        """The user's application data folder (%APPDATA%) as a path of this machine."""
        result = subprocess.run([self.wine, "cmd", "/c", "echo", "%APPDATA%"], env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        windows_path = result.stdout.decode("utf-8", errors="replace").strip()
        if not windows_path.upper().startswith("C:\\"):
            raise Failure("wine gave no application data folder (%r)" % windows_path)
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def stop(self):
        server = self.server()
        if os.path.exists(server):
            subprocess.run([server, "-k"], env=self.env, stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)


def run_linux(program, args, stdin_path=None):
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.PIPE
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    try:
        return subprocess.run([program] + args, env=env, stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)
    finally:
        if stdin_path:
            stdin.close()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def expect_same(what, windows, linux):
    """Windows' result against Linux's: the exit status and every byte of standard output."""
    if windows.returncode != linux.returncode:
        raise Failure("%s: kestrova-table.exe exited %d, the Linux build %d; stderr:\n%s" %
                      (what, windows.returncode, linux.returncode,
                       windows.stderr.decode(errors="replace")))
    if windows.stdout != linux.stdout:
        at = first_difference(windows.stdout, linux.stdout)
        raise Failure("%s: the output differs from the Linux build's at byte %d:\n"
                      "windows: %r\nlinux:   %r" % (what, at, windows.stdout[max(0, at - 40):at + 40],
                                                    linux.stdout[max(0, at - 40):at + 40]))


# A face named or given as a file, its em and its place: the same dots as the Linux build.
UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"
DRAWING_SETTINGS = [
    ["--font-size", "12", "--offset", "2,2", "A"],
    ["--font", "DejaVu Sans", "--size", "24", "A"],
    ["--font", "AR PL UMing CN", "--draw-all", "--size", "24", "中"],
    ["--font", "AR PL UMing CN", "--font-size", "20", "--offset", "-1,1", "--size", "32",
     "--half-width", "AbC"],
    ["--font-file", UMING, "--draw-all", "中"],
]


def drawing_settings(args, wine, exe, linux_library):
    if not os.path.exists(UMING):
        raise Failure("%s is missing: scripts/deps installs fonts-arphic-uming" % UMING)

    def run_case(settings):
        windows = ["Z:" + a if a.startswith("/") else a for a in settings]
        return (wine.run(exe, windows), run_linux(args.linux_table, linux_library + settings))

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(run_case, DRAWING_SETTINGS))
    for settings, (windows, linux) in zip(DRAWING_SETTINGS, results):
        what = " ".join(settings)
        if linux.returncode != 0 or not linux.stdout:
            raise Failure("%s: the Linux build failed (%d): %s" %
                          (what, linux.returncode, linux.stderr.decode(errors="replace")))
        expect_same(what, windows, linux)


def table(args, wine):
    exe = os.path.join(args.windows_bin, "kestrova-table.exe")
    linux_library = ["--library", os.path.dirname(args.linux_library)]
    out = args.out

    # The same text three ways: as arguments (joined with nothing between them), from a file
    # whose name is not ASCII, with a byte order mark and CR LF line breaks, and from
    # standard input.
    text_file = os.path.join(out, "文字.txt")
    with open(text_file, "wb") as f:
        f.write(b"\xEF\xBB\xBF" + MIXED[:9].encode() + b"\r\n" + MIXED[9:].encode() + b"\r\n")
    sources = [
        ("as arguments", [MIXED[:5], MIXED[5:]], None),
        ("with --input", ["--input", text_file], None),
        ("from standard input", [], text_file),
    ]
    cases = [(style, name, source, stdin) for style in FORMATS for name, source, stdin in sources]

    def run_case(case):
        style, _, source, stdin = case
        return (wine.run(exe, style + source, stdin_path=stdin),
                run_linux(args.linux_table, linux_library + style + source, stdin))

    # A few at a time: each wine start waits mostly on the wine server.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(run_case, cases))
    for (style, name, _, _), (windows, linux) in zip(cases, results):
        what = "%s %s" % (" ".join(style), name)
        if linux.returncode != 0 or not linux.stdout:
            raise Failure("%s: the Linux build failed (%d): %s" %
                          (what, linux.returncode, linux.stderr.decode(errors="replace")))
        expect_same(what, windows, linux)

    # --output to a file whose name is not ASCII: the file holds what standard output got.
    target = os.path.join(out, "字模.inc")
    if os.path.exists(target):
        os.remove(target)
    windows = wine.run(exe, ["--format", "asm", "--output", target, MIXED])
    linux = run_linux(args.linux_table, linux_library + ["--format", "asm", MIXED])
    if windows.returncode != 0 or windows.stdout:
        raise Failure("--output %s: exit %d, standard output %r, stderr %s" %
                      (target, windows.returncode, windows.stdout,
                       windows.stderr.decode(errors="replace")))
    with open(target, "rb") as f:
        written = f.read()
    if written != linux.stdout:
        raise Failure("--output %s: the file differs from the Linux build's output at byte %d" %
                      (target, first_difference(written, linux.stdout)))

    output_targets(args, wine, exe, linux_library, linux.stdout)
    encodings(args, wine, exe, linux_library)
    read_back(args, wine, exe, linux_library)
    drawing_settings(args, wine, exe, linux_library)

    # Errors: a control character, and no characters at all, end the same way with nothing
    # written.
    for what, text in [("a control character", "A\a"), ("no characters", "\r\n")]:
        windows = wine.run(exe, [text])
        linux = run_linux(args.linux_table, linux_library + [text])
        if linux.returncode == 0:
            raise Failure("%s: the Linux build succeeded" % what)
        expect_same(what, windows, linux)

    # Libraries given with --library that are not whole: a short file (too short for zones 1
    # to 87 of GB2312: refused with its size), one that holds those zones and ends a few bytes
    # into the next (complete: what lies beyond its end reads as blank), and a directory in the
    # library's place (no library). The short ones in folders whose names are not ASCII.
    short_folder = os.path.join(out, "短库")
    complete_folder = os.path.join(out, "整库")
    directory_folder = os.path.join(out, "directory")
    for folder in (short_folder, complete_folder, directory_folder):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    with open(args.linux_library, "rb") as f:
        library = f.read()
    with open(os.path.join(short_folder, "HZK16.dat"), "wb") as f:
        f.write(library[:32 * 94 * 16 + 7])  # zones 1 to 16 and a few bytes of zone 17
    with open(os.path.join(complete_folder, "HZK16.dat"), "wb") as f:
        f.write(library[:32 * 94 * 87 + 7])  # zones 1 to 87 and a few bytes of zone 88
    os.makedirs(os.path.join(directory_folder, "HZK16.dat"))
    for what, folder, text, status in [
            ("a short library", short_folder, "啊阿薄汉", 1),  # 薄: the record the file cuts
            ("a library that ends after zone 87", complete_folder, "啊阿薄汉齄", 0),
            ("a directory as the library", directory_folder, "汉", 1)]:
        windows = wine.run(exe, ["--library", "Z:" + folder, text])
        linux = run_linux(args.linux_table, ["--library", folder, text])
        if linux.returncode != status:
            raise Failure("%s: the Linux build exited %d" % (what, linux.returncode))
        expect_same(what, windows, linux)

    # The library is looked for beside the program, then in the user's application data
    # folder: a copy of the program in a folder of its own finds it only there.
    alone = os.path.join(out, "alone")
    shutil.rmtree(alone, ignore_errors=True)
    os.makedirs(alone)
    shutil.copy(exe, alone)
    alone_exe = os.path.join(alone, "kestrova-table.exe")
    missing = wine.run(alone_exe, ["汉"])
    if missing.returncode != 1 or missing.stdout:
        raise Failure("without HZK16.dat beside the program or in %%APPDATA%%\\kestrova, "
                      "汉 gave exit %d and %r" % (missing.returncode, missing.stdout))
    data_folder = os.path.join(wine.appdata(), "kestrova")
    os.makedirs(data_folder, exist_ok=True)
    placed = os.path.join(data_folder, "HZK16.dat")
    shutil.copy(os.path.join(args.windows_bin, "HZK16.dat"), placed)
    try:
        windows = wine.run(alone_exe, ["汉字"])
    finally:
        os.remove(placed)
    expect_same("HZK16.dat from %APPDATA%\\kestrova", windows,
                run_linux(args.linux_table, linux_library + ["汉字"]))
    # The help names the folders and the output targets that Windows has.
    helped = wine.run(exe, ["--help"])
    help_text = helped.stdout.decode("utf-8", errors="replace")
    for wanted, unwanted in [("%APPDATA%\\kestrova", "~/.local/share"), ("NUL", "/dev/fd/N")]:
        if helped.returncode != 0 or wanted not in help_text or unwanted in help_text:
            raise Failure("kestrova-table.exe --help (exit %d) should name %s, not %s:\n%s" %
                          (helped.returncode, wanted, unwanted, help_text))
    print("windows table: passed")


def windows_path(path):
    """A path of this machine as a Windows program spells it on wine's Z: drive."""
    return "Z:" + path.replace("/", "\\")


def attributes(wine, path):
    """The attribute letters that wine's attrib shows for a file ("A", "AH", ...)."""
    result = subprocess.run([wine.wine, "attrib", windows_path(path)], env=wine.env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    line = result.stdout.decode("utf-8", errors="replace").strip()
    return "".join(c for c in line.split("Z:", 1)[0] if c.isalpha())


def output_targets(args, wine, exe, linux_library, expected):
    """--output over an existing file, to "-", and onto the input file. (NUL is not tried:
    wine may hand that device to the host's own null device, which no test may write to.)"""
    folder = os.path.join(args.out, "targets")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)

    # An existing, longer, hidden file is replaced whole and stays hidden, with no temporary
    # file left beside it; the path is given as Windows spells it.
    existing = os.path.join(folder, "old.inc")
    with open(existing, "wb") as f:
        f.write(b"x" * (len(expected) + 1000))
    subprocess.run([wine.wine, "attrib", "+h", windows_path(existing)], env=wine.env,
                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                   timeout=60, check=True)
    if "H" not in attributes(wine, existing):
        raise Failure("wine's attrib +h did not hide %s (%s)" % (existing, attributes(wine, existing)))
    windows = wine.run(exe, ["--format", "asm", "--output", windows_path(existing), MIXED])
    if windows.returncode != 0 or windows.stdout:
        raise Failure("--output over an existing file: exit %d, standard output %r, stderr %s" %
                      (windows.returncode, windows.stdout, windows.stderr.decode(errors="replace")))
    with open(existing, "rb") as f:
        written = f.read()
    if written != expected:
        raise Failure("--output over an existing file: it differs from the Linux build's output "
                      "at byte %d (%d bytes, %d expected)" %
                      (first_difference(written, expected), len(written), len(expected)))
    if "H" not in attributes(wine, existing):
        raise Failure("--output over a hidden file: the new file is not hidden (%s)" %
                      attributes(wine, existing))
    if sorted(os.listdir(folder)) != ["old.inc"]:
        raise Failure("--output left files beside its target: %s" % sorted(os.listdir(folder)))

    # "-" is standard output.
    windows = wine.run(exe, ["--format", "asm", "--output", "-", MIXED])
    expect_same("--output -", windows,
                run_linux(args.linux_table, linux_library + ["--format", "asm", "--output", "-",
                                                             MIXED]))

    # The input file as the output, named another way, is refused and left as it was.
    source = os.path.join(folder, "source.txt")
    with open(source, "wb") as f:
        f.write(MIXED.encode())
    windows = wine.run(exe, ["--input", source, "--output", windows_path(source)])
    with open(source, "rb") as f:
        kept = f.read()
    if windows.returncode != 3 or kept != MIXED.encode():
        raise Failure("--output onto the --input file: exit %d, the file %s; stderr %s" %
                      (windows.returncode, "kept" if kept == MIXED.encode() else "changed",
                       windows.stderr.decode(errors="replace")))
    if b"is the file the text is read from" not in windows.stderr and \
            b"is the input file" not in windows.stderr:
        raise Failure("--output onto the --input file: the message does not say why: %s" %
                      windows.stderr.decode(errors="replace"))


def read_back(args, wine, exe, linux_library):
    """Tables of the Linux build read back: --identify (which draws the ASCII characters to
    compare with, on the tools' drawing platform) and --decode into another layout give the
    Linux build's answer."""
    folder = os.path.join(args.out, "read-back")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    tables = os.path.join(folder, "tables.asm")
    made = run_linux(args.linux_table, linux_library + ["--format", "asm", "--mode", "3",
                                                        "--bit-order", "lsb", "字K"])
    if made.returncode != 0:
        raise Failure("the Linux build made no tables: %s" % made.stderr.decode(errors="replace"))
    with open(tables, "wb") as f:
        f.write(made.stdout)
    for what, options in [
            ("--identify", ["--identify"]),
            ("--identify --char K", ["--identify", "--char", "K", "--record", "2"]),
            ("--decode", ["--decode", "--from-mode", "3", "--from-bit-order", "lsb"]),
            ("--decode --format c", ["--decode", "--from-mode", "3", "--from-bit-order", "lsb",
                                     "--format", "c", "--mode", "0"])]:
        windows = wine.run(exe, options + ["--input", tables])
        linux = run_linux(args.linux_table, linux_library + options + ["--input", tables])
        if linux.returncode != 0 or not linux.stdout:
            raise Failure("%s: the Linux build failed (%d): %s" %
                          (what, linux.returncode, linux.stderr.decode(errors="replace")))
        expect_same(what, windows, linux)


def encodings(args, wine, exe, linux_library):
    """--input-encoding: GB18030 text gives the tables of the Linux build, by the table both
    builds decode it with (wine has no code page 54936, and Windows' Qt no ICU), and malformed
    text, in either encoding, the Linux build's message with the same byte offset."""
    folder = os.path.join(args.out, "encodings")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    cases = [
        # name, encoding, bytes; the mixed text has two-byte, four-byte and one-byte GB18030
        ("GB18030 text", "gb18030", MIXED.encode("gb18030")),
        ("GB18030 with a byte order mark", "gb18030", "\ufeff汉".encode("gb18030")),
        # Codes that GB 18030-2005 (ICU's) and GB 18030-2022 (glibc's iconv) read apart: A8 BC,
        # 81 35 F4 37, FE 51 (U+E816, not U+20087), A6 D9, 82 35 90 37, 84 31 82 36.
        ("GB18030 codes of its 2005 edition", "gb18030",
         b"A\xA8\xBC\x81\x35\xF4\x37\xFE\x51\xA6\xD9\x82\x35\x90\x37\x84\x31\x82\x36"),
        ("a GB18030 lead byte cut off by the end", "gb18030", "汉字".encode("gb18030") + b"\x81"),
        ("a GB18030 four-byte form broken in its third byte", "gb18030",
         b"AB" + "😀".encode("gb18030")[:2] + b"\x20\x30"),
        ("a GB18030 four-byte code past the BMP's", "gb18030", b"\xB0\xA1\x84\x31\xA5\x30"),
        ("UTF-8 cut short", "utf-8", "汉".encode() + "字".encode()[:2]),
        ("UTF-8 with a stray continuation byte", "utf-8", b"Kes\x80trova"),
    ]
    for name, encoding, data in cases:
        path = os.path.join(folder, "text.txt")
        with open(path, "wb") as f:
            f.write(data)
        options = ["--format", "c", "--input-encoding", encoding, "--input", path]
        windows = wine.run(exe, options)
        linux = run_linux(args.linux_table, linux_library + options)
        expect_same(name, windows, linux)
        if windows.stderr.replace(b"\r\n", b"\n") != linux.stderr:
            raise Failure("%s: kestrova-table.exe said %r, the Linux build %r" %
                          (name, windows.stderr, linux.stderr))
        if name.startswith("GB18030") and (linux.returncode != 0 or not linux.stdout):
            raise Failure("%s: the Linux build failed: %r" % (name, linux.stderr))
        if not name.startswith("GB18030") and b"(at byte " not in linux.stderr:
            raise Failure("%s: the Linux build names no byte offset: %r" % (name, linux.stderr))


def hzk16(args, wine):
    exe = os.path.join(args.windows_bin, "kestrova-hzk16.exe")
    # An output folder whose name is not ASCII: the command line arrives whole.
    folder = os.path.join(args.out, "字库")
    os.makedirs(folder, exist_ok=True)
    windows_library = os.path.join(folder, "HZK16.dat")
    linux_library = os.path.join(args.out, "linux-HZK16.dat")
    for path in (windows_library, linux_library):
        if os.path.exists(path):
            os.remove(path)
    # The font, too, under a name that is not ASCII.
    font = os.path.join(folder, "宋体.pcf.gz")
    shutil.copy(args.font, font)
    windows = wine.run(exe, [font, windows_library])
    if windows.returncode != 0:
        raise Failure("kestrova-hzk16.exe %s %s: exit %d: %s" %
                      (font, windows_library, windows.returncode,
                       windows.stderr.decode(errors="replace")))
    linux = run_linux(args.linux_hzk16, [args.font, linux_library])
    if linux.returncode != 0:
        raise Failure("the Linux kestrova-hzk16 failed: %s" % linux.stderr.decode(errors="replace"))
    with open(windows_library, "rb") as f:
        made = f.read()
    with open(linux_library, "rb") as f:
        expected = f.read()
    if made != expected:
        raise Failure("HZK16.dat of kestrova-hzk16.exe (%d bytes) differs from the Linux "
                      "tool's (%d bytes) at byte %d" %
                      (len(made), len(expected), first_difference(made, expected)))
    # A font that is missing, and a folder in a font's place, fail as on Linux and leave no
    # library behind.
    broken_target = os.path.join(args.out, "broken-HZK16.dat")
    for what, bad_font, message in [
            ("a missing font", os.path.join(args.out, "no-such-font.pcf.gz"), b"font not found"),
            ("a folder as the font", folder, b"not a file")]:
        windows = wine.run(exe, [bad_font, broken_target])
        if windows.returncode != 1 or os.path.exists(broken_target) or \
                message not in windows.stderr:
            raise Failure("kestrova-hzk16.exe with %s: exit %d, output %s, stderr %s" %
                          (what, windows.returncode,
                           "written" if os.path.exists(broken_target) else "not written",
                           windows.stderr.decode(errors="replace")))
    print("windows hzk16: passed")


# DLLs that a program may import: Windows' own. A MinGW run time (libstdc++, libgcc,
# libwinpthread) or a Qt DLL would have to ship beside the program, and nothing else does.
SYSTEM_DLL_PREFIXES = ("api-ms-win-",)
SYSTEM_DLLS = {
    "advapi32", "authz", "comdlg32", "d3d11", "d3d9", "dwmapi", "dwrite", "dxgi", "gdi32",
    "imm32", "kernel32", "msvcrt", "netapi32", "ole32", "oleaut32", "shcore", "shell32",
    "shlwapi", "user32", "userenv", "uxtheme", "version", "winmm", "ws2_32", "wtsapi32",
}


def programs(args, objdump, wrestool):
    """How each program is linked: the window a GUI program with its icon, the tools console
    programs, and all of them importing Windows' own DLLs only."""
    for name, subsystem in [("kestrova.exe", "Windows GUI"), ("kestrova-table.exe", "Windows CUI"),
                            ("kestrova-hzk16.exe", "Windows CUI")]:
        path = os.path.join(args.windows_bin, name)
        headers = subprocess.run([objdump, "-p", path], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=60, check=True).stdout.decode()
        if "(%s)" % subsystem not in headers:
            raise Failure("%s is not a %s program" % (name, subsystem))
        imported = [line.split("DLL Name:", 1)[1].strip() for line in headers.splitlines()
                    if "DLL Name:" in line]
        foreign = [dll for dll in imported if not dll.lower().startswith(SYSTEM_DLL_PREFIXES)
                   and dll.lower().rsplit(".", 1)[0] not in SYSTEM_DLLS]
        if not imported or foreign:
            raise Failure("%s imports DLLs that Windows does not have: %s" %
                          (name, ", ".join(foreign) or "(no imports were read)"))
    resources = subprocess.run([wrestool, "-l", os.path.join(args.windows_bin, "kestrova.exe")],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=60).stdout.decode()
    if "--name='IDI_ICON1'" not in resources or "type=group_icon" not in resources:
        raise Failure("kestrova.exe has no icon IDI_ICON1 among its resources:\n%s" % resources)
    # Beside the programs, as in the zip: the glyph libraries that kestrova-hzk16.exe made at
    # build time, byte for byte those of the Linux build, and their fonts' notices.
    linux_bin = os.path.dirname(args.linux_library)
    for name in LIBRARIES:
        made = os.path.join(args.windows_bin, name)
        if not os.path.isfile(made):
            raise Failure("%s is not beside the programs" % name)
        with open(made, "rb") as f, open(os.path.join(linux_bin, name), "rb") as g:
            windows_bytes, linux_bytes = f.read(), g.read()
        if windows_bytes != linux_bytes:
            raise Failure("%s of kestrova-hzk16.exe (%d bytes) differs from the Linux build's "
                          "(%d bytes) at byte %d" % (name, len(windows_bytes), len(linux_bytes),
                                                     first_difference(windows_bytes, linux_bytes)))
    licences = os.path.join(HERE, "..", "..", "data", "licences")
    for notice in sorted(os.listdir(licences)):
        if not os.path.isfile(os.path.join(args.windows_bin, "licences", notice)):
            raise Failure("licences\\%s is not beside the programs" % notice)
    print("windows programs: passed")


def window(args, wine):
    # The table of the Latin character that the Linux build draws: the window must give it.
    latin = os.path.join(args.out, "linux-latin.txt")
    linux = run_linux(args.linux_table, ["--library", os.path.dirname(args.linux_library),
                                         kestrova_e2e.LATIN])
    if linux.returncode != 0:
        raise Failure("the Linux kestrova-table failed: %s" % linux.stderr.decode(errors="replace"))
    with open(latin, "wb") as f:
        f.write(linux.stdout)
    sys.argv = ["kestrova_e2e.py", "--program", os.path.join(args.windows_bin, "kestrova.exe"),
                "--library", os.path.join(args.windows_bin, "HZK16.dat"), "--out", args.out,
                "--latin-table", latin, "--clipboard-lf"]
    for part in wine.launcher():
        sys.argv += ["--launcher", part]
    # The program's session takes this environment: wine's own diagnostics off whatever the
    # caller's environment says, so that the program's streams hold the program's lines only.
    for name in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"):
        os.environ[name] = wine.env[name]
    kestrova_e2e.main()
    dialogs(args, wine)


def dialogs(args, wine):
    """The window's dialogs that run the tools' code, once each, held to the Linux build:
    导出字符串 (File, E) saves the file that kestrova-table writes for the same text and
    options, and 读入字模 (Ctrl+Shift+V) reads a table of the Linux build from the clipboard
    into the grid."""
    linux_library = ["--library", os.path.dirname(args.linux_library)]
    folder = os.path.join(args.out, "dialogs")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    exported = os.path.join(folder, "export.c")
    text = "Kestrova 25C"
    # The dialog starts with the C format, the gb2312 index and the pictures.
    expected = run_linux(args.linux_table, linux_library + ["--format", "c", "--index",
                                                            "gb2312", "--art", text])
    table = run_linux(args.linux_table, linux_library + ["--mode", "3", kestrova_e2e.CHINESE])
    if expected.returncode != 0 or table.returncode != 0:
        raise Failure("the Linux kestrova-table failed: %s" %
                      (expected.stderr + table.stderr).decode(errors="replace"))
    dots = kestrova_e2e.record_dots(kestrova_e2e.library_record(args.linux_library,
                                                                kestrova_e2e.CHINESE))
    program = os.path.join(args.windows_bin, "kestrova.exe")
    with x_session.Session(program, folder, launcher=wine.launcher()) as session:
        session.start_program()
        run = kestrova_e2e.Run(session, folder)
        run.check_layout_once_painted()

        session.focus_window(int(session.window))
        before = set(session.shown_windows())
        session.key("alt+f")
        if not session.wait_for(lambda: set(session.shown_windows()) - before, timeout=20):
            raise Failure("Alt+F opened no menu")
        session.key("e")
        # The dialog and the system's file dialog it opens have the same caption: the file
        # dialog is the other window of that title.
        dialog = session.wait_for_window("导出字符串", timeout=30)
        session.focus_window(dialog)
        session.key("ctrl+a")
        session.type_text(text)
        session.key("Return")  # 保存(&S)..., the default button

        def file_dialog():
            others = [w for w, name in session.shown_windows().items()
                      if name == "导出字符串" and w != dialog]
            return min(others) if others else None
        chooser = session.wait_for(file_dialog, timeout=30)
        if not chooser:
            raise Failure("保存(&S)... of 导出字符串 opened no file dialog")
        session.focus_window(chooser)
        session.type_text(windows_path(exported))
        session.key("Return")

        def saved():
            if not os.path.exists(exported):
                return None
            with open(exported, "rb") as f:
                return f.read() == expected.stdout
        if not session.wait_for(saved, timeout=30):
            raise Failure("导出字符串 of %r did not save the Linux build's file to %s (%s)" %
                          (text, exported, "it differs" if os.path.exists(exported)
                           else "nothing was written"))
        session.key("Escape")
        if not session.wait_for(lambda: dialog not in session.shown_windows(), timeout=20):
            raise Failure("Esc did not close the 导出字符串 dialog")

        # xclip stays in the background to serve the clipboard: its streams go to a file, so
        # that nothing waits for them to close.
        with open(os.path.join(folder, "xclip.log"), "wb") as log:
            subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=session.env,
                           input=table.stdout, stdout=log, stderr=log, timeout=20, check=True)
        session.key("ctrl+shift+v")
        session.focus_window(session.wait_for_window("读入字模", timeout=30))
        session.key("Return")  # 读入, the reading found first
        if not session.wait_for(lambda: kestrova_e2e.grid_on_screen(run.shot()) == dots,
                                timeout=20):
            raise Failure("读入字模 of the Linux build's table of %r in mode 3 did not show its "
                          "HZK16.dat record in the grid" % kestrova_e2e.CHINESE)
        status = session.close_window()
        if status != 0:
            raise Failure("kestrova ended with exit status %d after its window was closed" %
                          status)
        output = session.program_output()
        if output:
            raise Failure("kestrova wrote to the console:\n%s" % output.decode(errors="replace"))
    print("windows dialogs: passed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("test", choices=["programs", "table", "hzk16", "window"])
    parser.add_argument("--wine", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--windows-bin", required=True)
    parser.add_argument("--linux-table", required=True)
    parser.add_argument("--linux-hzk16", required=True)
    parser.add_argument("--linux-library", required=True)
    parser.add_argument("--font")
    parser.add_argument("--objdump")
    parser.add_argument("--wrestool")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for path in (args.linux_table, args.linux_hzk16, args.linux_library):
        if not os.path.isfile(path):
            raise Failure("%s is missing: build the Linux dev preset first (scripts/windows "
                          "--test does)" % path)

    if args.test == "programs":
        programs(args, args.objdump, args.wrestool)
        return
    boot_log = os.path.join(args.out, "wineboot.log")
    if args.test == "window":
        # The end-to-end run brings up its own X server.
        wine = Wine(args.wine, args.prefix, os.environ)
        try:
            wine.start_prefix(boot_log)
            window(args, wine)
        finally:
            wine.stop()
        return
    with x_session.Session(None, args.out) as session:
        wine = Wine(args.wine, args.prefix, session.env)
        try:
            wine.start_prefix(boot_log)
            {"table": table, "hzk16": hzk16}[args.test](args, wine)
        finally:
            wine.stop()


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("windows: FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
