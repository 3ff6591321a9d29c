#!/usr/bin/env python3
"""Plays the sample game in a real X server (Xvfb) on a desktop of each size
given (2560x1440 and 1366x768 by default).

For each size: starts Xvfb and runs BUILD/compose/orvelle in a fresh home
folder; on the desktops after the first it runs from a folder beside it
that links the program and the sample's files with the difficulty
variant's main.pak in place of the sample's. It makes the new player (a
click on OK, without a mouse motion just before it on the first desktop,
with one on the others), checks the menu's pixels, clicks Play, chooses
casual with the mouse where the difficulty is asked (its title and
captions checked), checks the garden's and its interface's pixels; on the
first desktop, where the sound goes to a file (SDL's disk driver), it
presses and releases the strip's MENU button and then the pause menu's
RESUME with the pointer still, and each press and release must put sound
into the file within SOUND_BOUND seconds; it opens the guide and closes
it by its back button (its title, words and caption checked), plays the
garden to its end as the headless play test does, turns full screen off
in the options when the window fills the desktop (the window must then
stand in the middle of the desktop) and leaves by the menu's exit button.
The program must end with status 0, leave its folder as it was and log no
error in the player's log.

Then, on the first size, it runs a copy of the game whose main script does
not compile: the error box must show with two buttons, its first (Yes) is
clicked, the program must end with the scripts' failure status, the
player's log must hold the error and the copy's folder must gain nothing.
Next, on the first size, it runs the game twice on a home folder that takes
no files (nor do the user-data and runtime folders): Ctrl+P is
pressed, then the box that says the new player cannot be saved is answered
by Cancel, and the second time by a SIGTERM; each time the program must end
with status 0 and leave no process or box behind, and its folder and the
home must stay as they were. The error output, which takes the log then
(never the temporary folder, which takes files), must say in each run that
the run is not recorded and that profile.log is not written, and the second
time that the SIGTERM came. Then it starts a new game and, in the garden with the picture
still, switches full screen and back twelve times by Alt+Enter (each switch
remakes the window; the garden must show in each), leaves by Escape and the
pause menu's MAIN MENU, continues the game it saved and leaves again by the
menus; the program must end with status 0 and tell of no X error. Last, on
an X server of its own of the first size, the server goes away while a mini
game of the garden is open: the program must say so once in the player's
log and end with status 0, and started again on a new server it must
continue the game with the mini game open. Screenshots go to OUT (default
BUILD/xvfb-play). The status is 1 when a size failed.

Last, on desktops with a window manager (openbox) and a panel (tint2, 40
rows along the bottom), 1024x600 and 1366x768 by default: a new game is
switched to a window by Alt+Enter, which with its frame must lie inside the
work area with the picture's shape; in the room of mini games the key goes
into the inventory, the pointer on the picture's last row opens the
inventory and a click takes the key from it into the hand; Alt+Enter to full
screen and back gives a window that fits again, and the menus end the
program with status 0. Started again, the program keeps the window, which
must fit as well, and after PLAY and CONTINUE the pointer on the picture's
last row opens the inventory.

usage: xvfb-play.py BUILD [WIDTHxHEIGHT ...] [--out OUT] [--display N] [--managed [WIDTHxHEIGHT ...]]

The desktops are the X displays N, N + 1, ... (default: free ones the X server picks);
the server that goes away is the one after them, and the managed desktops follow.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GAME_WIDTH, GAME_HEIGHT = 1024, 768  # the sample's play area

# Colours of the sample's pictures (make_sample.py).
MENU_BACKGROUND = 0x203050
MENU_BUTTON = 0x405080
MENU_BUTTON_POINTED = 0x5068A0
GARDEN_GRASS = 0x306030
# The interface along the top of the garden: its strip and its buttons.
INTERFACE = [("strip", (10, 10), 0x402818), ("hint button", (20, 12), 0x3070C0),
             ("menu button", (910, 12), 0x405080)]
CREDITS_BACKGROUND = 0x101010
# Captions: white, gold under the cursor; the titles gold.
CAPTION = 0xFFFFFF
CAPTION_POINTED = 0xF0D060
TITLE = 0xF0D060

# The guide book (sample/story.py), opened by its button on the strip: its
# page, its title's line, the scene's words under the frame a picture grows
# into, and its back button. Rectangles: x, y, width, height.
GUIDE_BUTTON = (824, 32)
GUIDE_PAGE = ((300, 10), 0x203828)
GUIDE_TITLE = (412, 40, 200, 40)
GUIDE_WORDS = ((612, 440, 400, 60), 0xF0E0B0)
GUIDE_BACK = (772, 640, 140, 50)

# The difficulty choice (sample/difficulty.py, the variant's main.pak): a
# popup of 480 x 300 in the middle, its title in the stripe across its top,
# the casual and expert buttons.
DIFFICULTY = (272, 234, 480, 300)
DIFFICULTY_TITLE = (272, 234, 480, 40)
DIFFICULTY_BUTTONS = [("casual", (312, 434, 180, 60)), ("expert", (532, 434, 180, 60))]

# The play after the menu, in the sample's game coordinates: a click and
# what the screen shows before it (the headless play test's script).
GARDEN_PLAY = [
    ("garden", (512, 392)),       # the box: the blocks mini game
    ("mini_game", (502, 384)),    # the swap that solves it
    ("solved", (232, 592)),       # the first item
    ("apple", (652, 652)),        # the second
    ("pear", (892, 332)),         # the third: the scenario ends
    ("credits", (902, 698)),      # their back button
]
MENU_PLAY = (512, 330)
MENU_OPTIONS = (512, 410)
MENU_EXIT = (512, 570)
# The options popup (400 x 300, centred): a point of its background, its
# full screen check box and its OK button.
OPTIONS_BACKGROUND = ((322, 334), 0x384828)
OPTIONS_FULL_SCREEN = (368, 294)
OPTIONS_OK = (422, 479)
# The panel along the bottom of a desktop with a window manager: its rows.
PANEL_ROWS = 40
# Its settings: a bar of tasks alone, kept clear of windows.
TINT2_SETTINGS = """panel_items = T
panel_size = 100%% %d
panel_position = bottom center horizontal
panel_layer = top
strut_policy = follow_size
autohide = 0
wm_menu = 0
panel_dock = 0
""" % PANEL_ROWS
# The new-player panel's name field (x, y, width, height), whose caret
# blinks while the panel shows.
NEW_PLAYER_EDIT = (312, 364, 400, 40)
# The caret's phases counted with the pointer still must be at least the
# count with the pointer moving divided by this (then less one phase for
# where the counts begin and end).
CARET_PACE = 1.5
# The new-player panel's OK: the middle of its face, and a point of the
# face beside its caption; its face (x, y, width, height).
NEW_PLAYER_OK = (384, 459)
NEW_PLAYER_OK_FACE = (342, 440)
NEW_PLAYER_OK_RECT = (336, 435, 96, 48)
# Its CANCEL beside it, the same way.
NEW_PLAYER_CANCEL = (592, 459)
NEW_PLAYER_CANCEL_FACE = (502, 440)
NEW_PLAYER_CANCEL_RECT = (496, 435, 192, 48)
# The main menu's log-off button, and the player list it opens: a point of
# the list's background (which the new-player panel covers when it shows
# over the list), its OK and its NEW.
MENU_LOGOFF = (512, 640)
PLAYER_LIST_BACKGROUND = ((280, 300), 0x283850)
PLAYER_LIST_OK = (308, 494)
PLAYER_LIST_NEW = (464, 494)

# The game's pause menu (Escape or the strip's MENU): a point of its
# background, and its save and exit (its MAIN MENU button); the choice a
# PLAY with a saved game asks (sample/make_sample.py): a point of its
# background, and its continue button.
STRIP_MENU = (960, 32)
GAME_MENU = 0x283848
GAME_MENU_BACKGROUND = (320, 250)
SAVE_AND_EXIT = (512, 484)
NEW_OR_CONTINUE = ((282, 384), 0x284050)
CONTINUE = (512, 428)
# Where the pointer rests in the garden: on nothing that answers it.
GARDEN_REST = (512, 300)
# The room of mini games (the garden's door on the right): a point of its
# wall, and the key beside its brown box, which goes into the first slot of
# the inventory; the open inventory's strip and that slot.
ROOM_DOOR = (932, 468)
ROOM_WALL = ((300, 250), 0x283848)
ROOM_KEY = (170, 490)
INVENTORY_STRIP = ((900, 700), 0x503020)
INVENTORY_FIRST = (152, 716)
# Alt+Enter pressed so many times in a row (an even number: it ends in the
# mode it began in).
SWITCHES = 12

# The colours of SDL's message box on X.
BOX_BACKGROUND = 0x383635
BOX_BUTTON = 0x696663
# The program's status when the player ends it at a script error.
EXIT_SCRIPTS_FAILED = 255
BROKEN_SCRIPT = "function broken(\n"


class Failure(Exception):
    pass


def run(*args, env=None, check=True):
    return subprocess.run(args, env=env, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class Desktop:
    """An Xvfb server of the size; on the display number given, or on a free
    one the server picks (so runs side by side never share a display).
    With manager, a desktop as players have it: openbox frames the windows
    and a tint2 panel of PANEL_ROWS rows runs along the bottom (see
    start_window_manager)."""

    def __init__(self, number, width, height, out, manager=False):
        self.number, self.width, self.height, self.out = number, width, height, out
        self.env = None
        self.server = None
        self.shots = 0
        self.manager = manager
        self.helpers = []

    def __enter__(self):
        screen = ["-screen", "0", "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp"]
        # What the server says, to tell why a desktop failed.
        self.server_log = tempfile.NamedTemporaryFile(mode="w+", prefix="xvfb-%dx%d-" % (self.width, self.height),
                                                      suffix=".txt", dir=self.out, delete=False)
        if self.number is None:
            read, write = os.pipe()
            self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write)] + screen, pass_fds=(write,),
                                           stdout=self.server_log, stderr=self.server_log)
            os.close(write)
            with os.fdopen(read) as answer:
                text = answer.readline().strip()
            if not text.isdigit():
                raise Failure("Xvfb did not start: %s" % self.server_said())
            self.number = int(text)
        else:
            socket = "/tmp/.X11-unix/X%d" % self.number
            if os.path.exists(socket):
                os.unlink(socket)
            self.server = subprocess.Popen(["Xvfb", ":%d" % self.number] + screen,
                                           stdout=self.server_log, stderr=self.server_log)
            for _ in range(100):
                if os.path.exists(socket):
                    break
                time.sleep(0.1)
            else:
                raise Failure("Xvfb :%d did not start: %s" % (self.number, self.server_said()))
        self.env = dict(os.environ, DISPLAY=":%d" % self.number)
        try:
            self.wait_for_clients()
            if self.manager:
                start_window_manager(self)
        except BaseException:
            self.__exit__()
            raise
        return self

    def server_said(self):
        """The server's state and its last lines, for a failure's text."""
        state = "running" if self.server.poll() is None else "ended with status %d" % self.server.returncode
        self.server_log.flush()
        with open(self.server_log.name, errors="replace") as f:
            lines = [line.strip() for line in f if line.strip()]
        return "the server is %s%s" % (state, (", it said: " + " / ".join(lines[-3:])) if lines else "")

    def wait_for_clients(self, timeout=30):
        """Returns once a client can open the display."""
        end = time.time() + timeout
        while True:
            said = run("xprop", "-root", "_NET_WORKAREA", env=self.env, check=False)
            if said.returncode == 0 and self.server.poll() is None:
                return
            if self.server.poll() is not None or time.time() > end:
                raise Failure("no client can open the display :%d (%s): %s" %
                              (self.number, said.stderr.strip(), self.server_said()))
            time.sleep(0.1)

    def __exit__(self, *exc):
        for helper in reversed(self.helpers):
            helper.terminate()
            helper.wait()
        self.helpers = []
        self.server.terminate()
        self.server.wait()
        self.server_log.close()
        if not exc or exc[0] is None:
            os.unlink(self.server_log.name)

    def root_cardinals(self, name):
        """The numbers of a property of the root window; [] when it has none."""
        return cardinals(run("xprop", "-root", name, env=self.env, check=False).stdout)

    def work_area(self):
        """The work area the window manager publishes (x, y, width, height);
        the whole screen without one."""
        values = self.root_cardinals("_NET_WORKAREA")
        return tuple(values[:4]) if len(values) >= 4 else (0, 0, self.width, self.height)

    def frame_of(self, window):
        """The frame the window manager gives a window: left, right, top,
        bottom (its _NET_FRAME_EXTENTS); none without a window manager."""
        values = cardinals(run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", env=self.env, check=False).stdout)
        return tuple(values[:4]) if len(values) >= 4 else (0, 0, 0, 0)

    def xdotool(self, *args):
        return run("xdotool", *args, env=self.env).stdout

    def screenshot(self, name):
        self.shots += 1
        path = os.path.join(self.out, "%dx%d-%02d-%s.ppm" % (self.width, self.height, self.shots, name))
        run("import", "-window", "root", "-depth", "8", path, env=self.env)
        return Picture(path)


def cardinals(text):
    """The numbers xprop prints after the "=" of a property."""
    _, equals, values = text.partition("=")
    if not equals:
        return []
    try:
        return [int(v) for v in values.replace(",", " ").split()]
    except ValueError:
        return []


def start_window_manager(desktop, timeout=30):
    """Starts openbox and a tint2 panel of PANEL_ROWS rows along the bottom
    on the desktop; they end with the desktop. Returns once openbox runs and
    publishes the work area without the panel's rows."""
    settings = os.path.join(desktop.out, "tint2rc")
    with open(settings, "w") as f:
        f.write(TINT2_SETTINGS)
    for command in (["openbox", "--sm-disable"], ["tint2", "-c", settings]):
        # A helper that could not open a display which a client opens just
        # after is started again, up to three times in all: the desktop's
        # programs are not what is played.
        starts = 3
        for attempt in range(1, starts + 1):
            output = os.path.join(desktop.out, "%s-%d.txt" % (command[0], desktop.number))
            with open(output, "w") as f:
                desktop.helpers.append(subprocess.Popen(command, env=desktop.env, stdout=f, stderr=f,
                                                        start_new_session=True))
            if helper_started(desktop, command, output, timeout, last=attempt == starts):
                break
            desktop.helpers.pop().wait()
            desktop.wait_for_clients()
            print("  %s could not open the display at its start %d (%s); started again" %
                  (command[0], attempt, desktop.server_said()))


