#pragma once
// Frames the command line's tests share.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "session/session.h"

namespace tovan::batch_test {

// A 1 kHz sine with its external trigger trace and a frequency-meter count,
// as a capture of the generator looped back gives.
inline void Fill_Sine(Frame_Data& f) {
    {
        f.Clear();
        Frame_Info& r = f.Info;
        const int n = 2500;
        r.Smpl_Period = 400;
        r.Frame_uV_Div = 1000000;
        r.Frame_Zero = 127;
        r.Frame_Count = n;
        r.Smpl_Count = n;
        r.Trig_Index = 250;
        r.Ext_Trace = 1;
        r.Trig_Mark = 1;
        r.FM_Count = 500;
        r.FM_Gate = 50000000;
        r.Frame_No = 17;
        int lo = 255, hi = 0;
        int64_t sum = 0;
        for (int k = 0; k < n; ++k) {
            const double t = (k - 250) * 4e-6;
            const int code = static_cast<int>(std::lround(127 + 64 * std::sin(2 * M_PI * 1000 * t)));
            f.Smpl_Buf_A[k] = f.Smpl_Buf_B[k] = code;
            f.Trig_Buf_A[k] = f.Trig_Buf_B[k] = std::sin(2 * M_PI * 1000 * t) > 0 ? 28 : 4;
            lo = std::min(lo, code);
            hi = std::max(hi, code);
            sum += code;
        }
        r.Vpp_Code = hi - lo;
        r.Sum_Code = static_cast<int32_t>(sum);
        r.Sum_N = n;
    }
}

inline void Put_Sine(Session& s) {
    s.With_Frame_Mutable([](Frame_Data& f, Status_Values&) { Fill_Sine(f); });
}

}  // namespace tovan::batch_test
