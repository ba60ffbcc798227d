// Auto-set end to end on the virtual instrument (its manual clock, its own
// calibration values taken by the session): every generator waveform at
// several frequencies and amplitudes, pulses, DC levels of either sign and
// no signal at all, started from settings that show none of them well. The
// result is judged on the frames that come after it: the peak-to-peak
// fills at most 90 % of the plot and would not fit the next finer step,
// the signal sits in the middle, the 10 divisions show 2 to 5 periods, and
// the trigger level is at the signal's middle. No signal leaves every
// setting as it was.
#include "autoset/autoset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/protocol.h"
#include "device/virtual_instrument.h"
#include "i18n/bench_texts.h"
#include "settings/control_values.h"
#include "support/scripted_prompts.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

// The session on the virtual instrument with its manual clock, calibrated
// (0 V reads 0 V) and in service mode, so that the generator's amplitude
// goes below 1 V.
struct Autoset_Rig {
    fs::path dir;
    test_support::Scripted_Prompts prompts;
    std::shared_ptr<Manual_Device_Clock> clock = std::make_shared<Manual_Device_Clock>();
    Device_Calibration cal;
    Virtual_Instrument* vi = nullptr;
    std::unique_ptr<Session> s;

    Autoset_Rig() {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("tovan1_autoset_test_" +
               std::to_string(static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count())) +
               "_" + std::to_string(n++));
        fs::create_directories(dir);
        std::ofstream(dir / "tovan1.ini") << "[Common]\nRussian=0\n[System]\nNo_Excuse=1\n";
        Session_Options o;
        o.demo = true;
        o.ini_path = (dir / "tovan1.ini").string();
        o.link_factory = [this](Link_Kind) {
            auto v = std::make_unique<Virtual_Instrument>(clock, 1, cal);
            vi = v.get();
            return v;
        };
        o.thread_sleep = [this](int ms) { vi->Advance(std::chrono::milliseconds(ms)); };
        s = std::make_unique<Session>(o, prompts);
        Scope_Settings& st = Settings();
        st.Z_P1 = cal.z_p1;
        st.Z_P2 = cal.z_p2;
        st.Offset = cal.input_offset;
        s->Inst().Refresh_View();
        s->Start_Thread();
        s->First_Activation();
    }
    ~Autoset_Rig() {
        s->Shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Moves device time on until `done` holds (bounded).
    bool Run_Until(const std::function<bool()>& done, int steps = 6000) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            vi->Advance(std::chrono::milliseconds(5));
            s->Wait_Passes(1);
        }
        return done();
    }
    std::unique_ptr<Autoset_Service> Service() {
        return std::make_unique<Autoset_Service>(
            *s, prompts, [this](const std::function<bool()>& done) { Run_Until(done); },
            [this] { return vi->Now_Ns() / 1000000; });
    }
    Scope_Settings& Settings() { return s->Inst().Settings; }
    // The second frame decoded with the parameters in force.
    std::unique_ptr<Frame_Data> Frame_After() {
        const Device_Params& p = s->Inst().Params;
        auto f = std::make_unique<Frame_Data>();
        int matching = 0;
        const bool got = Run_Until([&] {
            if (!s->Inst().State.Frame_Ready.exchange(false)) return false;
            const bool match = s->With_Frame([&](const Frame_Data& fr, const Status_Values&) {
                if (fr.Info.Frame_uV_Div != p.Volts_Div_uV || fr.Info.Frame_Zero != p.Zero_Level ||
                    fr.Info.Smpl_Period != static_cast<int32_t>(p.Smpl_Divider) ||
                    fr.Info.Frame_Trig_Code != p.Trig_Code)
                    return false;
                *f = fr;
                return true;
            });
            return match && ++matching == 2;
        });
        EXPECT_TRUE(got);
        return f;
    }
};

enum class Autoset_Signal { Wave, Pulse, DC, None };

