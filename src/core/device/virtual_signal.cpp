/*
 * Models a generator signal tick by tick, at 1e8 ticks a second, and turns it into 8-bit sample
 * codes. The constructor decodes the setup into a kind of signal, a base shape, an amplitude and a
 * code scale. Carrier kinds take their phase from a 40-bit accumulator worked out directly for any
 * tick, pulses use a period/width counter, and noise uses hashed 5-tick blocks. Code and Sample
 * give one tick. Volts_Range and Code_Range give min/max bounds over a stretch of ticks for the
 * peak detector, using extreme-noise quantiles that Prepare_Peak can cache. Prepare_Bins builds
 * per-phase-bin code bounds and level signs, so a caller can step over phases where a comparator
 * cannot change.
 */
#include "device/virtual_signal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace tovan {
namespace {

// One full cycle is 2^40 phase units, and masking with Phase_Mask wraps the phase within a cycle.
constexpr uint64_t Phase_One = uint64_t{1} << 40;
constexpr uint64_t Phase_Mask = Phase_One - 1;
constexpr double Phase_Scale = 1.0 / 1099511627776.0;  // 2^-40
// Modulation phases keep only the low 30 bits of their product, which Mod_Scale turns into turns
// in [0, 1).
constexpr uint64_t Mod_Mask = (uint64_t{1} << 30) - 1;
constexpr double Mod_Scale = 1.0 / 1073741824.0;       // 2^-30
constexpr double Volts_Per_Ampl_Step = 0.008;
constexpr double Ticks_Per_Second = 1e8;
// Up to this many ticks the peak detector's pair is taken sample by sample.
constexpr uint64_t Exact_Range_Ticks = 4;
// Generator noise: a new value every this many ticks.
constexpr uint64_t Noise_Block_Ticks = 5;
// Volts_Range probes at most this many noise blocks, spread evenly over longer stretches rather
// than reading every block.
constexpr uint64_t Noise_Range_Blocks = 64;

// The low 40 bits of a product depend only on the low 40 bits of the
// factors, and unsigned arithmetic wraps modulo 2^64, a multiple of 2^40.
uint64_t Mul_Mod40(uint64_t a, uint64_t b) {
    return (a & Phase_Mask) * (b & Phase_Mask) & Phase_Mask;
}

// n (n - 1) / 2 modulo 2^64: the even factor is halved before the product.
uint64_t Pairs(uint64_t n) {
    // Worked: n = 4 gives 2 x 3 = 6, and n = 5 gives 5 x 2 = 10, the same as n (n - 1) / 2 without
    // first forming the full product.
    return n % 2 == 0 ? (n / 2) * (n ? n - 1 : 0) : n * ((n - 1) / 2);
}

// Keeps the top 53 bits of the hash and divides by 2^53, so the result lies in [0, 1) and every
// value is exact in a double.
double Unit(uint64_t h) { return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0); }

// Rounds half up and clamps to 0..254: floor(code + 0.5), taken by
// truncation once the value is known to be positive.
uint8_t To_Code(double code) {
    // Worked: 3.4 becomes 3.9 and gives 3, 3.5 becomes 4.0 and gives 4, -0.7 gives 0, and 300
    // gives 254, so code 255 is never produced.
    const double x = code + 0.5;
    if (!(x >= 1.0)) return 0;  // also NaN
    if (x >= 255.0) return 254;
    return static_cast<uint8_t>(static_cast<int>(x));
}

// Minimax kernels of sine and cosine on [-pi/4, pi/4] (the coefficients of
// the classic freely distributed fdlibm kernels).
double Kernel_Sin(double x) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x + z * x * (S1 + z * r);
}

double Kernel_Cos(double x) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double ax = std::fabs(x);
    if (ax < 0.3) return 1.0 - (0.5 * z - z * r);
    // Split off a quarter of x (short enough that 1 - qx is exact) so that
    // the leading terms lose nothing to rounding.
    double qx;
    if (ax > 0.78125) {
        qx = 0.28125;
    } else {
        // Clearing the low 32 bits of ax / 4 leaves qx with few significant bits, close to a
        // quarter of |x|.
        qx = std::bit_cast<double>(std::bit_cast<uint64_t>(ax * 0.25) & 0xFFFFFFFF00000000ull);
    }
    const double hz = 0.5 * z - qx;
    const double a = 1.0 - qx;
    return a - (hz - z * r);
}

