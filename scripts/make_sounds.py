#!/usr/bin/env python3
"""Writes the packaged sounds: the menu music and the interface effects, as 16-bit mono WAV
files at 48 kHz in resources/Sounds (or the folder given). Everything is synthesised here from
fixed note lists and a fixed noise seed, so every run writes the same bytes. Python's standard
library only.

    scripts/make_sounds.py [--out DIR]
"""
import argparse
import array
import math
import os
import struct
import sys

RATE = 48000
TWO_PI = 2 * math.pi
TABLE_SIZE = 4096
TABLE_MASK = TABLE_SIZE - 1


# ------------------------------------------------------------------ building blocks

def note_hz(name):
    """'C4', 'F#3', 'Bb5' -> frequency (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 440.0 * 2 ** ((n + 12 * (int(rest) - 4)) / 12)


def wavetable(harmonics):
    """One cycle made of the given harmonic amplitudes, peak-normalised."""
    t = [0.0] * TABLE_SIZE
    for h, amp in enumerate(harmonics, start=1):
        if amp:
            for i in range(TABLE_SIZE):
                t[i] += amp * math.sin(TWO_PI * h * i / TABLE_SIZE)
    peak = max(abs(v) for v in t)
    return [v / peak for v in t]


class Noise:
    """A fixed-seed linear congruential generator: the same noise on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def add_tone(buf, start, seconds, hz, table, amp, attack=0.005, decay=0.0, sustain=1.0,
             release=0.05, vibrato=0.0, vib_rate=5.5, vib_delay=0.15, glide_to=None):
    """Adds one note from a wavetable with a linear attack, an exponential decay towards the
    sustain level and a linear release after `seconds`; optional delayed vibrato and glide."""
    n_on = int(seconds * RATE)
    n_rel = max(1, int(release * RATE))
    n_att = max(1, int(attack * RATE))
    first = int(start * RATE)
    decay_k = math.exp(-1.0 / (decay * RATE)) if decay > 0 else 0.0
    phase = 0.0
    inc0 = hz * TABLE_SIZE / RATE
    inc1 = (glide_to if glide_to else hz) * TABLE_SIZE / RATE
    level = 1.0  # the decaying part above sustain
    end = n_on + n_rel
    size = len(buf)
    vib_step = TWO_PI * vib_rate / RATE
    vib_start = int(vib_delay * RATE)
    release_from = None
    for i in range(end):
        j = first + i
        if j >= size:
            break
        if i < n_att:
            env = i / n_att
        else:
            env = sustain + (1.0 - sustain) * level
            level *= decay_k
        if i >= n_on:
            if release_from is None:
                release_from = env
            env = release_from * (1.0 - (i - n_on) / n_rel)
        inc = inc0 + (inc1 - inc0) * min(1.0, i / max(1, n_on))
        if vibrato and i > vib_start:
            depth = vibrato * min(1.0, (i - vib_start) / (0.2 * RATE))
            inc *= 1.0 + depth * math.sin(vib_step * (i - vib_start))
        buf[j] += amp * env * table[int(phase) & TABLE_MASK]
        phase += inc


def add_kick(buf, start, amp):
    first = int(start * RATE)
    phase = 0.0
    for i in range(int(0.28 * RATE)):
        j = first + i
        if j >= len(buf):
            break
        t = i / RATE
        hz = 48 + 110 * math.exp(-t / 0.035)
        phase += TWO_PI * hz / RATE
        env = math.exp(-t / 0.09) * min(1.0, i / 48)
        buf[j] += amp * env * math.sin(phase)


def add_snare(buf, start, amp, noise):
    first = int(start * RATE)
    low = 0.0
    phase = 0.0
    for i in range(int(0.2 * RATE)):
        j = first + i
        if j >= len(buf):
            break
        t = i / RATE
        white = noise.next()
        low += 0.35 * (white - low)
        body = math.sin(phase) * math.exp(-t / 0.04)
        phase += TWO_PI * 185 / RATE
        env = math.exp(-t / 0.055) * min(1.0, i / 24)
        buf[j] += amp * env * (0.75 * (white - 0.5 * low) + 0.5 * body)


def add_hat(buf, start, amp, noise, length=0.045):
    first = int(start * RATE)
    prev = 0.0
    for i in range(int(length * 3 * RATE)):
        j = first + i
        if j >= len(buf):
            break
        white = noise.next()
        high = white - prev  # a first difference keeps the hiss
        prev = white
        env = math.exp(-(i / RATE) / length) * min(1.0, i / 12)
        buf[j] += amp * env * high


