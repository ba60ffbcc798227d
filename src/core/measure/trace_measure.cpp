/*
 * Computes voltage-level and timing measurements of one frame's sample record. Point_Reader puts
 * the ring buffer in time order and merges peak-detect pairs. Measure_Trace reads it in one pass
 * to build a 256-code histogram and exact integer sums, then derives the levels from them. It
 * hands Top and Base to Edge_Walker, which finds hysteresis edges in each run of non-empty points
 * and gathers periods, widths and 10-90 % times in Spread accumulators. Set keeps only finite
 * values, so a degenerate division leaves its item invalid rather than storing inf or NaN.
 */
#include "measure/trace_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovan {

namespace {

struct Item_Info {
    Measure_Item item;
    const char* key;
    Measure_Unit unit;
};

// Indexed by the Measure_Item value: Item_Unit and Item_Key look a row up by that index, so rows
// must stay in enum order, which the static_assert below checks at compile time.
constexpr std::array<Item_Info, Measure_Item_Count> Item_Table{{
    {Measure_Item::Vmax, "vmax", Measure_Unit::Volt},
    {Measure_Item::Vmin, "vmin", Measure_Unit::Volt},
    {Measure_Item::Vpp, "vpp", Measure_Unit::Volt},
    {Measure_Item::Mean, "mean", Measure_Unit::Volt},
    {Measure_Item::RMS, "rms", Measure_Unit::Volt},
    {Measure_Item::RMS_AC, "rms_ac", Measure_Unit::Volt},
    {Measure_Item::Top, "top", Measure_Unit::Volt},
    {Measure_Item::Base, "base", Measure_Unit::Volt},
    {Measure_Item::Amplitude, "amplitude", Measure_Unit::Volt},
    {Measure_Item::Overshoot, "overshoot", Measure_Unit::Percent},
    {Measure_Item::Period, "period", Measure_Unit::Second},
    {Measure_Item::Frequency, "frequency", Measure_Unit::Hertz},
    {Measure_Item::Pos_Width, "pos_width", Measure_Unit::Second},
    {Measure_Item::Neg_Width, "neg_width", Measure_Unit::Second},
    {Measure_Item::Duty, "duty", Measure_Unit::Percent},
    {Measure_Item::Rise_Time, "rise_time", Measure_Unit::Second},
    {Measure_Item::Fall_Time, "fall_time", Measure_Unit::Second},
}};

constexpr bool Table_In_Order() {
    for (int i = 0; i < Measure_Item_Count; ++i)
        if (static_cast<int>(Item_Table[static_cast<size_t>(i)].item) != i) return false;
    return true;
}
static_assert(Table_In_Order(), "Item_Table follows Measure_Item");

// Keeps every code a valid index into the 256-entry histogram, e.g. -5 gives 0 and 300 gives 255.
int Clamp_Code(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}

// The trace's points in time order.
class Point_Reader {
  public:
    explicit Point_Reader(const Frame_Data& d) : d_(d) {
        const Frame_Info& r = d.Info;
        // Clamping means a Frame_Count larger than the buffer never reads past it, and a negative
        // one gives no points.
        n_ = std::clamp<int32_t>(r.Frame_Count, 0, Smpl_Buf_Size);
        // Ring_Pos 0 or outside 0..n_ means the entries are already in time order, so reading
        // starts at entry 0.
        start_ = (r.Ring_Flag == 1 && r.Ring_Pos > 0 && r.Ring_Pos < n_) ? r.Ring_Pos : 0;
        pd_ = r.Peak_Det != 0;
    }
    int Count() const { return n_; }
    bool Peak_Det() const { return pd_; }

    // Point at time position k: false when empty.
    bool Get(int k, int& lo, int& hi) const {
        // Wraps at most once, so k must be in 0..Count()-1; e.g. n_ = 100, start_ = 30, k = 80
        // gives entry 10. On false, lo and hi are left unchanged.
        const int i = k + start_ >= n_ ? k + start_ - n_ : k + start_;
        const int32_t a = d_.Smpl_Buf_A[static_cast<size_t>(i)];
        if (a == No_Sample) return false;
        if (!pd_) {
            lo = hi = Clamp_Code(a);
            return true;
        }
        const int32_t b = d_.Smpl_Buf_B[static_cast<size_t>(i)];
        if (b == No_Sample) return false;
        // The two peak entries may come in either order, so min and max decide which is lo and
        // which is hi.
        lo = Clamp_Code(std::min(a, b));
        hi = Clamp_Code(std::max(a, b));
        return true;
    }

