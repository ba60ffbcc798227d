#!/usr/bin/env python3
"""Synthetic frames and the values their traces should measure.

Writes a table of frames (record and sample arrays) with, for every
measurement, its validity and value computed here from the definitions in
src/core/measure/trace_measure.h, independently of the C++ code. Each
reference value is also checked against what the synthetic signal is known
to be (the signal's own period, levels and edges, within the tolerances
stated at each case), so that the definitions themselves are checked.

Usage: measure_reference.py OUTPUT
Standard library only.
"""

import math
import sys
from collections import Counter

NO_SAMPLE = 2147483647
BUF = 20000
MIN_SPAN = 8
PREVALENCE = 3

ITEMS = ["vmax", "vmin", "vpp", "mean", "rms", "rms_ac", "top", "base", "amplitude",
         "overshoot", "period", "frequency", "pos_width", "neg_width", "duty",
         "rise_time", "fall_time"]

FIELDS = ["Smpl_Period", "Frame_uV_Div", "Frame_Zero", "Frame_Count", "Trig_Index",
          "Smpl_Count", "Ring_Pos", "Ring_Flag", "Peak_Det", "Ext_Trace", "Trig_Frac",
          "Ext_Trig_Frac", "Frame_Sweep_Span", "Frame_Gen_Freq", "Frame_FM_Input",
          "FM_Count", "FM_Gate", "Frame_PPM", "Vpp_Code", "Sum_Code", "Sum_N",
          "Frame_Trig_Code", "Trig_Mark", "Frame_No"]


# ---------------------------------------------------------------- reference

def clamp_code(v):
    return min(max(v, 0), 255)


