#include "settings/control_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/numeric.h"
#include "settings/generator_controls.h"

namespace tovan {
namespace {

// The range buttons' multipliers, as Compute_Params applies them: the
// frequency's unit (0.1 Hz) and the pulse unit (10 ns) times these.
constexpr int64_t Freq_Multiplier[Gen_Range_Count] = {1, 10, 100, 1000, 5000, 1};
constexpr int64_t Pulse_Multiplier[Gen_Range_Count] = {100000, 10000, 1000, 100, 10, 1};

constexpr int Bar_Max = 1000;
constexpr int64_t Freq_Steps_Max = int64_t{Bar_Max} * 100 + Bar_Max;  // coarse x 100 + fine
constexpr double Volts_Per_Ampl_Step = 0.008;
constexpr int Trig_Wheel_Codes = 8;
constexpr int Bar_Wheel_Positions = 10;

bool Is_Frequency_Field(Value_Field f) {
    return f == Value_Field::Frequency || f == Value_Field::Sweep_Start || f == Value_Field::Sweep_Stop;
}
bool Is_Pulse_Field(Value_Field f) { return f == Value_Field::Pulse_Width || f == Value_Field::Pulse_Period; }

// One range button as a field sees it: its step and the largest value.
struct Range_Scale {
    int range;
    double step;  // base unit per step
    double max;   // largest value
};

Range_Scale Scale_Of(Value_Field f, int range) {
    const auto r = static_cast<size_t>(range);
    switch (f) {
        case Value_Field::Frequency: {
            const double step = 0.1 * static_cast<double>(Freq_Multiplier[r]);
            return {range, step, step * static_cast<double>(Freq_Steps_Max)};
        }
        case Value_Field::Sweep_Start:
        case Value_Field::Sweep_Stop: {
            const double step = 10.0 * static_cast<double>(Freq_Multiplier[r]);
            return {range, step, step * Bar_Max};
        }
        default: {
            const double step = 1e-8 * static_cast<double>(Pulse_Multiplier[r]);
            return {range, step, step * Bar_Max};
        }
    }
}

// The range buttons a frequency or pulse field may choose, finest step
// first. The 50M range is there in pulse mode and in service mode; 10M and
// 50M make a sine only, so another waveform keeps to the ranges below.
std::vector<Range_Scale> Candidates(const Scope_Settings& s, Value_Field f, bool any_waveform) {
    std::vector<Range_Scale> c;
    if (Is_Pulse_Field(f)) {
        for (int r = Gen_Range_Count - 1; r >= 0; --r) c.push_back(Scale_Of(f, r));
        return c;
    }
    const bool sine = any_waveform || s.Gen_Wave == Wave_Sin;
    for (int r = Gen_10K_1S; r <= Gen_50M_100uS; ++r) {
        if (r == Gen_50M_100uS && !s.Service_Mode()) continue;
        if ((r == Gen_10M_1mS || r == Gen_50M_100uS) && !sine) continue;
        c.push_back(Scale_Of(f, r));
    }
    return c;
}

bool Holds(const Range_Scale& r, double v) { return v >= 0.0 && v <= r.max + r.step / 2; }

int64_t Steps(double v, const Range_Scale& r) { return std::llround(v / r.step); }

double Nearest(double v, const Range_Scale& r) { return static_cast<double>(Steps(v, r)) * r.step; }

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// The other bar's value in sweep and pulse modes (nominal, as the bar stands).
std::optional<double> Other_Value(const Scope_Settings& s, Value_Field f) {
    const Range_Scale cur = Scale_Of(f, s.Gen_Range);
    switch (f) {
        case Value_Field::Sweep_Start:
        case Value_Field::Pulse_Width: return s.F_slow * cur.step;
        case Value_Field::Sweep_Stop:
        case Value_Field::Pulse_Period: return s.F_fast * cur.step;
        default: return std::nullopt;
    }
}

double Volts_Per_Code(const Scope_Settings& s) {
    const Volts_Step& v = Volts_Steps[static_cast<size_t>(Clamp(s.Volts_Div, 0, Volts_Step_Count - 1))];
    return v.uv * 1e-6 * Probe_Factors[static_cast<size_t>(Clamp(s.Probe, 0, 2))] / 32.0;
}

int Trig_Code(const Scope_Settings& s) {
    return static_cast<int>(Clamp(Round_Half(std::isfinite(s.Trig_Level) ? s.Trig_Level : 0.0), 0.0, 255.0));
}

void Set_Frequency_Steps(Scope_Settings& s, int64_t n) {
    n = Clamp<int64_t>(n, 0, Freq_Steps_Max);
    s.F_fast = static_cast<int>(std::min<int64_t>(Bar_Max, n / 100));
    s.F_slow = static_cast<int>(n - int64_t{s.F_fast} * 100);
}

}  // namespace

Value_Field Coarse_Bar_Field(const Scope_Settings& s) {
    if (s.Sweep()) return Value_Field::Sweep_Start;
    if (s.Pulse()) return Value_Field::Pulse_Width;
    return Value_Field::Frequency;
}

std::optional<Value_Field> Fine_Bar_Field(const Scope_Settings& s) {
    if (s.Sweep()) return Value_Field::Sweep_Stop;
    if (s.Pulse()) return Value_Field::Pulse_Period;
    return std::nullopt;
}

Value_Unit Field_Unit(Value_Field f) {
    if (Is_Frequency_Field(f)) return Value_Unit::Hertz;
    if (Is_Pulse_Field(f)) return Value_Unit::Second;
    return Value_Unit::Volt;
}

bool Field_Enabled(const Scope_Settings& s, Value_Field f) {
    switch (f) {
        case Value_Field::Frequency:
            return !s.Sweep() && !s.Pulse() && !(s.Gen_Range == Gen_10uS_Noise && !s.Mod());
        case Value_Field::Sweep_Start:
        case Value_Field::Sweep_Stop: return s.Sweep();
        case Value_Field::Pulse_Width:
        case Value_Field::Pulse_Period: return s.Pulse();
        case Value_Field::Amplitude:
        case Value_Field::Trigger_Level: return true;
    }
    return false;
}

Value_Range Field_Range(const Scope_Settings& s, Value_Field f) {
    switch (f) {
        case Value_Field::Amplitude:
            return {(511 - s.Ampl_Max()) * Volts_Per_Ampl_Step, (511 - s.Ampl_Min()) * Volts_Per_Ampl_Step};
        case Value_Field::Trigger_Level: {
            const double q = Volts_Per_Code(s);
            return {(0 - s.Zero_Level) * q, (255 - s.Zero_Level) * q};
        }
        default: {
            Value_Range r;
            for (const Range_Scale& c : Candidates(s, f, false)) r.max = std::max(r.max, c.max);
            return r;
        }
    }
}

Set_Result Set_Field_Value(Scope_Settings& s, Value_Field f, double value) {
    Set_Result res;
    res.allowed = Field_Range(s, f);
    if (!Field_Enabled(s, f)) {
        res.fault = Set_Fault::Not_Available;
        return res;
    }
    if (f == Value_Field::Amplitude) {
        const double half = Volts_Per_Ampl_Step / 2;
        if (!(value >= res.allowed.min - half && value <= res.allowed.max + half)) {
            res.fault = Set_Fault::Out_Of_Range;
            return res;
        }
        s.Ampl = Clamp(511 - static_cast<int>(std::llround(value / Volts_Per_Ampl_Step)), s.Ampl_Min(), s.Ampl_Max());
        return res;
    }
    if (f == Value_Field::Trigger_Level) {
        const double q = Volts_Per_Code(s);
        if (!(value >= res.allowed.min - q / 2 && value <= res.allowed.max + q / 2)) {
            res.fault = Set_Fault::Out_Of_Range;
            return res;
        }
        s.Trig_Level = static_cast<double>(Clamp<int64_t>(std::llround(s.Zero_Level + value / q), 0, 255));
        return res;
    }

    // Frequencies and pulse times: the finest range that holds the value
    // and the other bar's as it will be. The bars keep their order as a
    // drag keeps it: a period or stop below the other bar brings that bar
    // down to it, a width or start above it brings it up.
    std::optional<double> other = Other_Value(s, f);
    if (other) other = (f == Value_Field::Sweep_Start || f == Value_Field::Pulse_Width) ? std::max(*other, value)
                                                                                          : std::min(*other, value);
    const std::vector<Range_Scale> cands = Candidates(s, f, false);
    const Range_Scale* best = nullptr;
    const Range_Scale* alone = nullptr;  // the finest range for the value by itself
    for (const Range_Scale& c : cands) {
        if (!alone && Holds(c, value)) alone = &c;
        if (Holds(c, value) && (!other || Holds(c, *other))) {
            best = &c;
            break;
        }
    }
    // A width or start that the other bar's range makes only far from what
    // was typed (2.5 uS as 0 in the 0.1 mS steps of a 100 mS period) is
    // refused: the other bar is to be set first.
    if (best && alone && best->step > alone->step && value > 0.0 &&
        std::fabs(Nearest(value, *best) - value) > value / 2) {
        res.fault = Set_Fault::Other_Bar_Step;
        res.step = best->step;
        return res;
    }
    // Nor may the other bar go far from its value on that range (a start
    // of 1 kHz as 0 Hz in the 10 kHz steps of a 5 MHz stop).
    if (best && other && *other > 0.0 && std::fabs(Nearest(*other, *best) - *other) > *other / 2) {
        res.fault = Set_Fault::Other_Bar_Lost;
        res.step = best->step;
        res.other_made = Nearest(*other, *best);
        return res;
    }
    if (!best) {
        res.fault = Set_Fault::Out_Of_Range;
        // A frequency the sine would reach: say so rather than give a range alone.
        if (Is_Frequency_Field(f) && value >= 0.0)
            for (const Range_Scale& c : Candidates(s, f, true))
                if (Holds(c, value) && (!other || Holds(c, *other))) res.fault = Set_Fault::Sine_Only;
        return res;
    }
    // The range in use stays where it makes the same values.
    for (const Range_Scale& c : cands) {
        if (c.range != s.Gen_Range) continue;
        if (Holds(c, value) && Same(Nearest(value, c), Nearest(value, *best)) &&
            (!other || (Holds(c, *other) && Same(Nearest(*other, c), Nearest(*other, *best)))))
            best = &c;
        break;
    }
    const Range_Scale r = *best;
    s.Gen_Range = r.range;
    const int v = static_cast<int>(Clamp<int64_t>(Steps(value, r), 0, Bar_Max));
    const int o = other ? static_cast<int>(Clamp<int64_t>(Steps(*other, r), 0, Bar_Max)) : 0;
    switch (f) {
        case Value_Field::Frequency: Set_Frequency_Steps(s, Steps(value, r)); break;
        case Value_Field::Sweep_Start:
        case Value_Field::Pulse_Width:
            s.F_slow = o;
            Gen_F_Fast_Changed(s, v);
            break;
        case Value_Field::Sweep_Stop:
        case Value_Field::Pulse_Period:
            s.F_fast = o;
            Gen_F_Slow_Changed(s, v);
            break;
        default: break;
    }
    return res;
}

double Field_Value(const Scope_Settings& s, const Device_Params& p, Value_Field f) {
    switch (f) {
        case Value_Field::Frequency:
            return 0.1 * static_cast<double>((int64_t{s.F_fast} * 100 + s.F_slow) *
                                             Freq_Multiplier[static_cast<size_t>(s.Gen_Range)]);
        case Value_Field::Sweep_Start: return 0.1 * static_cast<double>(p.Gen_Freq);
        case Value_Field::Sweep_Stop: return 0.1 * static_cast<double>(p.Gen_Freq + p.Sweep_Span);
        case Value_Field::Pulse_Width: return 1e-8 * static_cast<double>(p.Pulse_Width);
        case Value_Field::Pulse_Period: return 1e-8 * static_cast<double>(p.Pulse_Period);
        case Value_Field::Amplitude: return (511 - s.Ampl) * Volts_Per_Ampl_Step;
        case Value_Field::Trigger_Level: return (Trig_Code(s) - s.Zero_Level) * Volts_Per_Code(s);
    }
    return 0.0;
}

double Field_Step(const Scope_Settings& s, Value_Field f) {
    switch (f) {
        case Value_Field::Amplitude: return Volts_Per_Ampl_Step;
        case Value_Field::Trigger_Level: return Volts_Per_Code(s);
        case Value_Field::Sweep_Stop:
            // The realised stop lies off the grid of the bar by the sweep's
            // whole steps: shown to 0.1 Hz.
            return 0.1;
        default: return Scale_Of(f, Clamp(s.Gen_Range, 0, Gen_Range_Count - 1)).step;
    }
}

bool Wheel_Bar(Scope_Settings& s, Gen_Bar bar, int notches, bool fine) {
    const int d = notches * (fine ? 1 : Bar_Wheel_Positions);
    const int fast = s.F_fast, slow = s.F_slow, ampl = s.Ampl;
    switch (bar) {
        case Gen_Bar::Coarse: Gen_F_Fast_Changed(s, s.F_fast + d); break;
        case Gen_Bar::Fine: Gen_F_Slow_Changed(s, s.F_slow + d); break;
        case Gen_Bar::Amplitude: s.Ampl = Clamp(s.Ampl - d, s.Ampl_Min(), s.Ampl_Max()); break;
    }
    return fast != s.F_fast || slow != s.F_slow || ampl != s.Ampl;
}

bool Wheel_Field(Scope_Settings& s, Value_Field f, int notches, bool fine) {
    if (!Field_Enabled(s, f)) return false;
    switch (f) {
        case Value_Field::Frequency: {
            const int fast = s.F_fast, slow = s.F_slow;
            Set_Frequency_Steps(s, int64_t{s.F_fast} * 100 + s.F_slow + int64_t{notches} * (fine ? 1 : 100));
            return fast != s.F_fast || slow != s.F_slow;
        }
        case Value_Field::Sweep_Start:
        case Value_Field::Pulse_Width: return Wheel_Bar(s, Gen_Bar::Coarse, notches, fine);
        case Value_Field::Sweep_Stop:
        case Value_Field::Pulse_Period: return Wheel_Bar(s, Gen_Bar::Fine, notches, fine);
        case Value_Field::Amplitude: return Wheel_Bar(s, Gen_Bar::Amplitude, notches, fine);
        case Value_Field::Trigger_Level: {
            const double before = s.Trig_Level;
            s.Trig_Level = Clamp(Trig_Code(s) + notches * (fine ? 1 : Trig_Wheel_Codes), 0, 255);
            return s.Trig_Level != before;
        }
    }
    return false;
}

bool Wheel_Plot(Scope_Settings& s, int notches, bool volts) {
    if (volts) {
        const int to = Clamp(s.Volts_Div + notches, 0, Volts_Step_Count - 1);
        if (to == s.Volts_Div) return false;
        Select_Volts_Div(s, to);
        return true;
    }
    const int to = Clamp(s.Time_Div + notches, 0, Time_Step_Count - 1);
    if (to == s.Time_Div) return false;
    s.Time_Div = to;
    return true;
}

}  // namespace tovan
