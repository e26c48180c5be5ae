#!/usr/bin/env python3
"""kestrova-table beside two peers that turn a text into a C table of 16-pixel glyphs.

For each mixed text (the long-text cases' texts, written by `kestrova-bench --mixed-text`),
three processes make a C table of the text's distinct characters:

  tool     kestrova-table --format c --index gb2312 --input TEXT --output FILE
  pillow   pillow_table.py: the characters drawn 1-bit at 16 px with Pillow from
           DroidSansFallbackFull.ttf, records {GBK code, 32 bytes} sorted by the code
  lvgl     lv_font_conv --bpp 1 --no-kerning --format lvgl --size 16 on the same face, given
           the same characters with --symbols (found here once, outside the timing)

They run alternately: one unmeasured run each, then RUNS rounds, each round in another of the
six orders. Each run is timed from just before its process is started to its end; its peak
memory is the child's ru_maxrss. Printed: the medians, tool / pillow and lvgl / tool as the
ratio of the medians and as the median and quartiles of each round's own ratio.

Then the start-up cost of --identify: `--identify --char 中` on one table of 中 against
`--format table 中`, alternating, IDENTIFY_RUNS each.

A peer that is not installed is skipped with a message; bench/peers/install installs both
into a cache folder (~/.cache/kestrova/peers, KESTROVA_PEERS_CACHE names another).
"""

import argparse
import itertools
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LV_FONT_CONV_VERSION = "1.5.3"
FONT_NAME = "DroidSansFallbackFull.ttf"
FONT_PATHS = [
    "fonts-droid-fallback/usr/share/fonts/truetype/droid/" + FONT_NAME,  # under the cache
    "/usr/share/fonts/truetype/droid/" + FONT_NAME,
]


def cache_folder():
    default = os.path.join(os.path.expanduser("~"), ".cache", "kestrova", "peers")
    return os.environ.get("KESTROVA_PEERS_CACHE", default)


def find_font(cache):
    for path in FONT_PATHS:
        full = os.path.join(cache, path)
        if os.path.isfile(full):
            return full
    return None


def find_pillow_python():
    """An interpreter that imports PIL: this one, or Debian's, where python3-pil puts it."""
    for python in [sys.executable, "/usr/bin/python3"]:
        if python and os.path.isfile(python):
            probe = subprocess.run([python, "-c", "import PIL"], capture_output=True)
            if probe.returncode == 0:
                return python
    return None


def find_lv_font_conv(cache):
    script = os.path.join(
        cache, "lv_font_conv-" + LV_FONT_CONV_VERSION, "node_modules", "lv_font_conv",
        "lv_font_conv.js")
    node = shutil.which("node")
    if node and os.path.isfile(script):
        return [node, script]
    return None


