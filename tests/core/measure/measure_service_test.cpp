// Statistics of the measurements over frames: mean, least, greatest,
// deviation and count against a two-pass computation over the values the
// frames are made to have; a redraw of the same frame is not counted; a
// changed configuration in the frame record, or Reset, starts again.
#include "measure/measure_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tovan {
namespace {

constexpr double Stats_Volts_Per_Code = 0.03125;  // 1 V/div, 32 codes per division

// A frame of 1000 points: the first half at code lo, the second at hi.
std::unique_ptr<Frame_Data> Stats_Step_Frame(int lo, int hi, int32_t frame_no) {
    auto d = std::make_unique<Frame_Data>();
    Frame_Info& r = d->Info;
    r.Smpl_Period = 100;
    r.Frame_uV_Div = 1000000;
    r.Frame_Zero = 127;
    r.Frame_Count = r.Smpl_Count = 1000;
    r.Frame_No = frame_no;
    for (size_t k = 0; k < 1000; ++k) d->Smpl_Buf_A[k] = d->Smpl_Buf_B[k] = k < 500 ? lo : hi;
    return d;
}

struct Stats_Reference {
    int64_t count = 0;
    double mean = 0, min = 0, max = 0, dev = 0;
};

// Two passes: the mean first, then the deviations from it.
Stats_Reference Stats_Two_Pass(const std::vector<double>& v) {
    Stats_Reference r;
    r.count = static_cast<int64_t>(v.size());
    if (v.empty()) return r;
    r.min = r.max = v[0];
    double sum = 0;
    for (double x : v) {
        sum += x;
        r.min = std::min(r.min, x);
        r.max = std::max(r.max, x);
    }
    r.mean = sum / static_cast<double>(v.size());
    double sq = 0;
    for (double x : v) sq += (x - r.mean) * (x - r.mean);
    r.dev = std::sqrt(sq / static_cast<double>(v.size()));
    return r;
}

void Stats_Expect(const Measure_Stat& s, const Stats_Reference& r) {
    EXPECT_EQ(s.Count, r.count);
    const double tol = 1e-12;
    EXPECT_NEAR(s.Mean, r.mean, tol);
    EXPECT_NEAR(s.Min, r.min, tol);
    EXPECT_NEAR(s.Max, r.max, tol);
    EXPECT_NEAR(s.Std_Dev, r.dev, tol);
}

TEST(Measure_Statistics, SequenceAgainstTwoPassReference) {
    // (lo, hi) per frame; hi = 254 clips the top: Vmax, Vp-p and the mean
    // are not valid there and stay out of their statistics, Vmin counts.
    const std::vector<std::pair<int, int>> steps = {{60, 190}, {61, 200}, {40, 170}, {55, 254},
                                                    {70, 180}, {58, 191}, {30, 230}, {64, 188}};
    Measure_Service svc;
    std::vector<double> vmax, vmin, vpp, mean;
    int32_t no = 100;
    for (const auto& [lo, hi] : steps) {
        const auto d = Stats_Step_Frame(lo, hi, ++no);
        EXPECT_TRUE(svc.Add_Frame(*d));
        vmin.push_back((lo - 127) * Stats_Volts_Per_Code);
        if (hi < 254) {
            vmax.push_back((hi - 127) * Stats_Volts_Per_Code);
            vpp.push_back((hi - lo) * Stats_Volts_Per_Code);
            mean.push_back(((lo + hi) / 2.0 - 127) * Stats_Volts_Per_Code);
        }
        // The current values are the last frame's.
        EXPECT_NEAR(svc.Current()[Measure_Item::Vmin].Value, vmin.back(), 1e-12);
        EXPECT_EQ(svc.Current()[Measure_Item::Vmax].Valid, hi < 254);
    }
    EXPECT_EQ(svc.Frames(), static_cast<int64_t>(steps.size()));
    {
        SCOPED_TRACE("vmax");
        Stats_Expect(svc.Stat(Measure_Item::Vmax), Stats_Two_Pass(vmax));
    }
    {
        SCOPED_TRACE("vmin");
        Stats_Expect(svc.Stat(Measure_Item::Vmin), Stats_Two_Pass(vmin));
    }
    {
        SCOPED_TRACE("vpp");
        Stats_Expect(svc.Stat(Measure_Item::Vpp), Stats_Two_Pass(vpp));
    }
    {
        SCOPED_TRACE("mean");
        Stats_Expect(svc.Stat(Measure_Item::Mean), Stats_Two_Pass(mean));
    }
    // A step has no period: nothing counted for it.
    EXPECT_EQ(svc.Stat(Measure_Item::Period).Count, 0);
}

TEST(Measure_Statistics, RedrawOfTheSameFrameIsNotCounted) {
    Measure_Service svc;
    EXPECT_TRUE(svc.Add_Frame(*Stats_Step_Frame(60, 190, 7)));
    EXPECT_FALSE(svc.Add_Frame(*Stats_Step_Frame(60, 190, 7)));
    EXPECT_EQ(svc.Frames(), 1);
    EXPECT_EQ(svc.Stat(Measure_Item::Vmax).Count, 1);
    EXPECT_EQ(svc.Stat(Measure_Item::Vmax).Std_Dev, 0.0);
    // The next frame of the same configuration counts.
    EXPECT_TRUE(svc.Add_Frame(*Stats_Step_Frame(60, 200, 8)));
    EXPECT_EQ(svc.Stat(Measure_Item::Vmax).Count, 2);
}

TEST(Measure_Statistics, ResetForgetsEverything) {
    Measure_Service svc;
    svc.Add_Frame(*Stats_Step_Frame(60, 190, 7));
    svc.Add_Frame(*Stats_Step_Frame(60, 200, 8));
    svc.Reset();
    EXPECT_EQ(svc.Frames(), 0);
    for (int i = 0; i < Measure_Item_Count; ++i) {
        EXPECT_EQ(svc.Stat(static_cast<Measure_Item>(i)).Count, 0);
        EXPECT_FALSE(svc.Current().Items[static_cast<size_t>(i)].Valid);
    }
    // The frame shown before the reset counts again as the first.
    EXPECT_TRUE(svc.Add_Frame(*Stats_Step_Frame(60, 200, 8)));
    Stats_Expect(svc.Stat(Measure_Item::Vmax),
                 Stats_Two_Pass({(200 - 127) * Stats_Volts_Per_Code}));
}

// A second frame that differs from the first in one field of its record.
struct Stats_Field_Case {
    const char* name;
    int32_t Frame_Info::*field;
    bool resets;
};

class Measure_Config_Change : public ::testing::TestWithParam<Stats_Field_Case> {};

void PrintTo(const Stats_Field_Case& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(Measure_Config_Change, ResetsOnlyOnASettingChange) {
    const Stats_Field_Case& c = GetParam();
    Measure_Service svc;
    const auto first = Stats_Step_Frame(60, 190, 1);
    auto second = Stats_Step_Frame(60, 200, 2);
    second->Info.*(c.field) += 1;
    EXPECT_EQ(Config_Changed(first->Info, second->Info), c.resets);
    svc.Add_Frame(*first);
    EXPECT_TRUE(svc.Add_Frame(*second));
    EXPECT_EQ(svc.Frames(), c.resets ? 1 : 2);
    EXPECT_EQ(svc.Stat(Measure_Item::Vmin).Count, c.resets ? 1 : 2);
    // Only the second frame's value stays after a reset.
    if (c.resets) {
        EXPECT_EQ(svc.Stat(Measure_Item::Vmax).Max, svc.Current()[Measure_Item::Vmax].Value);
        EXPECT_EQ(svc.Stat(Measure_Item::Vmax).Min, svc.Current()[Measure_Item::Vmax].Value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Measure_Config_Change,
    ::testing::Values(Stats_Field_Case{"SamplePeriod", &Frame_Info::Smpl_Period, true},
                      Stats_Field_Case{"VoltsPerDiv", &Frame_Info::Frame_uV_Div, true},
                      Stats_Field_Case{"ZeroLevel", &Frame_Info::Frame_Zero, true},
                      Stats_Field_Case{"RecordLength", &Frame_Info::Frame_Count, true},
                      Stats_Field_Case{"PreTrigger", &Frame_Info::Trig_Index, true},
                      Stats_Field_Case{"PeakDetect", &Frame_Info::Peak_Det, true},
                      Stats_Field_Case{"RingMode", &Frame_Info::Ring_Flag, true},
                      Stats_Field_Case{"ExtTrace", &Frame_Info::Ext_Trace, true},
                      Stats_Field_Case{"SweepSpan", &Frame_Info::Frame_Sweep_Span, true},
                      Stats_Field_Case{"GenFreq", &Frame_Info::Frame_Gen_Freq, true},
                      Stats_Field_Case{"FMInput", &Frame_Info::Frame_FM_Input, true},
                      Stats_Field_Case{"TimeBaseCorrection", &Frame_Info::Frame_PPM, true},
                      Stats_Field_Case{"TriggerLevel", &Frame_Info::Frame_Trig_Code, true},
                      // Frame to frame of one setting:
                      Stats_Field_Case{"SampleCount", &Frame_Info::Smpl_Count, false},
                      Stats_Field_Case{"RingPosition", &Frame_Info::Ring_Pos, false},
                      Stats_Field_Case{"TriggerFraction", &Frame_Info::Trig_Frac, false},
                      Stats_Field_Case{"ExtTriggerFraction", &Frame_Info::Ext_Trig_Frac, false},
                      Stats_Field_Case{"TriggerMark", &Frame_Info::Trig_Mark, false},
                      Stats_Field_Case{"FMCount", &Frame_Info::FM_Count, false},
                      Stats_Field_Case{"FMGate", &Frame_Info::FM_Gate, false},
                      Stats_Field_Case{"VppCode", &Frame_Info::Vpp_Code, false},
                      Stats_Field_Case{"SumCode", &Frame_Info::Sum_Code, false},
                      Stats_Field_Case{"SumN", &Frame_Info::Sum_N, false}),
    [](const ::testing::TestParamInfo<Stats_Field_Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tovan
