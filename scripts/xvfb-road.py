#!/usr/bin/env python3
"""Walks README's directions through the sample in a real X server (Xvfb).

A new player (OK clicked) starts a game and goes room by room as README
tells a player: the garden, the hall and its lever, the studio, the library,
the cellar, the workshop, the parlour with its journal and guide, the study,
the storeroom, the room of mini games, and back to the garden, whose last
finds end the game with the credits. Every step is a click (or a pointer
move) at the place the sample's generator gives, and waits for the pixel it
should change. After each room's play its exits are tried: the menu button
opens the pause menu and resume closes it, and doors lead where README says.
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
ROOM_OF_GAMES = 0x283848
FRAMEWORK_GAME = 0x181828
LOCK = 0x707888  # the inventory lock's plate
LAMP = 0xF0E040
STRIP = 0x402818
GAME_MENU = 0x283848
INVENTORY = 0x503020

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
    "room of mini games": ((300, 250), ROOM_OF_GAMES),
}

# The interface's buttons on the strip, the pause menu's resume, the doors.
MENU_BUTTON = (960, 32)
HINT_BUTTON = (72, 32)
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


def starter(index):
    """The middle of a starter in the room of mini games' top row."""
    return (60 + 92 * index, 110)


def lamp(index):
    return (60 + 92 * index, 158)


