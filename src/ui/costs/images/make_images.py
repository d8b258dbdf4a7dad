#!/usr/bin/env python3
"""Draws the images of the cost screens (categories, their colour swatches, vehicles, charts; flat
shapes, PNG).

Usage: make_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
Uses the drawing helpers of tools/make_icons.py and src/ui/common/images/make_images.py.
"""
import importlib.util
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, os.path.join(here, path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


mi = load("make_icons", "../../../../tools/make_icons.py")
common = load("common_images", "../../common/images/make_images.py")
layered, word = common.layered, common.word
WHITE = (255, 255, 255)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= r
    return inside


def tile(colour, glyph):
    return [(colour, rounded(0.06, 0.06, 0.94, 0.94, 0.18)), (WHITE, glyph)]


FUEL = mi.union(mi.minus(mi.rect(0.26, 0.22, 0.58, 0.8), mi.rect(0.32, 0.3, 0.52, 0.44)),
                mi.lines((0.58, 0.36, 0.72, 0.46), (0.72, 0.46, 0.72, 0.7), w=0.04))
DROPS = mi.union(mi.circle(0.35, 0.6, 0.12), mi.circle(0.65, 0.6, 0.12), mi.circle(0.5, 0.36, 0.12),
                 lambda x, y: abs(x - 0.5) < 0.12 * (y - 0.16) / 0.2 and 0.16 < y < 0.36)
WRENCH = mi.union(mi.lines((0.3, 0.72, 0.62, 0.4), w=0.07), mi.minus(mi.circle(0.66, 0.34, 0.16), mi.circle(0.74, 0.26, 0.09)))
SHEET = mi.union(mi.minus(mi.rect(0.28, 0.2, 0.72, 0.82), mi.rect(0.34, 0.26, 0.66, 0.76)),
                 mi.lines((0.4, 0.4, 0.6, 0.4), (0.4, 0.52, 0.6, 0.52), (0.4, 0.64, 0.54, 0.64), w=0.03))
EURO = mi.union(mi.minus(mi.ring(0.55, 0.5, 0.24, 0.05), mi.rect(0.7, 0.38, 0.9, 0.62)),
                mi.lines((0.24, 0.44, 0.56, 0.44), (0.24, 0.56, 0.56, 0.56), w=0.03))
DOTS = mi.union(mi.circle(0.28, 0.5, 0.07), mi.circle(0.5, 0.5, 0.07), mi.circle(0.72, 0.5, 0.07))
PLUS = mi.lines((0.5, 0.25, 0.5, 0.75), (0.25, 0.5, 0.75, 0.5), w=0.07)
BARS = mi.union(mi.rect(0.22, 0.55, 0.34, 0.78), mi.rect(0.44, 0.35, 0.56, 0.78), mi.rect(0.66, 0.22, 0.78, 0.78))
GAUGE = mi.union(mi.minus(mi.ring(0.5, 0.6, 0.3, 0.05), mi.rect(0, 0.62, 1, 1)), mi.lines((0.5, 0.6, 0.68, 0.38), w=0.04),
                 mi.circle(0.5, 0.6, 0.06))
LINES_DOC = mi.union(mi.lines((0.28, 0.3, 0.72, 0.3), (0.28, 0.45, 0.72, 0.45), (0.28, 0.6, 0.72, 0.6), (0.28, 0.75, 0.6, 0.75), w=0.035),
                     mi.lines((0.5, 0.3, 0.5, 0.75), w=0.02))
CHECK = mi.lines((0.2, 0.52, 0.42, 0.74), (0.42, 0.74, 0.82, 0.28), w=0.08)


def car(body):
    shape = mi.union(rounded(0.08, 0.42, 0.92, 0.68, 0.08), rounded(0.24, 0.24, 0.72, 0.48, 0.1))
    windows = mi.union(mi.rect(0.3, 0.3, 0.47, 0.42), mi.rect(0.51, 0.3, 0.66, 0.42))
    return [(body, shape), ((210, 230, 245), windows), ((40, 40, 40), mi.union(mi.circle(0.28, 0.7, 0.1), mi.circle(0.72, 0.7, 0.1))),
            ((180, 180, 180), mi.union(mi.circle(0.28, 0.7, 0.04), mi.circle(0.72, 0.7, 0.04)))]


def moto(body):
    return [((40, 40, 40), mi.union(mi.ring(0.24, 0.66, 0.14, 0.04), mi.ring(0.76, 0.66, 0.14, 0.04))),
            (body, mi.union(mi.lines((0.24, 0.66, 0.42, 0.46), (0.42, 0.46, 0.62, 0.46), (0.62, 0.46, 0.76, 0.66), (0.6, 0.3, 0.66, 0.46), w=0.05),
                            rounded(0.36, 0.38, 0.6, 0.5, 0.05)))]


def truck(body):
    return [(body, mi.union(mi.rect(0.06, 0.26, 0.64, 0.66), rounded(0.66, 0.38, 0.94, 0.66, 0.05))),
            ((210, 230, 245), mi.rect(0.72, 0.43, 0.88, 0.52)),
            ((40, 40, 40), mi.union(mi.circle(0.22, 0.7, 0.09), mi.circle(0.5, 0.7, 0.09), mi.circle(0.8, 0.7, 0.09)))]


CATEGORY = {
    "tasks_fuel.png": ((40, 140, 60), FUEL),
    "tasks_washing.png": ((40, 130, 200), DROPS),
    "tasks_mechanic.png": ((110, 110, 120), WRENCH),
    "tasks_fine.png": ((200, 40, 40), SHEET),
    "tasks_parking.png": ((30, 90, 170), word("P", 0.38, 0.22, 0.55)),
    "tasks_tax.png": ((200, 140, 20), EURO),
    "tasks_other.png": ((130, 80, 160), DOTS),
}
# The colours of the pie's slices, in category order.
SLICES = [(255, 255, 192), (208, 255, 208), (255, 208, 255), (255, 192, 192), (205, 209, 218), (208, 208, 208), (192, 192, 255)]
CAR_COLOURS = [(200, 30, 30), (30, 90, 170), (40, 140, 60), (230, 160, 20), (120, 60, 160), (90, 90, 90), (20, 150, 160)]

IMAGES = {name: tile(colour, glyph) for name, (colour, glyph) in CATEGORY.items()}
for (name, _), colour in zip(CATEGORY.items(), SLICES):
    IMAGES["color_" + name] = [((90, 90, 90), rounded(0.1, 0.1, 0.9, 0.9, 0.2)), (colour, rounded(0.16, 0.16, 0.84, 0.84, 0.16))]
IMAGES.update({
    "tasks_primaryIcon.png": tile((128, 0, 0), PLUS),
    "tasks_add.png": tile((40, 140, 60), PLUS),
    "tasks_graphs.png": tile((30, 110, 200), BARS),
    "tasks_fuel_level.png": tile((230, 120, 20), GAUGE),
    "tasks_csv.png": tile((90, 90, 90), LINES_DOC),
    "pie_chart.png": [((255, 255, 192), mi.circle(0.5, 0.5, 0.42)),
                      ((208, 255, 208), lambda x, y: math.hypot(x - 0.5, y - 0.5) < 0.42 and x > 0.5 and y < 0.5),
                      ((192, 192, 255), lambda x, y: math.hypot(x - 0.5, y - 0.5) < 0.42 and x < 0.5 and y > 0.5 + (0.5 - x) * 0.3),
                      ((120, 120, 120), mi.ring(0.5, 0.5, 0.42, 0.02))],
    "line_chart.png": [((32, 176, 255), BARS), ((40, 40, 40), mi.lines((0.14, 0.82, 0.86, 0.82), (0.14, 0.16, 0.14, 0.82), w=0.025))],
    "pie.png": [((120, 120, 120), mi.circle(0.5, 0.5, 0.4)), ((255, 255, 255), lambda x, y: math.hypot(x - 0.5, y - 0.5) < 0.34 and x > 0.5 and y < 0.5)],
    "checkmark.png": [((50, 79, 133), CHECK)],
    "airplane.png": [((90, 110, 140), mi.union(mi.lines((0.12, 0.5, 0.88, 0.5), w=0.06), mi.lines((0.45, 0.5, 0.3, 0.18), (0.45, 0.5, 0.3, 0.82), w=0.05),
                                                 mi.lines((0.8, 0.5, 0.88, 0.34), (0.8, 0.5, 0.88, 0.66), w=0.035)))],
})
for i, colour in enumerate(CAR_COLOURS):
    IMAGES["vehicle_%d.png" % (i + 1)] = car(colour)
for i in range(3):
    IMAGES["moto_%d.png" % (i + 1)] = moto(CAR_COLOURS[i])
    IMAGES["truck_%d.png" % (i + 1)] = truck(CAR_COLOURS[i + 3])

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, layers in IMAGES.items():
        mi.png(os.path.join(folder, name), 64, layered(64, layers))
        print(name)
