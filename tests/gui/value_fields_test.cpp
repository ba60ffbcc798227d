// Typed values and the wheel on the front panels: a typed frequency,
// amplitude and trigger level reach the device's registers at the nearest
// value the instrument makes, and the field shows it; bad input is refused
// with its message and changes nothing; the wheel steps every bar and field
// one step, and over the plot the time/div and (with Ctrl) the volts/div.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <string>

#include "app_test_support.h"
#include "device/protocol.h"
#include "gui/features/value_fields_feature.h"
#include "gui_test_support.h"
#include "i18n/bench_texts.h"

namespace tovan::test {
namespace {

// Types `text` into a field and presses Enter, as the user does (letters
// beyond ASCII, which the test library cannot type, are put in as an input
// method would).
void Type_Into(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    const QString t = QString::fromUtf8(text);
    bool ascii = true;
    for (QChar c : t) ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, t);
    } else {
        edit->insert(t);
    }
    QTest::keyClick(edit, Qt::Key_Return);
}

// --- on the window alone ---------------------------------------------------

class Value_Fields : public Window_Test {
protected:
    void SetUp() override {
        Make();
        w->Add_Feature(std::make_unique<Value_Fields_Feature>(inst, prompts));
        inst.Settings.Ampl = 200;
        inst.Apply_Settings();
        w->Sync_Controls();
        Clear_Requests();
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    QString Caption(const char* name) { return Find<QLabel>(name)->text(); }
};

TEST_F(Value_Fields, CaptionsSayWhatTheBarsSetInEachMode) {
    EXPECT_EQ(Caption("Label_F_fast_Caption"), QStringLiteral("Частота"));
    Action("Menu_English")->trigger();
    EXPECT_EQ(Caption("Label_F_fast_Caption"), QStringLiteral("Frequency"));
    EXPECT_EQ(Caption("Label_F_slow_Caption"), QStringLiteral("Fine"));
    EXPECT_EQ(Edit("Edit_F_fast")->text(), QStringLiteral("1 kHz"));
    EXPECT_TRUE(Edit("Edit_F_slow")->isHidden());  // the fine bar adds to the frequency
    EXPECT_EQ(Edit("Edit_Amplitude")->text(), QStringLiteral("2.488 V"));
    EXPECT_EQ(Edit("Edit_Trig_Level")->text(), QStringLiteral("0 V"));
    QTest::mouseClick(Button("SpeedButton_Pulse"), Qt::LeftButton);
    EXPECT_EQ(Caption("Label_F_fast_Caption"), QStringLiteral("Pulse width"));
    EXPECT_EQ(Caption("Label_F_slow_Caption"), QStringLiteral("Period"));
    EXPECT_FALSE(Edit("Edit_F_slow")->isHidden());
    EXPECT_EQ(Edit("Edit_F_fast")->text(), QStringLiteral("100 mS"));
    QTest::mouseClick(Button("SpeedButton_Sweep"), Qt::LeftButton);
    EXPECT_EQ(Caption("Label_F_fast_Caption"), QStringLiteral("Start"));
    EXPECT_EQ(Caption("Label_F_slow_Caption"), QStringLiteral("Stop"));
    EXPECT_EQ(Edit("Edit_F_fast")->text(), QStringLiteral("1 kHz"));
    // Every field and caption says in a tool tip what it does.
    for (const char* name : {"Edit_F_fast", "Edit_F_slow", "Edit_Amplitude", "Edit_Trig_Level", "Label_F_fast_Caption",
                             "Label_F_slow_Caption", "Label_Amplitude_Caption", "Label_Trig_Level_Caption"})
        EXPECT_FALSE(Find<QWidget>(name)->toolTip().isEmpty()) << name;
    EXPECT_EQ(Edit("Edit_Trig_Level")->toolTip(), QString::fromUtf8(value_text::Tip_Trigger_Level(false)));
}

struct Refusal_Case {
    const char* name;
    const char* field;
    const char* text;
    const char* message;  // English, without the closing line
};

class Value_Refusal : public Value_Fields, public ::testing::WithParamInterface<Refusal_Case> {};

TEST_P(Value_Refusal, MessageAndNothingChanged) {
    const auto& c = GetParam();
    inst.Settings.Russian = false;
    w->Sync_Controls();
    const Scope_Settings before = inst.Settings;
    const QString shown = Edit(c.field)->text();
    Type_Into(Edit(c.field), c.text);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, value_text::Title(false));
    EXPECT_EQ(prompts.shown[0].text, std::string(c.message) + "\r\n" + value_text::Unchanged(false));
    EXPECT_EQ(inst.Settings.F_fast, before.F_fast);
    EXPECT_EQ(inst.Settings.F_slow, before.F_slow);
    EXPECT_EQ(inst.Settings.Gen_Range, before.Gen_Range);
    EXPECT_EQ(inst.Settings.Ampl, before.Ampl);
    EXPECT_DOUBLE_EQ(inst.Settings.Trig_Level, before.Trig_Level);
    EXPECT_FALSE(inst.State.Config_Request.load());
    EXPECT_EQ(Edit(c.field)->text(), shown);  // the field shows the value in force again
    EXPECT_FALSE(Edit(c.field)->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Gui, Value_Refusal,
    ::testing::Values(
        Refusal_Case{"Letters", "Edit_F_fast", "abc", "Not a value: abc"},
        Refusal_Case{"Empty", "Edit_F_fast", "", "Enter a value, e.g. 1.5k, 2.2 MHz, 250m or 3 V."},
        Refusal_Case{"HugeFrequency", "Edit_F_fast", "1e99 Hz", "Out of range: 1e99 Hz\r\nAllowed: 0 Hz to 10.1 MHz"},
        Refusal_Case{"VoltsForFrequency", "Edit_F_fast", "3 V",
                     "This field takes a frequency in Hz, e.g. 1.5k or 2.2 MHz."},
        Refusal_Case{"NegativeAmplitude", "Edit_Amplitude", "-5 V", "Out of range: -5 V\r\nAllowed: 1 V to 4 V"},
        Refusal_Case{"AmplitudeLetters", "Edit_Amplitude", "abc", "Not a value: abc"},
        Refusal_Case{"EmptyLevel", "Edit_Trig_Level", "", "Enter a value, e.g. 1.5k, 2.2 MHz, 250m or 3 V."},
        Refusal_Case{"LevelOffThePlot", "Edit_Trig_Level", "-5 V", "Out of range: -5 V\r\nAllowed: -3.97 V to 4 V"},
        Refusal_Case{"TimeForLevel", "Edit_Trig_Level", "2 ms", "This field takes a voltage in V, e.g. 250m or 3 V."}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Value_Fields, ASineOnlyFrequencySaysSo) {
    inst.Settings.Russian = false;
    QTest::mouseClick(Button("SpeedButton_Rect"), Qt::LeftButton);
    Clear_Requests();
    Type_Into(Edit("Edit_F_fast"), "2.2 MHz");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, std::string("Out of range: 2.2 MHz\r\nAllowed: 0 Hz to 1.01 MHz\r\n") +
                                         value_text::Sine_Only(false) + "\r\n" + value_text::Unchanged(false));
    EXPECT_EQ(inst.Settings.Gen_Wave, Wave_Rect);
    EXPECT_FALSE(inst.State.Config_Request.load());
}

// A pulse width the period's range cannot come near is refused with what
// to do, not made 0.
TEST_F(Value_Fields, AWidthThePeriodCannotHoldSaysSetThePeriodFirst) {
    inst.Settings.Russian = false;
    QTest::mouseClick(Button("SpeedButton_Pulse"), Qt::LeftButton);
    Clear_Requests();
    const Scope_Settings before = inst.Settings;
    Type_Into(Edit("Edit_F_fast"), "2.5 us");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, std::string("With Period at 100 mS this value goes in steps of 100 uS.\r\n"
                                                 "Set Period first, then this value.\r\n") +
                                         value_text::Unchanged(false));
    EXPECT_EQ(inst.Settings.F_fast, before.F_fast);
    EXPECT_EQ(inst.Settings.F_slow, before.F_slow);
    EXPECT_EQ(inst.Settings.Gen_Range, before.Gen_Range);
    EXPECT_FALSE(inst.State.Config_Request.load());
    EXPECT_EQ(Edit("Edit_F_fast")->text(), QStringLiteral("100 mS"));
    // With the period first, the width comes as typed.
    prompts.shown.clear();
    Type_Into(Edit("Edit_F_slow"), "10 us");
    Type_Into(Edit("Edit_F_fast"), "2.5 us");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Edit("Edit_F_slow")->text(), QStringLiteral("10 uS"));
    EXPECT_EQ(Edit("Edit_F_fast")->text(), QStringLiteral("2.5 uS"));
    EXPECT_EQ(inst.Params.Pulse_Width, 250);
    EXPECT_EQ(inst.Params.Pulse_Period, 1000);
}

