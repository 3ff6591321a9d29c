#!/usr/bin/env python3
"""Walks README's directions through the sample in a real X server (Xvfb):
the README beside the plays (tests/game/product/play/README.md).

A new player (OK clicked) starts a game and goes room by room as README
tells a player: the garden, the hall and its lever, the studio, the library,
the cellar, the workshop, the parlour with its journal and guide, the study,
the storeroom, the room of mini games, and back to the garden, whose last
finds end the game with the credits. Every step is a click (or a pointer
move) at the place the sample's generator gives, and waits for the pixel it
should change. After each room's play its exits are tried: the menu button
opens the pause menu and resume closes it, and doors lead where README says.

It also plays the player who does not keep the plays' pace. On its first
arrival in each room (the cellar first of all) it leaves by a door as soon
as the room's pixel shows, checks that the next room shows the interface
(the strip, HINT and MENU), and comes back. It comes back to each room after
solving something in it and probes what was done (going out and in where
the road does not return). It presses HINT once in every room, waiting for
the button's charged face, and checks the marker a screenshot later: a ring
on one of the objects left to do (the button then charges), or an arrow on
the exit towards the next room with something to do (no charge taken). After
the workshop it leaves by the in-game menu's save and exit and the main
menu's exit, starts the program again on the same home folder, continues the
game and checks the workshop as it was left before it walks on.

A screenshot is kept after each step in OUT (default BUILD/xvfb-road); they
are removed when the walk passes and kept when it fails.

usage: xvfb-road.py BUILD [--size WIDTHxHEIGHT] [--out OUT] [--display N]
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

_spec = importlib.util.spec_from_file_location("xvfb_play", os.path.join(os.path.dirname(__file__), "xvfb-play.py"))
play = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(play)
Failure = play.Failure

# Colours of the sample's pictures (sample/*.py).
GRASS = 0x306030
SOIL = 0x604020
BLOCKS_GAME = 0x281838
HALL_DARK = 0x504070
HALL_LIT = 0xB0A0D0
HALL_FLOOR = 0x302818
LIBRARY = 0x304060
CELLAR = 0x282828
CELLAR_LIT = 0x686050
STUDIO = 0x1C3A3A
WORKSHOP = 0x4A3A2A
WORKSHOP_FLOOR = 0x2A2018
PARLOUR = 0x2A4A5A
STUDY = 0x305048
STOREROOM = 0x584030
TIDY_STOREROOM = 0x607048
ROOM_OF_GAMES = 0x283848
FRAMEWORK_GAME = 0x181828
LOCK = 0x707888  # the inventory lock's plate
LAMP = 0xF0E040
STRIP = 0x402818
GAME_MENU = play.GAME_MENU
INVENTORY = 0x503020
STUDY_FLOOR = 0x203028
STOREROOM_FLOOR = 0x382418
PARLOUR_FLOOR = 0x403020
SIGNAL = 0xF0F040
REEL_FRAMES = (0xE04040, 0x4060E0, 0xE0E0E0)  # the flip-book the bell's dialog turns
SLIDER = 0x40C0E0
BUCKET = 0x3060E0
GEM = 0xE01080
# The interface's buttons' faces (sample_world.py): HINT normal, pointed at
# and charging; SKIP in its place while a block of play may be skipped; MENU.
HINT_READY = (0x3070C0, 0x50A0F0)
HINT_CHARGING = 0x606060
SKIP_FACES = (0xC07020, 0xE09040, 0x806850)
MENU_FACES = (0x405080, 0x5068A0)
# The hint's markers: the ring on an object (task_rooms.py, drawn again at
# half its size on the thing to carry there) and the swinging arrow on an
# exit (sample_world.py). Half the square searched around the expected
# place, and the least count of new marker pixels in it.
RING = 0xF040F0
ARROW = 0x40F0F0
MARK_REACH = {RING: 60, ARROW: 90}
MARK_LEAST = 60

# Where each room is probed for its wall (the play area's 1024 x 768).
WALL = (300, 100)
ARRIVE = {
    "garden": ((100, 100), GRASS),
    "hall": (WALL, HALL_LIT),
    "studio": (WALL, STUDIO),
    "library": (WALL, LIBRARY),
    "cellar": ((100, 66), CELLAR_LIT),
    "workshop": (WALL, WORKSHOP),
    "parlour": (WALL, PARLOUR),
    "study": (WALL, STUDY),
    "storeroom": (WALL, STOREROOM),
    "tidy storeroom": (WALL, TIDY_STOREROOM),
    "room of mini games": ((300, 250), ROOM_OF_GAMES),
}

# The interface's buttons on the strip, the pause menu's resume, the doors.
MENU_BUTTON = (960, 32)
HINT_BUTTON = (72, 32)
HINT_RECT = (16, 8, 112, 48)
BOOK_BUTTON = (200, 32)
GUIDE_BUTTON = (824, 32)
RESUME = (512, 324)
LEFT_DOOR = (70, 320)
RIGHT_DOOR = (954, 320)
STUDIO_DOOR = (700, 150)
GARDEN_GATE = (60, 300)
ROOM_DOOR = (932, 468)  # the garden's door to the room of mini games, and the room's back
INVENTORY_EDGE = (512, 758)
INVENTORY_FIRST = (152, 716)
INVENTORY_LOCK = (48, 708)
AWAY = (512, 300)
SAVE_AND_EXIT = play.SAVE_AND_EXIT
NEW_OR_CONTINUE = play.NEW_OR_CONTINUE
CONTINUE = play.CONTINUE


def as_16_bit(colour):
    """The colour as a 16-bit picture (5, 6 and 5 bits) shows it."""
    def channel(shift, bits):
        value = (colour >> shift) & 0xFF
        kept = value >> (8 - bits)
        return ((kept << (8 - bits)) | (kept >> (2 * bits - 8))) << shift
    return channel(16, 5) | channel(8, 6) | channel(0, 5)


def starter(index):
    """The middle of a starter in the room of mini games' top row."""
    return (60 + 92 * index, 110)


