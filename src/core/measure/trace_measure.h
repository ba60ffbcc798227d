#pragma once
// Measurements of the trace itself (its samples, not the decoder's
// statistics): levels, RMS, amplitude, period and frequency, widths, duty,
// rise and fall times, overshoot. Each value is in SI units (volts,
// seconds, hertz, percent) with its validity; a value the trace cannot give
// is not valid, never a guess. Plain C++, no allocation, one pass over the
// record plus a histogram of the 256 codes.
//
// Definitions (the tests' reference is written from these):
//
// Points. N := Frame_Count clamped to 0..Smpl_Buf_Size. In time order the
// k-th point (k = 0..N-1) is array entry (Ring_Pos + k) mod N when
// Ring_Flag is 1 and 0 < Ring_Pos < N (a sweeping ring frame: the oldest
// sample sits at the write position), else entry k. Point k is t_k =
// k * Smpl_Period * 10 ns after the first. In a normal frame a point is its
// entry of Smpl_Buf_A; in a peak-detect frame (Peak_Det != 0) it is the
// pair lo = min(A, B), hi = max(A, B). A point is empty when an entry it
// uses is No_Sample. Codes are clamped to 0..255 before any use.
// Code c is (c - Frame_Zero) * Frame_uV_Div / 32 microvolts, as on screen.
//
// Values S: the code of every non-empty point, in peak-detect frames both
// codes of every pair. cmax, cmin: the largest and smallest of S. The trace
// is clipped at the top when cmax >= 254 and at the bottom when cmin <= 0.
//
// Vmax, Vmin: cmax, cmin (not valid when clipped on their side). Vp-p: their
// difference. Mean and RMS: over S; RMS_AC: the RMS of S minus its mean
// (these three not valid when clipped on either side).
//
// Top and Base by histogram of S: mid := (cmax + cmin) / 2. Top is the most
// frequent code above mid (ties: the higher code) when its count is at
// least Prevalence times the mean count of the codes floor(mid)+1..cmax;
// else cmax. Base likewise below mid (ties: the lower code; codes
// cmin..ceil(mid)-1), else cmin. Amplitude := Top - Base; Overshoot :=
// (cmax - Top) / (Top - Base) * 100 %. All four need an unclipped trace
// whose span cmax - cmin is at least Min_Span codes.
//
// Edges. x_k is the point's code (peak detect: (lo + hi) / 2). M := (Top +
// Base) / 2, hysteresis H := (Top - Base) / 10. Runs of consecutive
// non-empty points are measured separately. In a run the state starts
// unknown; a point with x < M - H makes it low, one with x > M + H high; a
// change low -> high is a rising edge, high -> low a falling edge. The
// edge's crossing is between the last point j before it with x_j <= M
// (rising; falling: x_j >= M) and j + 1, at the linear interpolation of M.
//
// Period: the mean distance of consecutive rising edges in the same run
// (falling edges when no two rising edges share a run); valid when there is
// one such whole period at least and the distances are regular (largest
// minus smallest at most a quarter of the mean plus two points). It needs
// Top - Base >= Min_Span, also in a clipped trace. Frequency := 1 / period.
//
// Positive width: the mean of (falling - rising) over each rising edge
// followed by a falling edge in its run; negative width likewise. Duty :=
// positive width / period * 100 %.
//
// Rise time: per rising edge with crossing interval (j, j+1), a := the last
// point in prev+1..j with x <= L10, b := the first in j+1..next with
// x >= L90, where prev and next are the crossing points j of the edges
// before and after it in the run (or the run's ends), L10 := Base + (Top -
// Base) / 10 and L90 := Base + 9 (Top - Base) / 10. The edge counts when
// both exist and some point strictly between a and b lies wholly between
// the levels (L10 < lo and hi < L90): a transition within one point is not
// resolved. Rise := (b - 1 + (L90 - x_{b-1}) / (x_b - x_{b-1})) - (a + (L10 -
// x_a) / (x_{a+1} - x_a)); the rise time is the mean over counted edges.
// Fall time mirrors it (a: last x >= L90, b: first x <= L10).
//
// Widths, duty, rise and fall times need an unclipped trace with Top -
// Base >= Min_Span, and regular edges: a valid period, or at most one
// rising and one falling edge in the whole trace (a single pulse or step).
#include <array>
#include <cstdint>

#include "model/frame.h"

namespace tovan {

enum class Measure_Item : int {
    Vmax,
    Vmin,
    Vpp,
    Mean,
    RMS,     // DC + AC
    RMS_AC,  // the mean taken off
    Top,
    Base,
    Amplitude,
    Overshoot,
    Period,
    Frequency,
    Pos_Width,
    Neg_Width,
    Duty,
    Rise_Time,
    Fall_Time,
};
inline constexpr int Measure_Item_Count = 17;

enum class Measure_Unit : int { Volt, Second, Hertz, Percent };

// Unit of an item's value.
Measure_Unit Item_Unit(Measure_Item item);
// Stable ASCII key of an item ("vmax", "rms_ac", "rise_time", ...), for
// files and the command line.
const char* Item_Key(Measure_Item item);
// The item with that key; false when there is none.
bool Item_From_Key(const char* key, Measure_Item& item);

struct Measure_Value {
    bool Valid = false;
    double Value = 0;  // SI units; 0 when not valid
};

struct Trace_Measurements {
    std::array<Measure_Value, Measure_Item_Count> Items{};
    const Measure_Value& operator[](Measure_Item i) const { return Items[static_cast<size_t>(i)]; }
    Measure_Value& operator[](Measure_Item i) { return Items[static_cast<size_t>(i)]; }
};

// Least span in codes (a quarter division) for levels and timing.
inline constexpr int Measure_Min_Span = 8;
// Prevalence of a histogram mode over the mean count of its half.
inline constexpr double Measure_Prevalence = 3.0;

// Measures the frame's trace as defined above: the whole record, whatever
// part of it the screen shows. Any record, also a hostile one from a file,
// gives finite values.
Trace_Measurements Measure_Trace(const Frame_Data& d);

}  // namespace tovan
