/*
 * Averages the live trace over a ring of the last N frames, stored as 16-bit codes, together with
 * running sums and counts for each sample. Each new frame therefore costs one subtraction and one
 * addition per entry instead of a pass over the whole window. Set_Frames and Reset empty the
 * window. Add_Frame pushes the newest frame, drops the oldest once the ring is full, writes the
 * rounded mean into out_ and returns it.
 */
#include "measure/frame_average.h"

#include <algorithm>

#include "measure/measure_service.h"

namespace tovan {

void Frame_Averager::Set_Frames(int n) {
    // For example, n = 1 becomes 2, n = 300 becomes 256 and n = -5 becomes 0 (off). An unchanged
    // value keeps the window as it is.
    const int v = n <= 0 ? 0 : std::clamp(n, Min_Frames, Max_Frames);
    if (v == frames_) return;
    frames_ = v;
    Reset();
}

void Frame_Averager::Reset() {
    filled_ = 0;
    head_ = 0;
    points_ = 0;
    have_last_ = false;
}

const Frame_Data& Frame_Averager::Add_Frame(const Frame_Data& d) {
    const Frame_Info& f = d.Info;
    if (frames_ == 0 || d.From_File || f.Ring_Flag != 0 || f.Peak_Det != 0 || f.Frame_Count <= 0) {
        Reset();
        return d;
    }
    const int points = std::min<int>(f.Frame_Count, Smpl_Buf_Size);
    if (have_last_) {
        const bool same = !Config_Changed(last_, f);
        // out_ already exists here, because have_last_ is only set after out_ has been made.
        if (same && f.Frame_No == last_.Frame_No) return *out_;  // a redraw: counted already
        if (!same || f.Frame_No < last_.Frame_No) Reset();
    }
    if (!out_) out_ = std::make_unique<Frame_Data>();
    if (points_ != points) {
        // A new configuration: the window starts empty at its size.
        points_ = points;
        // A new record length resizes the ring, so the sums and counts start at zero along with
        // it.
        ring_.assign(static_cast<size_t>(frames_) * static_cast<size_t>(points), Empty);
        sum_.assign(static_cast<size_t>(points), 0);
        n_.assign(static_cast<size_t>(points), 0);
        out_->Clear();
    } else if (filled_ == 0) {
        // After a Reset at the same size, the old sums would still count frames that have left, so
        // they are zeroed.
        std::fill(sum_.begin(), sum_.end(), 0);
        std::fill(n_.begin(), n_.end(), uint16_t{0});
    }
    uint16_t* slot = ring_.data() + static_cast<size_t>(head_) * static_cast<size_t>(points);
    int32_t* sum = sum_.data();
    uint16_t* cnt = n_.data();
    if (filled_ == frames_) {
        // The oldest frame leaves the window.
        for (int i = 0; i < points; ++i) {
            const uint16_t v = slot[i];
            if (v != Empty) {
                sum[i] -= v;
                --cnt[i];
            }
        }
    } else {
        ++filled_;
    }
    const int32_t* a = d.Smpl_Buf_A.data();
    for (int i = 0; i < points; ++i) {
        const int32_t v = a[i];
        if (v >= 0 && v <= 255) {
            slot[i] = static_cast<uint16_t>(v);
            sum[i] += v;
            ++cnt[i];
        } else {
            // A value outside 0..255 is stored as Empty and adds nothing to the sum or count.
            slot[i] = Empty;
        }
    }
    head_ = head_ + 1 == frames_ ? 0 : head_ + 1;
    have_last_ = true;
    last_ = f;

    // The mean, rounded half away from zero (sums are not negative).
    Frame_Data& o = *out_;
    o.Info = f;
    o.From_File = false;
    int32_t lo = 255, hi = 0;
    int64_t total = 0;
    int32_t shown = 0;
    for (int i = 0; i < points; ++i) {
        int32_t m = No_Sample;
        if (slot[i] != Empty && cnt[i] != 0) {
            // For example, a sum of 7 over a count of 2 gives (14 + 2) / 4 = 4, so 3.5 rounds up.
            // An entry that is empty in the newest frame gives No_Sample.
            m = (2 * sum[i] + cnt[i]) / (2 * cnt[i]);
            lo = std::min(lo, m);
            hi = std::max(hi, m);
            total += m;
            ++shown;
        }
        o.Smpl_Buf_A[static_cast<size_t>(i)] = m;
        o.Smpl_Buf_B[static_cast<size_t>(i)] = m;
    }
    std::copy_n(d.Trig_Buf_A.begin(), points, o.Trig_Buf_A.begin());
    std::copy_n(d.Trig_Buf_B.begin(), points, o.Trig_Buf_B.begin());
    o.Info.Vpp_Code = shown != 0 ? hi - lo : 0;
    o.Info.Sum_Code = static_cast<int32_t>(total);  // at most 8000 x 255 (20000 x 255 fits as well)
    o.Info.Sum_N = shown;
    return o;
}

}  // namespace tovan
