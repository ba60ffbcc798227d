#include "device/virtual_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tovan {
namespace {

constexpr uint64_t Model_Seed = 11;
constexpr double Model_Ticks_Per_Second = 1e8;

uint64_t Model_Phase_Step(double hz) { return static_cast<uint64_t>(std::llround(hz / Model_Ticks_Per_Second * 1099511627776.0)); }

TEST(SinTurns, AgreesWithAPreciseSineToAFewUnitsInTheLastPlace) {
    // Reference in extended precision where the platform has it.
    const bool extended = sizeof(long double) > sizeof(double);
    const double tol = extended ? 4e-16 : 2e-15;
    auto reference = [](double p) {
        return static_cast<double>(std::sin(static_cast<long double>(p) * 2.0L * std::numbers::pi_v<long double>));
    };
    std::vector<double> turns = {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 - 1e-12,
                                 1e-9, 0.25 - 1e-9, 0.25 + 1e-9, 0.5 - 1e-12, 0.7499999999};
    for (uint64_t i = 0; i < 200000; ++i) turns.push_back(static_cast<double>(Mix64(i) >> 11) * 0x1p-53);
    double worst = 0.0;
    for (double p : turns) worst = std::max(worst, std::fabs(Sin_Turns(p) - reference(p)));
    EXPECT_LE(worst, tol);
    // Exact where the sine is exact.
    EXPECT_EQ(Sin_Turns(0.0), 0.0);
    EXPECT_EQ(Sin_Turns(0.25), 1.0);
    EXPECT_EQ(Sin_Turns(0.75), -1.0);
}

// A generator set-up on the 1 V/div input range (DC), 2.392 V amplitude.
Signal_Setup Model_Setup(uint8_t mode, uint64_t word1, uint64_t word2 = 0, uint32_t mod_word = 0) {
    Signal_Setup s;
    s.gen_mode = mode;
    s.word1 = word1;
    s.word2 = word2;
    s.ampl_code = 300;
    s.mod_word = mod_word;
    s.gain_byte = 0x07;
    return s;
}

struct Volts_Range_Case {
    const char* name;
    Signal_Setup setup;
    bool sweeping;      // a sweep started at tick 0, 10 ticks a sample, 2500 samples
    double max_turns;   // most cycles a tick can move the waveform by
    double slope;       // most change of the unit waveform per cycle (0: not checked for tightness)
    uint64_t max_ticks = 60'000;  // the noise's range is exact only over a few dozen values
};
void PrintTo(const Volts_Range_Case& c, std::ostream* os) { *os << c.name; }

class VoltsRange : public ::testing::TestWithParam<Volts_Range_Case> {};

// The range over an interval must hold every sample in it, and (where the
// waveform's course is known exactly) come within one tick's change of
// the samples' own extremes.
TEST_P(VoltsRange, HoldsEverySampleAndLittleMore) {
    const Volts_Range_Case& c = GetParam();
    Signal_Model m(c.setup, Device_Calibration{}, Model_Seed);
    if (c.sweeping) m.Set_Sweep(0, 10, 2500);
    const double ampl = m.Amplitude();
    for (uint64_t ticks : {5ull, 37ull, 300ull, 1000ull, 60'000ull}) {
        if (ticks > c.max_ticks) continue;
        for (int k = 0; k < 40; ++k) {
            const int64_t t = static_cast<int64_t>(Mix64(static_cast<uint64_t>(k) * 977 + ticks) % 20'000'000);
            double vmin, vmax;
            m.Volts_Range(t, ticks, vmin, vmax);
            double smin = 1e9, smax = -1e9;
            for (uint64_t i = 0; i < ticks; ++i) {
                const double v = m.Gen_Volts(t + static_cast<int64_t>(i));
                smin = std::min(smin, v);
                smax = std::max(smax, v);
            }
            SCOPED_TRACE("ticks " + std::to_string(ticks) + " at " + std::to_string(t));
            EXPECT_LE(vmin, smin + 1e-12);
            EXPECT_GE(vmax, smax - 1e-12);
            if (c.slope > 0.0) {
                const double step = ampl * c.slope * c.max_turns + 1e-12;
                EXPECT_LE(smin - vmin, step);
                EXPECT_LE(vmax - smax, step);
            }
        }
    }
}

constexpr double Model_F1k = 1e3 / Model_Ticks_Per_Second;       // turns per tick at 1 kHz
constexpr double Model_F170k = 170e3 / Model_Ticks_Per_Second;

INSTANTIATE_TEST_SUITE_P(
    Kinds, VoltsRange,
    ::testing::Values(
        Volts_Range_Case{"Sine1k", Model_Setup(0, Model_Phase_Step(1e3)), false, Model_F1k, 2 * std::numbers::pi},
        Volts_Range_Case{"Sine170k", Model_Setup(0, Model_Phase_Step(170e3)), false, Model_F170k, 2 * std::numbers::pi},
        Volts_Range_Case{"RampUp", Model_Setup(1, Model_Phase_Step(170e3)), false, Model_F170k, 2.0},
        Volts_Range_Case{"RampDown", Model_Setup(2, Model_Phase_Step(170e3)), false, Model_F170k, 2.0},
        Volts_Range_Case{"Square", Model_Setup(3, Model_Phase_Step(170e3)), false, Model_F170k, 1e-9},
        Volts_Range_Case{"Triangle", Model_Setup(4, Model_Phase_Step(170e3)), false, Model_F170k, 4.0},
        Volts_Range_Case{"Sweep", Model_Setup(0x08, Model_Phase_Step(1e3), 5000), true, Model_F1k + 5000 * 2500 * 0x1p-40,
                   2 * std::numbers::pi},
        Volts_Range_Case{"PulseNarrow", Model_Setup(0x10, 999, 3), false, 0, 1e-9},
        Volts_Range_Case{"PulseWide", Model_Setup(0x10, 70, 69), false, 0, 1e-9},
        Volts_Range_Case{"FM", Model_Setup(0x18, Model_Phase_Step(170e3), 2000, 30000), false, 0, 0},
        Volts_Range_Case{"AM", Model_Setup(0x23, Model_Phase_Step(170e3), 40000, 30000), false, 0, 0},
        Volts_Range_Case{"NoiseShort", Model_Setup(0x28, 0), false, 0, 0, 300}),
    [](const auto& tp) { return std::string(tp.param.name); });

struct Phase_Bin_Case {
    const char* name;
    Signal_Setup setup;
};
void PrintTo(const Phase_Bin_Case& c, std::ostream* os) { *os << c.name; }

class PhaseBins : public ::testing::TestWithParam<Phase_Bin_Case> {};

// The trigger search steps over bins on the strength of these bounds: a
// sample outside its bin's codes, or a level the bin says cannot be,
// would let it miss a trigger.
TEST_P(PhaseBins, HoldEverySampleOfTheirStretch) {
    Signal_Model m(GetParam().setup, Device_Calibration{}, Model_Seed);
    m.Prepare_Bins();
    ASSERT_TRUE(m.Has_Bins());
    for (uint64_t i = 0; i < 300000; ++i) {
        const int64_t t = static_cast<int64_t>(Mix64(i) % 1'000'000'000);
        double phase = 0.0;
        const int b = m.Bin(t, &phase);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, Signal_Model::Phase_Bins);
        uint8_t code;
        bool level;
        m.Sample(t, code, level);
        ASSERT_LE(m.Bin_Lo(b), code) << "tick " << t;
        ASSERT_GE(m.Bin_Hi(b), code) << "tick " << t;
        if (m.Bin_Level(b) >= 0) {
            ASSERT_EQ(m.Bin_Level(b), level ? 1 : 0) << "tick " << t;
        }
        // Ticks_For never overstates the time to the bin's end.
        const double to_end = (b + 1.0) / Signal_Model::Phase_Bins - phase;
        const int64_t inside = static_cast<int64_t>(m.Ticks_For(to_end)) - 1;
        if (inside > 0) {
            double p2 = 0.0;
            ASSERT_EQ(m.Bin(t + inside, &p2), b) << "tick " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PhaseBins,
    ::testing::Values(Phase_Bin_Case{"Sine", Model_Setup(0, Model_Phase_Step(1e3))}, Phase_Bin_Case{"RampUp", Model_Setup(1, Model_Phase_Step(3.3e3))},
                      Phase_Bin_Case{"RampDown", Model_Setup(2, Model_Phase_Step(3.3e3))},
                      Phase_Bin_Case{"Square", Model_Setup(3, Model_Phase_Step(12.5e3))},
                      Phase_Bin_Case{"Triangle", Model_Setup(4, Model_Phase_Step(12.5e3))},
                      Phase_Bin_Case{"SweepBeforeItsStart", Model_Setup(0x08, Model_Phase_Step(1e3), 5000)},
                      Phase_Bin_Case{"PulseLongPeriod", Model_Setup(0x10, 99'999, 7)},
                      Phase_Bin_Case{"PulseShortPeriod", Model_Setup(0x10, 999, 501)},
                      Phase_Bin_Case{"PulseFewTicks", Model_Setup(0x10, 6, 3)}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace tovan
