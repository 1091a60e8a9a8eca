#!/usr/bin/env python3
"""Writes every character that the game's texts can show: each string of every dictionary and form
layout under the assets folder given (keys and values alike), for the font subset of the web game."""
import json
import pathlib
import sys


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def main():
    assets, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    chars = set()
    for path in sorted(assets.rglob("*.json")):
        with open(path, encoding="utf-8-sig") as f:
            for s in strings(json.load(f)):
                chars.update(s)
    text = "".join(sorted(c for c in chars if c.isprintable()))
    out.write_text(text + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