# Each room's play: (what, action, point, probe, colour). The action is a
# click or a pointer move at the point; the probe, when given, is the pixel
# that must show the colour afterwards. A step with no action only waits.
GARDEN = [
    ("hint", "click", HINT_BUTTON, (20, 12), 0x606060),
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
    ("candle", "click", (316, 450), (316, 450), HALL_LIT),
    ("coin", "click", (200, 612), (200, 612), HALL_FLOOR),
]
STUDIO_PLAY = [
    ("bell", "click", (300, 340), (620, 200), 0xF0F040),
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
ROOM_OF_GAMES_PLAY = [
    ("riddle's starter", "click", starter(0), (100, 100), FRAMEWORK_GAME),
    ("riddle's blocks swapped", "click", (502, 384), lamp(0), LAMP),
    ("bat hunt's starter", "click", starter(9), (730, 220), 0x600060),  # the bat as the hunt draws it
    ("bat", "click", (730, 220), lamp(9), LAMP),
    ("key", "click", (170, 490), (170, 490), ROOM_OF_GAMES),
    ("brown box", "click", (60, 490), (450, 300), LOCK),
    ("inventory pointed at", "move", INVENTORY_EDGE, (900, 700), INVENTORY),
    # The lock's key lies in the fifth slot, after what the walk carries.
    ("key in hand", "click", (560, 716), None, None),
    ("key on the lock", "click", (512, 384), (60, 538), LAMP),
]


class Walk:
    def __init__(self, game):
        self.game = game
        self.room = None

    def shot(self, name, probe=None, colour=None, timeout=60.0):
        """Screenshots until the probe shows the colour in two in a row
        (or, without a probe, until the screen stands still); the last one
        is kept."""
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
            matched = matched + 1 if play.near(got, colour) else 0
            if matched >= 2:
                return picture
            if time.time() > end:
                raise Failure("%s in the %s: pixel %s is %06X, not %06X (%s)" %
                              (name, self.room, probe, got, colour, picture.path))
            time.sleep(0.3)

    def act(self, action, point):
        if action == "click":
            self.game.click(point)
        elif action == "move":
            self.game.point_at(point)

    def arrive(self, room, seen=None):
        """The room is on the screen and has stopped changing (a room that
        plays a video stops waiting after a while)."""
        self.room = room
        probe, colour = seen or ARRIVE[room]
        self.shot(room, probe, colour)
        self.game.settle(room, timeout=3.0)
        print("  %s" % room)

    def steps(self, steps):
        for what, action, point, probe, colour in steps:
            self.act(action, point)
            self.shot(what, probe, colour)

    def go(self, what, point, room, seen=None):
        """An exit: a click that leads to another room."""
        self.game.click(point)
        self.arrive(room, seen)

    def pause_menu(self):
        """The menu button opens the pause menu over the room; resume
        brings the room back."""
        here = self.room
        self.game.click(MENU_BUTTON)
        self.shot("pause menu", (320, 250), GAME_MENU)
        self.game.click(RESUME)
        self.arrive(here)


def new_player_and_play(game):
    game.wait_until("new_player", play.NEW_PLAYER_OK_FACE, play.MENU_BUTTON, timeout=180.0)
    panel = game.settle("new_player")
    game.expect_text(panel, (432, 434, 160, 50), play.CAPTION, "the new player's OK")
    game.click(play.NEW_PLAYER_OK)
    game.wait_until("menu", (100, 100), play.MENU_BACKGROUND)
    game.click(play.MENU_PLAY)


def walk_readme(game):
    walk = Walk(game)
    new_player_and_play(game)
    walk.arrive("garden")
    walk.steps(GARDEN)
    walk.pause_menu()
    # The hall is dark at first: the lit wall comes with the lever.
    walk.go("gate", GARDEN_GATE, "hall", (WALL, HALL_DARK))
    walk.steps(HALL)
    walk.pause_menu()
    walk.go("left door", LEFT_DOOR, "garden")
    walk.go("gate", GARDEN_GATE, "hall")
    walk.go("small teal door", STUDIO_DOOR, "studio")
    walk.steps(STUDIO_PLAY)
    walk.pause_menu()
    walk.go("studio's door", LEFT_DOOR, "hall")
    walk.go("right door", RIGHT_DOOR, "library")
    walk.steps(LIBRARY_PLAY)
    walk.pause_menu()
    walk.go("green book", GREEN_BOOK, "cellar", ((100, 66), CELLAR))
    walk.steps(CELLAR_PLAY)
    walk.pause_menu()
    walk.go("cellar's door", LEFT_DOOR, "hall")
    walk.go("right door", RIGHT_DOOR, "library")
    walk.go("green book", GREEN_BOOK, "cellar")
    walk.steps(CELLAR_PLAY[:1])
    walk.go("cellar's right door", RIGHT_DOOR, "workshop")
    walk.steps(WORKSHOP_PLAY)
    walk.pause_menu()
    walk.go("workshop's right door", RIGHT_DOOR, "parlour")
    walk.steps(PARLOUR_PLAY)
    guide(walk)
    walk.pause_menu()
    walk.go("parlour's door", LEFT_DOOR, "workshop")
    walk.go("workshop's left door", LEFT_DOOR, "cellar")
    walk.steps(CELLAR_PLAY[:1])
    walk.go("cellar's door", LEFT_DOOR, "hall")
    walk.go("right door", RIGHT_DOOR, "library")
    walk.go("library's right door", RIGHT_DOOR, "study")
    walk.steps(STUDY_PLAY)
    walk.pause_menu()
    walk.go("study's right door", RIGHT_DOOR, "storeroom")
    walk.steps(STOREROOM_PLAY)
    walk.pause_menu()
    walk.go("storeroom's door", LEFT_DOOR, "study")
    walk.go("study's left door", LEFT_DOOR, "library")
    walk.go("library's left door", LEFT_DOOR, "hall")
    walk.go("hall's left door", LEFT_DOOR, "garden")
    walk.go("garden's right door", ROOM_DOOR, "room of mini games")
    walk.steps(ROOM_OF_GAMES_PLAY)
    walk.pause_menu()
    walk.go("room's door", ROOM_DOOR, "garden")
    # The key and the shell end the game with the credits; their back
    # button leads to the main menu, whose exit ends the program.
    walk.steps([("key", "click", (652, 652), (652, 652), SOIL)])
    game.click((892, 332))
    walk.shot("credits", (100, 100), play.CREDITS_BACKGROUND)
    game.click((902, 698))
    walk.shot("main menu", (100, 100), play.MENU_BACKGROUND)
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
            game = play.Game(desktop, program, home)
            try:
                game.find_window()
                walk_readme(game)
                try:
                    status = game.process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    raise Failure("the program did not end after the exit button")
                if status != 0:
                    raise Failure("the program ended with status %d" % status)
                log = play.player_log(home)
                if "error: " in log:
                    raise Failure("the walk logged errors:\n%s" % log)
            finally:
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
