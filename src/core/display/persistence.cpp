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
    // Ages 2 .. last are shown, in four fades from the youngest.
    const int last = depth_ == Infinite ? 255 : depth_;
    for (int a = 0; a < 256; ++a) {
        if (depth_ == 0 || a < 2 || a > last) {
            fade_[a] = 0;
        } else {
            const int span = last - 1;  // ages 2 .. last
            fade_[a] = static_cast<uint8_t>(1 + (a - 2) * 4 / span);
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
            Age();
        }
    }
    have_last_ = true;
    last_ = f;
}

void Trace_Persistence::Age() {
    const size_t cols = top_.size();
    const bool infinite = depth_ == Infinite;
    const uint8_t last = static_cast<uint8_t>(infinite ? 255 : depth_);
    for (size_t x = 0; x < cols; ++x) {
        const int t = top_[x], b = bottom_[x];
        if (t >= b) continue;
        uint8_t* p = age_.data() + x * rows_;
        if (infinite) {
            for (int y = t; y < b; ++y) p[y] = static_cast<uint8_t>(p[y] + (p[y] != 0 && p[y] != 255));
        } else {
            // Older than the depth: gone.
            for (int y = t; y < b; ++y) p[y] = p[y] != 0 && p[y] < last ? static_cast<uint8_t>(p[y] + 1) : 0;
        }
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
            if (x_major)
                Stamp(static_cast<int>(mj), static_cast<int>(mn));
            else
                Stamp(static_cast<int>(mn), static_cast<int>(mj));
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
    const uint32_t fades[5] = {0, Blend_Color(color, background, 2), Blend_Color(color, background, 3),
                               Blend_Color(color, background, 4), Blend_Color(color, background, 6)};
    const size_t cols = top_.size();
    for (size_t x = 0; x < cols; ++x) {
        const int t = top_[x], b = bottom_[x];
        if (t >= b) continue;
        const uint8_t* p = age_.data() + x * rows_;
        const int px = view_.left + static_cast<int>(x);
        int y = t;
        while (y < b) {
            const int k = fade_[p[y]];
            if (k == 0) {
                ++y;
                continue;
            }
            int e = y + 1;
            while (e < b && fade_[p[e]] == k) ++e;
            c.Line(px, view_.top + y, px, view_.top + e, fades[k]);
            y = e;
        }
    }
}

int64_t Trace_Persistence::Shown_Pixels() const {
    int64_t n = 0;
    for (uint8_t a : age_) n += fade_[a] != 0;
    return n;
}

}  // namespace tovan
