// A data file under a name in any script (and, on POSIX, in bytes that
// are no UTF-8) is read from that very file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/common/non_ascii_names.h"
#include "files/tvd_file.h"

namespace tovan {
namespace {

class Files_Non_Ascii_Path : public ::testing::TestWithParam<test::Non_Ascii_Name> {};

TEST_P(Files_Non_Ascii_Path, DataFileIsReadUnderItsName) {
    const std::string& name = GetParam().text;
    const test::Non_Ascii_Scratch scratch("files_read");
    const std::string path = scratch.Text(name + ".tvd");
    { std::ofstream(Fs_Path(path), std::ios::binary) << "TVD:bytes of the file"; }
    EXPECT_EQ(Read_File_Prefix(path, 8).value_or("(none)"), "TVD:byte");
    EXPECT_FALSE(Read_File_Prefix(scratch.Text(name + ".other"), 8).has_value());
}

INSTANTIATE_TEST_SUITE_P(NonAsciiPaths, Files_Non_Ascii_Path, ::testing::ValuesIn(test::Non_Ascii_Names()),
                         test::Non_Ascii_Case_Label);

}  // namespace
}  // namespace tovan
