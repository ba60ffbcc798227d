#pragma once
// What the screen's measurement rows show of a frame, as numbers in SI
// units and as the screen's own texts: Vp-p, Vdc, the frequency-meter
// reading, the sampling rate, and the FFT peak (Vp, Fp) of the spectrum
// the FFT view would draw (none where the screen shows "...": peak-detect
// frames, fewer than 128 samples).
#include <optional>
#include <string>
#include <string_view>

#include "display/fft.h"
#include "measure/measurements.h"
#include "measure/trace_measure.h"
#include "model/device_params.h"
#include "model/frame.h"
#include "settings/scope_settings.h"

namespace tovan {

struct FFT_Choice {
    int size_index = 2;  // FFT_Points: 1024 << index (1..3), else 1024
    int window = Win_Flat_Top;
    int scale = Scale_dBV;
    static FFT_Choice Of(const Scope_Settings& s) { return {s.FFT_Size, s.FFT_Win, s.FFT_Scale}; }
};

// Command-line names: sizes 1024..8192, windows "rect", "hann", "flattop",
// scales "dBV", "dBm" (600 ohm), "dBm50".
std::optional<int> FFT_Size_Index_Of(int points);
std::optional<int> FFT_Window_Of(std::string_view name);
std::optional<int> FFT_Scale_Of(std::string_view name);
const char* FFT_Window_Name(int window);
const char* FFT_Scale_Name(int scale);

struct Frame_Readings {
    Measurements m;
    // The FFT peak: level in the scale's unit (dBV or dBm) and frequency.
    bool fft_valid = false;
    double fft_peak_db = 0;
    double fft_peak_hz = 0;
    int fft_points = 0;
    FFT_Choice fft;
    // The screen's texts, each with its label ("Vp-p = 1.23 V"; "..." as the
    // value where there is none).
    std::string vpp_text, vdc_text, fin_text, fsmpl_text, vp_text, fp_text;
    // The trace measurements of the measurement table (every item), and
    // their texts as the table shows them ("Name = value", "..." where the
    // trace cannot give one).
    Trace_Measurements trace;
    std::string trace_text[Measure_Item_Count];
};

// Every reading of a frame is made here, the numbers and the texts
// together; a new measurement goes here and into the two outputs below.
Frame_Readings Read_Frame(const Frame_Data& frame, const FFT_Choice& fft, bool lang_russian);

// The generator as its panel shows it: the frequency (none for a sweep,
// pulses or noise) and the amplitude.
struct Generator_Reading {
    bool frequency_valid = false;
    double frequency_hz = 0;
    double amplitude_v = 0;
};
Generator_Reading Read_Generator(const Scope_Settings& s, const Device_Params& p);

// The readings as one JSON object, numbers in SI units (null where the
// screen shows "..."), keys as docs/COMMAND_LINE.md lists them; `source`
// names the data file or "live". The trace measurements are the object
// under "trace", each key the item's key with its unit ("rms_V",
// "rise_time_s", "frequency_Hz", "duty_pct").
std::string Readings_Json(const Frame_Readings& r, const Frame_Info& frame, const Scope_Settings& s,
                          const Device_Params& p, const std::string& source);
// The JSON key of a trace measurement: its key and unit.
std::string Trace_Json_Key(Measure_Item item);
// The screen's texts, one a line, then the trace measurements'.
std::string Readings_Text(const Frame_Readings& r);

}  // namespace tovan