def lamp(index):
    return (60 + 92 * index, 158)


# Each room's play: (what, action, point, probe, colour). The action is a
# click or a pointer move at the point; the probe, when given, is the pixel
# that must show the colour afterwards. A step with no action only waits.
# The garden's items to find: the middle of each (apple, key, shell).
GARDEN_ITEMS = [(232, 592), (652, 652), (892, 332)]
GARDEN = [
    ("apple", "click", (232, 592), (232, 592), SOIL),
    ("purple box", "click", (512, 392), (100, 100), BLOCKS_GAME),
    ("blocks swapped", "click", (502, 384), (512, 392), GRASS),
]
HALL = [
    ("inventory pointed at", "move", INVENTORY_EDGE, (900, 700), INVENTORY),
    ("padlock shut", "click", INVENTORY_LOCK, (48, 720), 0xE0B030),
    ("pointer away, kept open", "move", AWAY, (900, 700), INVENTORY),
    ("padlock open", "click", INVENTORY_LOCK, None, None),
    ("pointer away, closed", "move", AWAY, (900, 700), HALL_FLOOR),
    ("lever", "click", (512, 630), WALL, HALL_LIT),
    ("vase's first half", "click", (610, 452), (610, 452), HALL_LIT),
    ("vase's second half", "click", (826, 332), (826, 332), HALL_LIT),
    # The candle, and after it the coin, is listed once the name before it
    # is struck out; a click on it before that takes nothing.
    ("candle listed", None, None, None, None),
    ("candle", "click", (316, 450), (316, 450), HALL_LIT),
    ("coin listed", None, None, None, None),
    ("coin", "click", (200, 612), (200, 612), HALL_FLOOR),
]
STUDIO_PLAY = [
    ("bell", "click", (300, 340), (620, 200), SIGNAL),
    # The click that ends the reel's page is only the page's once the page
    # shows; before that it is the room's.
    ("reel turning", None, None, (804, 164), REEL_FRAMES),
    ("reel closed", "click", (500, 650), (804, 164), STUDIO),
]
LIBRARY_PLAY = [
    ("torch", "click", (720, 500), (720, 500), LIBRARY),
]
GREEN_BOOK = (500, 440)
CELLAR_PLAY = [
    # The interface slides away on arrival and comes back.
    ("interface back", None, None, (10, 10), STRIP),
    ("inventory pointed at", "move", INVENTORY_EDGE, (152, 692), 0xFF4010),
    ("torch in hand", "click", INVENTORY_FIRST, None, None),
    ("brazier", "click", (512, 528), (100, 66), CELLAR_LIT),
]
WORKSHOP_PLAY = [
    ("chest", "click", (260, 470), (330, 200), 0xD8C8A0),
    ("gear", "click", (532, 384), (552, 384), 0xD8C8A0),
    ("beside the close-up", "click", (100, 650), (330, 200), WORKSHOP),
    ("crank", "click", (740, 640), None, None),
    ("crank carried", "move", (830, 350), (740, 640), WORKSHOP_FLOOR),
    ("winch", "click", (830, 350), (830, 460), 0x3060E0),
    ("violet lamp", "click", (590, 470), None, None),
    ("wall above it", "move", (440, 130), (408, 130), 0x40FF40),
    ("medallion", "click", (460, 660), None, None),
    ("star", "click", (174, 664), (174, 664), WORKSHOP_FLOOR),
    ("moon", "click", (906, 664), (906, 664), WORKSHOP_FLOOR),
]
PARLOUR_PLAY = [
    ("keeper", "click", (510, 450), None, None),
    ("balloon on", "click", AWAY, None, None),
    ("first answer", "click", (690, 190), None, None),
    ("keeper again", "click", (510, 450), None, None),
    ("balloon on again", "click", AWAY, None, None),
    ("second answer", "click", (690, 214), (636, 494), 0xE08020),
    ("the key given", "click", (640, 436), (604, 424), PARLOUR),
    ("the coin given", "click", (636, 494), (636, 494), PARLOUR),
    ("gifts in the inventory", "move", INVENTORY_EDGE, None, None),
    ("letter", "click", (800, 508), (380, 300), 0xF0F0F0),
    ("letter closed", "click", AWAY, (380, 300), PARLOUR),
    ("BOOK", "click", BOOK_BUTTON, (20, 300), 0x503018),
    ("journal closed", "click", (512, 664), WALL, PARLOUR),
]
STUDY_PLAY = [
    ("first gem", "click", (224, 524), None, None),
    ("second gem", "click", (444, 644), None, None),
    ("third gem", "click", (784, 624), None, None),
    ("first silhouette", "click", (332, 332), None, None),
    ("second silhouette", "click", (592, 272), None, None),
    ("third silhouette", "click", (732, 432), None, None),
]
STOREROOM_PLAY = [
    ("clock", "click", (340, 260), None, None),
    ("drawer", "click", (640, 500), None, None),
    ("hammer", "click", (288, 584), None, None),
    ("saw", "click", (868, 344), None, None),
]
# The red square each framework game draws at the top right (the item
# lock's drawn by the room while it is up), a point of the play area beside
# it where nothing is drawn, a point beside the shyup's field, and the
# colours that show the pipes', the differences' and the star sky's own
# scenes (sample/minigame_room.py).
GAME_EXIT = (972, 110)
EXIT_RED = 0xA02020
BESIDE_THE_EXIT = (844, 110)
BESIDE_THE_FIELD = (100, 650)
GAME_SCENES = [("pipes", 4, (470, 384), 0x101010), ("differences", 6, (230, 480), 0x00C0C0),
               ("star sky", 7, (100, 450), 0x000030)]