def run(argv, folder, name):
    """Runs argv to its end, standard output and error into files of `folder`.

    Returns (seconds, peak bytes). Raises on a failed start or a non-zero exit."""
    out = os.path.join(folder, name + ".stdout")
    err = os.path.join(folder, name + ".stderr")
    actions = [
        (os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, err, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        with open(err, encoding="utf-8", errors="replace") as file:
            message = file.read().strip().splitlines()
        raise RuntimeError(
            f"{os.path.basename(argv[0])} {' '.join(argv[1:3])} ... failed: "
            + (message[-1] if message else f"exit status {os.waitstatus_to_exitcode(status)}"))
    return seconds, usage.ru_maxrss * 1024


# A child's ru_maxrss starts at this process's own peak (posix_spawn's child runs in this
# process's memory until its exec, which carries that memory's peak over into the child's
# figure), so nothing here reads a text or a table: the
# characters are found and the records counted by processes of their own, and this one stays
# near the interpreter's start-up size, which it prints as the floor of the figures.
FIND_CHARACTERS = """
import sys
with open(sys.argv[1], encoding="utf-8") as file:
    characters = sorted(set(file.read()) - set("\\r\\n"))
with open(sys.argv[2], "w", encoding="utf-8") as file:
    file.write("".join(characters))
"""


def count_in(path, pattern):
    """The lines of the file that match the extended regular expression."""
    found = subprocess.run(["grep", "-c", "-E", pattern, path], capture_output=True, text=True)
    if found.returncode > 1:
        raise RuntimeError(f"grep cannot read {path}: {found.stderr.strip()}")
    return int(found.stdout.strip() or 0)


def alternate(programs, rounds, folder):
    """One unmeasured run of each program, then `rounds` rounds in changing orders.

    `programs` maps a name to its argv. Returns name -> (seconds of each round, peak bytes of
    each round)."""
    for name, argv in programs.items():
        run(argv, folder, name)
    orders = list(itertools.permutations(programs))
    times = {name: [] for name in programs}
    peaks = {name: [] for name in programs}
    for n in range(rounds):
        for name in orders[n % len(orders)]:
            seconds, peak = run(programs[name], folder, name)
            times[name].append(seconds)
            peaks[name].append(peak)
    return {name: (times[name], peaks[name]) for name in programs}


def summary(figures, ratios):
    """Medians of the rounds, and each ratio (a over b) as the ratio of the medians with the
    median and quartiles of the rounds' own ratios (a round runs both back to back)."""
    result = {"median_s": {name: statistics.median(f[0]) for name, f in figures.items()},
              "peak_mb": {name: statistics.median(f[1]) / 1e6 for name, f in figures.items()},
              "ratios": {}}
    for a, b in ratios:
        if a in figures and b in figures:
            rounds = [x / y for x, y in zip(figures[a][0], figures[b][0])]
            quartiles = statistics.quantiles(rounds, n=4) if len(rounds) > 1 else rounds * 3
            result["ratios"][f"{a}/{b}"] = {
                "of_medians": result["median_s"][a] / result["median_s"][b],
                "rounds_median": statistics.median(rounds),
                "rounds_quartiles": [quartiles[0], quartiles[2]]}
    return result


def spread(ratio):
    low, high = ratio["rounds_quartiles"]
    return f"rounds {ratio['rounds_median']:.2f} ({low:.2f}-{high:.2f})"


def text_case(kib, bin_folder, peers, rounds, folder):
    text = os.path.join(folder, f"mixed-{kib}.txt")
    subprocess.run([os.path.join(bin_folder, "kestrova-bench"), "--mixed-text", str(kib), text],
                   check=True)
    found = os.path.join(folder, f"mixed-{kib}.characters")
    subprocess.run([sys.executable, "-c", FIND_CHARACTERS, text, found], check=True)
    with open(found, encoding="utf-8") as file:
        characters = file.read()
    programs = {
        "tool": [os.path.join(bin_folder, "kestrova-table"), "--format", "c", "--index",
                 "gb2312", "--input", text, "--output", os.path.join(folder, "tool.c")],
    }
    if "pillow" in peers:
        programs["pillow"] = [peers["pillow"], os.path.join(HERE, "pillow_table.py"), "--font",
                              peers["font"], "--input", text, "--output",
                              os.path.join(folder, "pillow.c")]
    if "lvgl" in peers:
        programs["lvgl"] = peers["lvgl"] + [
            "--bpp", "1", "--no-kerning", "--format", "lvgl", "--size", "16", "--font",
            peers["font"], "--symbols", characters, "-o",
            os.path.join(folder, "lvgl.c")]
    figures = alternate(programs, rounds, folder)

    # Each made a table of the text's characters: the same count of records from the tool and
    # Pillow; lv_font_conv leaves out what the face lacks (its Latin letters and digits).
    records = {"tool": count_in(os.path.join(folder, "tool.c"), r"^    [{]0x[0-9A-F]{4}, [{]$")}
    if records["tool"] != len(characters):
        raise RuntimeError(f"kestrova-table wrote {records['tool']} records for "
                           f"{len(characters)} characters")
    if "pillow" in programs:
        records["pillow"] = count_in(os.path.join(folder, "pillow.c"), r"^    [{]0x[0-9A-F]{4}, [{]$")
        if records["pillow"] != records["tool"]:
            raise RuntimeError(f"pillow_table.py wrote {records['pillow']} records, "
                               f"kestrova-table {records['tool']}")
    if "lvgl" in programs:
        records["lvgl"] = count_in(os.path.join(folder, "lvgl.c"), r"^    /[*] U[+][0-9A-F]+ ")
        if not 0 < records["lvgl"] <= len(characters):
            raise RuntimeError(f"lv_font_conv wrote {records['lvgl']} glyphs")
    return {"kib": kib, "input_bytes": os.path.getsize(text), "characters": len(characters),
            "records": records,
            **summary(figures, [("tool", "pillow"), ("lvgl", "tool")])}


def identify_case(bin_folder, rounds, folder):
    tool = os.path.join(bin_folder, "kestrova-table")
    table = os.path.join(folder, "zhong.txt")
    subprocess.run([tool, "--format", "table", "中", "--output", table], check=True)
    programs = {
        "identify": [tool, "--identify", "--char", "中", "--input", table, "--output",
                     os.path.join(folder, "identify.txt")],
        "table": [tool, "--format", "table", "中", "--output", os.path.join(folder, "one.txt")],
    }
    figures = alternate(programs, rounds, folder)
    return summary(figures, [("identify", "table")])


def main():
    parser = argparse.ArgumentParser(
        description="kestrova-table against Pillow and lv_font_conv, alternating runs.")
    parser.add_argument("--bin", required=True,
                        help="the folder of kestrova-table and kestrova-bench")
    parser.add_argument("--sizes", default="64,1024,10240", help="text sizes in KiB")
    parser.add_argument("--runs", type=int, default=5, help="measured rounds per text")
    parser.add_argument("--identify-runs", type=int, default=20,
                        help="measured rounds of the --identify start-up")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    if args.runs < 1 or args.identify_runs < 1:
        parser.error("--runs and --identify-runs take 1 or more")
    sizes = [int(size) for size in args.sizes.split(",")]
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

    cache = cache_folder()
    peers = {}
    font = find_font(cache)
    python = find_pillow_python()
    lvgl = find_lv_font_conv(cache)
    if font is None:
        print(f"peers: skipped, {FONT_NAME} is in neither {cache} nor /usr/share/fonts; "
              f"run bench/peers/install")
    else:
        peers["font"] = font
        if python:
            peers["pillow"] = python
        else:
            print("peers: Pillow skipped, no python3 here imports PIL; install python3-pil")
        if lvgl:
            peers["lvgl"] = lvgl
        else:
            print(f"peers: lv_font_conv skipped, lv_font_conv {LV_FONT_CONV_VERSION} is not in "
                  f"{cache}; run bench/peers/install")

    results = {"texts": [], "identify": None}
    folder = tempfile.mkdtemp(prefix="kestrova-peers-")
    try:
        print(f"text to C table, medians of {args.runs} alternating runs each "
              f"(wall time, peak memory):")
        print(f"{'text':>8} {'chars':>6}  {'kestrova-table':>17}  {'Pillow':>17}  "
              f"{'lv_font_conv':>17}  {'tool/Pillow':>11}  {'lv/tool':>7}")
        for kib in sizes:
            case = text_case(kib, args.bin, peers, args.runs, folder)
            results["texts"].append(case)
            t, m = case["median_s"], case["peak_mb"]

            def cell(name):
                if name not in t:
                    return f"{'-':>17}"
                return f"{t[name] * 1e3:8.0f} ms {m[name]:4.0f} MB"

            r = case["ratios"]
            tool_pillow = f"{r['tool/pillow']['of_medians']:11.2f}" if "tool/pillow" in r \
                else f"{'-':>11}"
            lv_tool = f"{r['lvgl/tool']['of_medians']:7.1f}" if "lvgl/tool" in r else f"{'-':>7}"
            print(f"{kib:>5} KiB {case['characters']:>6}  {cell('tool')}  {cell('pillow')}  "
                  f"{cell('lvgl')}  {tool_pillow}  {lv_tool}", flush=True)
        if len(peers) > 1:
            print("the ratios of each round's runs: median (quartiles)")
            for case in results["texts"]:
                r = case["ratios"]
                words = [f"{name} {spread(r[key])}" for key, name in
                         [("tool/pillow", "tool/Pillow"), ("lvgl/tool", "lv/tool")] if key in r]
                print(f"{case['kib']:>5} KiB  " + ", ".join(words))
        if "lvgl" in peers:
            case = results["texts"][-1]
            print(f"lv_font_conv's table leaves out the "
                  f"{case['characters'] - case['records']['lvgl']} characters that "
                  f"{FONT_NAME} lacks; Pillow draws them as its missing-glyph box")

        identify = identify_case(args.bin, args.identify_runs, folder)
        results["identify"] = identify
        t, m = identify["median_s"], identify["peak_mb"]
        print(f"\n--identify start-up, medians of {args.identify_runs} alternating runs each:")
        print(f"  --identify --char 中 on one table   {t['identify'] * 1e3:7.1f} ms "
              f"{m['identify']:5.1f} MB")
        print(f"  --format table 中                   {t['table'] * 1e3:7.1f} ms "
              f"{m['table']:5.1f} MB")
        ratio = identify["ratios"]["identify/table"]
        print(f"  identify / table                   {ratio['of_medians']:7.2f}, "
              f"{spread(ratio)}")
        floor = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024 / 1e6
        results["floor_mb"] = floor
        print(f"\npeak memory is each child's ru_maxrss, at least this driver's own {floor:.0f} MB")
    except (RuntimeError, subprocess.CalledProcessError, OSError) as error:
        print(f"compare.py: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as file:
            json.dump(results, file, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
