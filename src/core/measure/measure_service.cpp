/*
 * Measures each frame with Measure_Trace and keeps running statistics for each item in run_,
 * copying them to stats_ for readers. last_ and have_last_ tell a redraw apart from a new frame,
 * and a new configuration apart from the same one.
 */
#include "measure/measure_service.h"

#include <algorithm>
#include <cmath>

namespace tovan {

bool Config_Changed(const Frame_Info& a, const Frame_Info& b) {
    return a.Smpl_Period != b.Smpl_Period || a.Frame_uV_Div != b.Frame_uV_Div ||
           a.Frame_Zero != b.Frame_Zero || a.Frame_Count != b.Frame_Count ||
           a.Trig_Index != b.Trig_Index || a.Peak_Det != b.Peak_Det || a.Ring_Flag != b.Ring_Flag ||
           a.Ext_Trace != b.Ext_Trace || a.Frame_Sweep_Span != b.Frame_Sweep_Span ||
           a.Frame_Gen_Freq != b.Frame_Gen_Freq || a.Frame_FM_Input != b.Frame_FM_Input ||
           a.Frame_PPM != b.Frame_PPM || a.Frame_Trig_Code != b.Frame_Trig_Code;
}

void Measure_Service::Reset() {
    current_ = Trace_Measurements{};
    run_.fill(Running{});
    stats_.fill(Measure_Stat{});
    frames_ = 0;
    have_last_ = false;
}

bool Measure_Service::Add_Frame(const Frame_Data& d) {
    const bool changed = have_last_ && Config_Changed(last_, d.Info);
    // A redraw refreshes the shown values but counts nothing.
    if (have_last_ && !changed && d.Info.Frame_No == last_.Frame_No) {
        current_ = Measure_Trace(d);
        return false;
    }
    if (changed) Reset();
    current_ = Measure_Trace(d);
    have_last_ = true;
    last_ = d.Info;
    ++frames_;
    for (size_t i = 0; i < run_.size(); ++i) {
        const Measure_Value& v = current_.Items[i];
        if (!v.Valid) continue;
        // Welford's running mean and sum of squared deviations.
        Running& r = run_[i];
        ++r.n;
        // The first value sets both the minimum and the maximum, which otherwise start at 0.
        if (r.n == 1) r.lo = r.hi = v.Value;
        r.lo = std::min(r.lo, v.Value);
        r.hi = std::max(r.hi, v.Value);
        const double delta = v.Value - r.mean;
        r.mean += delta / static_cast<double>(r.n);
        // For example, values 2 then 4 give mean 2 and m2 0, then delta 2, mean 3 and m2 2, so
        // Std_Dev is sqrt(2/2) = 1.
        r.m2 += delta * (v.Value - r.mean);
        Publish(i);
    }
    return true;
}

void Measure_Service::Publish(size_t i) {
    const Running& r = run_[i];
    Measure_Stat& s = stats_[i];
    s.Count = r.n;
    s.Mean = r.mean;
    s.Min = r.lo;
    s.Max = r.hi;
    // Taking the maximum with 0 keeps a slightly negative m2 from rounding out of the square root.
    s.Std_Dev = r.n >= 1 ? std::sqrt(std::max(r.m2, 0.0) / static_cast<double>(r.n)) : 0;
}

}  // namespace tovan
