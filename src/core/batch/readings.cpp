/*
 * Collects what the screen shows for a frame. Read_Frame measures the frame, runs the FFT when the
 * frame allows it and builds the labelled texts, keeping numbers and texts together in one
 * Frame_Readings. Readings_Text prints those texts. Readings_Json writes the numbers in SI units,
 * with invalid readings as null, and adds the generator values from Read_Generator and the trace
 * items under keys from Trace_Json_Key. The name tables map the command line's FFT window and
 * scale names to their values and back.
 */
#include "batch/readings.h"

#include <memory>

#include "batch/json_writer.h"
#include "display/format_value.h"
#include "display/measure_texts.h"
#include "display/readout_digits.h"
#include "i18n/display_texts.h"

namespace tovan {

std::optional<int> FFT_Size_Index_Of(int points) {
    // Returns the first index whose FFT_Points equals points; any other count gives none.
    for (int i = 0; i <= 3; ++i)
        if (FFT_Points(i) == points) return i;
    return std::nullopt;
}

namespace {

struct Fft_Name {
    const char* name;
    int value;
};
constexpr Fft_Name Window_Names[] = {{"rect", Win_Rectangular}, {"hann", Win_Hann}, {"flattop", Win_Flat_Top}};
constexpr Fft_Name Scale_Names[] = {{"dBV", Scale_dBV}, {"dBm", Scale_dBm_600}, {"dBm50", Scale_dBm_50}};

template <size_t N>
std::optional<int> Find_Name(const Fft_Name (&names)[N], std::string_view name) {
    // Names must match exactly, case included.
    for (const Fft_Name& n : names)
        if (name == n.name) return n.value;
    return std::nullopt;
}

template <size_t N>
const char* Name_Of(const Fft_Name (&names)[N], int value) {
    for (const Fft_Name& n : names)
        if (value == n.value) return n.name;
    // An unknown value gets the first name, so a name is always returned.
    return names[0].name;
}

std::string Labelled(const char* label, bool valid, double v, int kind, int digits) {
    return std::string(label) + (valid ? Format_Value(v, kind, digits) : std::string("..."));
}

}  // namespace

std::optional<int> FFT_Window_Of(std::string_view name) { return Find_Name(Window_Names, name); }
std::optional<int> FFT_Scale_Of(std::string_view name) { return Find_Name(Scale_Names, name); }
const char* FFT_Window_Name(int window) { return Name_Of(Window_Names, window); }
const char* FFT_Scale_Name(int scale) { return Name_Of(Scale_Names, scale); }

Frame_Readings Read_Frame(const Frame_Data& f, const FFT_Choice& fft, bool ru) {
    using namespace display_text;
    Frame_Readings r;
    r.m = Measure_Frame(f.Info);
    r.fft = fft;
    r.fft_points = FFT_Points(fft.size_index);
    r.vpp_text = Labelled(Vpp(ru), r.m.Vpp_Valid, r.m.Vpp_uV, Kind_Voltage, Readout_Digits_Vpp);
    r.vdc_text = Labelled(Vdc(ru), r.m.Vdc_Valid, r.m.Vdc_uV, Kind_Voltage, Readout_Digits_Vdc);
    r.fin_text = Labelled(Fin(ru), r.m.Fin_Valid, r.m.Fin_Hz, Kind_Frequency, Readout_Digits_Fin);
    r.fsmpl_text = Labelled(Fsmpl(ru), r.m.Fsmpl_Valid, r.m.Fsmpl_Hz, Kind_Frequency, Readout_Digits_Fsmpl);

    // The screen analyses only what it can show: no peak-detect pairs, at
    // least 128 samples, and a sample interval.
    const Frame_Info& info = f.Info;
    // Peak detection, fewer than 128 samples or a sample period below 1 leave fft_valid false and
    // the FFT texts at "...".
    const bool blocked = info.Peak_Det != 0 || info.Smpl_Count < 128;
    if (!blocked && info.Smpl_Period >= 1) {
        auto a = std::make_unique<FFT_Analyser>();
        a->Analyse(fft.size_index, fft.window, fft.scale, info, f.Smpl_Buf_A.data());
        if (a->Valid) {
            r.fft_valid = true;
            r.fft_peak_db = a->Peak_dB;
            // Example: a Smpl_Period of 100 gives a factor of 1e8 / 200 = 500000 applied to
            // Peak_Rel.
            r.fft_peak_hz = a->Peak_Rel * (1e8 / (2.0 * info.Smpl_Period));
        }
    }
    // Both dBm scales share one unit text; only dBV has its own.
    const char* unit = (fft.scale == Scale_dBV ? Unit_dBV : Unit_dBm)(ru);
    r.vp_text = std::string(Vp(ru)) + (r.fft_valid ? Format_Fixed(r.fft_peak_db, Readout_Decimals_Vp) + unit : "...");
    r.fp_text = Labelled(Fp(ru), r.fft_valid, r.fft_peak_hz, Kind_Frequency, Readout_Digits_Fp);

    r.trace = Measure_Trace(f);
    for (int i = 0; i < Measure_Item_Count; ++i) {
        const auto item = static_cast<Measure_Item>(i);
        // Every item of the table gets a text, valid or not, with the value text from
        // Measure_Value_Text.
        r.trace_text[i] = std::string(Measure_Item_Name(item)(ru)) + " = " + Measure_Value_Text(item, r.trace[item]);
    }
    return r;
}

Generator_Reading Read_Generator(const Scope_Settings& s, const Device_Params& p) {
    Generator_Reading g;
    // As the generator's labels: the tenth-hertz word, and the amplitude
    // bar's 8 mV steps down from 511.
    g.frequency_valid = !s.Sweep() && !s.Pulse() && (s.Mod() || s.Gen_Range != Gen_10uS_Noise);
    // Example: a Gen_Freq of 10000 reads as 1000 Hz.
    g.frequency_hz = static_cast<double>(p.Gen_Freq) * 0.1;
    // Example: Ampl 386 gives (511 - 386) × 8000 µV = 1.0 V, and Ampl 511 gives 0 V.
    g.amplitude_v = (511.0 - s.Ampl) * 2 * 4000 * 1e-6;
    return g;
}

std::string Readings_Json(const Frame_Readings& r, const Frame_Info& f, const Scope_Settings& s, const Device_Params& p,
                          const std::string& source) {
    // opt turns a reading that the screen shows as "..." into null, while the key stays in the
    // object.
    const auto opt = [](bool valid, double v) { return valid ? std::optional<double>(v) : std::nullopt; };
    Json_Object j;
    j.String("source", source);
    j.Integer("frame_no", f.Frame_No);
    // Measurements hold microvolts, and the JSON wants volts.
    j.Number("vpp_V", opt(r.m.Vpp_Valid, r.m.Vpp_uV * 1e-6));
    j.Number("vdc_V", opt(r.m.Vdc_Valid, r.m.Vdc_uV * 1e-6));
    j.Number("fin_Hz", opt(r.m.Fin_Valid, r.m.Fin_Hz));
    j.Integer("fm_input", r.m.FM_Input);
    j.Number("fsmpl_Hz", opt(r.m.Fsmpl_Valid, r.m.Fsmpl_Hz));
    j.Integer("samples", f.Smpl_Count);
    j.Number("fft_peak_dB", opt(r.fft_valid, r.fft_peak_db));
    j.Number("fft_peak_Hz", opt(r.fft_valid, r.fft_peak_hz));
    j.String("fft_scale", FFT_Scale_Name(r.fft.scale));
    j.String("fft_window", FFT_Window_Name(r.fft.window));
    j.Integer("fft_points", r.fft_points);
    const Generator_Reading g = Read_Generator(s, p);
    j.Bool("generator_on", s.Gen_On);
    j.Number("generator_frequency_Hz", opt(g.frequency_valid, g.frequency_hz));
    // The amplitude is always a number, even when the generator is off.
    j.Number("generator_amplitude_V", g.amplitude_v);
    Json_Object trace;
    for (int i = 0; i < Measure_Item_Count; ++i) {
        const auto item = static_cast<Measure_Item>(i);
        trace.Number(Trace_Json_Key(item), opt(r.trace[item].Valid, r.trace[item].Value));
    }
    j.Raw("trace", trace.Text());
    return j.Text();
}

std::string Trace_Json_Key(Measure_Item item) {
    const char* unit = "";
    // Units other than these four leave the key without a suffix.
    switch (Item_Unit(item)) {
        case Measure_Unit::Volt: unit = "_V"; break;
        case Measure_Unit::Second: unit = "_s"; break;
        case Measure_Unit::Hertz: unit = "_Hz"; break;
        case Measure_Unit::Percent: unit = "_pct"; break;
    }
    return std::string(Item_Key(item)) + unit;
}

std::string Readings_Text(const Frame_Readings& r) {
    std::string out;
    // The order follows the screen: Vp-p, Vdc, Fin, Fsmpl, Vp, Fp.
    for (const std::string* t : {&r.vpp_text, &r.vdc_text, &r.fin_text, &r.fsmpl_text, &r.vp_text, &r.fp_text})
        out += *t + "\n";
    for (const std::string& t : r.trace_text) out += t + "\n";
    return out;
}

}  // namespace tovan