// Range of sin(2 pi p) over the turns [a, a + span], a in [0, 1).
void Sine_Range(double a, double span, double& smin, double& smax) {
    // A whole turn or more passes through both the peak and the trough.
    if (span >= 1.0) {
        smin = -1.0;
        smax = 1.0;
        return;
    }
    const double b = a + span;
    const double s0 = Sin_Turns(a), s1 = Sin_Turns(b);
    smin = std::min(s0, s1);
    smax = std::max(s0, s1);
    // span is below one turn and a is below 1, so b is below 2, and checking x and x + 1 finds
    // every peak or trough in the stretch, including one after the wrap.
    auto holds = [&](double x) { return (x >= a && x <= b) || (x + 1.0 >= a && x + 1.0 <= b); };
    if (holds(0.25)) smax = 1.0;
    if (holds(0.75)) smin = -1.0;
}

// The result is in [0, 1) for negative x too: -0.25 gives 0.75.
double Frac(double x) { return x - std::floor(x); }

// Quantile of the triangular noise on [-w, w]: the value below which a
// share `y` of the draws lies, given 1 - y as well (for precision near 1).
double Triangular_Quantile(double y, double one_minus_y, double w) {
    // Inverts the triangular CDF on each half. Worked with w = 1: y = 0.5 gives 0, y = 0.125 gives
    // -1 + sqrt(0.25) = -0.5, and by symmetry y = 0.875 gives 0.5.
    if (y <= 0.5) return -w + w * std::sqrt(2.0 * y);
    return w - w * std::sqrt(2.0 * one_minus_y);
}

}  // namespace

double Sin_Turns(double turns) {
    // Worked: 0.3 turns gives k = floor(1.7) = 1 and f = 0.05, so the cosine kernel runs on 0.1
    // pi, which equals sin(0.6 pi). Negative turns also work: -0.25 gives k = -1, and (-1) & 3 = 3
    // selects -cos(0) = -1.
    const double k = std::floor(turns * 4.0 + 0.5);  // nearest quarter turn
    const double f = turns - k * 0.25;                // within an eighth; exact
    const double x = f * (2.0 * std::numbers::pi);
    switch (static_cast<int64_t>(k) & 3) {
        case 0: return Kernel_Sin(x);
        case 1: return Kernel_Cos(x);
        case 2: return -Kernel_Sin(x);
        default: return -Kernel_Cos(x);
    }
}

double Range_Volts_Div(int range_code) {
    // Only the low three bits count, and codes 2 and 5 fall to 1 V/div like code 7.
    switch (range_code & 7) {
        case 3: return 2.0;
        case 7: return 1.0;
        case 6: return 0.5;
        case 4: return 0.2;
        case 1: return 0.1;
        case 0: return 0.05;
        default: return 1.0;
    }
}

