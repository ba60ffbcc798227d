// Guidance where a user gets stuck, on the running application: the USB
// message's advice below "Device not found.", the time calibration's
// instructions, the recorder's offer to set what it needs, and commands
// that say why they are not offered.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "app_test_support.h"
#include "gui/features/calibration_dialogs.h"
#include "gui/features/recorder_feature.h"
#include "gui/qt_prompts.h"
#include "i18n/guidance_texts.h"
#include "i18n/tooltip_texts.h"

namespace tovan::test {
namespace {

QString Guide_Q(const Text_Pair& t, bool ru) { return QString::fromUtf8(t(ru)); }

// The box shows the guidance below its text, apart from it.
TEST(Guided_Message_Box, ShowsTheGuidanceBelowTheText) {
    Qt_Prompts prompts;
    QString text, informative;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        box->done(0);
    });
    prompts.Guided_Message_Box("USB Error", "Device not found.", "Check that:\r\n- a\r\n- b", Prompt_Icon::Error,
                               Prompt_Buttons::Ok);
    EXPECT_EQ(text, QStringLiteral("Device not found."));
    EXPECT_EQ(informative, QStringLiteral("Check that:\n- a\n- b"));
}

class Guidance_Window : public App_Session {
protected:
    QAction* Action(const char* name) {
        auto* a = app->Window().findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    template <class T>
    T* Child(const char* name) {
        auto* t = app->Window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
};

// RUN with no instrument: the message as it always was, and below it what
// to check and that --demo runs without one, in the chosen language.
TEST_F(Guidance_Window, DeviceNotFoundSaysWhatToCheckAndOffersDemo) {
    for (const bool ru : {false, true}) {
        SCOPED_TRACE(ru ? "Russian" : "English");
        if (app) app->Shutdown();
        app.reset();
        prompts.shown.clear();
        Start(Backend::Bridge_Without_Device, ru ? "[Common]\nRussian=1\n" : "[Common]\nRussian=0\n");
        QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, ru ? "Устройство не найдено." : "Device not found.");
        EXPECT_EQ(prompts.shown[0].guidance, guide_text::USB_Not_Found(ru));
        EXPECT_NE(prompts.shown[0].guidance.find("--demo"), std::string::npos);
    }
}

// The time calibration says what to connect and what to do.
TEST_F(Guidance_Window, TimeCalibrationSaysWhatToConnectAndDo) {
    for (const bool ru : {false, true}) {
        SCOPED_TRACE(ru ? "Russian" : "English");
        if (app) app->Shutdown();
        app.reset();
        Start(Backend::Virtual, ru ? "[Common]\nRussian=1\n" : "[Common]\nRussian=0\n");
        QString shown;
        bool visible = false;
        QTimer::singleShot(0, &app->Window(), [&] {
            auto* d = app->Window().findChild<Time_Calibrate_Dialog*>();
            ASSERT_NE(d, nullptr);
            shown = d->Guide_Label()->text();
            visible = d->Guide_Label()->isVisible();
            d->reject();
        });
        Action("Menu_TimeCalibrate")->trigger();
        EXPECT_TRUE(visible);
        EXPECT_EQ(shown, Guide_Q(guide_text::Time_Calibrate, ru));
    }
}

// "Recorder..." with the time base or the trigger in the way offers to set
// them: Yes gives 1 S/Div, the trigger off and RUN, and the recorder opens;
// No leaves everything as it was.
struct Offer_Case {
    const char* name;
    bool run;      // RUN down before
    bool trig_on;  // the trigger on before
    Prompt_Answer answer;
};
void PrintTo(const Offer_Case& c, std::ostream* os) { *os << c.name; }

class Recorder_Offer : public Guidance_Window, public ::testing::WithParamInterface<Offer_Case> {};

TEST_P(Recorder_Offer, YesSetsWhatTheRecorderNeedsAndNoChangesNothing) {
    const Offer_Case& c = GetParam();
    Start(Backend::Virtual);
    ASSERT_TRUE(Wait_For([&] { return State().FPGA_OK.load(); }));
    if (c.run) QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    if (c.trig_on) QTest::mouseClick(Button("SpeedButton_TrigOn"), Qt::LeftButton);
    const Scope_Settings& s = app->Inst().Settings;
    ASSERT_EQ(s.Time_Div, Time_Step_1mS);
    ASSERT_EQ(s.Run, c.run);
    ASSERT_EQ(s.Trig_On, c.trig_on);
    prompts.shown.clear();
    prompts.Answer(c.answer);

    Action("Menu_Recorder")->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "Recorder");
    EXPECT_EQ(prompts.shown[0].text, "Run 0.1 .. 20 S/Div. Disable Trigger.");
    EXPECT_EQ(prompts.shown[0].guidance, guide_text::Recorder_Offer(false));
    EXPECT_EQ(prompts.shown[0].buttons, Prompt_Buttons::Yes_No);
    auto* dialog = app->Window().findChild<Recorder_Dialog*>();
    ASSERT_NE(dialog, nullptr);
    if (c.answer == Prompt_Answer::Yes) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(s.Time_Div, Time_Step_1S);
        EXPECT_FALSE(s.Trig_On);
        EXPECT_TRUE(s.Run);
        EXPECT_TRUE(Button("SpeedButton_1S")->isChecked());
        EXPECT_FALSE(Button("SpeedButton_TrigOn")->isChecked());
        EXPECT_TRUE(Button("SpeedButton_Run")->isChecked());
        EXPECT_TRUE(State().Run_State.load());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button_Exit")), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    } else {
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(s.Time_Div, Time_Step_1mS);
        EXPECT_EQ(s.Trig_On, c.trig_on);
        EXPECT_EQ(s.Run, c.run);
        EXPECT_TRUE(Button("SpeedButton_1mS")->isChecked());
    }
    EXPECT_EQ(prompts.shown.size(), 1u);  // nothing more was said
    EXPECT_FALSE(app->Window().Busy());
}