def leave_by_the_exit(game, start, lamp_at, left=((300, 250), ROOM_OF_GAMES)):
    """A framework game started by its starter at `start`, its red square
    drawn; a click beside the square keeps it, a click on it leads back to
    the room (`left`: a point and the colour it shows once the game is
    gone), where the game's lamp at `lamp_at` stays dark."""
    return [
        (game + "'s starter", "click", start, GAME_EXIT, EXIT_RED),
        (game + ": beside its exit", "click", BESIDE_THE_EXIT, GAME_EXIT, EXIT_RED),
        (game + "'s exit", "click", GAME_EXIT) + left,
        (game + " left unsolved", None, None, lamp_at, ROOM_OF_GAMES),
    ]


def skip_the_game(game, index, probe, colour):
    """A game of its own scene: its starter leads there, SKIP stands in
    HINT's place and, once ready, leads back to the room with the game's
    lamp lit."""
    return [
        (game + "'s starter", "click", starter(index), probe, colour),
        # Ready, SKIP's face glows between its normal and its pointed face.
        (game + ": SKIP ready", None, None, HINT_BUTTON, SKIP_FACES[:2]),
        (game + ": SKIP", "click", HINT_BUTTON, lamp(index), LAMP),
    ]


ROOM_OF_GAMES_PLAY = (
    leave_by_the_exit("riddle", starter(0), lamp(0)) + leave_by_the_exit("swap blocks", starter(1), lamp(1)) +
    leave_by_the_exit("move blocks", starter(2), lamp(2)) + [
        ("shyup's starter", "click", starter(5), (362, 284), 0xC060C0),  # its gem
        ("beside the shyup's field", "click", BESIDE_THE_FIELD, (362, 284), ROOM_OF_GAMES),
    ] + [step for game, index, probe, colour in GAME_SCENES for step in skip_the_game(game, index, probe, colour)] + [
        ("riddle's starter again", "click", starter(0), (100, 100), FRAMEWORK_GAME),
        ("riddle's blocks swapped", "click", (502, 384), lamp(0), LAMP),
    ] + leave_by_the_exit("bee rondo", starter(8), lamp(8)) + [
    ("bat hunt's starter", "click", starter(9), (730, 220), 0x600060),  # the bat as the hunt draws it
    ("bat", "click", (730, 220), lamp(9), LAMP),
    ("key", "click", (170, 490), (170, 490), ROOM_OF_GAMES),
    # The lock stands over the room: its plate goes when it is left.
    ] + leave_by_the_exit("item lock", (60, 490), (60, 538), ((450, 300), ROOM_OF_GAMES)) + [
    ("brown box", "click", (60, 490), (450, 300), LOCK),
    ("inventory pointed at", "move", INVENTORY_EDGE, (900, 700), INVENTORY),
    # The lock's key lies in the fifth slot, after what the walk carries.
    ("key in hand", "click", (560, 716), None, None),
    ("key on the lock", "click", (512, 384), (60, 538), LAMP),
])


