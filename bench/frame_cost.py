#!/usr/bin/env python3
"""Frame cost of the game against a LÖVE hello-world, under one private Xvfb, in one run.

For each scene it measures, over a window of wall time: the frames presented per second, the
CPU time of the whole process and of its main thread per presented frame, the process's and the
main thread's share of one core, and the X server's share. The scenes are LÖVE's hello-world,
the game's idle main menu, the puzzle map (a screen where nothing moves), the Builder on the
first level (idle, its new-item dialog and hint panel sent away), and that level running (the
run's start is checked in the log, and its end within the window fails the measurement). It
also measures opening the level as the player sees it: from the click on the level's button to
the first frame of the Builder, with the times of the level work's steps. The ratios to LÖVE are
printed last, against the hello-world as it runs (as fast as it can: Xvfb has no vertical sync)
and against the same hello-world paced to the game's 62 frames a second, which wakes for each
frame as the game does; with the share of the game's presented frames that were drawn (a frame the same as
the one on show is not) and the window pixels drawn per frame drawn in part.

The game runs on a fresh save folder with "-nometrics" and "-framestats", which logs its
presented-frame count every second, the first frame of every screen and each start and end of a
run with the monotonic clock. Run through bench/frame_cost.sh.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

LOVE_CONF = """function love.conf(t)
    t.window.title = "hello"
    t.window.width = 1024
    t.window.height = 768
end
"""

# Prints its cumulative frame count once a second, as the game does with -framestats.
LOVE_MAIN = """local frames, last = 0, love.timer.getTime()
function love.draw()
    love.graphics.print("Hello World", 400, 300)
    frames = frames + 1
    local now = love.timer.getTime()
    if now - last >= 1 then
        last = now
        io.write(string.format("Frame statistics: %d frames presented at %.6f\\n", frames, now))
        io.flush()
    end
end
"""

# The same hello-world paced to the game's frame rate: each frame waits for its 1/62 s slot.
LOVE_PACED = """local period, due = 1 / 62, nil
function love.update()
    local now = love.timer.getTime()
    due = (due or now) + period
    if due > now then
        love.timer.sleep(due - now)
    else
        due = now
    end
end
""" + LOVE_MAIN

FRAMES_LINE = re.compile(r"Frame statistics: (\d+) frames presented at ([0-9.]+)")
SCREEN_LINE = re.compile(r"Frame statistics: screen (-?\d+) first drawn at ([0-9.]+)")
# The steps of a level's work, logged by the World under the loading screen.
DRAWN_LINE = re.compile(r"Frame statistics: (\d+) frames drawn whole, (\d+) in part \((\d+) "
                        r"pixels\), (\d+) not drawn")
RUN_LINE = re.compile(r"Frame statistics: run (started|ended) at ([0-9.]+)")
STEP_LINE = re.compile(r"Frame statistics: (level work begun|game packs loaded|Builder ready|"
                       r"level read|level work done) at ([0-9.]+)")


def cpu_seconds(path):
    """utime + stime of a /proc stat file, in seconds."""
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class Program:
    """A started program whose log lines carry its frame counts."""

    def __init__(self, name, argv, log_path, env, cwd=None):
        self.name = name
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.proc = subprocess.Popen(argv, stdout=self.log, stderr=subprocess.STDOUT, env=env,
                                     cwd=cwd)

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def drawn_counts(self):
        """The last (whole, in part, pixels drawn in part, not drawn) the game logged."""
        counts = DRAWN_LINE.findall(self.text())
        return tuple(int(v) for v in counts[-1]) if counts else None

    def frame_lines(self):
        return [(int(m.group(1)), float(m.group(2))) for m in FRAMES_LINE.finditer(self.text())]

    def wait_for(self, pattern, timeout=60.0, since=0):
        """Waits until the log from offset `since` on matches; returns the match."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while time.monotonic() < deadline:
            m = regex.search(self.text(), since)
            if m:
                return m
            if self.proc.poll() is not None:
                raise RuntimeError(f"{self.name} ended (status {self.proc.returncode}) while "
                                   f"waiting for '{pattern}'; see {self.log_path}")
            time.sleep(0.01)
        raise RuntimeError(f"{self.name}: no '{pattern}' within {timeout} s; see {self.log_path}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def measure(program, seconds, xserver_pid):
    """One scene: fps from the program's own counts, CPU from /proc over the same window."""
    pid = program.proc.pid
    stat, main = f"/proc/{pid}/stat", f"/proc/{pid}/task/{pid}/stat"
    xstat = f"/proc/{xserver_pid}/stat"
    start_lines = len(program.frame_lines())
    drawn0 = program.drawn_counts()
    t0 = time.monotonic()
    p0, m0, x0 = cpu_seconds(stat), cpu_seconds(main), cpu_seconds(xstat)
    time.sleep(seconds)
    t1 = time.monotonic()
    p1, m1, x1 = cpu_seconds(stat), cpu_seconds(main), cpu_seconds(xstat)
    # The counts logged inside the window (one a second) give the rate.
    lines = program.frame_lines()[max(0, start_lines - 1):]
    if len(lines) < 2 or lines[-1][1] <= lines[0][1]:
        raise RuntimeError(f"{program.name}: no frame counts logged; see {program.log_path}")
    fps = (lines[-1][0] - lines[0][0]) / (lines[-1][1] - lines[0][1])
    wall = t1 - t0
    frames = max(fps * wall, 1e-9)
    # The share of the frames presented that were drawn (wholly or in part), and the window
    # pixels drawn per frame drawn in part.
    drawn1 = program.drawn_counts()
    drawn_pct, part_pixels = None, None
    if drawn0 and drawn1:
        whole, part, pixels, skipped = (b - a for a, b in zip(drawn0, drawn1))
        if whole + part + skipped > 0:
            drawn_pct = (whole + part) / (whole + part + skipped) * 100.0
        if part > 0:
            part_pixels = pixels / part
    return {
        "drawn_pct": drawn_pct,
        "part_pixels": part_pixels,
        "fps": fps,
        "process_ms": (p1 - p0) / frames * 1000.0,
        "main_ms": (m1 - m0) / frames * 1000.0,
        "process_pct": (p1 - p0) / wall * 100.0,
        "main_pct": (m1 - m0) / wall * 100.0,
        "x_pct": (x1 - x0) / wall * 100.0,
    }


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, stdout=subprocess.DEVNULL)