def room(buf, passes=2, mix=0.18):
    """A small Schroeder room, run round the loop `passes` times so the tail that leaves the
    end comes back in at the start (the loop stays seamless); returns the wet signal only."""
    combs = [(1687, 0.77), (1601, 0.79), (2053, 0.75), (2251, 0.73)]
    allpasses = [(556, 0.5), (441, 0.5)]
    n = len(buf)
    wet = array.array("d", bytes(8 * n))
    for length, fb in combs:
        line = [0.0] * length
        k = 0
        damp = 0.0
        for p in range(passes):
            last = p == passes - 1
            for i in range(n):
                y = line[k]
                damp += 0.35 * (y - damp)
                line[k] = buf[i] + fb * damp
                k += 1
                if k == length:
                    k = 0
                if last:
                    wet[i] += y
    for length, g in allpasses:
        line = [0.0] * length
        k = 0
        out = array.array("d", bytes(8 * n))
        for p in range(passes):
            for i in range(n):
                d = line[k]
                x = wet[i]
                y = -g * x + d
                line[k] = x + g * y
                k += 1
                if k == length:
                    k = 0
                out[i] = y
        wet = out
    for i in range(n):
        wet[i] *= mix / len(combs)
    return wet


def write_wav(folder, name, samples, peak=None):
    """16-bit mono PCM; scaled so its largest sample is `peak` when given."""
    if peak is not None:
        top = max(abs(v) for v in samples) or 1.0
        samples = [v * peak / top for v in samples]
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    data = pcm.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    path = os.path.join(folder, name + ".wav")
    with open(path, "wb") as f:
        f.write(header + data)
    return path


# ------------------------------------------------------------------ the menu music

BPM = 92
BEAT = 60.0 / BPM
BAR = 4 * BEAT
BARS = 8

# Eight bars in C major: C, Am, F, G, C, Em, F, G7, back to C.
CHORDS = [
    ("C3", ["C4", "E4", "G4"]),
    ("A2", ["C4", "E4", "A4"]),
    ("F2", ["C4", "F4", "A4"]),
    ("G2", ["B3", "D4", "G4"]),
    ("C3", ["C4", "E4", "G4"]),
    ("E2", ["B3", "E4", "G4"]),
    ("F2", ["C4", "F4", "A4"]),
    ("G2", ["B3", "D4", "F4"]),
]

# The tune: (note, beats) per bar; the last bar leads back to the first.
MELODY = [
    [("E5", 1), ("G5", 0.5), ("C6", 0.5), ("B5", 1), ("G5", 1)],
    [("A5", 1.5), ("G5", 0.5), ("E5", 1), ("C5", 1)],
    [("F5", 1), ("A5", 0.5), ("C6", 0.5), ("D6", 1), ("C6", 1)],
    [("B5", 1.5), ("A5", 0.5), ("G5", 2)],
    [("E5", 1), ("G5", 0.5), ("C6", 0.5), ("E6", 1), ("D6", 0.5), ("C6", 0.5)],
    [("B5", 1.5), ("G5", 0.5), ("E5", 1), ("G5", 1)],
    [("A5", 1), ("C6", 0.5), ("A5", 0.5), ("G5", 1), ("F5", 0.5), ("A5", 0.5)],
    [("G5", 1.5), ("F5", 0.5), ("D5", 1), ("B4", 1)],
]

# Bass in eighths: root, rest, root, fifth, octave, rest, fifth, root.
BASS_PATTERN = [0, None, 0, 7, 12, None, 7, 0]


def transpose(hz, semitones):
    return hz * 2 ** (semitones / 12)


