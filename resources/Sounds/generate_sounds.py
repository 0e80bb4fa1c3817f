#!/usr/bin/env python3
"""Writes the interface sounds and the menu music of this folder: small 8-bit mono WAV clips
made of plain tones, so that they stay a few kilobytes each. Run from anywhere:
    python3 resources/Sounds/generate_sounds.py
"""
import math
import os
import struct
import wave

RATE = 11025
HERE = os.path.dirname(os.path.abspath(__file__))


def tone(freqs, seconds, volume=0.45, rate=RATE):
    """A run of notes (one frequency each, shared length) with a short fade at both ends."""
    out = []
    per = int(seconds * rate / len(freqs))
    fade = max(1, int(0.004 * rate))
    for f in freqs:
        for i in range(per):
            env = min(1.0, i / fade, (per - 1 - i) / fade)
            out.append(volume * env * math.sin(2 * math.pi * f * i / rate))
    return out


def write(name, samples, rate=RATE):
    path = os.path.join(HERE, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)  # 8-bit unsigned
        w.setframerate(rate)
        w.writeframes(bytes(max(0, min(255, int(128 + 127 * s))) for s in samples))


def main():
    write("sfx_select", tone([880, 1320], 0.08))
    write("sfx_cancel", tone([660, 440], 0.08))
    write("sfx_open", tone([523, 784], 0.10))
    write("sfx_close", tone([784, 523], 0.10))
    write("sfx_pop", tone([1046], 0.05))
    # The rewind: a quick run down the scale.
    write("sfx_rewind", tone([1046, 880, 740, 587, 440], 0.30))
    # Menu music: a short loop of a simple phrase at a lower rate.
    phrase = [262, 330, 392, 330, 294, 349, 440, 349]
    write("music_menu", tone(phrase, 1.6, volume=0.3, rate=8000), rate=8000)


if __name__ == "__main__":
    main()
