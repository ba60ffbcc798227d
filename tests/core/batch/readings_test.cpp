// What `measure` prints: the JSON numbers and the screen's texts come from
// one reading of the frame, so they agree (a number where the screen shows
// one, null where it shows "..."), and the keys stay the documented ones.
#include "batch/readings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/json_writer.h"
#include "batch_test_frames.h"

namespace tovan {
namespace {

// The keys of a flat JSON object, in order (the writer's own output: no
// nesting, no quotes inside the keys).
std::vector<std::string> Readings_Keys_Of(const std::string& json) {
    std::vector<std::string> keys;
    size_t at = 0;
    while ((at = json.find('"', at)) != std::string::npos) {
        const size_t end = json.find('"', at + 1);
        if (json[end + 1] == ':') keys.push_back(json.substr(at + 1, end - at - 1));
        at = json.find_first_of(",}", end + 1);
        if (at == std::string::npos) break;
    }
    return keys;
}

// The value after `"key":`, up to the next comma or brace.
std::string Readings_Value_Of(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    const size_t from = at + key.size() + 3;
    return json.substr(from, json.find_first_of(",}", from) - from);
}

// The object under "trace", braces included.
std::string Readings_Trace_Object(const std::string& json) {
    const size_t at = json.find("\"trace\":{");
    if (at == std::string::npos) return "<missing>";
    const size_t from = at + 8;
    return json.substr(from, json.find('}', from) + 1 - from);
}

struct Readings_Case {
    const char* name;
    void (*change)(Frame_Data&);
    bool fft;   // the screen shows an FFT peak
    bool fin;   // and a frequency-meter reading
    bool trace; // and some trace measurement
};

class Readings_Agree : public ::testing::TestWithParam<Readings_Case> {};

TEST_P(Readings_Agree, JsonHasANumberWhereTheScreenHasOne) {
    auto f = std::make_unique<Frame_Data>();
    batch_test::Fill_Sine(*f);
    GetParam().change(*f);
    const Frame_Readings r = Read_Frame(*f, FFT_Choice{}, false);
    const std::string json = Readings_Json(r, f->Info, Scope_Settings{}, Device_Params{}, "x.tvd");
    const struct {
        const char* key;
        const std::string& text;
        bool expected;
    } pairs[] = {{"fin_Hz", r.fin_text, GetParam().fin},
                 {"fft_peak_dB", r.vp_text, GetParam().fft},
                 {"fft_peak_Hz", r.fp_text, GetParam().fft},
                 {"fsmpl_Hz", r.fsmpl_text, true}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.key);
        const bool shown = p.text.find("...") == std::string::npos;
        EXPECT_EQ(shown, p.expected) << p.text;
        EXPECT_EQ(Readings_Value_Of(json, p.key) != "null", shown) << json;
    }
    if (GetParam().fft) {
        // The 1 kHz sine, within a bin of the 4096-point analysis.
        EXPECT_NEAR(r.fft_peak_hz, 1000, 250000.0 / 4096);
    }
    // 500 periods in a 0.5 s gate, less the counter's own correction.
    if (GetParam().fin) {
        EXPECT_NEAR(r.m.Fin_Hz, 1000, 5);
    }
    std::string text = r.vpp_text + "\n" + r.vdc_text + "\n" + r.fin_text + "\n" + r.fsmpl_text + "\n" + r.vp_text +
                       "\n" + r.fp_text + "\n";
    for (const std::string& t : r.trace_text) text += t + "\n";
    EXPECT_EQ(Readings_Text(r), text);

