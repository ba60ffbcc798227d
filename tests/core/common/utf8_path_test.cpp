// Paths as UTF-8 text and the system's paths: a name goes to the system
// and comes back unchanged, and the file made under it is listed under it.
#include "common/utf8_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/install_paths.h"
#include "core/common/non_ascii_names.h"

namespace tovan {
namespace {

class Utf8_Path_Names : public ::testing::TestWithParam<test::Non_Ascii_Name> {};

TEST_P(Utf8_Path_Names, TextGoesToTheSystemAndBackUnchanged) {
    const std::string& name = GetParam().text;
    EXPECT_EQ(Path_Text(Fs_Path(name)), name);
    const std::string nested = "/top/" + name + "/" + name + ".tvd";
    EXPECT_EQ(Path_Text(Fs_Path(nested).filename()), name + ".tvd");
    EXPECT_EQ(Path_Text(Fs_Path(nested).parent_path().filename()), name);
}

TEST_P(Utf8_Path_Names, FileMadeUnderTheNameIsListedAndReadUnderIt) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("utf8_path");
    std::filesystem::create_directory(Fs_Path(scratch.Text(name)));
    const std::string file = scratch.Text(name + "/" + name + ".txt");
    { std::ofstream(Fs_Path(file), std::ios::binary) << "content"; }
    EXPECT_EQ(scratch.Listed(), std::vector<std::string>{name});
    EXPECT_EQ(scratch.Listed(name), std::vector<std::string>{name + ".txt"});
    std::ifstream in(Fs_Path(file), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "content");
}

TEST_P(Utf8_Path_Names, InstallFoldersKeepTheName) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("install_paths");
    const std::string bin = scratch.Text(name + "/bin");
    EXPECT_EQ(test::Non_Ascii_Normal(Data_Dir_Of(bin)), test::Non_Ascii_Normal(scratch.Text(name + "/share/tovan1")));
    // A path with a folder is made absolute, not looked up.
    EXPECT_EQ(test::Non_Ascii_Normal(Executable_Path(bin + "/tovan1")), test::Non_Ascii_Normal(bin + "/tovan1"));
}

INSTANTIATE_TEST_SUITE_P(Utf8Path, Utf8_Path_Names, ::testing::ValuesIn(test::Non_Ascii_Names()),
                         test::Non_Ascii_Case_Label);

TEST(Utf8Path, EnvironmentVariableIsReadAsText) {
    EXPECT_EQ(Environment_Text("TOVAN1_SURELY_UNSET_VARIABLE_42"), "");
}

}  // namespace
}  // namespace tovan