// A sweep stop whose range would take the start far from its value is
// refused with what it would do.
TEST_F(Value_Fields, AStopThatWouldLoseTheStartSaysSetTheStartFirst) {
    inst.Settings.Russian = false;
    QTest::mouseClick(Button("SpeedButton_Sweep"), Qt::LeftButton);
    Clear_Requests();
    const Scope_Settings before = inst.Settings;
    Type_Into(Edit("Edit_F_slow"), "5 MHz");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              std::string("With this value Start would change from 1 kHz to 0 Hz (steps of 10 kHz).\r\n"
                          "Set Start first, then this value.\r\n") +
                  value_text::Unchanged(false));
    EXPECT_EQ(inst.Settings.F_fast, before.F_fast);
    EXPECT_EQ(inst.Settings.F_slow, before.F_slow);
    EXPECT_EQ(inst.Settings.Gen_Range, before.Gen_Range);
    EXPECT_FALSE(inst.State.Config_Request.load());
    // With the start first, the stop comes as typed.
    prompts.shown.clear();
    Type_Into(Edit("Edit_F_fast"), "100k");
    Type_Into(Edit("Edit_F_slow"), "5 MHz");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Edit("Edit_F_fast")->text(), QStringLiteral("100 kHz"));
    EXPECT_EQ(inst.Params.Gen_Freq, 1000000);
    EXPECT_EQ(inst.Settings.F_slow, 500);
}