INSTANTIATE_TEST_SUITE_P(Gui, Recorder_Offer,
                         ::testing::Values(Offer_Case{"StoppedYes", false, false, Prompt_Answer::Yes},
                                           Offer_Case{"TriggeredRunningYes", true, true, Prompt_Answer::Yes},
                                           Offer_Case{"TriggeredStoppedNo", false, true, Prompt_Answer::No},
                                           Offer_Case{"RunningNo", true, false, Prompt_Answer::No}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// While the scope runs, Save, Open and Export are disabled in the File
// menu, with the reason as their tooltip; their shortcuts, live again once
// the menu has closed, say it beside RUN instead of doing nothing.
TEST_F(Guidance_Window, FileCommandsSayWhyTheyAreNotOfferedWhileRunning) {
    Start(Backend::Virtual);
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    ASSERT_TRUE(Running());
    auto* file = Child<QMenu>("Menu_File");
    auto* exp = Child<QMenu>("Menu_Export");
    file->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(file->toolTipsVisible());
    const struct {
        QAction* action;
        const Text_Pair& reason;
    } items[] = {{Action("Menu_Save_As"), guide_text::Stop_To_Save},
                 {Action("Menu_Open"), guide_text::Stop_To_Open},
                 {exp->menuAction(), guide_text::Stop_To_Export}};
    const QString space = QStringLiteral(" (Space)");
    for (const auto& i : items) {
        EXPECT_FALSE(i.action->isEnabled()) << i.action->objectName().toStdString();
        EXPECT_EQ(i.action->toolTip(), Guide_Q(i.reason, false) + space);
    }
    file->hide();
    QCoreApplication::processEvents();
    for (const auto& i : items) EXPECT_TRUE(i.action->isEnabled());
    EXPECT_FALSE(Action("Menu_Save_As")->toolTip().startsWith(Guide_Q(guide_text::Stop_To_Save, false)));

    // Ctrl+S while running.
    QToolTip::hideText();
    Action("Menu_Save_As")->trigger();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), Guide_Q(guide_text::Stop_To_Save, false) + space);
    EXPECT_TRUE(prompts.file_dialogs.empty());
    QToolTip::hideText();

    // Stopped: the command runs (its file dialog) and nothing is said.
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    ASSERT_TRUE(Wait_For([&] { return !State().Run_State.load(); }));
    Action("Menu_Save_As")->trigger();
    EXPECT_EQ(prompts.file_dialogs.size(), 1u);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().startsWith(Guide_Q(guide_text::Stop_To_Save, false)));
}

// A disabled generator control says why, and says what it does again once
// offered.
TEST_F(Guidance_Window, DisabledGeneratorControlsSayWhy) {
    for (const bool ru : {false, true}) {
        SCOPED_TRACE(ru ? "Russian" : "English");
        if (app) app->Shutdown();
        app.reset();
        Start(Backend::Virtual, ru ? "[Common]\nRussian=1\n" : "[Common]\nRussian=0\n");
        QWidget* rect = Button("SpeedButton_Rect");
        QWidget* coarse = Child<QScrollBar>("ScrollBar_F_fast");
        const QString rect_tip = Guide_Q(tip_text::Wave_Rect, ru);
        EXPECT_EQ(rect->toolTip(), rect_tip);

        QTest::mouseClick(Button("SpeedButton_Pulse"), Qt::LeftButton);
        EXPECT_FALSE(rect->isEnabled());
        EXPECT_EQ(rect->toolTip(), Guide_Q(guide_text::Waves_In_Pulse, ru));
        QTest::mouseClick(Button("SpeedButton_Pulse"), Qt::LeftButton);
        EXPECT_TRUE(rect->isEnabled());
        EXPECT_EQ(rect->toolTip(), rect_tip);

        QTest::mouseClick(Button("SpeedButton_10M_1mS"), Qt::LeftButton);
        EXPECT_EQ(rect->toolTip(), Guide_Q(guide_text::Waves_High_Range, ru));
        QTest::mouseClick(Button("SpeedButton__10uS_Noise"), Qt::LeftButton);
        EXPECT_FALSE(coarse->isEnabled());
        EXPECT_EQ(coarse->toolTip(), Guide_Q(guide_text::Bars_Noise, ru));
        // Disabled already, the waveform buttons' reason changes with the range.
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), rect->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(rect, &help);
        EXPECT_EQ(rect->toolTip(), Guide_Q(guide_text::Waves_Noise, ru));
        QToolTip::hideText();
    }
}

}  // namespace
}  // namespace tovan::test
