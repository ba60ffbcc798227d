// Every way of the settings library to a file takes its path as UTF-8
// text: files and folders named in any script (and, on POSIX, in bytes that
// are no UTF-8) are written, replaced and read back under that very name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/non_ascii_names.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "settings/window_state.h"

namespace tovan {
namespace {

// Each parameter supplies one name, whose text serves below as a file name, a folder name or both.
class Settings_Non_Ascii_Path : public ::testing::TestWithParam<test::Non_Ascii_Name> {};

TEST_P(Settings_Non_Ascii_Path, AtomicWriteCreatesAndReplacesTheNamedFile) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("settings_atomic");
    const std::string path = scratch.Text(name + ".ini");
    // The first pass creates the file and the second overwrites it; each pass reads the file back
    // and lists the folder, so a leftover temporary or a differently spelled name fails the test.
    for (const char* value : {"first", "second"}) {  // the second replaces an existing file
        ASSERT_FALSE(Write_File_Atomically(path, std::string("[S]\nKey=") + value + "\n")) << value;
        Ini_File ini;
        // Starts as a failure value, so the check below proves that Load_File itself set None.
        Ini_Load_Failure why = Ini_Load_Failure::Read_Error;
        ASSERT_TRUE(ini.Load_File(path, &why));
        EXPECT_EQ(why, Ini_Load_Failure::None);
        EXPECT_EQ(ini.Read_String("S", "Key").value_or(""), value);
        // Under that name alone: no temporary left, no name of other letters.
        EXPECT_EQ(scratch.Listed(), std::vector<std::string>{name + ".ini"});
    }
    Ini_File missing;
    // Starts as None, so Missing can only come from Load_File; the ".other" name was never
    // written.
    Ini_Load_Failure why = Ini_Load_Failure::None;
    EXPECT_FALSE(missing.Load_File(scratch.Text(name + ".other"), &why));
    EXPECT_EQ(why, Ini_Load_Failure::Missing);
}

TEST_P(Settings_Non_Ascii_Path, SettingsFileRoundTripsInANamedFolder) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("settings_file");
    // The folder carries the name too, so both the directory and the file inside it are non-ASCII.
    ASSERT_TRUE(std::filesystem::create_directory(Fs_Path(scratch.Text(name))));
    const std::string path = scratch.Text(name + "/" + name + ".tvs");
    Scope_Settings written;
    // Marker_x is carried only by the not-full file and Grid by every file; both are moved off
    // their defaults so the read-back proves they came from the file.
    written.Marker_x = 123;
    written.Grid = !written.Grid;
    ASSERT_FALSE(Write_Settings(path, false, written, System_Info{}));
    Scope_Settings read;
    EXPECT_EQ(Read_Settings(path, false, read), Ini_Load_Failure::None);
    EXPECT_EQ(read.Marker_x, 123);
    EXPECT_EQ(read.Grid, written.Grid);
    EXPECT_EQ(scratch.Listed(name), std::vector<std::string>{name + ".tvs"});
}

TEST_P(Settings_Non_Ascii_Path, WindowStateMakesItsNamedFolder) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("settings_state");
    const std::string path = Window_State_Path({}, name, scratch.Text().c_str(), nullptr);
    // Both sides pass through Non_Ascii_Normal before comparing; the expected file is
    // name/name.state under the scratch folder.
    EXPECT_EQ(test::Non_Ascii_Normal(path), test::Non_Ascii_Normal(scratch.Text(name + "/" + name + ".state")));
    Window_State st;
    st.normal = Window_Rect{10, 20, 800, 600};
    st.compact_view = true;
    // The test never creates the named folder, so this write must make it.
    ASSERT_FALSE(Write_Window_State(path, st, true));
    EXPECT_EQ(Read_Window_State(path), st);
    EXPECT_EQ(scratch.Listed(name), std::vector<std::string>{name + ".state"});
}

TEST_P(Settings_Non_Ascii_Path, ProgramsOwnFileIsBesideANamedExecutable) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("settings_main");
    ASSERT_TRUE(std::filesystem::create_directory(Fs_Path(scratch.Text(name))));
    // Only the folder is created, not the executable; the expected ini path keeps the folder and
    // ends in ".ini" instead of ".exe".
    const std::string ini = Main_Ini_Path(scratch.Text(name + "/" + name + ".exe"));
    EXPECT_EQ(test::Non_Ascii_Normal(ini), test::Non_Ascii_Normal(scratch.Text(name + "/" + name + ".ini")));
}

// Non_Ascii_Case_Label gives each instance its name.
INSTANTIATE_TEST_SUITE_P(NonAsciiPaths, Settings_Non_Ascii_Path, ::testing::ValuesIn(test::Non_Ascii_Names()),
                         test::Non_Ascii_Case_Label);

}  // namespace
}  // namespace tovan