// While a field has the keyboard, Space and Enter are the field's; Enter
// hands the keyboard back to the window.
TEST_F(Value_Fields, KeysGoToTheFieldUntilEnter) {
    QLineEdit* f = Edit("Edit_F_fast");
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, QStringLiteral("2 k"));
    EXPECT_EQ(f->text(), QStringLiteral("2 k"));
    EXPECT_FALSE(inst.Settings.Run);  // Space typed, not RUN pressed
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_FALSE(inst.Settings.Sngl);  // Enter taken, not SINGLE pressed
    EXPECT_EQ(inst.Settings.F_fast, 200);
    EXPECT_TRUE(inst.State.Config_Request.load());
    EXPECT_EQ(f->text(), QStringLiteral("2 kHz"));
    EXPECT_FALSE(f->hasFocus());
    // Escape leaves a field as it was.
    f->setFocus();
    QTest::keyClicks(f, QStringLiteral("999"));
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(f->text(), QStringLiteral("2 kHz"));
    EXPECT_EQ(inst.Settings.F_fast, 200);
}

// --- the wheel --------------------------------------------------------------

struct Wheel_Control_Case {
    const char* name;
    const char* mode;     // the generator mode button pressed first, or none
    const char* control;  // object name
    int notches;
    bool ctrl;
    int f_fast, f_slow, ampl;  // after (from 100, 0, 200; the fine bar at 100 in pulse and sweep)
    double trig_level;          // after (from 127)
    int time_div, volts_div;    // after (from 1mS, 1V)
};

