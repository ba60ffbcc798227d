#pragma once
// The measurements of the trace with their statistics over the frames
// since the last reset: for every item the current value, and the mean,
// least, greatest, standard deviation and count of its valid values. A
// change of the acquisition's configuration, seen in the frame record,
// resets the statistics before the frame is counted; the window resets
// them also when the user changes a setting (Reset). Plain C++, no
// allocation; one thread at a time (the window's redraw, under the data
// lock, or a command after Stop_And_Wait).
#include <cstdint>

#include "measure/trace_measure.h"
#include "model/frame.h"

namespace tovan {

// True when two frame records were taken with different settings: sample
// interval, volts/div, zero level, record length and trigger index, peak
// detect, ring mode, external-trigger trace, generator frequency and sweep
// span, frequency-meter input, time-base correction or trigger level. What
// changes from frame to frame of one setting (counts, ring position,
// trigger fraction and mark, statistics) does not count.
bool Config_Changed(const Frame_Info& a, const Frame_Info& b);

struct Measure_Stat {
    int64_t Count = 0;  // valid values since the reset
    double Mean = 0, Min = 0, Max = 0;
    double Std_Dev = 0;  // population deviation (divided by Count); 0 for one value
};

class Measure_Service {
  public:
    // Measures the frame and shows it as current. Counts it into the
    // statistics unless it is the frame counted last (same Frame_No and
    // configuration: a redraw without a new frame); a new configuration
    // resets the statistics first. Returns true when the frame was counted.
    bool Add_Frame(const Frame_Data& d);

    // Forgets the statistics and the current values.
    void Reset();

    const Trace_Measurements& Current() const { return current_; }
    const Measure_Stat& Stat(Measure_Item i) const { return stats_[static_cast<size_t>(i)]; }
    // Frames counted since the reset.
    int64_t Frames() const { return frames_; }

  private:
    struct Running {
        int64_t n = 0;
        double mean = 0, m2 = 0, lo = 0, hi = 0;
    };
    void Publish(size_t i);

    Trace_Measurements current_;
    std::array<Running, Measure_Item_Count> run_{};
    std::array<Measure_Stat, Measure_Item_Count> stats_{};
    int64_t frames_ = 0;
    bool have_last_ = false;
    Frame_Info last_{};
};

}  // namespace tovan
