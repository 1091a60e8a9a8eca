#!/usr/bin/env python3
"""Prints the dashboard table from benchmark JSON files and the window measurement summary, then the
side-by-side tables of bench_window.py (window.json in the folder, and any more such files named
after the folder: a run of an older build, say)."""
import json
import os
import sys


def rows_from_benchmarks(folder):
    rows = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        program = name[: -len(".json")]
        try:
            with open(os.path.join(folder, name)) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            rows.append((program, "(unreadable: %s)" % e, "", ""))
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            label = b.get("label") or ""
            # Benchmarks that time themselves (or a child process) report wall time.
            wall = "manual_time" in b["name"] or "real_time" in b["name"]
            rows.append((program, b["name"] + (" " + label if label else ""),
                         "%.3g" % (b["real_time"] if wall else b["cpu_time"]),
                         b.get("time_unit", "ns") + (" wall" if wall else " CPU")))
            for key, value in b.items():
                if key.startswith("user_") or key in ("bytes_per_second", "items_per_second"):
                    rows.append((program, "  " + key, "%.4g" % value, "/s" if "per_second" in key else ""))
    return rows


def rows_from_window(folder):
    summary = os.path.join(folder, "window", "summary.txt")
    if not os.path.exists(summary):
        return []
    wanted = {
        "map_s": ("launch to window", "s"),
        "paint_s": ("launch to first painted frame", "s"),
        "rss_kb": ("resident memory", "KB"),
        "idle_cpu_pct": ("idle CPU", "% of a core"),
    }
    rows = []
    with open(summary) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] in wanted:
                what, unit = wanted[parts[0]]
                rows.append(("numerge window", what + " (median)", parts[1], unit))
    return rows


# The side-by-side figures of bench_window.py: (label, key path, unit, lower is better).
SIDE_BY_SIDE = [
    ("CPU per move", ("move_cpu_ms",), "ms"),
    ("X server CPU per move", ("move_xserver_ms",), "ms"),
    ("frames per move", ("move_frames",), ""),
    ("painted pixels per move", ("move_mpixels",), "Mpx"),
    ("CPU per frame", ("frame_cpu_us",), "us"),
    ("X server CPU per frame", ("frame_xserver_us",), "us"),
    ("moves played (of 30)", ("moves",), ""),
    ("idle CPU, first screen", ("idle_first", "cpu_pct"), "% core"),
    ("wake-ups, first screen", ("idle_first", "wakeups_per_s"), "/s"),
    ("idle CPU, play screen", ("idle_play", "cpu_pct"), "% core"),
    ("wake-ups, play screen", ("idle_play", "wakeups_per_s"), "/s"),
    ("RSS at 5 s", ("rss5_kb",), "KB"),
    ("PSS at 5 s", ("pss5_kb",), "KB"),
    ("RSS after the moves", ("rss_moves_kb",), "KB"),
    ("PSS after the moves", ("pss_moves_kb",), "KB"),
    ("launch to window", ("map_s",), "s"),
    ("launch to first paint", ("paint_s",), "s"),
]


def side_by_side(folder, extra=()):
    """One table per window size: every program's figure and the game's ratio to the best peer."""
    results = {}
    for path in [*extra, os.path.join(folder, "window.json")]:  # this run's figures win
        if os.path.exists(path):
            with open(path) as f:
                results.update(json.load(f))
    if not results:
        return []
    peers = [p for p in results if not p.startswith("numerge")]
    ours = [p for p in results if p.startswith("numerge")]
    sizes = sorted({s for v in results.values() for s in v}, key=lambda s: int(s.split("x")[0]))
    lines = []
    for size in sizes:
        lines.append("")
        lines.append("Window %s (side by side; ratio = game / best peer, lower is better)" % size)
        lines.append("")
        lines.append("| figure | unit | " + " | ".join(ours + peers) + " | best peer | " +
                     " | ".join("ratio " + o.replace("numerge", "").strip() for o in ours) + " |")
        lines.append("|---" * (3 + len(ours) * 2 + len(peers)) + "|")
        for label, keys, unit in SIDE_BY_SIDE:
            def value(program):
                v = results.get(program, {}).get(size, {})
                for k in keys:
                    v = v.get(k) if isinstance(v, dict) else None
                return v if isinstance(v, (int, float)) else None
            vals = {p: value(p) for p in ours + peers}
            peer_vals = [vals[p] for p in peers if vals[p] is not None]
            best = min(peer_vals) if peer_vals else None
            def fmt(v):
                return "-" if v is None else ("%.3g" % v if abs(v) < 1000 else "%d" % round(v))
            ratios = []
            for o in ours:
                if best is None or vals[o] is None:
                    ratios.append("-")
                elif best == 0:
                    ratios.append("=" if vals[o] == 0 else "inf")
                else:
                    ratios.append("%.2f" % (vals[o] / best))
            lines.append("| %s | %s | %s | %s | %s |" % (label, unit, " | ".join(fmt(vals[p]) for p in ours + peers),
                                                        fmt(best), " | ".join(ratios)))
    return lines


def main():
    folder = sys.argv[1]
    rows = rows_from_benchmarks(folder) + rows_from_window(folder)
    print("Machine: %d cores" % os.cpu_count())
    print()
    print("| program | figure | value | unit |")
    print("|---|---|---|---|")
    for r in rows:
        print("| %s | %s | %s | %s |" % r)
    for line in side_by_side(folder, sys.argv[2:]):
        print(line)


if __name__ == "__main__":
    main()
