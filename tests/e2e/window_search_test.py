#!/usr/bin/env python3
"""The wait for the program's window, on an X server where other windows come and go all the
time, as a first start's dialogs and tooltips do: it must find the shown window of that title,
and neither a hidden window of the same title nor a window that goes while it is asked about
may end the wait.

usage: window_search_test.py --out DIR
"""

import argparse
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x_session  # noqa: E402
from x_session import Failure  # noqa: E402


def make_window(connection, title, mapped):
    screen = connection.screen()
    window = screen.root.create_window(10, 10, 40, 30, 0, screen.root_depth)
    window.set_wm_name(title)
    if mapped:
        window.map()
    connection.flush()
    return window


def churn(display_name, stop, made):
    """Maps and destroys windows, with children, as fast as the server takes them."""
    from Xlib import display  # python3-xlib

    connection = display.Display(display_name)
    try:
        while not stop.is_set():
            windows = [make_window(connection, "passing", True) for _ in range(20)]
            for window in windows:
                window.create_window(0, 0, 5, 5, 0, connection.screen().root_depth).map()
            connection.sync()
            for window in windows:
                window.destroy()
            connection.sync()
            made[0] += len(windows)
    finally:
        connection.close()


def main():
    from Xlib import display  # python3-xlib

    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with x_session.Session(None, args.out) as session:
        stop = threading.Event()
        made = [0]
        mover = threading.Thread(target=churn, args=(session.display, stop, made))
        mover.start()
        connection = display.Display(session.display)
        try:
            # A window of the title that is not shown yet, then the one that is.
            make_window(connection, "Kestrova", False)
            if not session.wait_for(lambda: made[0] >= 200, timeout=20):
                raise Failure("the windows that come and go were not made")
            try:
                session.wait_for_window("Kestrova", timeout=2)
                raise Failure("the hidden window was taken for a shown one")
            except Failure as failure:
                if "was shown within" not in str(failure):
                    raise
            shown = make_window(connection, "Kestrova", True)
            connection.sync()
            for _ in range(20):
                found = session.wait_for_window("Kestrova", timeout=10)
                if found != shown.id:
                    raise Failure("the wait found window %#x, not the shown one %#x" %
                                  (found, shown.id))
        finally:
            stop.set()
            mover.join()
            connection.close()
    print("window search: passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("window search: FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
