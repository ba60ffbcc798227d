#include "display/format_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tovan {

Short_Text& Short_Text::operator<<(int64_t v) {
    char buf[24];
    const int k = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return *this << std::string_view(buf, static_cast<size_t>(std::max(k, 0)));
}

Short_Text& operator<<(Short_Text& t, const Fixed_Text& v) {
    const double x = v.x;
    if (!std::isfinite(x)) return t << "...";
    const int decimals = std::clamp(v.decimals, 0, 15);
    char buf[64];
    if (std::fabs(x) >= 1e15) {
        std::snprintf(buf, sizeof buf, "%.15g", x);
        return t << buf;
    }
    // The value as 15 significant decimal digits d[0..14] and the exponent
    // of d[0]; the rounding works on these digits, so a decimal tie such as
    // 1.005 (binary 1.00499999..) rounds up as it reads.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    char d[16];
    int nd = 0;
    const char* q = buf;
    for (; *q && *q != 'e'; ++q)
        if (*q >= '0' && *q <= '9' && nd < 16) d[nd++] = *q;
    const int exp10 = *q == 'e' ? std::atoi(q + 1) : 0;
    // Digits kept in front of the cut: the integer digits plus the decimals
    // (at most 15 + 15, as |x| < 1e15).
    const int keep = exp10 + 1 + decimals;
    // The result times 10^decimals, as decimal digits, with room for a
    // carry in front.
    char digits[48];
    char* n = digits + 1;
    int nn = 0;
    if (keep >= nd) {
        std::memcpy(n, d, static_cast<size_t>(nd));
        nn = keep;
        std::memset(n + nd, '0', static_cast<size_t>(keep - nd));
    } else if (keep >= 0) {
        std::memcpy(n, d, static_cast<size_t>(keep));
        nn = keep;
        if (d[keep] >= '5') {  // half away from zero
            int i = nn - 1;
            for (; i >= 0 && n[i] == '9'; --i) n[i] = '0';
            if (i >= 0) {
                ++n[i];
            } else {
                *--n = '1';
                ++nn;
            }
        }
    }
    int first = 0;
    while (first < nn && n[first] == '0') ++first;
    n += first;
    nn -= first;
    const bool negative = x < 0 && nn > 0;  // no "-0.00"
    // At least one digit in front of the separator.
    char out[64];
    int len = 0;
    for (int pad = decimals + 1 - nn; pad > 0; --pad) out[len++] = '0';
    std::memcpy(out + len, n, static_cast<size_t>(nn));
    len += nn;
    if (negative) t << '-';
    t << std::string_view(out, static_cast<size_t>(len - decimals));
    if (decimals > 0) t << '.' << std::string_view(out + len - decimals, static_cast<size_t>(decimals));
    return t;
}

Short_Text& operator<<(Short_Text& t, const Value_Text& v) {
    const double x = v.x;
    if (!std::isfinite(x)) return t << "...";
    const double a = std::fabs(x);
    // Unit rung and integer digits f of the range; below 1000 time stays
    // in nS, voltage in mV and frequency goes down to mHz.
    double div = 1, mul = 1;
    const char* unit = "";
    int f = 1;
    static const char* const units[3][4] = {
        {"nS", "uS", "mS", "S"}, {"mV", "mV", "V", "KV"}, {"Hz", "KHz", "MHz", "GHz"}};
    const int kind = std::clamp(v.kind, 0, 2);
    if (a < 1000) {
        if (kind == Kind_Voltage) {
            div = 1e3;
            unit = "mV";
            f = 1;
        } else if (kind == Kind_Frequency && a < 1) {
            mul = 1e3;
            unit = "mHz";
            f = a < 0.01 ? 1 : (a < 0.1 ? 2 : 3);
        } else {
            unit = units[kind][0];
            f = a < 10 ? 1 : (a < 100 ? 2 : 3);
            if (kind == Kind_Frequency) unit = "Hz";
        }
    } else {
        int group = a < 1e6 ? 1 : (a < 1e9 ? 2 : 3);
        const double base = group == 1 ? 1e3 : (group == 2 ? 1e6 : 1e9);
        div = base;
        unit = units[kind][group];
        f = a < base * 10 ? 1 : (a < base * 100 ? 2 : 3);
    }
    const int decimals = v.digits >= 0 ? v.digits : std::max(0, -v.digits - f);
    return t << Fixed_Text{x * mul / div, decimals} << ' ' << unit;
}

std::string Format_Fixed(double x, int decimals) {
    Short_Text t;
    t << Fixed_Text{x, decimals};
    return std::string(t.View());
}

std::string Format_Value(double x, int kind, int digits) {
    Short_Text t;
    t << Value_Text{x, kind, digits};
    return std::string(t.View());
}

}  // namespace tovan
