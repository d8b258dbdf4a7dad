#!/usr/bin/env python3
"""Draws the app's icon (a white car seen from the front on the dark red of the app's bars) as
PNG files of the sizes the desktop's icon theme uses and as one SVG, from one list of shapes.

Usage: tools/make_app_icon.py resources/icons
Writes motorina-48.png, motorina-64.png, motorina-128.png, motorina-256.png and motorina.svg.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import png  # noqa: E402  (same folder)

SIZES = (48, 64, 128, 256)
BAR_RED = (128, 0, 0)      # the navigation-bar tint of the app
WHITE = (255, 255, 255)
LIGHT = (255, 204, 64)

# Shapes on a unit square, painted in order: ("round", x0, y0, x1, y1, radius) or
# ("poly", [(x, y), ...]) or ("circle", cx, cy, r), each with its colour.
SHAPES = [
    (("round", 0.04, 0.04, 0.96, 0.96, 0.2), BAR_RED),
    (("round", 0.22, 0.64, 0.36, 0.80, 0.03), WHITE),            # wheels
    (("round", 0.64, 0.64, 0.78, 0.80, 0.03), WHITE),
    (("poly", [(0.28, 0.50), (0.35, 0.27), (0.65, 0.27), (0.72, 0.50)]), WHITE),  # cabin
    (("poly", [(0.35, 0.47), (0.40, 0.32), (0.60, 0.32), (0.65, 0.47)]), BAR_RED),  # windscreen
    (("round", 0.16, 0.46, 0.84, 0.70, 0.07), WHITE),            # body
    (("circle", 0.28, 0.57, 0.05), LIGHT),                     # headlights
    (("circle", 0.72, 0.57, 0.05), LIGHT),
    (("round", 0.40, 0.55, 0.60, 0.61, 0.02), BAR_RED),          # grille
]


def inside(shape, x, y):
    kind = shape[0]
    if kind == "round":
        _, x0, y0, x1, y1, r = shape
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "circle":
        _, cx, cy, r = shape
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    points = shape[1]
    hit = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def draw(size, ss=4):
    out = []
    for py in range(size):
        for px in range(size):
            r = g = b = hits = 0
            for j in range(ss):
                for i in range(ss):
                    x, y = (px + (i + 0.5) / ss) / size, (py + (j + 0.5) / ss) / size
                    colour = None
                    for shape, fill in SHAPES:
                        if inside(shape, x, y):
                            colour = fill
                    if colour:
                        r, g, b, hits = r + colour[0], g + colour[1], b + colour[2], hits + 1
            if hits:
                out += [round(r / hits), round(g / hits), round(b / hits), round(255 * hits / (ss * ss))]
            else:
                out += [0, 0, 0, 0]
    return out


def svg():
    def fill(colour):
        return "#%02x%02x%02x" % colour

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">']
    for shape, colour in SHAPES:
        kind = shape[0]
        if kind == "round":
            _, x0, y0, x1, y1, r = shape
            parts.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0:.4g}" height="{y1 - y0:.4g}" rx="{r}" '
                         f'fill="{fill(colour)}"/>')
        elif kind == "circle":
            _, cx, cy, r = shape
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill(colour)}"/>')
        else:
            points = " ".join(f"{x},{y}" for x, y in shape[1])
            parts.append(f'  <polygon points="{points}" fill="{fill(colour)}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/icons"
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        png(os.path.join(folder, f"motorina-{size}.png"), size, draw(size))
        print(f"motorina-{size}.png")
    with open(os.path.join(folder, "motorina.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    print("motorina.svg")
