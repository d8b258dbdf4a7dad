#!/usr/bin/env python3
"""Draws the images of the profile screens (flat shapes, PNG).

Usage: make_images.py [OUTPUT_FOLDER]   (default: the folder of this script)
Uses the drawing helpers of tools/make_icons.py and src/ui/common/images/make_images.py.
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
layered = common.layered

WHITE = (255, 255, 255)
DARK_RED = (128, 0, 0)
GREY = (90, 90, 90)


def person(colour):
    return [(colour, mi.union(mi.circle(0.5, 0.32, 0.17), mi.minus(mi.circle(0.5, 0.95, 0.38), mi.rect(0, 0.95, 1, 1))))]


def car(body, y=0.0):
    return [(body, mi.union(mi.rect(0.08, 0.45 + y, 0.92, 0.7 + y), mi.rect(0.25, 0.28 + y, 0.72, 0.47 + y))),
            ((200, 230, 250), mi.union(mi.rect(0.3, 0.32 + y, 0.47, 0.45 + y), mi.rect(0.51, 0.32 + y, 0.67, 0.45 + y))),
            ((40, 40, 40), mi.union(mi.circle(0.28, 0.72 + y, 0.1), mi.circle(0.72, 0.72 + y, 0.1))),
            ((170, 170, 170), mi.union(mi.circle(0.28, 0.72 + y, 0.04), mi.circle(0.72, 0.72 + y, 0.04)))]


def moto(body):
    return [((40, 40, 40), mi.union(mi.ring(0.22, 0.68, 0.14, 0.05), mi.ring(0.78, 0.68, 0.14, 0.05))),
            (body, mi.union(mi.lines((0.22, 0.68, 0.42, 0.45), (0.42, 0.45, 0.65, 0.45), (0.65, 0.45, 0.78, 0.68),
                                     (0.6, 0.3, 0.7, 0.45), w=0.06), mi.rect(0.38, 0.4, 0.62, 0.52)))]


def truck(body):
    return [(body, mi.rect(0.05, 0.3, 0.68, 0.68)), ((60, 60, 60), mi.rect(0.68, 0.42, 0.95, 0.68)),
            ((200, 230, 250), mi.rect(0.74, 0.46, 0.88, 0.56)),
            ((40, 40, 40), mi.union(mi.circle(0.22, 0.72, 0.09), mi.circle(0.5, 0.72, 0.09), mi.circle(0.8, 0.72, 0.09)))]


def spanner(colour):
    return [(colour, mi.union(mi.ring(0.3, 0.3, 0.16, 0.08), mi.lines((0.4, 0.4, 0.85, 0.85), w=0.1)))]


CAR_COLOURS = [(200, 30, 30), (30, 90, 170), (40, 140, 60), (230, 160, 20), (90, 90, 90), (120, 60, 160), (20, 150, 150)]
TWO_COLOURS = [(200, 30, 30), (30, 90, 170), (40, 140, 60)]

IMAGES = {
    "user.png": person((60, 90, 140)),
    "add-user.png": person((60, 90, 140)) + [((40, 140, 60), mi.circle(0.78, 0.75, 0.2)),
                                             (WHITE, mi.lines((0.78, 0.64, 0.78, 0.86), (0.67, 0.75, 0.89, 0.75), w=0.05))],
    "register-user.png": person((60, 90, 140)) + [((230, 160, 20), mi.circle(0.78, 0.75, 0.2)),
                                                  (WHITE, mi.lines((0.7, 0.75, 0.76, 0.82), (0.76, 0.82, 0.87, 0.67), w=0.05))],
    "license_big.png": [((230, 230, 240), mi.rect(0.04, 0.2, 0.96, 0.8)), ((30, 90, 170), mi.rect(0.04, 0.2, 0.96, 0.32)),
                        ((140, 140, 150), mi.rect(0.1, 0.38, 0.36, 0.72)),
                        ((150, 150, 160), mi.lines((0.44, 0.45, 0.88, 0.45), (0.44, 0.57, 0.88, 0.57), (0.44, 0.69, 0.75, 0.69), w=0.03)),
                        (WHITE, common.word("P", 0.08, 0.22, 0.09))],
    "vehicle_small.png": car((200, 30, 30)),
    "motor_small.png": spanner(GREY),
    "motor.png": spanner((60, 90, 140)),
    "tachimetro_small.png": [((40, 40, 40), mi.ring(0.5, 0.55, 0.38, 0.07)),
                             ((200, 30, 30), mi.lines((0.5, 0.55, 0.75, 0.3), w=0.06)), ((40, 40, 40), mi.circle(0.5, 0.55, 0.07))],
    "bollo.png": [((40, 140, 60), mi.circle(0.5, 0.5, 0.44)), (WHITE, mi.circle(0.5, 0.5, 0.34)),
                  ((40, 140, 60), common.word("E", 0.42, 0.36, 0.3))],
    "tasks_primaryIcon.png": [((230, 160, 20), mi.rect(0.18, 0.1, 0.82, 0.9)),
                              (WHITE, mi.lines((0.3, 0.3, 0.7, 0.3), (0.3, 0.5, 0.7, 0.5), (0.3, 0.7, 0.6, 0.7), w=0.04))],
    "Reader-Email_white.png": [(WHITE, mi.union(mi.minus(mi.rect(0.1, 0.25, 0.9, 0.75), mi.rect(0.15, 0.3, 0.85, 0.7)),
                                                 mi.lines((0.12, 0.28, 0.5, 0.55), (0.5, 0.55, 0.88, 0.28), w=0.05)))],
}
for n, colour in enumerate(CAR_COLOURS):
    IMAGES["vehicle_%d.png" % (n + 1)] = car(colour)
for n, colour in enumerate(TWO_COLOURS):
    IMAGES["moto_%d.png" % (n + 1)] = moto(colour)
    IMAGES["truck_%d.png" % (n + 1)] = truck(colour)

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    for name, layers in IMAGES.items():
        size = 128 if name == "license_big.png" else 64
        mi.png(os.path.join(folder, name), size, layered(size, layers))
        print(name)
