// Texts of the trace measurements: each unit through the screen's
// formatter, "..." for what is not valid, the statistics cells, and the
// names in the order of the items.
#include "display/measure_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tovan {
namespace {

// One table row: the test's name, the item with its validity flag and value, the text the
// formatter must give, and the item's name as read with the false flag.
struct Measure_Text_Case {
    const char* name;
    Measure_Item item;
    bool valid;
    double value;
    const char* text;
    const char* english_name;
};

// gtest calls PrintTo to show a parameter in failure messages; printing only the name keeps them
// short instead of dumping the struct's bytes.
void PrintTo(const Measure_Text_Case& c, std::ostream* os) {
    *os << c.name;
}

class Measure_Text_Table : public ::testing::TestWithParam<Measure_Text_Case> {};

TEST_P(Measure_Text_Table, ValueAndName) {
    const Measure_Text_Case& c = GetParam();
    // Each value goes through three routes: the free text function, the stream insertion into a
    // Short_Text after a "= " prefix, and the name lookup. A streamed Measure_Text that drifted
    // from Measure_Value_Text would fail the second check.
    EXPECT_EQ(Measure_Value_Text(c.item, {c.valid, c.value}), c.text);
    Short_Text t;
    t << "= " << Measure_Text{c.item, {c.valid, c.value}};
    EXPECT_EQ(std::string(t.View()), std::string("= ") + c.text);
    // Measure_Item_Name yields something callable; with false it gives the English names the table
    // lists.
    EXPECT_STREQ(Measure_Item_Name(c.item)(false), c.english_name);
}

// The rows cover unit scaling (4e-4 s reads 400.0 uS, 2500 Hz reads 2.5000 KHz), rounding to one
// decimal for percent (49.99351 reads 50.0 %), a negative voltage, and invalid values that read
// "..." for volts, time and percent. The lambda names each instance after the row's name field.
INSTANTIATE_TEST_SUITE_P(
    Items, Measure_Text_Table,
    ::testing::Values(
        Measure_Text_Case{"Volts", Measure_Item::Vpp, true, 6.25, "6.250 V", "Vp-p"},
        Measure_Text_Case{"NegativeVolts", Measure_Item::Vmin, true, -3.125, "-3.125 V", "Vmin"},
        Measure_Text_Case{"Millivolts", Measure_Item::Mean, true, 0.0625, "62.50 mV", "Mean"},
        Measure_Text_Case{"RmsAc", Measure_Item::RMS_AC, true, 0.0015, "1.500 mV", "RMS AC"},
        Measure_Text_Case{"Microseconds", Measure_Item::Period, true, 4e-4, "400.0 uS", "Period"},
        Measure_Text_Case{"Nanoseconds", Measure_Item::Rise_Time, true, 1.5e-8, "15.00 nS", "Rise"},
        Measure_Text_Case{"Seconds", Measure_Item::Neg_Width, true, 2.5, "2.500 S", "-Width"},
        Measure_Text_Case{"Kilohertz", Measure_Item::Frequency, true, 2500, "2.5000 KHz",
                          "Frequency"},
        Measure_Text_Case{"Percent", Measure_Item::Duty, true, 49.99351, "50.0 %", "Duty"},
        Measure_Text_Case{"Overshoot", Measure_Item::Overshoot, true, 8, "8.0 %", "Overshoot"},
        Measure_Text_Case{"NotValidVolts", Measure_Item::Amplitude, false, 0, "...", "Amplitude"},
        Measure_Text_Case{"NotValidTime", Measure_Item::Fall_Time, false, 0, "...", "Fall"},
        Measure_Text_Case{"NotValidPercent", Measure_Item::Duty, false, 0, "...", "Duty"}),
    [](const ::testing::TestParamInfo<Measure_Text_Case>& p) { return std::string(p.param.name); });

// A frame whose first half is at code lo and second half at hi (1 V/div).
std::unique_ptr<Frame_Data> Measure_Text_Frame(int lo, int hi, int32_t frame_no) {
    // Zero at code 127 and 1000000 uV per division keep the code-to-volt sums simple; the cell
    // tests below imply 32 codes per division, so one code is 1/32 V.
    auto d = std::make_unique<Frame_Data>();
    d->Info.Smpl_Period = 100;
    d->Info.Frame_uV_Div = 1000000;
    d->Info.Frame_Zero = 127;
    d->Info.Frame_Count = d->Info.Smpl_Count = 1000;
    d->Info.Frame_No = frame_no;
    // Both channel buffers get the same single step, lo for the first 500 samples and hi after, so
    // the frame has a clear maximum but no repeating period.
    for (size_t k = 0; k < 1000; ++k) d->Smpl_Buf_A[k] = d->Smpl_Buf_B[k] = k < 500 ? lo : hi;
    return d;
}

// One service is fed two frames, and each column's text is read back after the frames are added.
TEST(Measure_Cells, StatisticsOfTheFrames) {
    Measure_Service svc;
    // Nothing counted yet: every statistic reads "...", the count 0.
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Current), "...");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Mean), "...");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Std_Dev), "...");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Count), "0");
    // Vmax 63 and 73 codes above zero: 1.969 V and 2.281 V.
    svc.Add_Frame(*Measure_Text_Frame(60, 190, 1));
    // The second frame's Vmax is 200 − 127 = 73 codes, 73/32 = 2.28125 V; the first gave 63/32 =
    // 1.96875 V.
    svc.Add_Frame(*Measure_Text_Frame(60, 200, 2));
    // Current is the last frame's value, and Mean is (1.96875 + 2.28125) / 2 = 2.125 V.
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Current), "2.281 V");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Mean), "2.125 V");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Min), "1.969 V");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Max), "2.281 V");
    // The two values lie 0.15625 V either side of the mean, so the expected 156.3 mV is the
    // population deviation (dividing by the count, not by count − 1), shown in mV because it is
    // below 1 V.
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Std_Dev), "156.3 mV");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Vmax, Measure_Column::Count), "2");
    // A step has no period: its current value and statistics are "...".
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Period, Measure_Column::Current), "...");
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Period, Measure_Column::Max), "...");
    // A value that is not valid is not counted, so Period's count stays 0 after two frames.
    EXPECT_EQ(Measure_Cell_Text(svc, Measure_Item::Period, Measure_Column::Count), "0");
    EXPECT_STREQ(Measure_Column_Name(Measure_Column::Std_Dev)(false), "Std dev");
    EXPECT_STREQ(Measure_Column_Name(Measure_Column::Count)(false), "Count");
}

}  // namespace
}  // namespace tovan
