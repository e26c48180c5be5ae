"""Runs Kestrova on an X server of its own (Xvfb) and drives it as a person would: the pointer
and the keyboard through xdotool, the clipboard through xclip, screenshots through xwd.

Control places come from the window design (twips, relative to each control's container),
never from the program: a control that is not where the design puts it is then found by the
click that misses it."""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

import xwd

TWIPS_PER_PIXEL = 15

# The window design: name -> (container, left, top, width, height), in twips.
DESIGN = {
    "picMask(0)": (None, 0, 0, 10005, 6150),
    "picFrame": ("picMask(0)", 60, 90, 4635, 4635),
    "lblReverse": ("picFrame", 3780, 4320, 795, 255),
    "frmColor": ("picMask(0)", 4860, 90, 1215, 3195),
    "picMask(1)": ("frmColor", 60, 180, 1100, 2985),
    "optColor(1)": ("picMask(1)", 120, 1080, 975, 375),
    "optColor(2)": ("picMask(1)", 120, 600, 975, 375),
    "optColor(3)": ("picMask(1)", 120, 2520, 975, 375),
    "optColor(4)": ("picMask(1)", 120, 120, 975, 375),
    "optColor(5)": ("picMask(1)", 120, 2040, 975, 375),
    "optColor(6)": ("picMask(1)", 120, 1560, 975, 375),
    "frmFont": ("picMask(0)", 4860, 3330, 1155, 1455),
    "picMask(5)": ("frmFont", 30, 180, 1095, 1245),
    "chkBold": ("picMask(5)", 90, 90, 1100, 285),
    "chkItalic": ("picMask(5)", 90, 420, 1100, 180),
    "cmdOK": ("picMask(0)", 8640, 3480, 1215, 375),
    "cmdCopy": ("picMask(0)", 8640, 3840, 1215, 375),
    "CmdLook": ("picMask(0)", 8640, 3120, 1215, 375),
    "cmdRotateLeft": ("picMask(0)", 8640, 4200, 1215, 375),
    "cmdRotateRight": ("picMask(0)", 8640, 4560, 1215, 375),
    "txtOutput": ("picMask(0)", 0, 5040, 9825, 795),
    "picOutput": ("picMask(0)", 6240, 90, 2415, 2415),
    "txtInput": ("picMask(0)", 7440, 3930, 915, 810),
    "chkWH": ("picMask(0)", 7440, 3480, 855, 315),
    "frmShape": ("picMask(0)", 6300, 2550, 975, 855),
    "picMask(2)": ("frmShape", 60, 210, 885, 615),
    "optSquare": ("picMask(2)", 120, -30, 675, 375),
    "frmSeq": ("picMask(0)", 8760, 120, 1035, 2955),
    "picMask(4)": ("frmSeq", 240, 240, 735, 2595),
    "optMode(0)": ("picMask(4)", 0, 0, 615, 375),
    "optMode(1)": ("picMask(4)", 0, 480, 615, 375),
    "optMode(2)": ("picMask(4)", 0, 960, 615, 375),
    "optMode(3)": ("picMask(4)", 0, 1320, 615, 495),
    "optMode(4)": ("picMask(4)", 0, 1800, 495, 375),
    "optMode(5)": ("picMask(4)", 0, 2160, 735, 495),
    "frmMode": ("picMask(0)", 7380, 2550, 975, 855),
    "picMask(3)": ("frmMode", 60, 150, 885, 675),
    "optASM_C51(0)": ("picMask(3)", 90, 90, 735, 255),
    "optASM_C51(1)": ("picMask(3)", 90, 390, 735, 255),
}

# The dot grid: cell 0 at (240, 120) in picFrame, 255 x 255 twips, cells abutting.
CELL_LEFT, CELL_TOP, CELL_SIZE = 240, 120, 255

# Back colours of the colour options, and the unlit and lit shade of each colour pair (RGB).
OPTION_COLORS = {1: (255, 0, 0), 2: (0, 255, 0), 3: (0, 0, 255), 4: (255, 255, 0),
                 5: (0, 255, 255), 6: (255, 0, 255)}