def reference(info, a, b):
    """Every item's (valid, value) from the definitions."""
    out = {k: (False, 0.0) for k in ITEMS}
    n = min(max(info["Frame_Count"], 0), BUF)
    pd = info["Peak_Det"] != 0
    rp = info["Ring_Pos"]
    rotate = info["Ring_Flag"] == 1 and 0 < rp < n
    points = []  # (lo, hi) or None, in time order
    for k in range(n):
        i = (rp + k) % n if rotate else k
        if a[i] == NO_SAMPLE or (pd and b[i] == NO_SAMPLE):
            points.append(None)
        elif pd:
            points.append((clamp_code(min(a[i], b[i])), clamp_code(max(a[i], b[i]))))
        else:
            points.append((clamp_code(a[i]), clamp_code(a[i])))
    values = []
    for p in points:
        if p is not None:
            values.extend([p[0], p[1]] if pd else [p[0]])
    if not values:
        return out

    uv = info["Frame_uV_Div"] / 32.0  # microvolts per code
    zero = info["Frame_Zero"]

    def volts(c):
        return (c - zero) * uv * 1e-6

    cmax, cmin = max(values), min(values)
    clip_top, clip_bottom = cmax >= 254, cmin <= 0
    clipped = clip_top or clip_bottom
    if not clip_top:
        out["vmax"] = (True, volts(cmax))
    if not clip_bottom:
        out["vmin"] = (True, volts(cmin))
    if not clipped:
        out["vpp"] = (True, volts(cmax) - volts(cmin))
        vs = [volts(c) for c in values]
        mean = sum(vs) / len(vs)
        out["mean"] = (True, mean)
        out["rms"] = (True, math.sqrt(sum(v * v for v in vs) / len(vs)))
        out["rms_ac"] = (True, math.sqrt(sum((v - mean) ** 2 for v in vs) / len(vs)))

    mid = (cmax + cmin) / 2
    upper = Counter(c for c in values if c > mid)
    lower = Counter(c for c in values if c < mid)
    top, base = cmax, cmin
    if upper:
        count, code = max((cnt, c) for c, cnt in upper.items())  # ties: higher code
        if count * (cmax - math.floor(mid)) >= PREVALENCE * sum(upper.values()):
            top = code
    if lower:
        count, neg = max((cnt, -c) for c, cnt in lower.items())  # ties: lower code
        if count * (math.ceil(mid) - cmin) >= PREVALENCE * sum(lower.values()):
            base = -neg
    if not clipped and cmax - cmin >= MIN_SPAN:
        out["top"] = (True, volts(top))
        out["base"] = (True, volts(base))
        out["amplitude"] = (True, volts(top) - volts(base))
        out["overshoot"] = (True, (cmax - top) / (top - base) * 100)

    if top - base < MIN_SPAN or info["Smpl_Period"] <= 0:
        return out
    dt = info["Smpl_Period"] * 10e-9
    m = (top + base) / 2
    h = (top - base) / 10
    l10 = base + (top - base) / 10
    l90 = base + 9 * (top - base) / 10

    # Runs of non-empty points.
    runs, cur = [], []
    for k, p in enumerate(points):
        if p is None:
            if cur:
                runs.append(cur)
            cur = []
        else:
            cur.append(k)
    if cur:
        runs.append(cur)

    rise_periods, fall_periods = [], []
    pos_widths, neg_widths, rises, falls = [], [], [], []
    n_rising = n_falling = 0
    for run in runs:
        xs = [(points[k][0] + points[k][1]) / 2 for k in run]
        los = [points[k][0] for k in run]
        his = [points[k][1] for k in run]
        edges = []  # (rising, j, t), j and t as indices into the run
        state = None
        for k, x in enumerate(xs):
            new = "low" if x < m - h else ("high" if x > m + h else state)
            if state is not None and new != state:
                rising = new == "high"
                j = k - 1
                while not (xs[j] <= m if rising else xs[j] >= m):
                    j -= 1
                t = j + (m - xs[j]) / (xs[j + 1] - xs[j])
                edges.append((rising, j, t))
            state = new
        ts_r = [t for r, _, t in edges if r]
        ts_f = [t for r, _, t in edges if not r]
        n_rising += len(ts_r)
        n_falling += len(ts_f)
        rise_periods += [y - x for x, y in zip(ts_r, ts_r[1:])]
        fall_periods += [y - x for x, y in zip(ts_f, ts_f[1:])]
        for (r0, _, t0), (r1, _, t1) in zip(edges, edges[1:]):
            if r0 and not r1:
                pos_widths.append(t1 - t0)
            if not r0 and r1:
                neg_widths.append(t1 - t0)
        for e, (rising, j, _) in enumerate(edges):
            first = edges[e - 1][1] + 1 if e > 0 else 0
            last = edges[e + 1][1] if e + 1 < len(edges) else len(xs) - 1
            lo_level, hi_level = (l10, l90) if rising else (l90, l10)

            def before(x, level):  # at or below the edge's start level
                return x <= level if rising else x >= level

            def beyond(x, level):  # at or past the edge's end level
                return x >= level if rising else x <= level

            starts = [p for p in range(first, j + 1) if before(xs[p], lo_level)]
            ends = [p for p in range(j + 1, last + 1) if beyond(xs[p], hi_level)]
            if not starts or not ends:
                continue
            pa, pb = starts[-1], ends[0]
            if not any(los[p] > l10 and his[p] < l90 for p in range(pa + 1, pb)):
                continue
            t_start = pa + (lo_level - xs[pa]) / (xs[pa + 1] - xs[pa])
            t_end = pb - 1 + (hi_level - xs[pb - 1]) / (xs[pb] - xs[pb - 1])
            (rises if rising else falls).append(t_end - t_start)

    periods = rise_periods if rise_periods else fall_periods
    period_ok = False
    if periods:
        mean_p = sum(periods) / len(periods)
        period_ok = max(periods) - min(periods) <= 0.25 * mean_p + 2
    if period_ok:
        out["period"] = (True, mean_p * dt)
        out["frequency"] = (True, 1 / (mean_p * dt))
    if clipped or not (period_ok or (n_rising <= 1 and n_falling <= 1)):
        return out

    def avg(v):
        return sum(v) / len(v)

    if pos_widths:
        out["pos_width"] = (True, avg(pos_widths) * dt)
        if period_ok:
            out["duty"] = (True, avg(pos_widths) / mean_p * 100)
    if neg_widths:
        out["neg_width"] = (True, avg(neg_widths) * dt)
    if rises:
        out["rise_time"] = (True, avg(rises) * dt)
    if falls:
        out["fall_time"] = (True, avg(falls) * dt)
    return out


# ---------------------------------------------------------------- signals

