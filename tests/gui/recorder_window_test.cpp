// The recorder window and the frequency-meter log item as the application
// wires them, on the virtual instrument with its manual clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app_test_support.h"
#include "gui/exit_sequence.h"
#include "gui/features/recorder_feature.h"

namespace tovan::test {
namespace {

class Recorder_Window : public App_Session {
protected:
    QAction* Action(const char* name) {
        return app->Window().findChild<QAction*>(QString::fromLatin1(name));
    }
    // The recorder dialog is looked up as a child of the main window; null while none exists.
    Recorder_Dialog* Dialog() { return app->Window().findChild<Recorder_Dialog*>(); }
    QPushButton* Push(const char* name) { return Dialog()->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString Label() { return Dialog()->findChild<QLabel*>(QStringLiteral("Label_Size"))->text(); }
    // RUN down on a slow untriggered scroll.
    void Scroll() {
        // RUN, trigger off and a 100 ms step meet the three conditions that the refusal message in
        // a later test names.
        QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
        app->Inst().Settings.Trig_On = false;
        app->Window().Time_Div_Clicked(Time_Step_100mS);
        ASSERT_TRUE(Wait_For([&] { return State().FPGA_OK.load() && Info().Ring_Flag == 1; }));
    }
};

TEST_F(Recorder_Window, RecordsWhileTheDisplayScrolls) {
    Start(Backend::Virtual);
    Scroll();
    // The dialog's proposed file is recorder.bin in this folder, as checked below.
    app->Session().Set_Last_Dir(dir.path().toStdString());
    Action("Menu_Recorder")->trigger();
    ASSERT_TRUE(Dialog()->isVisible());
    // The main window counts as busy while the recorder is open, and stops being busy only after
    // Exit.
    EXPECT_TRUE(app->Window().Busy());
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("Recorder"));
    EXPECT_EQ(Label(), QStringLiteral("Size = ..."));
    EXPECT_FALSE(Push("Button_Stop")->isEnabled());
    EXPECT_EQ(Dialog()->findChild<QLineEdit*>(QStringLiteral("Edit_File"))->text(),
              QDir(dir.path()).filePath(QStringLiteral("recorder.bin")));
    EXPECT_TRUE(Dialog()->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Info"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Sampling rate = ")));

    QTest::mouseClick(Push("Button_Start"), Qt::LeftButton);
    EXPECT_TRUE(Push("Button_Stop")->isEnabled());
    EXPECT_FALSE(Push("Button_Exit")->isEnabled());
    // Waiting for more than 2000 bytes ensures real data has been written before the controls are
    // tested.
    ASSERT_TRUE(Wait_For([&] { return app->Recorder().Rec_Bytes() > 2000; }));
    const uint32_t frames = State().Frames_Total.load();
    // Frames keep arriving during the recording, so the display goes on scrolling.
    ASSERT_TRUE(Wait_For([&] { return State().Frames_Total.load() > frames + 3; }));  // it scrolls on

    // Esc does nothing while Exit is not offered.
    QTest::keyClick(Dialog(), Qt::Key_Escape);
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_TRUE(app->Recorder().Recording());

    // The close box asks; No keeps recording.
    prompts.Answer(Prompt_Answer::No);
    // The No answer is queued before closing, so the close box's question returns No and the
    // dialog stays open.
    Dialog()->close();
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_TRUE(app->Recorder().Recording());

    // Stop also asks; the Yes queued here lets it go through.
    prompts.Answer(Prompt_Answer::Yes);
    QTest::mouseClick(Push("Button_Stop"), Qt::LeftButton);
    EXPECT_FALSE(app->Recorder().Recording());
    QFile bin(QDir(dir.path()).filePath(QStringLiteral("recorder.bin")));
    // The file on disk holds exactly the byte count the recorder reports, and a recorder.txt
    // description is written beside it.
    EXPECT_EQ(static_cast<uint64_t>(bin.size()), app->Recorder().Rec_Bytes());
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("recorder.txt"))));
    EXPECT_TRUE(Label().startsWith(QStringLiteral("Size = ")));

    QTest::mouseClick(Push("Button_Exit"), Qt::LeftButton);
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_FALSE(app->Window().Busy());
}

// The recording file deleted while recording: the window's own timer
// notices it within a tick, the recording stops and the user is told.
TEST_F(Recorder_Window, DeletedRecordingFileStopsTheRecording) {
    Start(Backend::Virtual);
    Scroll();
    app->Session().Set_Last_Dir(dir.path().toStdString());
    Action("Menu_Recorder")->trigger();
    ASSERT_TRUE(Dialog()->isVisible());
    QTest::mouseClick(Push("Button_Start"), Qt::LeftButton);
    ASSERT_TRUE(Wait_For([&] { return app->Recorder().Rec_Bytes() > 0; }));
    const QString bin = QDir(dir.path()).filePath(QStringLiteral("recorder.bin"));
    ASSERT_TRUE(QFile::remove(bin));
    // The wait is long so that the window's timer has ample time to notice the deleted file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->Recorder().Recording(); }, 60000));
    const std::string why = "Recording stopped: the recording file was deleted.";
    ASSERT_FALSE(Texts().empty());
    // The last message is the file's path, CRLF, then the reason.
    EXPECT_EQ(Texts().back(), bin.toStdString() + "\r\n" + why);
    EXPECT_TRUE(Dialog()
                    ->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Info"))
                    ->toPlainText()
                    .endsWith(QString::fromStdString(why)));
    EXPECT_FALSE(State().Rec_Active.load());
    EXPECT_TRUE(Push("Button_Start")->isEnabled());
    EXPECT_FALSE(Push("Button_Stop")->isEnabled());
    QTest::mouseClick(Push("Button_Exit"), Qt::LeftButton);
    EXPECT_FALSE(Dialog()->isVisible());
}