def pair_shades(pair):
    lit = OPTION_COLORS[pair]
    return tuple(64 if c else 0 for c in lit), lit


class Box:
    """A rectangle in window pixels."""

    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    def centre(self):
        return self.left + self.width // 2, self.top + self.height // 2


# The menu bar's height: the designed client area lies this far below the window's top, and
# the window is taller by as much. Session.start_program measures it from the window's size.
client_top = 0


def design_box(name):
    """Where the design puts a control, in pixels from the window's origin: from the client
    area's origin, below the menu bar."""
    container, left, top, width, height = DESIGN[name]
    while container is not None:
        container, c_left, c_top, _, _ = DESIGN[container]
        left, top = left + c_left, top + c_top
    return Box(round(left / TWIPS_PER_PIXEL), round(top / TWIPS_PER_PIXEL) + client_top,
               round(width / TWIPS_PER_PIXEL), round(height / TWIPS_PER_PIXEL))


def design_client_size():
    """The designed client area's width and height, in pixels."""
    _, _, _, width, height = DESIGN["picMask(0)"]
    return round(width / TWIPS_PER_PIXEL), round(height / TWIPS_PER_PIXEL)


def cell_box(row, col):
    frame = design_box("picFrame")
    return Box(frame.left + round((CELL_LEFT + col * CELL_SIZE) / TWIPS_PER_PIXEL),
               frame.top + round((CELL_TOP + row * CELL_SIZE) / TWIPS_PER_PIXEL),
               CELL_SIZE // TWIPS_PER_PIXEL, CELL_SIZE // TWIPS_PER_PIXEL)


class Failure(Exception):
    """What the user would have seen go wrong."""


def _die_with_parent():
    # A child that outlives a killed test (ctest kills on its timeout) gets SIGTERM too.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


class Session:
    """Xvfb on a free display, the program on it, and the tools that drive it. Use it as a
    context manager: the program and the server are stopped on leaving, whatever happens."""

    def __init__(self, program, work_dir, environment=None, launcher=()):
        self.program = program
        # Put before the program, such as wine for a Windows build.
        self.launcher = list(launcher)
        self.work_dir = work_dir
        self.extra_environment = environment or {}
        self.server = None
        self.app = None
        self.window = None
        self.origin = (0, 0)
        self.size = (0, 0)
        self._runtime = None

    # --- lifetime ---

    def __enter__(self):
        for tool in ("Xvfb", "xdotool", "xclip", "xwd"):
            if shutil.which(tool) is None:
                raise Failure("%s is not installed (scripts/deps installs it)" % tool)
        # SIGTERM (a ctest timeout) unwinds through __exit__ like any other failure.
        self._old_term = signal.signal(signal.SIGTERM, _raise_exit)
        try:
            self._start_server()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        _stop(self.app)
        _stop(self.server)
        if self._runtime is not None:
            shutil.rmtree(self._runtime, ignore_errors=True)
        signal.signal(signal.SIGTERM, self._old_term)
        return False

    def _start_server(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.work_dir, "xvfb.log"), "wb")
        # -displayfd: the server picks a free display number and writes it to the pipe.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            os.set_blocking(pipe.fileno(), False)
            while not number.endswith(b"\n"):
                if self.server.poll() is not None:
                    raise Failure("Xvfb ended at start (see xvfb.log)")
                if time.monotonic() > deadline:
                    raise Failure("Xvfb gave no display number within 20 s")
                try:
                    chunk = pipe.read()
                except BlockingIOError:
                    chunk = None
                if chunk:
                    number += chunk
                else:
                    time.sleep(0.05)
        self.display = ":" + number.decode().strip()
        self._runtime = tempfile.mkdtemp(prefix="kestrova-runtime-")
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb",
                         "XDG_RUNTIME_DIR": self._runtime})
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.update(self.extra_environment)

    def start_program(self, arguments=()):
        """Starts the program with its command-line arguments and waits for its window."""
        self.stderr_path = os.path.join(self.work_dir, "kestrova.stderr")
        self.stdout_path = os.path.join(self.work_dir, "kestrova.stdout")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.app = subprocess.Popen(self.launcher + [self.program] + list(arguments),
                                        env=self.env, stdout=out, stderr=err,
                                        stdin=subprocess.PIPE, start_new_session=True,
                                        preexec_fn=_die_with_parent)
        self.window = str(self.wait_for_window("Kestrova", timeout=60))
        geometry = self.run(["xdotool", "getwindowgeometry", "--shell", self.window])
        values = dict(line.split("=", 1) for line in geometry.split())
        self.origin = (int(values["X"]), int(values["Y"]))
        self.size = (int(values["WIDTH"]), int(values["HEIGHT"]))
        global client_top
        client_top = self.size[1] - design_client_size()[1]

    def shown_windows(self):
        """The windows that are shown (mapped, with their parents), as {id: title}. The tree of
        windows is walked afresh each time: a window that goes while it is asked about (a first
        start's dialog, a tooltip) is passed over, where xdotool's search would end with
        BadWindow."""
        from Xlib import X, display, error  # python3-xlib

        connection = display.Display(self.display)
        try:
            net_wm_name = connection.intern_atom("_NET_WM_NAME")
            utf8 = connection.intern_atom("UTF8_STRING")
            shown = {}
            pending = [connection.screen().root]
            while pending:
                try:
                    children = pending.pop().query_tree().children
                except error.XError:
                    continue
                for child in children:
                    try:
                        if child.get_attributes().map_state != X.IsViewable:
                            continue
                        name = child.get_full_text_property(net_wm_name, utf8)
                        shown[child.id] = name if name is not None else child.get_wm_name()
                    except error.XError:
                        continue
                    pending.append(child)
            return shown
        finally:
            connection.close()

    def window_icon(self):
        """The program window's _NET_WM_ICON: {(width, height): [0xAARRGGBB, ...]}, the pixels
        row after row, not premultiplied."""
        from Xlib import X, display  # python3-xlib

        connection = display.Display(self.display)
        try:
            window = connection.create_resource_object("window", int(self.window, 0))
            reply = window.get_full_property(connection.intern_atom("_NET_WM_ICON"),
                                             X.AnyPropertyType)
            values = list(reply.value) if reply is not None else []
        finally:
            connection.close()
        pictures = {}
        at = 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            pictures[(width, height)] = [v & 0xFFFFFFFF for v in
                                         values[at + 2:at + 2 + width * height]]
            at += 2 + width * height
        return pictures

    def wait_for_window(self, title, timeout):
        """Waits until a window of that exact title is shown and returns its id."""
        deadline = time.monotonic() + timeout
        while True:
            found = [w for w, name in self.shown_windows().items()
                     if name == title]
            if found:
                return min(found)
            if self.app is not None:
                self.check_running()
            if time.monotonic() > deadline:
                raise Failure("no window titled %s was shown within %d s" % (title, timeout))
            time.sleep(0.1)

    def focus_window(self, window_id, timeout=20):
        """Gives that window the keyboard, so that keys typed next go there: with no window
        manager the focus follows the pointer (X's PointerRoot), so the pointer is moved to the
        window's middle; then waits until X reports the focus in it (the window itself, one
        inside it, or the pointer over it)."""
        from Xlib import X, display, error  # python3-xlib

        connection = display.Display(self.display)
        try:
            window = connection.create_resource_object("window", window_id)
            root = connection.screen().root
            geometry = window.get_geometry()
            corner = window.translate_coords(root, 0, 0)
            target = (-corner.x + geometry.width // 2, -corner.y + geometry.height // 2)
            self.run(["xdotool", "mousemove", str(target[0]), str(target[1])])

            def inside(w):
                while hasattr(w, "id") and w.id != root.id:
                    if w.id == window_id:
                        return True
                    w = w.query_tree().parent
                return False

            def focused():
                try:
                    focus = connection.get_input_focus().focus
                    if focus == X.PointerRoot:
                        pointer = root.query_pointer()
                        return (pointer.root_x, pointer.root_y) == target and \
                            inside(pointer.child)
                    return inside(focus)
                except error.XError:
                    return False

            if not self.wait_for(focused, timeout=timeout, interval=0.05):
                raise Failure("window %#x did not get the keyboard within %d s" %
                              (window_id, timeout))
        finally:
            connection.close()

    def program_output(self):
        with open(self.stdout_path, "rb") as out, open(self.stderr_path, "rb") as err:
            return out.read() + err.read()

    # --- tools ---

    def run(self, command, timeout=10, what=None, input_bytes=None):
        try:
            result = subprocess.run(command, env=self.env, input=input_bytes,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not answer within %d s" % (what or command[0], timeout))
        if result.returncode != 0:
            raise Failure("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                  result.stderr.decode(errors="replace")))
        return result.stdout.decode()

    def check_running(self):
        if self.app.poll() is not None:
            raise Failure("kestrova ended unexpectedly (exit status %d)" % self.app.returncode)

    def click_at(self, x, y):
        """A left click at a point of the window's client area, in pixels."""
        self.check_running()
        target = (self.origin[0] + x, self.origin[1] + y)
        # Not "mousemove --sync": it waits for a movement forever when the pointer is already
        # there, as it is for a second click on the same button.
        self.run(["xdotool", "mousemove", str(target[0]), str(target[1])])
        if not self.wait_for(lambda: self.pointer() == target, timeout=5, interval=0.02):
            raise Failure("the pointer did not get to %s within 5 s" % (target,))
        self.run(["xdotool", "click", "1"])

    def pointer(self):
        location = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in location.split())
        return int(values["X"]), int(values["Y"])

    def click(self, name):
        self.click_at(*design_box(name).centre())

    def type_text(self, text):
        # xdotool types a character that the keymap lacks by binding its keysym to a spare
        # keycode for the stroke, so Chinese characters are typed as keystrokes too.
        self.check_running()
        self.run(["xdotool", "type", "--delay", "40", text])

    def key(self, *keys):
        self.check_running()
        self.run(["xdotool", "key", "--delay", "40"] + list(keys))

    def clipboard(self):
        try:
            result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("xclip did not read the clipboard within 10 s")
        return result.stdout.decode("utf-8", errors="replace") if result.returncode == 0 else ""

    def dump(self, path):
        """Saves the window as an X window dump and returns its picture."""
        self.check_running()
        self.run(["xwd", "-silent", "-id", self.window, "-out", path], timeout=20,
                 what="xwd")
        return xwd.read_xwd(path)

    def close_window(self, timeout=40):
        """Closes the window as its close button would, with the WM_DELETE_WINDOW message that
        a window manager sends (this server runs none), and waits for the program to end;
        returns its exit status."""
        from Xlib import X, display, error, protocol  # python3-xlib

        self.check_running()
        connection = display.Display(self.display)
        try:
            window = connection.create_resource_object("window", int(self.window, 0))
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            if delete not in (window.get_wm_protocols() or []):
                raise Failure("Form1 does not take WM_DELETE_WINDOW, so a close button could "
                              "not close it")
            message = protocol.event.ClientMessage(
                window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            # On a heavily loaded machine a close now and then goes unanswered; a user would
            # click again, so the message is sent again while the window is still shown.
            deadline = time.monotonic() + timeout
            sent = 0
            shown = True
            while True:
                if shown:
                    window.send_event(message, event_mask=X.NoEventMask)
                    connection.flush()
                    sent += 1
                try:
                    return self.app.wait(timeout=min(10, max(0.1, deadline - time.monotonic())))
                except subprocess.TimeoutExpired:
                    if time.monotonic() >= deadline:
                        raise Failure("kestrova did not end within %d s of its window being "
                                      "closed (%d close messages sent)" % (timeout, sent))
                try:
                    shown = window.get_attributes().map_state == X.IsViewable
                except error.XError:
                    shown = False  # gone: the program is on its way out
        finally:
            connection.close()

    def wait_for(self, condition, timeout=8.0, interval=0.15):
        """Polls condition() until it returns a true value or the time is up; returns the last
        value."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(interval)


def _raise_exit(signum, _frame):
    raise SystemExit(128 + signum)
