#include "display/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "common/numeric.h"

namespace tovan {

struct FFT_Analyser::Plans {
    struct One {
        double* in = nullptr;
        fftw_complex* out = nullptr;
        fftw_plan plan = nullptr;
    };
    std::array<One, 4> by_size;  // 1024 << k

    ~Plans() {
        for (auto& p : by_size) {
            if (p.plan) fftw_destroy_plan(p.plan);
            fftw_free(p.in);
            fftw_free(p.out);
        }
    }
    One& Get(int n) {
        const int k = n == 2048 ? 1 : (n == 4096 ? 2 : (n == 8192 ? 3 : 0));
        One& p = by_size[static_cast<size_t>(k)];
        if (!p.plan) {
            p.in = static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<size_t>(n)));
            p.out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n / 2 + 1)));
            // Real input: the half spectrum has the magnitudes of the
            // complex transform's bins 0..N/2.
            p.plan = fftw_plan_dft_r2c_1d(n, p.in, p.out, FFTW_ESTIMATE);
        }
        return p;
    }
};

int FFT_Points(int size_index) { return size_index >= 1 && size_index <= 3 ? 1024 << size_index : 1024; }

double FFT_Level_Ref(int32_t frame_uv_div, int scale) {
    double g = 20 * std::log10(static_cast<double>(frame_uv_div) * 4 * 1e-6 * 0.7071067811865475);
    if (scale == Scale_dBm_600) g += 2.2184874961;
    if (scale == Scale_dBm_50) g += 13.0102999566;
    return g;
}

namespace {

inline int32_t Exact_Code(double p, double base) { return std::max<int32_t>(0, Round_Half_I32(32 * std::log10(p) + base)); }

// The loops below are plain element-wise loops the compiler vectorises;
// where the compiler can, a second copy for AVX2 is chosen at run time
// (AVX2 only, no FMA: the results are the same bits either way). Both
// switches can be set from outside (0 / empty) to build the plain code.
// The copies are chosen by ifunc resolvers, which the loader runs before
// ThreadSanitizer's runtime is ready (the program would crash at start):
// such builds get the plain code.
#if defined(__SANITIZE_THREAD__)
#define TOVAN_FFT_NO_IFUNC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOVAN_FFT_NO_IFUNC 1
#endif
#endif
#ifndef TOVAN_FFT_CLONES
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(TOVAN_FFT_NO_IFUNC)
#define TOVAN_FFT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TOVAN_FFT_CLONES
#endif
#endif
// The table look-up is written out for AVX2, chosen where the processor
// has it.
#ifndef TOVAN_FFT_AVX2
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TOVAN_FFT_AVX2 1
#else
#define TOVAN_FFT_AVX2 0
#endif
#endif

struct Sample_Sum {
    int64_t sum;  // relative to the zero code, an empty entry counting as zero
    int count;    // entries not empty
};

// Sum of the samples 0..n-1 (n <= 2^13). The samples are summed as their
// high and low 16 bits in 32-bit sums, which cannot overflow for n <= 2^13.
TOVAN_FFT_CLONES Sample_Sum Sum_Relative(const int32_t* a, int n, int32_t zero) {
    int32_t hi = 0, lo = 0, count = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t valid = a[i] != No_Sample;
        const int32_t v = valid ? a[i] : 0;
        hi += v >> 16;
        lo += v & 0xFFFF;
        count += valid;
    }
    return {int64_t{hi} * 65536 + lo - int64_t{zero} * count, count};
}

// x[i] = w[i] * (v - mean) with v the sample relative to the zero code, or
// +0 for an empty entry (selected by a bit mask, so that the loop has no
// branch; the usual frame has no empty entry and needs no mask).
TOVAN_FFT_CLONES void Window_Relative(double* x, const int32_t* a, const double* w, int n, double zero, double mean,
                                      bool all_present) {
    if (all_present) {
        for (int i = 0; i < n; ++i) x[i] = w[i] * ((static_cast<double>(a[i]) - zero) - mean);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - zero;
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits &= a[i] != No_Sample ? ~uint64_t{0} : 0;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        x[i] = w[i] * (v - mean);
    }
}

// Bin powers; returns the largest (0 if none is above 0).
TOVAN_FFT_CLONES double Bin_Powers(double* pw, const double (*c)[2], int n) {
    for (int i = 0; i < n; ++i) pw[i] = c[i][0] * c[i][0] + c[i][1] * c[i][1];
    // Eight running maxima, independent of each other.
    double m[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j) m[j] = pw[i + j] > m[j] ? pw[i + j] : m[j];
    double pmax = 0;
    for (; i < n; ++i) pmax = pw[i] > pmax ? pw[i] : pmax;
    for (const double v : m) pmax = v > pmax ? v : pmax;
    return pmax;
}

