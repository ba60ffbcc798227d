// "Device not found." keeps its text and gains, below it, what to check
// (cable, the udev rule and access, another program holding the bridge)
// and that --demo runs without an instrument; other codes gain nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/open_device.h"
#include "support/scripted_prompts.h"

namespace tovan {
namespace {

using test_support::Scripted_Prompts;

struct Usb_Guidance_Case {
    const char* name;
    Ft_Status code;
    bool russian;
    const char* text;                   // the message itself, as it always was
    std::vector<const char*> mentions;  // what the guidance must name; none: no guidance
};

void PrintTo(const Usb_Guidance_Case& c, std::ostream* os) { *os << c.name; }

class Usb_Guidance : public ::testing::TestWithParam<Usb_Guidance_Case> {};

TEST_P(Usb_Guidance, FollowsTheMessageInItsLanguage) {
    const Usb_Guidance_Case& c = GetParam();
    Scripted_Prompts prompts;
    USB_Error_Box(prompts, c.code, c.russian);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, c.text);
    EXPECT_EQ(prompts.shown[0].icon, Prompt_Icon::Error);
    const std::string& g = prompts.shown[0].guidance;
    EXPECT_EQ(g, USB_Error_Guidance(c.code, c.russian));
    if (c.mentions.empty()) {
        EXPECT_EQ(g, "");
        return;
    }
    for (const char* m : c.mentions) EXPECT_NE(g.find(m), std::string::npos) << m << " in:\n" << g;
    // In the message's language: the other language's guidance differs.
    EXPECT_NE(g, USB_Error_Guidance(c.code, !c.russian));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Usb_Guidance,
    ::testing::Values(
        Usb_Guidance_Case{"NotFoundEnglish", Ft_Device_Not_Found, false, "Device not found.",
                          {"USB cable", "70-tovan1.rules", "plugdev", "docs/USB_ACCESS.md", "another copy",
                           "--demo", "virtual instrument"}},
        Usb_Guidance_Case{"NotFoundRussian", Ft_Device_Not_Found, true, "Устройство не найдено.",
                          {"USB-кабель", "70-tovan1.rules", "plugdev", "docs/USB_ACCESS.md", "другой копией",
                           "--demo", "виртуальным прибором"}},
        Usb_Guidance_Case{"InvalidHandle", Ft_Invalid_Handle, false, "Invalid handle.", {}},
        Usb_Guidance_Case{"OtherCode", Ft_Io_Error, true, "Ошибка - 4", {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A prompts implementation that shows one text (the command-line program's)
// gets the guidance after the message, an empty line between them.
TEST(Usb_Guidance_Plain_Prompts, GetItAfterTheText) {
    struct One_Text_Prompts : Prompts {
        std::vector<std::string> texts;
        Prompt_Answer Message_Box(const std::string&, const std::string& text, Prompt_Icon, Prompt_Buttons) override {
            texts.push_back(text);
            return Prompt_Answer::Ok;
        }
    } prompts;
    USB_Error_Box(prompts, Ft_Device_Not_Found, false);
    USB_Error_Box(prompts, Ft_Io_Error, false);
    ASSERT_EQ(prompts.texts.size(), 2u);
    EXPECT_EQ(prompts.texts[0], "Device not found.\r\n\r\n" + USB_Error_Guidance(Ft_Device_Not_Found, false));
    EXPECT_EQ(prompts.texts[1], "Error - 4");
}

}  // namespace
}  // namespace tovan
