#!/usr/bin/env python3
"""Draws the images of the tax screens (flat shapes, PNG).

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
DARK_RED = (128, 0, 0)
GREEN = (30, 150, 60)
GREY = (120, 120, 120)

# A tax disc: a round stamp with the lines of a receipt.
DISC = [(DARK_RED, mi.circle(0.5, 0.5, 0.46)), (WHITE, mi.circle(0.5, 0.5, 0.36)),
        (DARK_RED, mi.lines((0.3, 0.38, 0.7, 0.38), (0.3, 0.5, 0.7, 0.5), (0.3, 0.62, 0.56, 0.62), w=0.035))]
ENVELOPE = mi.union(mi.minus(mi.rect(0.1, 0.25, 0.9, 0.75), mi.rect(0.16, 0.31, 0.84, 0.69)),
                    mi.lines((0.13, 0.28, 0.5, 0.55), (0.87, 0.28, 0.5, 0.55), w=0.05))
RELOAD = mi.union(mi.minus(mi.ring(0.5, 0.52, 0.3, 0.08), mi.rect(0.5, 0.1, 0.95, 0.45)),
                  mi.lines((0.62, 0.22, 0.78, 0.22), (0.78, 0.22, 0.78, 0.4), w=0.07))

IMAGES = {
    "bollo.png": DISC,
    "bollo_new.png": DISC + [(GREEN, mi.circle(0.76, 0.76, 0.22)),
                             (WHITE, mi.lines((0.76, 0.64, 0.76, 0.88), (0.64, 0.76, 0.88, 0.76), w=0.06))],
    "checkmark.png": [(GREEN, mi.lines((0.18, 0.52, 0.42, 0.76), (0.42, 0.76, 0.84, 0.26), w=0.1))],
    "Reader-Email_white.png": [(WHITE, ENVELOPE)],
    "Reload.png": [(WHITE, RELOAD)],
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, layers in IMAGES.items():
        mi.png(os.path.join(folder, name), 64, common.layered(64, layers))
        print(name)
