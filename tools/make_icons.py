#!/usr/bin/env python3
"""Draws the app's small bar and row icons as PNG files (flat shapes, antialiased by supersampling).

Usage: tools/make_icons.py resources/images
"""
import math
import struct
import sys
import zlib


def png(path, size, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def lines(*segments, w=0.07):
    return lambda x, y: any(seg(x, y, *s) < w for s in segments)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) < r


def ring(cx, cy, r, w=0.06):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) < w


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


ICONS = {
    "cell_disclosure.png": ((120, 120, 120), lines((0.38, 0.2, 0.65, 0.5), (0.65, 0.5, 0.38, 0.8), w=0.08)),
    "Internet.png": ((40, 90, 170), union(ring(0.5, 0.5, 0.36), lines((0.14, 0.5, 0.86, 0.5), (0.5, 0.14, 0.5, 0.86), w=0.04),
                                         lambda x, y: abs(((x - 0.5) / 0.16) ** 2 + ((y - 0.5) / 0.36) ** 2 - 1) < 0.18)),
    "facebook.png": ((59, 89, 152), minus(rect(0.15, 0.15, 0.85, 0.85),
                                          union(lines((0.6, 0.85, 0.6, 0.42), (0.6, 0.42, 0.64, 0.3), (0.64, 0.3, 0.75, 0.28), w=0.07),
                                                lines((0.48, 0.5, 0.74, 0.5), w=0.05)))),
    "user-tabbar.png": ((255, 255, 255), union(circle(0.5, 0.32, 0.17), lambda x, y: y > 0.58 and math.hypot(x - 0.5, (y - 0.95) * 1.3) < 0.42)),
    "bollo_tabbar.png": ((255, 255, 255), minus(circle(0.5, 0.5, 0.4), union(ring(0.5, 0.5, 0.28, 0.03), lines((0.42, 0.35, 0.42, 0.65), (0.42, 0.35, 0.6, 0.35), (0.42, 0.5, 0.56, 0.5), w=0.045)))),
    "expiration-tabbar.png": ((255, 255, 255), union(minus(rect(0.15, 0.22, 0.85, 0.85), rect(0.22, 0.38, 0.78, 0.78)), rect(0.28, 0.12, 0.36, 0.28), rect(0.64, 0.12, 0.72, 0.28), rect(0.3, 0.46, 0.42, 0.56), rect(0.58, 0.62, 0.7, 0.72))),
    "costs_2.png": ((255, 255, 255), union(ring(0.5, 0.5, 0.36, 0.06), lines((0.62, 0.34, 0.42, 0.34), (0.42, 0.34, 0.36, 0.5), (0.36, 0.5, 0.42, 0.66), (0.42, 0.66, 0.62, 0.66), (0.3, 0.46, 0.55, 0.46), (0.3, 0.55, 0.55, 0.55), w=0.04))),
    "44-shoebox.png": ((255, 255, 255), union(minus(rect(0.15, 0.35, 0.85, 0.85), rect(0.22, 0.42, 0.78, 0.78)), rect(0.1, 0.22, 0.9, 0.32), rect(0.4, 0.5, 0.6, 0.56))),
    "thief.png": ((255, 255, 255), union(minus(circle(0.5, 0.5, 0.38), union(circle(0.36, 0.45, 0.07), circle(0.64, 0.45, 0.07))), rect(0.12, 0.4, 0.88, 0.44))),
    "police_stop1.png": ((255, 255, 255), minus(lambda x, y: max(abs(x - 0.5), abs(y - 0.5), (abs(x - 0.5) + abs(y - 0.5)) / 1.35) < 0.4, rect(0.28, 0.45, 0.72, 0.55))),
    "info.png": ((255, 255, 255), minus(circle(0.5, 0.5, 0.4), union(circle(0.5, 0.3, 0.06), rect(0.45, 0.42, 0.55, 0.74)))),
    "more.png": ((255, 255, 255), union(circle(0.25, 0.5, 0.08), circle(0.5, 0.5, 0.08), circle(0.75, 0.5, 0.08))),
}


def draw(colour, shape, size=64, ss=3):
    out = []
    for y in range(size):
        for x in range(size):
            hits = sum(shape((x + (i + 0.5) / ss) / size, (y + (j + 0.5) / ss) / size) for i in range(ss) for j in range(ss))
            out += [*colour, round(255 * hits / (ss * ss))]
    return out


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/images"
    for name, (colour, shape) in ICONS.items():
        png(f"{folder}/{name}", 64, draw(colour, shape))
        print(name)
