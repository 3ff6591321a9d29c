#!/usr/bin/env python3
"""The program at rest in a real X server (Xvfb): what a still picture costs.

For each desktop size (1366x768 and 3840x2160 by default) it starts Xvfb
with a window manager and a panel (openbox and tint2, as a player's desktop
has them; --no-wm leaves them out) and BUILD/compose/orvelle in a fresh
home folder (full screen, as a new player starts), makes the new player, and leaves the
pointer still in the main menu and then in the garden (after Play), each
for SECONDS (default 10); then, in a window (Alt+Enter), in the garden
with the game's window focused, and with another window (a small X client)
focused. While the pointer rests it takes screenshots, which must all be
equal, and reads from /proc, at the start and the end of the rest, every
thread's processor time (utime + stime of /proc/PID/task/TID/stat) and its
voluntary and non-voluntary context switches (/proc/PID/task/TID/status).
It prints per thread: its name, the share of one core it used, and its
wake-ups (voluntary switches) and preemptions (non-voluntary switches) per
second; then the process's total.

The targets: at most 2 % of a core for the whole process and at most 15
wake-ups a second for the main thread, at every size, in both places. The
status is 1 when a target is missed or a step fails.

The sound goes to SDL's dummy driver, whose thread consumes the mix in
real time, as a sound card's does.

usage: idle_xvfb.py BUILD [WIDTHxHEIGHT ...] [--seconds S] [--display N] [--no-wm]
"""

import argparse
import importlib.util
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("xvfb_play", os.path.join(HERE, "..", "scripts", "xvfb-play.py"))
play = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(play)

MAX_CORE_SHARE = 0.02
MAX_MAIN_WAKEUPS = 15.0
# A point of the menu's background and of the garden's grass: nothing
# there answers the pointer.
MENU_REST = (100, 100)
GARDEN_REST = (400, 250)
TICKS = os.sysconf("SC_CLK_TCK")


def threads(pid):
    """Each thread's name, processor ticks and context switches."""
    found = {}
    base = "/proc/%d/task" % pid
    for tid in os.listdir(base):
        try:
            with open(os.path.join(base, tid, "stat")) as f:
                stat = f.read()
            with open(os.path.join(base, tid, "status")) as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue  # the thread ended meanwhile
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
        found[int(tid)] = (name, ticks, int(status["voluntary_ctxt_switches"]),
                           int(status["nonvoluntary_ctxt_switches"]))
    return found


def rest(game, where, point, seconds):
    """Leaves the pointer still at the point for the time; returns the
    figures per thread and whether the targets hold."""
    tag = where.replace(",", "").replace(" ", "_")
    game.point_at(point)
    game.settle(tag + "_settled", timeout=15.0)
    # The pointer's move and the settling are over: a second of quiet first.
    time.sleep(1.0)
    pid = game.process.pid
    shots = []
    before, start = threads(pid), time.monotonic()
    for index in range(5):
        time.sleep(seconds / 5.0)
        shots.append(game.desktop.screenshot("%s_rest%d" % (tag, index)))
    after, wall = threads(pid), time.monotonic() - start
    still = all(shot.pixels == shots[0].pixels for shot in shots)
    for shot in shots:
        os.unlink(shot.path)
    if not still:
        raise play.Failure("the picture changed while the pointer rested in the %s" % where)

    print("  %s, %.1f s at rest:" % (where, wall))
    print("    %-7s %-16s %8s %10s %12s" % ("thread", "name", "core %", "wake-ups/s", "preempted/s"))
    total = 0
    main_wakeups = 0.0
    for tid in sorted(after):
        name, ticks, voluntary, involuntary = after[tid]
        _, ticks0, voluntary0, involuntary0 = before.get(tid, (name, 0, 0, 0))
        used = (ticks - ticks0) / TICKS
        total += ticks - ticks0
        wakeups = (voluntary - voluntary0) / wall
        if tid == pid:
            main_wakeups = wakeups
        print("    %-7d %-16s %8.2f %10.1f %12.1f" % (tid, name + ("*" if tid == pid else ""), 100.0 * used / wall,
                                                    wakeups, (involuntary - involuntary0) / wall))
    share = total / TICKS / wall
    print("    process: %.2f %% of a core; main thread (*): %.1f wake-ups/s" % (100.0 * share, main_wakeups))
    ok = share <= MAX_CORE_SHARE and main_wakeups <= MAX_MAIN_WAKEUPS
    if not ok:
        print("    MISSED: at most %.0f %% of a core and %.0f wake-ups/s of the main thread" %
              (100.0 * MAX_CORE_SHARE, MAX_MAIN_WAKEUPS))
    return ok


def to_window(game):
    """Alt+Enter from full screen: the game in a window."""
    game.desktop.xdotool("key", "alt+Return")
    end = time.time() + 30
    while game.full_screen():
        if time.time() > end:
            raise play.Failure("Alt+Enter gave no window")
        time.sleep(0.3)
    game.find_window()
    game.desktop.xdotool("windowactivate", "--sync", game.window)


def measure(desktop, program, seconds, with_wm):
    home = tempfile.mkdtemp(prefix="orvelle-idle-")
    ok = True
    try:
        game = play.Game(desktop, program, home)
        try:
            game.find_window()
            game.wait_until("new_player", play.NEW_PLAYER_OK_FACE, play.MENU_BUTTON, timeout=180.0)
            game.click(play.NEW_PLAYER_OK)
            game.wait_until("menu", (100, 100), play.MENU_BACKGROUND)
            ok = rest(game, "main menu", MENU_REST, seconds) and ok
            game.click(play.MENU_PLAY)
            game.wait_until("garden", (100, 100), play.GARDEN_GRASS)
            ok = rest(game, "garden", GARDEN_REST, seconds) and ok
            if with_wm:
                to_window(game)
                game.wait_until("windowed garden", (100, 100), play.GARDEN_GRASS)
                ok = rest(game, "windowed garden", GARDEN_REST, seconds) and ok
                with play.OtherWindow(desktop):
                    ok = rest(game, "windowed garden, another window focused", GARDEN_REST, seconds) and ok
        finally:
            if game.process.poll() is None:
                game.process.terminate()
                game.end(60, "a SIGTERM")
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return ok


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("sizes", nargs="*", default=["1366x768", "3840x2160"])
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--display", type=int, default=None,
                        help="the first X display's number, one more per size (default: free ones)")
    parser.add_argument("--no-wm", action="store_true", help="no window manager: full screen alone")
    options = parser.parse_args(argv)
    program = os.path.abspath(os.path.join(options.build, "compose", "orvelle"))
    if not os.path.exists(program):
        print("no program at %s" % program, file=sys.stderr)
        return 1
    out = os.path.abspath(os.path.join(options.build, "idle-xvfb"))
    os.makedirs(out, exist_ok=True)
    failed = False
    for index, size in enumerate(options.sizes):
        width, height = (int(v) for v in size.split("x"))
        print("desktop %dx%d" % (width, height))
        try:
            number = None if options.display is None else options.display + index
            with play.Desktop(number, width, height, out, manager=not options.no_wm) as desktop:
                ok = measure(desktop, program, options.seconds, not options.no_wm)
                failed = failed or not ok
        except play.Failure as e:
            print("  FAILED: %s" % e, file=sys.stderr)
            failed = True
    if not failed:
        shutil.rmtree(out, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