Signal_Model::Signal_Model(const Signal_Setup& s, const Device_Calibration& cal, uint64_t seed)
    : seed_(seed), cal_(cal) {
    word1_ = s.word1 & Phase_Mask;
    word2_ = s.word2 & Phase_Mask;
    mod_word_ = s.mod_word & 0xFFFFFFu;
    // The low three bits of gen_mode pick the Unit_Wave shape, and bits 3 to 5 pick the kind.
    base_ = s.gen_mode & 7;
    switch (s.gen_mode & 0x38) {
        case 0x08: kind_ = Gen_Kind::Sweep; break;
        case 0x10: kind_ = Gen_Kind::Pulse; break;
        case 0x18: kind_ = Gen_Kind::FM; break;
        case 0x20: kind_ = Gen_Kind::AM; break;
        case 0x28: kind_ = Gen_Kind::Noise; break;
        default: kind_ = Gen_Kind::Wave; break;
    }
    const bool wave_like = kind_ == Gen_Kind::Wave || kind_ == Gen_Kind::Sweep ||
                           kind_ == Gen_Kind::FM || kind_ == Gen_Kind::AM;
    // The generator is forced off by bit 3 of the gain byte, by a whole gen_mode of 5, or by a
    // carrier kind whose base shape is beyond 4, which Unit_Wave leaves flat.
    if ((s.gain_byte & 0x08) != 0 || s.gen_mode == 5 || (wave_like && base_ >= 5)) kind_ = Gen_Kind::Off;

    const uint32_t code = s.ampl_code & 0x3FFu;
    // Amplitude codes 0 and 1 both give zero volts. Code 101 gives 100 x 0.008 = 0.8 V.
    ampl_ = code > 1 ? (code - 1) * Volts_Per_Ampl_Step : 0.0;
    if (kind_ == Gen_Kind::Off) ampl_ = 0.0;

    // AM: word2 / 65535 is the modulation amplitude as a fraction of the
    // full-scale output (512 amplitude steps).
    am_volts_ = static_cast<double>(s.word2 & 0xFFFFFFu) * 512.0 * Volts_Per_Ampl_Step / 65535.0;
    // FM: the phase step swings by word2 x 2^14 around word1.
    if (mod_word_ != 0) {
        // The deviation step is word2 x 2^14 phase units a tick, expressed in cycles.
        const double dev_step = static_cast<double>(word2_) * 16384.0 * Phase_Scale;  // cycles per tick
        const double omega = 2.0 * std::numbers::pi * mod_word_ * Mod_Scale;         // rad per tick
        // A step that swings by dev_step cosinusoidally at omega radians a tick adds a phase that
        // swings by dev_step / omega. Phase uses this as D (1 - cos theta), which runs from 0 to
        // 2D.
        fm_dev_cycles_ = dev_step / omega;
    }
    // The period is word1 + 1 ticks, so word1 = 0 gives a one-tick period and no modulo or
    // division by zero in Bin, Gen_Volts or Volts_Range.
    pulse_period_ = word1_ + 1;
    // A width equal to or above the period leaves the pulse high throughout.
    pulse_width_ = std::min<uint64_t>(word2_, pulse_period_);

    const bool ac = (s.gain_byte & 0x10) != 0;
    // With AC coupling, dc_ is the duty-weighted mean of +ampl and -ampl. Worked: width 25 of
    // period 100 gives ampl x (0.5 - 1) = -0.5 ampl.
    if (ac && kind_ == Gen_Kind::Pulse)
        dc_ = ampl_ * (2.0 * static_cast<double>(pulse_width_) / static_cast<double>(pulse_period_) - 1.0);
    // scale_ is 32 over the volts per division: 64 at 0.5 V/div and 16 at 2 V/div.
    scale_ = 32.0 / Range_Volts_Div(s.gain_byte & 7);
    // The zero is interpolated linearly from the offset DAC: at 1360 it is z_p1, and it moves the
    // full z_p2 - z_p1 over 1680 DAC steps.
    const double zero16 =
        cal.z_p1 + (static_cast<double>(s.offset_dac) - 1360.0) * (cal.z_p2 - cal.z_p1) / 1680.0;
    zero_code_ = zero16 / 16.0;
    offset_v_ = cal.input_offset / 16.0 * (0.05 / 32.0);
}

// ---------------------------------------------------------------------------
// phase bins

bool Signal_Model::Can_Bin() const {
    // With no amplitude, no table is built and bins stay absent.
    if (ampl_ <= 0.0) return false;
    switch (kind_) {
        // A zero phase step never moves through the bins, and Ticks_For would return 0.
        case Gen_Kind::Wave: return word1_ != 0;
        // Bins describe one fixed frequency, so a sweep gets bins only while no sweep origin is
        // set.
        case Gen_Kind::Sweep: return word1_ != 0 && sweep_origin_ == No_Sweep;  // the start frequency
        case Gen_Kind::Pulse: return true;
        default: return false;
    }
}

