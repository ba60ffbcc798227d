#include "autoset/autoset.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/numeric.h"
#include "device/usb_link.h"
#include "i18n/bench_texts.h"
#include "measure/measurements.h"
#include "settings/step_tables.h"

namespace tovan {
namespace {

// The survey looks at 1 mS/div first (10 ms of signal, in peak detect: a
// pair per 8 us), at the coarsest range with the zero in the middle.
constexpr int Survey_Time_Div = Time_Step_1mS;
// A frame may take this long beyond three times its own record.
constexpr int64_t Frame_Grace_Ms = 3000;
// Bounds of the steps (each is one or two frames).
constexpr int Range_Rounds = 10;
constexpr int Period_Rounds = 4;
// The trace's frequency is trusted with this many points a period at least.
constexpr int Min_Points_Per_Period = 8;

// The link has failed: no frame will come (the supervision recovers it).
bool Link_Failed(const Acq_State& st) {
    return st.Link_Status.load() != Ft_Ok || st.Err_Link_Lost.load() || st.Err_FPGA_Config.load() || st.Err_Power_Fail.load() ||
           st.Err_FPGA_Lost.load();
}

double Micro_Volts_Per_Code(const Scope_Settings& s) {
    return Volts_Steps[static_cast<size_t>(s.Volts_Div)].uv * static_cast<double>(Probe_Factors[static_cast<size_t>(s.Probe)]) /
           32.0;
}

}  // namespace

Autoset_Service::Autoset_Service(Session& session, Prompts& prompts, Autoset_Wait wait, Autoset_Clock clock)
    : session_(session), prompts_(prompts), wait_(std::move(wait)), clock_(std::move(clock)) {
    if (!wait_) wait_ = [this](const std::function<bool()>& done) { session_.Wait_Until(done, true); };
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

Autoset_Service::~Autoset_Service() = default;

void Autoset_Service::Apply() { session_.Inst().Apply_Settings(); }

Autoset_Service::Take Autoset_Service::Next_Frame(Seen* seen) {
    Instrument& inst = session_.Inst();
    Acq_State& st = inst.State;
    const Device_Params want = inst.Params;
    const bool peak = (want.Trig_Flags & 0x08) == 0;
    const int64_t record_ms = static_cast<int64_t>(want.Smpl_Divider) * want.Record_Points / 100000;
    const int64_t deadline = clock_() + 3 * record_ms + Frame_Grace_Ms;
    for (;;) {
        st.Frame_Ready.store(false);
        wait_([&] { return cancel_.load() || st.Frame_Ready.load() || Link_Failed(st) || clock_() > deadline; });
        if (cancel_.load()) return Take::Cancelled;
        if (!st.Frame_Ready.load()) return Take::No_Frame;
        // Frames of an older configuration may still come in between.
        const bool taken = session_.With_Frame([&](const Frame_Data& f, const Status_Values&) {
            const Frame_Info& i = f.Info;
            if (i.Frame_uV_Div != want.Volts_Div_uV || i.Frame_Zero != want.Zero_Level ||
                i.Smpl_Period != static_cast<int32_t>(want.Smpl_Divider) || i.Frame_Trig_Code != want.Trig_Code ||
                (i.Peak_Det != 0) != peak || i.Ring_Flag != 0)
                return false;
            seen->span = Measure_Span(f);
            const double hyst = std::max(2.0, seen->span.Peak_To_Peak() / 4.0);
            seen->trace = Measure_Trace_Period(f, seen->span.Middle(), hyst);
            const Measurements m = Measure_Frame(i);
            seen->fm_hz = (m.Fin_Valid && m.FM_Input == 0 && m.Fin_Hz > 0.0) ? m.Fin_Hz : 0.0;
            return seen->span.valid;
        });
        if (taken) return Take::Ok;
    }
}

Autoset_Service::Take Autoset_Service::Settle_Range(Seen* seen) {
    Scope_Settings& s = session_.Inst().Settings;
    int finest = Volts_Step_Count - 1;  // no finer than a range that clipped
    for (int round = 0; round < Range_Rounds; ++round) {
        const Frame_Span sp = seen->span;
        if (sp.Clipped()) {
            if (s.Volts_Div > 0) {
                // Too big for this range: the next coarser one, with the
                // middle of what was seen in the middle.
                finest = std::min(finest, s.Volts_Div - 1);
                --s.Volts_Div;
                const double q2 = Micro_Volts_Per_Code(s);
                s.Zero_Level = static_cast<int>(
                    Clamp(Round_Half(Autoset_Centre_Code - sp.Micro_Volts(sp.Middle()) / q2), 0.0, 255.0));
            } else {
                // The coarsest range: move what shows toward the middle.
                const int z = static_cast<int>(
                    Clamp(Round_Half(s.Zero_Level + Autoset_Centre_Code - sp.Middle()), 0.0, 255.0));
                if (z == s.Zero_Level) return Take::Ok;  // nothing more to be done
                s.Zero_Level = z;
            }
        } else {
            const double vmin = sp.Micro_Volts(sp.lo), vmax = sp.Micro_Volts(sp.hi);
            // At most two steps finer at a time: the coarse range's codes
            // tell the finer one's only roughly.
            const Range_Choice c = Choose_Range(vmin, vmax, s.Probe, std::min(finest, s.Volts_Div + 2));
            if (c.volts_div == s.Volts_Div && std::abs(c.zero_level - s.Zero_Level) <= 2) return Take::Ok;
            s.Volts_Div = c.volts_div;
            s.Zero_Level = c.zero_level;
        }
        // The trigger stays on the signal's middle: expected where the
        // zero level puts it.
        const double mid_uv = sp.Micro_Volts(sp.Middle());
        s.Trig_Level = Clamp(s.Zero_Level + mid_uv / Micro_Volts_Per_Code(s), 0.0, 255.0);
        Apply();
        const Take t = Next_Frame(seen);
        if (t != Take::Ok) return t;
    }
    return Take::Ok;
}

Autoset_Service::Take Autoset_Service::Find_Frequency(Seen* seen, double* freq_hz) {
    Scope_Settings& s = session_.Inst().Settings;
    *freq_hz = 0.0;
    for (int round = 0; round < Period_Rounds; ++round) {
        if (seen->fm_hz > 0.0) {
            *freq_hz = seen->fm_hz;
            return Take::Ok;
        }
        const Trace_Period& t = seen->trace;
        const int points = seen->span.points;
        if (t.rising >= 3 && t.rising * Min_Points_Per_Period <= points) {
            *freq_hz = t.freq_hz;
            return Take::Ok;
        }
        // Too few periods: ten times slower (down to 0,1S, a second a
        // frame); too many for the points: ten times faster.
        int to = s.Time_Div;
        if (t.rising < 3) {
            to = std::max(Time_Step_100mS, s.Time_Div - 3);
        } else {
            to = std::min(Time_Step_Count - 1, s.Time_Div + 3);
        }
        if (to == s.Time_Div) return Take::Ok;
        s.Time_Div = to;
        Apply();
        const Take r = Next_Frame(seen);
        if (r != Take::Ok) return r;
    }
    return Take::Ok;
}

Autoset_Result Autoset_Service::Fail(Autoset_Outcome outcome) {
    Instrument& inst = session_.Inst();
    inst.Settings = *saved_;
    inst.Apply_Settings();
    const bool ru = inst.Settings.Russian;
    if (outcome == Autoset_Outcome::No_Signal)
        prompts_.Message_Box(autoset_text::Title(ru), autoset_text::No_Signal(ru), Prompt_Icon::Information,
                             Prompt_Buttons::Ok);
    if (outcome == Autoset_Outcome::No_Frames)
        prompts_.Message_Box(autoset_text::Title(ru), autoset_text::No_Frames(ru), Prompt_Icon::Warning,
                             Prompt_Buttons::Ok);
    Autoset_Result r;
    r.outcome = outcome;
    return r;
}

Autoset_Result Autoset_Service::Run() {
    cancel_.store(false);
    Instrument& inst = session_.Inst();
    Scope_Settings& s = inst.Settings;
    saved_ = std::make_unique<Scope_Settings>(s);
    if (!session_.Check_Link_On_Press()) {
        session_.Show_Link_Error();
        inst.Settings = *saved_;
        Autoset_Result r;
        r.outcome = Autoset_Outcome::Link_Error;
        return r;
    }
    const auto failed = [&](Take t) {
        return Fail(t == Take::Cancelled ? Autoset_Outcome::Cancelled : Autoset_Outcome::No_Frames);
    };

    // The survey: running, triggered on the input in auto mode (frames come
    // whatever the signal does), peak detect, the coarsest range, the zero
    // in the middle.
    s.Run = true;
    s.Sngl = false;
    s.Trig_On = true;
    s.Trig_Ext = false;
    s.Auto = true;
    s.Smpl_PeakDet = true;
    s.X_Pos = 0;
    s.Level_Rescale = false;
    s.Time_Div = Survey_Time_Div;
    s.Volts_Div = 0;
    s.Zero_Level = 127;
    s.Trig_Level = 127.0;
    Apply();
    Seen seen;
    Take t = Next_Frame(&seen);
    if (t == Take::Ok) t = Settle_Range(&seen);
    if (t != Take::Ok) return failed(t);

    // A flat input: no signal at 0 V, else a DC level.
    if (!seen.span.Clipped() && seen.span.Peak_To_Peak() < Autoset_Flat_Codes) {
        const double level_uv = seen.span.Micro_Volts(seen.span.mean);
        const double none_uv = Autoset_No_Signal_Codes * Volts_Steps[Volts_Step_Count - 1].uv *
                               static_cast<double>(Probe_Factors[static_cast<size_t>(s.Probe)]) / 32.0;
        if (std::fabs(level_uv) < none_uv) return Fail(Autoset_Outcome::No_Signal);
        const int volts_div = s.Volts_Div, zero = s.Zero_Level;
        const double trig = seen.span.mean;
        s = *saved_;
        s.Run = true;
        s.Sngl = false;
        s.Level_Rescale = false;
        s.Volts_Div = volts_div;
        s.Zero_Level = zero;
        s.Trig_Level = trig;
        Apply();
        Autoset_Result r;
        r.outcome = Autoset_Outcome::DC_Level;
        return r;
    }

    // The time base for 2 to 5 periods, then the range once more: at the
    // survey's time base a slow signal showed only part of its swing.
    double freq = 0.0;
    t = Find_Frequency(&seen, &freq);
    if (t != Take::Ok) return failed(t);
    if (freq > 0.0) {
        s.Time_Div = Choose_Time_Div(freq);
        Apply();
        t = Next_Frame(&seen);
        if (t == Take::Ok) t = Settle_Range(&seen);
        if (t != Take::Ok) return failed(t);
        // The frequency meter may have read something else than the trace
        // shows (another input, a reading of before): the trace decides
        // when it sees periods the meter's choice does not match.
        const Trace_Period& tr = seen.trace;
        if (tr.rising >= 3 && tr.rising * Min_Points_Per_Period <= seen.span.points) {
            const double shown = Periods_Shown(s.Time_Div, tr.freq_hz);
            if (shown < Autoset_Min_Periods * 0.9 || shown > Autoset_Max_Periods * 1.1) {
                freq = tr.freq_hz;
                s.Time_Div = Choose_Time_Div(freq);
                Apply();
                t = Next_Frame(&seen);
                if (t == Take::Ok) t = Settle_Range(&seen);
                if (t != Take::Ok) return failed(t);
            }
        }
    } else {
        s.Time_Div = saved_->Time_Div;  // no period found: the time base stays
    }

    // The user's sampling mode again, and the trigger on the middle of what
    // the frames show with it.
    s.Smpl_PeakDet = saved_->Smpl_PeakDet;
    s.Trig_Level = seen.span.Middle();
    Apply();
    t = Next_Frame(&seen);
    if (t != Take::Ok) return failed(t);
    if (std::fabs(seen.span.Middle() - s.Trig_Level) >= 1.0) {
        s.Trig_Level = seen.span.Middle();
        Apply();
    }
    Autoset_Result r;
    r.outcome = Autoset_Outcome::Done;
    r.freq_hz = freq;
    return r;
}

}  // namespace tovan
