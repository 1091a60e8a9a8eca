#!/usr/bin/env python3
"""Side-by-side window measurements under Xvfb: the game and the puzzle programs it is compared with.

For each program and window size it starts a private Xvfb, launches the program in its own session,
and measures, through the window's own input (xdotool):
  - idle CPU (% of one core) and wake-ups per second on the first screen, 10 s after launch
  - RSS and PSS at 5 s
  - CPU and X-server CPU per move over 30 real moves of each program's own game, and the frames and
    painted pixels per move from the X server's damage reports (bench/tools/xdamage_count.c)
  - RSS and PSS after the moves
  - idle CPU and wake-ups on the play screen after the moves
  - launch to first paint at 1080 x 1920 (tools/window-measure/measure.sh, median of 3)
Every move is a real move: the game's taps are planned by playing the same seed in numerge-cli with its
hints, so each one merges (the window's final score is checked against the plan); sgt-fifteen slides a
tile with each arrow key; sgt-samegame's board is read off the window once before the moves and each
move removes a group (select, then remove); gnome-2048 slides with each arrow key. Peers' top-level
windows are resized to the table's size. CPU over the moves comes from `perf stat -p` (every thread,
those that start and end inside the window included), else from the threads' schedstat; idle CPU from
schedstat, wake-ups from the context switches of every thread. The game is measured with the dummy SDL
audio driver and with ALSA's null device (HOME/.asoundrc).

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

SAMEGAME = (12, 12)  # a board of 12 x 12 in three colours holds 30 moves and more
PEERS = {
    # name: (command, kind of moves)
    "sgt-samegame": (["/usr/games/sgt-samegame", "%dx%dc3s2" % SAMEGAME], "samegame"),
    "sgt-fifteen": (["/usr/games/sgt-fifteen"], "fifteen"),
    "gnome-2048": (["/usr/games/gnome-2048"], "keys"),
}
HERE = os.path.dirname(os.path.abspath(__file__))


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
    """The program's shown top-level window (a child of the root: there is no window manager)."""
    end = time.time() + timeout
    while time.time() < end:
        ids = xdo(env, "search", "--onlyvisible", "--pid", str(pid), "")
        if not ids:
            ids = xdo(env, "search", "--onlyvisible", "--name", ".+")
        for wid in ids.split():
            info = subprocess.run(["xwininfo", "-tree", "-id", wid], env=env, capture_output=True, text=True).stdout
            info += subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True).stdout
            if "InputOutput" in info and "(the root window)" in info.split("Parent window id:", 1)[-1].split("\n")[0]:
                return wid
        time.sleep(0.05)
    return None


class CpuCounter:
    """CPU of a set of processes over a stretch of time, every thread counted: `perf stat -p`
    follows threads made after it started and keeps the time of those that end; without perf,
    the schedstat of the threads alive at both ends."""

    def __init__(self, pids, folder, tag):
        self.pids = pids
        self.out = os.path.join(folder, "perf-%s.txt" % tag)
        self.proc = None
        if shutil.which("perf"):
            self.proc = subprocess.Popen(["perf", "stat", "-e", "task-clock", "-x,", "-o", self.out, "-p",
                                          ",".join(str(p) for p in pids)], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            time.sleep(0.3)  # attached
        self.start = cpu_ns(pids)

    def stop_ms(self):
        fallback = (cpu_ns(self.pids) - self.start) / 1e6
        if not self.proc:
            return fallback, "schedstat"
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(10)
        try:
            with open(self.out) as f:
                for line in f:
                    parts = line.strip().split(",")
                    if len(parts) > 2 and parts[2] == "task-clock":
                        return (float(parts[0]) if parts[0] not in ("<not counted>", "") else 0.0), "perf"
        except (OSError, ValueError):
            pass
        return fallback, "schedstat"


class Damage:
    """Frames and painted pixels of a window, from the X server's damage reports."""

    def __init__(self, env, wid, tool):
        self.proc = None
        if tool:
            self.proc = subprocess.Popen([tool, wid], env=env, stdout=subprocess.PIPE, text=True)
            if self.proc.stdout.readline().strip() != "ready":
                self.proc = None

    def totals(self):
        if not self.proc:
            return None
        self.proc.send_signal(signal.SIGUSR1)
        words = self.proc.stdout.readline().split()
        return {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2)}

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait(5)


def build_damage_tool(out):
    tool = os.path.join(out, "xdamage_count")
    source = os.path.join(HERE, "..", "bench", "tools", "xdamage_count.c")
    r = subprocess.run(["cc", "-O2", "-o", tool, source, "-lX11", "-lXdamage", "-lXfixes"], capture_output=True,
                       text=True)
    if r.returncode != 0:
        log("no damage counts (the counter did not build: %s)" % r.stderr.strip()[:200])
        return None
    return tool


def grab(env, wid):
    """The window's pixels as (width, height, rows of RGB bytes), through ImageMagick's import."""
    ppm = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], env=env, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:  # "P6", width, height, maximum; then one white-space byte and the pixels
        while ppm[at:at + 1].isspace():
            at += 1
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    w, h = int(fields[1]), int(fields[2])
    return w, h, ppm[at + 1:]


