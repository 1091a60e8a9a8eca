#!/usr/bin/env python3
"""Prints the dashboard table from benchmark JSON files and the window measurement summary."""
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


def main():
    folder = sys.argv[1]
    rows = rows_from_benchmarks(folder) + rows_from_window(folder)
    print("Machine: %d cores" % os.cpu_count())
    print()
    print("| program | figure | value | unit |")
    print("|---|---|---|---|")
    for r in rows:
        print("| %s | %s | %s | %s |" % r)


if __name__ == "__main__":
    main()