def use_display(display):
    """xdotool and the programs find the private server through DISPLAY."""
    os.environ["DISPLAY"] = display


def probe(window_probe, window, x, y, w, h):
    """The mean colour (r, g, b) of a rectangle of the window as the screen shows it."""
    out = subprocess.run([window_probe, window, str(x), str(y), str(w), str(h)],
                         capture_output=True, text=True).stdout.split()
    return tuple(int(float(v)) for v in out[:3]) if len(out) >= 3 else None


def wait_until(what, check, timeout=20.0, retry=None, every=2.0):
    """Polls check() until true; retry(), when given, is run at the start and every `every`
    seconds meanwhile (a click that the game may not have taken yet)."""
    deadline = time.monotonic() + timeout
    next_retry = 0.0
    while time.monotonic() < deadline:
        if retry and time.monotonic() >= next_retry:
            retry()
            next_retry = time.monotonic() + every
        if check():
            return
        time.sleep(0.1)
    raise RuntimeError(f"{what} did not happen within {timeout} s")


def find_window(program, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--pid", str(program.proc.pid)],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    raise RuntimeError(f"{program.name}: no window")


def start_xvfb():
    # -noreset: otherwise the server resets when its last client leaves (each hello-world), and a
    # program that connects meanwhile finds no display.
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def measure_love(name, main_lua, work, env, xvfb, args, programs):
    """One hello-world, started, measured and stopped."""
    love_dir = tempfile.mkdtemp(prefix="love.", dir=work)
    with open(os.path.join(love_dir, "conf.lua"), "w") as f:
        f.write(LOVE_CONF)
    with open(os.path.join(love_dir, "main.lua"), "w") as f:
        f.write(main_lua)
    love = Program("love", ["love", love_dir], love_dir + ".log", env)
    programs.append(love)
    love.wait_for(FRAMES_LINE.pattern)
    time.sleep(args.settle)
    result = measure(love, args.seconds, xvfb.pid)
    love.stop()
    return result


def start_game(args, work, env, programs, executable=None):
    executable = os.path.abspath(executable or args.game)
    game = Program("vrik2", [executable, "-framestats", "-nometrics"],
                   os.path.join(work, f"game{len(programs)}.log"), env,
                   cwd=os.path.dirname(executable))
    programs.append(game)
    return game


def print_table(results):
    def per_frame_ratio(r, reference):
        ms = results[reference]["process_ms"]
        return r["process_ms"] / ms if ms > 0 else 0

    print(f"{'scene':<20} {'fps':>6} {'CPU ms/frame':>13} {'main ms/frame':>14} "
          f"{'process %':>10} {'main %':>7} {'X server %':>11} {'x LÖVE/frame':>13} "
          f"{'drawn %':>8} {'pixels/part':>12} {'x LÖVE 62 fps':>14}")
    for name, r in results.items():
        ratio = per_frame_ratio(r, "LÖVE hello-world")
        drawn = f"{r['drawn_pct']:8.1f}" if r["drawn_pct"] is not None else f"{'-':>8}"
        pixels = f"{r['part_pixels']:12.0f}" if r["part_pixels"] is not None else f"{'-':>12}"
        print(f"{name:<20} {r['fps']:6.1f} {r['process_ms']:13.2f} {r['main_ms']:14.2f} "
              f"{r['process_pct']:10.1f} {r['main_pct']:7.1f} {r['x_pct']:11.1f} {ratio:13.2f} "
              f"{drawn} {pixels} {per_frame_ratio(r, 'LÖVE at 62 fps'):14.2f}")


def stop_all(args, work, programs, xvfb):
    """Every program started and the private Xvfb stopped; the work folder told when kept."""
    if args.keep:
        print(f"logs in {work}", file=sys.stderr)
    for program in programs:
        program.stop()
    xvfb.terminate()
    xvfb.wait()


def menu_rounds(args):
    """The two hello-worlds and the idle main menu (of each game: --game, then --compare),
    one after the other, args.runs times; each round's table, then the medians of the menus'
    ratios over the rounds."""
    work = tempfile.mkdtemp(prefix="frame_cost.")
    xvfb, display = start_xvfb()
    use_display(display)
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=os.path.join(work, "xdg"),
               ALSOFT_DRIVERS="null")
    programs = []
    games = [("main menu (idle)", args.game)]
    if args.compare:
        games.append(("compared menu", args.compare))
    ratios = {(menu, love): [] for menu, _ in games
              for love in ("LÖVE hello-world", "LÖVE at 62 fps")}
    try:
        for run in range(max(1, args.runs)):
            results = {}
            for name, main_lua in (("LÖVE hello-world", LOVE_MAIN), ("LÖVE at 62 fps", LOVE_PACED)):
                results[name] = measure_love(name, main_lua, work, env, xvfb, args, programs)
            for menu, executable in games:
                game = start_game(args, work, env, programs, executable)
                find_window(game)
                game.wait_for(r"screen 0 first drawn")
                time.sleep(args.settle)
                results[menu] = measure(game, args.seconds, xvfb.pid)
                game.stop()
            print(f"round {run + 1}")
            print_table(results)
            for menu, love in ratios:
                ratios[(menu, love)].append(results[menu]["process_ms"] /
                                            results[love]["process_ms"])
    finally:
        stop_all(args, work, programs, xvfb)
    for (menu, love), values in ratios.items():
        values.sort()
        print(f"{menu} x {love} per frame: median {values[len(values) // 2]:.2f} of "
              f"{len(values)} rounds (" + ", ".join(f"{v:.2f}" for v in values) + ")")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="the vrik2 executable")
    parser.add_argument("--probe", required=True, help="the window_probe program of the tests")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each measurement")
    parser.add_argument("--settle", type=float, default=2.0, help="wait before each measurement")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs)")
    parser.add_argument("--menu-only", action="store_true",
                        help="only the hello-worlds and the idle main menu, --runs times")
    parser.add_argument("--runs", type=int, default=1,
                        help="with --menu-only: rounds of them all, one after the other; the "
                             "medians of the rounds are printed last")
    parser.add_argument("--compare", help="with --menu-only: another vrik2 executable whose "
                        "idle main menu is measured in the same rounds")
    args = parser.parse_args()
    if args.menu_only:
        menu_rounds(args)
        return

    work = tempfile.mkdtemp(prefix="frame_cost.")
    xvfb, display = start_xvfb()
    use_display(display)
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=os.path.join(work, "xdg"),
               ALSOFT_DRIVERS="null")
    window = None
    results = {}
    opens = {}
    steps = []
    programs = []
    try:
        for name, main_lua in (("LÖVE hello-world", LOVE_MAIN), ("LÖVE at 62 fps", LOVE_PACED)):
            results[name] = measure_love(name, main_lua, work, env, xvfb, args, programs)

        game = start_game(args, work, env, programs)
        window = find_window(game)
        game.wait_for(r"screen 0 first drawn")
        time.sleep(args.settle)
        results["main menu (idle)"] = measure(game, args.seconds, xvfb.pid)

        def click(x, y):
            xdotool("mousemove", "--window", window, str(x), str(y))
            time.sleep(0.2)
            xdotool("click", "1")

        # Start, the first hub, its first level: the route of tests/e2e/play_through.sh.
        click(512, 320)
        game.wait_for(r"screen 1 first drawn")
        time.sleep(args.settle)
        results["puzzle map (idle)"] = measure(game, args.seconds, xvfb.pid)
        click(422, 178)
        time.sleep(1.5)
        xdotool("mousemove", "--window", window, "182", "360")
        time.sleep(0.3)
        since = len(game.text())
        clicked = time.monotonic()
        xdotool("click", "1")
        loading = game.wait_for(r"screen -1 first drawn at ([0-9.]+)", since=since)
        builder = game.wait_for(r"screen 2 first drawn at ([0-9.]+)", since=since)
        opens["loading screen"] = float(loading.group(1)) - clicked
        opens["Builder"] = float(builder.group(1)) - clicked
        steps = [(m.group(1), float(m.group(2)) - clicked)
                 for m in STEP_LINE.finditer(game.text(), since)]
        # A fresh profile: the level hands out its first item in the new-item dialog, which a
        # click takes away once its panel is up; then the level's hint panel, sent away by a
        # click on it (its cream colour gone).
        game.wait_for(r"New item: ", since=since)
        wait_until("the new-item dialog's closing",
                   lambda: "New item dialog closed" in game.text()[since:],
                   retry=lambda: click(512, 560))
        hint_up = lambda: (lambda c: c is not None and c[0] > 220 and c[1] > 210 and c[2] > 170)(
            probe(args.probe, window, 285, 190, 8, 8))
        wait_until("the hint panel", hint_up, timeout=10.0)
        wait_until("the hint panel's closing", lambda: not hint_up(),
                   retry=lambda: click(285, 190))
        time.sleep(args.settle)
        results["Builder (idle)"] = measure(game, args.seconds, xvfb.pid)

        # The level starts only with every toolbar item placed: its floor goes where the
        # level's solution puts it (as tests/e2e/play_through.sh drags it), bridging the gap.
        xdotool("mousemove", "--window", window, "125", "728")
        time.sleep(0.2)
        xdotool("mousedown", "1")
        for i in range(1, 11):
            time.sleep(0.05)
            xdotool("mousemove", "--window", window, str(125 + (520 - 125) * i // 10),
                    str(728 + (620 - 728) * i // 10))
        time.sleep(0.2)
        xdotool("mouseup", "1")
        time.sleep(0.5)
        # Play, at the normal speed; the run must have started and must last the measurement.
        since = len(game.text())
        wait_until("the run's start", lambda: RUN_LINE.search(game.text(), since),
                   retry=lambda: click(930, 40), every=3.0)
        time.sleep(1.0)
        results["level running"] = measure(game, min(args.seconds, 6.0), xvfb.pid)
        runs = [m.group(1) for m in RUN_LINE.finditer(game.text(), since)]
        if runs != ["started"]:
            raise RuntimeError(f"the level's run did not last the measurement: {runs}")
        game.stop()
    except RuntimeError:
        # What the window showed when the route went wrong, for the reader of the message.
        if window:
            shot = os.path.join(work, "failure.ppm")
            subprocess.run([args.probe, window, "dump", shot], capture_output=True)
            args.keep = True
            print(f"frame_cost: the window as it was is in {shot}", file=sys.stderr)
        raise
    finally:
        stop_all(args, work, programs, xvfb)

    print_table(results)
    print(f"level open: loading screen after {opens['loading screen']:.3f} s, "
          f"Builder's first frame after {opens['Builder']:.3f} s (from the click)")
    if steps:
        print("level open steps: " + ", ".join(f"{name} {at:.3f} s" for name, at in steps))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as error:
        print(f"frame_cost: {error}", file=sys.stderr)
        sys.exit(1)
