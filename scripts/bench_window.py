#!/usr/bin/env python3
"""Side-by-side window measurements under Xvfb: the game and the puzzle programs it is compared with.

For each program and window size it starts a private Xvfb, launches the program in its own session,
and measures, through the window's own input (xdotool):
  - idle CPU (% of one core) and wake-ups per second on the first screen, 10 s after launch
  - RSS and PSS at 5 s
  - CPU and X-server CPU per move over a fixed 30-move game (clicks on cells, or arrow keys)
  - RSS and PSS after the moves
  - idle CPU and wake-ups on the play screen after the moves
  - launch to first paint at 1080 x 1920 (tools/window-measure/measure.sh, median of 3)
CPU is read from /proc/PID/task/*/schedstat (nanoseconds on a CPU), wake-ups from the context
switches of every thread. The game is measured with the dummy SDL audio driver and with ALSA's null
device (HOME/.asoundrc).

Usage: scripts/bench_window.py --game BUILD/numerge --cli BUILD/numerge-cli --out DIR [--label NAME]
                               [--peers] [--sizes 540x960,1080x1920] [--moves 30]
Writes DIR/window.json and prints nothing but progress on stderr.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PEERS = {
    # name: (command, kind of moves)
    "sgt-samegame": (["/usr/games/sgt-samegame"], "clicks"),
    "sgt-fifteen": (["/usr/games/sgt-fifteen"], "clicks"),
    "gnome-2048": (["/usr/games/gnome-2048"], "keys"),
}


def log(*a):
    print("[bench-window]", *a, file=sys.stderr, flush=True)


def tasks(pids):
    for pid in pids:
        try:
            for t in os.listdir(f"/proc/{pid}/task"):
                yield pid, t
        except OSError:
            pass


def cpu_ns(pids):
    total = 0
    for pid, t in tasks(pids):
        try:
            with open(f"/proc/{pid}/task/{t}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def switches(pids):
    total = 0
    for pid, t in tasks(pids):
        try:
            with open(f"/proc/{pid}/task/{t}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except (OSError, ValueError):
            pass
    return total


def session_pids(sid):
    out = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open(f"/proc/{d}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[3]) == sid:
                out.append(int(d))
        except (OSError, ValueError, IndexError):
            pass
    return out


def memory_kb(pid):
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


class Xvfb:
    def __init__(self, width, height):
        self.display = f":{random.randint(300, 900)}"
        self.proc = subprocess.Popen(["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten",
                                      "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=self.display)
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.05)
        raise RuntimeError("Xvfb did not start")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Program:
    def __init__(self, command, env, home):
        self.proc = subprocess.Popen(command, env=env, cwd=home, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(home, "log.txt"), "w"), start_new_session=True)
        self.sid = self.proc.pid

    def pids(self):
        return session_pids(self.sid) or [self.proc.pid]

    def stop(self):
        try:
            os.killpg(self.sid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.sid, signal.SIGKILL)
            self.proc.wait()


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.strip()


def find_window(env, pid, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        ids = xdo(env, "search", "--onlyvisible", "--pid", str(pid), "")
        if not ids:
            ids = xdo(env, "search", "--onlyvisible", "--maxdepth", "1", "--name", ".+")
        if ids:
            return ids.split()[-1]
        time.sleep(0.05)
    return None


def idle(pids, xpid, seconds):
    c0, s0, x0, t0 = cpu_ns(pids), switches(pids), cpu_ns([xpid]), time.time()
    time.sleep(seconds)
    c1, s1, x1, t1 = cpu_ns(pids), switches(pids), cpu_ns([xpid]), time.time()
    dt = t1 - t0
    return {"cpu_pct": (c1 - c0) / 1e9 / dt * 100, "wakeups_per_s": (s1 - s0) / dt,
            "xserver_cpu_pct": (x1 - x0) / 1e9 / dt * 100}


def prepare_save(cli, data):
    """A returning player's save: the tutorial played to the end, back on the start screen."""
    script = ("press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
              "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
              "press NextStep4\npress NextStep5\npress HideGuideMask\nadvance 0.5\npress BackMenuUI\n"
              "advance 0.5\nquit\n")
    subprocess.run([cli, "--data-dir", data, "--seed", "7", "--language", "English"], input=script,
                   capture_output=True, text=True, check=True)