struct Autoset_Case {
    const char* name;
    Autoset_Signal kind;
    int wave;        // for Wave
    double freq_hz;  // Wave and Pulse
    double volts;    // peak amplitude; for DC the level (its sign too)
    double duty;     // Pulse
};

// Where each case starts: stopped, 20 uS/div, 50 mV/div, the zero low, the
// trigger off and high.
void Autoset_Start_Settings(Scope_Settings& s) {
    s.Run = false;
    s.Time_Div = 18;  // 20uS
    s.Volts_Div = Volts_Step_Count - 1;
    s.Zero_Level = 60;
    s.Trig_Level = 200;
    s.Trig_On = false;
    s.Auto = false;
}

void Autoset_Generator(Scope_Settings& s, const Autoset_Case& c) {
    s.Gen_On = c.kind != Autoset_Signal::None;
    switch (c.kind) {
        case Autoset_Signal::Wave:
            s.Gen_Wave = c.wave;
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Frequency, c.freq_hz).fault, Set_Fault::None);
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Amplitude, c.volts).fault, Set_Fault::None);
            break;
        case Autoset_Signal::Pulse:
            s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Pulse_Period, 1 / c.freq_hz).fault, Set_Fault::None);
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Pulse_Width, c.duty / c.freq_hz).fault, Set_Fault::None);
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Amplitude, c.volts).fault, Set_Fault::None);
            break;
        case Autoset_Signal::DC:
            // Pulses of 100 % (or 0 %) duty: the output stays at +A (or -A).
            s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Pulse_Period, 1e-3).fault, Set_Fault::None);
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Pulse_Width, c.volts > 0 ? 1e-3 : 0.0).fault, Set_Fault::None);
            ASSERT_EQ(Set_Field_Value(s, Value_Field::Amplitude, std::fabs(c.volts)).fault, Set_Fault::None);
            break;
        case Autoset_Signal::None: break;
    }
}

// The frequency the generator makes.
double Autoset_True_Frequency(const Device_Params& p, const Autoset_Case& c) {
    if (c.kind == Autoset_Signal::Pulse) return 1e8 / static_cast<double>(p.Pulse_Period);
    return 0.1 * static_cast<double>(p.Gen_Freq);
}

// Codes of the frame: lowest, highest.
void Autoset_Codes(const Frame_Data& f, int* lo, int* hi) {
    *lo = 255;
    *hi = 0;
    for (int i = 0; i < f.Info.Smpl_Count; ++i) {
        *lo = std::min({*lo, f.Smpl_Buf_A[static_cast<size_t>(i)], f.Smpl_Buf_B[static_cast<size_t>(i)]});
        *hi = std::max({*hi, f.Smpl_Buf_A[static_cast<size_t>(i)], f.Smpl_Buf_B[static_cast<size_t>(i)]});
    }
}

// Rising crossings of `level` (with a band of `band` codes) in the first 10
// divisions of the frame: the periods the screen shows, give or take one.
int Autoset_Rising_In_Ten_Divisions(const Frame_Data& f, uint64_t time_div_ns, double level, double band) {
    const double per_div = static_cast<double>(time_div_ns) / (f.Info.Smpl_Period * 10.0);
    const int end = std::min(f.Info.Smpl_Count, static_cast<int>(10 * per_div));
    int state = 0, rising = 0;
    for (int i = 0; i < end; ++i) {
        const double lo = std::min(f.Smpl_Buf_A[static_cast<size_t>(i)], f.Smpl_Buf_B[static_cast<size_t>(i)]);
        const double hi = std::max(f.Smpl_Buf_A[static_cast<size_t>(i)], f.Smpl_Buf_B[static_cast<size_t>(i)]);
        if (state >= 0 && lo < level - band) state = -1;
        else if (state <= 0 && hi > level + band) {
            if (state < 0) ++rising;
            state = 1;
        }
    }
    return rising;
}

