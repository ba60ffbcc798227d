// Typed values and wheel steps of the generator bars and the trigger level:
// which value a typed one becomes (the range button it needs, the bars'
// positions, what the field then shows and what the device gets), which
// values are refused (and that they change nothing), and one wheel step of
// each control.
#include "settings/control_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "settings/compute_params.h"

namespace tovan {
namespace {

// One typed value: the generator and trigger settings before it, the field and value typed, and
// what must hold after: the fault (None when accepted), the bar positions, the trigger level and
// the value the field then shows.
struct Value_Set_Case {
    const char* name;
    // Before.
    Gen_Mode_Sel mode;
    // Range and waveform constants as the settings use them; the range decides the step of each
    // bar position.
    int range, wave;
    // Copied into No_Excuse; the cases with true reach 50 MHz and amplitudes below 1 V, which the
    // others refuse.
    bool service;
    // Coarse and fine bar positions (F_fast, F_slow). In plain mode on Gen_10K_1S a coarse
    // position is 10 Hz and a fine one 0.1 Hz, so 1234.56 Hz becomes 123 and 46, shown as 1234.6.
    int fast, slow;
    int ampl;
    // An index into Volts_Steps and the zero line's ADC code; the zero is also the starting
    // trigger level.
    int volts_div, zero;
    // Typed.
    Value_Field field;
    double value;
    // After.
    Set_Fault fault;
    // Compared after Compute_Params has run on the changed settings; for a refusal they equal the
    // values before.
    int range_after, fast_after, slow_after, ampl_after;
    double trig_after;  // the trigger level (NaN: not looked at)
    double shown;       // what the field shows, in the base unit
};

// Builds the settings a case starts from, with the generator on.
Scope_Settings Value_Setup(const Value_Set_Case& c) {
    Scope_Settings s;
    s.Gen_On = true;
    s.Gen_Mode_Button = c.mode;
    s.Gen_Range = c.range;
    s.Gen_Wave = c.wave;
    s.No_Excuse = c.service;
    s.F_fast = c.fast;
    s.F_slow = c.slow;
    s.Ampl = c.ampl;
    s.Volts_Div = c.volts_div;
    s.Zero_Level = c.zero;
    // The trigger starts on the zero line, so a typed level counts its volts from there: 0.25 V at
    // 1 V/div is 8 codes above 127, or 135.
    s.Trig_Level = c.zero;
    return s;
}

class Value_Set : public ::testing::TestWithParam<Value_Set_Case> {};

// Runs Compute_Params, keeps a copy, types the value, runs Compute_Params again, then checks the
// positions, that a refusal changed nothing, the value read back, and the device word.
TEST_P(Value_Set, NearestMakeableValueOrRefusal) {
    const auto& c = GetParam();
    Scope_Settings s = Value_Setup(c);
    Device_Params p;
    Compute_Params(s, p);  // the record as the window holds it: rules applied
    const Scope_Settings before = s;
    const Set_Result r = Set_Field_Value(s, c.field, c.value);
    EXPECT_EQ(r.fault, c.fault);
    // Brings p up to date with the new positions, so the device words checked below follow the
    // typed value and not the one before.
    Compute_Params(s, p);
    EXPECT_EQ(s.Gen_Range, c.range_after);
    EXPECT_EQ(s.F_fast, c.fast_after);
    EXPECT_EQ(s.F_slow, c.slow_after);
    EXPECT_EQ(s.Ampl, c.ampl_after);
    // NaN marks a case whose trigger level is not looked at; isnan is needed because NaN never
    // compares equal.
    if (!std::isnan(c.trig_after)) {
        EXPECT_DOUBLE_EQ(s.Trig_Level, c.trig_after);
    }
    // Refused cases stop here: their expected shown value is 0 and is never compared.
    if (c.fault != Set_Fault::None) {
        // A refusal changes nothing.
        EXPECT_EQ(s.Gen_Range, before.Gen_Range);
        EXPECT_EQ(s.F_fast, before.F_fast);
        EXPECT_EQ(s.F_slow, before.F_slow);
        EXPECT_EQ(s.Ampl, before.Ampl);
        EXPECT_DOUBLE_EQ(s.Trig_Level, before.Trig_Level);
        return;
    }
    // Read back in the base unit (Hz, s or V), from the settings and the recomputed p.
    const double shown = Field_Value(s, p, c.field);
    if (c.field == Value_Field::Sweep_Stop) {
        // The sweep's realised stop: whole frequency steps over the record,
        // a little below the bar's.
        EXPECT_LE(shown, c.shown);
        // The realised stop may fall short of the bar's value by less than 0.1 percent.
        EXPECT_GT(shown, c.shown * 0.999);
    } else {
        // A relative tolerance with a small absolute floor, so values near microseconds still
        // compare.
        EXPECT_NEAR(shown, c.shown, std::fabs(c.shown) * 1e-12 + 1e-12);
    }
    // What the field shows is what goes to the device.
    switch (c.field) {
        case Value_Field::Frequency:
        case Value_Field::Sweep_Start:
            // Gen_Freq is in tenths of a hertz (1234.6 Hz gives 12346), and Gen_Word1 is that
            // times a fixed factor, truncated toward zero by the cast.
            EXPECT_EQ(p.Gen_Freq, std::llround(shown * 10));
            EXPECT_EQ(p.Gen_Word1, static_cast<int64_t>(static_cast<double>(p.Gen_Freq) * 1099.511627776));
            break;
        case Value_Field::Sweep_Stop: EXPECT_EQ(p.Gen_Freq + p.Sweep_Span, std::llround(shown * 10)); break;
        // The width word counts 10 ns units: 100 us is 10000. On Gen_10M_1mS a coarse width
        // position is 1 us, so 100 us sits at position 100.
        case Value_Field::Pulse_Width: EXPECT_EQ(p.Gen_Word2, std::llround(shown * 1e8)); break;
        // The period word is one less than its count of 10 ns units: 20.5 us is 2050 units, so
        // Gen_Word1 is 2049.
        case Value_Field::Pulse_Period: EXPECT_EQ(p.Gen_Word1 + 1, std::llround(shown * 1e8)); break;
        // The code is 1 plus the volts in 8 mV steps: 3.0 V gives 376. In the cases the bar runs
        // the other way, Ampl being 511 minus those steps (3.0 V at 136, 2.512 V at 197).
        case Value_Field::Amplitude: EXPECT_EQ(p.Gen_Ampl_Code, 1 + std::llround(shown / 0.008)); break;
        case Value_Field::Trigger_Level: {
            // One ADC code is a thirty-second of a division: 1 V/div gives 0.03125 V, so -1.2 V
            // rounds to -38 codes, level 89, shown as -1.1875 V.
            const double q = Volts_Steps[static_cast<size_t>(c.volts_div)].uv * 1e-6 / 32;
            EXPECT_EQ(p.Trig_Code, c.zero + std::llround(shown / q));
            break;
        }
    }
}

constexpr Gen_Mode_Sel Mode_Plain = Gen_Mode_Sel::None;
constexpr Gen_Mode_Sel Mode_Sweep = Gen_Mode_Sel::Sweep;
constexpr Gen_Mode_Sel Mode_Pulse = Gen_Mode_Sel::Pulse;
// Marks a case whose trigger level is not checked.
constexpr double No_Level = std::numeric_limits<double>::quiet_NaN();
constexpr Set_Fault Set_Ok = Set_Fault::None;

INSTANTIATE_TEST_SUITE_P(
    Fields, Value_Set,
    ::testing::Values(
        // Frequency: the finest range that holds it.
        Value_Set_Case{"Kilohertz", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127, Value_Field::Frequency,
                       1500, Set_Ok, Gen_10K_1S, 150, 0, 11, No_Level, 1500},
        Value_Set_Case{"TenthsOfHertz", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 1234.56, Set_Ok, Gen_10K_1S, 123, 46, 11, No_Level, 1234.6},
        Value_Set_Case{"MegahertzMovesTheRangeUp", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 2.2e6, Set_Ok, Gen_10M_1mS, 220, 0, 11, No_Level, 2.2e6},
        Value_Set_Case{"NearestOnACoarserRange", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 12345.6, Set_Ok, Gen_100K_100mS, 123, 46, 11, No_Level, 12346},
        Value_Set_Case{"RangeInUseKeptWhenItMakesTheSame", Mode_Plain, Gen_1M_10mS, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 5000, Set_Ok, Gen_1M_10mS, 5, 0, 11, No_Level, 5000},
        Value_Set_Case{"RangeInUseLeftForAFinerStep", Mode_Plain, Gen_1M_10mS, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 5005, Set_Ok, Gen_10K_1S, 500, 50, 11, No_Level, 5005},
        Value_Set_Case{"TopOfTheRangeWithinHalfAStep", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 10100.04, Set_Ok, Gen_10K_1S, 1000, 1000, 11, No_Level, 10100},
        Value_Set_Case{"ServiceModeReaches50M", Mode_Plain, Gen_10K_1S, Wave_Sin, true, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 30e6, Set_Ok, Gen_50M_100uS, 600, 0, 11, No_Level, 30e6},
        Value_Set_Case{"AboveTheTopRefused", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 30e6, Set_Fault::Out_Of_Range, Gen_10K_1S, 100, 0, 11, No_Level, 0},
        Value_Set_Case{"HugeRefused", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127, Value_Field::Frequency,
                       1e99, Set_Fault::Out_Of_Range, Gen_10K_1S, 100, 0, 11, No_Level, 0},
        Value_Set_Case{"NegativeRefused", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, -5, Set_Fault::Out_Of_Range, Gen_10K_1S, 100, 0, 11, No_Level, 0},
        Value_Set_Case{"OnlyTheSineGoesThatHigh", Mode_Plain, Gen_10K_1S, Wave_Rect, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 2.2e6, Set_Fault::Sine_Only, Gen_10K_1S, 100, 0, 11, No_Level, 0},
        Value_Set_Case{"RectangleUpToOneMegahertz", Mode_Plain, Gen_10K_1S, Wave_Rect, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 1e6, Set_Ok, Gen_1M_10mS, 1000, 0, 11, No_Level, 1e6},
        Value_Set_Case{"NotUnderNoise", Mode_Plain, Gen_10uS_Noise, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Frequency, 1000, Set_Fault::Not_Available, Gen_10uS_Noise, 100, 0, 11, No_Level,
                       0},
        // Sweep: start and stop on the bars' grid; the other end keeps its value.
        Value_Set_Case{"SweepStart", Mode_Sweep, Gen_10K_1S, Wave_Sin, false, 10, 50, 11, 1, 127,
                       Value_Field::Sweep_Start, 300, Set_Ok, Gen_10K_1S, 30, 50, 11, No_Level, 300},
        Value_Set_Case{"SweepStartAboveStopRaisesIt", Mode_Sweep, Gen_10K_1S, Wave_Sin, false, 10, 50, 11, 1, 127,
                       Value_Field::Sweep_Start, 800, Set_Ok, Gen_10K_1S, 80, 80, 11, No_Level, 800},
        Value_Set_Case{"SweepStopOnAHigherRange", Mode_Sweep, Gen_10K_1S, Wave_Sin, false, 10, 50, 11, 1, 127,
                       Value_Field::Sweep_Stop, 50000, Set_Ok, Gen_100K_100mS, 1, 500, 11, No_Level, 50000},
        Value_Set_Case{"FrequencyFieldNotInSweep", Mode_Sweep, Gen_10K_1S, Wave_Sin, false, 10, 50, 11, 1, 127,
                       Value_Field::Frequency, 2000, Set_Fault::Not_Available, Gen_10K_1S, 10, 50, 11, No_Level, 0},
        // Pulse: the finest period range that holds width and period.
        Value_Set_Case{"PulseWidth", Mode_Pulse, Gen_10M_1mS, Wave_Sin, false, 250, 1000, 11, 1, 127,
                       Value_Field::Pulse_Width, 100e-6, Set_Ok, Gen_10M_1mS, 100, 1000, 11, No_Level, 100e-6},
        Value_Set_Case{"PulsePeriodOnAFinerRange", Mode_Pulse, Gen_10M_1mS, Wave_Sin, false, 10, 1000, 11, 1, 127,
                       Value_Field::Pulse_Period, 20.5e-6, Set_Ok, Gen_50M_100uS, 100, 205, 11, No_Level, 20.5e-6},
        Value_Set_Case{"PulsePeriodKeepsTheRangeThatMakesIt", Mode_Pulse, Gen_10M_1mS, Wave_Sin, false, 10, 1000, 11,
                       1, 127, Value_Field::Pulse_Period, 20e-6, Set_Ok, Gen_10M_1mS, 10, 20, 11, No_Level, 20e-6},
        Value_Set_Case{"PulsePeriodBelowWidthLowersIt", Mode_Pulse, Gen_10M_1mS, Wave_Sin, false, 500, 1000, 11, 1, 127,
                       Value_Field::Pulse_Period, 300e-6, Set_Ok, Gen_10M_1mS, 300, 300, 11, No_Level, 300e-6},
        Value_Set_Case{"PulsePeriodAboveOneSecondRefused", Mode_Pulse, Gen_10M_1mS, Wave_Sin, false, 500, 1000, 11, 1,
                       127, Value_Field::Pulse_Period, 2.0, Set_Fault::Out_Of_Range, Gen_10M_1mS, 500, 1000, 11,
                       No_Level, 0},
        // A period or stop below the other bar brings that bar down to it
        // (as a drag does), so the range needs to hold the typed value only.
        Value_Set_Case{"PulsePeriodBelowALongWidthTakesItsRange", Mode_Pulse, Gen_10K_1S, Wave_Sin, false, 100, 100, 11,
                       1, 127, Value_Field::Pulse_Period, 10e-6, Set_Ok, Gen_10uS_Noise, 1000, 1000, 11, No_Level,
                       10e-6},
        Value_Set_Case{"SweepStopBelowAHighStartTakesItsRange", Mode_Sweep, Gen_10M_1mS, Wave_Sin, false, 10, 500, 11,
                       1, 127, Value_Field::Sweep_Stop, 5000, Set_Ok, Gen_10K_1S, 500, 500, 11, No_Level, 5000},
        // A time or frequency that the range the other bar needs cannot come
        // near is refused: with a period of 100 mS (0.1 mS steps) a width of
        // 2.5 uS would be 0; with a stop of 5 MHz (10 kHz steps) a start of
        // 3 kHz would be 0 Hz. Near enough, it takes that range's step (a
        // period of 500 mS: 1 mS steps).
        Value_Set_Case{"PulseWidthTheLongPeriodCannotMakeRefused", Mode_Pulse, Gen_10K_1S, Wave_Sin, false, 100, 100,
                       11, 1, 127, Value_Field::Pulse_Width, 2.5e-6, Set_Fault::Other_Bar_Step, Gen_10K_1S, 100, 100,
                       11, No_Level, 0},
        Value_Set_Case{"PulseWidthOnTheLongPeriodsSteps", Mode_Pulse, Gen_10K_1S, Wave_Sin, false, 100, 500, 11, 1,
                       127, Value_Field::Pulse_Width, 1.4e-3, Set_Ok, Gen_10K_1S, 1, 500, 11, No_Level, 1e-3},
        Value_Set_Case{"SweepStartTheHighStopCannotMakeRefused", Mode_Sweep, Gen_10M_1mS, Wave_Sin, false, 10, 500, 11,
                       1, 127, Value_Field::Sweep_Start, 3000, Set_Fault::Other_Bar_Step, Gen_10M_1mS, 10, 500, 11,
                       No_Level, 0},
        // Nor may the other bar's value go far: a period of 0.5 S (1 mS
        // steps) would make a width of 2.5 uS 0, a stop of 5 MHz a start of
        // 1 kHz 0 Hz.
        Value_Set_Case{"PulsePeriodThatWouldLoseTheWidthRefused", Mode_Pulse, Gen_10uS_Noise, Wave_Sin, false, 250,
                       1000, 11, 1, 127, Value_Field::Pulse_Period, 0.5, Set_Fault::Other_Bar_Lost, Gen_10uS_Noise,
                       250, 1000, 11, No_Level, 0},
        Value_Set_Case{"SweepStopThatWouldLoseTheStartRefused", Mode_Sweep, Gen_10K_1S, Wave_Sin, false, 100, 500, 11,
                       1, 127, Value_Field::Sweep_Stop, 5e6, Set_Fault::Other_Bar_Lost, Gen_10K_1S, 100, 500, 11,
                       No_Level, 0},
        // Amplitude: 8 mV a position, 1 V to 4 V (0 to 4.088 V in service mode).
        Value_Set_Case{"Amplitude", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127, Value_Field::Amplitude,
                       3.0, Set_Ok, Gen_10K_1S, 100, 0, 136, No_Level, 3.0},
        Value_Set_Case{"AmplitudeNearest", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Amplitude, 2.51, Set_Ok, Gen_10K_1S, 100, 0, 197, No_Level, 2.512},
        Value_Set_Case{"AmplitudeNegativeRefused", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Amplitude, -5, Set_Fault::Out_Of_Range, Gen_10K_1S, 100, 0, 11, No_Level, 0},
        Value_Set_Case{"AmplitudeBelowOneVoltRefused", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Amplitude, 0.5, Set_Fault::Out_Of_Range, Gen_10K_1S, 100, 0, 11, No_Level, 0},
        Value_Set_Case{"AmplitudeBelowOneVoltInServiceMode", Mode_Plain, Gen_10K_1S, Wave_Sin, true, 100, 0, 11, 1, 127,
                       Value_Field::Amplitude, 0.52, Set_Ok, Gen_10K_1S, 100, 0, 446, No_Level, 0.52},
        // Trigger level: volts from the zero, one ADC code a step.
        Value_Set_Case{"TriggerLevel", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Trigger_Level, 0.25, Set_Ok, Gen_10K_1S, 100, 0, 11, 135, 0.25},
        Value_Set_Case{"TriggerLevelNearestCode", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Trigger_Level, -1.2, Set_Ok, Gen_10K_1S, 100, 0, 11, 89, -1.1875},
        Value_Set_Case{"TriggerLevelFineRange", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 5, 60,
                       Value_Field::Trigger_Level, 0.1, Set_Ok, Gen_10K_1S, 100, 0, 11, 124, 0.1},
        Value_Set_Case{"TriggerLevelOffThePlotRefused", Mode_Plain, Gen_10K_1S, Wave_Sin, false, 100, 0, 11, 1, 127,
                       Value_Field::Trigger_Level, 5.0, Set_Fault::Out_Of_Range, Gen_10K_1S, 100, 0, 11, 127, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(Value_Set_Range, TheMessageNamesTheRangeOfTheModeAndWaveform) {
    Scope_Settings s;
    const Set_Result sine = Set_Field_Value(s, Value_Field::Frequency, 1e99);
    EXPECT_DOUBLE_EQ(sine.allowed.min, 0);
    EXPECT_DOUBLE_EQ(sine.allowed.max, 10.1e6);
    s.Gen_Wave = Wave_Trian;
    // A triangle reaches a tenth of the sine's top.
    EXPECT_DOUBLE_EQ(Set_Field_Value(s, Value_Field::Frequency, 1e99).allowed.max, 1.01e6);
    EXPECT_DOUBLE_EQ(Set_Field_Value(s, Value_Field::Amplitude, -5).allowed.min, 1.0);
    EXPECT_DOUBLE_EQ(Set_Field_Value(s, Value_Field::Amplitude, -5).allowed.max, 4.0);
    s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
    // A pulse width may be at most 1 s, matching the longest period.
    EXPECT_DOUBLE_EQ(Set_Field_Value(s, Value_Field::Pulse_Width, 5).allowed.max, 1.0);
    s.Zero_Level = 200;
    const Set_Result level = Set_Field_Value(s, Value_Field::Trigger_Level, 1e99);
    // With the zero at code 200 the level spans codes 0 to 255, at 0.03125 V each at the default 1
    // V/div: 200 codes below and 55 above.
    EXPECT_DOUBLE_EQ(level.allowed.min, -200 * 0.03125);
    EXPECT_DOUBLE_EQ(level.allowed.max, 55 * 0.03125);
}

// Which value field each bar sets; the wheel and typing share this mapping.
TEST(Value_Set_Range, BarsSayWhatTheySetInEachMode) {
    Scope_Settings s;
    EXPECT_EQ(Coarse_Bar_Field(s), Value_Field::Frequency);
    // In plain mode the fine bar has no field of its own; it only tunes the frequency the coarse
    // bar sets.
    EXPECT_FALSE(Fine_Bar_Field(s).has_value());
    s.Gen_Mode_Button = Gen_Mode_Sel::Mod;
    EXPECT_EQ(Coarse_Bar_Field(s), Value_Field::Frequency);
    s.Gen_Mode_Button = Gen_Mode_Sel::Sweep;
    EXPECT_EQ(Coarse_Bar_Field(s), Value_Field::Sweep_Start);
    EXPECT_EQ(Fine_Bar_Field(s), Value_Field::Sweep_Stop);
    s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
    EXPECT_EQ(Coarse_Bar_Field(s), Value_Field::Pulse_Width);
    EXPECT_EQ(Fine_Bar_Field(s), Value_Field::Pulse_Period);
}

// --- the wheel ------------------------------------------------------------

enum class Wheel_On { Coarse_Bar, Fine_Bar, Amplitude_Bar, Field, Plot_Time, Plot_Volts };

// One wheel action on one control from the defaults, and the settings and return value expected
// after it.
struct Wheel_Step_Case {
    const char* name;
    Gen_Mode_Sel mode;
    Wheel_On on;
    Value_Field field;  // for Wheel_On::Field
    // Signed count of wheel notches; negative turns down.
    int notches;
    // Selects the small step: one position or one ADC code instead of the coarse step.
    bool fine;
    // Expected return of the wheel call; false when the value is already at its end and nothing
    // moves.
    bool changed;
    int fast_after, slow_after, ampl_after;
    double trig_after;
    int time_div_after, volts_div_after;
};

class Wheel_Step : public ::testing::TestWithParam<Wheel_Step_Case> {};

// From the defaults (coarse 100, fine 0; amplitude 11, or 200 where it is
// stepped; trigger level at zero 127; 1 mS/div, 1 V/div).
TEST_P(Wheel_Step, OneNotch) {
    const auto& c = GetParam();
    Scope_Settings s;
    s.Gen_Mode_Button = c.mode;
    // Plain mode keeps the fine bar at 0, so a step down has nowhere to go; in sweep and pulse
    // mode 300 leaves room above the coarse bar's 100 for a stop or period.
    s.F_slow = c.mode == Gen_Mode_Sel::None ? 0 : 300;
    // Starts the amplitude mid-bar, so steps show both ways: a coarse notch up gives 190 (ten
    // positions, 80 mV more), a fine notch down gives 201.
    s.Ampl = 200;
    bool changed = false;
    // Wheel_Plot's third argument chooses volts per division (true) or time per division (false).
    switch (c.on) {
        case Wheel_On::Coarse_Bar: changed = Wheel_Bar(s, Gen_Bar::Coarse, c.notches, c.fine); break;
        case Wheel_On::Fine_Bar: changed = Wheel_Bar(s, Gen_Bar::Fine, c.notches, c.fine); break;
        case Wheel_On::Amplitude_Bar: changed = Wheel_Bar(s, Gen_Bar::Amplitude, c.notches, c.fine); break;
        case Wheel_On::Field: changed = Wheel_Field(s, c.field, c.notches, c.fine); break;
        case Wheel_On::Plot_Time: changed = Wheel_Plot(s, c.notches, false); break;
        case Wheel_On::Plot_Volts: changed = Wheel_Plot(s, c.notches, true); break;
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(s.F_fast, c.fast_after);
    EXPECT_EQ(s.F_slow, c.slow_after);
    EXPECT_EQ(s.Ampl, c.ampl_after);
    EXPECT_DOUBLE_EQ(s.Trig_Level, c.trig_after);
    EXPECT_EQ(s.Time_Div, c.time_div_after);
    EXPECT_EQ(s.Volts_Div, c.volts_div_after);
    // Volts/div from the wheel keeps the trigger level's voltage, as a click.
    EXPECT_EQ(s.Level_Rescale, c.on == Wheel_On::Plot_Volts && c.changed);
}

// A coarse trigger notch is a quarter division (8 codes, 127 to 135) and a fine one a single code.
// A fine frequency notch below 100 and 0 borrows a coarse position, giving 99 and 99.
constexpr int T1m = Time_Step_1mS;
constexpr int V1 = Volts_Step_1V;
// Ignored by every case that is not on a field.
constexpr Value_Field Any_Field = Value_Field::Frequency;

INSTANTIATE_TEST_SUITE_P(
    Controls, Wheel_Step,
    ::testing::Values(
        Wheel_Step_Case{"CoarseBarUp", Mode_Plain, Wheel_On::Coarse_Bar, Any_Field, 1, false, true, 110, 0, 200, 127, T1m, V1},
        Wheel_Step_Case{"CoarseBarFineDown", Mode_Plain, Wheel_On::Coarse_Bar, Any_Field, -1, true, true, 99, 0, 200, 127, T1m,
                        V1},
        Wheel_Step_Case{"FineBarUp", Mode_Plain, Wheel_On::Fine_Bar, Any_Field, 1, false, true, 100, 10, 200, 127, T1m, V1},
        Wheel_Step_Case{"FineBarAtItsEnd", Mode_Plain, Wheel_On::Fine_Bar, Any_Field, -1, true, false, 100, 0, 200, 127, T1m,
                        V1},
        Wheel_Step_Case{"AmplitudeBarUpRaisesTheAmplitude", Mode_Plain, Wheel_On::Amplitude_Bar, Any_Field, 1, false, true,
                        100, 0, 190, 127, T1m, V1},
        Wheel_Step_Case{"AmplitudeBarFine", Mode_Plain, Wheel_On::Amplitude_Bar, Any_Field, -1, true, true, 100, 0, 201, 127,
                        T1m, V1},
        Wheel_Step_Case{"FrequencyFieldCoarseStep", Mode_Plain, Wheel_On::Field, Value_Field::Frequency, 1, false, true, 101,
                        0, 200, 127, T1m, V1},
        Wheel_Step_Case{"FrequencyFieldFineStepBorrows", Mode_Plain, Wheel_On::Field, Value_Field::Frequency, -1, true, true,
                        99, 99, 200, 127, T1m, V1},
        Wheel_Step_Case{"SweepStartField", Mode_Sweep, Wheel_On::Field, Value_Field::Sweep_Start, 1, false, true, 110, 300,
                        200, 127, T1m, V1},
        Wheel_Step_Case{"PulsePeriodFieldBelowWidth", Mode_Pulse, Wheel_On::Field, Value_Field::Pulse_Period, -30, false,
                        true, 0, 0, 200, 127, T1m, V1},
        Wheel_Step_Case{"PulseFieldInAnotherMode", Mode_Plain, Wheel_On::Field, Value_Field::Pulse_Width, 1, false, false,
                        100, 0, 200, 127, T1m, V1},
        Wheel_Step_Case{"AmplitudeField", Mode_Plain, Wheel_On::Field, Value_Field::Amplitude, 1, true, true, 100, 0, 199,
                        127, T1m, V1},
        Wheel_Step_Case{"TriggerLevelQuarterDivision", Mode_Plain, Wheel_On::Field, Value_Field::Trigger_Level, 1, false,
                        true, 100, 0, 200, 135, T1m, V1},
        Wheel_Step_Case{"TriggerLevelOneCode", Mode_Plain, Wheel_On::Field, Value_Field::Trigger_Level, -1, true, true, 100,
                        0, 200, 126, T1m, V1},
        Wheel_Step_Case{"PlotTimeFaster", Mode_Plain, Wheel_On::Plot_Time, Any_Field, 1, false, true, 100, 0, 200, 127,
                        T1m + 1, V1},
        Wheel_Step_Case{"PlotTimeSlower", Mode_Plain, Wheel_On::Plot_Time, Any_Field, -1, false, true, 100, 0, 200, 127,
                        T1m - 1, V1},
        Wheel_Step_Case{"PlotVoltsFiner", Mode_Plain, Wheel_On::Plot_Volts, Any_Field, 1, false, true, 100, 0, 200, 127, T1m,
                        V1 + 1},
        Wheel_Step_Case{"PlotVoltsAtTheCoarsestEnd", Mode_Plain, Wheel_On::Plot_Volts, Any_Field, -2, false, true, 100, 0,
                        200, 127, T1m, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

// At the last index of either table a further notch returns false and leaves the index as it was.
TEST(Wheel_Step_Ends, PlotStopsAtTheEndsOfTheTables) {
    Scope_Settings s;
    s.Time_Div = Time_Step_Count - 1;
    EXPECT_FALSE(Wheel_Plot(s, 1, false));
    EXPECT_EQ(s.Time_Div, Time_Step_Count - 1);
    s.Volts_Div = Volts_Step_Count - 1;
    EXPECT_FALSE(Wheel_Plot(s, 1, true));
    // An unchanged volts step leaves the trigger level without rescaling.
    EXPECT_FALSE(s.Level_Rescale);
}

}  // namespace
}  // namespace tovan