class Rng:
    """A small LCG, so the frames do not depend on Python's generator."""

    def __init__(self, seed):
        self.s = seed & (2 ** 64 - 1)

    def uniform(self):
        self.s = (self.s * 6364136223846793005 + 1442695040888963407) & (2 ** 64 - 1)
        return ((self.s >> 11) + 0.5) / 2 ** 53

    def gauss(self):
        return math.sqrt(-2 * math.log(self.uniform())) * math.cos(2 * math.pi * self.uniform())


def code(v):
    return int(math.floor(v + 0.5))


def info(**kw):
    r = {f: 0 for f in FIELDS}
    r.update(Smpl_Period=100, Frame_uV_Div=1000000, Frame_Zero=127)  # 1 us, 31.25 mV per code
    r.update(kw)
    return r


def square(k, period, duty, lo, hi, ramp, phase=0.0):
    """Trapezoid: ramps of `ramp` points, high for duty * period between the
    50 % points of its edges."""
    u = (k + phase) % period
    w = duty * period
    if u < ramp:
        return lo + (hi - lo) * u / ramp
    if u < w:
        return hi
    if u < w + ramp:
        return hi - (hi - lo) * (u - w) / ramp
    return lo


def square_truth(period, duty, lo, hi, ramp):
    q = 0.03125
    dt = 1e-6
    return {"period": (period * dt, 1e-3), "frequency": (1 / (period * dt), 1e-3),
            "pos_width": (duty * period * dt, 0.02), "neg_width": ((1 - duty) * period * dt, 0.02),
            "duty": (duty * 100, 0.02), "top": ((hi - 127) * q, 0.02), "base": ((lo - 127) * q, 0.05),
            "amplitude": ((hi - lo) * q, 0.02), "rise_time": (0.8 * ramp * dt, 0.1),
            "fall_time": (0.8 * ramp * dt, 0.1)}