class Autoset_Run : public ::testing::TestWithParam<Autoset_Case> {};

TEST_P(Autoset_Run, MeetsTheRuleOnTheFramesAfterIt) {
    const Autoset_Case& c = GetParam();
    Autoset_Rig r;
    Scope_Settings& s = r.Settings();
    Autoset_Start_Settings(s);
    Autoset_Generator(s, c);
    if (HasFatalFailure()) return;
    r.s->Inst().Apply_Settings();
    // The generator makes the signal the case names.
    const Device_Params& made = r.s->Inst().Params;
    if (c.kind == Autoset_Signal::Wave || c.kind == Autoset_Signal::Pulse) {
        ASSERT_NEAR(Autoset_True_Frequency(made, c), c.freq_hz, c.freq_hz * 1e-3);
    }
    if (c.kind == Autoset_Signal::Pulse) {
        ASSERT_NEAR(static_cast<double>(made.Pulse_Width) / static_cast<double>(made.Pulse_Period), c.duty, 0.01);
    }
    const Scope_Settings before = s;
    const Device_Params params_before = r.s->Inst().Params;

    const Autoset_Result res = r.Service()->Run();

    if (c.kind == Autoset_Signal::None) {
        EXPECT_EQ(res.outcome, Autoset_Outcome::No_Signal);
        ASSERT_EQ(r.prompts.shown.size(), 1u);
        EXPECT_EQ(r.prompts.shown[0].text, autoset_text::No_Signal(false));
        // Every setting as it was, and the same device words again.
        EXPECT_EQ(s.Run, before.Run);
        EXPECT_EQ(s.Time_Div, before.Time_Div);
        EXPECT_EQ(s.Volts_Div, before.Volts_Div);
        EXPECT_EQ(s.Zero_Level, before.Zero_Level);
        EXPECT_DOUBLE_EQ(s.Trig_Level, before.Trig_Level);
        EXPECT_EQ(s.Trig_On, before.Trig_On);
        EXPECT_EQ(s.Auto, before.Auto);
        EXPECT_EQ(s.Smpl_PeakDet, before.Smpl_PeakDet);
        const Device_Params& p = r.s->Inst().Params;
        EXPECT_EQ(p.Smpl_Divider, params_before.Smpl_Divider);
        EXPECT_EQ(p.Offset_DAC, params_before.Offset_DAC);
        EXPECT_EQ(p.Thr_Low, params_before.Thr_Low);
        EXPECT_EQ(p.Thr_High, params_before.Thr_High);
        EXPECT_EQ(p.Gain_Byte, params_before.Gain_Byte);
        EXPECT_EQ(p.Trig_Flags, params_before.Trig_Flags);
        EXPECT_FALSE(r.s->Inst().State.Run_State.load());
        EXPECT_TRUE(r.Run_Until([&] { return r.vi->Register(0, Reg_Thr_Low) == params_before.Thr_Low; }));
        EXPECT_EQ(r.vi->Register(0, Reg_Gain), params_before.Gain_Byte);
        EXPECT_EQ(r.vi->Register(0, Reg_Offset_DAC) | r.vi->Register(0, Reg_Offset_DAC + 1) << 8,
                  params_before.Offset_DAC);
        return;
    }
    EXPECT_TRUE(r.prompts.shown.empty());
    EXPECT_EQ(res.outcome, c.kind == Autoset_Signal::DC ? Autoset_Outcome::DC_Level : Autoset_Outcome::Done);
    EXPECT_TRUE(s.Run);

    const std::unique_ptr<Frame_Data> f = r.Frame_After();
    int lo = 0, hi = 0;
    Autoset_Codes(*f, &lo, &hi);
    const double mid = (lo + hi) / 2.0;
    SCOPED_TRACE("codes " + std::to_string(lo) + " .. " + std::to_string(hi) + " at " +
                 Volts_Steps[static_cast<size_t>(s.Volts_Div)].caption[0] + "/div, zero " +
                 std::to_string(s.Zero_Level) + ", " + Time_Steps[static_cast<size_t>(s.Time_Div)].caption);
    // Nothing clipped, at most 90 % of the height, in the middle.
    EXPECT_GT(lo, 0);
    EXPECT_LT(hi, 254);
    EXPECT_LE(hi - lo, Autoset_Fill_Codes + 2);  // the noise of one frame may add a code either end
    EXPECT_NEAR(mid, Autoset_Centre_Code, 3.0);
    // The next finer step would not do: too big, or too far off zero to centre.
    if (s.Volts_Div < Volts_Step_Count - 1) {
        const double ratio = static_cast<double>(Volts_Steps[static_cast<size_t>(s.Volts_Div)].uv) /
                             Volts_Steps[static_cast<size_t>(s.Volts_Div + 1)].uv;
        const double mid_codes = (mid - s.Zero_Level) * ratio;
        EXPECT_TRUE((hi - lo) * ratio > Autoset_Fill_Codes - 4 || std::fabs(mid_codes) > Autoset_Centre_Code - 2)
            << "the signal would fit " << Volts_Steps[static_cast<size_t>(s.Volts_Div + 1)].caption[0];
    }
    // The trigger level at the signal's middle.
    EXPECT_NEAR(s.Trig_Level, mid, 3.0);

    if (c.kind == Autoset_Signal::DC) {
        EXPECT_LT(hi - lo, Autoset_Flat_Codes);
        EXPECT_EQ(s.Time_Div, before.Time_Div);  // no period: the time base stays
        return;
    }
    // 2 to 5 periods on the 10 divisions, and triggered frames.
    const double f_true = Autoset_True_Frequency(r.s->Inst().Params, c);
    const double periods = Periods_Shown(s.Time_Div, f_true);
    EXPECT_GE(periods, Autoset_Min_Periods - 1e-9);
    EXPECT_LE(periods, Autoset_Max_Periods + 1e-9);
    const int rising = Autoset_Rising_In_Ten_Divisions(*f, s.Time_Div_ns(), s.Trig_Level, (hi - lo) / 4.0);
    EXPECT_GE(rising, 1);
    EXPECT_LE(rising, 6);
    EXPECT_NEAR(res.freq_hz, f_true, f_true * 1e-3);
    EXPECT_EQ(f->Info.Trig_Mark, 1);
    EXPECT_TRUE(s.Trig_On);
}

