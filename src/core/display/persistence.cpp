#include "display/persistence.h"

#include <algorithm>
#include <cstring>

#include "display/geometry.h"
#include "measure/measure_service.h"

namespace tovan {

void Trace_Persistence::Set_Depth(int n) {
    const int v = n == Infinite ? Infinite : n <= 0 ? 0 : std::clamp(n, Min_Frames, Max_Frames);
    if (v == depth_) return;
    depth_ = v;
    // Ages 2 .. last are shown, in two fades: the younger half, then the
    // older (infinite: over the ages a byte can tell, then the older fade).
    const int last = depth_ == Infinite ? Age_Limit : depth_;
    for (int a = 0; a < 256; ++a) {
        if (depth_ == 0 || a < 2 || a > last) {
            fade_[a] = 0;
        } else {
            const int span = last - 1;  // ages 2 .. last
            fade_[a] = static_cast<uint8_t>(1 + (a - 2) * 2 / span);
        }
    }
    Clear();
    if (depth_ == 0) {
        // Off: the memory goes as well.
        std::vector<uint8_t>().swap(age_);
        std::vector<int>().swap(top_);
        std::vector<int>().swap(bottom_);
        have_view_ = false;
    }
}

void Trace_Persistence::Clear() {
    std::fill(age_.begin(), age_.end(), uint8_t{0});
    std::fill(top_.begin(), top_.end(), view_.h + 1);
    std::fill(bottom_.begin(), bottom_.end(), 0);
    have_last_ = false;
    seq_ = 0;
    since_rebase_ = 0;
    Set_Now();
}

void Trace_Persistence::Set_Now() {
    now_ = static_cast<uint8_t>(2 + seq_ % 254);
    by_byte_[0] = 0;
    by_byte_[1] = depth_ == Infinite ? 2 : 0;
    for (int v = 2; v < 256; ++v) {
        const int age = (now_ - v + 254) % 254 + 1;
        by_byte_[v] = fade_[age];
    }
}

void Trace_Persistence::Begin(const View& v, const Frame_Info& f) {
    if (depth_ == 0) return;
    if (!have_view_ || !(v == view_)) {
        const bool resize = !have_view_ || v.w != view_.w || v.h != view_.h;
        view_ = v;
        have_view_ = true;
        if (resize) {
            const int w = std::max(v.w, 0), h = std::max(v.h, 0);
            rows_ = static_cast<size_t>(h) + 1;
            age_.assign(rows_ * (static_cast<size_t>(w) + 1), 0);
            top_.assign(static_cast<size_t>(w) + 1, h + 1);
            bottom_.assign(static_cast<size_t>(w) + 1, 0);
        }
        Clear();
    }
    if (have_last_) {
        if (Config_Changed(last_, f) || f.Frame_No < last_.Frame_No) {
            Clear();
        } else if (f.Frame_No != last_.Frame_No) {
            Next_Frame();
        }
    }
    have_last_ = true;
    last_ = f;
}

void Trace_Persistence::Next_Frame() {
    ++seq_;
    Set_Now();
    // Finite: the bytes older than the depth go every depth frames (at
    // least 8), which keeps the raster sparse for Draw; infinite: every
    // 64 frames those older than Age_Limit become "old". Either way no
    // byte gets older than Age_Limit + 64, so none is taken for a younger
    // one (a byte tells 254 ages apart).
    const bool infinite = depth_ == Infinite;
    const int period = infinite ? Rebase_Period : std::clamp(depth_, 8, Rebase_Period);
    if (++since_rebase_ < period) return;
    since_rebase_ = 0;
    const int limit = infinite ? Age_Limit : depth_;
    const uint8_t old = infinite ? 1 : 0;
    uint8_t gone[256];
    for (int v = 0; v < 256; ++v) gone[v] = v >= 2 && (now_ - v + 254) % 254 + 1 > limit ? 1 : 0;
    const size_t cols = top_.size();
    const int empty_top = view_.h + 1;
    for (size_t x = 0; x < cols; ++x) {
        uint8_t* p = age_.data() + x * rows_;
        int t = empty_top, b = 0;
        for (int y = top_[x]; y < bottom_[x]; ++y) {
            if (gone[p[y]]) p[y] = old;
            if (p[y] != 0) {
                t = std::min(t, y);
                b = y + 1;
            }
        }
        // The rows left to look at.
        top_[x] = t;
        bottom_[x] = b;
    }
}

void Trace_Persistence::Stamp_Line(int x0, int y0, int x1, int y1) {
    if (depth_ == 0 || !have_view_) return;
    // The canvas's rule: pixel i along the major axis (end excluded), minor
    // offset floor((2 i d_min + d_maj) / (2 d_maj)); clipped to the plot on
    // the major axis first, so far ends cost nothing.
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const int64_t len = x_major ? adx : ady;
    if (len == 0) return;
    const int64_t maj0 = x_major ? x0 : y0, min0 = x_major ? y0 : x0;
    const int64_t s_maj = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t s_min = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t d_min = x_major ? ady : adx;
    const int64_t lo_lim = x_major ? view_.left : view_.top;
    const int64_t hi_lim = lo_lim + (x_major ? view_.w : view_.h);
    int64_t i_lo, i_hi;
    if (s_maj > 0) {
        i_lo = lo_lim - maj0;
        i_hi = hi_lim - maj0;
    } else {
        i_lo = maj0 - hi_lim;
        i_hi = maj0 - lo_lim;
    }
    i_lo = std::max<int64_t>(i_lo, 0);
    i_hi = std::min<int64_t>(i_hi, len - 1);
    if (i_lo > i_hi) return;
    const int64_t min_lo = x_major ? view_.top : view_.left;
    const int64_t min_hi = min_lo + (x_major ? view_.h : view_.w);
    if (d_min == 0) {
        // A vertical run (the spans of the trace) or a horizontal one.
        if (min0 < min_lo || min0 > min_hi) return;
        const int64_t a = maj0 + s_maj * i_lo, b = maj0 + s_maj * i_hi;
        const int64_t first = std::min(a, b) - lo_lim, last = std::max(a, b) - lo_lim;
        if (!x_major) {
            const size_t col = static_cast<size_t>(min0 - view_.left);
            std::fill(age_.begin() + static_cast<ptrdiff_t>(col * rows_ + static_cast<size_t>(first)),
                      age_.begin() + static_cast<ptrdiff_t>(col * rows_ + static_cast<size_t>(last) + 1), now_);
            Widen(col, static_cast<int>(first), static_cast<int>(last));
        } else {
            const int row = static_cast<int>(min0 - view_.top);
            for (int64_t x = first; x <= last; ++x) {
                age_[static_cast<size_t>(x) * rows_ + static_cast<size_t>(row)] = now_;
                Widen(static_cast<size_t>(x), row, row);
            }
        }
        return;
    }
    const int64_t two = 2 * len;
    const uint64_t prod = static_cast<uint64_t>(i_lo) * static_cast<uint64_t>(d_min);
    int64_t q = static_cast<int64_t>(prod / static_cast<uint64_t>(len));
    int64_t rem = 2 * static_cast<int64_t>(prod % static_cast<uint64_t>(len)) + len;
    if (rem >= two) {
        rem -= two;
        ++q;
    }
    for (int64_t i = i_lo; i <= i_hi; ++i) {
        const int64_t mj = maj0 + s_maj * i;
        const int64_t mn = min0 + s_min * q;
        if (mn >= min_lo && mn <= min_hi) {
            const int64_t x = (x_major ? mj : mn) - view_.left, y = (x_major ? mn : mj) - view_.top;
            age_[static_cast<size_t>(x) * rows_ + static_cast<size_t>(y)] = now_;
            Widen(static_cast<size_t>(x), static_cast<int>(y), static_cast<int>(y));
        }
        rem += 2 * d_min;
        if (rem >= two) {
            rem -= two;
            ++q;
        }
    }
}

void Trace_Persistence::Draw(Canvas& c, uint32_t color, uint32_t background) const {
    if (depth_ == 0 || !have_view_) return;
    const uint32_t fades[3] = {0, Blend_Color(color, background, 2), Blend_Color(color, background, 4)};
    const size_t cols = top_.size();
    runs_ = 0;
    for (size_t x = 0; x < cols; ++x) {
        const int t = top_[x], b = bottom_[x];
        if (t >= b) continue;
        const uint8_t* p = age_.data() + x * rows_;
        const int px = view_.left + static_cast<int>(x);
        int y = t;
        while (y < b) {
            if (p[y] == 0) {
                // Most of a column is empty: eight bytes at a time.
                ++y;
                while (y + 8 <= b) {
                    uint64_t w;
                    std::memcpy(&w, p + y, 8);
                    if (w != 0) break;
                    y += 8;
                }
                continue;
            }
            const int k = by_byte_[p[y]];
            if (k == 0) {
                ++y;
                continue;
            }
            int e = y + 1;
            while (e < b && by_byte_[p[e]] == k) ++e;
            // A one-pixel column: as a line would set it, and cheaper to redraw by tiles.
            c.Fill_Rect(px, view_.top + y, px + 1, view_.top + e, fades[k]);
            ++runs_;
            y = e;
        }
    }
}

int64_t Trace_Persistence::Shown_Pixels() const {
    int64_t n = 0;
    for (uint8_t a : age_) n += by_byte_[a] != 0;
    return n;
}

}  // namespace tovan
