// The program's files under names in any script (and, on POSIX, in bytes
// that are no UTF-8): a file handed to the running instance is found
// readable, and the manual is found in a folder so named.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/handoff.h"
#include "app/manual.h"
#include "core/common/non_ascii_names.h"

namespace tovan {
namespace {

class App_Non_Ascii_Path : public ::testing::TestWithParam<test::Non_Ascii_Name> {};

TEST_P(App_Non_Ascii_Path, HandedOverFileIsFoundReadable) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("app_handoff");
    const std::string path = scratch.Text(name + ".tvd");
    { std::ofstream(Fs_Path(path), std::ios::binary) << "data"; }
    EXPECT_EQ(Handoff_File_Problem(path, false), "");
    EXPECT_NE(Handoff_File_Problem(scratch.Text(name + ".missing"), false), "");
}

TEST_P(App_Non_Ascii_Path, ManualIsFoundInANamedFolder) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("app_manual");
    const std::string exe_dir = scratch.Text(name);
    std::filesystem::create_directories(Fs_Path(exe_dir + "/doc"));
    const std::string file = exe_dir + "/doc/" + Manual_File_Name(true);
    { std::ofstream(Fs_Path(file), std::ios::binary) << "<html></html>"; }
    const Manual_Lookup found = Find_Manual(exe_dir, {}, true);
    EXPECT_EQ(test::Non_Ascii_Normal(found.path), test::Non_Ascii_Normal(file));
}

INSTANTIATE_TEST_SUITE_P(NonAsciiPaths, App_Non_Ascii_Path, ::testing::ValuesIn(test::Non_Ascii_Names()),
                         test::Non_Ascii_Case_Label);

}  // namespace
}  // namespace tovan