  private:
    const Frame_Data& d_;
    int n_ = 0;
    int start_ = 0;
    bool pd_ = false;
};

// Running sums of a set of distances (in points).
struct Spread {
    int n = 0;
    double sum = 0, lo = 0, hi = 0;
    void Add(double v) {
        // The first value seeds lo and hi, so the zero initial values never take part in the
        // extremes.
        if (n == 0) lo = hi = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        ++n;
    }
    // Defined only for n >= 1. Callers check n first, and Regular tests n before it calls Mean.
    double Mean() const { return sum / n; }
    // Example: distances 100, 104 and 98 give a mean of 100.67 and a spread of 6, and 6 <= 25.17 +
    // 2, so they count as regular.
    bool Regular() const { return n >= 1 && hi - lo <= 0.25 * Mean() + 2; }
};

// Edge detection over the runs of non-empty points, with the rise and fall
// times worked out once the edge after each edge is known.
class Edge_Walker {
  public:
    // Example: top 200 and base 40 give m_ = 120 and h_ = 16, so the state turns low below 104 and
    // high above 136; l10_ = 56 and l90_ = 184.
    Edge_Walker(const Point_Reader& pts, double top, double base) : p_(pts) {
        m_ = (top + base) / 2;
        h_ = (top - base) / 10;
        l10_ = base + (top - base) / 10;
        l90_ = base + 9 * (top - base) / 10;
    }

    // Each maximal run of non-empty points is walked on its own, so no edge, period or width is
    // measured across a gap of empty points.
    void Run() {
        const int n = p_.Count();
        int k = 0;
        while (k < n) {
            int lo = 0, hi = 0;
            if (!p_.Get(k, lo, hi)) {
                ++k;
                continue;
            }
            int end = k + 1;
            while (end < n && p_.Get(end, lo, hi)) ++end;
            Walk_Run(k, end);
            k = end;
        }
    }

    // Read by Measure_Trace after Run. The Spread members hold distances in points. rising and
    // falling count edges over the whole trace.
    Spread rise_periods, fall_periods, pos_widths, neg_widths, rise_times, fall_times;
    int rising = 0, falling = 0;

  private:
    // Ignores Get's result, so callers pass only positions inside the current run, where the point
    // is non-empty.
    double X(int k, int& lo, int& hi) const {
        p_.Get(k, lo, hi);
        return (lo + hi) * 0.5;
    }
    double X(int k) const {
        int lo = 0, hi = 0;
        return X(k, lo, hi);
    }

    void Walk_Run(int begin, int end) {
        enum { Unknown, Low, High } state = Unknown;
        int last_le = -1, last_ge = -1;
        bool have_prev = false, prev_rising = false;
        double prev_t = 0;
        bool have_rise = false, have_fall = false;
        double last_rise = 0, last_fall = 0;
        // The edge waiting for the next one, and the crossing before it.
        bool pending = false, pending_rising = false;
        int pending_j = 0, before_j = begin - 1;
        // The edge state, last_le and last_ge are local to this run. A run that starts between the
        // two hysteresis bounds gives no edge until it first leaves them.
        for (int k = begin; k < end; ++k) {
            const double x = X(k);
            if (x <= m_) last_le = k;
            if (x >= m_) last_ge = k;
            bool edge = false, rising_edge = false;
            if (x < m_ - h_) {
                if (state == High) edge = true;
                state = Low;
            } else if (x > m_ + h_) {
                if (state == Low) edge = rising_edge = true;
                state = High;
            }
            if (!edge) continue;
            // A rising edge needs an earlier Low state, set by a point below m_ - h_, so last_le
            // lies in this run before k. j + 1 <= k is then also in the run, and the falling case
            // mirrors this.
            const int j = rising_edge ? last_le : last_ge;
            const double xj = X(j), xn = X(j + 1);
            // j is the last point on its side of m_, so X(j + 1) is strictly on the other side and
            // the divisor is never zero. Example: xj = 110, xn = 150, m_ = 120 gives t = j + 0.25.
            const double t = j + (m_ - xj) / (xn - xj);
            if (rising_edge) {
                ++rising;
                if (have_rise) rise_periods.Add(t - last_rise);
                have_rise = true;
                last_rise = t;
            } else {
                ++falling;
                if (have_fall) fall_periods.Add(t - last_fall);
                have_fall = true;
                last_fall = t;
            }
            // A width is counted only between edges of opposite direction. Rising then falling
            // gives a positive width, falling then rising a negative one.
            if (have_prev && prev_rising != rising_edge)
                (prev_rising ? pos_widths : neg_widths).Add(t - prev_t);
            have_prev = true;
            prev_rising = rising_edge;
            prev_t = t;
            // An edge's 10-90 % search is held back until the next edge's crossing is known,
            // because that crossing bounds the forward search. before_j keeps the crossing of the
            // edge before, which bounds the backward search.
            if (pending) {
                Transition(pending_rising, pending_j, before_j + 1, j);
                before_j = pending_j;
            }
            pending = true;
            pending_rising = rising_edge;
            pending_j = j;
        }
        // The last edge of the run can search forward up to the run's final point.
        if (pending) Transition(pending_rising, pending_j, before_j + 1, end - 1);
    }

