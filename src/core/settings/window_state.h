#pragma once
// Where the user left the window and the markers, kept from one run to the
// next in a small file of its own, never in the settings file (whose keys
// and contents stay as they are): the window's size, place and maximised
// state in the normal and in the compact view, whether the compact view
// was on, the marker positions, whether the measurement table was
// shown with which measurements, and the averaging and persistence of
// the live trace (View menu).
//
// The file is an INI text read with the settings file's care (a regular
// file of bounded size only; anything else, and any value out of its
// range, gives the defaults) and written atomically.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/file_error.h"
#include "settings/scope_settings.h"

namespace tovan {

struct Window_Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;  // the client area, in screen pixels
    bool operator==(const Window_Rect&) const = default;
};

// The six marker coordinates of the settings record, in marker units.
struct Marker_Positions {
    int32_t marker_x = 25, marker_y = 240;
    int32_t marker1_x = 25, marker1_y = 240;
    int32_t marker2_x = 475, marker2_y = 16;
    bool operator==(const Marker_Positions&) const = default;

    static Marker_Positions Of(const Scope_Settings& s);
    void Put(Scope_Settings& s) const;
};

// The measurement table: shown or not, and its measurements by their
// stable keys ("vpp", "rms_ac", ...) in the order chosen; the window maps
// the keys to measurements and passes over one it does not know.
struct Measure_Table_State {
    bool shown = false;
    std::vector<std::string> items;
    bool operator==(const Measure_Table_State&) const = default;
};

struct Window_State {
    std::optional<Window_Rect> normal;   // outside the compact view, as last seen not maximised
    bool normal_maximized = false;
    std::optional<Window_Rect> compact;  // the compact view, likewise
    bool compact_maximized = false;
    bool compact_view = false;           // the compact view was on
    std::optional<Marker_Positions> markers;
    std::optional<Measure_Table_State> measure_table;  // absent: as never set
    // Frames averaged: 0 off, else a power of two from 2 to 256.
    int32_t average_frames = 0;
    // Traces kept: 0 off, -1 infinite, else a power of two from 2 to 128.
    int32_t persist_frames = 0;
    bool operator==(const Window_State&) const = default;
};

// Limits of what is taken from the file: a rectangle anywhere within
// +-Window_Coord_Limit pixels, at most Window_Size_Limit wide and high;
// marker coordinates within the plot (0..500 across, 0..256 up); at most
// Measure_Key_Limit measurement keys, each of lower-case letters, digits
// and '_' and at most Measure_Key_Length long.
inline constexpr int32_t Window_Coord_Limit = 1'000'000;
inline constexpr int32_t Window_Size_Limit = 100'000;
inline constexpr size_t Measure_Key_Limit = 64;
inline constexpr size_t Measure_Key_Length = 32;

// Reads the file; a missing, unreadable, oversized or malformed file, or a
// group of values with one out of range, leaves that part at its default
// (absent, or off). Never fails.
Window_State Read_Window_State(const std::string& path);
// The file's text for the state.
std::string Window_State_Text(const Window_State& state);
// Writes the file atomically; the error, none on success. With
// `create_folder` (the user's state folder) a missing folder is made;
// beside a settings file, never.
File_Error Write_Window_State(const std::string& path, const Window_State& state, bool create_folder);

// Where the file lives. With a settings file named by --ini, beside it:
// "<settings file>.state", so that each settings file keeps its own window
// (and a test's temporary settings file its own state). Otherwise in the
// user's state folder: "$XDG_STATE_HOME/<name>/<name>.state", where
// XDG_STATE_HOME defaults to "$HOME/.local/state" (a relative value is
// ignored, as the XDG rules ask); on Windows "%LOCALAPPDATA%\<name>\".
// Empty when there is no such folder (no home). Null arguments stand for
// unset variables; `name` is the program's name ("tovan1").
std::string Window_State_Path(const std::string& ini_given, const std::string& name, const char* xdg_state_home,
                              const char* home);
// The same with this process's environment.
std::string Window_State_Path(const std::string& ini_given, const std::string& name);

}  // namespace tovan