void Signal_Model::Prepare_Bins() {
    // The table is built once and kept in bins_. Later calls return at once.
    if (bins_ || !Can_Bin()) return;
    auto t = std::make_shared<Bin_Table>();
    const double w = cal_.noise_codes;
    for (int b = 0; b < Phase_Bins; ++b) {
        double umin = 0.0, umax = 0.0;
        if (kind_ == Gen_Kind::Pulse) {
            // The ticks of the period that fall into this bin.
            const uint64_t first = (static_cast<uint64_t>(b) * pulse_period_ + Phase_Bins - 1) / Phase_Bins;
            const uint64_t end = (static_cast<uint64_t>(b + 1) * pulse_period_ + Phase_Bins - 1) / Phase_Bins;
            if (first >= end) {
                umin = -1.0;  // no tick lands here: claim everything
                umax = 1.0;
            } else {
                // A bin is high at its top if its first tick is inside the width, and low at its
                // bottom if its last tick is at or past the width. A bin holding the edge gets
                // both.
                umax = first < pulse_width_ ? 1.0 : -1.0;
                umin = end - 1 >= pulse_width_ ? -1.0 : 1.0;
            }
        } else {
            Unit_Range(static_cast<double>(b) / Phase_Bins, 1.0 / Phase_Bins, umin, umax);
        }
        const size_t i = static_cast<size_t>(b);
        // Widening by the noise width w lets the bounds cover any noisy sample taken in this bin.
        t->lo[i] = To_Code(Volts_To_Code(ampl_ * umin) - w);
        t->hi[i] = To_Code(Volts_To_Code(ampl_ * umax) + w);
        // Level 1 means the bin is wholly positive and 0 means never positive. A mixed bin gets
        // -1, which matches neither comparator state, so it never counts as quiet.
        t->level[i] = static_cast<int8_t>(umin > 0.0 ? 1 : umax <= 0.0 ? 0 : -1);
    }
    bins_ = std::move(t);
}

// Pulses place t exactly from its integer position. Worked: period 100 and t = 250 give x = 50 and
// phase 0.5. The min keeps a rounded-up phase out of bin Phase_Bins.
int Signal_Model::Bin(int64_t t, double* phase) const {
    if (kind_ == Gen_Kind::Pulse) {
        const uint64_t x = static_cast<uint64_t>(t) % pulse_period_;
        *phase = static_cast<double>(x) / static_cast<double>(pulse_period_);
        return static_cast<int>(std::min<uint64_t>(x * Phase_Bins / pulse_period_, Phase_Bins - 1));
    }
    const double p = Phase(t);
    *phase = p;
    return std::min(static_cast<int>(p * Phase_Bins), Phase_Bins - 1);
}

// Pulses multiply cycles by the period in ticks. Waves divide by the cycles advanced per tick, and
// give 0 when word1 is 0.
double Signal_Model::Ticks_For(double cycles) const {
    if (kind_ == Gen_Kind::Pulse) return cycles * static_cast<double>(pulse_period_);
    return word1_ ? cycles / (static_cast<double>(word1_) * Phase_Scale) : 0.0;
}

// A divider of at least 1 keeps u / d in Phase from dividing by zero.
void Signal_Model::Set_Sweep(int64_t origin, uint64_t divider, uint32_t samples) {
    sweep_origin_ = origin;
    sweep_divider_ = std::max<uint64_t>(divider, 1);
    sweep_samples_ = samples;
}

// ---------------------------------------------------------------------------
// waveform

double Signal_Model::Unit_Wave(double p) const {
    // For p in [0, 1): shape 1 ramps up from -1, shape 2 ramps down from 1, shape 3 is high for
    // the first half, and shape 4 rises from -1 at 0 to 1 at 0.5.
    switch (base_) {
        case 0: return Sin_Turns(p);
        case 1: return 2.0 * p - 1.0;
        case 2: return 1.0 - 2.0 * p;
        case 3: return p < 0.5 ? 1.0 : -1.0;
        case 4: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        default: return 0.0;
    }
}

// True exactly where Unit_Wave is positive. For the triangle, 4p - 1 > 0 when p > 0.25 and 3 - 4p
// > 0 when p < 0.75.
bool Signal_Model::Unit_Positive(double p) const {
    switch (base_) {
        case 0: return p > 0.0 && p < 0.5;  // the sine's sign, zero at 0 and 1/2
        case 1: return p > 0.5;
        case 2: return p < 0.5;
        case 3: return p < 0.5;
        case 4: return p > 0.25 && p < 0.75;
        default: return false;
    }
}

bool Signal_Model::Ext_Level(int64_t t) const {
    switch (kind_) {
        case Gen_Kind::Wave:
        case Gen_Kind::Sweep:
        // Carrier kinds take the sign from the phase, so the sine's level flips exactly at 0 and
        // 1/2. AM, pulse and noise take the sign of Gen_Volts.
        case Gen_Kind::FM: return ampl_ > 0.0 && Unit_Positive(Phase(t));
        default: return Gen_Volts(t) > 0.0;
    }
}

