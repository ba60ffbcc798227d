/*
 * Turns a frame's record and its companion .tvs settings into a report. Read_Companion loads the
 * settings file beside a data file. Frame_Report_Text prints name = value lines and the settings
 * filtered by Printable_Text, while Frame_Report_Json nests the same content as objects built with
 * Json_Object.
 */
#include "batch/frame_report.h"

#include <filesystem>

#include "batch/json_writer.h"
#include "i18n/cli_texts.h"

namespace tovan {

// Index i names f.Info.data()[i], so this order must follow the record's field layout.
const char* const Frame_Field_Names[Frame_Info::Field_Count] = {
    "Smpl_Period", "Frame_uV_Div",   "Frame_Zero",  "Frame_Count",      "Trig_Index",     "Smpl_Count",
    "Ring_Pos",    "Ring_Flag",      "Peak_Det",    "Ext_Trace",        "Trig_Frac",      "Ext_Trig_Frac",
    "Frame_Sweep_Span", "Frame_Gen_Freq", "Frame_FM_Input", "FM_Count", "FM_Gate",        "Frame_PPM",
    "Vpp_Code",    "Sum_Code",       "Sum_N",       "Frame_Trig_Code",  "Trig_Mark",      "Frame_No"};

std::string Printable_Text(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 text passes unchanged.
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

Companion_Settings Read_Companion(const std::string& data_path) {
    Companion_Settings c;
    c.path = std::filesystem::path(data_path).replace_extension(".tvs").string();
    // A data path already ending in .tvs would be its own companion, so it is reported as absent.
    if (c.path == data_path) return c;
    c.present = c.ini.Load_File(c.path);
    return c;
}

std::string Frame_Report_Text(const Frame_Data& f, const Companion_Settings& companion, bool ru) {
    std::string out;
    for (int i = 0; i < Frame_Info::Field_Count; ++i)
        out += std::string(Frame_Field_Names[i]) + " = " + std::to_string(f.Info.data()[i]) + "\n";
    if (!companion.present) return out;
    // The path and the settings come from a file, so they are filtered before they reach the
    // terminal.
    out += "\n" + std::string(Txt_Cli_Companion(ru)) + Printable_Text(companion.path) + "\n";
    for (const std::string& section : companion.ini.Section_Names()) {
        out += "[" + Printable_Text(section) + "]\n";
        for (const auto& [key, value] : companion.ini.Entries(section))
            out += Printable_Text(key) + "=" + Printable_Text(value) + "\n";
    }
    return out;
}

std::string Frame_Report_Json(const Frame_Data& f, const std::string& file, const Companion_Settings& companion) {
    Json_Object record;
    for (int i = 0; i < Frame_Info::Field_Count; ++i) record.Integer(Frame_Field_Names[i], f.Info.data()[i]);
    Json_Object j;
    j.String("file", file);
    j.Raw("record", record.Text());
    if (companion.present) {
        Json_Object settings;
        for (const std::string& section : companion.ini.Section_Names()) {
            Json_Object keys;
            for (const auto& [key, value] : companion.ini.Entries(section)) keys.String(key, value);
            settings.Raw(section, keys.Text());
        }
        j.String("settings_file", companion.path);
        j.Raw("settings", settings.Text());
    } else {
        // The keys stay present as null, so readers see the same shape whether or not a settings
        // file exists.
        j.Null("settings_file");
        j.Null("settings");
    }
    return j.Text();
}

}  // namespace tovan
