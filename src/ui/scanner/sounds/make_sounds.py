#!/usr/bin/env python3
"""Makes the scanner's sounds as 16-bit mono WAV files: "Click" (the shutter) and "sonar" (the
radar sweep's ping).

Usage: make_sounds.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(path, samples):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def click():
    # Two short bursts of decaying noise, as a mechanical shutter.
    rng = random.Random(7)
    out = []
    for n in range(int(0.09 * RATE)):
        t = n / RATE
        env = math.exp(-t * 180) + (0.6 * math.exp(-(t - 0.045) * 220) if t >= 0.045 else 0)
        out.append(env * (rng.random() * 2 - 1) * 0.8)
    return out


def sonar():
    # A ping: a 1.2 kHz tone with a quick attack and a long decay.
    out = []
    for n in range(int(0.9 * RATE)):
        t = n / RATE
        env = min(1.0, t / 0.005) * math.exp(-t * 5)
        out.append(0.6 * env * math.sin(2 * math.pi * 1200 * t))
    return out


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(folder, "Click.wav"), click())
    write(os.path.join(folder, "sonar.wav"), sonar())
    print("Click.wav\nsonar.wav")
