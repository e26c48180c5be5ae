#!/usr/bin/env python3
"""The window's program as linked: the functions that src/app/startup_order.txt lists are
still functions of the program, and the linker placed them side by side. Fails with what to
do when the list no longer matches the program (scripts/startup-order writes it again).

usage: check_startup_order.py PROGRAM ORDER_FILE
"""

import subprocess
import sys

SHARE_FOUND = 0.9  # of the listed functions, still in the program and placed together
SLACK = 16 * 1024  # bytes of other code allowed among them (alignment, a cold part)


def main():
    program, order_file = sys.argv[1:3]
    with open(order_file) as f:
        listed = [line.strip()[len(".text."):] for line in f if line.startswith(".text.")]
    if not listed:
        sys.exit("startup order: %s lists no section" % order_file)
    listing = subprocess.run(["nm", "-S", "--defined-only", program], check=True,
                             capture_output=True, text=True).stdout
    functions = {}
    for parts in (line.split() for line in listing.splitlines()):
        if len(parts) == 4 and parts[2] in "tTwW":
            functions[parts[3]] = (int(parts[0], 16), int(parts[1], 16))
    found = [name for name in listed if name in functions]
    if len(found) < SHARE_FOUND * len(listed):
        gone = [name for name in listed if name not in functions]
        sys.exit("startup order: %d of the %d functions that %s lists are no longer in %s "
                 "(such as %s); run scripts/startup-order on a release build" %
                 (len(gone), len(listed), order_file, program, ", ".join(gone[:3])))
    # One place each: a constructor's two names share an address.
    places = sorted(set(functions[name] for name in found))
    total = sum(size for _, size in places)
    width = total + SLACK
    most = 0
    first = 0
    for last, (address, size) in enumerate(places):
        while address + size - places[first][0] > width:
            first += 1
        most = max(most, last - first + 1)
    if most < SHARE_FOUND * len(places):
        sys.exit("startup order: of the %d listed functions in %s, at most %d lie within %d "
                 "bytes of each other (their code is %d bytes): the linker did not place them "
                 "side by side" % (len(places), program, most, width, total))
    print("startup order: %d of %d functions found, %d placed within %d bytes" %
          (len(found), len(listed), most, width))


if __name__ == "__main__":
    main()