    // The 10-90 % time of the edge crossing between j and j + 1, looked for
    // in first..last.
    void Transition(bool rising_edge, int j, int first, int last) {
        const double from = rising_edge ? l10_ : l90_;
        const double to = rising_edge ? l90_ : l10_;
        // Multiplying by dir lets the same <= and >= tests serve both rising and falling edges.
        const double dir = rising_edge ? 1 : -1;  // x * dir grows along the edge
        int a = -1;
        for (int p = j; p >= first; --p)
            if (X(p) * dir <= from * dir) {
                a = p;
                break;
            }
        // With no point at or beyond the starting level before the crossing, the edge gives no
        // time.
        if (a < 0) return;
        int b = -1;
        for (int p = j + 1; p <= last; ++p)
            if (X(p) * dir >= to * dir) {
                b = p;
                break;
            }
        if (b < 0) return;
        bool resolved = false;
        // Both lo and hi must lie strictly between the levels. This rejects a transition that
        // jumps from one level to the other within one point.
        for (int p = a + 1; p < b && !resolved; ++p) {
            int lo = 0, hi = 0;
            X(p, lo, hi);
            resolved = lo > l10_ && hi < l90_;
        }
        if (!resolved) return;
        // a is the last point at or before from, so x_{a+1} is strictly past it. The same holds
        // for b and b - 1, so neither interpolation divides by zero. Example: a = 10, xa = 50, xa1
        // = 70, from = 56 gives t_from = 10.3.
        const double xa = X(a), xa1 = X(a + 1), xb = X(b), xb1 = X(b - 1);
        const double t_from = a + (from - xa) / (xa1 - xa);
        const double t_to = b - 1 + (to - xb1) / (xb - xb1);
        (rising_edge ? rise_times : fall_times).Add(t_to - t_from);
    }

    const Point_Reader& p_;
    double m_, h_, l10_, l90_;
};

void Set(Trace_Measurements& m, Measure_Item i, double v) {
    // A non-finite value leaves the item invalid, with Value still 0.
    if (!std::isfinite(v)) return;
    m[i].Valid = true;
    m[i].Value = v;
}

}  // namespace

Measure_Unit Item_Unit(Measure_Item item) {
    const int i = static_cast<int>(item);
    // An out-of-range item value falls back to Volt.
    return i >= 0 && i < Measure_Item_Count ? Item_Table[static_cast<size_t>(i)].unit
                                            : Measure_Unit::Volt;
}

const char* Item_Key(Measure_Item item) {
    const int i = static_cast<int>(item);
    return i >= 0 && i < Measure_Item_Count ? Item_Table[static_cast<size_t>(i)].key : "";
}

// Exact, case-sensitive match by linear search. On false, item is left unchanged.
bool Item_From_Key(const char* key, Measure_Item& item) {
    if (key == nullptr) return false;
    for (const Item_Info& e : Item_Table)
        if (std::strcmp(e.key, key) == 0) {
            item = e.item;
            return true;
        }
    return false;
}

