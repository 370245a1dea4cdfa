#!/usr/bin/env python3
"""Synthesises the game's sound bank into assets/sounds/.

Every clip is made here from noise, envelopes, filters, sweeps and partials; nothing is recorded.
The output is the same bytes on every run: the noise comes from our own generator, seeded per clip.

    python3 tools/make_sounds.py              write the bank
    python3 tools/make_sounds.py --check      exit 1 if a file differs from what this makes
"""

import array
import math
import os
import sys
import wave

# ---- Parameters ---------------------------------------------------------------------------
RATE = 24000            # samples a second; every clip length below is a whole number of samples
PEAK = 0.89             # loudest sample of a clip, as a share of full scale
LOOP_FADE = 0.25        # seconds of a loop's end folded onto its start, so it repeats unheard
EDGE_FADE = 0.004       # seconds faded at a one-shot's ends against clicks
SEED = 1729             # the bank's noise seed; each clip adds its own number
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
MAX_BANK_BYTES = 5_000_000

TAU = 2 * math.pi


# ---- Building blocks ----------------------------------------------------------------------
class Noise:
    """A small linear congruential generator: the same numbers on every machine and Python."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0

    def samples(self, n):
        return [self.next() for _ in range(n)]


def count(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * count(seconds)


def env(n, attack, decay, hold=0.0):
    """Linear attack, a hold, then an exponential decay with time constant `decay` (seconds)."""
    a, h = count(attack), count(hold)
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        elif i < a + h:
            out.append(1.0)
        else:
            out.append(math.exp(-(i - a - h) / (decay * RATE)))
    return out


def adsr(n, attack, release):
    """Up over `attack`, flat, down over the last `release` seconds."""
    a, r = max(1, count(attack)), max(1, count(release))
    return [min(1.0, i / a, (n - 1 - i) / r) for i in range(n)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, g):
    return [x * g for x in a]


def mix(*parts):
    """Sums (signal, gain, start seconds) parts into one signal as long as the longest."""
    n = max(count(start) + len(sig) for sig, _, start in parts)
    out = [0.0] * n
    for sig, gain, start in parts:
        o = count(start)
        for i, x in enumerate(sig):
            out[o + i] += x * gain
    return out


def fit(sig, seconds):
    n = count(seconds)
    return (sig + [0.0] * n)[:n]


def osc(freq, n, shape="sine", phase=0.0):
    """An oscillator; `freq` is a number or a function of time in seconds (a sweep)."""
    out = []
    p = phase
    f = freq if callable(freq) else (lambda t, v=freq: v)
    for i in range(n):
        x = p - math.floor(p)
        if shape == "sine":
            out.append(math.sin(TAU * x))
        elif shape == "saw":
            out.append(2 * x - 1)
        elif shape == "square":
            out.append(1.0 if x < 0.5 else -1.0)
        else:  # triangle
            out.append(4 * abs(x - 0.5) - 1)
        p += f(i / RATE) / RATE
    return out


def partials(base, ratios, n, decays=None, noise=None):
    """Layered sine partials (an inharmonic body such as metal or glass), each with its decay."""
    out = [0.0] * n
    for k, r in enumerate(ratios):
        f = base * r
        if f >= RATE / 2:
            continue
        d = decays[k] if decays else 0.5 / (1 + k)
        ph = noise.next() if noise else 0.0
        g = 1.0 / (1 + k)
        for i in range(n):
            out[i] += g * math.sin(TAU * (f * i / RATE + ph)) * math.exp(-i / (d * RATE))
    return out


class Biquad:
    """The usual second-order filters (lowpass, highpass, bandpass) from the audio cookbook."""

    def __init__(self, kind, freq, q=0.707):
        self.kind, self.q = kind, q
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.tune(freq)

    def tune(self, freq):
        w = TAU * min(freq, RATE * 0.45) / RATE
        alpha = math.sin(w) / (2 * self.q)
        c = math.cos(w)
        if self.kind == "low":
            b0, b1, b2 = (1 - c) / 2, 1 - c, (1 - c) / 2
        elif self.kind == "high":
            b0, b1, b2 = (1 + c) / 2, -(1 + c), (1 + c) / 2
        else:
            b0, b1, b2 = alpha, 0.0, -alpha
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * c / a0, (1 - alpha) / a0

    def run(self, sig, sweep=None):
        """Filters `sig`; `sweep` (a function of time) retunes the filter every 32 samples."""
        out = []
        b0, b1, b2, a1, a2 = self.b0, self.b1, self.b2, self.a1, self.a2
        x1, x2, y1, y2 = self.x1, self.x2, self.y1, self.y2
        for i, x in enumerate(sig):
            if sweep and i % 32 == 0:
                self.tune(sweep(i / RATE))
                b0, b1, b2, a1, a2 = self.b0, self.b1, self.b2, self.a1, self.a2
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
        self.x1, self.x2, self.y1, self.y2 = x1, x2, y1, y2
        return out


def low(sig, f, q=0.707, sweep=None):
    return Biquad("low", f, q).run(sig, sweep)


def high(sig, f, q=0.707):
    return Biquad("high", f, q).run(sig)


def band(sig, f, q=2.0, sweep=None):
    return Biquad("band", f, q).run(sig, sweep)


def lin(a, b, seconds):
    """A straight sweep from a to b over `seconds`, then held."""
    return lambda t: a + (b - a) * min(1.0, t / seconds)


def expo(a, b, seconds):
    return lambda t: a * (b / a) ** min(1.0, t / seconds)


def echo(sig, delay, feedback, repeats):
    out = list(sig) + [0.0] * (count(delay) * repeats)
    d = count(delay)
    for i in range(d, len(out)):
        out[i] += out[i - d] * feedback
    return out


# ---- Voices and instruments ---------------------------------------------------------------
def voice(n, pitch, formants, noise, breath=0.15, vibrato=0.0):
    """A throat: a buzzing source through formant filters (the vowel), plus breath noise."""
    src = osc(lambda t: pitch(t) * (1 + vibrato * math.sin(TAU * 5.5 * t)), n, "saw")
    src = [s + breath * noise.next() for s in src]
    out = [0.0] * n
    for f, q, g in formants:
        for i, y in enumerate(band(src, f, q)):
            out[i] += g * y
    return out


def hit(n, body_hz, body_drop, tau, slap, slap_tau, noise):
    """A blow on a body: a falling low sine (the thud) under a short filtered noise slap."""
    thud = mul(osc(expo(body_hz, body_hz * body_drop, tau * 3), n), env(n, 0.002, tau))
    burst = mul(low(noise.samples(n), slap), env(n, 0.001, slap_tau))
    return mix((thud, 1.0, 0), (burst, 0.8, 0))


def note_freq(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def bell(f, seconds, noise):
    n = count(seconds)
    return partials(f, [1, 2.0, 3.0, 4.2, 5.4], n, [seconds * 0.5, seconds * 0.3, 0.2, 0.12, 0.08], noise)


def pluck(f, seconds, bright=3000):
    n = count(seconds)
    s = [a + 0.5 * b for a, b in zip(osc(f, n, "saw"), osc(f * 2.003, n, "saw"))]
    return mul(low(s, bright, sweep=expo(bright, 300, seconds)), env(n, 0.004, seconds / 3))


def kick_drum(noise):
    n = count(0.3)
    return mix((mul(osc(expo(150, 45, 0.08), n), env(n, 0.001, 0.08)), 1.0, 0),
               (mul(high(noise.samples(n), 3000), env(n, 0.0005, 0.004)), 0.3, 0))


def hat(noise, tau=0.02):
    n = count(0.08)
    return mul(high(noise.samples(n), 7000), env(n, 0.0005, tau))


def snare(noise):
    n = count(0.25)
    return mix((mul(band(noise.samples(n), 1800, 0.8), env(n, 0.001, 0.06)), 1.0, 0),
               (mul(osc(expo(220, 160, 0.05), n, "triangle"), env(n, 0.001, 0.04)), 0.6, 0))


def song(seconds, bpm, bass, chords, noise, drums=True, lead=None):
    """A loop: a bass line, chord stabs, a lead and drums on a grid of eighth notes."""
    eighth = 30.0 / bpm
    steps = int(round(seconds / eighth))
    parts = []
    for s in range(steps):
        t = s * eighth
        b = bass[s % len(bass)]
        if b is not None:
            parts.append((pluck(note_freq(b), eighth * 1.6, 900), 0.5, t))
        if s % 4 == 0:
            for c in chords[(s // 8) % len(chords)]:
                n = count(eighth * 3.5)
                pad = mul(low(osc(note_freq(c), n, "saw"), 1800), adsr(n, 0.03, 0.15))
                parts.append((pad, 0.12, t))
        if lead:
            m = lead[s % len(lead)]
            if m is not None:
                parts.append((bell(note_freq(m), eighth * 2, noise), 0.22, t))
        if drums:
            if s % 4 == 0:
                parts.append((kick_drum(noise), 0.8, t))
            if s % 4 == 2:
                parts.append((snare(noise), 0.4, t))
            parts.append((hat(noise, 0.03 if s % 2 else 0.012), 0.15, t))
    return parts


# ---- The clips ----------------------------------------------------------------------------
# Each builder takes its noise generator and returns samples in any range; `make` then sets the
# peak, fades the edges and, for loops, folds the end onto the start.

def punch(weight):
    def build(rng):
        n = count(0.2 + 0.1 * weight)
        return hit(n, 150 - 30 * weight, 0.45, 0.04 + 0.02 * weight, 2500 - 500 * weight, 0.012 + 0.006 * weight, rng)
    return build


def kick(weight):
    def build(rng):
        n = count(0.35 + 0.1 * weight)
        w = count(0.12)
        whoosh = mul(band(rng.samples(w), 600, 1.5, sweep=expo(400, 1600, 0.12)), env(w, 0.1, 0.02))
        body = hit(n - count(0.1), 90 - 25 * weight, 0.5, 0.07 + 0.03 * weight, 1600 - 400 * weight, 0.02 + 0.01 * weight, rng)
        return mix((whoosh, 0.3, 0), (body, 1.0, 0.1))
    return build


def grunt(pitch, vowel):
    def build(rng):
        n = count(0.28)
        v = voice(n, expo(pitch, pitch * 0.7, 0.25), vowel, rng, breath=0.3)
        return mul(v, env(n, 0.02, 0.08, 0.05))
    return build


UH = [(600, 5, 1.0), (1100, 6, 0.6), (2400, 8, 0.2)]
AH = [(800, 5, 1.0), (1250, 6, 0.7), (2600, 8, 0.25)]
EH = [(550, 5, 1.0), (1800, 6, 0.6), (2600, 8, 0.3)]
AA = [(950, 4, 1.0), (1500, 5, 0.8), (3000, 7, 0.4)]


def hurt(pitch, vowel, seconds):
    def build(rng):
        n = count(seconds)
        v = voice(n, lambda t: pitch * (1.15 - 0.4 * t / seconds), vowel, rng, breath=0.25, vibrato=0.02)
        return mul(v, env(n, 0.015, seconds / 4, seconds / 5))
    return build


def scream(pitch, seconds):
    def build(rng):
        n = count(seconds)
        v = voice(n, lambda t: pitch * (1 + 0.25 * math.sin(math.pi * t / seconds)), AA, rng, breath=0.4, vibrato=0.04)
        return mul(v, adsr(n, 0.05, seconds * 0.4))
    return build


def crowd_screams(rng):
    parts = []
    for k in range(7):
        start = (k * 0.53) % 3.4
        p = 420 + 70 * ((k * 3) % 5)
        parts.append((scream(p, 0.6 + 0.1 * (k % 3))(rng), 0.35, start))
    murmur = low(rng.samples(count(4.0)), 700)
    return mix((murmur, 0.4, 0), *parts)


def body_fall(rng):
    n = count(0.6)
    return mix((hit(n, 70, 0.6, 0.08, 900, 0.05, rng), 1.0, 0),
               (hit(count(0.3), 90, 0.6, 0.05, 1200, 0.03, rng), 0.5, 0.14),
               (mul(band(rng.samples(n), 2500, 1.0), env(n, 0.01, 0.1)), 0.15, 0.05))


def footstep(rng):
    n = count(0.2)
    return mix((hit(n, 110, 0.6, 0.02, 3500, 0.008, rng), 0.7, 0),
               (mul(band(rng.samples(n), 4000, 1.2), env(n, 0.002, 0.03)), 0.4, 0.01))


def gunshot(crack_hz, boom_hz, tail, seconds):
    def build(rng):
        n = count(seconds)
        crack = mul(high(rng.samples(n), crack_hz), env(n, 0.0003, 0.008))
        boom = mul(osc(expo(boom_hz, boom_hz * 0.5, 0.1), n), env(n, 0.001, 0.04))
        body = mul(low(rng.samples(n), 2500, sweep=expo(5000, 400, seconds)), env(n, 0.001, tail))
        return mix((crack, 1.0, 0), (boom, 0.8, 0), (body, 0.9, 0))
    return build


def taser(rng):
    n = count(0.6)
    buzz = osc(lambda t: 90 + 8 * math.sin(TAU * 11 * t), n, "square")
    sparks = [1.0 if rng.next() > 0.93 else 0.0 for _ in range(n)]
    crackle = mul(high(rng.samples(n), 3000), low(sparks, 400))
    return mul(mix((high(buzz, 300), 0.5, 0), (crackle, 3.0, 0)), adsr(n, 0.005, 0.05))


def bottle_break(rng):
    n = count(0.5)
    smash = mul(high(rng.samples(n), 2000), env(n, 0.0005, 0.03))
    parts = [(smash, 1.0, 0)]
    for k in range(6):
        f = 2200 + 900 * k + 300 * rng.next()
        parts.append((partials(f, [1, 1.62, 2.47], count(0.3), [0.06, 0.04, 0.03], rng), 0.25, 0.01 + 0.05 * k + 0.02 * abs(rng.next())))
    return fit(mix(*parts), 0.5)


def engine_loop(fire_hz, seconds, rumble):
    # A period that divides the loop: the loop joins with no seam in the tone.
    def build(rng):
        n = count(seconds + LOOP_FADE)
        f = round(fire_hz * seconds) / seconds
        tone = [0.0] * n
        for k, g in enumerate([1.0, 0.7, 0.5, 0.3, 0.25, 0.15]):
            for i, x in enumerate(osc(f * (k + 1), n, "saw" if k == 0 else "sine")):
                tone[i] += g * x
        throb = [0.75 + 0.25 * math.sin(TAU * f / 2 * i / RATE) for i in range(n)]
        return mix((low(mul(tone, throb), 1200), 1.0, 0), (low(rng.samples(n), rumble), 0.6, 0))
    return build


def plane_loop(rng):
    n = count(3.0 + LOOP_FADE)
    drone = low(osc(96, n, "saw"), 1500)
    blades = [0.6 + 0.4 * math.sin(TAU * 24 * i / RATE) ** 2 for i in range(n)]
    wind = band(rng.samples(n), 900, 0.7)
    return mix((mul(drone, blades), 1.0, 0), (wind, 0.5, 0))


def hovercraft_loop(rng):
    n = count(2.0 + LOOP_FADE)
    fan = band(rng.samples(n), 500, 0.9)
    chop = [0.5 + 0.5 * math.sin(TAU * 12 * i / RATE) ** 2 for i in range(n)]
    motor = low(osc(55, n, "saw"), 500)
    return mix((mul(fan, chop), 1.2, 0), (motor, 0.6, 0), (osc(110, n), 0.2, 0))


def horn(rng):
    n = count(1.2)
    tone = mix((osc(392, n, "square"), 0.5, 0), (osc(494, n, "square"), 0.5, 0), (osc(396, n, "saw"), 0.3, 0))
    return mul(low(tone, 2000, 1.2), adsr(n, 0.02, 0.08))


def siren(seconds, lo, hi, distant=False):
    def build(rng):
        n = count(seconds + LOOP_FADE)
        cycle = 1.5 if not distant else seconds / 2
        wail = osc(lambda t: lo + (hi - lo) * (0.5 - 0.5 * math.cos(TAU * t / cycle)), n, "triangle")
        wail = [x + 0.3 * y for x, y in zip(wail, osc(lambda t: 2 * (lo + (hi - lo) * (0.5 - 0.5 * math.cos(TAU * t / cycle))), n))]
        if distant:
            return mix((low(wail, 1500), 0.6, 0), (low(rng.samples(n), 300), 0.5, 0))
        return wail
    return build


def alarm(rng):
    n = count(2.0 + LOOP_FADE)
    ring = osc(lambda t: 900 if int(t * 8) % 2 == 0 else 720, n, "square")
    return mix((low(ring, 3000), 1.0, 0), (partials(1800, [1, 2.4, 3.9], n, [2, 2, 2]), 0.2, 0))


def tyres(rng):
    n = count(1.0)
    squeal = band(rng.samples(n), 1900, 12, sweep=lambda t: 1900 + 150 * math.sin(TAU * 3 * t))
    tone = osc(lambda t: 1850 + 60 * math.sin(TAU * 7 * t), n)
    return mul(mix((squeal, 2.0, 0), (tone, 0.2, 0)), adsr(n, 0.05, 0.3))


def crash(rng):
    n = count(1.2)
    impact = mul(low(rng.samples(n), 6000, sweep=expo(6000, 500, 0.6)), env(n, 0.001, 0.15))
    metal = partials(180, [1, 2.76, 5.4, 8.93, 13.3], n, [0.5, 0.35, 0.25, 0.15, 0.1], rng)
    glass = bottle_break(rng)
    return fit(mix((impact, 1.0, 0), (metal, 0.5, 0), (hit(count(0.5), 60, 0.5, 0.1, 800, 0.05, rng), 0.9, 0),
                   (glass, 0.4, 0.08)), 1.2)


def explosion(rng):
    n = count(2.5)
    blast = mul(low(rng.samples(n), 4000, 0.9, sweep=expo(4000, 120, 1.5)), env(n, 0.002, 0.6))
    sub = mul(osc(expo(60, 28, 1.0), n), env(n, 0.005, 0.5))
    debris = mul(band(rng.samples(n), 3000, 1.0), [0.4 if rng.next() > 0.995 else 0.0 for _ in range(n)])
    return mix((blast, 1.0, 0), (sub, 0.9, 0), (low(debris, 2000), 4.0, 0.3))


def splash(rng):
    n = count(1.2)
    wash = mul(band(rng.samples(n), 800, 0.8, sweep=lambda t: 600 + 2500 * math.exp(-t * 4)), env(n, 0.01, 0.3))
    parts = [(wash, 1.0, 0)]
    for k in range(10):
        b = count(0.05)
        f0 = 500 + 600 * abs(rng.next())
        parts.append((mul(osc(expo(f0, f0 * 2.2, 0.05), b), env(b, 0.002, 0.015)), 0.3, 0.1 + 0.08 * k + 0.03 * rng.next()))
    return fit(mix(*parts), 1.2)


def laser_hum(rng):
    n = count(2.0 + LOOP_FADE)
    hum = partials(100, [1, 2, 3, 5, 7], n, [1e9] * 5)
    buzz = mul(high(rng.samples(n), 5000), [0.5 + 0.5 * math.sin(TAU * 100 * i / RATE) for i in range(n)])
    return mix((hum, 1.0, 0), (buzz, 0.08, 0))


def hacking_beeps(rng):
    tones = [1320, 1760, 990, 1480, 2090, 1170, 1568, 880]
    parts = []
    for k in range(16):
        b = count(0.06)
        parts.append((mul(osc(tones[(k * 5) % 8], b, "square"), adsr(b, 0.003, 0.02)), 0.3, k * 0.125))
    return mix(*parts)


def hacked(rng):
    return fit(mix((bell(note_freq(3), 0.8, rng), 0.6, 0), (bell(note_freq(7), 0.8, rng), 0.6, 0.15),
                   (bell(note_freq(10), 1.2, rng), 0.6, 0.3), (bell(note_freq(15), 1.2, rng), 0.4, 0.3)), 1.5)


def click(freq, seconds):
    def build(rng):
        n = count(seconds)
        return mix((mul(band(rng.samples(n), freq, 1.5), env(n, 0.0005, 0.004)), 1.0, 0),
                   (mul(osc(freq * 0.6, n), env(n, 0.0005, 0.01)), 0.5, 0))
    return build


def tick(rng):
    n = count(0.1)
    wood = partials(1100, [1, 2.3, 4.1], n, [0.02, 0.01, 0.006], rng)
    return mix((wood, 1.0, 0), (mul(high(rng.samples(n), 3000), env(n, 0.0003, 0.002)), 0.4, 0))


def jingle(rng):
    notes = [3, 7, 10, 15]
    parts = [(bell(note_freq(m), 0.9, rng), 0.5, 0.14 * k) for k, m in enumerate(notes)]
    parts += [(pluck(note_freq(m - 12), 1.6, 2500), 0.25, 0.56) for m in (3, 7, 10)]
    return fit(mix(*parts), 2.5)


def sting(rng):
    parts = []
    for k, m in enumerate([0, -1, -2, -6]):
        n = count(0.9 if k == 3 else 0.3)
        tone = mix((osc(note_freq(m - 12), n, "saw"), 0.5, 0), (osc(note_freq(m - 12) * 1.01, n, "saw"), 0.5, 0))
        parts.append((mul(low(tone, 1200), adsr(n, 0.01, 0.2)), 0.7, 0.28 * k))
    parts.append((kick_drum(rng), 0.5, 0.84))
    return fit(mix(*parts), 2.0)


def music_menu(rng):
    bass = [-24, None, -24, -17, -19, None, -19, -14]
    lead = [12, None, 7, None, 10, 12, None, 15, None, 14, 12, None, 10, None, 7, None]
    chords = [[0, 4, 7], [5, 9, 12], [7, 11, 14], [5, 9, 12]]
    return mix(*song(8.0, 120, bass, chords, rng, lead=lead))


def music_level(rng):
    bass = [-26, -26, -14, -26, -23, -23, -11, -21]
    chords = [[-2, 1, 5], [-4, -1, 3], [-6, -2, 1], [-4, -1, 3]]
    lead = [10, None, 13, 10, None, 8, 6, None]
    return mix(*song(6.0, 140, bass, chords, rng, lead=lead))


def traffic(rng):
    n = count(4.0 + LOOP_FADE)
    rumble = low(rng.samples(n), 250)
    hiss = band(rng.samples(n), 1200, 0.6)
    car = mul(engine_loop(30, 4.0, 300)(rng), [math.exp(-((i / RATE - 2.0) / 0.7) ** 2) for i in range(n)])
    return mix((rumble, 1.5, 0), (hiss, 0.2, 0), (car, 0.2, 0))


def campus(rng):
    n = count(4.0)
    wind = low(rng.samples(n), 400, sweep=lambda t: 300 + 150 * math.sin(TAU * t / 4.0))
    parts = [(wind, 1.0, 0)]
    for k in range(6):
        b = count(0.12)
        f = 2800 + 900 * abs(rng.next())
        chirp = mul(osc(lambda t, f=f: f + 1500 * math.sin(TAU * 14 * t), b), adsr(b, 0.01, 0.05))
        parts.append((chirp, 0.12, 0.3 + 0.6 * k + 0.1 * rng.next()))
    return mix(*parts)


def metal_hit(base, seconds):
    def build(rng):
        n = count(seconds)
        ring = partials(base, [1, 2.76, 5.4, 8.93], n, [seconds / 3, seconds / 4, seconds / 6, seconds / 9], rng)
        clang = mul(high(rng.samples(n), 1500), env(n, 0.0005, 0.01))
        return mix((ring, 1.0, 0), (clang, 0.8, 0), (hit(count(0.2), 90, 0.5, 0.03, 1200, 0.02, rng), 0.6, 0))
    return build


def laugh(rng):
    parts = []
    for k in range(7):
        n = count(0.18)
        p = 170 - 10 * k
        ha = voice(n, expo(p * 1.1, p * 0.9, 0.18), AH, rng, breath=0.6)
        parts.append((mul(ha, env(n, 0.015, 0.05, 0.04)), 1.0 - 0.08 * k, 0.05 + 0.25 * k))
    return fit(mix(*parts), 2.0)


def shutter_motor(rng):
    n = count(1.5)
    whine = low(osc(lambda t: 140 + 20 * t, n, "saw"), 900)
    rattle = mul(band(rng.samples(n), 2200, 1.0), [1.0 if (i * 22 // RATE) % 2 == 0 else 0.2 for i in range(n)])
    return mul(mix((whine, 0.8, 0), (rattle, 0.5, 0)), adsr(n, 0.08, 0.15))


# name, seconds, loop, builder; a loop is "fade" (a continuous sound made LOOP_FADE longer, its end
# cross-faded onto its start) or "wrap" (events whose tails past the end sound again at the start).
# Lengths of one-shots are part of the game's timing (a laugh plays only when the last one ended),
# so they stay as the levels were timed.
CLIPS = [
    ("punch_light", 0.3, False, punch(0)),
    ("punch_medium", 0.4, False, punch(1)),
    ("punch_heavy", 0.45, False, punch(2)),
    ("kick", 0.35, False, kick(0)),
    ("grunt_1", 0.3, False, grunt(120, UH)),
    ("grunt_2", 0.4, False, grunt(95, AH)),
    ("hurt_1", 0.4, False, hurt(150, EH, 0.4)),
    ("hurt_2", 0.5, False, hurt(130, AH, 0.5)),
    ("hurt_3", 0.5, False, hurt(175, UH, 0.5)),
    ("scream_1", 0.8, False, scream(520, 0.8)),
    ("scream_2", 0.9, False, scream(610, 0.9)),
    ("body_fall", 0.6, False, body_fall),
    ("footstep", 0.2, False, footstep),
    ("rifle", 0.4, False, gunshot(1500, 90, 0.1, 0.4)),
    ("pistol", 0.25, False, gunshot(2500, 140, 0.05, 0.25)),
    ("stun_gun", 0.6, False, taser),
    ("bottle_break", 0.5, False, bottle_break),
    ("car_engine", 2.0, "fade", engine_loop(36, 2.0, 400)),
    ("horn", 1.2, False, horn),
    ("siren", 1.5, "wrap", siren(1.5, 650, 1300)),
    ("sirens_distant", 4.0, "fade", siren(4.0, 550, 1100, distant=True)),
    ("tyres", 1.0, False, tyres),
    ("crash", 1.2, False, crash),
    ("explosion", 2.5, False, explosion),
    ("splash", 1.2, False, splash),
    ("plane_engine", 3.0, "fade", plane_loop),
    ("hovercraft", 2.0, "fade", hovercraft_loop),
    ("alarm", 2.0, "fade", alarm),
    ("laser_hum", 2.0, "fade", laser_hum),
    ("hacking", 2.0, "wrap", hacking_beeps),
    ("hacked", 1.5, False, hacked),
    ("click", 0.1, False, click(2500, 0.1)),
    ("click_menu", 0.15, False, click(1800, 0.15)),
    ("tick", 1.0, "wrap", tick),
    ("level_complete", 2.5, False, jingle),
    ("level_failed", 2.0, False, sting),
    ("music_menu", 8.0, "wrap", music_menu),
    ("music_level", 6.0, "wrap", music_level),
    ("traffic", 4.0, "fade", traffic),
    ("campus", 4.0, "wrap", campus),
    ("crowd_screams", 4.0, "wrap", crowd_screams),
    ("metal_hit_1", 0.6, False, metal_hit(320, 0.6)),
    ("metal_hit_2", 0.8, False, metal_hit(210, 0.8)),
    ("laugh", 2.0, False, laugh),
    ("shutter_motor", 1.5, False, shutter_motor),
    ("kick_heavy", 0.45, False, kick(1)),
]


def make(index, seconds, loop, build):
    n = count(seconds)
    rng = Noise(SEED + index)
    sig = build(rng)
    if loop == "fade":
        f = count(LOOP_FADE)
        sig = (sig + [0.0] * (n + f))[: n + f]
        head = sig[:n]
        for i in range(f):
            w = i / f
            head[i] = head[i] * w + sig[n + i] * (1 - w)
        sig = head
    elif loop == "wrap":
        head = (sig + [0.0] * n)[:n]
        for i in range(n, len(sig)):
            head[i % n] += sig[i]
        sig = head
    else:
        sig = (sig + [0.0] * n)[:n]
        e = count(EDGE_FADE)
        for i in range(min(e, n)):
            sig[n - 1 - i] *= i / e
    top = max(abs(x) for x in sig) or 1.0
    pcm = array.array("h", (int(round(x / top * PEAK * 32767)) for x in sig))
    if sys.byteorder == "big":
        pcm.byteswap()
    return pcm.tobytes()


def wav_bytes(pcm):
    import io
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    return buf.getvalue()


def main(argv):
    check = "--check" in argv
    out = os.path.normpath(OUT)
    os.makedirs(out, exist_ok=True)
    stale, total = [], 0
    for index, (name, seconds, loop, build) in enumerate(CLIPS):
        data = wav_bytes(make(index, seconds, loop, build))
        total += len(data)
        path = os.path.join(out, name + ".wav")
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(name + ".wav")
        else:
            with open(path, "wb") as f:
                f.write(data)
    made = {name + ".wav" for name, _, _, _ in CLIPS}
    extra = sorted(f for f in os.listdir(out) if f not in made)
    if total > MAX_BANK_BYTES:
        print(f"make_sounds: the bank is {total} bytes, over {MAX_BANK_BYTES}", file=sys.stderr)
        return 1
    if check:
        for name in stale:
            print(f"make_sounds: assets/sounds/{name} is not what tools/make_sounds.py makes", file=sys.stderr)
        for name in extra:
            print(f"make_sounds: assets/sounds/{name} is made by nothing", file=sys.stderr)
        return 1 if stale or extra else 0
    print(f"make_sounds: {len(CLIPS)} clips, {total} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