def helper_started(desktop, command, output, timeout, last):
    """Waits until openbox runs, or the panel's rows leave the work area.
    False when the helper ended at its start unable to open the display
    (and it may be tried again), a failure otherwise."""
    end = time.time() + timeout
    while True:
        running = command[0] == "openbox" and "window id #" in run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=desktop.env, check=False).stdout
        area = desktop.root_cardinals("_NET_WORKAREA")
        if running or (command[0] == "tint2" and area[:4] == [0, 0, desktop.width, desktop.height - PANEL_ROWS]):
            return True
        if desktop.helpers[-1].poll() is not None:
            with open(output, errors="replace") as f:
                said = f.read().strip()
            unreached = "open the display" in said.lower() or "open display" in said.lower()
            if not last and unreached and desktop.server.poll() is None:
                return False
            raise Failure("%s ended at its start (status %d): %s; %s" %
                          (command[0], desktop.helpers[-1].returncode, said, desktop.server_said()))
        if time.time() > end:
            raise Failure("%s did not start within %d s (work area %s)" % (command[0], timeout, area))
        time.sleep(0.1)


# A small X client: one plain window of the title given, which waits for
# events it never selected, so it costs nothing until it is ended.
_SMALL_CLIENT = r"""
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 320, 200, 0, 0, 0xFFFFFF)
x11.XStoreName(display, window, sys.argv[1].encode())
x11.XMapWindow(display, window)
x11.XFlush(display)
event = ctypes.create_string_buffer(192)
while True:
    x11.XNextEvent(display, event)
"""