// The plot-value table (see FFT_Level_Table): one entry per bucket, the
// threshold lowered by a relative 2e-11 with the bucket's code in its low
// 12 bits (which moves it by under 1e-12). A power at or above the entry and
// below the entry times Near_Band is near the threshold; so is one at or
// above hi (the last bucket), or NaN.
constexpr int Bucket_Shift = 47;  // 52 mantissa bits - 5 kept
constexpr uint64_t Code_Bits = 0xFFF;
constexpr double Near_Band = 1 + 6e-11;  // entry * Near_Band is above the threshold times 1 + 2e-11

struct Table_View {
    const double* entry;
    int64_t k0;  // key of the first bucket
    double lo, hi;
};

// Code of a power from the table, or -1 where it takes the exact formula.
inline int32_t Table_Code(double p, const Table_View& t) {
    double q = p > t.lo ? p : t.lo;
    q = q < t.hi ? q : t.hi;
    uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    const double e = t.entry[static_cast<int64_t>(bits >> Bucket_Shift) - t.k0];
    std::memcpy(&bits, &e, sizeof bits);
    const bool above = p >= e;
    if ((above && p < e * Near_Band) || !(p < t.hi)) return -1;
    return static_cast<int32_t>(bits & Code_Bits) + above;
}

// Codes for n powers; returns whether any took -1.
bool Table_Codes(int32_t* out, const double* p, int n, const Table_View& t) {
    bool near = false;
    for (int i = 0; i < n; ++i) {
        out[i] = Table_Code(p[i], t);
        near |= out[i] < 0;
    }
    return near;
}

#if TOVAN_FFT_AVX2
#define TOVAN_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Table_Code for four powers; near collects the lanes that take -1.
TOVAN_AVX2_INLINE __m128i Table_Code4(__m256d p, Table_View t, __m256d& near) {
    const __m256d hi = _mm256_set1_pd(t.hi);
    const __m256d q = _mm256_min_pd(_mm256_max_pd(p, _mm256_set1_pd(t.lo)), hi);
    const __m256i k = _mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(q), Bucket_Shift), _mm256_set1_epi64x(t.k0));
    const __m256d e = _mm256_i64gather_pd(t.entry, k, 8);
    const __m256d above = _mm256_cmp_pd(p, e, _CMP_GE_OQ);
    const __m256d in_band = _mm256_and_pd(above, _mm256_cmp_pd(p, _mm256_mul_pd(e, _mm256_set1_pd(Near_Band)), _CMP_LT_OQ));
    const __m256d lane_near = _mm256_or_pd(in_band, _mm256_cmp_pd(p, hi, _CMP_NLT_UQ));
    near = _mm256_or_pd(near, lane_near);
    // code + above (the mask is -1), or -1: in 64-bit lanes, then the low halves
    const __m256i code = _mm256_and_si256(_mm256_castpd_si256(e), _mm256_set1_epi64x(Code_Bits));
    const __m256i c = _mm256_or_si256(_mm256_sub_epi64(code, _mm256_castpd_si256(above)), _mm256_castpd_si256(lane_near));
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(c, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

__attribute__((target("avx2"))) bool Table_Codes_AVX2(int32_t* out, const double* p, int n, const Table_View t) {
    __m256d near = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Table_Code4(_mm256_loadu_pd(p + i), t, near));
    const bool rest = Table_Codes(out + i, p + i, n - i, t);
    return _mm256_movemask_pd(near) != 0 || rest;
}

// Bin_Powers and Table_Codes in one pass. re^2 + im^2 as the horizontal sum
// of the squares: the same two products added.
__attribute__((target("avx2"))) bool Power_Codes_AVX2(int32_t* out, double* pw, const double (*c)[2], int n,
                                                      const Table_View t, double& pmax) {
    __m256d near = _mm256_setzero_pd(), m = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_loadu_pd(c[i]), b = _mm256_loadu_pd(c[i + 2]);
        // [p0 p2 p1 p3] -> [p0 p1 p2 p3]
        const __m256d p = _mm256_permute4x64_pd(_mm256_hadd_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b)), 0xD8);
        _mm256_storeu_pd(pw + i, p);
        m = _mm256_max_pd(p, m);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Table_Code4(p, t, near));
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, m);
    double mx = Bin_Powers(pw + i, c + i, n - i);
    for (const double v : lanes) mx = v > mx ? v : mx;
    pmax = mx;
    const bool rest = Table_Codes(out + i, pw + i, n - i, t);
    return _mm256_movemask_pd(near) != 0 || rest;
}

