#!/usr/bin/env python3
"""Makes the game's own sounds (merge, goal) and icon (all CC0, see the LICENSE files beside them).

    scripts/make_sdl_assets.py      # writes assets/Pellago/Sounds/merge.wav and goal.wav, the window icon
                                    # assets/Pellago/Icons/numerge.png and the desktop icons in
                                    # app/data/icons/ (48 to 512 px and a scalable SVG)

Only the standard library is used, and the output is the same on every run.
"""
import math
import os
import struct
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def merge_sound(path):
    """A short soft pop: a sine gliding up a fifth with a touch of its octave, quick attack, fast decay."""
    rate = 22050
    seconds = 0.16
    frames = []
    phase = 0.0
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        freq = 587.0 * (1.0 + 0.5 * min(t / 0.06, 1.0))  # D5 up to A5 over 60 ms
        phase += 2 * math.pi * freq / rate
        attack = min(t / 0.004, 1.0)
        decay = math.exp(-t / 0.045)
        sample = (math.sin(phase) + 0.25 * math.sin(2 * phase)) / 1.25 * attack * decay * 0.6
        frames.append(struct.pack("<h", int(round(sample * 32767))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(frames))


def goal_sound(path):
    """The goal reached: two soft bell notes a fourth apart (E5 then A5), 0.45 s in all."""
    rate = 22050
    seconds = 0.45
    frames = []
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        sample = 0.0
        for start, freq in ((0.0, 659.25), (0.12, 880.0)):
            u = t - start
            if u < 0:
                continue
            envelope = min(u / 0.005, 1.0) * math.exp(-u / 0.12)
            sample += (math.sin(2 * math.pi * freq * u) + 0.3 * math.sin(4 * math.pi * freq * u)) / 1.3 * envelope
        frames.append(struct.pack("<h", int(round(sample * 0.45 * 32767))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(frames))


def rounded_coverage(px, py, x0, y0, x1, y1, r):
    """Share of the pixel (px, py) inside a rounded rectangle, from 4 x 4 samples."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            x = px + (sx + 0.5) / 4
            y = py + (sy + 0.5) / 4
            if x < x0 or x > x1 or y < y0 or y > y1:
                continue
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                inside += 1
    return inside / 16.0


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


# The icon on a 256 x 256 grid: a dark rounded tile holding a 3 x 3 board of the cell colours.
TILE = (8, 8, 248, 248, 44, "#2E3440")
COLOURS = ["#F3722C", "#F8961E", "#F9C74F", "#F94144", "#F9C74F", "#90BE6D", "#F9844A", "#43AA8B", "#4D908E"]
CELL, GAP, CELL_RADIUS = 62, 12, 12
# The 3 x 3 board centred on the tile: the same margin on every side.
START = TILE[0] + (TILE[2] - TILE[0] - (3 * CELL + 2 * GAP)) // 2


def icon_shapes():
    """(x0, y0, x1, y1, radius, colour) of every shape, back to front, on the 256 grid."""
    shapes = [TILE]
    for i, colour in enumerate(COLOURS):
        row, col = divmod(i, 3)
        x = START + col * (CELL + GAP)
        y = START + row * (CELL + GAP)
        shapes.append((x, y, x + CELL, y + CELL, CELL_RADIUS, colour))
    return shapes


def icon_svg(path):
    rects = "".join(
        '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>\n' % (x0, y0, x1 - x0, y1 - y0, r, c)
        for x0, y0, x1, y1, r, c in icon_shapes())
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
                "  <title>Numerge</title>\n" + rects + "</svg>\n")


def icon(path, size=256):
    """The icon drawn at size x size pixels."""
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    k = size / 256.0

    def paint(x0, y0, x1, y1, r, colour):
        rgb = hex_rgb(colour)
        for py in range(int(y0), int(math.ceil(y1))):
            for px in range(int(x0), int(math.ceil(x1))):
                a = rounded_coverage(px, py, x0, y0, x1, y1, r)
                if a <= 0:
                    continue
                br, bg, bb, ba = pixels[py][px]
                ba /= 255.0
                oa = a + ba * (1 - a)
                mix = [(c * a + d * ba * (1 - a)) / oa for c, d in zip(rgb, (br, bg, bb))]
                pixels[py][px] = (int(round(mix[0])), int(round(mix[1])), int(round(mix[2])), int(round(oa * 255)))

    for x0, y0, x1, y1, r, colour in icon_shapes():
        paint(x0 * k, y0 * k, x1 * k, y1 * k, r * k, colour)

    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    merge_sound(os.path.join(ROOT, "assets/Pellago/Sounds/merge.wav"))
    goal_sound(os.path.join(ROOT, "assets/Pellago/Sounds/goal.wav"))
    icon(os.path.join(ROOT, "assets/Pellago/Icons/numerge.png"))
    icons = os.path.join(ROOT, "app/data/icons")
    for size in (48, 64, 128, 256, 512):
        os.makedirs(os.path.join(icons, "%dx%d" % (size, size)), exist_ok=True)
        icon(os.path.join(icons, "%dx%d" % (size, size), "numerge.png"), size)
    os.makedirs(os.path.join(icons, "scalable"), exist_ok=True)
    icon_svg(os.path.join(icons, "scalable", "numerge.svg"))
