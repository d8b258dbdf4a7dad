#!/usr/bin/env python3
"""Draws the images of the live plate scanner (flat shapes, PNG): the target overlays of both
shapes, the radar sweep, the lock corners and the buttons.

Usage: make_live_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
The overlays are drawn in the scanner's view of 480 x 640 points, with the target rectangles the
scanner crops (shape 1: 106, 348, 268, 75; shape 2: 133, 283, 214, 147).
"""
import importlib.util
import math
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, os.path.join(here, path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


mi = load("make_icons", "../../../../tools/make_icons.py")
common = load("common_images", "../../common/images/make_images.py")


def png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def coverage(distance, half_width):
    """Antialiased coverage of a stroke at `distance` from its centre line."""
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def net(rect):
    """The target overlay: the view darkened outside the target, a radar grid, green brackets."""
    W, H = 480, 640
    x0, y0, w, h = rect
    x1, y1 = x0 + w, y0 + h
    cx, cy = 240, 0
    out = bytearray(W * H * 4)
    arm = 34
    for y in range(H):
        for x in range(W):
            px, py = x + 0.5, y + 0.5
            inside = x0 <= px <= x1 and y0 <= py <= y1
            r, g, b, a = 0, 0, 0, 0.0 if inside else 0.28
            # The radar grid: rings around the sweep's centre and spokes every 30 degrees.
            d = math.hypot(px - cx, py - cy)
            ring = max(coverage(abs(d - rr), 0.6) for rr in (160, 320, 480, 640))
            ang = math.degrees(math.atan2(py - cy, px - cx))
            spoke_d = min(abs(ang - s) for s in range(0, 181, 30)) * math.pi / 180 * d
            spoke = coverage(spoke_d, 0.5)
            grid = max(ring, spoke) * (0.25 if inside else 0.45)
            if grid > 0:
                r, g, b = 40, 220, 90
                a = grid + a * (1 - grid)
            # The frame: a thin line round the target and thick corner brackets.
            edge = min(abs(px - x0), abs(px - x1)) if y0 - 1 <= py <= y1 + 1 else 99
            edge = min(edge, min(abs(py - y0), abs(py - y1)) if x0 - 1 <= px <= x1 + 1 else 99)
            line = coverage(edge, 0.6) * 0.6
            near_x = x0 - 6 <= px <= x0 + arm or x1 - arm <= px <= x1 + 6
            near_y = y0 - 6 <= py <= y0 + arm or y1 - arm <= py <= y1 + 6
            bracket = 0.0
            if near_x and near_y:
                bdx = min(abs(px - (x0 - 3)), abs(px - (x1 + 3))) if (x0 - 6 <= px <= x1 + 6) else 99
                bdy = min(abs(py - (y0 - 3)), abs(py - (y1 + 3))) if (y0 - 6 <= py <= y1 + 6) else 99
                bracket = max(coverage(bdx, 2.5) if near_y else 0, coverage(bdy, 2.5) if near_x else 0)
            stroke = max(line, bracket)
            if stroke > 0:
                r, g, b = 60, 255, 110
                a = stroke + a * (1 - stroke)
            i = (y * W + x) * 4
            out[i:i + 4] = bytes((r, g, b, int(round(a * 255))))
    return W, H, out


def sweep():
    """The radar sweep: a bright beam along +x from the centre, fading behind it (counter-clockwise)."""
    S = 480
    c = S / 2
    out = bytearray(S * S * 4)
    trail = 50.0  # degrees
    for y in range(S):
        for x in range(S):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            d = math.hypot(dx, dy)
            a = 0.0
            if d < c:
                ang = math.degrees(math.atan2(dy, dx))  # 0 along +x, positive clockwise on screen
                if -trail <= ang <= 0:
                    a = 0.42 * (1 + ang / trail) ** 2
                beam = coverage(abs(dy) if dx > 0 else 99, 1.0)
                a = max(a, 0.9 * beam)
                a *= min(1.0, (c - d) / 12)
            i = (y * S + x) * 4
            out[i:i + 4] = bytes((60, 255, 110, int(round(a * 255))))
    return S, S, out


GREEN = (60, 255, 110)
WHITE = (255, 255, 255)
GREY = (150, 150, 150)
DARK = (40, 40, 40)
RED = (200, 30, 30)
YELLOW = (250, 210, 40)

LOCK_LEFT = [(GREEN, mi.lines((0.12, 0.1, 0.12, 0.88), (0.12, 0.88, 0.9, 0.88), w=0.09))]
LOCK_RIGHT = [(GREEN, mi.lines((0.1, 0.12, 0.88, 0.12), (0.88, 0.12, 0.88, 0.9), w=0.09))]
# The shutter: a white ring round a disc (red when pressed).
SHUTTER = [(WHITE, mi.ring(0.5, 0.5, 0.43, 0.04)), (WHITE, mi.circle(0.5, 0.5, 0.34))]
SHUTTER_DOWN = [(WHITE, mi.ring(0.5, 0.5, 0.43, 0.04)), (RED, mi.circle(0.5, 0.5, 0.34))]
# The shape button: a long and a two-row plate outline with arrows between them.
SHAPE = lambda colour: [(colour, mi.union(mi.minus(mi.rect(0.08, 0.2, 0.62, 0.4), mi.rect(0.12, 0.24, 0.58, 0.36)),
                                           mi.minus(mi.rect(0.5, 0.52, 0.9, 0.86), mi.rect(0.54, 0.56, 0.86, 0.82)),
                                           mi.lines((0.2, 0.5, 0.2, 0.78), (0.2, 0.78, 0.36, 0.78), (0.3, 0.72, 0.36, 0.78),
                                                    (0.3, 0.84, 0.36, 0.78), w=0.035)))]
# The torch: a lightning bolt, struck through when off.
BOLT = mi.lines((0.58, 0.1, 0.36, 0.52), (0.36, 0.52, 0.62, 0.48), (0.62, 0.48, 0.42, 0.9), w=0.05)
FLASH_NO = [(WHITE, BOLT), (RED, mi.lines((0.2, 0.2, 0.8, 0.8), w=0.05))]
FLASH_YES = [(YELLOW, BOLT)]

# The scanner button of the forms: viewfinder corners round a small plate (dark red, for white rows).
DARK_RED = (128, 0, 0)
BLUE = (20, 60, 160)
SCAN_PLATE = [(DARK_RED, mi.lines((0.08, 0.3, 0.08, 0.12), (0.08, 0.12, 0.26, 0.12), (0.74, 0.12, 0.92, 0.12),
                                  (0.92, 0.12, 0.92, 0.3), (0.92, 0.7, 0.92, 0.88), (0.92, 0.88, 0.74, 0.88),
                                  (0.26, 0.88, 0.08, 0.88), (0.08, 0.88, 0.08, 0.7), w=0.05)),
              (DARK_RED, mi.rect(0.2, 0.36, 0.8, 0.64)), (WHITE, mi.rect(0.24, 0.4, 0.76, 0.6)),
              (BLUE, mi.rect(0.24, 0.4, 0.31, 0.6)),
              (DARK_RED, mi.lines((0.37, 0.5, 0.7, 0.5), w=0.03))]

ICONS = {
    "scan_plate.png": SCAN_PLATE,
    "lockLeft.png": LOCK_LEFT,
    "lockRight.png": LOCK_RIGHT,
    "take_snapshot.png": SHUTTER,
    "take_snapshot_highlite.png": SHUTTER_DOWN,
    "change_shape.png": SHAPE(WHITE),
    "change_shape_highlite.png": SHAPE(GREEN),
    "flash_no.png": FLASH_NO,
    "flash_yes.png": FLASH_YES,
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, layers in ICONS.items():
        mi.png(os.path.join(folder, name), 64, common.layered(64, layers))
        print(name)
    for name, image in (("radarNetRect.png", net((106, 348, 268, 75))),
                        ("radarNetSquare.png", net((133, 283, 214, 147))),
                        ("radarSwipe.png", sweep())):
        png(os.path.join(folder, name), *image)
        print(name)