class Wheel_Control : public Value_Fields, public ::testing::WithParamInterface<Wheel_Control_Case> {};

TEST_P(Wheel_Control, OneStep) {
    const auto& c = GetParam();
    if (c.mode) {
        QTest::mouseClick(Button(c.mode), Qt::LeftButton);
        Clear_Requests();
    }
    QWidget* target = Find<QWidget>(c.control);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isVisible());
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * c.notches), Qt::NoButton,
                  c.ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
    const Scope_Settings& s = inst.Settings;
    EXPECT_EQ(s.F_fast, c.f_fast);
    EXPECT_EQ(s.F_slow, c.f_slow);
    EXPECT_EQ(s.Ampl, c.ampl);
    EXPECT_DOUBLE_EQ(s.Trig_Level, c.trig_level);
    EXPECT_EQ(s.Time_Div, c.time_div);
    EXPECT_EQ(s.Volts_Div, c.volts_div);
    // Applied, and shown by the controls.
    EXPECT_TRUE(inst.State.Config_Request.load());
    EXPECT_EQ(Find<QScrollBar>("ScrollBar_F_fast")->value(), c.f_fast);
    EXPECT_EQ(Find<QScrollBar>("ScrollBar_F_slow")->value(), c.f_slow);
    EXPECT_EQ(Find<QScrollBar>("ScrollBar_Amplitude")->value(), c.ampl);
    EXPECT_TRUE(Button(Time_Steps[static_cast<size_t>(c.time_div)].button)->isChecked());
    EXPECT_TRUE(Button(Volts_Steps[static_cast<size_t>(c.volts_div)].button)->isChecked());
    EXPECT_EQ(inst.Params.Volts_Div_uV, Volts_Steps[static_cast<size_t>(c.volts_div)].uv);
}

constexpr int Wheel_T1m = Time_Step_1mS;
constexpr int Wheel_V1 = Volts_Step_1V;

