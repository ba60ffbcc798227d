/*
 * Checks FFT_Analyser against a direct DFT computed here, and checks the level-code helpers
 * against their logarithm formula. Sine fills the fixture's Frame_Data with a rounded sine and
 * keeps the same codes, relative to the zero code, in x. Direct_DFT windows those codes and sums
 * the transform directly, giving bin powers and the dB offset S that turns a bin power into a
 * sine's level. The tests compare Peak_dB, Peak_Rel, Top_dB and the plot codes from Out() with
 * that reference, and also cover ring order, shifted zero codes, empty entries, size changes and
 * record values far out of range.
 */
#include "display/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "common/numeric.h"
#include "display_test_util.h"

namespace tovan {
namespace {

constexpr double Pi = 3.14159265358979323846;

// Reference: the windowed, mean-free input transformed by a direct DFT,
// the bin power turned into the RMS level of a sine in the selected unit.
struct Reference {
    // |X_k|^2 for bins k in [0, N/2); bins from N/2 upward are not computed.
    std::vector<double> power;
    // Added to 10 log10(power) to give the level of a sine whose whole power falls in that bin.
    double S = 0;
    // Sum of the window weights (the coherent gain); S divides it out so levels do not depend on
    // the window.
    double wsum = 0;
};

// Needs 2 <= n <= N: the window phase divides by n - 1, and in holds only N entries, with the
// samples past n left as zero padding. The mean is removed before windowing, so a constant offset
// adds no power.
Reference Direct_DFT(const std::vector<double>& x, int N, int window, int scale, double uv_div) {
    const int n = static_cast<int>(x.size());
    double mean = 0;
    for (double v : x) mean += v;
    mean /= n;
    std::vector<double> in(static_cast<size_t>(N), 0.0);
    Reference r;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the window symmetric: the first and last samples sit at phases 0
        // and 2π, so Hann is zero at both ends.
        const double ph = 2 * Pi * i / (n - 1);
        double w = 1;
        if (window == Win_Hann) w = 0.5 - 0.5 * std::cos(ph);
        if (window == Win_Flat_Top)
            w = 1 - 1.93 * std::cos(ph) + 1.29 * std::cos(2 * ph) - 0.388 * std::cos(3 * ph) + 0.032 * std::cos(4 * ph);
        r.wsum += w;
        in[static_cast<size_t>(i)] = w * (x[static_cast<size_t>(i)] - mean);
    }
    r.power.resize(static_cast<size_t>(N / 2));
    for (int k = 0; k < N / 2; ++k) {
        std::complex<double> acc = 0;
        // Only the first n inputs are nonzero, so the sum stops at n while the bin frequency still
        // uses N.
        for (int i = 0; i < n; ++i) acc += in[static_cast<size_t>(i)] * std::polar(1.0, -2 * Pi * k * i / N);
        r.power[static_cast<size_t>(k)] = std::norm(acc);
    }
    // Full-scale sine: 128 codes amplitude, 4 divisions.
    const double g = 20 * std::log10(uv_div * 4e-6 / std::sqrt(2.0)) + (scale == 1 ? 10 * std::log10(1000.0 / 600) : 0) +
                     (scale == 2 ? 10 * std::log10(1000.0 / 50) : 0);
    // A windowed sine of amplitude A codes peaks at |X| = A * wsum / 2. Adding 10 log10 2 and
    // subtracting 20 log10 wsum turns that peak power into 20 log10(A / √2), and the last term
    // makes it relative to A = 128. A full-scale sine therefore reads exactly g. At 1 V/div, g =
    // 20 log10(4 / √2) ≈ 9.03 dB. Scales 1 and 2 add about 2.22 dB and 13.01 dB.
    r.S = g + 10 * std::log10(2.0) - 20 * std::log10(r.wsum) - 20 * std::log10(128 / std::sqrt(2.0));
    return r;
}

class FFT_Test : public ::testing::Test {
protected:
    Frame_Data fr;
    // Codes minus the zero code 127. Direct_DFT subtracts the mean anyway.
    std::vector<double> x;

