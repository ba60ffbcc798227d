// The window's state file: what it keeps and reads back, what it makes of
// a corrupt or hostile file (the defaults, or the parts that are sound;
// never a hang or a crash), and where it lives.
#include "settings/window_state.h"

#include <gtest/gtest.h>

#include "settings/ini_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__linux__)
#include <sys/stat.h>
#endif

namespace tovan {
namespace {

namespace fs = std::filesystem;

// State_Dir gives each test its own folder under the system temp directory and removes it, with
// everything in it, when the test ends. The name joins the steady clock's tick count with a
// process-wide counter, so two State_Dirs made in the same tick still get different paths.
struct State_Dir {
    fs::path path;
    State_Dir() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("tovan1_window_state_test_" +
                std::to_string(static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count())) +
                "_" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~State_Dir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test run.
        fs::remove_all(path, ec);
    }
    // Only builds the path and creates nothing, so tests can name files that are not there.
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the returned path is read. Binary mode keeps the bytes as given, with no
        // newline translation.
        std::ofstream(path / name, std::ios::binary) << text;
        return File(name);
    }
};

// Returns the file's bytes exactly. A missing file yields an empty string, because the failed
// stream gives an empty iterator range.
std::string State_Read_All(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A state with every group filled, including a negative X and an infinite persistence, so a round
// trip shows that none of them is lost or clamped.
Window_State Full_State() {
    Window_State s;
    s.normal = Window_Rect{-1200, 35, 1500, 900};
    s.normal_maximized = true;
    s.compact = Window_Rect{40, 60, 600, 380};
    s.compact_maximized = false;
    s.compact_view = true;
    // 500 is the largest marker X the reader takes; see MarkersSound and MarkerOutOfThePlot below.
    s.markers = Marker_Positions{0, 256, 500, 0, 123, 45};
    s.measure_table = Measure_Table_State{true, {"rms_ac", "vpp", "rise_time"}};
    s.average_frames = 256;
    // -1 is the persistence value the reader accepts as infinite; see ViewInfinite.
    s.persist_frames = -1;
    return s;
}

TEST(Window_State_File, KeepsWhatItIsGiven) {
    State_Dir d;
    Window_State only_normal;
    only_normal.normal = Window_Rect{10, 20, 735, 524};
    Window_State only_markers;
    only_markers.markers = Marker_Positions{};
    Window_State table_hidden_empty;  // no measurement chosen is a choice too
    table_hidden_empty.measure_table = Measure_Table_State{false, {}};
    // Each state overwrites the same file, so each read also shows that nothing of the previous
    // write survives. On a mismatch, the file's text is printed.
    for (const Window_State& s : {Window_State{}, Full_State(), only_normal, only_markers, table_hidden_empty}) {
        const std::string path = d.File("tovan1.ini.state");
        // Write_Window_State returns false on success and true on failure, as the later tests
        // show.
        ASSERT_FALSE(Write_Window_State(path, s, false));
        EXPECT_EQ(Read_Window_State(path), s) << State_Read_All(path);
    }
}

TEST(Window_State_File, NothingThereGivesTheDefaults) {
    State_Dir d;
    EXPECT_EQ(Read_Window_State(d.File("none.state")), Window_State{});
    // An empty path is treated like a missing file.
    EXPECT_EQ(Read_Window_State(""), Window_State{});
}

// A file of hand edits, damage or hostility: each group of values is
// taken only when all of it is sound; the rest keeps its defaults.
struct Hostile_State_Case {
    // Used both as the test's name suffix and by PrintTo, so it must be letters, digits and
    // underscores only.
    const char* name;
    std::string text;
    Window_State expected;
};
// Found by gtest through argument-dependent lookup. It prints the case's name instead of its raw
// text, which for Binary holds NUL and high bytes.
void PrintTo(const Hostile_State_Case& c, std::ostream* os) { *os << c.name; }

Window_State With_Normal(Window_Rect r) {
    Window_State s;
    s.normal = r;
    return s;
}

// A complete [Markers] group in which only Marker_x varies; the other five values are 1 to 5.
std::string Markers_Text(const char* marker_x) {
    return std::string("[Markers]\nMarker_x=") + marker_x +
           "\nMarker_y=1\nMarker1_x=2\nMarker1_y=3\nMarker2_x=4\nMarker2_y=5\n";
}

Window_State With_Measure_Table(bool shown, std::vector<std::string> items) {
    Window_State s;
    s.measure_table = Measure_Table_State{shown, std::move(items)};
    return s;
}

// A sound [Window] group. Put in front of a broken group, it shows that the sound group is still
// taken on its own.
const std::string Good_Normal = "[Window]\nNormal_X=10\nNormal_Y=20\nNormal_W=800\nNormal_H=600\n";

class Hostile_State : public ::testing::TestWithParam<Hostile_State_Case> {};

TEST_P(Hostile_State, TakesOnlyWhatIsSound) {
    State_Dir d;
    // The text is written unchanged, so damaged bytes reach the reader as they are.
    const std::string path = d.Write("w.state", GetParam().text);
    EXPECT_EQ(Read_Window_State(path), GetParam().expected);
}

// From the expectations: section and key names ignore case and values are trimmed. 0x10 and $20
// are hex, giving 16 and 32. The limits are W 100001 and X 1000001, both refused. 4294967306 is
// 2^32+10; it must be refused, not wrapped to 10. A file over Max_Ini_File_Size loses even its
// sound group.
INSTANTIATE_TEST_SUITE_P(
    Files, Hostile_State,
    ::testing::Values(
        Hostile_State_Case{"Empty", "", {}},
        Hostile_State_Case{"Binary", std::string("\0\xff\xfe[\x01]=\n\n\r\x80", 11), {}},
        Hostile_State_Case{"NoSection", "Normal_X=1\nNormal_Y=1\nNormal_W=800\nNormal_H=600\n", {}},
        Hostile_State_Case{"Sound", Good_Normal, With_Normal({10, 20, 800, 600})},
        Hostile_State_Case{"HexAndSpaces", "[window]\n normal_x = 0x10 \nNORMAL_Y=$20\nNormal_W=800\nNormal_H=600\n",
                           With_Normal({16, 32, 800, 600})},
        Hostile_State_Case{"NotANumber", "[Window]\nNormal_X=ten\nNormal_Y=20\nNormal_W=800\nNormal_H=600\n", {}},
        Hostile_State_Case{"KeyMissing", "[Window]\nNormal_X=10\nNormal_Y=20\nNormal_W=800\n", {}},
        Hostile_State_Case{"ZeroWidth", "[Window]\nNormal_X=10\nNormal_Y=20\nNormal_W=0\nNormal_H=600\n", {}},
        Hostile_State_Case{"NegativeHeight", "[Window]\nNormal_X=10\nNormal_Y=20\nNormal_W=800\nNormal_H=-600\n", {}},
        Hostile_State_Case{"HugeWidth", "[Window]\nNormal_X=10\nNormal_Y=20\nNormal_W=100001\nNormal_H=600\n", {}},
        Hostile_State_Case{"FarAway", "[Window]\nNormal_X=1000001\nNormal_Y=20\nNormal_W=800\nNormal_H=600\n", {}},
        Hostile_State_Case{"Beyond32Bits", "[Window]\nNormal_X=4294967306\nNormal_Y=20\nNormal_W=800\nNormal_H=600\n",
                           {}},
        Hostile_State_Case{"MarkerOutOfThePlot", Good_Normal + Markers_Text("501"), With_Normal({10, 20, 800, 600})},
        Hostile_State_Case{"MarkerNegative", Markers_Text("-1"), {}},
        Hostile_State_Case{"ViewSound", "[View]\nAverage_Frames=16\nPersist_Frames=128\n",
                           [] {
                               // 16 and 128 are menu choices, so both are kept.
                               Window_State s;
                               s.average_frames = 16;
                               s.persist_frames = 128;
                               return s;
                           }()},
        Hostile_State_Case{"ViewInfinite", "[View]\nAverage_Frames=2\nPersist_Frames=-1\n",
                           [] {
                               // -1 persistence comes back as -1, the value Full_State writes.
                               Window_State s;
                               s.average_frames = 2;
                               s.persist_frames = -1;
                               return s;
                           }()},
        // Off for anything but a choice of the menus.
        Hostile_State_Case{"ViewNotAChoice", "[View]\nAverage_Frames=12\nPersist_Frames=3\n", {}},
        Hostile_State_Case{"ViewOutOfRange", "[View]\nAverage_Frames=512\nPersist_Frames=256\n", {}},
        Hostile_State_Case{"ViewNegative", "[View]\nAverage_Frames=-1\nPersist_Frames=-2\n", {}},
        Hostile_State_Case{"ViewOne", "[View]\nAverage_Frames=1\nPersist_Frames=1\n", {}},
        Hostile_State_Case{"MarkersSound", Markers_Text("500"),
                           [] {
                               // With Marker_x at the limit of 500, all six values are taken in
                               // order.
                               Window_State s;
                               s.markers = Marker_Positions{500, 1, 2, 3, 4, 5};
                               return s;
                           }()},
        Hostile_State_Case{"FlagsAlone", "[Window]\nCompact_View=7\nNormal_Maximized=x\nCompact_Maximized=1\n",
                           [] {
                               // The flags stand alone rather than as a group. 7 reads as true,
                               // "x" leaves Normal_Maximized at its default, and 1 sets
                               // compact_maximized.
                               Window_State s;
                               s.compact_view = true;
                               s.compact_maximized = true;
                               return s;
                           }()},
        Hostile_State_Case{"MeasureSound", "[Measure]\nTable=1\nItems=vpp,freq9_x\n",
                           With_Measure_Table(true, {"vpp", "freq9_x"})},
        Hostile_State_Case{"MeasureUnknownKeyKept", "[Measure]\nItems=vpp,from_a_newer_version\n",
                           With_Measure_Table(false, {"vpp", "from_a_newer_version"})},
        Hostile_State_Case{"MeasureNoItemsKey", "[Measure]\nTable=1\n", {}},
        Hostile_State_Case{"MeasureEmptyKey", "[Measure]\nTable=1\nItems=vpp,,rms\n", {}},
        Hostile_State_Case{"MeasureTrailingComma", "[Measure]\nTable=1\nItems=vpp,\n", {}},
        Hostile_State_Case{"MeasureOddCharacters", "[Measure]\nTable=1\nItems=vpp,RMS;x\n", {}},
        Hostile_State_Case{"MeasureKeyTooLong", "[Measure]\nTable=1\nItems=" + std::string(33, 'a') + "\n", {}},
        Hostile_State_Case{"MeasureTooManyKeys",
                           [] {
                               // "a" plus 64 times ",a" makes 65 keys, which the reader refuses as
                               // a whole.
                               std::string t = "[Measure]\nTable=1\nItems=a";
                               for (int i = 0; i < 64; ++i) t += ",a";
                               return t + "\n";
                           }(),
                           {}},
        Hostile_State_Case{"OverTheSizeLimit", Good_Normal + std::string(Max_Ini_File_Size, ';'), {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Only a regular file is read: a folder, a device or a FIFO in its place
// gives the defaults at once (nothing is opened for a blocking read).
TEST(Window_State_File, OnlyARegularFileIsRead) {
    State_Dir d;
    // A folder where the file should be gives the defaults.
    fs::create_directory(d.path / "folder.state");
    EXPECT_EQ(Read_Window_State(d.File("folder.state")), Window_State{});
#if defined(__linux__)
    // A character device that never ends; reading it would never finish, so the reader must reject
    // it by its kind before reading.
    EXPECT_EQ(Read_Window_State("/dev/zero"), Window_State{});
    // Opening a FIFO with no writer for reading would block, so this test would hang if the reader
    // opened it.
    ASSERT_EQ(::mkfifo(d.File("fifo.state").c_str(), 0600), 0);
    EXPECT_EQ(Read_Window_State(d.File("fifo.state")), Window_State{});
    // A link to a sound file is followed.
    const std::string good = d.Write("good.state", Good_Normal);
    // The check of the file's kind follows the link and sees the regular file behind it.
    fs::create_symlink(good, d.path / "link.state");
    EXPECT_EQ(Read_Window_State(d.File("link.state")), With_Normal({10, 20, 800, 600}));
#endif
}

TEST(Window_State_File, WritesOnlyWhereAFileMayGo) {
    State_Dir d;
    // The user's state folder is made when missing; beside a settings file
    // the folder is never made.
    EXPECT_FALSE(Write_Window_State(d.File("xdg/tovan1/tovan1.state"), Full_State(), true));
    EXPECT_EQ(Read_Window_State(d.File("xdg/tovan1/tovan1.state")), Full_State());
    // With false, a missing parent folder makes the write fail (true), and the folder is not
    // created.
    EXPECT_TRUE(Write_Window_State(d.File("gone/tovan1.ini.state"), Full_State(), false));
    EXPECT_FALSE(fs::exists(d.path / "gone"));
    // A folder in its place stays a folder.
    fs::create_directory(d.path / "dir.state");
    // The write fails rather than removing the folder.
    EXPECT_TRUE(Write_Window_State(d.File("dir.state"), Full_State(), false));
    EXPECT_TRUE(fs::is_directory(d.path / "dir.state"));
    // An old file is replaced whole.
    const std::string old = d.Write("old.state", Good_Normal + std::string(5000, ';'));
    EXPECT_FALSE(Write_Window_State(old, Window_State{}, false));
    EXPECT_EQ(State_Read_All(old), Window_State_Text(Window_State{}));
}

// A null xdg_state_home or home stands for an unset variable, an empty string for a set but empty
// one.
struct State_Path_Case {
    const char* name;
    const char* ini;
    const char* xdg_state_home;
    const char* home;
    const char* expected;
};
void PrintTo(const State_Path_Case& c, std::ostream* os) { *os << c.name; }

class State_Path : public ::testing::TestWithParam<State_Path_Case> {};

TEST_P(State_Path, BesideTheGivenSettingsFileElseInTheStateFolder) {
    const State_Path_Case& c = GetParam();
    // The expectation goes through fs::path so separators take the platform's form.
    EXPECT_EQ(Window_State_Path(c.ini, "tovan1", c.xdg_state_home, c.home), fs::path(c.expected).string());
}

// A given settings file puts ".state" beside it, even when relative. Otherwise an absolute XDG
// state home is used, with the name "tovan1" as folder and file. An empty or relative one falls
// back to HOME/.local/state. No home, or a relative one, gives an empty path.
INSTANTIATE_TEST_SUITE_P(
    Places, State_Path,
    ::testing::Values(
        State_Path_Case{"GivenSettingsFile", "/lab/scope.ini", "/x/state", "/home/u", "/lab/scope.ini.state"},
        State_Path_Case{"RelativeSettingsFile", "scope.ini", nullptr, nullptr, "scope.ini.state"},
        State_Path_Case{"XdgStateHome", "", "/x/state", "/home/u", "/x/state/tovan1/tovan1.state"},
        State_Path_Case{"DefaultStateHome", "", nullptr, "/home/u", "/home/u/.local/state/tovan1/tovan1.state"},
        State_Path_Case{"EmptyXdgStateHome", "", "", "/home/u", "/home/u/.local/state/tovan1/tovan1.state"},
        State_Path_Case{"RelativeXdgStateHomeIgnored", "", "state", "/home/u",
                        "/home/u/.local/state/tovan1/tovan1.state"},
        State_Path_Case{"NoHome", "", nullptr, nullptr, ""},
        State_Path_Case{"RelativeHome", "", nullptr, "home", ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace tovan