# What each room keeps once its play is done, probed when the walk comes
# back: (what, point, colour).
KEPT = {
    "garden": [("the apple found", (232, 592), SOIL), ("the box solved", (512, 392), GRASS)],
    "hall": [("the vase's first half found", (610, 452), HALL_LIT), ("the vase's second half found", (826, 332), HALL_LIT),
             ("the candle found", (316, 450), HALL_LIT), ("the coin found", (200, 612), HALL_FLOOR)],
    "studio": [("the signal lamp on", (620, 200), SIGNAL), ("the block slid down", (450, 450), SLIDER),
               ("the block's first place empty", (450, 230), STUDIO)],
    "library": [("the torch taken", (720, 500), LIBRARY)],
    "cellar": [("the brazier's fire", (512, 470), 0xFF4010)],
    # The crank, once used on the winch, goes back to its place.
    "workshop": [("the bucket down", (830, 460), BUCKET), ("the medallion's gem", (460, 660), GEM), ("the star in the medallion", (174, 664), WORKSHOP_FLOOR),
                 ("the moon in the medallion", (906, 664), WORKSHOP_FLOOR)],
    "parlour": [("the key taken", (604, 424), PARLOUR), ("the coin taken", (636, 494), PARLOUR)],
    "study": [("the red gem taken", (224, 524), STUDY), ("the green gem taken", (444, 644), STUDY_FLOOR),
              ("the blue gem taken", (784, 624), STUDY_FLOOR), ("the fish found", (332, 332), STUDY),
              ("the star found", (592, 272), STUDY), ("the bell found", (732, 432), STUDY)],
    "tidy storeroom": [("the hammer taken", (288, 584), STOREROOM_FLOOR), ("the saw taken", (868, 344), TIDY_STOREROOM)],
    "room of mini games": [("the riddle's starter gone", starter(0), ROOM_OF_GAMES), ("the riddle's lamp", lamp(0), LAMP),
                           ("the pipes' lamp", lamp(4), LAMP), ("the differences' lamp", lamp(6), LAMP),
                           ("the star sky's lamp", lamp(7), LAMP), ("the bee rondo left unsolved", lamp(8), ROOM_OF_GAMES),
                           ("the hunt's lamp", lamp(9), LAMP), ("the bat shot", (730, 220), ROOM_OF_GAMES),
                           ("the key taken", (170, 490), ROOM_OF_GAMES), ("the lock's starter gone", (60, 490), ROOM_OF_GAMES),
                           ("the lock's lamp", (60, 538), LAMP)],
}


def ring(point):
    """The hint's ring on the object whose middle is at the point."""
    return (RING, point)


def arrow(point):
    """The hint's arrow on the exit whose middle is at the point."""
    return (ARROW, point)


