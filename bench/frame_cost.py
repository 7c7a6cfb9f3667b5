#!/usr/bin/env python3
"""Frame cost of the game against a LÖVE hello-world, under one private Xvfb, in one run.

For each scene it measures, over a window of wall time: the frames presented per second, the
CPU time of the whole process and of its main thread per presented frame, the process's and the
main thread's share of one core, and the X server's share. The scenes are LÖVE's hello-world,
the game's idle main menu, the Builder on the first level (idle), and that level running. It
also measures opening the level as the player sees it: from the click on the level's button to
the first frame of the Builder, with the times of the level work's steps. The ratios to LÖVE are
printed last.

The game is started with "-framestats", which logs its presented-frame count every second and
the first frame of every screen with the monotonic clock. Run through bench/frame_cost.sh.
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

FRAMES_LINE = re.compile(r"Frame statistics: (\d+) frames presented at ([0-9.]+)")
SCREEN_LINE = re.compile(r"Frame statistics: screen (-?\d+) first drawn at ([0-9.]+)")
# The steps of a level's work, logged by the World under the loading screen.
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
    return {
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
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="the vrik2 executable")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each measurement")
    parser.add_argument("--settle", type=float, default=2.0, help="wait before each measurement")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs)")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="frame_cost.")
    xvfb, display = start_xvfb()
    use_display(display)
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=os.path.join(work, "xdg"),
               ALSOFT_DRIVERS="null")
    results = {}
    opens = {}
    steps = []
    programs = []
    try:
        love_dir = os.path.join(work, "love")
        os.makedirs(love_dir)
        with open(os.path.join(love_dir, "conf.lua"), "w") as f:
            f.write(LOVE_CONF)
        with open(os.path.join(love_dir, "main.lua"), "w") as f:
            f.write(LOVE_MAIN)
        love = Program("love", ["love", love_dir], os.path.join(work, "love.log"), env)
        programs.append(love)
        love.wait_for(FRAMES_LINE.pattern)
        time.sleep(args.settle)
        results["LÖVE hello-world"] = measure(love, args.seconds, xvfb.pid)
        love.stop()

        game = Program("vrik2", [os.path.abspath(args.game), "-framestats"],
                       os.path.join(work, "game.log"), env,
                       cwd=os.path.dirname(os.path.abspath(args.game)))
        programs.append(game)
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
        time.sleep(1.0)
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
        time.sleep(args.settle)
        results["Builder (idle)"] = measure(game, args.seconds, xvfb.pid)

        # Play, at the normal speed.
        click(930, 40)
        time.sleep(1.0)
        results["level running"] = measure(game, min(args.seconds, 6.0), xvfb.pid)
        game.stop()
    finally:
        for program in programs:
            program.stop()
        xvfb.terminate()
        xvfb.wait()

    love_row = results["LÖVE hello-world"]
    print(f"{'scene':<20} {'fps':>6} {'CPU ms/frame':>13} {'main ms/frame':>14} "
          f"{'process %':>10} {'main %':>7} {'X server %':>11} {'x LÖVE/frame':>13}")
    for name, r in results.items():
        ratio = r["process_ms"] / love_row["process_ms"] if love_row["process_ms"] > 0 else 0
        print(f"{name:<20} {r['fps']:6.1f} {r['process_ms']:13.2f} {r['main_ms']:14.2f} "
              f"{r['process_pct']:10.1f} {r['main_pct']:7.1f} {r['x_pct']:11.1f} {ratio:13.2f}")
    print(f"level open: loading screen after {opens['loading screen']:.3f} s, "
          f"Builder's first frame after {opens['Builder']:.3f} s (from the click)")
    if steps:
        print("level open steps: " + ", ".join(f"{name} {at:.3f} s" for name, at in steps))
    if args.keep:
        print(f"logs in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as error:
        print(f"frame_cost: {error}", file=sys.stderr)
        sys.exit(1)
