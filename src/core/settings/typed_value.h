#pragma once
// A value typed by the user with its unit and SI prefix ("1.5k", "2.2 MHz",
// "250m", "3 V", "10 мкс"), and the text a value field shows. Plain C++:
// the window only shows and edits the text.
#include <string>
#include <string_view>

namespace tovan {

enum class Value_Unit { Hertz, Volt, Second };

enum class Parse_Fault {
    None,
    Empty,         // nothing but blanks
    Not_A_Number,  // no number where one must begin, or text after it that is no prefix or unit
    Wrong_Unit     // a unit, but not the field's ("3 V" in a frequency field)
};

struct Parsed_Value {
    Parse_Fault fault = Parse_Fault::None;
    // In the base unit (Hz, V, s). A number too large for a double is an
    // infinity of its sign: no range holds it.
    double value = 0.0;
};

// Grammar: blanks, a decimal number (sign, digits with "." or "," as the
// decimal separator, an exponent "e" or "E"), blanks, then nothing, an SI
// prefix, the unit, or a prefix and the unit. Prefixes: n, u, µ, m, k, K,
// M, G and the Russian н, мк, м, к, К, М, Г ("m" is milli, "M" mega).
// Units: Hz, V, s and the Russian Гц, В, с, in either case where that is
// not a prefix ("S" and "v" are units, "M" is never). A bare number is in
// the field's unit.
Parsed_Value Parse_Typed_Value(std::string_view text, Value_Unit unit);

// The text a field shows: the value scaled to a prefix of its unit
// ("kHz", "mV", "uS"; the spellings of the screen's read-outs, the same in
// both languages), with as many decimals as `step` (the value's
// resolution, in the base unit) needs, and trailing zeros dropped:
// "1 kHz", "1.2345 kHz", "-93.75 mV", "250 uS", "0 Hz".
std::string Format_Typed_Value(double value, Value_Unit unit, double step);

}  // namespace tovan