def menu_music():
    length = int(BARS * BAR * RATE)
    tail = int(2.0 * RATE)  # notes ringing past the end come back in at the start
    dry = array.array("d", bytes(8 * (length + tail)))
    send = array.array("d", bytes(8 * (length + tail)))  # what goes into the room
    lead = wavetable([1, 0.42, 0.24, 0.12, 0.07, 0.035])
    soft = wavetable([1, 0.18, 0.06, 0.03])
    pluck = wavetable([1, 0.55, 0.3, 0.18, 0.1, 0.05, 0.03])
    bass = wavetable([1, 0.62, 0.34, 0.18, 0.09, 0.05])
    noise = Noise(20240611)

    for bar, (root, chord) in enumerate(CHORDS):
        t0 = bar * BAR
        # Pad: the chord held through the bar, two slightly detuned voices per note.
        for name in chord:
            hz = note_hz(name)
            for detune in (0.997, 1.003):
                add_tone(send, t0, BAR - 0.05, hz * detune, soft, 0.035, attack=0.25,
                         release=0.35)
        # Arpeggio in eighths an octave up, plucked.
        arp = [chord[0], chord[1], chord[2], chord[1]] * 2
        for k, name in enumerate(arp):
            hz = note_hz(name) * 2
            accent = 1.0 if k % 2 == 0 else 0.75
            add_tone(dry, t0 + k * BEAT / 2, 0.05, hz, pluck, 0.07 * accent, attack=0.002,
                     decay=0.09, sustain=0.0, release=0.12)
            add_tone(send, t0 + k * BEAT / 2, 0.05, hz, pluck, 0.03 * accent, attack=0.002,
                     decay=0.09, sustain=0.0, release=0.12)
        # Bass.
        base = note_hz(root)
        for k, step in enumerate(BASS_PATTERN):
            if step is None:
                continue
            add_tone(dry, t0 + k * BEAT / 2, BEAT / 2 - 0.04, transpose(base, step), bass, 0.2,
                     attack=0.004, decay=0.12, sustain=0.55, release=0.04)
        # Drums: kick on 1 and 3 (and the "and" of 3), snare on 2 and 4, hats in eighths.
        for beat in (0, 2, 2.5):
            add_kick(dry, t0 + beat * BEAT, 0.42 if beat != 2.5 else 0.25)
        for beat in (1, 3):
            add_snare(dry, t0 + beat * BEAT, 0.16, noise)
            add_snare(send, t0 + beat * BEAT, 0.05, noise)
        for k in range(8):
            add_hat(dry, t0 + k * BEAT / 2, 0.05 if k % 2 else 0.035, noise,
                    length=0.09 if (bar % 4 == 3 and k == 7) else 0.035)
        if bar == BARS - 1:  # a small fill into the loop
            for k in (13, 14, 15):
                add_snare(dry, t0 + k * BEAT / 4, 0.06 + 0.03 * (k - 13), noise)

        # The tune.
        t = t0
        for name, beats in MELODY[bar]:
            seconds = beats * BEAT
            hz = note_hz(name)
            add_tone(dry, t, seconds - 0.03, hz, lead, 0.15, attack=0.012, decay=0.25,
                     sustain=0.7, release=0.08, vibrato=0.004)
            # An echo a dotted eighth later, into the room.
            add_tone(send, t + 0.75 * BEAT, seconds - 0.03, hz, lead, 0.06, attack=0.012,
                     decay=0.25, sustain=0.7, release=0.08, vibrato=0.004)
            t += seconds

    # Fold the ringing past the end back onto the start.
    for buf in (dry, send):
        for i in range(tail):
            buf[i] += buf[length + i]
    dry = dry[:length]
    send = send[:length]
    wet = room(send)
    mix = [dry[i] + send[i] * 0.6 + wet[i] for i in range(length)]
    # Gentle saturation glues the parts together and keeps the peaks round.
    return [math.tanh(1.4 * v) / math.tanh(1.4) for v in mix]


# ------------------------------------------------------------------ the effects

def effect(seconds, build):
    buf = array.array("d", bytes(8 * int(seconds * RATE)))
    build(buf)
    return list(buf)


def effects():
    pluck = wavetable([1, 0.5, 0.28, 0.16, 0.09, 0.05])
    bell = wavetable([1, 0, 0.35, 0, 0.18, 0, 0.08])
    noise = Noise(77)
    out = {}

    def blip(notes, step, amp, table=pluck, length=0.06):
        def build(buf):
            for k, name in enumerate(notes):
                add_tone(buf, k * step, length, note_hz(name), table, amp, attack=0.002,
                         decay=0.05, sustain=0.25, release=0.03)
        return build

    out["sfx_select"] = effect(0.12, blip(["E6", "B6"], 0.035, 0.5))
    out["sfx_cancel"] = effect(0.14, blip(["A5", "E5"], 0.05, 0.5))
    out["sfx_open"] = effect(0.18, blip(["C5", "E5", "G5", "C6"], 0.03, 0.42, bell, 0.07))
    out["sfx_close"] = effect(0.18, blip(["C6", "G5", "E5", "C5"], 0.03, 0.42, bell, 0.07))

    def pop(buf):
        phase = 0.0
        for i in range(len(buf)):
            t = i / RATE
            hz = 380 + 1500 * (1 - math.exp(-t / 0.018))
            phase += TWO_PI * hz / RATE
            env = math.exp(-t / 0.02) * min(1.0, i / 30)
            buf[i] += 0.6 * env * math.sin(phase)

    out["sfx_pop"] = effect(0.08, pop)

    def rewind(buf):
        # A tape spun back: a falling glide with a fast warble over a whoosh.
        phase = 0.0
        low = 0.0
        n = len(buf)
        for i in range(n):
            t = i / RATE
            x = i / n
            hz = 1600 * (0.18 ** x)
            hz *= 1 + 0.06 * math.sin(TWO_PI * 28 * t)
            phase += TWO_PI * hz / RATE
            env = min(1.0, i / 240) * (1 - x) ** 1.5
            tone = 0.6 * math.sin(phase) + 0.25 * math.sin(2 * phase)
            low += 0.08 * (noise.next() - low)
            buf[i] += 0.45 * env * (tone + 1.2 * low)

    out["sfx_rewind"] = effect(0.4, rewind)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "Sounds"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, samples in effects().items():
        print(write_wav(args.out, name, samples, peak=0.5))
    print(write_wav(args.out, "music_menu", menu_music(), peak=0.6))


if __name__ == "__main__":
    main()