bool Has_AVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

int32_t FFT_Level_Code(double p, double base) {
    // One value through the same table as a spectrum's, made once per base
    // (and thread).
    thread_local FFT_Level_Table table;
    table.Set_Base(base);
    int32_t out = 0;
    table.Codes(&out, &p, 1);
    return out;
}

void FFT_Level_Table::Set_Base(double base) {
    if (built_ && base == base_) return;
    built_ = true;
    base_ = base;
    entry_.clear();
    if (!std::isfinite(base)) return;
    constexpr double Eps = 2e-11;
    const auto T = [base](int c) { return std::pow(10.0, (c - 0.5 - base) / 32); };
    const auto key = [](double p) {
        uint64_t bits;
        std::memcpy(&bits, &p, sizeof bits);
        return static_cast<int64_t>(bits >> Bucket_Shift);
    };
    const auto start = [](int64_t k) {
        const uint64_t bits = static_cast<uint64_t>(k) << Bucket_Shift;
        double p;
        std::memcpy(&p, &bits, sizeof p);
        return p;
    };
    const double t1 = T(1);
    if (!(t1 >= 1e-290 && t1 <= 1e280)) return;
    // 64 octaves from just below the first threshold; the last bucket
    // (from hi on) takes the exact formula.
    k0_ = key(t1 * (1 - 2 * Eps)) - 1;
    const int count = 64 << (52 - Bucket_Shift);
    entry_.resize(static_cast<size_t>(count));
    int c = 0;  // thresholds at or below the bucket's start
    double prev = 0, next = t1;
    for (int i = 0; i < count; ++i) {
        const double lo = start(k0_ + i), hi = start(k0_ + i + 1);
        while (next <= lo) {
            prev = next;
            next = T(++c + 1);
        }
        // A bucket spans under half a step, so at most one threshold (or
        // the band around it) reaches into it.
        double t = std::numeric_limits<double>::max();
        int code = c;
        if (next * (1 - Eps) < hi) {
            t = next * (1 - Eps);
        } else if (c > 0 && prev * (1 + Eps) > lo) {
            t = prev * (1 - Eps);
            code = c - 1;
        }
        if (code > static_cast<int>(Code_Bits)) {
            entry_.clear();
            return;
        }
        uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        bits = (bits & ~Code_Bits) | static_cast<uint64_t>(code);
        std::memcpy(&entry_[static_cast<size_t>(i)], &bits, sizeof bits);
    }
    lo_ = start(k0_);
    hi_ = start(k0_ + count - 1);
}

void FFT_Level_Table::Codes(int32_t* out, const double* p, int n) const {
    bool near = true;
    if (!entry_.empty()) {
        const Table_View t{entry_.data(), k0_, lo_, hi_};
#if TOVAN_FFT_AVX2
        near = Has_AVX2() ? Table_Codes_AVX2(out, p, n, t) : Table_Codes(out, p, n, t);
#else
        near = Table_Codes(out, p, n, t);
#endif
    }
    if (near)
        for (int i = 0; i < n; ++i)
            if (entry_.empty() || out[i] < 0) out[i] = Exact_Code(p[i], base_);
}

double FFT_Level_Table::Power_Codes(int32_t* out, double* pw, const double (*c)[2], int n) const {
#if TOVAN_FFT_AVX2
    if (!entry_.empty() && Has_AVX2()) {
        double pmax = 0;
        if (Power_Codes_AVX2(out, pw, c, n, Table_View{entry_.data(), k0_, lo_, hi_}, pmax))
            for (int i = 0; i < n; ++i)
                if (out[i] < 0) out[i] = Exact_Code(pw[i], base_);
        return pmax;
    }
#endif
    const double pmax = Bin_Powers(pw, c, n);
    Codes(out, pw, n);
    return pmax;
}

FFT_Analyser::FFT_Analyser() : plans_(std::make_unique<Plans>()), out_(Smpl_Buf_Size, No_Sample) {}
FFT_Analyser::~FFT_Analyser() = default;

