// The rules of auto-set on made-up frames and numbers: the span of a frame
// (peak-detect pairs, clipping), the period of a trace, the range and zero
// level for a signal, the time base for a frequency.
#include "autoset/autoset_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "settings/scope_settings.h"
#include "settings/step_tables.h"

namespace tovan {
namespace {

// A frame of `n` points from a function of the point's index (pairs when
// `pairs`: the function's value and the one of the next half point).
std::unique_ptr<Frame_Data> Rules_Frame(int n, bool pairs, int32_t period_ticks, double (*code)(double)) {
    auto f = std::make_unique<Frame_Data>();
    f->Info.Smpl_Count = n;
    f->Info.Smpl_Period = period_ticks;
    f->Info.Frame_Zero = 127;
    f->Info.Frame_uV_Div = 1000000;
    for (int i = 0; i < n; ++i) {
        const double a = code(i), b = pairs ? code(i + 0.5) : a;
        f->Smpl_Buf_A[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(std::min(a, b)));
        f->Smpl_Buf_B[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(std::max(a, b)));
    }
    return f;
}

// 100 points a period, from 77 to 177.
double Rules_Sine(double i) { return 127 + 50 * std::sin(2 * 3.14159265358979 * i / 100); }
double Rules_Clipped(double i) { return i < 10 ? 255.0 : 100.0; }

TEST(Autoset_Rules, SpanOfPlainAndPeakDetectFrames) {
    const auto plain = Rules_Frame(1000, false, 400, Rules_Sine);
    const Frame_Span s = Measure_Span(*plain);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.lo, 77);
    EXPECT_EQ(s.hi, 177);
    EXPECT_FALSE(s.Clipped());
    EXPECT_NEAR(s.mean, 127, 0.5);
    EXPECT_DOUBLE_EQ(s.Micro_Volts(159), 1000000.0);  // 32 codes above zero: one division
    // The empty rest of the arrays is not part of the frame.
    plain->Info.Smpl_Count = 25;
    EXPECT_EQ(Measure_Span(*plain).hi, 177);
    EXPECT_GT(Measure_Span(*plain).lo, 120);

    const Frame_Span clipped = Measure_Span(*Rules_Frame(100, true, 400, Rules_Clipped));
    EXPECT_TRUE(clipped.clipped_hi);
    EXPECT_FALSE(clipped.clipped_lo);
    Frame_Data empty;
    EXPECT_FALSE(Measure_Span(empty).valid);
}

TEST(Autoset_Rules, TracePeriodFromRisingCrossings) {
    // 10 periods of 100 points of 4 us: 2.5 kHz.
    const auto f = Rules_Frame(1000, false, 400, Rules_Sine);
    const Trace_Period t = Measure_Trace_Period(*f, 127, 12);
    EXPECT_EQ(t.rising, 9);  // the first period starts at the level: not a crossing
    EXPECT_NEAR(t.freq_hz, 2500, 2500 * 0.01);
    // A band wider than the swing sees nothing.
    EXPECT_EQ(Measure_Trace_Period(*f, 127, 60).rising, 0);
    EXPECT_EQ(Measure_Trace_Period(*f, 127, 60).freq_hz, 0);
    // Peak-detect pairs: the same periods.
    EXPECT_EQ(Measure_Trace_Period(*Rules_Frame(1000, true, 400, Rules_Sine), 127, 12).rising, 9);
}

struct Rules_Range_Case {
    const char* name;
    double vmin_v, vmax_v;
    int probe;
    int volts_div;  // expected step
    int zero;
    bool fits;
};

class Rules_Range : public ::testing::TestWithParam<Rules_Range_Case> {};

TEST_P(Rules_Range, FinestStepThatHoldsAndCentres) {
    const auto& c = GetParam();
    const Range_Choice r = Choose_Range(c.vmin_v * 1e6, c.vmax_v * 1e6, c.probe, Volts_Step_Count - 1);
    EXPECT_EQ(r.volts_div, c.volts_div);
    EXPECT_EQ(r.zero_level, c.zero);
    EXPECT_EQ(r.fits, c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Autoset, Rules_Range,
    ::testing::Values(
        // 90 % of 8 divisions: 7.2 divisions of peak-to-peak at most.
        Rules_Range_Case{"EightVoltsAtTwo", -4, 4, Probe_x1, 0, 128, true},
        Rules_Range_Case{"SevenVoltsAtOne", -3.5, 3.5, Probe_x1, 1, 128, true},
        Rules_Range_Case{"JustOverNinetyPercent", -0.185, 0.185, Probe_x1, 4, 128, true},
        Rules_Range_Case{"JustUnderNinetyPercent", -0.179, 0.179, Probe_x1, 5, 128, true},
        Rules_Range_Case{"OffsetSignalCentred", 0.1, 0.3, Probe_x1, 4, 64, true},
        // A DC level: the finest step at which the zero can still move it
        // to the middle.
        Rules_Range_Case{"DCLevel", 1.5, 1.5, Probe_x1, 2, 32, true},
        Rules_Range_Case{"NegativeDCLevel", -0.6, -0.6, Probe_x1, 3, 224, true},
        Rules_Range_Case{"ProbeScalesTheSteps", -40, 40, Probe_x10, 0, 128, true},
        Rules_Range_Case{"TooBigForAnyStep", -9, 9, Probe_x1, 0, 128, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(Autoset_Rules, NoFinerThanAllowed) {
    EXPECT_EQ(Choose_Range(-0.01e6, 0.01e6, Probe_x1, 2).volts_div, 2);
}

struct Rules_Time_Case {
    double freq_hz;
    const char* step;  // expected caption
};

class Rules_Time : public ::testing::TestWithParam<Rules_Time_Case> {};

TEST_P(Rules_Time, TwoToFivePeriods) {
    const auto& c = GetParam();
    const int i = Choose_Time_Div(c.freq_hz);
    EXPECT_STREQ(Time_Steps[static_cast<size_t>(i)].caption, c.step);
    const double shown = Periods_Shown(i, c.freq_hz);
    if (i != 0 && i != Time_Step_Count - 1) {
        EXPECT_GE(shown, 2.0 - 1e-9);
        EXPECT_LE(shown, 5.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Autoset, Rules_Time,
                         ::testing::Values(Rules_Time_Case{1000, "0,2mS"}, Rules_Time_Case{200, "1mS"},
                                           Rules_Time_Case{50, "5mS"}, Rules_Time_Case{2.2e6, "0,1uS"},
                                           Rules_Time_Case{7e6, "50nS"}, Rules_Time_Case{3e7, "50nS"},
                                           Rules_Time_Case{0.001, "20S"}, Rules_Time_Case{499, "0,5mS"}));

}  // namespace
}  // namespace tovan