INSTANTIATE_TEST_SUITE_P(
    Gui, Wheel_Control,
    ::testing::Values(
        Wheel_Control_Case{"CoarseBar", nullptr, "ScrollBar_F_fast", 1, false, 110, 0, 200, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"CoarseBarFine", nullptr, "ScrollBar_F_fast", -1, true, 99, 0, 200, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"FineBar", nullptr, "ScrollBar_F_slow", 1, false, 100, 10, 200, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"AmplitudeBar", nullptr, "ScrollBar_Amplitude", 1, false, 100, 0, 190, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"AmplitudeBarFine", nullptr, "ScrollBar_Amplitude", -1, true, 100, 0, 201, 127, Wheel_T1m,
                           Wheel_V1},
        Wheel_Control_Case{"FrequencyField", nullptr, "Edit_F_fast", 1, false, 101, 0, 200, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"FrequencyFieldFine", nullptr, "Edit_F_fast", 1, true, 100, 1, 200, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"AmplitudeField", nullptr, "Edit_Amplitude", 1, false, 100, 0, 190, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"LevelField", nullptr, "Edit_Trig_Level", 1, false, 100, 0, 200, 135, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"LevelFieldFine", nullptr, "Edit_Trig_Level", -1, true, 100, 0, 200, 126, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"PlotTimeDiv", nullptr, "Image_M", 1, false, 100, 0, 200, 127, Wheel_T1m + 1, Wheel_V1},
        Wheel_Control_Case{"PlotTimeDivSlower", nullptr, "Image_M", -1, false, 100, 0, 200, 127, Wheel_T1m - 1, Wheel_V1},
        // The fine bar with Ctrl, and the fields of pulse and sweep, which
        // keep their bars in order (width <= period, start <= stop).
        Wheel_Control_Case{"FineBarFine", nullptr, "ScrollBar_F_slow", 1, true, 100, 1, 200, 127, Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"PulseWidthField", "SpeedButton_Pulse", "Edit_F_fast", 1, false, 110, 110, 200, 127,
                           Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"PulsePeriodFieldFine", "SpeedButton_Pulse", "Edit_F_slow", 1, true, 100, 101, 200, 127,
                           Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"PulsePeriodFieldDown", "SpeedButton_Pulse", "Edit_F_slow", -1, false, 90, 90, 200, 127,
                           Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"SweepStartField", "SpeedButton_Sweep", "Edit_F_fast", -1, false, 90, 100, 200, 127,
                           Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"SweepStopField", "SpeedButton_Sweep", "Edit_F_slow", 1, false, 100, 110, 200, 127,
                           Wheel_T1m, Wheel_V1},
        Wheel_Control_Case{"PlotVoltsDivCoarser", nullptr, "Image_M", -1, true, 100, 0, 200, 127, Wheel_T1m,
                           Wheel_V1 - 1},
        // Volts/div as a click on the button: the trigger level keeps its voltage.
        Wheel_Control_Case{"PlotVoltsDiv", nullptr, "Image_M", 1, true, 100, 0, 200, 127, Wheel_T1m, Wheel_V1 + 1}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Value_Fields, SmallWheelTurnsAddUpToANotch) {
    QWidget* bar = Find<QWidget>("ScrollBar_F_fast");
    for (int i = 0; i < 3; ++i) {
        QWheelEvent e(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 40), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar, &e);
        EXPECT_EQ(inst.Settings.F_fast, i < 2 ? 100 : 110) << i;
    }
}

// Over the plot only the plain wheel (time/div) and Ctrl (volts/div) act;
// Shift, Alt and a sideways wheel change nothing there, and Shift with
// Ctrl does not step the volts/div.
TEST_F(Value_Fields, OtherWheelsOverThePlotChangeNothing) {
    struct Plot_Wheel_Left_Alone {
        const char* name;
        Qt::KeyboardModifiers mods;
        QPoint delta;
    };
    const Plot_Wheel_Left_Alone cases[] = {
        {"Shift", Qt::ShiftModifier, QPoint(0, 120)},
        {"ShiftDown", Qt::ShiftModifier, QPoint(0, -120)},
        {"Alt", Qt::AltModifier, QPoint(0, 120)},
        {"ShiftCtrl", Qt::ShiftModifier | Qt::ControlModifier, QPoint(0, 120)},
        {"Sideways", Qt::NoModifier, QPoint(120, 0)},
    };
    QWidget* plot = Find<QWidget>("Image_M");
    ASSERT_NE(plot, nullptr);
    const QPointF at(plot->width() / 2.0, plot->height() / 2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWheelEvent e(at, plot->mapToGlobal(at), QPoint(), c.delta, Qt::NoButton, c.mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot, &e);
        EXPECT_EQ(inst.Settings.Time_Div, Time_Step_1mS);
        EXPECT_EQ(inst.Settings.Volts_Div, Volts_Step_1V);
        EXPECT_FALSE(inst.State.Config_Request.load());
    }
}

// --- through the application to the device --------------------------------

struct Typed_Word_Case {
    const char* name;
    const char* mode;  // the generator mode button pressed first, or none
    const char* field;
    const char* text;
    const char* shown;  // the field's text afterwards: the value made
    int reg;            // first register of the word
    int bytes;
    int64_t word;
};

class Typed_Word : public App_Session, public ::testing::WithParamInterface<Typed_Word_Case> {};

