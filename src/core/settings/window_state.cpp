/*
 * Reads and writes the window-state file, an INI text held by Ini_File. Rectangles and flags go in
 * "Window", marker coordinates in "Markers", the measurement table in "Measure" and frame counts
 * in "View". Reading checks each group on its own and leaves a missing or invalid group at its
 * default, so one bad value does not spoil the rest. Window_State_Text writes the same keys in a
 * form the reader accepts again. Window_State_Path chooses where the file lives, and
 * Write_Window_State writes it atomically.
 */
#include "settings/window_state.h"

#include <cstdlib>
#include <filesystem>

#include "common/utf8_path.h"
#include "settings/ini_file.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

constexpr const char* Window_Section = "Window";
constexpr const char* Markers_Section = "Markers";
constexpr const char* Measure_Section = "Measure";
constexpr const char* View_Section = "View";


// The key's integer when it holds one within [lo, hi].
std::optional<int32_t> Read_In(const Ini_File& ini, const char* section, const std::string& key, int32_t lo,
                               int32_t hi) {
    const std::optional<std::string> text = ini.Read_String(section, key);
    if (!text) return std::nullopt;
    const std::optional<int32_t> v = Parse_Ini_Integer(*text);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

// A power of two within [2, hi], or `extra`; anything else gives 0 (off).
int32_t Read_Choice(const Ini_File& ini, const char* key, int32_t hi, int32_t extra) {
    const std::optional<int32_t> v = Read_In(ini, View_Section, key, -1, hi);
    if (!v) return 0;
    // Example: 64 passes because 64 & 63 is 0, while 48 or 1 gives 0. The `extra` value lets
    // persistence keep -1 (infinite). Averaging passes 0, so a stored -1 reads as off.
    if (*v == extra || (*v >= 2 && (*v & (*v - 1)) == 0)) return *v;
    return 0;
}

std::optional<Window_Rect> Read_Rect(const Ini_File& ini, const std::string& prefix) {
    const auto x = Read_In(ini, Window_Section, prefix + "_X", -Window_Coord_Limit, Window_Coord_Limit);
    const auto y = Read_In(ini, Window_Section, prefix + "_Y", -Window_Coord_Limit, Window_Coord_Limit);
    const auto w = Read_In(ini, Window_Section, prefix + "_W", 1, Window_Size_Limit);
    const auto h = Read_In(ini, Window_Section, prefix + "_H", 1, Window_Size_Limit);
    // All four keys or none: a rectangle with one bad value is dropped whole.
    if (!x || !y || !w || !h) return std::nullopt;
    return Window_Rect{*x, *y, *w, *h};
}

void Write_Rect(Ini_File& ini, const std::string& prefix, const Window_Rect& r) {
    ini.Write_Integer(Window_Section, prefix + "_X", r.x);
    ini.Write_Integer(Window_Section, prefix + "_Y", r.y);
    ini.Write_Integer(Window_Section, prefix + "_W", r.w);
    ini.Write_Integer(Window_Section, prefix + "_H", r.h);
}

// The marker keys, as the settings file names them, with their ranges.
struct Marker_Key {
    const char* key;
    int32_t Marker_Positions::*field;
    int32_t hi;
};
// Both reading and writing walk this table through its pointers to members, so they use the same
// key names, ranges and fields.
constexpr Marker_Key Marker_Keys[] = {
    {"Marker_x", &Marker_Positions::marker_x, 500},   {"Marker_y", &Marker_Positions::marker_y, 256},
    {"Marker1_x", &Marker_Positions::marker1_x, 500}, {"Marker1_y", &Marker_Positions::marker1_y, 256},
    {"Marker2_x", &Marker_Positions::marker2_x, 500}, {"Marker2_y", &Marker_Positions::marker2_y, 256},
};

// The keys of "Items": comma-separated, none empty; nullopt when one is
// malformed or there are too many.
std::optional<std::vector<std::string>> Parse_Measure_Keys(const std::string& text) {
    std::vector<std::string> keys;
    // An empty "Items" gives an empty list, meaning a table with no measurements. A missing key
    // gives nullopt instead.
    if (text.empty()) return keys;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string key = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // A trailing or doubled comma yields an empty key and rejects the whole list. The count is
        // checked before the push, so one key past Measure_Key_Limit fails.
        if (key.empty() || key.size() > Measure_Key_Length || keys.size() >= Measure_Key_Limit) return std::nullopt;
        for (const char c : key)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return std::nullopt;
        keys.push_back(key);
        if (comma == std::string::npos) return keys;
        at = comma + 1;
    }
}

std::optional<Measure_Table_State> Read_Measure_Table(const Ini_File& ini) {
    const std::optional<std::string> items = ini.Read_String(Measure_Section, "Items");
    if (!items) return std::nullopt;
    std::optional<std::vector<std::string>> keys = Parse_Measure_Keys(*items);
    if (!keys) return std::nullopt;
    // The "Table" flag counts only alongside a valid "Items"; without one the whole table state is
    // absent.
    return Measure_Table_State{ini.Read_Bool(Measure_Section, "Table", false), std::move(*keys)};
}

}  // namespace