// SIGTERM (or the session's end) while recording: the recording ends as
// Stop ends it (the file complete, its description written), without the
// Stop question, and the program closes as Exit does.
TEST_F(Recorder_Window, ExitRequestEndsTheRecordingAsStopDoes) {
    Start(Backend::Virtual);
    Scroll();
    app->Session().Set_Last_Dir(dir.path().toStdString());
    Action("Menu_Recorder")->trigger();
    ASSERT_TRUE(Dialog()->isVisible());
    QTest::mouseClick(Push("Button_Start"), Qt::LeftButton);
    ASSERT_TRUE(Wait_For([&] { return app->Recorder().Rec_Bytes() > 2000; }));
    // Cleared so that any prompt the exit raises can be detected.
    prompts.shown.clear();

    bool quit = false;
    // The callable runs when the sequence ends the program, setting quit.
    Exit_Sequence exit(*app, [&] { quit = true; });
    exit.Request();
    ASSERT_TRUE(Wait_For([&] { return quit; }));

    EXPECT_TRUE(exit.Done());
    // The streamed message is evaluated only on failure, so front() is never read from an empty
    // list.
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().text;  // nothing asked
    EXPECT_FALSE(app->Recorder().Recording());
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_FALSE(app->Window().isVisible());
    const uint64_t bytes = app->Recorder().Rec_Bytes();
    EXPECT_EQ(static_cast<uint64_t>(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("recorder.bin"))).size()),
              bytes);
    QFile txt(QDir(dir.path()).filePath(QStringLiteral("recorder.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QByteArray text = txt.readAll();
    // The description records the final size in bytes and a stop time, as after Stop.
    EXPECT_TRUE(text.contains("Size = " + QByteArray::number(static_cast<qulonglong>(bytes)) + " Bytes"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Stop recording = ")) << text.toStdString();
}

TEST_F(Recorder_Window, AlwaysOnTopStaysOffWhileTheRecorderIsOpen) {
    Start(Backend::Virtual);
    Scroll();
    app->Inst().Settings.On_Top = true;
    app->Window().Sync_Controls();
    ASSERT_TRUE(app->Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Action("Menu_Recorder")->trigger();
    ASSERT_TRUE(Dialog()->isVisible());
    // Calling the one-second refresh directly checks that it does not put the on-top flag back
    // while the recorder is open.
    app->Timer1Timer();  // the controls' refresh of every second
    EXPECT_FALSE(app->Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::mouseClick(Push("Button_Exit"), Qt::LeftButton);
    // Exit gives the main window its on-top flag again.
    EXPECT_TRUE(app->Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Recorder_Window, RefusedWithoutAScrollAndMinimisedWithTheApplication) {
    Start(Backend::Virtual);
    // At start RUN is up, so the recorder is refused with the message below.
    Action("Menu_Recorder")->trigger();  // RUN up
    EXPECT_FALSE(Dialog()->isVisible());
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "Run 0.1 .. 20 S/Div. Disable Trigger.");

    Scroll();
    Action("Menu_Recorder")->trigger();
    ASSERT_TRUE(Dialog()->isVisible());
    // Minimising the dialog minimises the main window instead, and the dialog does not stay
    // minimised itself.
    Dialog()->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(app->Window().isMinimized());
    EXPECT_FALSE(Dialog()->windowState() & Qt::WindowMinimized);
    Dialog()->reject();
}

TEST_F(Recorder_Window, FrequencyMeterLogOnlyInServiceMode) {
    Start(Backend::Virtual);
    EXPECT_FALSE(Action("Menu_FMLog")->isVisible());
    // The first application is dropped before a second one starts with service mode on
    // (Debug_tv=1).
    app.reset();
    Start(Backend::Virtual, "[Common]\nRussian=0\n[System]\nDebug_tv=1\n");
    QAction* item = Action("Menu_FMLog");
    ASSERT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("FM_Log"));
    const QString cwd = QDir::currentPath();
    // FMlog.txt is written in the current folder, so the test moves there for the run and moves
    // back afterwards.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    // One refresh tick between switching the log on and off.
    app->Timer1Timer();
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    QDir::setCurrent(cwd);
    QFile log(QDir(dir.path()).filePath(QStringLiteral("FMlog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.startsWith("=====================================\r\n")) << text.toStdString();
    // A separator line and one more line, two CRLF line ends in all.
    EXPECT_EQ(text.count("\r\n"), 2);
}

}  // namespace
}  // namespace tovan::test