TEST_P(Typed_Word, ReachesTheDeviceAtTheNearestValue) {
    const auto& c = GetParam();
    Start(Backend::Virtual);
    ASSERT_TRUE(Wait_For([&] { return State().FPGA_OK.load(); }));
    if (c.mode) QTest::mouseClick(Button(c.mode), Qt::LeftButton);
    auto* edit = app->Window().findChild<QLineEdit*>(QString::fromLatin1(c.field));
    ASSERT_NE(edit, nullptr);
    Type_Into(edit, c.text);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
    const auto reg_word = [&] {
        int64_t v = 0;
        for (int i = c.bytes - 1; i >= 0; --i) v = v << 8 | Device().Register(0, c.reg + i);
        return v;
    };
    EXPECT_TRUE(Wait_For([&] { return reg_word() == c.word; })) << reg_word();
}

// The generator word: the frequency in 0.1 Hz times 2^40 / 10^9, truncated.
constexpr int64_t Typed_Phase_Word(double tenths_hz) { return static_cast<int64_t>(tenths_hz * 1099.511627776); }

INSTANTIATE_TEST_SUITE_P(
    Gui, Typed_Word,
    ::testing::Values(
        Typed_Word_Case{"Frequency", nullptr, "Edit_F_fast", "1.5k", "1.5 kHz", Reg_Gen_Word1, 5, Typed_Phase_Word(15000)},
        // 10M range: 100 Hz steps.
        Typed_Word_Case{"Megahertz", nullptr, "Edit_F_fast", "2.2 MHz", "2.2 MHz", Reg_Gen_Word1, 5, Typed_Phase_Word(22e6)},
        // 100K range: the nearest whole hertz.
        Typed_Word_Case{"NearestHertz", nullptr, "Edit_F_fast", "12345.67", "12.346 kHz", Reg_Gen_Word1, 5,
                        Typed_Phase_Word(123460)},
        Typed_Word_Case{"RussianSpelling", nullptr, "Edit_F_fast", "1,5 кГц", "1.5 kHz", Reg_Gen_Word1, 5,
                        Typed_Phase_Word(15000)},
        // Amplitude code 512 - position, 8 mV a step: 376 as (code x 64) & 0xFF, code >> 2.
        Typed_Word_Case{"Amplitude", nullptr, "Edit_Amplitude", "3 V", "3 V", Reg_Gen_Ampl, 2, (376 >> 2) << 8 | ((376 * 64) & 0xFF)},
        Typed_Word_Case{"AmplitudeNearest", nullptr, "Edit_Amplitude", "2.51", "2.512 V", Reg_Gen_Ampl, 2,
                        (315 >> 2) << 8 | ((315 * 64) & 0xFF)},
        // Trigger level at 1 V/div, zero 127: code 135, thresholds 133 and 137.
        Typed_Word_Case{"TriggerLevel", nullptr, "Edit_Trig_Level", "250m", "250 mV", Reg_Thr_Low, 2, 137 << 8 | 133},
        Typed_Word_Case{"TriggerLevelNearestCode", nullptr, "Edit_Trig_Level", "-1.2 V", "-1.19 V", Reg_Thr_Low, 2,
                        91 << 8 | 87},
        // Pulse times in 10 ns ticks on the 1S range (1 ms a position):
        // word 2 the width, word 1 the period less one.
        Typed_Word_Case{"PulseWidth", "SpeedButton_Pulse", "Edit_F_fast", "20 ms", "20 mS", Reg_Gen_Word2, 5, 2000000},
        Typed_Word_Case{"PulsePeriodNearest", "SpeedButton_Pulse", "Edit_F_slow", "150.4m", "150 mS", Reg_Gen_Word1, 5,
                        15000000 - 1},
        // The sweep's start on its 10 Hz grid.
        Typed_Word_Case{"SweepStart", "SpeedButton_Sweep", "Edit_F_fast", "2.004 kHz", "2 kHz", Reg_Gen_Word1, 5,
                        Typed_Phase_Word(20000)}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace tovan::test
