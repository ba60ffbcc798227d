#pragma once
// The frame record field by field, and the data file's companion settings
// file as it is written, for the command line's "info".
#include <string>

#include "model/frame.h"
#include "settings/ini_file.h"

namespace tovan {

// The names of Frame_Info's 24 fields, in the order of the record.
extern const char* const Frame_Field_Names[Frame_Info::Field_Count];

struct Companion_Settings {
    std::string path;     // the ".tvs" beside the data file
    bool present = false;  // there and read
    Ini_File ini;
};
// The companion settings file of a data file, read as the window reads it
// (a regular file of at most 1 MB); not present when it cannot be read.
Companion_Settings Read_Companion(const std::string& data_path);

// "Name = value" lines, then the companion's sections and keys.
std::string Frame_Report_Text(const Frame_Data& frame, const Companion_Settings& companion, bool lang_russian);
// One JSON object: "file", "record" (the fields by name), "settings_file"
// (null when none) and "settings" (section -> key -> value as text).
std::string Frame_Report_Json(const Frame_Data& frame, const std::string& file, const Companion_Settings& companion);

// Text safe to print on a terminal: control characters become '?'.
std::string Printable_Text(const std::string& s);

}  // namespace tovan