def make_cases():
    """(name, record, A, B, truth): truth maps an item to (value, relative
    tolerance), to (value, None, absolute tolerance), or to None where it
    must not be valid."""
    cases = []
    q = 0.03125
    n = 8000

    def add(name, rec, a, b=None, truth=None):
        cases.append((name, rec, a, b if b is not None else list(a), truth or {}))

    # Sine: 20 periods of 400 points, 100 codes peak.
    a = [code(127 + 100 * math.sin(2 * math.pi * k / 400 + 0.3)) for k in range(n)]
    add("Sine", info(Frame_Count=n, Smpl_Count=n), a, truth={
        "vmax": (100 * q, 0.01), "vmin": (-100 * q, 0.01), "vpp": (200 * q, 0.01),
        "mean": (0.0, None), "rms_ac": (100 / math.sqrt(2) * q, 0.005),
        "rms": (100 / math.sqrt(2) * q, 0.005), "amplitude": (200 * q, 0.02),
        "period": (400e-6, 1e-4), "frequency": (2500, 1e-4), "duty": (50, 0.01),
        "pos_width": (200e-6, 0.01), "neg_width": (200e-6, 0.01),
        "rise_time": (2 * math.asin(0.8) / (2 * math.pi) * 400e-6, 0.02),
        "fall_time": (2 * math.asin(0.8) / (2 * math.pi) * 400e-6, 0.02),
        "overshoot": (0.0, None)})

    # Squares of several duties with small noise and 10-point ramps.
    for duty, seed in ((0.5, 1), (0.25, 2), (0.1, 3), (0.8, 4)):
        rng = Rng(seed)
        a = [code(square(k, 500, duty, 60, 190, 10, 37) + 0.7 * rng.gauss()) for k in range(n)]
        t = square_truth(500, duty, 60, 190, 10)
        t["overshoot"] = (0.0, None, 2.0)  # the noise's peaks over the top: under 2 %
        add("Square%d" % int(duty * 100), info(Frame_Count=n, Smpl_Count=n), a, truth=t)

    # Triangle: 8 periods of 1000 points from code 30 to 220.
    a = [code(30 + 190 * (1 - abs(((k + 100) % 1000) / 500 - 1))) for k in range(n)]
    add("Triangle", info(Frame_Count=n, Smpl_Count=n, Smpl_Period=10), a, truth={
        "period": (1000e-7, 1e-4), "top": ((220 - 127) * q, 0.01), "base": ((30 - 127) * q, 0.01),
        "rise_time": (400e-7, 0.01), "fall_time": (400e-7, 0.01), "duty": (50, 0.01),
        "rms_ac": (190 / math.sqrt(12) * q, 0.01)})

    # Pulse train: 5 % duty, overshoot of 12 codes decaying after each rise.
    a = []
    for k in range(n):
        v = square(k, 800, 0.05, 50, 200, 4, 11)
        u = (k + 11) % 800
        if 4 <= u < 12:
            v += 12 * (12 - u) / 8
        a.append(code(v))
    add("Pulse", info(Frame_Count=n, Smpl_Count=n), a, truth={
        "period": (800e-6, 1e-4), "pos_width": (40e-6, 0.03), "duty": (5, 0.03),
        "top": ((200 - 127) * q, 0.01), "base": ((50 - 127) * q, 0.01),
        "overshoot": (12 / 150 * 100, 0.05)})

    # Noise: no period, nothing timed.
    rng = Rng(5)
    a = [code(127 + 15 * rng.gauss()) for _ in range(n)]
    add("Noise", info(Frame_Count=n, Smpl_Count=n), a, truth={
        "mean": (0.0, None), "rms_ac": (15 * q, 0.03), "period": None, "frequency": None,
        "pos_width": None, "neg_width": None, "duty": None, "rise_time": None, "fall_time": None})

    # DC with a little noise: no levels, no timing.
    rng = Rng(6)
    a = [code(150 + 0.4 * rng.gauss()) for _ in range(n)]
    add("DC", info(Frame_Count=n, Smpl_Count=n), a, truth={
        "mean": (23 * q, 0.01), "rms": (23 * q, 0.01), "amplitude": None, "period": None,
        "top": None, "overshoot": None})

    # Clipped sine (through codes 0 and 254): levels not valid, period valid.
    a = [min(254, max(0, code(127 + 160 * math.sin(2 * math.pi * k / 400)))) for k in range(n)]
    add("Clipped", info(Frame_Count=n, Smpl_Count=n), a, truth={
        "vmax": None, "vmin": None, "vpp": None, "mean": None, "rms": None, "amplitude": None,
        "duty": None, "rise_time": None, "period": (400e-6, 1e-4)})
    # Clipped at the top only: Vmin stays.
    a = [min(254, code(100 + 160 * math.sin(2 * math.pi * k / 400))) for k in range(n)]
    a = [max(a_, 1) for a_ in a]
    add("ClippedTop", info(Frame_Count=n, Smpl_Count=n), a, truth={
        "vmax": None, "vmin": ((1 - 127) * q, 0.01), "vpp": None})

    # Too few periods: 0.6 of a period of a sine.
    a = [code(127 + 90 * math.sin(2 * math.pi * k / 5000)) for k in range(3000)]
    add("FewPeriods", info(Frame_Count=3000, Smpl_Count=3000), a, truth={
        "period": None, "frequency": None, "duty": None, "vmax": (90 * q, 0.01)})
    # One pulse, no whole period: its widths and edges still count.
    a = [code(square(k, 6000, 0.3, 40, 180, 20, -1000)) if k >= 1000 else 40 for k in range(4000)]
    add("SinglePulse", info(Frame_Count=4000, Smpl_Count=4000), a, truth={
        "period": None, "duty": None, "pos_width": (1800e-6, 0.01),
        "rise_time": (16e-6, 0.05), "fall_time": (16e-6, 0.05)})

    # Empty entries: a hole inside and an unfilled end.
    rng = Rng(7)
    a = [code(square(k, 400, 0.3, 70, 170, 6) + 0.5 * rng.gauss()) for k in range(n)]
    for k in range(3010, 3390):
        a[k] = NO_SAMPLE
    for k in range(6000, n):
        a[k] = NO_SAMPLE
    t = square_truth(400, 0.3, 70, 170, 6)
    add("EmptyEntries", info(Frame_Count=n, Smpl_Count=6000), a, truth=t)
    add("AllEmpty", info(Frame_Count=n, Smpl_Count=0), [NO_SAMPLE] * n,
        truth={k: None for k in ITEMS})

    # Ring frames: a sweeping ring written up to position 3000, and a ring
    # not yet full.
    sig = [code(square(k, 700, 0.4, 50, 200, 8, 5)) for k in range(n)]
    a = [0] * n
    for k in range(n):
        a[(3000 + k) % n] = sig[k]
    add("RingSweeping", info(Frame_Count=n, Smpl_Count=n, Ring_Flag=1, Ring_Pos=3000,
                             Smpl_Period=1000000), a,
        truth={"period": (700e-2, 1e-4), "pos_width": (280e-2, 0.02), "duty": (40, 0.02)})
    a = sig[:2500] + [NO_SAMPLE] * (n - 2500)
    add("RingFilling", info(Frame_Count=n, Smpl_Count=2500, Ring_Flag=1, Ring_Pos=2500,
                            Smpl_Period=1000000), a,
        truth={"period": (700e-2, 1e-4), "duty": (40, 0.02)})

    # Peak detect: pairs of the extremes of two underlying samples.
    def pairs(f, points):
        lo, hi = [], []
        for k in range(points):
            u, v = f(2 * k), f(2 * k + 1)
            lo.append(min(u, v))
            hi.append(max(u, v))
        return lo, hi

    lo, hi = pairs(lambda s: code(127 + 80 * math.sin(2 * math.pi * s / 600)), 4000)
    add("PeakDetSine", info(Frame_Count=4000, Smpl_Count=4000, Peak_Det=1, Smpl_Period=200),
        lo, hi, truth={"vmax": (80 * q, 0.01), "vmin": (-80 * q, 0.01), "period": (600e-6, 1e-3),
                       "frequency": (1 / 600e-6, 1e-3), "duty": (50, 0.02)})
    # Square in peak detect: edges inside one point are not resolved.
    lo, hi = pairs(lambda s: code(square(s, 1000, 0.3, 60, 200, 1, 3)), 4000)
    add("PeakDetSquare", info(Frame_Count=4000, Smpl_Count=4000, Peak_Det=1, Smpl_Period=200),
        lo, hi, truth={"period": (1000e-6, 1e-3), "duty": (30, 0.02), "rise_time": None,
                       "fall_time": None, "vmax": ((200 - 127) * q, 0.01)})
    # A pair with one empty half is an empty point.
    lo2 = list(lo)
    for k in range(1000, 1400):
        lo2[k] = NO_SAMPLE
    add("PeakDetHalfEmpty", info(Frame_Count=4000, Smpl_Count=4000, Peak_Det=1, Smpl_Period=200),
        lo2, hi, truth={"period": (1000e-6, 1e-3)})
    return cases


