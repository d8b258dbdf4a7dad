#!/usr/bin/env python3
"""Draws the images of the stolen-vehicle screens (flat shapes, PNG).

Usage: make_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
Uses the drawing helpers of tools/make_icons.py and the layering of the shared screens' images.
"""
import importlib.util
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

WHITE = (255, 255, 255)
BLACK = (20, 20, 20)
DARK_RED = (128, 0, 0)
RED = (200, 30, 30)
GREEN = (30, 150, 60)
BLUE = (20, 60, 160)
GREY = (120, 120, 120)
YELLOW = (240, 200, 20)

# A radar screen: rings, a sweep line and a blip.
RADAR = [(GREEN, mi.circle(0.5, 0.5, 0.46)), ((10, 60, 20), mi.circle(0.5, 0.5, 0.42)),
         (GREEN, mi.ring(0.5, 0.5, 0.28, 0.03)), (GREEN, mi.ring(0.5, 0.5, 0.14, 0.03)),
         (GREEN, mi.lines((0.5, 0.5, 0.8, 0.2), w=0.04)), (RED, mi.circle(0.68, 0.62, 0.06))]
# A blank Italian plate: white with the two blue bands.
PLATE = [(GREY, mi.rect(0.02, 0.3, 0.98, 0.7)), (WHITE, mi.rect(0.04, 0.32, 0.96, 0.68)),
         (BLUE, mi.rect(0.04, 0.32, 0.16, 0.68)), (BLUE, mi.rect(0.84, 0.32, 0.96, 0.68)),
         (YELLOW, mi.circle(0.1, 0.42, 0.025))]
# A chassis frame seen from above: two rails, the cross members and four wheels.
FRAME = [(BLACK, mi.rect(0.18, 0.14, 0.3, 0.3)), (BLACK, mi.rect(0.7, 0.14, 0.82, 0.3)),
         (BLACK, mi.rect(0.18, 0.7, 0.3, 0.86)), (BLACK, mi.rect(0.7, 0.7, 0.82, 0.86)),
         (GREY, mi.lines((0.36, 0.08, 0.36, 0.92), (0.64, 0.08, 0.64, 0.92), w=0.06)),
         (GREY, mi.lines((0.36, 0.22, 0.64, 0.22), (0.36, 0.5, 0.64, 0.5), (0.36, 0.78, 0.64, 0.78), w=0.05))]
# A police shield with a star-like badge.
SHIELD = mi.union(mi.rect(0.16, 0.08, 0.84, 0.55),
                  lambda x, y: 0.55 <= y <= 0.95 and abs(x - 0.5) <= 0.34 * (0.95 - y) / 0.4)
POLICE = [(BLUE, SHIELD), (WHITE, common.star(0.5, 0.45, 0.25, 0.11)), (DARK_RED, mi.circle(0.5, 0.45, 0.06))]
# The send button's background: a red rounded rectangle filling the image (stretched between its
# corners).
ROUNDED = mi.union(mi.rect(0.15, 0.0, 0.85, 1.0), mi.rect(0.0, 0.15, 1.0, 0.85),
                   mi.circle(0.15, 0.15, 0.15), mi.circle(0.85, 0.15, 0.15),
                   mi.circle(0.15, 0.85, 0.15), mi.circle(0.85, 0.85, 0.15))
BUTTON = [(RED, ROUNDED)]

# A magnifying glass (white, on the search button); the variant for a scanner opened by another
# screen carries no theft mark.
LENS = mi.union(mi.ring(0.42, 0.42, 0.24, 0.07), mi.lines((0.6, 0.6, 0.84, 0.84), w=0.1))
MAGNIFIER = [(WHITE, LENS), (RED, mi.circle(0.42, 0.42, 0.09))]
MAGNIFIER_PLAIN = [(WHITE, LENS)]

IMAGES = {
    "furti_radar2.png": RADAR,
    "blank_plate.png": PLATE,
    "telaio2.png": FRAME,
    "polizia_icon.png": POLICE,
    "button_red.png": BUTTON,
    "magnifier.png": MAGNIFIER,
    "magnifier_nofurti.png": MAGNIFIER_PLAIN,
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, layers in IMAGES.items():
        mi.png(os.path.join(folder, name), 64, common.layered(64, layers))
        print(name)
