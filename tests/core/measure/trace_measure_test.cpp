// The trace measurements against the reference table that
// measure_reference.py writes at build time: synthetic frames (sine,
// squares of several duties, triangle, pulse, noise, DC, clipped, too few
// periods, empty entries, ring frames, peak detect) with every item's
// validity and value computed from the definitions, independently of this
// code. A valid value must agree within 1e-9 relative (the two sides sum in
// different orders); a value the reference finds not valid must be not
// valid here. The script itself checks its values against the signals'
// known periods, levels and edges.
#include "measure/trace_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tovan {
namespace {

struct Trace_Ref_Case {
    std::string name;
    std::vector<int32_t> info, a, b;
    std::vector<std::pair<std::string, Measure_Value>> expect;
};

std::vector<int32_t> Trace_Ref_Ints(std::istringstream& in) {
    std::vector<int32_t> v;
    long long x;
    while (in >> x) v.push_back(static_cast<int32_t>(x));
    return v;
}

std::vector<Trace_Ref_Case> Trace_Ref_Load() {
    std::vector<Trace_Ref_Case> cases;
    std::ifstream f(TOVAN_MEASURE_REFERENCE);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "case") {
            cases.emplace_back();
            in >> cases.back().name;
        } else if (cases.empty()) {
            continue;
        } else if (tag == "info") {
            cases.back().info = Trace_Ref_Ints(in);
        } else if (tag == "a" || tag == "b") {
            size_t n = 0;
            in >> n;
            std::vector<int32_t> v = Trace_Ref_Ints(in);
            if (v.size() != n) v.clear();  // caught by the size check below
            (tag == "a" ? cases.back().a : cases.back().b) = std::move(v);
        } else if (tag == "expect") {
            std::string key, value;
            int valid = 0;
            in >> key >> valid >> value;
            cases.back().expect.push_back({key, {valid != 0, std::strtod(value.c_str(), nullptr)}});
        }
    }
    return cases;
}

void PrintTo(const Trace_Ref_Case& c, std::ostream* os) {
    *os << c.name;
}

class Trace_Ref_Table : public ::testing::TestWithParam<Trace_Ref_Case> {};