class Walk:
    def __init__(self, game, program):
        self.game = game
        self.program = program
        self.games = [game]
        self.room = None
        self.arrived = None  # the time the room's pixel showed, and that screenshot
        self.hint_wait = 0.0
        self.started = time.time()

    def shot(self, name, probe=None, colour=None, timeout=60.0, matches=2, tolerance=12, pause=0.3):
        """Screenshots, `pause` seconds apart, until the probe shows the
        colour (or one of a tuple of colours, each channel within the
        tolerance) in `matches` in a row (or, without a probe, until the
        screen stands still); the last one is kept."""
        name = name.replace(" ", "_").replace("'", "")
        if probe is None or colour is None:
            return self.game.settle(name)
        end = time.time() + timeout
        last, matched = None, 0
        while True:
            if self.game.process.poll() is not None:
                raise Failure("the program ended with status %d at %s" % (self.game.process.returncode, name))
            picture = self.game.desktop.screenshot(name)
            if last is not None:
                os.unlink(last.path)
            last = picture
            got = self.game.probe(picture, probe)
            colours = colour if isinstance(colour, tuple) else (colour,)
            matched = matched + 1 if any(play.near(got, c, tolerance) for c in colours) else 0
            if matched >= matches:
                return picture
            if time.time() > end:
                raise Failure("%s in the %s: pixel %s is %06X, not %s (%s)" %
                              (name, self.room, probe, got, " or ".join("%06X" % c for c in colours), picture.path))
            time.sleep(pause)

    def act(self, action, point):
        if action == "click":
            self.game.click(point)
        elif action == "move":
            self.game.point_at(point)

    def arrive(self, room, seen=None, hurried=False):
        """The room is on the screen and has stopped changing (a room that
        plays a video stops waiting after a while); hurried, as soon as its
        pixel shows its own colour, no longer mixed with the change's
        picture (or that colour in the 16 bits a pixel may take), so a
        click then must be taken."""
        self.room = room
        probe, colour = seen or ARRIVE[room]
        if hurried:
            picture = self.shot(room, probe, (colour, as_16_bit(colour)), matches=1, tolerance=1)
        else:
            picture = self.shot(room, probe, colour)
        self.arrived = (time.time(), picture)
        if not hurried:
            self.game.settle(room, timeout=3.0)
        print("  %s" % room)

    def steps(self, steps):
        for what, action, point, probe, colour in steps:
            self.act(action, point)
            self.shot(what, probe, colour)

    def go(self, what, point, room, seen=None, hurried=False):
        """An exit: a click that leads to another room."""
        self.game.click(point)
        self.arrive(room, seen, hurried)

    def pause_menu(self):
        """The menu button opens the pause menu over the room; resume
        brings the room back."""
        here = self.room
        self.game.click(MENU_BUTTON)
        self.shot("pause menu", (320, 250), GAME_MENU)
        self.game.click(RESUME)
        self.arrive(here)

    def interface_missing(self, picture, skip=False):
        """What of the interface the screenshot lacks: the strip, HINT (or,
        with `skip`, SKIP in its place), MENU."""
        missing = []
        faces = HINT_READY + (HINT_CHARGING,) + (SKIP_FACES if skip else ())
        for what, point, colours in (("the strip", (10, 10), (STRIP,)), ("HINT", HINT_BUTTON, faces),
                                     ("MENU", MENU_BUTTON, MENU_FACES)):
            got = self.game.probe(picture, point)
            if not any(play.near(got, colour) for colour in colours):
                missing.append("%s (pixel %s is %06X, not %s)" % (what, point, got,
                                                                 " or ".join("%06X" % c for c in colours)))
        return missing

    def expect_interface(self, skip=False, timeout=60.0):
        """The interface shows in the room (it may still be sliding in)."""
        end = time.time() + timeout
        while True:
            picture = self.shot("interface")
            missing = self.interface_missing(picture, skip)
            if not missing:
                return picture
            if time.time() > end:
                raise Failure("the %s shows no interface: %s (%s)" % (self.room, "; ".join(missing), picture.path))

    def hurry(self, door, there, back, seen_there=None, linger=0.0):
        """Just arrived (the room's pixel only): leaves at once by the door
        to `there`, which must show the interface (and still show it
        `linger` seconds after the arrival here), and comes back by the
        hops of `back` (what, point, room, seen)."""
        here = self.room
        arrived, _ = self.arrived
        self.game.click(door)
        after = time.time() - arrived
        self.arrive(there, seen_there, hurried=True)
        self.expect_interface()
        if linger:
            while time.time() < arrived + linger:
                time.sleep(0.3)
            self.expect_interface(timeout=0.0)
        print("  left the %s %.1f s after it showed; the %s shows the interface" % (here, after, there))
        for what, point, room, seen in back:
            self.go(what, point, room, seen)

    def kept(self):
        """The room, come back to, shows what was done in it."""
        for what, point, colour in KEPT[self.room]:
            self.shot("kept: " + what, point, colour, timeout=10.0)
        print("  the %s kept what was done in it" % self.room)

    def pointer_on(self, rect):
        """Whether the pointer is on the rectangle of the play area."""
        found = dict(line.split(":", 1) for line in self.game.desktop.xdotool("getmouselocation").split()
                     if ":" in line)
        x, y = int(found["x"]), int(found["y"])
        left, top = self.game.to_screen(rect[:2])
        right, bottom = self.game.to_screen((rect[0] + rect[2] - 1, rect[1] + rect[3] - 1))
        return left <= x <= right and top <= y <= bottom

    def hint_ready(self, timeout=180.0):
        """Waits for HINT's charged face, which must be the pointed one
        exactly when the pointer is on the button; returns the
        screenshot."""
        start = time.time()
        while True:
            picture = self.shot("hint charged?")
            got = self.game.probe(picture, HINT_BUTTON)
            if any(play.near(got, colour) for colour in HINT_READY):
                self.hint_wait += time.time() - start
                pointed, over = play.near(got, HINT_READY[1]), self.pointer_on(HINT_RECT)
                if pointed != over:
                    raise Failure("HINT in the %s came back with its %s face while the pointer is %s it (%s)" %
                                  (self.room, "pointed" if pointed else "unpointed", "off" if pointed else "on",
                                   picture.path))
                return picture
            if time.time() > start + timeout:
                skip = any(play.near(got, colour) for colour in SKIP_FACES)
                raise Failure("HINT in the %s: its face %06X shows no charge after %d s%s (%s)" %
                              (self.room, got, timeout, ", SKIP stands in its place" if skip else "", picture.path))
            time.sleep(0.5)

    def screen_rect(self, point, reach):
        """The screen's rectangle (left, top, right, bottom) of the square
        of the play area `reach` around the point, held to the play area."""
        x, y = point
        left, top = self.game.to_screen((max(0, x - reach), max(0, y - reach)))
        right, bottom = self.game.to_screen((min(1023, x + reach), min(767, y + reach)))
        return left, top, right, bottom

    @staticmethod
    def gained(before, after, rect, colour):
        """The pixels (of every other row and column) in the rectangle that
        show the colour after and not before."""
        left, top, right, bottom = rect
        return sum(1 for sy in range(top, bottom + 1, 2) for sx in range(left, right + 1, 2)
                   if play.near(after.at(sx, sy), colour, 24) and not play.near(before.at(sx, sy), colour, 24))

    def marks(self, before, after, colour):
        """Where the screenshot gained the marker's colour: the play area's
        rectangle around those pixels, or None."""
        left, top, right, bottom = self.screen_rect((512, 384), 512)
        xs, ys = [], []
        for sy in range(top, bottom + 1, 2):
            for sx in range(left, right + 1, 2):
                if play.near(after.at(sx, sy), colour, 24) and not play.near(before.at(sx, sy), colour, 24):
                    xs.append(sx)
                    ys.append(sy)
        if not xs:
            return None

        def back(x, y):
            return ((x - left) * 1023 // max(1, right - left), (y - top) * 767 // max(1, bottom - top))

        return back(min(xs), min(ys)) + back(max(xs), max(ys))

    def hint(self, expected, timeout=30.0):
        """HINT, once charged, marks one of the expected places (colour,
        point): a ring on an object left to do here, which takes the
        charge, or an arrow on the exit towards the next room with
        something to do, which takes none. The markers show for a few
        seconds: the screenshots follow each other closely."""
        game = self.game
        before = self.hint_ready()
        places = [(colour, point, self.screen_rect(point, MARK_REACH[colour])) for colour, point in expected]
        game.click(HINT_BUTTON)
        # The pointer leaves at once: the button recharges away from it.
        game.point_at(AWAY)
        end = time.time() + timeout
        seen = {RING: None, ARROW: None}
        last, shots = None, 0
        while True:
            picture = game.desktop.screenshot("hint")
            if last is not None:
                os.unlink(last.path)
            last = picture
            charging = play.near(game.probe(picture, HINT_BUTTON), HINT_CHARGING)
            for colour, point, rect in places:
                if self.gained(before, picture, rect, colour) >= MARK_LEAST // 4 and charging == (colour == RING):
                    print("  HINT in the %s: %s at %s" % (self.room, "a ring" if colour == RING else "an arrow",
                                                          point))
                    return
            shots += 1
            for colour in seen:
                # The whole screen is slow to search: now and then.
                if seen[colour] is None and shots % 4 == 1:
                    seen[colour] = self.marks(before, picture, colour)
                    if seen[colour] is not None:
                        seen[colour] = (seen[colour], picture.path)
                        last = None  # kept
            if time.time() > end:
                raise Failure("HINT in the %s marked none of %s (a ring taking the charge, an arrow not); "
                              "the ring's colour showed at %s, the arrow's at %s; the button %s charging "
                              "(%s, before: %s)" %
                              (self.room, ", ".join("%s at %s" % ("a ring" if c == RING else "an arrow", p)
                                                     for c, p in expected),
                               seen[RING], seen[ARROW], "was" if charging else "was not", picture.path, before.path))

    def quit_and_continue(self):
        """Leaves by the pause menu's save and exit and the main menu's
        exit; starts the program again on the same home folder and
        continues the game, which must come back to this room."""
        here = self.room
        game = self.game
        game.click(MENU_BUTTON)
        self.shot("pause menu", (320, 250), GAME_MENU)
        game.click(SAVE_AND_EXIT)
        self.shot("main menu after save and exit", (100, 100), play.MENU_BACKGROUND)
        game.settle("main menu after save and exit")
        game.click(play.MENU_EXIT)
        try:
            status = game.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the exit button (left in the %s)" % here)
        if status != 0:
            raise Failure("the program ended with status %d after save and exit" % status)
        # The next run keeps this run's log only as the one before.
        expect_clean_log(game.home, "the run up to the %s" % here)
        print("  saved and left in the %s; started again" % here)
        self.game = play.Game(game.desktop, self.program, game.home)
        self.games.append(self.game)
        self.game.find_window()
        self.game.wait_until("main menu again", (100, 100), play.MENU_BACKGROUND, timeout=180.0)
        self.game.click(play.MENU_PLAY)
        self.game.wait_until("new or continue", *NEW_OR_CONTINUE)
        self.game.click(CONTINUE)
        self.arrive(here)


def expect_clean_log(home, what):
    """The player's log holds no error and no file left out: the sample
    ships every file the program asks of it."""
    log = play.player_log(home)
    faults = [line for line in log.splitlines() if "error: " in line or "left out" in line]
    if faults:
        raise Failure("%s logged %d errors or files left out:\n%s\nthe whole log:\n%s" %
                      (what, len(faults), "\n".join(faults), log))


def new_player_and_play(game):
    game.wait_until("new_player", play.NEW_PLAYER_OK_FACE, play.MENU_BUTTON, timeout=180.0)
    panel = game.settle("new_player")
    game.expect_text(panel, play.NEW_PLAYER_OK_RECT, play.CAPTION, "the new player's OK")
    game.click(play.NEW_PLAYER_OK)
    game.wait_until("menu", (100, 100), play.MENU_BACKGROUND)
    # The list's NEW opens the panel again, and its CANCEL leads back to the
    # list, whose OK logs the player in again.
    game.click(play.MENU_LOGOFF)
    game.wait_until("player list", *play.PLAYER_LIST_BACKGROUND)
    game.click(play.PLAYER_LIST_NEW)
    game.wait_until("new player over the list", play.NEW_PLAYER_CANCEL_FACE, play.MENU_BUTTON)
    panel = game.settle("new player over the list")
    game.expect_text(panel, play.NEW_PLAYER_CANCEL_RECT, play.CAPTION, "the new player's CANCEL")
    game.click(play.NEW_PLAYER_CANCEL)
    game.wait_until("player list again", *play.PLAYER_LIST_BACKGROUND)
    game.click(play.PLAYER_LIST_OK)
    game.wait_until("menu again", (100, 100), play.MENU_BACKGROUND)
    game.click(play.MENU_PLAY)


def walk_readme(walk):
    game = walk.game
    new_player_and_play(game)
    walk.arrive("garden", hurried=True)
    walk.hurry(GARDEN_GATE, "hall", [("hall's left door", LEFT_DOOR, "garden", None)], (WALL, HALL_DARK))
    walk.hint([ring(point) for point in GARDEN_ITEMS])
    walk.steps(GARDEN)
    walk.pause_menu()
    # The hall is dark at first: the lit wall comes with the lever.
    walk.go("gate", GARDEN_GATE, "hall", (WALL, HALL_DARK), hurried=True)
    walk.hurry(LEFT_DOOR, "garden", [("gate", GARDEN_GATE, "hall", (WALL, HALL_DARK))])
    walk.steps(HALL)
    walk.pause_menu()
    walk.hint([arrow(LEFT_DOOR)])
    walk.go("left door", LEFT_DOOR, "garden")
    walk.kept()
    walk.go("gate", GARDEN_GATE, "hall")
    walk.kept()
    walk.go("small teal door", STUDIO_DOOR, "studio", hurried=True)
    walk.hurry(LEFT_DOOR, "hall", [("small teal door", STUDIO_DOOR, "studio", None)])
    walk.steps(STUDIO_PLAY)
    walk.pause_menu()
    walk.hint([arrow(LEFT_DOOR)])
    walk.go("studio's door", LEFT_DOOR, "hall")
    walk.go("small teal door", STUDIO_DOOR, "studio")
    walk.kept()
    walk.go("studio's door", LEFT_DOOR, "hall")
    walk.go("right door", RIGHT_DOOR, "library", hurried=True)
    walk.hurry(LEFT_DOOR, "hall", [("right door", RIGHT_DOOR, "library", None)])
    walk.hint([ring((720, 480))])
    walk.steps(LIBRARY_PLAY)
    walk.pause_menu()
    # Left at once, the dark cellar's interface, away for three seconds,
    # must come back in the hall and stay.
    walk.go("green book", GREEN_BOOK, "cellar", ((100, 66), CELLAR), hurried=True)
    walk.hurry(LEFT_DOOR, "hall", [("right door", RIGHT_DOOR, "library", None),
                                   ("green book", GREEN_BOOK, "cellar", ((100, 66), CELLAR))], linger=4.0)
    walk.steps(CELLAR_PLAY[:1])
    walk.hint([ring((512, 490))])
    walk.steps(CELLAR_PLAY[1:])
    walk.pause_menu()
    walk.go("cellar's door", LEFT_DOOR, "hall")
    walk.go("right door", RIGHT_DOOR, "library")
    walk.kept()
    walk.go("green book", GREEN_BOOK, "cellar")
    walk.steps(CELLAR_PLAY[:1])
    walk.kept()
    walk.go("cellar's right door", RIGHT_DOOR, "workshop", hurried=True)
    walk.hurry(LEFT_DOOR, "cellar", [("cellar's right door", RIGHT_DOOR, "workshop", None)])
    walk.steps(WORKSHOP_PLAY)
    walk.pause_menu()
    # Nothing is left in the workshop: the way on to the parlour.
    walk.hint([arrow(RIGHT_DOOR)])
    # A quit in the middle of the road: the game continues in the workshop
    # as it was left.
    walk.quit_and_continue()
    walk.kept()
    walk.expect_interface()
    walk.go("workshop's right door", RIGHT_DOOR, "parlour", hurried=True)
    walk.hurry(LEFT_DOOR, "workshop", [("workshop's right door", RIGHT_DOOR, "parlour", None)])
    walk.hint([ring((510, 380)), ring((800, 508))])
    walk.steps(PARLOUR_PLAY)
    guide(walk)
    walk.pause_menu()
    # The letter read, nothing is left in the parlour: the way on.
    walk.hint([arrow(LEFT_DOOR)])
    walk.go("parlour's door", LEFT_DOOR, "workshop")
    walk.kept()
    walk.go("workshop's right door", RIGHT_DOOR, "parlour")
    walk.kept()
    walk.go("parlour's door", LEFT_DOOR, "workshop")
    walk.go("workshop's left door", LEFT_DOOR, "cellar")
    walk.steps(CELLAR_PLAY[:1])
    walk.hint([arrow(LEFT_DOOR), arrow(RIGHT_DOOR)])
    walk.go("cellar's door", LEFT_DOOR, "hall")
    walk.go("right door", RIGHT_DOOR, "library")
    walk.go("library's right door", RIGHT_DOOR, "study", hurried=True)
    walk.hurry(LEFT_DOOR, "library", [("library's right door", RIGHT_DOOR, "study", None)])
    walk.hint([ring((332, 332)), ring((592, 272)), ring((732, 432)), ring((224, 524)), ring((444, 644)),
               ring((784, 624))])
    walk.steps(STUDY_PLAY)
    walk.pause_menu()
    walk.go("study's right door", RIGHT_DOOR, "storeroom", hurried=True)
    walk.hurry(LEFT_DOOR, "study", [("study's right door", RIGHT_DOOR, "storeroom", None)])
    walk.steps(STOREROOM_PLAY)
    # The tasks done by hand tidy the storeroom, as its skip would.
    walk.arrive("tidy storeroom")
    walk.pause_menu()
    walk.hint([arrow(LEFT_DOOR)])
    walk.go("storeroom's door", LEFT_DOOR, "study")
    walk.kept()
    walk.go("study's right door", RIGHT_DOOR, "tidy storeroom")
    walk.kept()
    walk.go("storeroom's door", LEFT_DOOR, "study")
    walk.go("study's left door", LEFT_DOOR, "library")
    walk.go("library's left door", LEFT_DOOR, "hall")
    walk.go("hall's left door", LEFT_DOOR, "garden")
    walk.go("garden's right door", ROOM_DOOR, "room of mini games", hurried=True)
    walk.hurry(ROOM_DOOR, "garden", [("garden's right door", ROOM_DOOR, "room of mini games", None)])
    walk.hint([ring((170, 490))])
    walk.steps(ROOM_OF_GAMES_PLAY)
    walk.pause_menu()
    walk.go("room's door", ROOM_DOOR, "garden")
    walk.go("garden's right door", ROOM_DOOR, "room of mini games")
    walk.kept()
    walk.go("room's door", ROOM_DOOR, "garden")
    # The key and the shell end the game with the credits, which come as
    # the garden's picture fades from over them. Their back button, clicked
    # as soon as the credits show their own colour (the picture gone), must
    # lead to the main menu, whose exit ends the program.
    game = walk.game
    walk.steps([("key", "click", (652, 652), (652, 652), SOIL)])
    game.click((892, 332))
    credits = play.CREDITS_BACKGROUND
    walk.shot("credits", (100, 100), (credits, as_16_bit(credits)), matches=1, tolerance=0, pause=0.0)
    game.click((902, 698))
    clicked = time.time()
    try:
        walk.shot("main menu", (100, 100), play.MENU_BACKGROUND, timeout=15.0)
    except Failure as e:
        raise Failure("the credits' back button, clicked as soon as they showed, was not taken: %s" % e)
    print("  the credits' back button, clicked as soon as they showed, led to the main menu in %.1f s" %
          (time.time() - clicked))
    game.click(play.MENU_EXIT)


def guide(walk):
    """GUIDE opens the book of the scenes, its title and the room's words
    showing; the back button, pointed at and clicked, closes it."""
    game = walk.game
    game.click(GUIDE_BUTTON)
    book = walk.shot("guide", *play.GUIDE_PAGE)
    game.expect_text(book, play.GUIDE_TITLE, play.TITLE, "the guide's title")
    game.expect_text(book, play.GUIDE_WORDS[0], play.GUIDE_WORDS[1], "the room's words in the guide")
    game.expect_text(book, play.GUIDE_BACK, play.CAPTION, "the guide's back button")
    game.click(play.middle(play.GUIDE_BACK))
    walk.arrive(walk.room)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--size", default="1366x768")
    parser.add_argument("--out", default=None)
    parser.add_argument("--display", type=int, default=None, help="the X display's number (default: a free one)")
    options = parser.parse_args(argv)
    program = os.path.abspath(os.path.join(options.build, "compose", "orvelle"))
    if not os.path.exists(program):
        print("no program at %s" % program, file=sys.stderr)
        return 1
    out = os.path.abspath(options.out or os.path.join(options.build, "xvfb-road"))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    width, height = (int(v) for v in options.size.split("x"))
    home = tempfile.mkdtemp(prefix="orvelle-road-")
    print("desktop %dx%d" % (width, height))
    try:
        with play.Desktop(options.display, width, height, out) as desktop:
            walk = Walk(play.Game(desktop, program, home), program)
            try:
                walk.game.find_window()
                walk_readme(walk)
                game = walk.game
                try:
                    status = game.process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    raise Failure("the program did not end after the exit button")
                if status != 0:
                    raise Failure("the program ended with status %d" % status)
                expect_clean_log(home, "the walk")
                print("  %d s in all, %d s of them waiting for the hint's charge" %
                      (time.time() - walk.started, walk.hint_wait))
            finally:
                for game in walk.games:
                    if game.process.poll() is None:
                        game.process.kill()
                        game.process.wait()
    except Failure as e:
        print("  FAILED: %s\n  the screenshots are in %s" % (e, out), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("  walked README's road to the exit")
    shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
