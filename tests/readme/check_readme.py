#!/usr/bin/env python3
"""Runs every kestrova-table and kestrova-hzk16 command that README.md shows, as written, in a
folder of its own whose build/release/bin is the build tree's program folder and whose home
(HOME) lies inside it, so that nothing reaches the real user's data folder; then the same on
an install of the build under a prefix of its own. The files the commands read are made here;
what they write is checked afterwards.

usage: check_readme.py --readme README.md --bin BUILD/bin --build BUILD --cmake CMAKE --work DIR
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys

PROGRAMS = ("kestrova-table", "kestrova-hzk16")
LIBRARY_SIZE = 94 * 94 * 32

# The text of menu.txt, which the README's first block writes.
MENU_TEXT = "温度\n设置 OK\n"


def program_words(line):
    """The words of a command line that starts one of the programs; none for another line."""
    words = shlex.split(line, comments=True)
    return words if words and os.path.basename(words[0]) in PROGRAMS else []


def readme_commands(text):
    """The command lines that start one of the programs, in the order of the README: every
    line of an sh block that has one (the others prepare for it), and inline code with
    arguments (a bare name there is only a name)."""
    commands = []
    for match in re.finditer(r"```sh\n(.*?)```|`([^`\n]+)`", text, re.S):
        block, inline = match.groups()
        if block is not None:
            lines = [line.strip() for line in block.splitlines()]
            if any(program_words(line) for line in lines):
                commands += [line for line in lines if shlex.split(line, comments=True)]
        elif len(program_words(inline)) > 1:
            commands.append(inline.strip())
    return commands


def fail(message):
    print("readme: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", required=True)
    parser.add_argument("--bin", required=True, help="the build tree's program folder")
    parser.add_argument("--build", required=True, help="the build tree, to install")
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    with open(args.readme, encoding="utf-8") as f:
        commands = readme_commands(f.read())
    for program in PROGRAMS:
        if not any(os.path.basename(program_words(c)[0]) == program
                   for c in commands if program_words(c)):
            fail("README.md shows no command of %s" % program)

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    # The same commands on the build tree's programs, then on the programs of an install
    # under a prefix of its own, which have no library beside them.
    prefix = os.path.join(work, "opt", "x")
    install = subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix],
                             capture_output=True)
    if install.returncode != 0:
        fail("cmake --install failed: " + install.stderr.decode(errors="replace"))
    for name, programs in [("build-tree", args.bin), ("installed", os.path.join(prefix, "bin"))]:
        run_commands(commands, os.path.abspath(programs), os.path.join(work, name))


def run_commands(commands, programs, work):
    """Runs the commands in the folder work, whose build/release/bin is the folder programs,
    with a home inside work."""
    home = os.path.join(work, "home")
    os.makedirs(home)
    os.makedirs(os.path.join(work, "build", "release"))
    os.symlink(programs, os.path.join(work, "build", "release", "bin"))

    # The user's shell: a home inside the work folder, the default data folders, the
    # programs also on PATH for a command written without its folder.
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("XDG_") and k != "QT_QPA_PLATFORM"}
    env["HOME"] = home
    env["PATH"] = programs + os.pathsep + env.get("PATH", "")

    outputs = {}
    for command in commands:
        run = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True,
                             timeout=60)
        if run.returncode != 0 or run.stderr:
            fail("`%s` on %s exited with %d: %s" % (command, programs, run.returncode,
                                                    run.stderr.decode(errors="replace")))
        outputs[command] = run.stdout.decode("utf-8")
        print("readme: ran `%s` on %s" % (command, programs))

    check_outputs(work, home, outputs)


def check_outputs(work, home, outputs):
    def read(name):
        path = os.path.join(work, name)
        if not os.path.isfile(path):
            fail("no command made %s" % name)
        with open(path, encoding="utf-8") as f:
            return f.read()

    # One array per character of "温度 25°C", one label per character of the menu.
    c_source = read("glyphs.c")
    if c_source.count("[32] = {") != 7:
        fail("glyphs.c does not hold seven glyph arrays:\n" + c_source)
    columns = read("glyphs-columns.c")
    if columns.count("[32] = {") != 7 or 'scan mode 5 "竖排分离"' not in columns:
        fail("glyphs-columns.c does not hold the seven glyphs in scan mode 5:\n" + columns)
    asm = read("menu.asm")
    characters = len(MENU_TEXT.replace("\n", ""))
    if len(re.findall(r"^\s+DB\s", asm, re.M)) != 2 * characters:
        fail("menu.asm does not hold two DB lines for each of %d characters:\n%s"
             % (characters, asm))
    # The firmware tables of the menu: each of its distinct characters once.
    distinct = len(set(MENU_TEXT.replace("\n", "")))
    if read("menu_glyphs.c").count("    {0x") != distinct:
        fail("menu_glyphs.c does not hold one record for each of %d characters" % distinct)
    # Read back and written again in scan mode 5, each record with the key it brought.
    rewritten = read("menu_glyphs-columns.c")
    if rewritten.count("    {0x") != distinct or 'scan mode 5 "竖排分离"' not in rewritten:
        fail("menu_glyphs-columns.c does not hold the %d records in scan mode 5:\n%s"
             % (distinct, rewritten))
    if re.findall(r"^    \{0x[0-9A-F]{4},", rewritten, re.M) != re.findall(
            r"^    \{0x[0-9A-F]{4},", read("menu_glyphs.c"), re.M):
        fail("menu_glyphs-columns.c does not keep the keys of menu_glyphs.c")
    if not re.search(r"^_kestrova_glyphs:\n\s+\.db\s+0x00,0x%02X$" % distinct, read("menu.s"), re.M):
        fail("menu.s does not start its table with the count %d" % distinct)
    sizes = [os.path.getsize(os.path.join(work, name)) for name in ("menu.bin", "menu.idx")]
    if sizes != [32 * distinct, 2 * distinct]:
        fail("menu.bin and menu.idx hold %s bytes, not %s" % (sizes, [32 * distinct, 2 * distinct]))
    for command, out in outputs.items():
        # The menu's tables read back: each report names its character, best first (the
        # space's blank table as the library's first blank glyph, the ideographic space).
        if "--identify --input menu.asm" in command:
            found = re.findall(r'^\*  1\.   0 dots  "(.)"', out, re.M)
            if "".join(found) != MENU_TEXT.replace("\n", "").replace(" ", "\u3000"):
                fail("`%s` did not name the menu's characters first:\n%s" % (command, out))
        if "--syntax c51" in command and not re.fullmatch(
                r"(0x[0-9A-F]{2},){16}\r\n(0x[0-9A-F]{2},){15}0x[0-9A-F]{2}\s*", out):
            fail("`%s` did not write a C51 table: %r" % (command, out))

    # The library made from the Fangsong face in the user's data folder: whole, with the
    # face's own 啊 (zone B0, position A1), which is not the Song face's of the build.
    if read("menu.txt") != MENU_TEXT:
        fail("menu.txt does not hold the menu the checks expect")
    library = os.path.join(home, ".local", "share", "kestrova", "HZK16.dat")
    if not os.path.isfile(library):
        fail("no command made %s" % library)
    with open(library, "rb") as f:
        data = f.read()
    if len(data) != LIBRARY_SIZE:
        fail("the made library holds %d bytes, not %d" % (len(data), LIBRARY_SIZE))
    # The build's library, beside the programs or, installed, in ../share/kestrova.
    bin_folder = os.path.join(work, "build", "release", "bin")
    song_library = next(path for path in (os.path.join(bin_folder, "HZK16.dat"),
                                          os.path.join(bin_folder, "..", "share", "kestrova",
                                                       "HZK16.dat"))
                        if os.path.isfile(path))
    with open(song_library, "rb") as f:
        song = f.read()
    offset = ((0xB0 - 0xA1) * 94 + (0xA1 - 0xA1)) * 32
    ah = data[offset:offset + 32]
    if not any(ah) or ah == song[offset:offset + 32]:
        fail("the made library does not hold the Fangsong face's 啊")


if __name__ == "__main__":
    main()
