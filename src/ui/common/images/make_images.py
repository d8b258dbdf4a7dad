#!/usr/bin/env python3
"""Draws the images of the reference, forms and information screens (flat shapes, PNG).

Usage: make_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
Uses the drawing helpers of tools/make_icons.py.
"""
import importlib.util
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("make_icons", os.path.join(here, "../../../../tools/make_icons.py"))
mi = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mi)


def star(cx, cy, r_out, r_in, points=5):
    verts = []
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = -math.pi / 2 + k * math.pi / points
        verts.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def inside(x, y):
        hit = False
        n = len(verts)
        for i in range(n):
            (x1, y1), (x2, y2) = verts[i], verts[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def layered(size, layers, ss=3):
    """layers: list of (rgb, shape), later layers drawn over earlier ones."""
    out = []
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for i in range(ss):
                for j in range(ss):
                    px, py = (x + (i + 0.5) / ss) / size, (y + (j + 0.5) / ss) / size
                    colour = None
                    for rgb, shape in layers:
                        if shape(px, py):
                            colour = rgb
                    if colour is not None:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 1
            n = ss * ss
            a = acc[3]
            out += [round(acc[0] / a) if a else 0, round(acc[1] / a) if a else 0, round(acc[2] / a) if a else 0,
                    round(255 * a / n)]
    return out


LETTERS = {  # 3x5 pixel font for a few badge letters
    "F": ["111", "100", "110", "100", "100"], "R": ["110", "101", "110", "101", "101"],
    "E": ["111", "100", "110", "100", "111"], "P": ["110", "101", "110", "100", "100"],
    "D": ["110", "101", "101", "101", "110"], "M": ["101", "111", "111", "101", "101"],
    "V": ["101", "101", "101", "101", "010"],
}


def word(text, x0, y0, h):
    cell = h / 5.0
    def inside(x, y):
        for n, ch in enumerate(text):
            gx = int((x - x0 - n * 4 * cell) // cell)
            gy = int((y - y0) // cell)
            if 0 <= gx < 3 and 0 <= gy < 5 and LETTERS[ch][gy][gx] == "1":
                return True
        return False
    return inside


WHITE = (255, 255, 255)
RED = (170, 20, 20)
DARK_RED = (128, 0, 0)

IMAGES = {
    "balance.png": [(WHITE, mi.union(mi.lines((0.5, 0.15, 0.5, 0.82), (0.18, 0.3, 0.82, 0.3), (0.3, 0.85, 0.7, 0.85), w=0.045),
                                      mi.minus(mi.circle(0.22, 0.55, 0.15), mi.rect(0, 0, 1, 0.55)),
                                      mi.minus(mi.circle(0.78, 0.55, 0.15), mi.rect(0, 0, 1, 0.55)),
                                      mi.lines((0.18, 0.3, 0.09, 0.55), (0.18, 0.3, 0.35, 0.55),
                                               (0.82, 0.3, 0.65, 0.55), (0.82, 0.3, 0.91, 0.55), w=0.02)))],
    "rep_italiana_1.png": [((0, 140, 69), mi.circle(0.5, 0.5, 0.47)), (WHITE, mi.circle(0.5, 0.5, 0.38)),
                           ((205, 33, 42), mi.ring(0.5, 0.5, 0.34, 0.03)),
                           ((160, 160, 160), star(0.5, 0.52, 0.27, 0.11))],
    "pdf_icon.png": [((235, 235, 235), mi.rect(0.2, 0.08, 0.8, 0.92)), ((150, 150, 150), mi.ring(0.5, 0.5, 2, 0)),
                     ((190, 190, 190), mi.lines((0.3, 0.25, 0.7, 0.25), (0.3, 0.35, 0.7, 0.35), w=0.02)),
                     ((200, 20, 20), mi.rect(0.1, 0.5, 0.9, 0.78)), (WHITE, word("PDF", 0.25, 0.56, 0.16))],
    "free_icon.png": [((0, 150, 60), mi.circle(0.5, 0.5, 0.48)), (WHITE, word("FREE", 0.12, 0.4, 0.2))],
    "vomel_logo.png": [(DARK_RED, mi.circle(0.5, 0.5, 0.48)), (WHITE, word("VM", 0.24, 0.3, 0.4))],
    "search.png": [(WHITE, mi.union(mi.ring(0.42, 0.42, 0.24, 0.06), mi.lines((0.6, 0.6, 0.85, 0.85), w=0.08)))],
    "app_parcheggio.png": [((30, 90, 170), mi.rect(0.05, 0.05, 0.95, 0.95)), (WHITE, word("P", 0.38, 0.22, 0.55))],
    "app_carburante.png": [((40, 140, 60), mi.rect(0.05, 0.05, 0.95, 0.95)),
                           (WHITE, mi.union(mi.rect(0.28, 0.25, 0.6, 0.8), mi.lines((0.6, 0.35, 0.75, 0.45), (0.75, 0.45, 0.75, 0.7), w=0.04))),
                           ((40, 140, 60), mi.rect(0.34, 0.32, 0.54, 0.45))],
    "app_pedaggi.png": [((230, 160, 20), mi.rect(0.05, 0.05, 0.95, 0.95)),
                        (WHITE, mi.union(mi.lines((0.2, 0.85, 0.42, 0.15), (0.8, 0.85, 0.58, 0.15), w=0.05),
                                         mi.lines((0.5, 0.25, 0.5, 0.35), (0.5, 0.5, 0.5, 0.6), (0.5, 0.75, 0.5, 0.85), w=0.03)))],
    "app_revisione.png": [((120, 60, 160), mi.rect(0.05, 0.05, 0.95, 0.95)), (WHITE, word("R", 0.38, 0.22, 0.55))],
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, layers in IMAGES.items():
        size = 128 if name in ("vomel_logo.png", "rep_italiana_1.png") else 64
        mi.png(os.path.join(folder, name), size, layered(size, layers))
        print(name)
