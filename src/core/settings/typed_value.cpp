/*
 * Turns text typed into a value field into a number in the field's base unit, and turns a
 * base-unit value back into the text such a field shows. Parse_Typed_Value trims the text and
 * reads a number with std::from_chars. It then checks the trailing text against the Prefixes and
 * Units tables through Match_Unit and Prefix_Factor. Format_Typed_Value picks a prefix rung from a
 * per-unit ladder and sizes the decimals from the value's resolution. Both functions keep no state
 * and share only the constant tables.
 */
#include "settings/typed_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tovan {
namespace {

struct Spelling {
    std::string_view text;
    double factor;
};

// SI prefixes as typed. "m" is milli and "M" mega in both alphabets.
constexpr std::array<Spelling, 16> Prefixes{{
    {"n", 1e-9},  {"н", 1e-9},  {"u", 1e-6},  {"µ", 1e-6}, {"μ", 1e-6}, {"мк", 1e-6},
    {"m", 1e-3},  {"м", 1e-3},  {"k", 1e3},   {"K", 1e3},  {"к", 1e3},  {"К", 1e3},
    {"M", 1e6},   {"М", 1e6},   {"G", 1e9},   {"Г", 1e9},
}};

struct Unit_Spellings {
    Value_Unit unit;
    std::array<std::string_view, 7> texts;  // empty entries unused
};

// Match_Unit tries a unit's spellings in order and takes the first one that ends the suffix and
// leaves a whole prefix spelling, or nothing, before it.
constexpr std::array<Unit_Spellings, 3> Units{{
    {Value_Unit::Hertz, {"Hz", "hz", "HZ", "hZ", "Гц", "гц", "ГЦ"}},
    {Value_Unit::Volt, {"V", "v", "В", "в", "", "", ""}},
    {Value_Unit::Second, {"s", "S", "с", "С", "", "", ""}},
}};

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    // Blanks, and the no-break space (UTF-8 C2 A0) a copied value may carry.
    for (;;) {
        if (!s.empty() && Is_Blank(s.front())) {
            s.remove_prefix(1);
        } else if (s.size() >= 2 && s.substr(0, 2) == "\xC2\xA0") {
            s.remove_prefix(2);
        } else {
            break;
        }
    }
    for (;;) {
        if (!s.empty() && Is_Blank(s.back())) {
            s.remove_suffix(1);
        } else if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0") {
            s.remove_suffix(2);
        } else {
            break;
        }
    }
    return s;
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// The factor of a prefix spelled exactly `s` (1 for none); 0 when `s` is none.
double Prefix_Factor(std::string_view s) {
    if (s.empty()) return 1.0;
    for (const Spelling& p : Prefixes)
        if (p.text == s) return p.factor;
    return 0.0;
}