// Gives the bounds of Unit_Wave over the turns [a, a + span], with a in [0, 1).
void Signal_Model::Unit_Range(double a, double span, double& umin, double& umax) const {
    if (base_ == 0) {
        Sine_Range(a, span, umin, umax);
        return;
    }
    if (base_ > 4) {
        umin = umax = 0.0;
        return;
    }
    if (span >= 1.0) {
        umin = -1.0;
        umax = 1.0;
        return;
    }
    const double b = a + span;
    const bool wraps = b >= 1.0;  // passes the start of a period
    // When the stretch wraps, its end is read at b - 1, inside the next period.
    const double u0 = Unit_Wave(a), u1 = Unit_Wave(wraps ? b - 1.0 : b);
    umin = std::min(u0, u1);
    umax = std::max(u0, u1);
    switch (base_) {
        case 1:  // rising ramp: jumps down at the start of a period
        case 2:  // falling ramp: jumps up there
            if (wraps) {
                umin = -1.0;
                umax = 1.0;
            }
            break;
        case 3:  // square: a stretch shorter than half a period holds at most one jump
            if (span >= 0.5) {
                umin = -1.0;
                umax = 1.0;
            }
            break;
        case 4:  // triangle: top at half a period, bottom at the start
            // Worked: a = 0.4 and span 0.2 reach 0.5, so umax = 1, while umin = min(0.6, 0.6) =
            // 0.6.
            if ((a <= 0.5 && b >= 0.5) || b >= 1.5) umax = 1.0;
            if (wraps) umin = -1.0;
            break;
        default: break;
    }
}

double Signal_Model::Phase(int64_t t) const {
    const uint64_t ut = static_cast<uint64_t>(t);
    // The phase is word1 x t modulo 2^40, found directly for any t without stepping through
    // earlier ticks.
    uint64_t acc = Mul_Mod40(word1_, ut);
    if (kind_ == Gen_Kind::Sweep && t > sweep_origin_) {
        // Sum of the extra steps word2 x min(floor(j / D), S) over the
        // ticks j since the origin.
        const uint64_t u = static_cast<uint64_t>(t - sweep_origin_);
        const uint64_t d = sweep_divider_;
        const uint64_t s = sweep_samples_;
        // Only the low 40 bits count, so the sum is taken modulo 2^64.
        uint64_t extra;
        // While the sweep runs, k full groups of d ticks add d x Pairs(k), and the partial group
        // adds k a tick. Worked with d = 3 and u = 7: k = 2, so 3 x 1 + 2 x 1 = 5, which matches
        // 0+0+0+1+1+1+2.
        if (u <= s * d) {
            const uint64_t k = u / d;
            extra = d * Pairs(k) + k * (u - k * d);
        } else {
            // Past S x D ticks, the s groups are complete and every later tick adds s.
            extra = d * Pairs(s) + s * (u - s * d);
        }
        acc = (acc + Mul_Mod40(word2_, static_cast<uint64_t>(extra & Phase_Mask))) & Phase_Mask;
    }
    double p = static_cast<double>(acc) * Phase_Scale;
    if (kind_ == Gen_Kind::FM && fm_dev_cycles_ != 0.0) {
        const double theta = static_cast<double>(Mul_Mod40(mod_word_, ut) & Mod_Mask) * Mod_Scale;
        // Sin_Turns(theta + 0.25) is cos(2 pi theta), so the deviation is 0 at theta = 0 and stays
        // in [0, 2D].
        p += fm_dev_cycles_ * (1.0 - Sin_Turns(theta + 0.25));
        p -= std::floor(p);
    }
    return p;
}

double Signal_Model::Gen_Volts(int64_t t) const {
    switch (kind_) {
        case Gen_Kind::Off: return 0.0;
        case Gen_Kind::Wave:
        case Gen_Kind::Sweep:
        case Gen_Kind::FM: return ampl_ * Unit_Wave(Phase(t));
        case Gen_Kind::AM: {
            const double theta =
                static_cast<double>(Mul_Mod40(mod_word_, static_cast<uint64_t>(t)) & Mod_Mask) * Mod_Scale;
            return Unit_Wave(Phase(t)) * (ampl_ + am_volts_ * Sin_Turns(theta));
        }
        case Gen_Kind::Pulse: {
            const uint64_t u = static_cast<uint64_t>(t) % pulse_period_;
            return u < pulse_width_ ? ampl_ : -ampl_;
        }
        case Gen_Kind::Noise: {
            // A new uniform value every 50 ns: a flat spectrum up to 10 MHz.
            const uint64_t block = static_cast<uint64_t>(t) / Noise_Block_Ticks;
            // Each 5-tick block hashes to one value, which Unit maps into [-ampl, ampl).
            return ampl_ * (2.0 * Unit(Mix64(seed_ ^ 0x6E6F697365ull ^ (block * 0x2545F4914F6CDD1Dull))) - 1.0);
        }
    }
    return 0.0;
}