class OtherWindow:
    """Another program's window on the desktop (a small X client), given the
    focus: the game's window is then in the background."""

    def __init__(self, desktop, title="another window"):
        self.desktop, self.title = desktop, title
        self.process = None
        self.window = None

    def __enter__(self):
        self.process = subprocess.Popen([sys.executable, "-c", _SMALL_CLIENT, self.title], env=self.desktop.env,
                                        start_new_session=True, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        end = time.time() + 30
        while not self.window:
            if self.process.poll() is not None or time.time() > end:
                raise Failure("the other window did not show")
            found = run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % self.title, env=self.desktop.env,
                        check=False).stdout.split()
            self.window = found[-1] if found else None
            time.sleep(0.1)
        self.focus()
        return self

    def focus(self):
        """Gives the window the focus; fails when the desktop does not."""
        self.desktop.xdotool("windowactivate", "--sync", self.window)
        if self.desktop.xdotool("getactivewindow").strip() != self.window:
            raise Failure("the other window did not take the focus")

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class Picture:
    """A binary PPM screenshot."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failure("%s: not an 8-bit PPM" % path)
        self.path = path
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        r, g, b = self.pixels[i:i + 3]
        return (r << 16) | (g << 8) | b


def near(colour, expected, tolerance=12):
    return all(abs(((colour >> s) & 0xFF) - ((expected >> s) & 0xFF)) <= tolerance for s in (0, 8, 16))


def folder_state(folder):
    """Every file below the folder with its size and modification time."""
    state = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            state[os.path.relpath(path, folder)] = (info.st_size, info.st_mtime_ns)
    return state


def changes(before, after):
    return sorted(name for name in set(before) | set(after) if before.get(name) != after.get(name))


class Game:
    def __init__(self, desktop, program, home, folders=None, temp=None, errors=None, sound=None):
        """folders: the user-data and runtime folders when they are not
        under the home folder; temp: the temporary folder when not the
        system's; errors: a file that takes the error output; sound: a file
        that takes the sound output (SDL's disk driver) instead of none."""
        self.desktop = desktop
        self.home = home
        data, runtime = folders or (os.path.join(home, "data"), home)
        env = dict(desktop.env, HOME=home, XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, SDL_VIDEODRIVER="x11",
                   SDL_AUDIODRIVER="dummy")
        if temp:
            env["TMPDIR"] = temp
        if sound:
            env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound)
        error_output = open(errors, "ab") if errors else subprocess.DEVNULL
        # A session of its own: every process of the program is found by it.
        try:
            self.process = subprocess.Popen([program], cwd=os.path.dirname(program), env=env, start_new_session=True,
                                            stdout=subprocess.DEVNULL, stderr=error_output)
        finally:
            if errors:
                error_output.close()
        self.window = None
        self.errors = errors

    def error_tail(self, lines=12):
        """The last lines of the program's error output, when a file takes it."""
        if not self.errors or not os.path.exists(self.errors):
            return ""
        with open(self.errors, encoding="latin-1") as f:
            tail = f.read().splitlines()[-lines:]
        return "".join("\n    " + line for line in tail)

    def survivors(self):
        """The processes of the program's session still there after it ended
        (a box's process that outlived it)."""
        listing = run("ps", "-e", "-o", "pid=,sid=,stat=,comm=").stdout
        # A zombie is dead already, waiting for the system to reap it.
        return [line.strip() for line in listing.splitlines()
                if line.split()[1] == str(self.process.pid) and line.split()[0] != str(self.process.pid)
                and not line.split()[2].startswith("Z")]

    def end(self, timeout, what):
        """The program's status once it ends."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after %s" % what)

    def find_window(self, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            if self.process.poll() is not None:
                raise Failure("the program ended with status %d before its window showed%s"
                              % (self.process.returncode, self.error_tail()))
            found = run("xdotool", "search", "--onlyvisible", "--class", "orvelle", env=self.desktop.env, check=False)
            ids = found.stdout.split()
            if ids:
                self.window = ids[-1]
                return
            time.sleep(0.2)
        raise Failure("no window within %d s" % timeout)

    def client(self):
        """The window's client area: x, y, width, height on the screen
        (xwininfo's: xdotool counts a window manager's frame twice)."""
        # The program remakes its window when the screen mode changes, and
        # the display may remake it once more for its renderer.
        for _ in range(50):
            text = run("xwininfo", "-id", str(self.window), env=self.desktop.env, check=False).stdout
            values = dict((k.strip(), v.strip()) for k, _, v in (line.partition(":") for line in text.splitlines()) if v)
            if "Absolute upper-left X" in values:
                break
            time.sleep(0.1)
            self.find_window()
        else:
            raise Failure("the window went away")
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def full_screen(self):
        """Whether the window covers the desktop."""
        return self.client()[2:] == (self.desktop.width, self.desktop.height)

    def wide(self):
        """Whether the program plays on the wide screen (its user settings)."""
        for root, _, files in os.walk(self.home):
            if "config_user.cfg.xml" in files:
                with open(os.path.join(root, "config_user.cfg.xml"), encoding="latin-1") as f:
                    return 'wide_screen="true"' in f.read()
        return False

    def to_screen(self, point):
        """A point of the sample's 1024 x 768 play area on the screen: the
        play area lies in the middle of a 1280 wide screen on the wide
        setting; the screen fills a window (scaled when fitted) or, in full
        screen, is placed on the desktop as the device places it (stretched
        when the shapes differ by less than 0.2, else kept, with bars)."""
        x, y, w, h = self.client()
        wide = self.wide()
        logical_w = 1280 if wide else GAME_WIDTH
        gx = point[0] + ((1280 - GAME_WIDTH) // 2 if wide else 0)
        gy = point[1]
        px, py, pw, ph = 0, 0, w, h
        full = (w, h) == (self.desktop.width, self.desktop.height)
        if full and abs(w / h - logical_w / GAME_HEIGHT) >= 0.2:
            scale = min(h / GAME_HEIGHT, w / logical_w)
            pw, ph = int(logical_w * scale + 0.5), int(GAME_HEIGHT * scale + 0.5)
            px, py = (w - pw) // 2, (h - ph) // 2
        return (x + px + (2 * gx + 1) * pw // (2 * logical_w), y + py + (2 * gy + 1) * ph // (2 * GAME_HEIGHT))

    def probe(self, picture, point):
        return picture.at(*self.to_screen(point))

    def count(self, picture, rect, colour):
        """The pixels near the colour in a rectangle of the play area."""
        x, y, w, h = rect
        left, top = self.to_screen((x, y))
        right, bottom = self.to_screen((x + w - 1, y + h - 1))
        return sum(1 for sy in range(top, bottom + 1) for sx in range(left, right + 1)
                   if near(picture.at(sx, sy), colour, 24))

    def expect_text(self, picture, rect, colour, what, least=20):
        """A text's pixels in the rectangle: a caption or title shows."""
        found = self.count(picture, rect, colour)
        if found < least:
            raise Failure("%s shows no text (%d pixels of %06X; %s)" % (what, found, colour, picture.path))

    def settle(self, name, timeout=8.0):
        """The screen once two screenshots in a row are equal (or at the timeout)."""
        last = self.desktop.screenshot(name)
        end = time.time() + timeout
        while time.time() < end:
            time.sleep(0.4)
            if self.process.poll() is not None:
                raise Failure("the program ended with status %d at %s" % (self.process.returncode, name))
            now = self.desktop.screenshot(name)
            same = now.pixels == last.pixels
            os.unlink(last.path)
            last = now
            if same:
                break
        return last

    def point_at(self, point):
        x, y = self.to_screen(point)
        self.desktop.xdotool("mousemove", str(x), str(y))

    def click(self, point, move=True):
        x, y = self.to_screen(point)
        if move:
            self.desktop.xdotool("mousemove", str(x), str(y))
        self.desktop.xdotool("click", "1")

    def to_garden(self, name):
        """From the start: a new player by the proposed name, PLAY, the
        garden (no difficulty choice)."""
        self.find_window()
        self.wait_until(name + "_new_player", NEW_PLAYER_OK_FACE, MENU_BUTTON, timeout=180.0)
        self.click(NEW_PLAYER_OK)
        self.wait_until(name + "_menu", (100, 100), MENU_BACKGROUND)
        self.click(MENU_PLAY)
        self.wait_until(name + "_garden", (100, 100), GARDEN_GRASS)

    def wait_until(self, name, point, colour, timeout=60.0):
        end = time.time() + timeout
        while True:
            picture = self.settle(name)
            got = self.probe(picture, point)
            if near(got, colour):
                return picture
            if time.time() > end:
                raise Failure("%s: pixel %s is %06X, not %06X (%s)" % (name, point, got, colour, picture.path))