constexpr Autoset_Signal Sig_Wave = Autoset_Signal::Wave;

INSTANTIATE_TEST_SUITE_P(
    Waveforms, Autoset_Run,
    ::testing::Values(
        Autoset_Case{"Sine50Hz4V", Sig_Wave, Wave_Sin, 50, 4.0, 0},
        Autoset_Case{"Sine1kHz2V5", Sig_Wave, Wave_Sin, 1000, 2.5, 0},
        Autoset_Case{"Sine25kHz1V2", Sig_Wave, Wave_Sin, 25000, 1.2, 0},
        Autoset_Case{"Sine300kHz500mV", Sig_Wave, Wave_Sin, 300e3, 0.5, 0},
        Autoset_Case{"Sine3MHz200mV", Sig_Wave, Wave_Sin, 3e6, 0.2, 0},
        Autoset_Case{"Sine7MHz100mV", Sig_Wave, Wave_Sin, 7e6, 0.1, 0},
        Autoset_Case{"Rect200Hz100mV", Sig_Wave, Wave_Rect, 200, 0.1, 0},
        Autoset_Case{"Rect5kHz4V", Sig_Wave, Wave_Rect, 5000, 4.0, 0},
        Autoset_Case{"Rect700kHz1V5", Sig_Wave, Wave_Rect, 700e3, 1.5, 0},
        Autoset_Case{"Triangle1k5Hz300mV", Sig_Wave, Wave_Trian, 1500, 0.3, 0},
        Autoset_Case{"Triangle60kHz3V", Sig_Wave, Wave_Trian, 60e3, 3.0, 0},
        Autoset_Case{"RampUp400Hz2V", Sig_Wave, Wave_Up_Trian, 400, 2.0, 0},
        Autoset_Case{"RampUp120kHz800mV", Sig_Wave, Wave_Up_Trian, 120e3, 0.8, 0},
        Autoset_Case{"RampDown9kHz1V2", Sig_Wave, Wave_Dn_Trian, 9000, 1.2, 0},
        Autoset_Case{"RampDown800kHz150mV", Sig_Wave, Wave_Dn_Trian, 800e3, 0.15, 0},
        Autoset_Case{"Pulse1kHzQuarter2V", Autoset_Signal::Pulse, 0, 1000, 2.0, 0.25},
        Autoset_Case{"Pulse20kHzTenth600mV", Autoset_Signal::Pulse, 0, 20e3, 0.6, 0.1},
        Autoset_Case{"DCLevelPositive", Autoset_Signal::DC, 0, 0, 1.5, 0},
        Autoset_Case{"DCLevelNegative", Autoset_Signal::DC, 0, 0, -0.6, 0},
        Autoset_Case{"NoSignal", Autoset_Signal::None, 0, 0, 0, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A cancel from inside the wait puts everything back, without a word.
TEST(Autoset_Cancel, PutsTheSettingsBack) {
    Autoset_Rig r;
    Scope_Settings& s = r.Settings();
    Autoset_Start_Settings(s);
    s.Gen_On = true;
    r.s->Inst().Apply_Settings();
    const Scope_Settings before = s;
    Autoset_Service* svc = nullptr;
    int looks = 0;
    Autoset_Service service(*r.s, r.prompts, [&](const std::function<bool()>& done) {
        r.Run_Until([&] {
            if (++looks == 3) svc->Cancel();
            return done();
        });
    });
    svc = &service;
    EXPECT_EQ(service.Run().outcome, Autoset_Outcome::Cancelled);
    EXPECT_TRUE(r.prompts.shown.empty());
    EXPECT_EQ(s.Run, before.Run);
    EXPECT_EQ(s.Volts_Div, before.Volts_Div);
    EXPECT_EQ(s.Time_Div, before.Time_Div);
    EXPECT_EQ(s.Zero_Level, before.Zero_Level);
    EXPECT_DOUBLE_EQ(s.Trig_Level, before.Trig_Level);
}

// A link that stops answering: no frames, a message, the settings as before.
TEST(Autoset_Cancel, NoFramesFromAnUnpluggedDevice) {
    Autoset_Rig r;
    Scope_Settings& s = r.Settings();
    Autoset_Start_Settings(s);
    s.Gen_On = true;
    s.Run = true;
    r.s->Inst().Apply_Settings();
    ASSERT_TRUE(r.Run_Until([&] { return r.s->Inst().State.Frames_Total.load() > 0; }));
    const Scope_Settings before = s;
    bool unplugged = false;
    Autoset_Service service(
        *r.s, r.prompts,
        [&](const std::function<bool()>& done) {
            if (!unplugged) {
                unplugged = true;
                r.vi->Unplug();
            }
            r.Run_Until(done);
        },
        [&] { return r.vi->Now_Ns() / 1000000; });
    EXPECT_EQ(service.Run().outcome, Autoset_Outcome::No_Frames);
    ASSERT_EQ(r.prompts.shown.size(), 1u);
    EXPECT_EQ(r.prompts.shown[0].text, autoset_text::No_Frames(false));
    EXPECT_EQ(s.Volts_Div, before.Volts_Div);
    EXPECT_EQ(s.Time_Div, before.Time_Div);
    EXPECT_EQ(s.Zero_Level, before.Zero_Level);
}

}  // namespace
}  // namespace tovan