def run_one(name, command, kind, size, moves, env_extra, home_seed, layout):
    width, height = size
    xvfb = Xvfb(width, height)
    home = tempfile.mkdtemp(prefix=f"bench-{name}-")
    try:
        if home_seed:
            shutil.copytree(home_seed, os.path.join(home, "data"))
        env = dict(os.environ, DISPLAY=xvfb.display, HOME=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update(env_extra)
        if env_extra.get("SDL_AUDIODRIVER") == "alsa":
            with open(os.path.join(home, ".asoundrc"), "w") as f:
                f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        cmd = [c.replace("@DATA@", os.path.join(home, "data")).replace("@SIZE@", f"{width}x{height}")
               for c in command]
        t0 = time.time()
        prog = Program(cmd, env, home)
        wid = find_window(env, prog.proc.pid)
        if not wid:
            return {"error": "no window"}
        result = {"map_s": time.time() - t0}
        if kind != "numerge":
            xdo(env, "windowmove", wid, "0", "0")
            xdo(env, "windowsize", wid, str(width), str(height))
        time.sleep(max(0, 5 - (time.time() - t0)))
        main = prog.proc.pid
        result["rss5_kb"], result["pss5_kb"] = memory_kb(main)
        result["idle_first"] = idle(prog.pids(), xvfb.proc.pid, 10)
        xdo(env, "windowfocus", "--sync", wid)
        k = width / 1080.0
        if kind == "numerge":
            start, cells = layout
            xdo(env, "mousemove", str(int(start[0] * k)), str(int(start[1] * k)), "click", "1")
            time.sleep(2.0)
        pids = prog.pids()
        c0, x0, t1 = cpu_ns(pids), cpu_ns([xvfb.proc.pid]), time.time()
        keys = ["Up", "Left", "Down", "Right"]
        geom = xdo(env, "getwindowgeometry", wid)
        for i in range(moves):
            if kind == "numerge":
                _, cells = layout
                x, y = cells[(i * 5) % len(cells)]
                xdo(env, "mousemove", str(int(x * k)), str(int(y * k)), "click", "1")
                time.sleep(1.2)
            elif kind == "keys":
                xdo(env, "key", keys[i % 4])
                time.sleep(0.6)
            else:  # clicks over the puzzle's square under the menu bar (a tile, a group)
                gx = (i * 3) % 7
                gy = (i * 5) % 7
                x = int(width * (gx + 0.7) / 8)
                y = int(40 + width * (gy + 0.7) / 8)
                xdo(env, "mousemove", str(x), str(y), "click", "1")
                time.sleep(0.6)
        time.sleep(1.0)
        pids = prog.pids()
        c1, x1 = cpu_ns(pids), cpu_ns([xvfb.proc.pid])
        result["move_cpu_ms"] = (c1 - c0) / 1e6 / moves
        result["move_xserver_ms"] = (x1 - x0) / 1e6 / moves
        result["moves_wall_s"] = time.time() - t1
        result["rss_moves_kb"], result["pss_moves_kb"] = memory_kb(main)
        result["idle_play"] = idle(pids, xvfb.proc.pid, 10)
        result["geometry"] = geom.replace("\n", " ")
        prog.stop()
        return result
    finally:
        xvfb.stop()
        shutil.rmtree(home, ignore_errors=True)


def paint_time(name, command, seed, out):
    """Median launch-to-first-painted-frame of 3 runs (after a warm-up) at 1080 x 1920, by
    tools/window-measure/measure.sh; the program starts in a HOME seeded from `seed`."""
    tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "window-measure", "measure.sh")
    folder = os.path.join(out, "paint-" + "".join(c if c.isalnum() else "-" for c in name))
    args = ["bash", tool, "-q", "-s", "-n", "3", "-w", "1", "-m", "2", "-c", "1", "-d", f":{random.randint(300, 900)}",
            "-g", "1080x1920x24", "-o", folder]
    if seed:
        args += ["-H", seed]
    subprocess.run(args + ["--", *command], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with open(os.path.join(folder, "runs.tsv")) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
    except OSError:
        return None
    head, rows = rows[0], rows[1:]
    col = head.index("paint_s")
    values = sorted(float(r[col]) for r in rows if r[1] == "meas" and r[col] not in ("NA", ""))
    return values[len(values) // 2] if values else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--cli", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--label", default="numerge")
    ap.add_argument("--peers", action="store_true")
    ap.add_argument("--sizes", default="540x960,1080x1920")
    ap.add_argument("--moves", type=int, default=30)
    a = ap.parse_args()
    a.game, a.cli = os.path.abspath(a.game), os.path.abspath(a.cli)
    sizes = [tuple(int(v) for v in s.split("x")) for s in a.sizes.split(",")]
    os.makedirs(a.out, exist_ok=True)
    seed = tempfile.mkdtemp(prefix="numerge-save-")
    prepare_save(a.cli, seed)
    cells, start = cell_centres(a.cli, seed)
    results = {}
    for size in sizes:
        tag = f"{size[0]}x{size[1]}"
        for audio in ("dummy", "alsa"):
            label = f"{a.label} ({audio} audio)"
            log(label, tag)
            results.setdefault(label, {})[tag] = run_one(
                label, [a.game, "--data-dir", "@DATA@", "--seed", "7", "--language", "English", "--windowed",
                        "@SIZE@"], "numerge", size, a.moves, {"SDL_AUDIODRIVER": audio}, seed, (start, cells))
        if a.peers:
            for name, (command, kind) in PEERS.items():
                if not os.path.exists(command[0]):
                    continue
                log(name, tag)
                results.setdefault(name, {})[tag] = run_one(name, command, kind, size, a.moves, {}, None, None)
    # Launch to first paint at 1080 x 1920.
    home = tempfile.mkdtemp(prefix="numerge-home-")
    shutil.copytree(seed, os.path.join(home, "data"))
    for label in [p for p in results if p.startswith(a.label)]:
        audio = "alsa" if "alsa" in label else "dummy"
        results[label].setdefault("1080x1920", {})["paint_s"] = paint_time(
            label, ["env", f"SDL_AUDIODRIVER={audio}", a.game, "--data-dir", "data", "--seed", "7", "--language",
                    "English", "--windowed", "1080x1920"], home, a.out)
    if a.peers:
        for name, (command, kind) in PEERS.items():
            if name in results:
                results[name].setdefault("1080x1920", {})["paint_s"] = paint_time(name, command, None, a.out)
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(seed, ignore_errors=True)
    with open(os.path.join(a.out, "window.json"), "w") as f:
        json.dump(results, f, indent=1)


def cell_centres(cli, data):
    """Design centres of the 49 board cells and of the start button, from numerge-cli's `rect`s."""
    work = tempfile.mkdtemp(prefix="numerge-layout-")
    shutil.copytree(data, work, dirs_exist_ok=True)
    lines = ["state"] + ["press StartGame", "advance 1", "state", "quit"]
    out = subprocess.run([cli, "--data-dir", work, "--seed", "7", "--language", "English"],
                         input="\n".join(lines) + "\n", capture_output=True, text=True).stdout.splitlines()
    shutil.rmtree(work, ignore_errors=True)
    states = [json.loads(line) for line in out if line.startswith("{")]
    return find_points(states)


def find_points(states):
    def centre(r):
        if isinstance(r, dict):
            return (r["x"] + r["w"] / 2, r["y"] + r["h"] / 2) if "w" in r else (r["x"], r["y"])
        return (r[0] + r[2] / 2, r[1] + r[3] / 2)

    start = None
    for form in states[0].get("forms", []):
        for b in form.get("buttons", []):
            if "StartGame" in json.dumps(b) and "rect" in b:
                start = centre(b["rect"])
    cells = []
    for form in states[-1].get("forms", []):
        for b in form.get("buttons", []):
            if "ClickNode" in json.dumps(b) and "rect" in b:
                cells.append(centre(b["rect"]))
    if start is None or len(cells) < 49:
        raise RuntimeError(f"numerge-cli gave no start button or cells ({len(cells)} cells)")
    return cells, start


if __name__ == "__main__":
    main()
