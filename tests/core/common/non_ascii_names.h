#pragma once
// File names that the narrow Windows API (the ANSI code page) cannot carry,
// and a scratch folder to write them in, for the tests of every entry point
// of the core that takes a path as UTF-8 text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/utf8_path.h"

namespace tovan::test {

struct Non_Ascii_Name {
    const char* label;  // the case's name for the test's output
    std::string text;   // the name as the core gets it
};

// Each name is used for a folder and for a file in it.
inline std::vector<Non_Ascii_Name> Non_Ascii_Names() {
    std::vector<Non_Ascii_Name> names = {
        {"Cyrillic", "Дмитрий осциллограмма"},
        {"Cjk", "波形データ"},
        {"Emoji", "trace \xF0\x9F\x93\x88 log"},  // outside the BMP: a surrogate pair in UTF-16
        {"Spaces", " name with  spaces"},
        {"Mixed", "Ünïcødé-ελληνικά"},
    };
#if !defined(_WIN32)
    // A POSIX file name is bytes: one that is no UTF-8 must still open.
    names.push_back({"NotUtf8", "raw\xFF\xFE\x80name"});
#endif
    return names;
}

inline std::string Non_Ascii_Case_Label(const ::testing::TestParamInfo<Non_Ascii_Name>& p) { return p.param.label; }

// A path in its normal form (Windows: with its own separators), for
// comparing paths the core made with those a test made.
inline std::string Non_Ascii_Normal(const std::string& path) { return Path_Text(Fs_Path(path).lexically_normal()); }

// A fresh folder under the system's temporary folder, removed afterwards;
// paths in it are UTF-8 text, as the core takes them.
struct Non_Ascii_Scratch {
    std::filesystem::path dir;
    explicit Non_Ascii_Scratch(const std::string& tag) {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("tovan1_" + tag + "_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    ~Non_Ascii_Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Non_Ascii_Scratch(const Non_Ascii_Scratch&) = delete;
    Non_Ascii_Scratch& operator=(const Non_Ascii_Scratch&) = delete;

    std::string Text() const { return Path_Text(dir); }
    std::string Text(const std::string& relative) const { return Text() + "/" + relative; }

    // The names the system lists in a folder below this one, as UTF-8
    // text, sorted: what was really created, under which name.
    std::vector<std::string> Listed(const std::string& relative = {}) const {
        std::vector<std::string> out;
        std::error_code ec;
        const std::filesystem::path at = relative.empty() ? dir : Fs_Path(Text(relative));
        for (const auto& e : std::filesystem::directory_iterator(at, ec)) out.push_back(Path_Text(e.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace tovan::test