// When `suffix` is a prefix (or nothing) followed by a spelling of `unit`:
// true, and the prefix's factor.
bool Match_Unit(std::string_view suffix, Value_Unit unit, double* factor) {
    for (const Unit_Spellings& u : Units) {
        if (u.unit != unit) continue;
        for (std::string_view t : u.texts) {
            // Example: "мкс" in a Second field matches "с" and leaves "мк", giving 1e-6. "ms"
            // matches "s" and leaves "m", giving 1e-3.
            if (t.empty() || suffix.size() < t.size() || suffix.substr(suffix.size() - t.size()) != t) continue;
            const double f = Prefix_Factor(suffix.substr(0, suffix.size() - t.size()));
            if (f != 0.0) {
                *factor = f;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Parsed_Value Parse_Typed_Value(std::string_view text, Value_Unit unit) {
    Parsed_Value r;
    const std::string_view s = Trim(text);
    if (s.empty()) {
        r.fault = Parse_Fault::Empty;
        return r;
    }
    // The number: sign, digits, one decimal separator, digits, exponent.
    size_t i = 0;
    // The number is rebuilt in its own buffer so that a ',' separator can become the '.'
    // std::from_chars expects, and a '+' sign, which from_chars does not accept, is dropped.
    std::string number;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') number += '-';
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && Is_Digit(s[i])) {
        number += s[i++];
        ++digits;
    }
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        number += '.';
        ++i;
        while (i < s.size() && Is_Digit(s[i])) {
            number += s[i++];
            ++digits;
        }
    }
    // Digits on either side of the separator count, so ".5" and "5." are numbers, while "-" or ","
    // alone is not.
    if (digits == 0) {
        r.fault = Parse_Fault::Not_A_Number;
        return r;
    }
    bool negative_exponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negative_exponent = s[j] == '-';
            exponent += s[j++];
        }
        size_t exp_digits = 0;
        while (j < s.size() && Is_Digit(s[j])) {
            exponent += s[j++];
            ++exp_digits;
        }
        // "1e" or "2E V" is no exponent: the letter is left to the suffix.
        if (exp_digits > 0) {
            number += exponent;
            i = j;
        }
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    // On a range error from_chars leaves v unchanged, so the value is set here. A negative
    // exponent means the magnitude was too small and gives 0. Otherwise the result is an infinity
    // of the number's sign, so "-1e999" gives minus infinity.
    if (ec == std::errc::result_out_of_range) {
        const bool neg = number.front() == '-';
        v = negative_exponent ? 0.0 : (neg ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || end != number.data() + number.size()) {
        r.fault = Parse_Fault::Not_A_Number;
        return r;
    }

    // The suffix: a prefix, the unit, or both.
    const std::string_view suffix = Trim(s.substr(i));
    double factor = 1.0;
    if (Match_Unit(suffix, unit, &factor)) {
        r.value = v * factor;
        return r;
    }
    // The suffix is not the field's unit. If it spells another unit the fault is Wrong_Unit, so "5
    // s" in a Hertz field is told apart from other text.
    for (const Unit_Spellings& u : Units) {
        double ignored = 0.0;
        if (u.unit != unit && Match_Unit(suffix, u.unit, &ignored)) {
            r.fault = Parse_Fault::Wrong_Unit;
            return r;
        }
    }
    // A bare prefix with no unit is the last case: "250m" in a Volt field gives 0.25.
    factor = Prefix_Factor(suffix);
    if (factor == 0.0) {
        r.fault = Parse_Fault::Not_A_Number;
        return r;
    }
    r.value = v * factor;
    return r;
}

std::string Format_Typed_Value(double value, Value_Unit unit, double step) {
    struct Rung {
        double factor;
        const char* text;
    };
    static constexpr Rung Hertz[] = {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}, {1.0, "Hz"}, {1e-3, "mHz"}};
    static constexpr Rung Volt[] = {{1e3, "kV"}, {1.0, "V"}, {1e-3, "mV"}, {1e-6, "uV"}};
    static constexpr Rung Second[] = {{1.0, "S"}, {1e-3, "mS"}, {1e-6, "uS"}, {1e-9, "nS"}};
    const Rung* ladder = Hertz;
    size_t rungs = std::size(Hertz);
    if (unit == Value_Unit::Volt) {
        ladder = Volt;
        rungs = std::size(Volt);
    } else if (unit == Value_Unit::Second) {
        ladder = Second;
        rungs = std::size(Second);
    }
    size_t base = 0;  // the rung of the base unit
    while (ladder[base].factor != 1.0) ++base;
    if (!std::isfinite(value)) return "...";

    const double a = std::fabs(value);
    size_t k = base;
    if (a > 0.0) {
        k = rungs - 1;  // values below the ladder take its last rung
        // The first rung not above the magnitude is taken: 1234.5 Hz takes kHz, and 0.02 V takes
        // mV.
        for (size_t j = 0; j < rungs; ++j) {
            if (a >= ladder[j].factor) {
                k = j;
                break;
            }
        }
    }
    char buf[64];
    for (;;) {
        const double f = ladder[k].factor;
        int decimals = 0;
        // The decimals are just enough to show one step at the rung. Step 0.1 Hz at kHz gives
        // ceil(4) = 4 decimals, so 1234.5 Hz shows as "1.2345". The 1e-9 keeps an exact power of
        // ten from gaining a decimal. A step that is zero, negative or not finite gives no
        // decimals.
        if (step > 0.0 && std::isfinite(step))
            decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step / f) - 1e-9)), 0, 9);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value / f);
        // Rounding may carry into the next rung up ("1000.0 kHz").
        if (k > 0 && std::fabs(std::strtod(buf, nullptr)) >= 1000.0) {
            // Example: 999.96 Hz with step 0.1 prints "1000.0" at Hz. The loop then repeats at
            // kHz, prints "1.0000" and trims it to "1 kHz". The top rung never moves up.
            --k;
            continue;
        }
        break;
    }
    std::string t = buf;
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    // A small negative value rounded to zero prints "-0", which is shown as "0".
    if (t == "-0") t = "0";
    return t + " " + ladder[k].text;
}

}  // namespace tovan