// Of and Put copy the same six fields in opposite directions, so a round trip through them leaves
// the markers unchanged.
Marker_Positions Marker_Positions::Of(const Scope_Settings& s) {
    return {s.Marker_x, s.Marker_y, s.Marker1_x, s.Marker1_y, s.Marker2_x, s.Marker2_y};
}

void Marker_Positions::Put(Scope_Settings& s) const {
    s.Marker_x = marker_x;
    s.Marker_y = marker_y;
    s.Marker1_x = marker1_x;
    s.Marker1_y = marker1_y;
    s.Marker2_x = marker2_x;
    s.Marker2_y = marker2_y;
}

Window_State Read_Window_State(const std::string& path) {
    Window_State st;
    Ini_File ini;
    // An empty path means no state folder was found. It gives the default state, as does a file
    // that cannot be loaded.
    if (path.empty() || !ini.Load_File(path)) return st;
    st.normal = Read_Rect(ini, "Normal");
    st.normal_maximized = ini.Read_Bool(Window_Section, "Normal_Maximized", false);
    st.compact = Read_Rect(ini, "Compact");
    st.compact_maximized = ini.Read_Bool(Window_Section, "Compact_Maximized", false);
    st.compact_view = ini.Read_Bool(Window_Section, "Compact_View", false);
    Marker_Positions m;
    // The six markers form one group: the first one missing or out of range leaves markers absent,
    // and none of the values read so far is used.
    bool all = true;
    for (const Marker_Key& k : Marker_Keys) {
        const std::optional<int32_t> v = Read_In(ini, Markers_Section, k.key, 0, k.hi);
        if (!v) {
            all = false;
            break;
        }
        m.*k.field = *v;
    }
    if (all) st.markers = m;
    st.measure_table = Read_Measure_Table(ini);
    st.average_frames = Read_Choice(ini, "Average_Frames", 256, 0);
    st.persist_frames = Read_Choice(ini, "Persist_Frames", 128, -1);
    return st;
}

std::string Window_State_Text(const Window_State& st) {
    Ini_File ini;
    ini.Write_Bool(Window_Section, "Compact_View", st.compact_view);
    if (st.normal) Write_Rect(ini, "Normal", *st.normal);
    ini.Write_Bool(Window_Section, "Normal_Maximized", st.normal_maximized);
    if (st.compact) Write_Rect(ini, "Compact", *st.compact);
    ini.Write_Bool(Window_Section, "Compact_Maximized", st.compact_maximized);
    if (st.markers)
        for (const Marker_Key& k : Marker_Keys) ini.Write_Integer(Markers_Section, k.key, (*st.markers).*k.field);
    if (st.measure_table) {
        ini.Write_Bool(Measure_Section, "Table", st.measure_table->shown);
        std::string items;
        // Items are joined with commas, the form Parse_Measure_Keys splits again.
        for (const std::string& k : st.measure_table->items) items += (items.empty() ? "" : ",") + k;
        ini.Write_String(Measure_Section, "Items", items);
    }
    ini.Write_Integer(View_Section, "Average_Frames", st.average_frames);
    ini.Write_Integer(View_Section, "Persist_Frames", st.persist_frames);
    return ini.Text();
}

File_Error Write_Window_State(const std::string& path, const Window_State& st, bool create_folder) {
    std::error_code ec;
    const fs::path folder = Fs_Path(path).parent_path();
    // A failure to create the folder is not reported on its own; only Write_File_Atomically's
    // result is returned.
    if (create_folder && !folder.empty()) fs::create_directories(folder, ec);
    return Write_File_Atomically(path, Window_State_Text(st));
}

std::string Window_State_Path(const std::string& ini_given, const std::string& name, const char* xdg_state_home,
                              const char* home) {
    if (!ini_given.empty()) return ini_given + ".state";
    fs::path state;
    // XDG_STATE_HOME counts only when set, non-empty and absolute; otherwise HOME under the same
    // test, with .local/state added. Example: with no XDG_STATE_HOME, HOME "/home/u" and name
    // "tovan1" give "/home/u/.local/state/tovan1/tovan1.state".
    if (xdg_state_home && *xdg_state_home && Fs_Path(xdg_state_home).is_absolute())
        state = Fs_Path(xdg_state_home);
    else if (home && *home && Fs_Path(home).is_absolute())
        state = Fs_Path(home) / ".local" / "state";
    // With neither variable usable the path is empty, which Read_Window_State answers with the
    // defaults.
    if (state.empty()) return {};
    return Path_Text(state / Fs_Path(name) / Fs_Path(name + ".state"));
}

std::string Window_State_Path(const std::string& ini_given, const std::string& name) {
#ifdef _WIN32
    const std::string local = Environment_Text("LOCALAPPDATA");
    // LOCALAPPDATA takes the place of XDG_STATE_HOME and no home fallback is passed. An empty or
    // relative value therefore gives an empty path.
    return Window_State_Path(ini_given, name, local.c_str(), nullptr);
#else
    return Window_State_Path(ini_given, name, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
#endif
}

}  // namespace tovan
