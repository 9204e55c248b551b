#!/usr/bin/env python3
"""Draws the brand logo (candles under a rising trend line) as a square RGBA PNG.

The drawing is laid out on a 64-unit grid and drawn at any multiple of it, so the picture is the same at
every size; the window scales it down to the screen's density, which it can only do well from a source
at least that dense. Uses nothing beyond the standard library.

    scripts/draw_brand_logo.py [side] [output]   (defaults: 256, resources/icons/murvex_terminal.png)
"""

import math
import os
import struct
import sys
import zlib

GRID = 64
FIELD = ((2, 2, 62, 62), (0x1C, 0x18, 0x16))
WICK = (0xC8, 0xBE, 0xAA)
RISING = (0x20, 0xC8, 0x78)
FALLING = (0xF4, 0x5D, 0x5D)
TREND = (0xF3, 0xB2, 0x4A)
# (wick x, wick top, wick bottom, body top, body bottom, colour); bodies are 5 units wide, centred on the
# wick, and drawn over it.
CANDLES = (
    (12, 36, 57, 40, 53, FALLING),
    (21, 26, 51, 30, 47, RISING),
    (30, 30, 49, 34, 45, FALLING),
    (39, 14, 43, 18, 39, RISING),
    (48, 8, 35, 12, 31, RISING),
)
# The trend line's ends and width, with flat ends, drawn over everything else.
TREND_FROM = (7.04, 49.91)
TREND_TO = (58.44, 14.02)
TREND_WIDTH = 1.91
SAMPLES = 4


def rectangles():
    x0, y0, x1, y1 = FIELD[0]
    yield (x0, y0, x1, y1), FIELD[1]
    for x, wick_top, wick_bottom, _, _, _ in CANDLES:
        yield (x, wick_top, x + 1, wick_bottom), WICK
    for x, _, _, body_top, body_bottom, colour in CANDLES:
        yield (x - 2, body_top, x + 3, body_bottom), colour


def trend_cover(px, py, unit):
    """The share of the pixel at (px, py) that the trend line covers, by sampling it."""
    (ax, ay), (bx, by) = TREND_FROM, TREND_TO
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = (px + (i + 0.5) / SAMPLES) * unit - ax
            y = (py + (j + 0.5) / SAMPLES) * unit - ay
            along = x * ux + y * uy
            across = abs(-x * uy + y * ux)
            if 0 <= along <= length and across <= TREND_WIDTH / 2:
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def draw(side):
    unit = GRID / side
    pixels = [[(0, 0, 0, 0)] * side for _ in range(side)]
    for (x0, y0, x1, y1), colour in rectangles():
        for y in range(round(y0 / unit), round(y1 / unit)):
            for x in range(round(x0 / unit), round(x1 / unit)):
                pixels[y][x] = colour + (255,)
    # Only the pixels near the line are sampled; the rectangles sit on whole pixels at any multiple.
    reach = TREND_WIDTH / unit + 2
    for y in range(side):
        for x in range(side):
            cx, cy = (x + 0.5) * unit, (y + 0.5) * unit
            (ax, ay), (bx, by) = TREND_FROM, TREND_TO
            t = max(0.0, min(1.0, ((cx - ax) * (bx - ax) + (cy - ay) * (by - ay)) /
                             ((bx - ax) ** 2 + (by - ay) ** 2)))
            if math.hypot(cx - ax - t * (bx - ax), cy - ay - t * (by - ay)) / unit > reach:
                continue
            cover = trend_cover(x, y, unit)
            if cover == 0:
                continue
            r, g, b, a = pixels[y][x]
            under = a / 255
            alpha = cover + under * (1 - cover)
            mixed = [(TREND[k] * cover + (r, g, b)[k] * under * (1 - cover)) / alpha for k in range(3)]
            pixels[y][x] = tuple(round(v) for v in mixed) + (round(alpha * 255),)
    return pixels


def png(pixels):
    side = len(pixels)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    side = int(sys.argv[1]) if len(sys.argv) > 1 else 256
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "resources/icons/murvex_terminal.png")
    if side % GRID:
        sys.exit("the side must be a multiple of %d" % GRID)
    with open(output, "wb") as out:
        out.write(png(draw(side)))


if __name__ == "__main__":
    main()
