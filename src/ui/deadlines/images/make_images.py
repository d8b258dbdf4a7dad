#!/usr/bin/env python3
"""Draws the images of the deadline screens (flat shapes, PNG): the urgency bands, the row images
and the mail button.

Usage: make_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
Uses the drawing helpers of tools/make_icons.py and the layering of the shared screens' images.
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
layered = load("common_images", "../../common/images/make_images.py").layered


def band(top, bottom, size=64):
    """A vertical gradient, stretched across the cell's upper part."""
    out = []
    for y in range(size):
        t = y / (size - 1)
        colour = [round(top[k] + (bottom[k] - top[k]) * t) for k in range(3)]
        out += (colour + [255]) * size
    return out


WHITE = (255, 255, 255)
EVERYWHERE = mi.rect(0.0, 0.0, 1.0, 1.0)
BANDS = {
    "exp_cell_footer_nowarning.png": ((70, 170, 70), (20, 110, 30)),
    "exp_cell_footer_warning.png": ((225, 190, 40), (175, 140, 0)),
    "exp_cell_footer_urgent.png": ((200, 60, 40), (136, 0, 0)),
    "exp_cell_footer_expired_2.png": ((240, 40, 40), (190, 0, 0)),
    "exp_cell_footer_expired.png": ((165, 165, 165), (120, 120, 120)),
}
IMAGES = {
    "clock_bg.png": [((235, 235, 240), mi.ring(0.8, 0.5, 0.3, 0.03)),
                     ((235, 235, 240), mi.lines((0.8, 0.5, 0.8, 0.3), (0.8, 0.5, 0.92, 0.58), w=0.02))],
    "expiration_add.png": [((150, 20, 20), mi.union(mi.minus(mi.rect(0.12, 0.2, 0.88, 0.88), mi.rect(0.19, 0.36, 0.81, 0.81)),
                                                   mi.rect(0.25, 0.1, 0.33, 0.26), mi.rect(0.67, 0.1, 0.75, 0.26))),
                           ((40, 140, 60), mi.circle(0.7, 0.7, 0.24)),
                           (WHITE, mi.lines((0.58, 0.7, 0.82, 0.7), (0.7, 0.58, 0.7, 0.82), w=0.04))],
    "user.png": [((90, 90, 100), mi.union(mi.circle(0.5, 0.32, 0.17),
                                          lambda x, y: y > 0.58 and math.hypot(x - 0.5, (y - 0.95) * 1.3) < 0.42))],
    "success.png": [((40, 150, 60), mi.circle(0.5, 0.5, 0.42)),
                    (WHITE, mi.lines((0.3, 0.52, 0.45, 0.67), (0.45, 0.67, 0.72, 0.36), w=0.06))],
    "error.png": [((205, 30, 30), mi.circle(0.5, 0.5, 0.42)),
                  (WHITE, mi.lines((0.34, 0.34, 0.66, 0.66), (0.66, 0.34, 0.34, 0.66), w=0.06))],
    "calendar.png": [((200, 30, 30), mi.rect(0.12, 0.16, 0.88, 0.36)),
                     ((90, 90, 100), mi.minus(mi.rect(0.12, 0.16, 0.88, 0.88), mi.rect(0.17, 0.36, 0.83, 0.83))),
                     ((90, 90, 100), mi.union(*[mi.rect(0.24 + 0.18 * i, 0.45 + 0.14 * j, 0.34 + 0.18 * i, 0.53 + 0.14 * j)
                                                for i in range(3) for j in range(3)]))],
    "checkmark_unchecked.png": [((150, 150, 155), mi.ring(0.5, 0.5, 0.36, 0.05))],
    "checkmark_checked.png": [((40, 150, 60), mi.circle(0.5, 0.5, 0.41)),
                              (WHITE, mi.lines((0.3, 0.52, 0.45, 0.67), (0.45, 0.67, 0.72, 0.36), w=0.06))],
    "exp_edit.png": [((90, 90, 100), mi.lines((0.25, 0.75, 0.72, 0.28), w=0.08)),
                     ((230, 170, 60), mi.lines((0.66, 0.34, 0.74, 0.26), w=0.08)),
                     ((90, 90, 100), mi.rect(0.15, 0.85, 0.85, 0.89))],
    "exp_delete.png": [((200, 30, 30), mi.union(mi.minus(mi.rect(0.25, 0.3, 0.75, 0.88), mi.rect(0.31, 0.3, 0.69, 0.82)),
                                                 mi.rect(0.18, 0.2, 0.82, 0.26), mi.rect(0.4, 0.13, 0.6, 0.2),
                                                 mi.rect(0.41, 0.38, 0.45, 0.75), mi.rect(0.55, 0.38, 0.59, 0.75)))],
    "Reader-Email_white.png": [(WHITE, mi.union(mi.minus(mi.rect(0.1, 0.25, 0.9, 0.75), mi.rect(0.15, 0.3, 0.85, 0.7)),
                                                 mi.lines((0.12, 0.28, 0.5, 0.55), (0.5, 0.55, 0.88, 0.28), w=0.04)))],
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, (top, bottom) in BANDS.items():
        mi.png(os.path.join(folder, name), 64, band(top, bottom))
        print(name)
    for name, layers in IMAGES.items():
        mi.png(os.path.join(folder, name), 64, layered(64, layers))
        print(name)
