#pragma once
// Number formatter for times (ns), voltages (uV) and frequencies (Hz).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovan {

enum Value_Kind : int { Kind_Time = 0, Kind_Voltage = 1, Kind_Frequency = 2 };

// The value scaled to a unit of the kind's ladder ("nS".."S", "mV".."KV",
// "mHz".."GHz") in fixed notation, a blank and the unit. digits >= 0 asks
// for that many decimals; digits < 0 for |digits| significant digits
// (|digits| minus the integer digits of the range, at least 0). The
// scaled value is taken to 15 significant decimal digits and that decimal
// text is rounded, halves away from zero (1.005 gives 1.01); the separator
// is always ".". A value that is not finite reads "...".
std::string Format_Value(double x, int kind, int digits);

// Fixed notation with the given decimals (0..15), rounded as above.
std::string Format_Fixed(double x, int decimals);

// A short text built in place, without the heap (the screen's read-outs
// are built at every redraw). What does not fit is cut off.
class Short_Text {
public:
    static constexpr size_t Capacity = 255;

    void Clear() { n_ = 0; }
    std::string_view View() const { return {buf_, n_}; }
    size_t Size() const { return n_; }

    Short_Text& operator<<(std::string_view s) {
        const size_t k = s.size() < Capacity - n_ ? s.size() : Capacity - n_;
        s.copy(buf_ + n_, k);
        n_ += k;
        return *this;
    }
    Short_Text& operator<<(const char* s) { return *this << std::string_view(s); }
    Short_Text& operator<<(char c) {
        if (n_ < Capacity) buf_[n_++] = c;
        return *this;
    }
    // Decimal integer.
    Short_Text& operator<<(int64_t v);
    Short_Text& operator<<(int v) { return *this << int64_t{v}; }
    Short_Text& operator<<(uint32_t v) { return *this << int64_t{v}; }

private:
    char buf_[Capacity];
    size_t n_ = 0;
};

// Format_Value and Format_Fixed as parts of a Short_Text.
struct Value_Text {
    double x;
    int kind;
    int digits;
};
struct Fixed_Text {
    double x;
    int decimals;
};
Short_Text& operator<<(Short_Text& t, const Value_Text& v);
Short_Text& operator<<(Short_Text& t, const Fixed_Text& v);

}  // namespace tovan