void FFT_Analyser::Analyse(int size_index, int window, int scale, const Frame_Info& r, const int32_t* a) {
    N = FFT_Points(size_index);
    window = std::clamp(window, 0, 2);
    const int n = static_cast<int>(std::clamp<int64_t>(r.Smpl_Count, 0, N));
    // Every path below writes the first N/2 entries; the rest hold
    // No_Sample, so only those written by a larger transform are reset.
    const int half = N / 2;
    if (written_ > half) std::fill(out_.begin() + half, out_.begin() + written_, No_Sample);
    written_ = half;
    Valid = false;
    Peak_dB = 0;
    Peak_Rel = 0;
    Plans::One& plan = plans_->Get(N);
    double* x = plan.in;
    std::fill(x + n, x + N, 0.0);  // zero padding; the samples are written below

    const double g = FFT_Level_Ref(r.Frame_uV_Div, scale);
    Top_dB = 120;
    for (int t = -120; t <= 115; t += 5)
        if (t > g - 0.5) {
            Top_dB = t;
            break;
        }
    if (n < 2 || !std::isfinite(g)) {
        std::fill(out_.begin(), out_.begin() + half, 0);
        return;
    }
    // The window depends only on its kind and length: computed once and
    // kept while those stay (every frame of a run has the same).
    if (window != win_kind_ || n != static_cast<int>(win_.size())) {
        win_.resize(static_cast<size_t>(n));
        win_sum_ = 0;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / (n - 1);
            double w = 1;
            if (window == Win_Hann) {
                w = 0.5 - 0.5 * std::cos(6.2831852 * t);
            } else if (window == Win_Flat_Top) {
                w = 1 - 1.93 * std::cos(6.2831852 * t) + 1.29 * std::cos(12.5663704 * t) -
                    0.388 * std::cos(18.8495556 * t) + 0.032 * std::cos(25.1327408 * t);
            }
            win_[static_cast<size_t>(i)] = w;
            win_sum_ += w;
        }
        win_kind_ = window;
        win_db_ = 20 * std::log10(std::fabs(win_sum_));
    }
    const double* w = win_.data();

    // Samples relative to the zero code; a ring frame newest first. An
    // entry outside the arrays or empty counts as the zero level.
    if (r.Ring_Flag != 1) {
        // Time order: entries 0..n-1, all inside the arrays (n <= 8192).
        // Each value is an integer below 2^33 and n at most 2^13, so the
        // integer sum is exact and equals the sum taken in doubles; the
        // value itself is exact as a difference of doubles.
        const Sample_Sum s = Sum_Relative(a, n, r.Frame_Zero);
        const double mean = static_cast<double>(s.sum) / n;
        Window_Relative(x, a, w, n, static_cast<double>(r.Frame_Zero), mean, s.count == n);
    } else {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            int64_t idx = int64_t{r.Ring_Pos} - 1 - i;
            if (idx < 0) idx += r.Frame_Count;
            double v = 0;
            if (idx >= 0 && idx < Smpl_Buf_Size && a[idx] != No_Sample) v = double(a[idx]) - r.Frame_Zero;
            x[i] = v;
            sum += v;
        }
        const double mean = sum / n;
        for (int i = 0; i < n; ++i) x[i] = w[i] * (x[i] - mean);
    }
    fftw_execute(plan.plan);

    const double S = g + 10 * std::log10(2.0) - win_db_ - 20 * std::log10(90.50966799187808);
    const double base = (S + 80 - Top_dB) * 32 * 0.1;
    power_.resize(static_cast<size_t>(half));
    double* pw = power_.data();
    levels_.Set_Base(base);
    const double pmax = levels_.Power_Codes(out_.data(), pw, plan.out, half);
    if (pmax == 0 || !std::isfinite(S)) return;
    int v = 0;  // the first bin at the largest power
    while (pw[v] != pmax) ++v;

    const double rr = double(n) / N;
    const int64_t K = static_cast<int64_t>(4 / rr);
    double sigma = power_[static_cast<size_t>(v)], M = 0;
    for (int64_t j = 1; j < K; ++j) {
        if (v - j < 0 || v + j >= half) break;
        const double pl = power_[static_cast<size_t>(v - j)], pr = power_[static_cast<size_t>(v + j)];
        sigma += pl + pr;
        M += double(j) * (pr - pl);
    }
    Peak_Rel = (v + M / sigma) * 2 / N;
    if (window == Win_Rectangular)
        Peak_dB = 10 * std::log10(sigma * rr) + S;
    else if (window == Win_Hann)
        Peak_dB = 10 * std::log10(sigma * rr * 0.6666666666666666) + S;
    else
        Peak_dB = 10 * std::log10(pmax) + S;
    Valid = true;
}

}  // namespace tovan