    // The trace measurements: what the measurement table would show of the
    // same frame, a number in JSON exactly where its text has one.
    const Trace_Measurements expected = Measure_Trace(*f);
    const std::string trace = Readings_Trace_Object(json);
    int valid = 0;
    for (int i = 0; i < Measure_Item_Count; ++i) {
        const auto item = static_cast<Measure_Item>(i);
        SCOPED_TRACE(Item_Key(item));
        const std::string value = Readings_Value_Of(trace, Trace_Json_Key(item));
        ASSERT_NE(value, "<missing>") << trace;
        EXPECT_EQ(value != "null", expected[item].Valid) << value;
        EXPECT_EQ(r.trace_text[i].find("...") == std::string::npos, expected[item].Valid) << r.trace_text[i];
        if (expected[item].Valid) {
            EXPECT_EQ(std::stod(value), expected[item].Value);
            ++valid;
        }
    }
    EXPECT_EQ(valid > 0, GetParam().trace) << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Readings_Agree,
    ::testing::Values(Readings_Case{"Sine", [](Frame_Data&) {}, true, true, true},
                      Readings_Case{"PeakDetect", [](Frame_Data& f) { f.Info.Peak_Det = 1; }, false, true, true},
                      Readings_Case{"FewSamples", [](Frame_Data& f) { f.Info.Smpl_Count = 100; }, false, true, true},
                      Readings_Case{"NoGate", [](Frame_Data& f) { f.Info.FM_Gate = 0; }, true, false, true},
                      Readings_Case{"NoSamples", [](Frame_Data& f) { f.Info.Frame_Count = f.Info.Smpl_Count = 0; }, false, true, false}),
    [](const auto& i) { return std::string(i.param.name); });

// Scripts read these keys: a rename breaks them (docs/COMMAND_LINE.md).
TEST(Readings_Json_Keys, AreTheDocumentedOnesInOrder) {
    auto f = std::make_unique<Frame_Data>();
    batch_test::Fill_Sine(*f);
    const Frame_Readings r = Read_Frame(*f, FFT_Choice{}, false);
    const std::vector<std::string> documented = {
        "source",      "frame_no",    "vpp_V",     "vdc_V",       "fin_Hz",        "fm_input",
        "fsmpl_Hz",    "samples",     "fft_peak_dB", "fft_peak_Hz", "fft_scale",    "fft_window",
        "fft_points",  "generator_on", "generator_frequency_Hz", "generator_amplitude_V", "trace"};
    const std::string json = Readings_Json(r, f->Info, Scope_Settings{}, Device_Params{}, "a \"b\".tvd");
    const std::string trace = Readings_Trace_Object(json);
    std::string top = json;
    top.replace(top.find(trace), trace.size(), "null");
    EXPECT_EQ(Readings_Keys_Of(top), documented);
    const std::vector<std::string> documented_trace = {
        "vmax_V",      "vmin_V",      "vpp_V",      "mean_V",       "rms_V",     "rms_ac_V",
        "top_V",       "base_V",      "amplitude_V", "overshoot_pct", "period_s", "frequency_Hz",
        "pos_width_s", "neg_width_s", "duty_pct",   "rise_time_s",  "fall_time_s"};
    EXPECT_EQ(Readings_Keys_Of(trace), documented_trace);
}

struct Json_Text_Case {
    const char* name;
    std::string in;
    const char* out;
};

class Json_Text : public ::testing::TestWithParam<Json_Text_Case> {};

// A file name may hold any bytes; what is printed is still JSON.
TEST_P(Json_Text, IsEscapedAsJsonAsks) { EXPECT_EQ(Json_String(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Strings, Json_Text,
    ::testing::Values(Json_Text_Case{"Plain", "a.tvd", "\"a.tvd\""},
                      Json_Text_Case{"Quotes", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      Json_Text_Case{"Controls", std::string("a\nb\x01", 4), "\"a\\nb\\u0001\""},
                      Json_Text_Case{"Cyrillic", "\xD0\xB4.tvd", "\"\xD0\xB4.tvd\""},
                      Json_Text_Case{"NotUtf8", "\xFF\xD0.tvd", "\"\\ufffd\\ufffd.tvd\""},
                      Json_Text_Case{"Surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Json_Numbers, ReadBackToTheSameDoubleAndNullWhenNotFinite) {
    EXPECT_EQ(Json_Number(0.1), "0.1");
    EXPECT_EQ(Json_Number(-0.0), "0");
    EXPECT_EQ(Json_Number(1e300 * 1e10), "null");
    EXPECT_EQ(std::stod(Json_Number(1.0 / 3)), 1.0 / 3);
}

}  // namespace
}  // namespace tovan