def samegame_plan(env, wid, moves):
    """Reads the samegame board off the window and plans `moves` removals (select, remove): the
    clicks as window points. The board is a grid of SAMEGAME cells, the largest block of
    non-background pixels under the menu bar."""
    w, h, data = grab(env, wid)
    def px(x, y):
        i = (y * w + x) * 3
        return tuple(data[i:i + 3])
    def tile(p):  # the tiles are strong colours; background, grid lines and text are grey
        return max(p) - min(p) > 60
    xs = [x for x in range(w) if tile(px(x, h // 2))]
    ys = [y for y in range(h) if xs and tile(px(xs[0] + 3, y))]
    if not xs or not ys:
        raise RuntimeError("no samegame board on the window")
    x0, x1, y0, y1 = xs[0], xs[-1], ys[0], ys[-1]
    cols, rows = SAMEGAME
    cw, ch = (x1 - x0 + 1) / cols, (y1 - y0 + 1) / rows
    grid = [[px(int(x0 + (c + 0.5) * cw), int(y0 + (r + 0.5) * ch)) for r in range(rows)] for c in range(cols)]
    plan = []
    for _ in range(moves):
        group = None
        for c in range(cols):
            for r in range(rows - 1, -1, -1):
                g = samegame_group(grid, c, r)
                if len(g) >= 2 and (group is None or len(g) < len(group)):
                    group = g
        if group is None:
            break
        c, r = group[0]
        plan.append((int(x0 + (c + 0.5) * cw), int(y0 + (r + 0.5) * ch)))
        samegame_remove(grid, group)
    return plan


def samegame_group(grid, c, r):
    colour = grid[c][r]
    if colour is None:
        return []
    seen, todo = {(c, r)}, [(c, r)]
    while todo:
        x, y = todo.pop()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < len(grid) and 0 <= ny < len(grid[0]) and (nx, ny) not in seen and grid[nx][ny] == colour:
                seen.add((nx, ny))
                todo.append((nx, ny))
    return sorted(seen)


def samegame_remove(grid, group):
    """Removes the group; what stood above falls, and empty columns close up to the left."""
    rows = len(grid[0])
    for c, r in group:
        grid[c][r] = None
    for c in range(len(grid)):
        kept = [v for v in grid[c] if v is not None]
        grid[c] = [None] * (rows - len(kept)) + kept
    full = [col for col in grid if any(v is not None for v in col)]
    grid[:] = full + [[None] * rows for _ in range(len(grid) - len(full))]


def numerge_plan(cli, data, moves, seed):
    """Plays the window's game in numerge-cli (same save, seed, language and advertising: the window
    is started with --ads fill, as numerge-cli plays by default) taking each tap from the hint, so that
    every move merges: [(row, col, seconds to wait after it)] and the score expected."""
    work = tempfile.mkdtemp(prefix="numerge-plan-")
    shutil.copytree(data, work, dirs_exist_ok=True)
    p = subprocess.Popen([cli, "--data-dir", work, "--seed", str(seed), "--language", "English"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True, bufsize=1)
    def ask(line):
        p.stdin.write(line + "\nstate\n" if not line.startswith(("state", "hint")) else line + "\n")
        p.stdin.flush()
        return json.loads(p.stdout.readline())
    ask("press StartGame\nadvance 2")
    plan, score = [], 0
    for _ in range(moves):
        hint = ask("hint")
        if not hint.get("hint"):
            break
        row, col = hint["hint"]
        s = ask("tap %d %d\nadvance 0.1" % (row, col))
        waited = 0.1
        while s["isHandleNode"] and waited < 10:
            s = ask("advance 0.1")
            waited += 0.1
        plan.append((row, col, max(1.2, waited + 0.4)))
        score = s["record"]["score"]
    p.stdin.write("quit\n")
    p.stdin.close()
    p.wait()
    shutil.rmtree(work, ignore_errors=True)
    return plan, score


def saved_score(cli, data):
    out = subprocess.run([cli, "--data-dir", data, "--seed", "7", "--language", "English"], input="state\nquit\n",
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("{"):
            return json.loads(line)["record"]["score"]
    return None


def idle(pids, xpid, seconds, folder):
    """CPU (every thread, as over the moves) and wake-ups over `seconds` of rest. Wake-ups are the
    context switches of the threads alive at both ends."""
    cpu, xcpu = CpuCounter(pids, folder, "idle"), CpuCounter([xpid], folder, "idle-x")
    s0, t0 = switches(pids), time.time()
    time.sleep(seconds)
    s1, t1 = switches(pids), time.time()
    c, _ = cpu.stop_ms()
    x, _ = xcpu.stop_ms()
    dt = t1 - t0
    return {"cpu_pct": c / 1e3 / dt * 100, "wakeups_per_s": max(0, s1 - s0) / dt, "xserver_cpu_pct": x / 1e3 / dt * 100}


def prepare_save(cli, data):
    """A returning player's save: the tutorial played to the end, back on the start screen."""
    script = ("press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
              "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
              "press NextStep4\npress NextStep5\npress HideGuideMask\nadvance 0.5\npress BackMenuUI\n"
              "advance 0.5\nquit\n")
    subprocess.run([cli, "--data-dir", data, "--seed", "7", "--language", "English"], input=script,
                   capture_output=True, text=True, check=True)


def run_one(name, command, kind, size, moves, env_extra, home_seed, plan, tools):
    width, height = size
    xvfb = Xvfb(width, height)
    home = tempfile.mkdtemp(prefix=f"bench-{name.split()[0]}-")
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
        result["idle_first"] = idle(prog.pids(), xvfb.proc.pid, 10, home)
        xdo(env, "windowfocus", "--sync", wid)
        k = width / 1080.0
        if kind == "numerge":
            start, cells = plan["layout"]
            xdo(env, "mousemove", str(int(start[0] * k)), str(int(start[1] * k)), "click", "1")
            time.sleep(2.0)
            steps = plan["taps"]
        elif kind == "samegame":
            steps = samegame_plan(env, wid, moves)
        else:
            steps = list(range(moves))
        result["geometry"] = xdo(env, "getwindowgeometry", wid).replace("\n", " ")
        damage = Damage(env, wid, tools.get("damage"))
        d0 = damage.totals()
        pids = prog.pids()
        cpu = CpuCounter(pids, home, "program")
        xcpu = CpuCounter([xvfb.proc.pid], home, "xserver")
        t1 = time.time()
        keys = {"fifteen": ["Up", "Left", "Down", "Right"], "keys": ["Up", "Left", "Down", "Right"]}
        for i, step in enumerate(steps):
            if kind == "numerge":
                row, col, wait = step
                x, y = cells[row * 7 + col]
                xdo(env, "mousemove", str(int(x * k)), str(int(y * k)), "click", "1")
                time.sleep(wait)
            elif kind == "samegame":  # the first click selects the group, the second removes it
                x, y = step
                xdo(env, "mousemove", str(x), str(y), "click", "1")
                time.sleep(0.3)
                xdo(env, "click", "1")
                time.sleep(0.6)
            else:  # every arrow slides a tile (fifteen: around the gap, which starts in a corner)
                xdo(env, "key", keys[kind][i % 4])
                time.sleep(0.6)
        time.sleep(1.0)
        done = len(steps)
        program_ms, how = cpu.stop_ms()
        xserver_ms, _ = xcpu.stop_ms()
        d1 = damage.totals()
        damage.stop()
        result["moves"] = done
        result["cpu_source"] = how
        result["move_cpu_ms"] = program_ms / max(1, done)
        result["move_xserver_ms"] = xserver_ms / max(1, done)
        if d0 is not None and d1 is not None:
            frames = d1["frames"] - d0["frames"]
            result["move_frames"] = frames / max(1, done)
            result["move_mpixels"] = (d1["pixels"] - d0["pixels"]) / 1e6 / max(1, done)
            if frames:
                result["frame_cpu_us"] = program_ms * 1000 / frames
                result["frame_xserver_us"] = xserver_ms * 1000 / frames
        result["moves_wall_s"] = time.time() - t1
        result["rss_moves_kb"], result["pss_moves_kb"] = memory_kb(main)
        result["idle_play"] = idle(prog.pids(), xvfb.proc.pid, 10, home)
        prog.stop()
        if kind == "numerge":
            result["score_planned"] = plan["score"]
            result["score_reached"] = saved_score(tools["cli"], os.path.join(home, "data"))
            if result["score_reached"] != plan["score"]:
                log(f"{name}: the window reached score {result['score_reached']}, the plan {plan['score']}")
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
    # The first seed whose game holds that many merging taps in a row (the hints find them).
    for play_seed in range(1, 200):
        taps, score = numerge_plan(a.cli, seed, a.moves, play_seed)
        if len(taps) >= a.moves:
            break
    log(f"planned {len(taps)} merging taps with seed {play_seed} (score {score})")
    plan = {"layout": (start, cells), "taps": taps, "score": score}
    tools = {"damage": build_damage_tool(a.out), "cli": a.cli}
    results = {}
    for size in sizes:
        tag = f"{size[0]}x{size[1]}"
        for audio in ("dummy", "alsa"):
            label = f"{a.label} ({audio} audio)"
            log(label, tag)
            results.setdefault(label, {})[tag] = run_one(
                label, [a.game, "--data-dir", "@DATA@", "--seed", str(play_seed), "--ads", "fill", "--language", "English", "--windowed",
                        "@SIZE@"], "numerge", size, a.moves, {"SDL_AUDIODRIVER": audio}, seed, plan, tools)
        if a.peers:
            for name, (command, kind) in PEERS.items():
                if not os.path.exists(command[0]):
                    continue
                log(name, tag)
                results.setdefault(name, {})[tag] = run_one(name, command, kind, size, a.moves, {}, None, None, tools)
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
    cells.sort(key=lambda c: (round(c[1]), c[0]))  # row by row, as the taps name them
    if start is None or len(cells) < 49:
        raise RuntimeError(f"numerge-cli gave no start button or cells ({len(cells)} cells)")
    return cells, start


if __name__ == "__main__":
    main()
