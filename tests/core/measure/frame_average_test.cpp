// Averaging of the live trace: the noise of noisy frames falls as
// 1/sqrt(N); the window slides; it empties on a changed configuration, a
// frame number that goes back or a new N, and not on what changes from
// frame to frame; frames that cannot be averaged pass as they are; empty
// entries; a redraw is not counted twice.
#include "measure/frame_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace tovan {
namespace {

constexpr int Avg_Points = 8000;

// A frame of 8000 normal samples, every entry at code v.
std::unique_ptr<Frame_Data> Avg_Flat_Frame(int32_t v, int32_t frame_no) {
    auto d = std::make_unique<Frame_Data>();
    Frame_Info& r = d->Info;
    r.Smpl_Period = 10;
    r.Frame_uV_Div = 1000000;
    r.Frame_Zero = 127;
    r.Frame_Count = r.Smpl_Count = Avg_Points;
    r.Trig_Index = 800;
    r.Frame_No = frame_no;
    for (size_t k = 0; k < Avg_Points; ++k) d->Smpl_Buf_A[k] = d->Smpl_Buf_B[k] = v;
    return d;
}

// The clean signal the noisy frames are made from.
double Avg_Clean(int k) { return 127.0 + 60.0 * std::sin(k * 0.01); }

// Root of the mean squared difference of array 1 from the clean signal.
double Avg_Rms_Error(const Frame_Data& d) {
    double s = 0;
    for (int k = 0; k < Avg_Points; ++k) {
        const double e = d.Smpl_Buf_A[static_cast<size_t>(k)] - Avg_Clean(k);
        s += e * e;
    }
    return std::sqrt(s / Avg_Points);
}

TEST(Frame_Averager, Noise_Falls_As_Root_N) {
    // Gaussian noise of 12 codes on a sine of 60 codes (no clipping within
    // five deviations). The mean is rounded to whole codes, which adds a
    // uniform error of 1/12 code squared: expected error of the mean
    // sqrt(s1^2 / N + 1/12), s1 the measured error of single frames.
    // Tolerance 5 % (the estimate over 8000 points scatters by about 1 %).
    struct Case {
        int n;
    };
    const Case cases[] = {{2}, {4}, {16}, {64}, {256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::mt19937 gen(1234u + static_cast<unsigned>(c.n));
        std::normal_distribution<double> noise(0.0, 12.0);
        Frame_Averager avg;
        avg.Set_Frames(c.n);
        double single = 0;
        const Frame_Data* shown = nullptr;
        auto d = Avg_Flat_Frame(0, 0);
        for (int f = 1; f <= c.n; ++f) {
            d->Info.Frame_No = f;
            for (int k = 0; k < Avg_Points; ++k) {
                const double v = std::round(Avg_Clean(k) + noise(gen));
                d->Smpl_Buf_A[static_cast<size_t>(k)] = d->Smpl_Buf_B[static_cast<size_t>(k)] =
                    static_cast<int32_t>(std::clamp(v, 0.0, 255.0));
            }
            single += Avg_Rms_Error(*d) * Avg_Rms_Error(*d);
            shown = &avg.Add_Frame(*d);
        }
        single = std::sqrt(single / c.n);
        ASSERT_NE(shown, d.get());
        EXPECT_EQ(avg.Count(), c.n);
        const double expected = std::sqrt(single * single / c.n + 1.0 / 12);
        const double got = Avg_Rms_Error(*shown);
        EXPECT_NEAR(got / expected, 1.0, 0.05) << "single " << single << " mean " << got;
        // Array 2 follows array 1 in normal sampling.
        for (size_t k = 0; k < Avg_Points; k += 997) EXPECT_EQ(shown->Smpl_Buf_B[k], shown->Smpl_Buf_A[k]);
    }
}

TEST(Frame_Averager, Window_Slides_And_Rounds_Half_Away) {
    Frame_Averager avg;
    avg.Set_Frames(4);
    // (code of the new frame, mean shown after it): 1 frame, 2, 3, 4, then
    // the oldest ones leave.
    struct Step {
        int32_t code;
        int32_t mean;
        int count;
    };
    const Step steps[] = {{10, 10, 1}, {11, 11, 2} /* 10.5 */, {30, 17, 3}, {100, 38, 4} /* 37.75 */,
                          {100, 60, 4} /* 11+30+100+100 = 60.25 */, {100, 83, 4} /* 82.5 */, {100, 100, 4}};
    int32_t no = 1;
    for (const Step& st : steps) {
        SCOPED_TRACE(no);
        auto d = Avg_Flat_Frame(st.code, no++);
        const Frame_Data& o = avg.Add_Frame(*d);
        EXPECT_EQ(avg.Count(), st.count);
        EXPECT_EQ(o.Smpl_Buf_A[0], st.mean);
        EXPECT_EQ(o.Smpl_Buf_A[Avg_Points - 1], st.mean);
        EXPECT_EQ(o.Smpl_Buf_A[Avg_Points], No_Sample);
        EXPECT_EQ(o.Info.Frame_No, d->Info.Frame_No);
        // The read-outs' fields follow the mean.
        EXPECT_EQ(o.Info.Vpp_Code, 0);
        EXPECT_EQ(o.Info.Sum_Code, st.mean * Avg_Points);
        EXPECT_EQ(o.Info.Sum_N, Avg_Points);
    }
}

TEST(Frame_Averager, Redraw_Of_The_Same_Frame_Is_Not_Counted) {
    Frame_Averager avg;
    avg.Set_Frames(8);
    auto a = Avg_Flat_Frame(10, 5);
    auto b = Avg_Flat_Frame(20, 6);
    avg.Add_Frame(*a);
    avg.Add_Frame(*b);
    const Frame_Data& o = avg.Add_Frame(*b);
    EXPECT_EQ(avg.Count(), 2);
    EXPECT_EQ(o.Smpl_Buf_A[0], 15);
}

TEST(Frame_Averager, Empties_On_A_Setting_Change_Only) {
    struct Case {
        const char* what;
        void (*change)(Frame_Info&);
        bool resets;
    };
    const Case cases[] = {
        {"time base", [](Frame_Info& r) { r.Smpl_Period = 20; }, true},
        {"volts/div", [](Frame_Info& r) { r.Frame_uV_Div = 500000; }, true},
        {"zero level", [](Frame_Info& r) { r.Frame_Zero = 100; }, true},
        {"record length", [](Frame_Info& r) { r.Frame_Count = r.Smpl_Count = 2500; }, true},
        {"pre-trigger", [](Frame_Info& r) { r.Trig_Index = 100; }, true},
        {"trigger level", [](Frame_Info& r) { r.Frame_Trig_Code = 150; }, true},
        {"generator frequency", [](Frame_Info& r) { r.Frame_Gen_Freq = 12345; }, true},
        {"frame number back", [](Frame_Info& r) { r.Frame_No = 1; }, true},
        {"trigger fraction", [](Frame_Info& r) { r.Trig_Frac = 3; }, false},
        {"trigger mark", [](Frame_Info& r) { r.Trig_Mark = 2; }, false},
        {"frequency meter count", [](Frame_Info& r) { r.FM_Count = 777; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame_Averager avg;
        avg.Set_Frames(16);
        for (int32_t no = 10; no < 13; ++no) avg.Add_Frame(*Avg_Flat_Frame(40, no));
        ASSERT_EQ(avg.Count(), 3);
        auto d = Avg_Flat_Frame(80, 20);
        c.change(d->Info);
        const Frame_Data& o = avg.Add_Frame(*d);
        EXPECT_EQ(avg.Count(), c.resets ? 1 : 4);
        EXPECT_EQ(o.Smpl_Buf_A[0], c.resets ? 80 : 50);
    }
    // A new N empties the window too; the same N does not.
    Frame_Averager avg;
    avg.Set_Frames(16);
    avg.Add_Frame(*Avg_Flat_Frame(40, 1));
    avg.Set_Frames(16);
    EXPECT_EQ(avg.Count(), 1);
    avg.Set_Frames(32);
    EXPECT_EQ(avg.Count(), 0);
    EXPECT_EQ(avg.Add_Frame(*Avg_Flat_Frame(80, 2)).Smpl_Buf_A[0], 80);
}

TEST(Frame_Averager, Frames_That_Are_Not_Averaged_Pass_As_They_Are) {
    struct Case {
        const char* what;
        int frames;
        void (*change)(Frame_Data&);
    };
    const Case cases[] = {
        {"off", 0, [](Frame_Data&) {}},
        {"scroll (ring) frame", 8, [](Frame_Data& d) { d.Info.Ring_Flag = 1; }},
        {"peak detect", 8, [](Frame_Data& d) { d.Info.Peak_Det = 1; }},
        {"from a file", 8, [](Frame_Data& d) { d.From_File = true; }},
        {"no samples", 8, [](Frame_Data& d) { d.Info.Frame_Count = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame_Averager avg;
        avg.Set_Frames(8);
        avg.Add_Frame(*Avg_Flat_Frame(40, 1));
        avg.Set_Frames(c.frames == 0 ? 0 : 8);
        auto d = Avg_Flat_Frame(80, 2);
        c.change(*d);
        EXPECT_EQ(&avg.Add_Frame(*d), d.get());
        EXPECT_EQ(avg.Count(), 0);
        // Averaging starts afresh with the next frame it can average.
        if (c.frames != 0) {
            EXPECT_EQ(avg.Add_Frame(*Avg_Flat_Frame(60, 3)).Smpl_Buf_A[0], 60);
        }
    }
}

TEST(Frame_Averager, Empty_Entries) {
    Frame_Averager avg;
    avg.Set_Frames(4);
    auto a = Avg_Flat_Frame(10, 1);
    a->Smpl_Buf_A[5] = No_Sample;  // empty in the older frame only
    a->Smpl_Buf_A[6] = 300;        // not a code: counts as empty
    avg.Add_Frame(*a);
    auto b = Avg_Flat_Frame(20, 2);
    b->Smpl_Buf_A[7] = No_Sample;  // empty in the newest frame
    const Frame_Data& o = avg.Add_Frame(*b);
    EXPECT_EQ(o.Smpl_Buf_A[4], 15);
    EXPECT_EQ(o.Smpl_Buf_A[5], 20);
    EXPECT_EQ(o.Smpl_Buf_A[6], 20);
    EXPECT_EQ(o.Smpl_Buf_A[7], No_Sample);
    EXPECT_EQ(o.Smpl_Buf_B[7], No_Sample);
    EXPECT_EQ(o.Info.Sum_N, Avg_Points - 1);
    // Once the frame with the empty entries has left, they are gone.
    for (int32_t no = 3; no <= 6; ++no) avg.Add_Frame(*Avg_Flat_Frame(20, no));
    EXPECT_EQ(avg.Add_Frame(*Avg_Flat_Frame(20, 7)).Smpl_Buf_A[7], 20);
}

}  // namespace
}  // namespace tovan
