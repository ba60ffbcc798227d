#pragma once
// The rules of auto-set without a device: what a frame shows of the signal
// (its codes, their middle, its period), which volts/div step holds it,
// where its zero goes, and which time/div step shows 2 to 5 periods.
#include <cstdint>

#include "model/frame.h"

namespace tovan {

// The plot is 256 codes high; the signal's peak-to-peak may fill 90 % of it.
inline constexpr double Autoset_Fill_Codes = 0.9 * 256;
// The middle of the plot, where the signal's middle goes.
inline constexpr double Autoset_Centre_Code = 127.5;
// A peak-to-peak of fewer codes than this at the chosen range is flat
// (the input noise of the instrument spans a few codes).
inline constexpr int Autoset_Flat_Codes = 6;
// A flat input within this many codes of 0 V at 50 mV/div (half a division)
// is no signal at all; farther away it is a DC level.
inline constexpr double Autoset_No_Signal_Codes = 16.0;
// Periods the screen's 10 divisions show.
inline constexpr double Autoset_Min_Periods = 2.0;
inline constexpr double Autoset_Max_Periods = 5.0;

// What one frame shows of the signal, in ADC codes.
struct Frame_Span {
    bool valid = false;  // at least one sample
    int lo = 0, hi = 0;  // the lowest and highest code
    bool clipped_lo = false, clipped_hi = false;  // at the ends of the ADC (0, 254 and above)
    double mean = 0.0;
    int zero = 0;         // the frame's zero code
    int32_t uv_div = 0;   // microvolts per division of the frame (probe included)
    int points = 0;       // points of the record
    int64_t point_ticks = 0;  // 10 ns ticks from one point to the next

    bool Clipped() const { return clipped_lo || clipped_hi; }
    int Peak_To_Peak() const { return hi - lo; }
    double Middle() const { return (lo + hi) / 2.0; }
    // Microvolts of a code above the frame's zero.
    double Micro_Volts(double code) const { return (code - zero) * uv_div / 32.0; }
};

// Over the samples of the record (both values of a peak-detect pair).
Frame_Span Measure_Span(const Frame_Data& f);

// Rising crossings of the trace through `level` (codes) with a hysteresis of
// `hyst` codes either way, and the frequency they give: whole periods
// between the first and the last crossing over the time between them.
struct Trace_Period {
    int rising = 0;
    double freq_hz = 0.0;  // 0 with fewer than two crossings
};
Trace_Period Measure_Trace_Period(const Frame_Data& f, double level, double hyst);

// The finest volts/div step (the highest index, at most `finest`) at which a
// signal from vmin to vmax (microvolts, the probe's) spans at most
// Autoset_Fill_Codes and its middle can be put on the middle of the plot
// with a zero level of 0..255; `zero_level` is that zero level. When no
// step can, the coarsest with the zero as near as it goes (fits false).
struct Range_Choice {
    int volts_div = 0;
    int zero_level = 127;
    bool fits = false;
};
Range_Choice Choose_Range(double vmin_uv, double vmax_uv, int probe, int finest);

// The fastest time/div step whose 10 divisions show at least 2 periods of
// `freq_hz` (so at most 5, the steps going 1-2-5); the slowest step for a
// frequency too low even for it, the fastest for one too high.
int Choose_Time_Div(double freq_hz);

// Periods of freq_hz on the 10 divisions of a time/div step.
double Periods_Shown(int time_div, double freq_hz);

}  // namespace tovan
