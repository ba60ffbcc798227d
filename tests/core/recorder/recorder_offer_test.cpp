// "Recorder..." when the time base, the trigger or RUN stand in the way:
// the recorder offers to set them (the refusal's text, the offer below
// it); Yes sets 1 S/Div and the trigger off and presses RUN, No changes
// nothing. A device that is not ready still only gets the refusal.
#include <gtest/gtest.h>

#include "i18n/guidance_texts.h"
#include "recorder/recorder.h"
#include "recorder_test_support.h"

namespace tovan {
namespace {

using namespace rec_test;

struct Rec_Offer_Case {
    const char* name;
    bool run, trig_on;
    int time_div;
    bool fpga;
    Ft_Status link;
    Prompt_Answer answer;
    bool asked;     // the offer was made (else at most the refusal)
    bool admitted;  // the window may open
};

void PrintTo(const Rec_Offer_Case& c, std::ostream* os) { *os << c.name; }

class Rec_Offer : public ::testing::TestWithParam<Rec_Offer_Case> {};

TEST_P(Rec_Offer, SetsWhatTheRecorderNeedsOnlyOnYes) {
    const Rec_Offer_Case& c = GetParam();
    Plain_Session ps;
    Instrument& inst = ps.s->Inst();
    Scope_Settings& s = inst.Settings;
    s.Run = c.run;
    s.Trig_On = c.trig_on;
    s.Time_Div = c.time_div;
    inst.Apply_Settings();
    inst.State.FPGA_OK = c.fpga;
    inst.State.Link_Status = c.link;
    ps.prompts.Answer(c.answer);
    const Scope_Settings before = s;
    Recorder rec(*ps.s, ps.prompts);

    EXPECT_EQ(rec.Admit_Or_Offer(), c.admitted);
    const bool already = c.run && !c.trig_on && c.time_div <= Time_Step_100mS;
    if (c.asked) {
        ASSERT_EQ(ps.prompts.shown.size(), 1u);
        EXPECT_EQ(ps.prompts.shown[0].title, "Recorder");
        EXPECT_EQ(ps.prompts.shown[0].text, "Run 0.1 .. 20 S/Div. Disable Trigger.");
        EXPECT_EQ(ps.prompts.shown[0].guidance, guide_text::Recorder_Offer(false));
        EXPECT_EQ(ps.prompts.shown[0].buttons, Prompt_Buttons::Yes_No);
    } else if (already && c.fpga && c.link == Ft_Ok) {
        EXPECT_TRUE(ps.prompts.shown.empty());
    } else {
        // Not ready: the refusal as it always was.
        ASSERT_EQ(ps.prompts.shown.size(), 1u);
        EXPECT_EQ(ps.prompts.shown[0].text, "Run 0.1 .. 20 S/Div. Disable Trigger.");
        EXPECT_EQ(ps.prompts.shown[0].icon, Prompt_Icon::Error);
        EXPECT_EQ(ps.prompts.shown[0].guidance, "");
    }
    if (c.asked && c.answer == Prompt_Answer::Yes) {
        EXPECT_EQ(s.Time_Div, Time_Step_1S);
        EXPECT_STREQ(Time_Steps[static_cast<size_t>(s.Time_Div)].key, "1S");
        EXPECT_FALSE(s.Trig_On);
        EXPECT_TRUE(s.Run);
        EXPECT_TRUE(s.Slow_Untriggered);
        EXPECT_TRUE(inst.State.Run_State.load());
    } else {
        EXPECT_EQ(s.Time_Div, before.Time_Div);
        EXPECT_EQ(s.Trig_On, before.Trig_On);
        EXPECT_EQ(s.Run, before.Run);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rec_Offer,
    ::testing::Values(
        Rec_Offer_Case{"TriggeredStoppedYes", false, true, Time_Step_1mS, true, Ft_Ok, Prompt_Answer::Yes, true, true},
        Rec_Offer_Case{"TriggeredStoppedNo", false, true, Time_Step_1mS, true, Ft_Ok, Prompt_Answer::No, true, false},
        Rec_Offer_Case{"FastRunningYes", true, false, Time_Step_1mS, true, Ft_Ok, Prompt_Answer::Yes, true, true},
        Rec_Offer_Case{"SlowButStoppedYes", false, false, Time_Step_1S + 2, true, Ft_Ok, Prompt_Answer::Yes, true,
                       true},
        Rec_Offer_Case{"AlreadyMet", true, false, Time_Step_1S, true, Ft_Ok, Prompt_Answer::No, false, true},
        Rec_Offer_Case{"NoFpga", false, true, Time_Step_1mS, false, Ft_Ok, Prompt_Answer::Yes, false, false},
        Rec_Offer_Case{"LinkFailed", false, true, Time_Step_1mS, true, Ft_Io_Error, Prompt_Answer::Yes, false,
                       false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// RUN is the window's own press: when it fails (the link check told the
// user why), the recorder does not open and says nothing more.
TEST(Rec_Offer_Press, AFailedRunPressKeepsTheWindowClosed) {
    Plain_Session ps;
    Instrument& inst = ps.s->Inst();
    inst.State.FPGA_OK = true;
    inst.State.Link_Status = Ft_Ok;
    ps.prompts.Answer(Prompt_Answer::Yes);
    Recorder rec(*ps.s, ps.prompts);
    int presses = 0;
    EXPECT_FALSE(rec.Admit_Or_Offer([&] { ++presses; }));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(ps.prompts.shown.size(), 1u);  // the offer only
    EXPECT_EQ(inst.Settings.Time_Div, Time_Step_1S);
}

}  // namespace
}  // namespace tovan