# ---------------------------------------------------------------- output

def check_truth(name, ref, truth):
    errors = []
    for item, want in truth.items():
        valid, value = ref[item]
        if want is None:
            if valid:
                errors.append("%s %s: valid %r, expected not valid" % (name, item, value))
            continue
        target, rel = want[0], want[1]
        if not valid:
            errors.append("%s %s: not valid, expected %r" % (name, item, target))
            continue
        # A relative tolerance, or an absolute one (by default a third of a
        # code, 10 mV, for the values that should be 0).
        tol = abs(target) * rel if rel is not None else (want[2] if len(want) > 2 else 0.01)
        if abs(value - target) > tol:
            errors.append("%s %s: %r, expected %r within %r" % (name, item, value, target, tol))
    return errors


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: measure_reference.py OUTPUT")
    lines, errors = [], []
    for name, rec, a, b, truth in make_cases():
        ref = reference(rec, a, b)
        errors += check_truth(name, ref, truth)
        lines.append("case " + name)
        lines.append("info " + " ".join(str(rec[f]) for f in FIELDS))
        lines.append("a %d %s" % (len(a), " ".join(map(str, a))))
        lines.append("b %d %s" % (len(b), " ".join(map(str, b))))
        for item in ITEMS:
            valid, value = ref[item]
            lines.append("expect %s %d %r" % (item, 1 if valid else 0, float(value)))
        lines.append("end")
    if errors:
        sys.exit("reference does not meet the signals:\n  " + "\n  ".join(errors))
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    import os
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
