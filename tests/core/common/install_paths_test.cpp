// Where an installed program finds its files, and which executable a start
// by a bare name (through PATH) is.
#include "common/install_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tovan {
namespace {

struct Install_Dir_Case {
    const char* name;
    const char* exe_dir;
    const char* data;
    const char* doc;
};

class Install_Dirs : public ::testing::TestWithParam<Install_Dir_Case> {};

TEST_P(Install_Dirs, BesideTheBinFolder) {
    const Install_Dir_Case& c = GetParam();
    EXPECT_EQ(Data_Dir_Of(c.exe_dir), c.data);
    EXPECT_EQ(Doc_Dir_Of(c.exe_dir), c.doc);
}

INSTANTIATE_TEST_SUITE_P(
    InstallPaths, Install_Dirs,
    ::testing::Values(Install_Dir_Case{"Usr", "/usr/bin", "/usr/share/tovan1", "/usr/share/doc/tovan1"},
                      Install_Dir_Case{"TrailingSlash", "/opt/x/bin/", "/opt/x/share/tovan1",
                                       "/opt/x/share/doc/tovan1"},
                      Install_Dir_Case{"UnpackedPackage", "/tmp/root/usr/bin", "/tmp/root/usr/share/tovan1",
                                       "/tmp/root/usr/share/doc/tovan1"},
                      Install_Dir_Case{"NonAscii", "/home/пользователь/bin",
                                       "/home/пользователь/share/tovan1", "/home/пользователь/share/doc/tovan1"},
                      Install_Dir_Case{"Empty", "", "", ""}),
    [](const ::testing::TestParamInfo<Install_Dir_Case>& p) { return std::string(p.param.name); });

TEST(InstallPaths, BareNameIsTheRunningExecutableNotTheCurrentFolder) {
    namespace fs = std::filesystem;
    const std::string running = Running_Executable_Path();
    ASSERT_FALSE(running.empty());
    EXPECT_TRUE(fs::equivalent(running, fs::path(running)));
    // A start through PATH: the current folder has nothing to do with it.
    EXPECT_EQ(Executable_Path("tovan1"), running);
    // A name with a folder is taken as given, made absolute.
    EXPECT_EQ(Executable_Path("/opt/x/bin/tovan1"), "/opt/x/bin/tovan1");
    EXPECT_EQ(Executable_Path("./tovan1"), (fs::current_path() / "./tovan1").string());
}

}  // namespace
}  // namespace tovan