TEST_P(Trace_Ref_Table, EveryItemAsTheReference) {
    const Trace_Ref_Case& c = GetParam();
    ASSERT_EQ(c.info.size(), static_cast<size_t>(Frame_Info::Field_Count));
    ASSERT_FALSE(c.a.empty());
    ASSERT_EQ(c.a.size(), c.b.size());
    ASSERT_LE(c.a.size(), static_cast<size_t>(Smpl_Buf_Size));
    ASSERT_EQ(c.expect.size(), static_cast<size_t>(Measure_Item_Count));
    auto d = std::make_unique<Frame_Data>();
    for (int i = 0; i < Frame_Info::Field_Count; ++i)
        d->Info.data()[i] = c.info[static_cast<size_t>(i)];
    for (size_t k = 0; k < c.a.size(); ++k) {
        d->Smpl_Buf_A[k] = c.a[k];
        d->Smpl_Buf_B[k] = c.b[k];
    }
    const Trace_Measurements m = Measure_Trace(*d);
    for (const auto& [key, want] : c.expect) {
        SCOPED_TRACE(key);
        Measure_Item item{};
        ASSERT_TRUE(Item_From_Key(key.c_str(), item));
        const Measure_Value& got = m[item];
        EXPECT_EQ(got.Valid, want.Valid) << "value " << got.Value << ", reference " << want.Value;
        if (want.Valid && got.Valid) {
            EXPECT_NEAR(got.Value, want.Value, 1e-9 * std::fabs(want.Value) + 1e-12);
        }
        if (!got.Valid) {
            EXPECT_EQ(got.Value, 0.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Synthetic, Trace_Ref_Table, ::testing::ValuesIn(Trace_Ref_Load()),
                         [](const ::testing::TestParamInfo<Trace_Ref_Case>& p) {
                             return p.param.name;
                         });

TEST(Trace_Ref_Table_File, HoldsTheCases) {
    // A missing or cut table would leave the table above without cases.
    EXPECT_GE(Trace_Ref_Load().size(), 18u);
}

// Records no instrument sends (hand-edited or corrupt files): every value
// is finite, and nothing is read outside the arrays (the sanitizer builds).
struct Trace_Hostile_Case {
    const char* name;
    int32_t period, uv_div, zero, count, ring_flag, ring_pos, peak_det;
    int32_t fill;  // every entry of both arrays; 0 leaves a square of codes 40 and 200
};

void PrintTo(const Trace_Hostile_Case& c, std::ostream* os) {
    *os << c.name;
}

class Trace_Hostile : public ::testing::TestWithParam<Trace_Hostile_Case> {};

TEST_P(Trace_Hostile, FiniteValues) {
    const Trace_Hostile_Case& c = GetParam();
    auto d = std::make_unique<Frame_Data>();
    for (size_t k = 0; k < d->Smpl_Buf_A.size(); ++k) {
        const int32_t v = c.fill != 0 ? c.fill : ((k / 50) % 2 ? 200 : 40);
        d->Smpl_Buf_A[k] = v;
        d->Smpl_Buf_B[k] = c.fill != 0 ? c.fill : 255 - v;
    }
    d->Info.Smpl_Period = c.period;
    d->Info.Frame_uV_Div = c.uv_div;
    d->Info.Frame_Zero = c.zero;
    d->Info.Frame_Count = c.count;
    d->Info.Ring_Flag = c.ring_flag;
    d->Info.Ring_Pos = c.ring_pos;
    d->Info.Peak_Det = c.peak_det;
    const Trace_Measurements m = Measure_Trace(*d);
    for (int i = 0; i < Measure_Item_Count; ++i) {
        SCOPED_TRACE(Item_Key(static_cast<Measure_Item>(i)));
        EXPECT_TRUE(std::isfinite(m.Items[static_cast<size_t>(i)].Value));
    }
}

constexpr int32_t Trace_I32_Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Trace_I32_Min = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Records, Trace_Hostile,
    ::testing::Values(
        Trace_Hostile_Case{"NegativeCount", 1, 1000000, 127, -5, 0, 0, 0, 0},
        Trace_Hostile_Case{"CountBeyondArrays", 1, 1000000, 127, Trace_I32_Max, 0, 0, 0, 0},
        Trace_Hostile_Case{"RingPosBeyondCount", 1, 1000000, 127, 8000, 1, 9000, 0, 0},
        Trace_Hostile_Case{"NegativeRingPos", 1, 1000000, 127, 8000, 1, -7, 1, 0},
        Trace_Hostile_Case{"ZeroPeriod", 0, 1000000, 127, 8000, 0, 0, 0, 0},
        Trace_Hostile_Case{"NegativePeriod", -3, 1000000, 127, 8000, 0, 0, 0, 0},
        Trace_Hostile_Case{"ExtremeScale", Trace_I32_Max, Trace_I32_Min, Trace_I32_Max, 8000, 0, 0,
                           0, 0},
        Trace_Hostile_Case{"CodesFarAbove", 1, 1000000, 127, 8000, 0, 0, 1, Trace_I32_Max - 1},
        Trace_Hostile_Case{"CodesFarBelow", 1, 1000000, 127, 8000, 0, 0, 0, Trace_I32_Min}),
    [](const ::testing::TestParamInfo<Trace_Hostile_Case>& p) {
        return std::string(p.param.name);
    });

TEST(Trace_Item_Keys, EachKeyNamesItsItem) {
    for (int i = 0; i < Measure_Item_Count; ++i) {
        const auto item = static_cast<Measure_Item>(i);
        Measure_Item back{};
        ASSERT_TRUE(Item_From_Key(Item_Key(item), back)) << i;
        EXPECT_EQ(back, item);
    }
    Measure_Item none{};
    EXPECT_FALSE(Item_From_Key("volts", none));
    EXPECT_FALSE(Item_From_Key(nullptr, none));
}

}  // namespace
}  // namespace tovan