    // A full-scale sine (256 codes peak to peak) around code 127.5.
    void Sine(int n, double cycles_per_sample, int32_t uv_div) {
        // The period is 1 and both counts are n, so every sample is used. Rounding keeps the codes
        // in 0..255, and x holds exactly the integers the analyser reads.
        fr.Clear();
        fr.Info.Smpl_Period = 1;
        fr.Info.Frame_uV_Div = uv_div;
        fr.Info.Frame_Zero = 127;
        fr.Info.Frame_Count = n;
        fr.Info.Smpl_Count = n;
        x.clear();
        for (int i = 0; i < n; ++i) {
            const double v = 127.5 + 127.5 * std::sin(2 * Pi * cycles_per_sample * i);
            fr.Smpl_Buf_A[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(v));
            x.push_back(fr.Smpl_Buf_A[static_cast<size_t>(i)] - 127.0);
        }
    }
};

struct Scale_Case {
    int scale;
    double expected_db;
};

class FFT_Scale_Test : public FFT_Test, public ::testing::WithParamInterface<Scale_Case> {};

TEST_P(FFT_Scale_Test, FullScaleSineAtOneVoltPerDivision) {
    const auto& c = GetParam();
    // 100.3 cycles in 1024 samples puts the tone between bins. This is the case the flat-top
    // window must still measure to within 0.05 dB.
    Sine(1024, 100.3 / 1024, 1000000);
    FFT_Analyser fft;
    fft.Analyse(0, Win_Flat_Top, c.scale, fr.Info, fr.Smpl_Buf_A.data());
    ASSERT_TRUE(fft.Valid);
    EXPECT_EQ(fft.N, 1024);
    EXPECT_NEAR(fft.Peak_dB, c.expected_db, 0.05);
    const Reference ref = Direct_DFT(x, 1024, Win_Flat_Top, c.scale, 1e6);
    double pmax = 0;
    for (double p : ref.power) pmax = std::max(pmax, p);
    // With the flat-top window, Peak_dB is the strongest single bin's level, and it matches to
    // 1e-4 dB.
    EXPECT_NEAR(fft.Peak_dB, 10 * std::log10(pmax) + ref.S, 1e-4);
    EXPECT_EQ(fft.Top_dB, c.scale == 0 ? 10 : (c.scale == 1 ? 15 : 25));
    // Peak_Rel is the peak frequency as a fraction of half the sample rate: 100.3 / 512. Reaching
    // it to within 0.05 bin needs interpolation between bins.
    EXPECT_NEAR(fft.Peak_Rel * 512, 100.3, 0.05);
}

// The scale offsets are the same terms Direct_DFT adds to g.
INSTANTIATE_TEST_SUITE_P(Scales, FFT_Scale_Test,
                         ::testing::Values(Scale_Case{0, 9.03}, Scale_Case{1, 9.03 + 2.22}, Scale_Case{2, 9.03 + 13.01}));

TEST_F(FFT_Test, PlotValuesMatchTheDirectTransform) {
    Sine(1000, 0.0737, 50000);
    for (int window : {Win_Rectangular, Win_Hann, Win_Flat_Top}) {
        FFT_Analyser fft;
        // Size index 3 gives 8192 points, so 1000 samples are followed by 7192 zeros.
        fft.Analyse(3, window, 0, fr.Info, fr.Smpl_Buf_A.data());  // 8192: eight-fold zero padding
        ASSERT_EQ(fft.N, 8192);
        EXPECT_EQ(fft.Top_dB, -15);  // 50 mV/div
        const Reference ref = Direct_DFT(x, 8192, window, 0, 50000);
        // Plot code = 32 log10 p + base = 3.2 × (level − (Top_dB − 80)). That is 3.2 codes per dB,
        // with code 0 at 80 dB below Top_dB. A bin 10 dB above that floor reads 32.
        const double base = (ref.S + 80 - fft.Top_dB) * 3.2;
        for (int k = 0; k < 4096; k += 37) {
            const double p = ref.power[static_cast<size_t>(k)];
            // A zero power reads 0, and negative codes clamp to 0. The tolerance of 1 allows for
            // rounding differences between the FFT and the direct sum.
            const double want = p == 0 ? 0 : std::max(0.0, std::round(32 * std::log10(p) + base));
            EXPECT_NEAR(fft.Out()[k], want, 1.0) << "window " << window << " bin " << k;
        }
        // Bin N/2 lies past the spectrum and is marked empty.
        EXPECT_EQ(fft.Out()[4096], No_Sample);
        // Peak level per window from the reference powers.
        size_t v = 0;
        for (size_t k = 1; k < ref.power.size(); ++k)
            if (ref.power[k] > ref.power[v]) v = k;
        double sigma = ref.power[v];
        // Sums up to 31 bins on each side of the strongest bin, stopping at either end of the
        // array.
        for (size_t j = 1; j < 32 && v >= j && v + j < ref.power.size(); ++j)
            sigma += ref.power[v - j] + ref.power[v + j];
        const double r = 1000.0 / 8192;
        // Flat top takes the strongest bin alone. The other windows take the summed power, times n
        // / N to undo the extra bins the zero padding makes. Hann also gets 2/3, which removes its
        // 1.5-bin noise bandwidth.
        const double want = window == Win_Flat_Top ? 10 * std::log10(ref.power[v]) + ref.S
                                                   : 10 * std::log10(sigma * r * (window == Win_Hann ? 2.0 / 3 : 1)) + ref.S;
        EXPECT_NEAR(fft.Peak_dB, want, 1e-4) << window;
        EXPECT_NEAR(fft.Peak_Rel, 0.0737 * 2, 0.001) << window;
    }
}

TEST_F(FFT_Test, RingFrameNewestFirstHasTheSameMagnitudes) {
    Sine(2000, 0.05, 1000000);
    FFT_Analyser a, b;
    // Size index 1 gives 2048 points here, so 1024 bins are compared.
    a.Analyse(1, Win_Hann, 0, fr.Info, fr.Smpl_Buf_A.data());
    // The same samples in ring order: reading newest first from Ring_Pos.
    Frame_Data ring;
    ring.Info = fr.Info;
    ring.Info.Ring_Flag = 1;
    ring.Info.Ring_Pos = 2000;
    // Stores the samples in reverse order, and the test requires bit-identical codes and peak
    // level.
    for (int i = 0; i < 2000; ++i) ring.Smpl_Buf_A[static_cast<size_t>(i)] = fr.Smpl_Buf_A[static_cast<size_t>(1999 - i)];
    b.Analyse(1, Win_Hann, 0, ring.Info, ring.Smpl_Buf_A.data());
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(a.Out()[k], b.Out()[k]) << k;
    EXPECT_DOUBLE_EQ(a.Peak_dB, b.Peak_dB);
}

TEST_F(FFT_Test, ConstantSignalIsNotValidAndSizesOutOfRangeUse1024) {
    // Zero cycles gives a constant 128 in every sample. With the mean removed, every power is
    // zero, so the result is not Valid and every code is 0.
    Sine(500, 0, 1000000);
    FFT_Analyser fft;
    // Size index 4 is out of range and falls back to 1024 points, as does -1.
    fft.Analyse(4, Win_Flat_Top, 0, fr.Info, fr.Smpl_Buf_A.data());
    EXPECT_EQ(fft.N, 1024);
    EXPECT_FALSE(fft.Valid);
    for (int k = 0; k < 512; ++k) ASSERT_EQ(fft.Out()[k], 0);
    EXPECT_EQ(FFT_Points(-1), 1024);
    EXPECT_EQ(FFT_Points(2), 4096);
}

TEST_F(FFT_Test, HostileRecordsStayInsideTheArrays) {
    Sine(300, 0.1, 1000000);
    FFT_Analyser fft;
    // Both int32 extremes, negatives and values at and past 20000. Each is written into the
    // position, the count and the volts/div, and Top_dB must still stay within ±120 dB.
    for (int32_t rp : {-2147483647 - 1, -5, 0, 19999, 20000, 2147483647}) {
        fr.Info.Ring_Flag = 1;
        fr.Info.Ring_Pos = rp;
        fr.Info.Frame_Count = rp;
        fr.Info.Frame_uV_Div = rp;
        fft.Analyse(3, Win_Rectangular, 2, fr.Info, fr.Smpl_Buf_A.data());
        EXPECT_GE(fft.Top_dB, -120);
        EXPECT_LE(fft.Top_dB, 120);
    }
}

// The plot value equals max(0, Round_Half(32 log10 p + base)) for powers
// across the whole range, including those that fall exactly on, or one
// step beside, a rounding boundary.
TEST(FFT_Level, MatchesTheLogarithmEverywhere) {
    // The formula that FFT_Level_Code and FFT_Level_Table must reproduce exactly.
    const auto exact = [](double p, double base) {
        return std::max<int32_t>(0, Round_Half_I32(32 * std::log10(p) + base));
    };
    const double bases[] = {-300.0, -41.37, -0.5, 0.0, 0.5, 12.25, 97.6, 1e10};
    for (const double base : bases) {
        // A step of 0.0137 decades sweeps powers from subnormal to near the double maximum. Zero
        // and non-finite results of pow are skipped.
        for (double e = -320; e <= 308; e += 0.0137) {
            const double p = std::pow(10.0, e);
            if (!(p > 0) || !std::isfinite(p)) continue;
            ASSERT_EQ(FFT_Level_Code(p, base), exact(p, base)) << "p=" << p << " base=" << base;
        }
        for (int k = 0; k <= 600; ++k) {
            // at is the power where 32 log10 p + base = k − 0.5, the rounding boundary between
            // codes k − 1 and k. Checking its neighbours one ulp apart catches any approximation
            // that lands on the wrong side.
            const double at = std::pow(10.0, (k - 0.5 - base) / 32);
            if (!(at > 0) || !std::isfinite(at)) continue;
            for (const double p : {std::nextafter(at, 0.0), at, std::nextafter(at, 1e308)})
                ASSERT_EQ(FFT_Level_Code(p, base), exact(p, base)) << "k=" << k << " base=" << base;
        }
    }
    EXPECT_EQ(FFT_Level_Code(std::numeric_limits<double>::infinity(), 0), exact(std::numeric_limits<double>::infinity(), 0));
    // A NaN base gives code 0, whatever the power.
    EXPECT_EQ(FFT_Level_Code(1e300, std::numeric_limits<double>::quiet_NaN()), 0);
}

// The table gives the formula's value for powers on, beside and near the
// step thresholds, on bucket edges, below and above the table, for bases
// met in turn by one table (each change makes a new table), including
// bases with no table at all.
TEST(FFT_Level_Table, MatchesTheFormulaAsTheBaseChanges) {
    const auto exact = [](double p, double base) {
        return std::max<int32_t>(0, Round_Half_I32(32 * std::log10(p) + base));
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Repeats -67.31 after other bases, so a table must be rebuilt on return. Also includes
    // infinite and NaN bases.
    const double bases[] = {-67.31, 12.25, -67.31, 140.7, 0.0, -0.5, 1e10, -20.125, -9000.0, inf, -inf,
                            std::numeric_limits<double>::quiet_NaN(), 97.6};
    FFT_Level_Table table;
    for (const double base : bases) {
        // Zero, the smallest subnormal, the largest finite double, infinity and NaN are checked
        // for every base.
        std::vector<double> p = {0.0, 4.9e-324, 1e-300, 1e-30, 1e300, 1.7976931348623157e308, inf,
                                 std::numeric_limits<double>::quiet_NaN()};
        for (int c = -2; c <= 700; ++c) {
            const double at = std::pow(10.0, (c - 0.5 - base) / 32);
            if (!(at > 0) || !std::isfinite(at)) continue;
            // Factors from 1e-9 down to 1e-12 either side of the threshold probe how close to a
            // boundary the table stays exact.
            for (const double f : {1 - 1e-9, 1 - 3e-11, 1 - 1e-11, 1 - 1e-12, 1.0, 1 + 1e-12, 1 + 1e-11, 1 + 3e-11, 1 + 5e-11,
                                   1 + 1e-9, 1.2})
                p.push_back(at * f);
            p.push_back(std::nextafter(at, 0.0));
            p.push_back(std::nextafter(at, inf));
            // the edges of the buckets around the threshold
            const double edge = std::ldexp(std::floor(std::ldexp(at / std::exp2(std::floor(std::log2(at))), 5)) / 32,
                                           static_cast<int>(std::floor(std::log2(at))));
            p.push_back(edge);
            p.push_back(std::nextafter(edge, 0.0));
        }
        table.Set_Base(base);
        // An odd count: the last powers go through the one-at-a-time path.
        if (p.size() % 4 == 0) p.push_back(3.0);
        std::vector<int32_t> out(p.size());
        table.Codes(out.data(), p.data(), static_cast<int>(p.size()));
        for (size_t i = 0; i < p.size(); ++i) ASSERT_EQ(out[i], exact(p[i], base)) << "p=" << p[i] << " base=" << base;

        // The same powers as bins (re, 0), whose powers are re * re.
        std::vector<double> c;
        // Interleaved (re, im) pairs, read below as double[2]. The root of NaN stays NaN and the
        // root of infinity stays infinity.
        for (const double v : p) {
            c.push_back(std::sqrt(v));
            c.push_back(0);
        }
        std::vector<double> pw(p.size());
        const double pmax = table.Power_Codes(out.data(), pw.data(), reinterpret_cast<const double(*)[2]>(c.data()),
                                              static_cast<int>(p.size()));
        double want_max = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const double re = c[2 * i];
            // Compares against re * re, not v, because squaring the root need not give v back. NaN
            // must come through as NaN.
            ASSERT_TRUE(pw[i] == re * re || (std::isnan(pw[i]) && std::isnan(re))) << i;
            ASSERT_EQ(out[i], exact(pw[i], base)) << "p=" << pw[i] << " base=" << base;
            if (pw[i] > want_max) want_max = pw[i];
        }
        // NaN powers never exceed want_max, so pmax is the largest non-NaN power.
        EXPECT_EQ(pmax, want_max) << base;
    }
}

// One analyser meeting frames whose plot base changes (volts/div, window,
// length, size) gives what a new analyser gives for each.
TEST_F(FFT_Test, PlotValuesFollowABaseChangeBetweenAnalyses) {
    struct Step {
        int size_index;
        int points;
        int window;
        int32_t uv_div;
    };
    // Returns to 1 V/div after 20 mV/div, and changes window, length and size, so every kind of
    // change to the plot base is covered on one reused analyser.
    const Step steps[] = {{0, 1000, Win_Flat_Top, 1000000}, {0, 1000, Win_Flat_Top, 20000},  {0, 1000, Win_Flat_Top, 1000000},
                          {0, 1000, Win_Hann, 1000000},     {2, 4000, Win_Rectangular, 500}, {3, 1000, Win_Flat_Top, 3000000},
                          {3, 8000, Win_Flat_Top, 3000000}};
    FFT_Analyser fft;
    for (const Step& st : steps) {
        Sine(st.points, 0.0137, st.uv_div);
        // Adds -2..2 to every third sample, so the noise floor lights up many bins across the
        // range.
        for (int i = 0; i < st.points; i += 3) fr.Smpl_Buf_A[static_cast<size_t>(i)] += i % 5 - 2;  // a noise floor
        fft.Analyse(st.size_index, st.window, 0, fr.Info, fr.Smpl_Buf_A.data());
        FFT_Analyser fresh;
        fresh.Analyse(st.size_index, st.window, 0, fr.Info, fr.Smpl_Buf_A.data());
        for (int k = 0; k < fft.N / 2; ++k) ASSERT_EQ(fft.Out()[k], fresh.Out()[k]) << st.uv_div << " bin " << k;
        EXPECT_EQ(fft.Peak_dB, fresh.Peak_dB);
    }
}

// Samples far from zero, and empty entries, give the same transform input
// as the same levels relative to the zero code near zero (an empty entry
// as the zero level): the same outputs to the bit.
TEST_F(FFT_Test, SamplesCountRelativeToTheZeroCode) {
    struct Case {
        int64_t offset;   // added to every sample and to the zero code
        int empty_every;  // every k-th entry empty (0: none)
    };
    // Includes both int32 extremes; with codes 0..255 and zero 127, every shifted value still fits
    // in int32. empty_every 1 empties every entry, so both frames are constant and neither is
    // Valid.
    const Case cases[] = {{0, 7}, {65536 - 127, 0}, {2147483647 - 400, 0}, {-2147483647 - 1, 0}, {-2147483647 - 1, 3},
                          {1000000000, 1}};
    for (const int points : {1000, 8000}) {
        const int size_index = points == 1000 ? 0 : 3;
        Sine(points, 0.0737, 1000000);
        for (const Case& c : cases) {
            auto ref = std::make_unique<Frame_Data>();
            auto shifted = std::make_unique<Frame_Data>();
            ref->Info = fr.Info;
            shifted->Info = fr.Info;
            shifted->Info.Frame_Zero = static_cast<int32_t>(fr.Info.Frame_Zero + c.offset);
            for (size_t i = 0; i < static_cast<size_t>(points); ++i) {
                const bool empty = c.empty_every > 0 && i % static_cast<size_t>(c.empty_every) == 0;
                const int32_t s = fr.Smpl_Buf_A[i];
                // The reference holds the zero code where the shifted frame holds No_Sample. The
                // two outputs must agree bit for bit.
                ref->Smpl_Buf_A[i] = empty ? fr.Info.Frame_Zero : s;
                shifted->Smpl_Buf_A[i] = empty ? No_Sample : static_cast<int32_t>(s + c.offset);
            }
            FFT_Analyser a, b;
            a.Analyse(size_index, Win_Hann, 0, ref->Info, ref->Smpl_Buf_A.data());
            b.Analyse(size_index, Win_Hann, 0, shifted->Info, shifted->Smpl_Buf_A.data());
            EXPECT_EQ(a.Valid, b.Valid);
            EXPECT_EQ(a.Peak_dB, b.Peak_dB) << c.offset << " " << c.empty_every;
            EXPECT_EQ(a.Peak_Rel, b.Peak_Rel) << c.offset << " " << c.empty_every;
            for (int k = 0; k < a.N / 2; ++k) ASSERT_EQ(a.Out()[k], b.Out()[k]) << c.offset << " bin " << k;
        }
    }
}

// Entries past the spectrum hold No_Sample after every analysis, whatever
// size the one before had.
TEST_F(FFT_Test, EntriesPastTheSpectrumAreEmptyAfterASizeChange) {
    struct Step {
        int size_index;
        int points;  // samples in the frame
    };
    // Alternates large and small sizes, including a single sample, so stale entries from a larger
    // spectrum would show.
    const Step steps[] = {{3, 8000}, {0, 8000}, {2, 8000}, {3, 1}, {1, 3000}, {3, 3000}, {0, 1}};
    FFT_Analyser fft;
    for (const Step& st : steps) {
        Sine(st.points, 0.05, 1000000);
        fft.Analyse(st.size_index, Win_Hann, 0, fr.Info, fr.Smpl_Buf_A.data());
        const int half = FFT_Points(st.size_index) / 2;
        for (int k = 0; k < half; ++k) ASSERT_NE(fft.Out()[k], No_Sample) << st.size_index << " " << k;
        for (int k = half; k < Smpl_Buf_Size; ++k) ASSERT_EQ(fft.Out()[k], No_Sample) << st.size_index << " " << k;
    }
}

}  // namespace
}  // namespace tovan
