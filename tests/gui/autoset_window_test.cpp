// Auto-set from the window on the virtual instrument: the button and Ctrl+A
// run it (the scope shows the generator's signal at its range, 2 to 5
// periods, triggered at its middle), the note's Cancel puts every setting
// back, and the button says what it does in both languages.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_test_support.h"
#include "autoset/autoset_rules.h"
#include "i18n/bench_texts.h"

namespace tovan::test {
namespace {

// Starts the virtual instrument with the generator's signal on the input, so auto-set always has a
// known signal to measure.
class Autoset_Window : public App_Session {
protected:
    void SetUp() override {
        // Start can fail fatally inside a helper, which only returns from that helper; this check
        // stops SetUp before it clicks buttons on an application that never came up.
        Start(Backend::Virtual);
        ASSERT_FALSE(HasFatalFailure());
        // The generator's 1 kHz, 4 V sine on the input.
        QTest::mouseClick(Button("SpeedButton_GenOn"), Qt::LeftButton);
        ASSERT_TRUE(app->Inst().Settings.Gen_On);
    }
    Scope_Settings& S() { return app->Inst().Settings; }
    // Checks shared by the button and Ctrl+A paths: no prompt was shown, the scope runs and is
    // triggered, and each control shows the chosen step.
    void Expect_Set_For_The_Sine() {
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(S().Run);
        EXPECT_TRUE(Button("SpeedButton_Run")->isChecked());
        EXPECT_TRUE(S().Trig_On);
        EXPECT_EQ(S().Volts_Div, 0);  // 8 V peak-to-peak: 2 V/div
        EXPECT_TRUE(Button("SpeedButton_2V")->isChecked());
        // 1000.0 is the generator's 1 kHz. The 1e-9 margin lets exactly two periods pass despite
        // floating-point rounding in Periods_Shown.
        const double periods = Periods_Shown(S().Time_Div, 1000.0);
        EXPECT_GE(periods, 2.0 - 1e-9);
        EXPECT_LE(periods, 5.0);
        // Time_Steps maps the chosen step to its button's name; that button must be the checked
        // one, so the controls follow the settings.
        EXPECT_TRUE(Button(Time_Steps[static_cast<size_t>(S().Time_Div)].button)->isChecked());
        // The zero level may differ from the centre code by up to 8 codes.
        EXPECT_NEAR(S().Zero_Level, Autoset_Centre_Code, 8);
        // The note exists after auto-set but must be hidden once auto-set has finished without
        // Cancel.
        QDialog* note = app->Window().findChild<QDialog*>(QStringLiteral("Form_Autoset"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isHidden());
    }
};

TEST_F(Autoset_Window, ButtonSetsTheScopeForTheSignal) {
    // Starts from the far ends, the last volts step and time step 20, so auto-set must change both
    // to reach the expected values.
    S().Volts_Div = Volts_Step_Count - 1;
    S().Time_Div = 20;
    app->Inst().Apply_Settings();
    QTest::mouseClick(Button("SpeedButton_Autoset"), Qt::LeftButton);
    Expect_Set_For_The_Sine();
}

TEST_F(Autoset_Window, CtrlAIsTheKey) {
    QAction* a = app->Window().findChild<QAction*>(QStringLiteral("Action_Autoset"));
    ASSERT_NE(a, nullptr);
    // The shortcut is checked on the action itself, and the window is activated so the key event
    // reaches the action's shortcut.
    EXPECT_EQ(a->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    app->Window().activateWindow();
    QTest::keyClick(&app->Window(), Qt::Key_A, Qt::ControlModifier);
    Expect_Set_For_The_Sine();
}

// In a value field Ctrl+A selects its text, as in any text field.
TEST_F(Autoset_Window, CtrlAInAFieldSelectsItsText) {
    // Taken before the key press: Ctrl+A in a field must leave every compared setting as it was.
    const Scope_Settings before = S();
    auto* field = app->Window().findChild<QLineEdit*>(QStringLiteral("Edit_F_fast"));
    ASSERT_NE(field, nullptr);
    app->Window().activateWindow();
    field->setFocus();
    // Clears any selection first, so a full selection afterwards can only come from the key.
    field->deselect();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), field->text());
    // Without this check, an empty field would pass the selection check trivially.
    EXPECT_FALSE(field->text().isEmpty());
    EXPECT_EQ(S().Run, before.Run);
    EXPECT_EQ(S().Volts_Div, before.Volts_Div);
    EXPECT_EQ(S().Time_Div, before.Time_Div);
    EXPECT_EQ(S().Zero_Level, before.Zero_Level);
}

TEST_F(Autoset_Window, CancelInTheNotePutsEverythingBack) {
    S().Volts_Div = Volts_Step_Count - 1;
    S().Time_Div = 20;
    S().Zero_Level = 60;
    app->Inst().Apply_Settings();
    // Syncs the buttons with the changed settings before the snapshot, so the expected checked
    // buttons reflect this state.
    app->Window().Sync_Controls();
    const Scope_Settings before = S();
    // Runs while the application waits on a dialog; it clicks Cancel only once the note is
    // visible, and does nothing on earlier calls.
    on_dialog_wait = [&] {
        auto* note = app->Window().findChild<QDialog*>(QStringLiteral("Form_Autoset"));
        if (note && note->isVisible())
            QTest::mouseClick(note->findChild<QPushButton*>(QStringLiteral("Button_Cancel")), Qt::LeftButton);
    };
    QTest::mouseClick(Button("SpeedButton_Autoset"), Qt::LeftButton);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(S().Run, before.Run);
    EXPECT_EQ(S().Volts_Div, before.Volts_Div);
    EXPECT_EQ(S().Time_Div, before.Time_Div);
    EXPECT_EQ(S().Zero_Level, before.Zero_Level);
    EXPECT_EQ(S().Trig_On, before.Trig_On);
    // After Cancel the buttons match the restored settings as well: RUN up and the 50 mV step
    // checked.
    EXPECT_FALSE(Button("SpeedButton_Run")->isChecked());
    EXPECT_TRUE(Button("SpeedButton_50mV")->isChecked());
}

TEST_F(Autoset_Window, ButtonSaysWhatItDoesInBothLanguages) {
    QToolButton* b = Button("SpeedButton_Autoset");
    // false selects the English texts; after Menu_Russian, true selects the Russian ones, and the
    // button must update without a restart.
    EXPECT_EQ(b->text(), QString::fromUtf8(autoset_text::Button(false)));
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(autoset_text::Tip(false)));
    EXPECT_TRUE(b->toolTip().contains(QStringLiteral("Ctrl+A")));
    app->Window().findChild<QAction*>(QStringLiteral("Menu_Russian"))->trigger();
    EXPECT_EQ(b->text(), QString::fromUtf8(autoset_text::Button(true)));
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(autoset_text::Tip(true)));
    // Beside "Auto", inside the Scope panel.
    const QRect auto_rect = Button("SpeedButton_Auto")->geometry();
    // Same top as the Auto button, to its right, and wholly inside its parent panel.
    EXPECT_EQ(b->y(), auto_rect.y());
    EXPECT_GT(b->x(), auto_rect.right());
    EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry()));
}

}  // namespace
}  // namespace tovan::test