double Signal_Model::Noise(int64_t t) const {
    // The sum of two uniforms minus 1 is triangular on [-1, 1]. Scaled by noise_codes, it is the
    // distribution that Triangular_Quantile inverts.
    const uint64_t h = Mix64(seed_ ^ (static_cast<uint64_t>(t) * 0x9E3779B97F4A7C15ull));
    const double u1 = static_cast<double>(h & 0xFFFFFFFFu) * (1.0 / 4294967296.0);
    const double u2 = static_cast<double>(h >> 32) * (1.0 / 4294967296.0);
    return (u1 + u2 - 1.0) * cal_.noise_codes;
}

double Signal_Model::Extreme_Quantile(double u, uint64_t n) const {
    // The largest of n draws lies below x with probability F(x)^n, so it is
    // F^-1(u^(1/n)) for a uniform u.
    const double e = std::log(u) / static_cast<double>(std::max<uint64_t>(n, 1));
    return Triangular_Quantile(std::exp(e), -std::expm1(e), cal_.noise_codes);
}

void Signal_Model::Prepare_Peak(uint64_t ticks) {
    // The cache is keyed on the tick count alone, so a call with the same count reuses the table.
    if (extremes_ && extreme_n_ == ticks) return;
    auto q = std::make_shared<std::array<double, Extreme_Steps>>();
    // Each entry is the quantile at the midpoint of one of Extreme_Steps equal-probability slices.
    for (int i = 0; i < Extreme_Steps; ++i) (*q)[static_cast<size_t>(i)] = Extreme_Quantile((i + 0.5) / Extreme_Steps, ticks);
    extremes_ = std::move(q);
    extreme_n_ = ticks;
}

double Signal_Model::Noise_Extreme(uint64_t h, uint64_t n) const {
    if (cal_.noise_codes <= 0.0) return 0.0;
    // With a table for this count, the top byte of the hash (0 to 255) picks the entry. Otherwise
    // the exact quantile is taken, with the 0.5 offset keeping u above zero for the log.
    if (extremes_ && n == extreme_n_) return (*extremes_)[h >> 56];
    return Extreme_Quantile((static_cast<double>(h >> 11) + 0.5) * (1.0 / 9007199254740992.0), n);
}

uint8_t Signal_Model::Code(int64_t t) const { return To_Code(Volts_To_Code(Gen_Volts(t)) + Noise(t)); }

void Signal_Model::Sample(int64_t t, uint8_t& code, bool& level) const {
    const double v = Gen_Volts(t);
    code = To_Code(Volts_To_Code(v) + Noise(t));
    // The level is the sign of the generator voltage, taken before noise is added.
    level = v > 0.0;
}