Trace_Measurements Measure_Trace(const Frame_Data& d) {
    Trace_Measurements m;
    const Frame_Info& r = d.Info;
    const Point_Reader pts(d);

    // Values: counts per code, exact integer sums.
    std::array<int32_t, 256> hist{};
    // n counts values, not points: a non-empty point adds one value, or two in peak detect.
    int64_t n = 0, sum = 0, sum_sq = 0;
    int cmin = 255, cmax = 0;
    for (int k = 0; k < pts.Count(); ++k) {
        int lo = 0, hi = 0;
        if (!pts.Get(k, lo, hi)) continue;
        const int vals[2] = {lo, hi};
        for (int v = 0; v < (pts.Peak_Det() ? 2 : 1); ++v) {
            const int c = vals[v];
            ++hist[static_cast<size_t>(c)];
            ++n;
            sum += c;
            sum_sq += int64_t{c} * c;
            cmin = std::min(cmin, c);
            cmax = std::max(cmax, c);
        }
    }
    // A record with no non-empty point returns every item invalid.
    if (n == 0) return m;

    // Example: Frame_uV_Div 1000000 gives 31250 uV, i.e. 0.03125 V per code. RMS_AC uses |q| so it
    // stays non-negative whatever the sign of q.
    const double q = r.Frame_uV_Div / 32.0 * 1e-6;  // volts per code
    const auto volts = [&](double c) { return (c - r.Frame_Zero) * q; };
    const bool clip_top = cmax >= 254, clip_bottom = cmin <= 0;
    const bool clipped = clip_top || clip_bottom;

    if (!clip_top) Set(m, Measure_Item::Vmax, volts(cmax));
    if (!clip_bottom) Set(m, Measure_Item::Vmin, volts(cmin));
    if (!clipped) {
        Set(m, Measure_Item::Vpp, (cmax - cmin) * q);
        // Example of the variance: codes 100 and 102 give n = 2, sum = 202 and sum_sq = 20404.
        // Then 2*20404 - 202^2 = 4, and 4 / 4 = 1, i.e. one code of deviation.
        const double mean = volts(static_cast<double>(sum) / static_cast<double>(n));
        // n * sum_sq - sum^2 is exact in 64 bits (n <= 40000, codes <= 255).
        const double var_codes = static_cast<double>(n * sum_sq - sum * sum) /
                                 (static_cast<double>(n) * static_cast<double>(n));
        // The max guards against a tiny negative value from rounding before sqrt.
        const double rms_ac = std::sqrt(std::max(var_codes, 0.0)) * std::fabs(q);
        Set(m, Measure_Item::Mean, mean);
        Set(m, Measure_Item::RMS_AC, rms_ac);
        Set(m, Measure_Item::RMS, std::sqrt(mean * mean + rms_ac * rms_ac));
    }

    // Top and base by histogram.
    const int up_first = (cmax + cmin) / 2 + 1;
    const int down_last = (cmax + cmin + 1) / 2 - 1;
    int top = cmax, base = cmin;
    {
        int64_t n_up = 0, best = 0;
        int mode = cmax;
        for (int c = cmax; c >= up_first; --c) {
            n_up += hist[static_cast<size_t>(c)];
            // Scanning down with a strict > keeps the higher code on a tie. The downward half
            // scans up and so keeps the lower code.
            if (hist[static_cast<size_t>(c)] > best) best = hist[static_cast<size_t>(c)], mode = c;
        }
        // best >= Prevalence * (n_up / width) is tested multiplied out, avoiding a division.
        // Example: a width of 81 and n_up of 810 need best >= 30.
        if (n_up > 0 && best * (cmax - up_first + 1) >= Measure_Prevalence * n_up) top = mode;
        int64_t n_down = 0;
        best = 0;
        mode = cmin;
        for (int c = cmin; c <= down_last; ++c) {
            n_down += hist[static_cast<size_t>(c)];
            if (hist[static_cast<size_t>(c)] > best) best = hist[static_cast<size_t>(c)], mode = c;
        }
        if (n_down > 0 && best * (down_last - cmin + 1) >= Measure_Prevalence * n_down) base = mode;
    }
    const bool levels = !clipped && cmax - cmin >= Measure_Min_Span;
    if (levels) {
        Set(m, Measure_Item::Top, volts(top));
        Set(m, Measure_Item::Base, volts(base));
        Set(m, Measure_Item::Amplitude, (top - base) * q);
        Set(m, Measure_Item::Overshoot, (cmax - top) * 100.0 / (top - base));
    }

    // Timing still runs on a clipped trace. There top and base may have fallen back to cmax and
    // cmin, and they always satisfy top > base here.
    if (top - base < Measure_Min_Span || r.Smpl_Period <= 0) return m;
    Edge_Walker w(pts, top, base);
    w.Run();
    // Smpl_Period is in 10 ns units.
    const double dt = r.Smpl_Period * 1e-8;  // seconds per point
    // Rising-edge periods are preferred; falling ones are used only when no run holds two rising
    // edges.
    const Spread& periods = w.rise_periods.n >= 1 ? w.rise_periods : w.fall_periods;
    const bool period_ok = periods.Regular();
    if (period_ok) {
        Set(m, Measure_Item::Period, periods.Mean() * dt);
        Set(m, Measure_Item::Frequency, 1 / (periods.Mean() * dt));
    }
    if (clipped || !(period_ok || (w.rising <= 1 && w.falling <= 1))) return m;
    if (w.pos_widths.n >= 1) {
        Set(m, Measure_Item::Pos_Width, w.pos_widths.Mean() * dt);
        // Duty is a ratio of two distances in points, so dt cancels out.
        if (period_ok) Set(m, Measure_Item::Duty, w.pos_widths.Mean() / periods.Mean() * 100);
    }
    if (w.neg_widths.n >= 1) Set(m, Measure_Item::Neg_Width, w.neg_widths.Mean() * dt);
    if (w.rise_times.n >= 1) Set(m, Measure_Item::Rise_Time, w.rise_times.Mean() * dt);
    if (w.fall_times.n >= 1) Set(m, Measure_Item::Fall_Time, w.fall_times.Mean() * dt);
    return m;
}

}  // namespace tovan
