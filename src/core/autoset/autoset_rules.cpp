/*
 * Pure computations that auto-set makes from a frame. Measure_Span scans both sample buffers for
 * the lowest, highest and mean code. Measure_Trace_Period counts rising crossings with hysteresis
 * and derives a frequency from them. Choose_Range searches the volts/div steps from the finest
 * allowed down to the coarsest. Choose_Time_Div searches the time/div steps from the fastest down,
 * using Periods_Shown.
 */
#include "autoset/autoset_rules.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "settings/step_tables.h"

namespace tovan {

Frame_Span Measure_Span(const Frame_Data& f) {
    Frame_Span s;
    // The count is clamped to the buffer, so a bad count cannot index past it. A negative count
    // gives n = 0 and an invalid span.
    const int n = Clamp(f.Info.Smpl_Count, 0, Smpl_Buf_Size);
    s.zero = f.Info.Frame_Zero;
    s.uv_div = f.Info.Frame_uV_Div;
    s.points = n;
    s.point_ticks = f.Info.Smpl_Period;
    int lo = 255, hi = 0;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        for (const int32_t v : {f.Smpl_Buf_A[static_cast<size_t>(i)], f.Smpl_Buf_B[static_cast<size_t>(i)]}) {
            if (v == No_Sample) continue;
            lo = std::min(lo, static_cast<int>(v));
            hi = std::max(hi, static_cast<int>(v));
            sum += v;
            ++count;
        }
    }
    // A frame holding only No_Sample gaps returns valid false, with lo, hi and mean at 0.
    if (count == 0) return s;
    s.valid = true;
    s.lo = lo;
    s.hi = hi;
    s.mean = sum / count;
    // The decoder's own rule for a clipped frame.
    s.clipped_lo = lo <= 0;
    s.clipped_hi = hi >= 254;
    return s;
}

Trace_Period Measure_Trace_Period(const Frame_Data& f, double level, double hyst) {
    Trace_Period r;
    const int n = Clamp(f.Info.Smpl_Count, 0, Smpl_Buf_Size);
    // Starting at 0, the first exit from the band only sets the side. A rising crossing counts
    // only after the trace has been below the band, so a trace that starts high counts nothing
    // until it dips.
    int state = 0;  // -1 below the band, +1 above it
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        const int32_t a = f.Smpl_Buf_A[static_cast<size_t>(i)], b = f.Smpl_Buf_B[static_cast<size_t>(i)];
        if (a == No_Sample || b == No_Sample) continue;
        // A peak-detect pair stands for the interval: its low end can leave
        // the band downward and its high end upward.
        const double lo = std::min(a, b), hi = std::max(a, b);
        if (state >= 0 && lo < level - hyst) {
            state = -1;
        } else if (state <= 0 && hi > level + hyst) {
            // With level 128 and hyst 10, a pair (110,112) sets state -1, and a later pair whose
            // high end is 140 counts one rising crossing.
            if (state < 0) {
                ++r.rising;
                if (first < 0) first = i;
                last = i;
            }
            state = 1;
        }
    }
    if (r.rising >= 2 && last > first && f.Info.Smpl_Period > 0) {
        // Smpl_Period is in 10 ns ticks. With 3 crossings at points 0 and 200 and a period of 100
        // ticks: 200×100×1e-8 = 2e-4 s, and (3-1)/2e-4 = 10000 Hz.
        const double seconds = (last - first) * static_cast<double>(f.Info.Smpl_Period) * 1e-8;
        r.freq_hz = (r.rising - 1) / seconds;
    }
    return r;
}

Range_Choice Choose_Range(double vmin_uv, double vmax_uv, int probe, int finest) {
    // The probe index is clamped to 0..2 before it indexes the table.
    const double factor = Probe_Factors[static_cast<size_t>(Clamp(probe, 0, 2))];
    const double mid = (vmin_uv + vmax_uv) / 2, pp = vmax_uv - vmin_uv;
    const auto zero_for = [&](int i) {
        const double q = Volts_Steps[static_cast<size_t>(i)].uv * factor / 32.0;
        return static_cast<int>(Clamp(Round_Half(Autoset_Centre_Code - mid / q), 0.0, 255.0));
    };
    for (int i = Clamp(finest, 0, Volts_Step_Count - 1); i >= 0; --i) {
        const double q = Volts_Steps[static_cast<size_t>(i)].uv * factor / 32.0;
        // q is microvolts per code at step i. The step is chosen only if the peak-to-peak is at
        // most 230.4 codes and a zero level within 0..255 can put the middle at 127.5.
        if (pp / q <= Autoset_Fill_Codes && std::fabs(mid / q) <= Autoset_Centre_Code)
            return {i, zero_for(i), true};
    }
    // If no step fits, step 0 is returned with the zero clamped as near as it goes.
    return {0, zero_for(0), false};
}

double Periods_Shown(int time_div, double freq_hz) {
    const int i = Clamp(time_div, 0, Time_Step_Count - 1);
    // Ten divisions at the step's nanoseconds each: for a step of 1,000,000 ns and 1 kHz,
    // 10×1e6×1e-9×1000 = 10 periods.
    return 10.0 * static_cast<double>(Time_Steps[static_cast<size_t>(i)].ns) * 1e-9 * freq_hz;
}

int Choose_Time_Div(double freq_hz) {
    for (int i = Time_Step_Count - 1; i >= 0; --i)
        if (Periods_Shown(i, freq_hz) >= Autoset_Min_Periods - 1e-9) return i;
    return 0;
}

}  // namespace tovan