void Signal_Model::Volts_Range(int64_t t, uint64_t ticks, double& vmin, double& vmax) const {
    // A tick count of 0 is treated as 1, so n is never below zero.
    const uint64_t n = std::max<uint64_t>(ticks, 1) - 1;  // ticks after the first sample
    const int64_t last = t + static_cast<int64_t>(n);
    auto scale = [&](double umin, double umax) {
        vmin = ampl_ * umin;
        vmax = ampl_ * umax;
    };
    // Span in cycles of a phase that advances by `step` (2^-40 cycles) a tick.
    auto carrier_span = [&](double step) { return step * Phase_Scale * static_cast<double>(n); };
    switch (kind_) {
        case Gen_Kind::Off:
            vmin = vmax = 0.0;
            return;
        case Gen_Kind::Wave: {
            double umin, umax;
            // The phase advances word1 a tick, so n ticks cover word1 x n x 2^-40 cycles from
            // Phase(t).
            Unit_Range(Phase(t), carrier_span(static_cast<double>(word1_)), umin, umax);
            scale(umin, umax);
            return;
        }
        case Gen_Kind::Sweep: {
            // The phase only moves forward, no faster than at the sweep's end.
            const double top = static_cast<double>(word1_) +
                               (last > sweep_origin_ ? static_cast<double>(word2_) * sweep_samples_ : 0.0);
            double umin = -1.0, umax = 1.0;
            // When even the top step is under half a cycle and the stretch under one cycle, the
            // forward distance Frac(end - start) is the true stretch, even across a wrap.
            // Otherwise the full range is kept.
            if (top * Phase_Scale < 0.5 && carrier_span(top) < 1.0) {
                const double a = Phase(t);
                Unit_Range(a, Frac(Phase(last) - a), umin, umax);
            }
            scale(umin, umax);
            return;
        }
        case Gen_Kind::FM: {
            // Carrier phase c plus the deviation g = D (1 - cos theta): the
            // phase stays within [c0 + g_min, c0 + dc + g_max].
            const double c0 = static_cast<double>(Mul_Mod40(word1_, static_cast<uint64_t>(t))) * Phase_Scale;
            const double th0 =
                static_cast<double>(Mul_Mod40(mod_word_, static_cast<uint64_t>(t)) & Mod_Mask) * Mod_Scale;
            const double th_span = static_cast<double>(mod_word_) * Mod_Scale * static_cast<double>(n);
            double cmin, cmax;  // range of cos theta
            // cos theta is sin(theta + 1/4 turn), and Frac keeps the start in [0, 1) as Sine_Range
            // requires.
            Sine_Range(Frac(th0 + 0.25), th_span, cmin, cmax);
            const double d = fm_dev_cycles_;
            const double g_lo = d * (1.0 - cmax), g_hi = d * (1.0 - cmin);
            double umin, umax;
            Unit_Range(Frac(c0 + g_lo), carrier_span(static_cast<double>(word1_)) + (g_hi - g_lo), umin, umax);
            scale(umin, umax);
            return;
        }
        case Gen_Kind::AM: {
            double umin, umax, smin, smax;
            Unit_Range(Phase(t), carrier_span(static_cast<double>(word1_)), umin, umax);
            const double th0 =
                static_cast<double>(Mul_Mod40(mod_word_, static_cast<uint64_t>(t)) & Mod_Mask) * Mod_Scale;
            Sine_Range(th0, static_cast<double>(mod_word_) * Mod_Scale * static_cast<double>(n), smin, smax);
            // The voltage is the unit value times the envelope, which is bilinear, so its extremes
            // lie among the four corner products.
            const double e[2] = {ampl_ + am_volts_ * smin, ampl_ + am_volts_ * smax};
            vmin = vmax = umin * e[0];
            for (double u : {umin, umax})
                for (double env : e) {
                    vmin = std::min(vmin, u * env);
                    vmax = std::max(vmax, u * env);
                }
            return;
        }
        case Gen_Kind::Pulse: {
            const uint64_t x = static_cast<uint64_t>(t) % pulse_period_;
            // Worked with period 10 and width 3: x = 5 and n = 6 reach 11, past the next period's
            // start, so both the high and the low levels are seen.
            const bool high = x < pulse_width_ || (x + n >= pulse_period_ && pulse_width_ > 0);
            const bool low = x + n >= pulse_width_ && pulse_width_ < pulse_period_;
            vmax = high ? ampl_ : -ampl_;
            vmin = low ? -ampl_ : ampl_;
            return;
        }
        case Gen_Kind::Noise: {
            const uint64_t first = static_cast<uint64_t>(t) / Noise_Block_Ticks;
            // Counts the blocks touched, including the first and the last.
            const uint64_t blocks = static_cast<uint64_t>(last) / Noise_Block_Ticks - first + 1;
            const uint64_t probes = std::min(blocks, Noise_Range_Blocks);
            vmin = vmax = Gen_Volts(t);
            for (uint64_t i = 1; i < probes; ++i) {
                // With more blocks than probes, probe i lands at i x (blocks - 1) / (probes - 1),
                // so the last probe reads the last block.
                const uint64_t block = first + (probes == blocks ? i : i * (blocks - 1) / (probes - 1));
                const double v = Gen_Volts(static_cast<int64_t>(block * Noise_Block_Ticks));
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
            return;
        }
    }
    vmin = vmax = 0.0;
}

void Signal_Model::Code_Range(int64_t t, uint64_t ticks, uint8_t& lo, uint8_t& hi) const {
    ticks = std::max<uint64_t>(ticks, 1);
    // Stretches of up to four ticks are read sample by sample, with their real noise.
    if (ticks <= Exact_Range_Ticks) {
        // Starting from the extreme codes lets the first sample set both ends.
        lo = 254;
        hi = 0;
        for (uint64_t i = 0; i < ticks; ++i) {
            const uint8_t c = Code(t + static_cast<int64_t>(i));
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        return;
    }
    double vmin, vmax;
    Volts_Range(t, ticks, vmin, vmax);
    // One hash gives both ends their draws (its top and its low bits).
    const uint64_t h = Mix64(seed_ ^ 0x70656B ^ (static_cast<uint64_t>(t) * 0x9E3779B97F4A7C15ull));
    // The triangular noise is symmetric, so the minimum of n draws is the negative of a maximum
    // draw.
    lo = To_Code(Volts_To_Code(vmin) - Noise_Extreme(h, ticks));
    // Rotating h by 8 bits gives the upper end its own table index, separate from the lower end's.
    hi = To_Code(Volts_To_Code(vmax) + Noise_Extreme(h << 8 | h >> 56, ticks));
    if (lo > hi) std::swap(lo, hi);
}

void Signal_Model::Code_Bounds(uint8_t& lo, uint8_t& hi) const {
    double vmin = 0.0, vmax = 0.0;
    switch (kind_) {
        case Gen_Kind::Off: break;
        // The unit shape is at most 1 in size, and the envelope at most ampl + |am_volts_|.
        case Gen_Kind::AM: vmax = ampl_ + std::fabs(am_volts_); vmin = -vmax; break;
        case Gen_Kind::Pulse:
            // Width 0 is never high, and a width equal to the period is never low.
            vmax = pulse_width_ > 0 ? ampl_ : -ampl_;
            vmin = pulse_width_ < pulse_period_ ? -ampl_ : ampl_;
            break;
        default: vmax = ampl_; vmin = -ampl_; break;
    }
    // Widening by the whole noise width covers any single sample.
    lo = To_Code(Volts_To_Code(vmin) - cal_.noise_codes);
    hi = To_Code(Volts_To_Code(vmax) + cal_.noise_codes);
}

bool Signal_Model::Ext_Toggles() const {
    if (kind_ == Gen_Kind::Off || ampl_ <= 0.0) return false;
    if (kind_ == Gen_Kind::Pulse) return pulse_width_ > 0 && pulse_width_ < pulse_period_;
    // Sweep and Noise count as toggling whenever they have amplitude.
    if (kind_ == Gen_Kind::Wave || kind_ == Gen_Kind::FM || kind_ == Gen_Kind::AM) return word1_ != 0;
    return true;
}

double Signal_Model::Frequency_Hz() const {
    if (ampl_ <= 0.0) return 0.0;
    switch (kind_) {
        case Gen_Kind::Off: return 0.0;
        case Gen_Kind::Wave:
        case Gen_Kind::AM:
        // word1 / 2^40 cycles a tick times 1e8 ticks a second. Worked: word1 = 2^30 gives about
        // 97.66 kHz.
        case Gen_Kind::FM: return static_cast<double>(word1_) * Phase_Scale * Ticks_Per_Second;
        case Gen_Kind::Sweep:
            // Reports the middle of the sweep: the start step plus half the full added step word2
            // x samples.
            return (static_cast<double>(word1_) + static_cast<double>(word2_) * sweep_samples_ * 0.5) *
                   Phase_Scale * Ticks_Per_Second;
        case Gen_Kind::Pulse:
            return Ext_Toggles() ? Ticks_Per_Second / static_cast<double>(pulse_period_) : 0.0;
        case Gen_Kind::Noise: return 5e6;
    }
    return 0.0;
}

int Signal_Model::Ext_Fine(uint64_t edge_index, bool falling) const {
    constexpr uint64_t Drift_Frames = 40;
    // The fine value repeats every 40 edges, running down from about steps to about 0. Worked with
    // 20 steps: edge 0 gives floor(19.75 + 0.5) = 20, and edge 39 gives floor(0.25 + 0.5) = 0.
    const double f = (static_cast<double>(edge_index % Drift_Frames) + 0.5) / Drift_Frames;
    const int steps = falling ? cal_.tdc_fall_steps : cal_.tdc_rise_steps;
    const int fine = static_cast<int>(std::floor((1.0 - f) * steps + 0.5));
    return std::clamp(fine, 0, 31);
}

}  // namespace tovan
