// Typed values: what the parser makes of the user's text (numbers with a
// prefix and a unit in either alphabet, a decimal comma, the refusals), and
// the field's text, which reads back as the value it shows.
#include "settings/typed_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tovan {
namespace {

// One row of the parse table: the text as typed, the unit the field expects, the fault the parser
// must report, and the value it must yield when that fault is None.
struct Typed_Parse_Case {
    const char* name;
    const char* text;
    Value_Unit unit;
    Parse_Fault fault;
    // Read only when fault is None; the refusal rows carry 0 here, and the test returns before
    // comparing it.
    double value;  // when no fault
};

// Value-parameterized fixture: each Typed_Parse_Case becomes its own test, named by the case's
// name through the lambda at the end of the instantiation.
class Typed_Parse : public ::testing::TestWithParam<Typed_Parse_Case> {};

TEST_P(Typed_Parse, ValueOrFault) {
    const auto& c = GetParam();
    const Parsed_Value p = Parse_Typed_Value(c.text, c.unit);
    EXPECT_EQ(p.fault, c.fault) << c.text;
    // A refused text has no value worth checking, so only the fault is compared.
    if (c.fault != Parse_Fault::None) return;
    // Infinities get an exact check because the relative tolerance below would be fabs(inf) *
    // 1e-12 = inf, and inf minus inf is NaN, which fails any near comparison; exact equality also
    // pins the sign.
    if (std::isinf(c.value)) {
        EXPECT_EQ(p.value, c.value) << c.text;
    } else {
        // The tolerance is relative, one part in 1e12: for 1500 it is 1.5e-9. For an expected 0,
        // as in BelowDouble, it is 0, so the parser must return exactly zero.
        EXPECT_NEAR(p.value, c.value, std::fabs(c.value) * 1e-12) << c.text;
    }
}

// Short aliases keep each table row on one line.
constexpr double Typed_Inf = std::numeric_limits<double>::infinity();
constexpr Value_Unit Unit_Hz = Value_Unit::Hertz;
constexpr Value_Unit Unit_V = Value_Unit::Volt;
constexpr Value_Unit Unit_S = Value_Unit::Second;
constexpr Parse_Fault Parse_Ok = Parse_Fault::None;

// The rows cover accepted spellings, texts beyond a double's range (which must parse to the sign's
// infinity or to zero rather than be refused), and refusals split into Empty, Not_A_Number and
// Wrong_Unit. A unit is judged against the expected unit, so "3 V" parses for Volt but is
// Wrong_Unit for Hertz. The name lambda turns each case's name into the test's suffix, so names
// must stay unique and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Values, Typed_Parse,
    ::testing::Values(
        // The examples and their kin.
        Typed_Parse_Case{"Kilo", "1.5k", Unit_Hz, Parse_Ok, 1500},
        Typed_Parse_Case{"MegaWithUnit", "2.2 MHz", Unit_Hz, Parse_Ok, 2.2e6},
        Typed_Parse_Case{"Milli", "250m", Unit_Hz, Parse_Ok, 0.25},
        Typed_Parse_Case{"Volts", "3 V", Unit_V, Parse_Ok, 3},
        Typed_Parse_Case{"BareNumber", "440", Unit_Hz, Parse_Ok, 440},
        Typed_Parse_Case{"UnitCaseFree", "1.5 KHZ", Unit_Hz, Parse_Ok, 1500},
        Typed_Parse_Case{"MegaNotMilli", "3M", Unit_Hz, Parse_Ok, 3e6},
        Typed_Parse_Case{"Giga", "0.01 GHz", Unit_Hz, Parse_Ok, 1e7},
        Typed_Parse_Case{"LowerCaseVolt", "12mv", Unit_V, Parse_Ok, 0.012},
        Typed_Parse_Case{"NegativeLevel", "  -1.2 V  ", Unit_V, Parse_Ok, -1.2},
        Typed_Parse_Case{"NegativeParses", "-5 V", Unit_V, Parse_Ok, -5},  // refused by the range, not here
        Typed_Parse_Case{"PlusSign", "+7", Unit_V, Parse_Ok, 7},
        Typed_Parse_Case{"NoLeadingDigit", ".5", Unit_V, Parse_Ok, 0.5},
        Typed_Parse_Case{"NoTrailingDigit", "5.", Unit_V, Parse_Ok, 5},
        Typed_Parse_Case{"Exponent", "2e3", Unit_Hz, Parse_Ok, 2000},
        Typed_Parse_Case{"ExponentAndPrefix", "1.5E-1 kHz", Unit_Hz, Parse_Ok, 150},
        Typed_Parse_Case{"Micro", "250u", Unit_S, Parse_Ok, 2.5e-4},
        Typed_Parse_Case{"MicroSign", "1 \xC2\xB5s", Unit_S, Parse_Ok, 1e-6},
        Typed_Parse_Case{"GreekMu", "1 \xCE\xBCs", Unit_S, Parse_Ok, 1e-6},
        Typed_Parse_Case{"MilliSeconds", "1.5 ms", Unit_S, Parse_Ok, 1.5e-3},
        Typed_Parse_Case{"ProgramsSpelling", "100 nS", Unit_S, Parse_Ok, 1e-7},
        Typed_Parse_Case{"NoBreakSpace", "3\xC2\xA0V", Unit_V, Parse_Ok, 3},
        // A Russian user's spelling: decimal comma, Cyrillic prefixes and units.
        Typed_Parse_Case{"DecimalComma", "1,5k", Unit_Hz, Parse_Ok, 1500},
        Typed_Parse_Case{"RussianKilohertz", "1,5 кГц", Unit_Hz, Parse_Ok, 1500},
        Typed_Parse_Case{"RussianMegahertz", "2,2 МГц", Unit_Hz, Parse_Ok, 2.2e6},
        Typed_Parse_Case{"RussianMicroseconds", "10 мкс", Unit_S, Parse_Ok, 1e-5},
        Typed_Parse_Case{"RussianMillivolts", "250 мВ", Unit_V, Parse_Ok, 0.25},
        Typed_Parse_Case{"RussianKiloAlone", "3к", Unit_Hz, Parse_Ok, 3000},
        // Too large or too small for a double: the sign's infinity, or zero.
        Typed_Parse_Case{"Huge", "1e99 Hz", Unit_Hz, Parse_Ok, 1e99},
        Typed_Parse_Case{"BeyondDouble", "1e999", Unit_Hz, Parse_Ok, Typed_Inf},
        Typed_Parse_Case{"BeyondDoubleNegative", "-1e999 V", Unit_V, Parse_Ok, -Typed_Inf},
        Typed_Parse_Case{"BelowDouble", "1e-999", Unit_Hz, Parse_Ok, 0},
        // Refusals.
        Typed_Parse_Case{"Empty", "", Unit_Hz, Parse_Fault::Empty, 0},
        Typed_Parse_Case{"Blanks", "   ", Unit_V, Parse_Fault::Empty, 0},
        Typed_Parse_Case{"Letters", "abc", Unit_Hz, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"PrefixAlone", "k", Unit_Hz, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"TwoSeparators", "1.2.3", Unit_Hz, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"CommaAndPoint", "1,5.0", Unit_Hz, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"UnknownSuffix", "5 kx", Unit_Hz, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"Infinity", "inf", Unit_Hz, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"NotANumber", "nan", Unit_V, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"SignAlone", "-", Unit_V, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"ExponentWithoutDigits", "2E V", Unit_V, Parse_Fault::Not_A_Number, 0},
        Typed_Parse_Case{"VoltsForFrequency", "3 V", Unit_Hz, Parse_Fault::Wrong_Unit, 0},
        Typed_Parse_Case{"TimeForFrequency", "5 ms", Unit_Hz, Parse_Fault::Wrong_Unit, 0},
        Typed_Parse_Case{"FrequencyForVolts", "2.2 MHz", Unit_V, Parse_Fault::Wrong_Unit, 0},
        Typed_Parse_Case{"RussianVoltsForTime", "3 В", Unit_S, Parse_Fault::Wrong_Unit, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

// One row of the format table: a value, its unit, the step of the setting it belongs to, and the
// exact text the field must show.
struct Typed_Format_Case {
    const char* name;
    double value;
    Value_Unit unit;
    // Besides setting the digits shown, the step widens the read-back tolerance to half a step.
    double step;
    const char* text;
};

class Typed_Format : public ::testing::TestWithParam<Typed_Format_Case> {};

// The text, and what it reads back as: the value within half a step.
TEST_P(Typed_Format, TextReadsBackAsTheValue) {
    const auto& c = GetParam();
    const std::string t = Format_Typed_Value(c.value, c.unit, c.step);
    EXPECT_EQ(t, c.text);
    // The text is parsed back with the same unit, so each spelling the formatter emits, such as
    // "uS" or "nS", must also be accepted by the parser.
    const Parsed_Value back = Parse_Typed_Value(t, c.unit);
    ASSERT_EQ(back.fault, Parse_Fault::None) << t;
    // A rounded display still reads back within half a step. For RoundsIntoTheNextPrefix,
    // 999999.96 Hz with step 1 shows "1 MHz", reading back as 1e6, 0.04 away and within 0.5 plus
    // the relative term. For NegativeMillivolts, -0.09375 V shows "-94 mV", reading back as
    // -0.094, 0.00025 away and within 0.015625.
    EXPECT_NEAR(back.value, c.value, c.step / 2 + std::fabs(c.value) * 1e-12) << t;
}

// NegativeZero expects "0 V" with no minus sign, and WholeKilohertz expects "1 kHz" with no
// trailing decimals, so the formatter drops zero digits the step would allow.
INSTANTIATE_TEST_SUITE_P(
    Values, Typed_Format,
    ::testing::Values(Typed_Format_Case{"WholeKilohertz", 1000, Unit_Hz, 0.1, "1 kHz"},
                      Typed_Format_Case{"TenthsOfHertzShown", 1234.5, Unit_Hz, 0.1, "1.2345 kHz"},
                      Typed_Format_Case{"FullScaleOfTheFinestRange", 10100, Unit_Hz, 0.1, "10.1 kHz"},
                      Typed_Format_Case{"Megahertz", 2.2e6, Unit_Hz, 100, "2.2 MHz"},
                      Typed_Format_Case{"Zero", 0, Unit_Hz, 0.1, "0 Hz"},
                      Typed_Format_Case{"BelowOneHertz", 0.5, Unit_Hz, 0.1, "500 mHz"},
                      Typed_Format_Case{"Amplitude", 3.008, Unit_V, 0.008, "3.008 V"},
                      Typed_Format_Case{"WholeVolts", 4.0, Unit_V, 0.008, "4 V"},
                      Typed_Format_Case{"NegativeMillivolts", -0.09375, Unit_V, 0.03125, "-94 mV"},
                      Typed_Format_Case{"NegativeZero", -0.0, Unit_V, 0.03125, "0 V"},
                      Typed_Format_Case{"Microseconds", 2.5e-4, Unit_S, 1e-8, "250 uS"},
                      Typed_Format_Case{"Nanoseconds", 5e-8, Unit_S, 1e-8, "50 nS"},
                      Typed_Format_Case{"RoundsIntoTheNextPrefix", 999999.96, Unit_Hz, 1, "1 MHz"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Kept out of the table because that test parses the text back and compares it numerically, which
// a NaN value could never pass; here only the shown text is checked.
TEST(Typed_Format_Text, ValueThatIsNoNumberReadsAsDots) {
    EXPECT_EQ(Format_Typed_Value(std::nan(""), Value_Unit::Volt, 0.01), "...");
}

}  // namespace
}  // namespace tovan
