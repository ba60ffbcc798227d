// The built user manual in each language: no broken link or missing
// image, and every menu item and message of the program (read from the
// text pairs when the test runs) appears in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "i18n/all_texts.h"
#include "manual/manual_check.h"

namespace tovan {
namespace {

using namespace manual_check;

// Reads the file byte for byte. A missing file gives an empty string, which the tests turn into a
// failed ASSERT naming the page.
std::string Manual_Test_Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts each entry on its own indented line after the failure message.
std::string Manual_Test_Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

// The parameter is the language code from the instantiation below.
class Built_Manual : public ::testing::TestWithParam<const char*> {
protected:
    // TOVAN_MANUAL_DIR must be defined as a path string at compile time; for "en" the page is
    // tovan1_manual_en.html.
    std::filesystem::path Page() const {
        return std::filesystem::path(TOVAN_MANUAL_DIR) / (std::string("tovan1_manual_") + GetParam() + ".html");
    }
};

TEST_P(Built_Manual, HasNoBrokenLinksOrMissingImages) {
    const std::string html = Manual_Test_Read(Page());
    ASSERT_FALSE(html.empty()) << Page();
    // At least one image is required, so a page cannot pass the image check by having none.
    EXPECT_NE(html.find("<img "), std::string::npos) << "the manual shows the program";
    // Relative links are resolved against the page's own folder.
    const std::vector<std::string> broken = Broken_Links(html, Page().parent_path().string());
    EXPECT_TRUE(broken.empty()) << Page() << " links to what is not there:" << Manual_Test_Join(broken);
}

TEST_P(Built_Manual, ExplainsEveryMenuItemAndMessage) {
    const std::string html = Manual_Test_Read(Page());
    ASSERT_FALSE(html.empty()) << Page();
    // Any parameter other than "ru" checks the English texts.
    const bool russian = std::string(GetParam()) == "ru";
    // Searching the visible text keeps tags and entities in the manual from hiding a text.
    const std::vector<std::string> missing = Missing_Texts(All_Text_Pairs(), russian, Visible_Text(html));
    EXPECT_TRUE(missing.empty()) << missing.size() << " texts of the program are not in " << Page()
                                 << " (name in All_Text_Pairs: text):" << Manual_Test_Join(missing);
}

INSTANTIATE_TEST_SUITE_P(Manual, Built_Manual, ::testing::Values("en", "ru"));

// The checks themselves, on a small page.
TEST(ManualCheck, FindsBrokenLinksAndMissingTexts) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("tovan1_manual_check_" + std::to_string(::getpid()));
    fs::create_directories(dir / "images");
    // a.png exists and b.png does not.
    std::ofstream(dir / "images" / "a.png") << "x";
    const std::string page =
        "<h2 id=\"start\">Start</h2><p>Press <strong>Open...</strong> &amp; see &quot;Device\n  not found.&quot;</p>"
        "<img src=\"images/a.png\"><img src=\"images/b.png\"><a href=\"#start\">s</a><a href=\"#gone\">g</a>"
        "<a href=\"https://example.org/x\">x</a>";
    // Results come in page order: b.png and #gone are broken, #start is found, and the https link
    // is skipped.
    EXPECT_EQ(Broken_Links(page, dir.string()), (std::vector<std::string>{"images/b.png", "#gone"}));
    const std::string visible = Visible_Text(page);
    // Tags are gone, &amp; and &quot; are decoded, and the newline with two spaces becomes one
    // blank.
    EXPECT_NE(visible.find("Press Open... & see \"Device not found.\""), std::string::npos) << visible;
    const std::vector<Named_Text> pairs = {
        {"Menu_Open", {"Открыть...", "Open..."}},
        {"Txt_USB_Device_Not_Found", {"Устройство не найдено.", "Device not found."}},
        {"files_text::Ask_Replace", {" уже существует.\r\nЗаменить?", "\r\nThe file already exists. Replace?"}},
        {"display_text::Vpp", {"Vpp = ", "Vpp = "}},  // a screen text, not asked for
        {"value_text::Tip_Amplitude", {"Амплитуда генератора.", "Generator amplitude."}},  // a tooltip, not asked for
        {"value_text::Frequency", {"Частота", "Frequency"}},                          // a caption, not asked for
        {"value_text::Wants_Volts", {"Здесь вводится напряжение.", "This field takes a voltage."}},
        {"autoset_text::No_Frames", {"Нет кадров.\r\nБез изменений.", "No frames.\r\nThe settings are left."}},
    };
    // Menu_Open and the USB message are found. The Vpp, tooltip and caption pairs are not asked
    // for. The leading "\r\n" of Ask_Replace yields no empty piece.
    EXPECT_EQ(Missing_Texts(pairs, false, visible),
              (std::vector<std::string>{"files_text::Ask_Replace: The file already exists. Replace?",
                                        "value_text::Wants_Volts: This field takes a voltage.",
                                        "autoset_text::No_Frames: No frames.",
                                        "autoset_text::No_Frames: The settings are left."}));
    // None of the Russian text is in the page: 1 + 1 + 2 + 1 + 2 pieces from the five pairs asked
    // for.
    EXPECT_EQ(Missing_Texts(pairs, true, visible).size(), 7u);
    // Still runs after a failed EXPECT, since EXPECT does not end the test.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tovan