def middle(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def visit_guide(game):
    """In the garden: the guide's button opens the book on the garden's
    picture with its words; the back button, pointed at and clicked with
    the mouse, closes it."""
    game.click(GUIDE_BUTTON)
    guide = game.wait_until("guide", *GUIDE_PAGE)
    game.expect_text(guide, GUIDE_TITLE, TITLE, "the guide's title")
    game.expect_text(guide, GUIDE_WORDS[0], GUIDE_WORDS[1], "the garden's words in the guide")
    game.expect_text(guide, GUIDE_BACK, CAPTION, "the guide's back button")
    game.point_at(middle(GUIDE_BACK))
    pointed = game.settle("guide_back_pointed")
    game.expect_text(pointed, GUIDE_BACK, CAPTION_POINTED, "the guide's back button pointed at")
    game.click(middle(GUIDE_BACK), move=False)
    game.wait_until("guide_closed", (100, 100), GARDEN_GRASS)


# The pause menu's RESUME button; the longest a pressed or released
# button's sound may take to reach the sound output on a busy machine.
PAUSE_RESUME = (512, 324)
SOUND_BOUND = 2.0


def sound_bytes(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def quiet_sound(path, rest=0.3, timeout=10.0):
    """The sound file's size once it has not grown for rest seconds (the
    output writes nothing while nothing plays)."""
    size, since = sound_bytes(path), time.monotonic()
    end = since + timeout
    while time.monotonic() < end:
        time.sleep(0.02)
        now = sound_bytes(path)
        if now != size:
            size, since = now, time.monotonic()
        elif time.monotonic() - since >= rest:
            return size
    raise Failure("the sound output did not go quiet within %d s" % timeout)


def sounded(game, path, what, action):
    """Runs the action once the output is quiet; it must put a non-silent
    sample into the sound file within SOUND_BOUND seconds."""
    start = quiet_sound(path)
    began = time.monotonic()
    action()
    while True:
        with open(path, "rb") as f:
            f.seek(start)
            if any(f.read()):
                break
        if time.monotonic() - began > SOUND_BOUND:
            raise Failure("%s played no sound within %.1f s" % (what, SOUND_BOUND))
        time.sleep(0.005)
    print("  %s sounded after %.3f s" % (what, time.monotonic() - began))


def pause_and_resume_sound(game, path):
    """In the garden: the strip's MENU button pressed and released (the
    pause menu opens), then the pause menu's RESUME (it closes), the pointer
    kept still: each press and each release is heard at once."""
    desktop = game.desktop
    for button, point, shown, (probe, colour) in (("MENU", STRIP_MENU, "pause_menu", (GAME_MENU_BACKGROUND, GAME_MENU)),
                                                  ("RESUME", PAUSE_RESUME, "resumed", ((100, 100), GARDEN_GRASS))):
        game.point_at(point)
        time.sleep(0.3)
        sounded(game, path, button + " pressed", lambda: desktop.xdotool("mousedown", "1"))
        sounded(game, path, button + " released", lambda: desktop.xdotool("mouseup", "1"))
        game.wait_until(shown, probe, colour)


def choose_difficulty(game):
    """The difficulty choice after Play: its title and its buttons'
    captions show; casual is clicked with the mouse."""
    x, y, _, _ = DIFFICULTY
    choice = game.wait_until("difficulty", (x + 10, y + 100), 0x30283C)
    game.expect_text(choice, DIFFICULTY_TITLE, TITLE, "the difficulty choice's title")
    for name, rect in DIFFICULTY_BUTTONS:
        game.expect_text(choice, rect, CAPTION, "the %s button" % name)
    game.click(middle(DIFFICULTY_BUTTONS[0][1]))


def variant_folder(program, variant):
    """A folder that holds the program (a hard link) and the sample's files
    (symbolic links) with the variant's main.pak over them."""
    folder = os.path.join(os.path.dirname(os.path.dirname(program)), "xvfb-variant")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    game = os.path.dirname(program)
    for name in os.listdir(game):
        if name not in ("variants", "orvelle", "main.pak") and not name.startswith("CMake") and not name.endswith(".a"):
            os.symlink(os.path.join(game, name), os.path.join(folder, name))
    os.link(program, os.path.join(folder, "orvelle"))
    os.symlink(variant, os.path.join(folder, "main.pak"))
    return os.path.join(folder, "orvelle")


def caret_phases(game, seconds, moving):
    """The changes of the name field's picture (the caret's phases) seen in
    screenshots of the field over the time, with the pointer still or
    moving over the panel's empty margin meanwhile."""
    x, y, w, h = NEW_PLAYER_EDIT
    left, top = game.to_screen((x, y))
    right, bottom = game.to_screen((x + w - 1, y + h - 1))
    crop = "%dx%d+%d+%d" % (right - left + 1, bottom - top + 1, left, top)
    path = os.path.join(game.desktop.out, "caret.ppm")
    last, phases, shots = None, 0, 0
    end = time.time() + seconds
    while time.time() < end:
        if moving:
            game.point_at((290 + 10 * (shots % 2), 280 + 10 * (shots // 2 % 2)))
        run("import", "-window", "root", "-crop", crop, "-depth", "8", path, env=game.desktop.env)
        with open(path, "rb") as f:
            now = f.read()
        shots += 1
        if last is not None and now != last:
            phases += 1
        last = now
    os.unlink(path)
    return phases, shots


def check_caret_pace(game):
    """The caret blinks as fast with the pointer still as with it moving."""
    moving, moving_shots = caret_phases(game, 4.0, True)
    game.point_at((290, 280))
    time.sleep(0.5)
    still, still_shots = caret_phases(game, 4.0, False)
    print("  caret: %d phases in 4 s with the pointer moving (%d shots), %d with it still (%d shots)" %
          (moving, moving_shots, still, still_shots))
    if moving < 2:
        raise Failure("the caret did not blink while the pointer moved (%d phases)" % moving)
    if still < moving / CARET_PACE - 1:
        raise Failure("the caret blinks slower with the pointer still: %d phases in 4 s, %d with it moving" %
                      (still, moving))


def leave_full_screen(desktop, game):
    """From the main menu in full screen: the options' full screen box off
    and OK give a window, which must stand in the middle of the desktop as a
    window does at a windowed start."""
    game.click(MENU_OPTIONS)
    game.wait_until("options", OPTIONS_BACKGROUND[0], OPTIONS_BACKGROUND[1])
    game.click(OPTIONS_FULL_SCREEN)
    game.settle("options_windowed")
    game.click(OPTIONS_OK)
    end = time.time() + 30
    while True:
        time.sleep(0.5)
        x, y, w, h = game.client()
        if (w, h) != (desktop.width, desktop.height):
            break
        if time.time() > end:
            raise Failure("the options' full screen box gave no window")
    game.wait_until("windowed_menu", (100, 100), MENU_BACKGROUND)
    x, y, w, h = game.client()
    left, right, top, bottom = desktop.frame_of(game.window)
    area_x, area_y, area_w, area_h = desktop.work_area()
    centre = (area_x + (area_w - (w + left + right)) // 2 + left, area_y + (area_h - (h + top + bottom)) // 2 + top)
    print("  window %dx%d at %d,%d after full screen" % (w, h, x, y))
    if abs(x - centre[0]) > 2 or abs(y - centre[1]) > 2:
        raise Failure("the window left full screen at %d,%d, not in the middle at %d,%d" % (x, y, centre[0], centre[1]))


def play(desktop, program, first, difficulty):
    home = tempfile.mkdtemp(prefix="orvelle-xvfb-")
    folder = os.path.dirname(program)
    before = folder_state(folder)
    try:
        sound = os.path.join(home, "sound.raw") if first else None
        game = Game(desktop, program, home, sound=sound)
        try:
            game.find_window()
            x, y, w, h = game.client()
            print("  window %dx%d at %d,%d" % (w, h, x, y))
            if x < 0 or y < 0 or x + w > desktop.width or y + h > desktop.height:
                raise Failure("the window does not fit the desktop")
            # The new player with the name proposed, by a click on OK; on the
            # first desktop the pointer rests on OK a while before, so the
            # click comes without a motion just before it.
            # The first picture may take long on a loaded machine or a
            # sanitizer build.
            game.wait_until("new_player", NEW_PLAYER_OK_FACE, MENU_BUTTON, timeout=180.0)
            check_caret_pace(game)
            if first:
                game.point_at(NEW_PLAYER_OK)
                time.sleep(0.5)
            game.click(NEW_PLAYER_OK, move=not first)
            game.wait_until("menu", (100, 100), MENU_BACKGROUND)
            menu = game.settle("menu")
            # The pointer may rest on a button, which shows its pointed face
            # once the program hears of the pointer.
            face = game.probe(menu, (416, 304))
            if not near(face, MENU_BUTTON) and not near(face, MENU_BUTTON_POINTED):
                raise Failure("the menu shows no Play button (%s)" % menu.path)
            game.click(MENU_PLAY)
            if difficulty:
                choose_difficulty(game)
            game.wait_until("garden", (100, 100), GARDEN_GRASS)
            garden = game.settle("garden")
            for what, point, colour in INTERFACE:
                if not near(game.probe(garden, point), colour):
                    raise Failure("the garden shows no interface %s (%s)" % (what, garden.path))
            if sound:
                pause_and_resume_sound(game, sound)
            visit_guide(game)
            for name, point in GARDEN_PLAY:
                if name == "credits":
                    # The scenario's end may pause before the credits come.
                    game.wait_until(name, (100, 100), CREDITS_BACKGROUND)
                else:
                    game.settle(name)
                game.click(point)
            game.wait_until("menu_end", (100, 100), MENU_BACKGROUND)
            x, y, w, h = game.client()
            if (w, h) == (desktop.width, desktop.height):
                leave_full_screen(desktop, game)
            game.click(MENU_EXIT)
            status = game.end(30, "the exit button")
            if status != 0:
                raise Failure("the program ended with status %d" % status)
            written = changes(before, folder_state(folder))
            if written:
                raise Failure("the program wrote into its folder: %s" % ", ".join(written))
            log = player_log(home)
            if "error: " in log:
                raise Failure("a first start that went well logged errors:\n%s" % log)
        finally:
            if game.process.poll() is None:
                game.process.kill()
                game.process.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def switch_screen_mode(desktop, program):
    """In the garden, with the picture still (the main loop waiting for the
    display's events), Alt+Enter switches full screen and back SWITCHES
    times; each switch remakes the window, and the game must go on with the
    garden in the new one. Then Escape, the pause menu's save and exit
    (MAIN MENU) and PLAY must offer to continue (the save was written);
    continuing shows the garden, whose MENU, save and exit and the main
    menu's exit end the program with status 0. No X error may show on the
    error output or in the player's log."""
    home = tempfile.mkdtemp(prefix="orvelle-xvfb-switch-")
    errors = os.path.join(home, "errors.txt")
    try:
        game = Game(desktop, program, home, errors=errors)
        try:
            game.to_garden("switch")
            for switch in range(SWITCHES):
                name = "switch_%02d" % switch
                # Keys go to the window under the pointer; the picture still
                # lets the main loop wait for the display.
                game.point_at(GARDEN_REST)
                game.settle(name + "_still")
                old_window = game.window
                full = game.full_screen()
                desktop.xdotool("key", "alt+Return")
                end = time.time() + 60
                while game.full_screen() == full:
                    if game.process.poll() is not None:
                        raise Failure("the program ended with status %d at switch %d" %
                                      (game.process.returncode, switch + 1))
                    if time.time() > end:
                        raise Failure("Alt+Enter number %d did not switch %s" %
                                      (switch + 1, "to a window" if full else "to full screen"))
                    time.sleep(0.2)
                game.wait_until(name, (100, 100), GARDEN_GRASS)
                if game.window == old_window:
                    raise Failure("switch %d kept the window %s" % (switch + 1, old_window))
            print("  %d switches of the screen mode" % SWITCHES)
            game.point_at(GARDEN_REST)
            desktop.xdotool("key", "Escape")
            game.wait_until("switch_pause_menu", GAME_MENU_BACKGROUND, GAME_MENU)
            game.click(SAVE_AND_EXIT)
            game.wait_until("switch_main_menu", (100, 100), MENU_BACKGROUND)
            game.click(MENU_PLAY)
            game.wait_until("switch_continue", *NEW_OR_CONTINUE)
            game.click(CONTINUE)
            game.wait_until("switch_continued", (100, 100), GARDEN_GRASS)
            game.click(STRIP_MENU)
            game.wait_until("switch_pause_menu_again", GAME_MENU_BACKGROUND, GAME_MENU)
            game.click(SAVE_AND_EXIT)
            game.wait_until("switch_main_menu_again", (100, 100), MENU_BACKGROUND)
            game.click(MENU_EXIT)
            status = game.end(60, "the exit button after the switches")
            if status != 0:
                raise Failure("the program ended with status %d after the switches" % status)
        finally:
            if game.process.poll() is None:
                game.process.kill()
                game.process.wait()
        with open(errors, encoding="latin-1") as f:
            text = f.read()
        log = player_log(home)
        for where, found in (("error output", text), ("player's log", log)):
            if "X Error" in found or "X error" in found:
                raise Failure("the %s tells of an X error:\n%s" % (where, found))
        if "error: " in log:
            raise Failure("the switches logged errors:\n%s" % log)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def window_fits(desktop, game):
    """The window, frame and all (xwininfo's client area and the frame the
    window manager published), lies inside the work area; the picture keeps
    the play area's shape."""
    x, y, w, h = game.client()
    left, right, top, bottom = desktop.frame_of(game.window)
    area_x, area_y, area_w, area_h = desktop.work_area()
    outer = (x - left, y - top, x + w + right, y + h + bottom)
    print("  window %dx%d at %d,%d, frame %d,%d,%d,%d: rows %d to %d of the work area's %d to %d"
          % (w, h, x, y, left, right, top, bottom, outer[1], outer[3] - 1, area_y, area_y + area_h - 1))
    if top <= 0:
        raise Failure("the window manager gave the window no frame")
    if outer[0] < area_x or outer[1] < area_y or outer[2] > area_x + area_w or outer[3] > area_y + area_h:
        raise Failure("the window %s lies outside the work area %s" % (outer, (area_x, area_y, area_w, area_h)))
    logical_w = 1280 if game.wide() else GAME_WIDTH
    if abs(w / h - logical_w / GAME_HEIGHT) > 0.01:
        raise Failure("the window's client area %dx%d has not the picture's shape" % (w, h))


def window_on_a_desktop(desktop, program):
    """On a desktop with a window manager and a panel: a new game, Alt+Enter
    to a window, which with its frame must lie in the work area with the
    picture's shape. In the room of mini games the key goes into the
    inventory; the pointer on the picture's last row opens the inventory,
    and a click on the key's slot takes it into the hand. Alt+Enter to full
    screen and back to a window again, which must fit as well; then the
    pause menu's MAIN MENU and the exit end the program with status 0.
    Started again, the program keeps the window, which must fit as well
    after PLAY and CONTINUE, and the pointer on the picture's last row
    above the panel opens the inventory."""
    home = tempfile.mkdtemp(prefix="orvelle-xvfb-wm-")
    try:
        game = Game(desktop, program, home, errors=os.path.join(home, "errors.txt"))
        try:
            game.to_garden("wm")
            for switch in range(3):
                game.point_at(GARDEN_REST)
                game.settle("wm_still_%d" % switch)
                full = game.full_screen()
                desktop.xdotool("key", "alt+Return")
                end = time.time() + 60
                while game.full_screen() == full:
                    if time.time() > end:
                        raise Failure("Alt+Enter did not switch %s" % ("to a window" if full else "to full screen"))
                    time.sleep(0.2)
                game.wait_until("wm_switched_%d" % switch, (100, 100), GARDEN_GRASS)
                if full:
                    window_fits(desktop, game)
                if switch == 0:
                    game.click(ROOM_DOOR)
                    game.wait_until("wm_room", *ROOM_WALL)
                    game.click(ROOM_KEY)
                    game.wait_until("wm_key_taken", ROOM_KEY, ROOM_WALL[1])
                    x, y, w, h = game.client()
                    desktop.xdotool("mousemove", str(x + w // 2), str(y + h - 1))
                    key = game.probe(game.wait_until("wm_inventory", *INVENTORY_STRIP), INVENTORY_FIRST)
                    # The key leaves its slot for the hand, which the
                    # pointer carries away.
                    game.click(INVENTORY_FIRST)
                    desktop.xdotool("mousemove", str(x + w // 2), str(y + h - 1))
                    taken = game.wait_until("wm_key_in_hand", *INVENTORY_STRIP)
                    if near(game.probe(taken, INVENTORY_FIRST), key):
                        raise Failure("the click on the inventory left the key in its slot (%s)" % taken.path)
                    print("  the key was taken from the inventory opened from the last row")
                    game.click(ROOM_DOOR)
                    game.wait_until("wm_garden_again", (100, 100), GARDEN_GRASS)
            leave_by_the_menus(desktop, game, "wm", "the exit button", "the program")
        finally:
            if game.process.poll() is None:
                game.process.kill()
                game.process.wait()
        no_errors_logged(home, "the play in a window")
        start_in_a_window(desktop, program, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def start_in_a_window(desktop, program, home):
    """The program started again after a run that ended in a window: the
    window, frame and all, lies in the work area; after PLAY and CONTINUE
    the pointer on the picture's last row opens the inventory; the menus
    end the program with status 0."""
    game = Game(desktop, program, home, errors=os.path.join(home, "errors.txt"))
    try:
        game.find_window()
        game.wait_until("wm_start_menu", (100, 100), MENU_BACKGROUND, timeout=180.0)
        if game.full_screen():
            raise Failure("the program started again in full screen, not in the window it ended in")
        window_fits(desktop, game)
        game.click(MENU_PLAY)
        game.wait_until("wm_start_continue", *NEW_OR_CONTINUE)
        game.click(CONTINUE)
        game.wait_until("wm_start_garden", (100, 100), GARDEN_GRASS)
        window_fits(desktop, game)
        x, y, w, h = game.client()
        desktop.xdotool("mousemove", str(x + w // 2), str(y + h - 1))
        game.wait_until("wm_start_inventory", *INVENTORY_STRIP)
        print("  started again in a window: the inventory opened from the last row above the panel")
        leave_by_the_menus(desktop, game, "wm_start", "the exit button after a start in a window",
                           "the program started in a window")
    finally:
        if game.process.poll() is None:
            game.process.kill()
            game.process.wait()
    no_errors_logged(home, "the start in a window")


def leave_by_the_menus(desktop, game, tag, what, who):
    """From the garden by Escape, SAVE AND EXIT and EXIT: the program must
    end with status 0."""
    game.point_at(GARDEN_REST)
    desktop.xdotool("key", "Escape")
    game.wait_until(tag + "_pause_menu", GAME_MENU_BACKGROUND, GAME_MENU)
    game.click(SAVE_AND_EXIT)
    game.wait_until(tag + "_main_menu", (100, 100), MENU_BACKGROUND)
    game.click(MENU_EXIT)
    status = game.end(60, what)
    if status != 0:
        raise Failure("%s ended with status %d%s" % (who, status, game.error_tail(40)))


def no_errors_logged(home, play):
    log = player_log(home)
    if "error: " in log:
        raise Failure("%s logged errors:\n%s" % (play, log))


def lose_the_server(number, size, program, out):
    """In the garden, with a mini game open, the X server goes away: the
    program must say so in the player's log and end as its window's close
    does, with status 0 and the game saved: started again on a new server,
    PLAY offers to continue, and the game goes on with the mini game open."""
    home = tempfile.mkdtemp(prefix="orvelle-xvfb-lost-")
    width, height = size
    try:
        with Desktop(number, width, height, out) as desktop:
            number = desktop.number
            game = Game(desktop, program, home)
            try:
                game.to_garden("lost")
                game.click(GARDEN_PLAY[0][1])
                mini_game = game.probe(game.settle("lost_mini_game"), (100, 100))
                if near(mini_game, GARDEN_GRASS):
                    raise Failure("the garden's box opened no mini game")
                desktop.server.kill()
                desktop.server.wait()
                status = game.end(60, "the X server went away")
            finally:
                if game.process.poll() is None:
                    game.process.kill()
                    game.process.wait()
        if status != 0:
            raise Failure("the program ended with status %d when the X server went away" % status)
        log = player_log(home)
        if log.count("the connection to the X server is lost") != 1:
            raise Failure("the player's log does not tell once of the lost X server:\n%s" % log)
        with Desktop(number, width, height, out) as desktop:
            game = Game(desktop, program, home)
            try:
                game.find_window()
                game.wait_until("lost_menu_again", (100, 100), MENU_BACKGROUND, timeout=180.0)
                game.click(MENU_PLAY)
                game.wait_until("lost_continue", *NEW_OR_CONTINUE)
                game.click(CONTINUE)
                game.wait_until("lost_continued", (100, 100), mini_game)
            finally:
                game.process.kill()
                game.process.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def player_log(home):
    """The text of the log in the player's folder, which must be there."""
    logs = [os.path.join(root, name) for root, _, files in os.walk(home) for name in files if name == "orvelle.log"]
    if len(logs) != 1:
        raise Failure("no player's log in the home folder (%s)" % logs)
    with open(logs[0], encoding="latin-1") as f:
        return f.read()


def shown_box(desktop, caption):
    """The geometry (x, y, width, height) of the shown top-level window of
    that name; None when there is none."""
    tree = run("xwininfo", "-root", "-children", env=desktop.env, check=False).stdout
    for line in tree.splitlines():
        line = line.strip()
        if not line.startswith("0x") or ('"%s"' % caption) not in line:
            continue
        info = run("xwininfo", "-id", line.split()[0], env=desktop.env, check=False).stdout
        values = {}
        for entry in info.splitlines():
            key, _, value = entry.strip().partition(":")
            values[key] = value.strip()
        if values.get("Map State") == "IsViewable":
            return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    return None


def find_box(desktop, caption, timeout):
    """The geometry of the top-level window of that name, once it shows."""
    end = time.time() + timeout
    while time.time() < end:
        box = shown_box(desktop, caption)
        if box:
            return box
        time.sleep(0.3)
    raise Failure("no box \"%s\" within %d s" % (caption, timeout))


def buttons(picture, box):
    """The centres of the box's buttons, left to right: the runs of button
    colour along the row that holds the most of it."""
    x0, y0, w, h = box

    def button(x, y):
        return near(picture.at(x, y), BOX_BUTTON, 2)

    row = max(range(y0, y0 + h), key=lambda y: sum(1 for x in range(x0, x0 + w) if button(x, y)))
    centres, start = [], None
    for x in range(x0, x0 + w + 1):
        inside = x < x0 + w and button(x, row)
        if inside and start is None:
            start = x
        elif not inside and start is not None:
            if x - start > 10:
                middle = (start + x) // 2
                column = [y for y in range(y0, y0 + h) if button(middle, y)]
                centres.append((middle, (column[0] + column[-1]) // 2))
            start = None
    return centres


def error_box(desktop, program, out):
    """A copy of the game whose main script does not compile: the script
    error box shows on the X server, its first button (Yes: end the program)
    is clicked, the program ends with the scripts' failure status and the
    player's log holds the error; the copy's folder gains nothing."""
    work = tempfile.mkdtemp(prefix="box-game-", dir=out)
    home = tempfile.mkdtemp(prefix="orvelle-xvfb-")
    try:
        source = os.path.dirname(program)
        game_folder = os.path.join(work, "game")
        for name in ("orvelle", "packages", "publisher", "config"):
            path = os.path.join(source, name)
            if os.path.isdir(path):
                shutil.copytree(path, os.path.join(game_folder, name), copy_function=link_or_copy)
            elif os.path.exists(path):
                os.makedirs(game_folder, exist_ok=True)
                link_or_copy(path, os.path.join(game_folder, name))
        scripts = os.path.join(work, "scripts")  # the archive's root
        os.makedirs(os.path.join(scripts, "lua"))
        with open(os.path.join(scripts, "lua", "main.lua"), "w") as f:
            f.write(BROKEN_SCRIPT)
        archive = os.path.join(game_folder, "packages", "lua.pak")
        os.unlink(archive)
        pakpack = os.path.join(os.path.dirname(os.path.dirname(program)), "tools", "pakpack")
        run(pakpack, "-o", archive, scripts)
        before = folder_state(game_folder)

        game = Game(desktop, os.path.join(game_folder, "orvelle"), home)
        try:
            box = find_box(desktop, "Error", 180)
            print("  error box %dx%d at %d,%d" % (box[2], box[3], box[0], box[1]))
            time.sleep(0.5)
            picture = desktop.screenshot("error_box")
            if not near(picture.at(box[0] + 2, box[1] + 2), BOX_BACKGROUND, 2):
                raise Failure("the box is not drawn (%s)" % picture.path)
            centres = buttons(picture, box)
            if len(centres) != 2:
                raise Failure("the box shows %d buttons, not Yes and No (%s)" % (len(centres), picture.path))
            desktop.xdotool("mousemove", str(centres[0][0]), str(centres[0][1]))
            desktop.xdotool("click", "1")
            status = game.end(60, "the box's Yes")
            if status != EXIT_SCRIPTS_FAILED:
                raise Failure("the program ended with status %d, not %d" % (status, EXIT_SCRIPTS_FAILED))
        finally:
            if game.process.poll() is None:
                game.process.kill()
                game.process.wait()
        log = player_log(home)
        if "Error: " not in log or "lua/main.lua:" not in log:
            raise Failure("the player's log lacks the script error:\n%s" % log)
        written = changes(before, folder_state(game_folder))
        if written:
            raise Failure("the program wrote into its folder: %s" % ", ".join(written))
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def read_only_home(desktop, program):
    """A home folder that takes no files: an empty folder without write
    permission and, since permissions do not stop root, user-data and
    runtime folders behind a file that stands in their way. The new
    player's OK brings the box that says the player cannot be saved; its
    Cancel ends the program (status 0). A second run, as the player would
    try again: a SIGTERM while that box is up closes the box and ends the
    program as a close does (status 0), and no process of the program (the
    box's) outlives it. The program's folder and the home stay as they
    were. The temporary folder takes files, but the log, which every run
    of the user would share there, does not go into it: it goes to the
    error output, with the line that says the run is not recorded, after a
    Ctrl+P the one that says "profile.log" is not written, and in the
    second run the one that names the SIGTERM."""
    base = tempfile.mkdtemp(prefix="orvelle-xvfb-ro-")
    home = os.path.join(base, "home")
    blocked = os.path.join(base, "blocked")
    temp = os.path.join(base, "temp")
    os.makedirs(home)
    os.makedirs(temp)
    open(blocked, "w").close()
    folder = os.path.dirname(program)
    before = folder_state(folder)
    os.chmod(home, 0o555)
    try:
        errors = os.path.join(base, "errors.txt")
        for ending in ("cancel", "signal"):
            game = Game(desktop, program, home, folders=(os.path.join(blocked, "data"), blocked), temp=temp,
                        errors=errors)
            try:
                game.find_window()
                game.wait_until("read_only_new_player", NEW_PLAYER_OK_FACE, MENU_BUTTON, timeout=180.0)
                desktop.xdotool("key", "ctrl+p")
                game.click(NEW_PLAYER_OK)
                box = find_box(desktop, "Error", 60)
                time.sleep(0.5)
                picture = desktop.screenshot("read_only_box")
                centres = buttons(picture, box)
                if len(centres) != 2:
                    raise Failure("the box shows %d buttons, not Retry and Cancel (%s)" % (len(centres), picture.path))
                if ending == "cancel":
                    desktop.xdotool("mousemove", str(centres[-1][0]), str(centres[-1][1]))
                    desktop.xdotool("click", "1")
                    status = game.end(60, "the box's Cancel")
                else:
                    game.process.send_signal(signal.SIGTERM)
                    status = game.end(60, "a SIGTERM while its box was up")
                if status != 0:
                    raise Failure("the program ended with status %d after the box's %s" % (status, ending))
                left = game.survivors()
                if left:
                    raise Failure("processes of the program outlived it: %s" % "; ".join(left))
                if shown_box(desktop, "Error"):
                    raise Failure("the box stayed on the screen after the program ended")
                print("  read-only home: the box's %s ended the program" % ending)
            finally:
                for line in game.survivors():
                    os.kill(int(line.split()[0]), signal.SIGKILL)
                if game.process.poll() is None:
                    game.process.kill()
                    game.process.wait()
        written = changes(before, folder_state(folder))
        if written:
            raise Failure("the program wrote into its folder on a read-only home: %s" % ", ".join(written))
        if os.listdir(home):
            raise Failure("the program wrote into the read-only home: %s" % ", ".join(os.listdir(home)))
        with open(errors, encoding="latin-1") as f:
            text = f.read()
        for line, times in (("No user-data folder takes files: this run is not recorded", 2),
                            ("No user-data folder takes files: profile.log is not written", 2),
                            ("SIGTERM received: the program closes", 1)):
            if text.count(line) != times:
                raise Failure("the error output has %d times, not %d, %r:\n%s" % (text.count(line), times, line, text))
        logs = [os.path.join(root, name) for root, _, files in os.walk(temp) for name in files if name.endswith(".log")]
        if logs:
            raise Failure("the log went into the temporary folder: %s" % ", ".join(logs))
    finally:
        os.chmod(home, 0o755)
        shutil.rmtree(base, ignore_errors=True)


def link_or_copy(source, target):
    """Hard links keep the copy cheap (the program is large); another file
    system gets a copy."""
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("sizes", nargs="*", default=["2560x1440", "1366x768"])
    parser.add_argument("--out", default=None)
    parser.add_argument("--display", type=int, default=None,
                        help="the first X display's number, one more per size (default: free ones)")
    parser.add_argument("--managed", nargs="*", default=["1024x600", "1366x768"],
                        help="the desktops with a window manager and a panel where the game plays in a window")
    options = parser.parse_args(argv)
    program = os.path.abspath(os.path.join(options.build, "compose", "orvelle"))
    if not os.path.exists(program):
        print("no program at %s" % program, file=sys.stderr)
        return 1
    out = os.path.abspath(options.out or os.path.join(options.build, "xvfb-play"))
    os.makedirs(out, exist_ok=True)
    variant = os.path.join(os.path.dirname(program), "variants", "difficulty", "main.pak")
    if not os.path.exists(variant):
        print("no difficulty variant at %s" % variant, file=sys.stderr)
        return 1
    with_choice = variant_folder(program, variant)
    failed = False
    for index, size in enumerate(options.sizes):
        width, height = (int(v) for v in size.split("x"))
        print("desktop %dx%d" % (width, height))
        try:
            number = None if options.display is None else options.display + index
            with Desktop(number, width, height, out) as desktop:
                # The desktops after the first play with the difficulty choice.
                play(desktop, with_choice if index > 0 else program, first=index == 0, difficulty=index > 0)
                print("  played to the exit")
                if index == 0:
                    error_box(desktop, program, out)
                    print("  the error box was shown and answered")
                    read_only_home(desktop, program)
                    switch_screen_mode(desktop, program)
                    print("  the screen mode was switched and the game saved and continued")
            if index == 0:
                # On an X server of its own, which goes away.
                lost = None if options.display is None else options.display + len(options.sizes)
                lose_the_server(lost, (width, height), program, out)
                print("  the X server went away; the game was saved and continued")
        except Failure as e:
            print("  FAILED: %s" % e, file=sys.stderr)
            failed = True
    for index, size in enumerate(options.managed):
        width, height = (int(v) for v in size.split("x"))
        print("desktop %dx%d with a window manager and a panel" % (width, height))
        try:
            number = None if options.display is None else options.display + len(options.sizes) + 1 + index
            with Desktop(number, width, height, out, manager=True) as desktop:
                window_on_a_desktop(desktop, program)
            print("  played in a window")
        except Failure as e:
            print("  FAILED: %s" % e, file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
