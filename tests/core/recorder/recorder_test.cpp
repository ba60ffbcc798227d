// The recorder's commands without acquisition: admission, Start and Stop,
// the companion text file, the close question, and write errors from a
// disk that fails on demand; the frequency-meter log's file.
#include "recorder/recorder.h"

#include <gtest/gtest.h>

#include "recorder/fm_log.h"
#include "recorder_test_support.h"

namespace tovan {
namespace {

using namespace rec_test;

// The recorder and the log ask for the time through Fn on each use, so adding milliseconds to `t`
// between calls moves the time they see.
struct Clock {
    // Starts one minute before midnight, so a few seconds of recording stay within the day while
    // longer ones cross midnight.
    Local_Ms t = Local_Ms_Of(2026, 12, 10, 23, 59, 0);
    // The lambda captures `this`, so the Clock must outlive what it is handed to. The fixture
    // declares it before `rec`, so `rec` is destroyed first.
    std::function<Local_Ms()> Fn() {
        return [this] { return t; };
    }
};

class Recorder_Window : public ::testing::Test {
protected:
    void SetUp() override {
        ps.s->Set_Last_Dir(dir.path.string());
        ps.Set_Frame(400, false);
    }
    // Made on first use, so a test, or a loop case after rec.reset(), can set the disk, the folder
    // and the frame before the recorder is built with the failing disk and the hand-moved clock.
    Recorder& Rec() {
        if (!rec) rec = std::make_unique<Recorder>(*ps.s, ps.prompts, Recorder_Env{disk.Fn(), clock.Fn()});
        return *rec;
    }
    // The texts of all prompts shown so far, in order, for whole-list comparisons.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& s : ps.prompts.shown) t.push_back(s.text);
        return t;
    }
    Temp_Dir dir;
    Plain_Session ps;
    // Declared, like the clock, before `rec`, which is therefore destroyed first and never calls
    // into a destroyed disk or clock.
    Failing_Disk disk;
    Clock clock;
    std::unique_ptr<Recorder> rec;
};

TEST_F(Recorder_Window, AdmissionRefusedInEachFailingCondition) {
    struct Case {
        const char* name;
        bool run, slow, fpga;
        Ft_Status link;
        bool admitted;
    };
    const Case cases[] = {
        {"all met", true, true, true, Ft_Ok, true},
        {"RUN up", false, true, true, Ft_Ok, false},
        {"triggered or fast", true, false, true, Ft_Ok, false},
        {"no FPGA", true, true, false, Ft_Ok, false},
        {"link failed", true, true, true, Ft_Io_Error, false},
    };
    // One recorder answers every case; only the session state changes between calls, so each Admit
    // reads it afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case counts only its own prompts.
        ps.prompts.shown.clear();
        ps.s->Inst().Settings.Run = c.run;
        ps.s->Inst().Settings.Slow_Untriggered = c.slow;
        ps.s->Inst().State.FPGA_OK = c.fpga;
        ps.s->Inst().State.Link_Status = c.link;
        EXPECT_EQ(Rec().Admit(), c.admitted);
        if (c.admitted) {
            EXPECT_TRUE(ps.prompts.shown.empty());
        } else {
            ASSERT_EQ(ps.prompts.shown.size(), 1u);
            EXPECT_EQ(ps.prompts.shown[0].title, "Recorder");
            EXPECT_EQ(ps.prompts.shown[0].text, "Run 0.1 .. 20 S/Div. Disable Trigger.");
            EXPECT_EQ(ps.prompts.shown[0].icon, Prompt_Icon::Error);
        }
    }
}

TEST_F(Recorder_Window, StartThenStopGivesAnEmptyFileAndItsText) {
    Rec().Open_Window();
    const std::string bin = dir.File("recorder.bin");
    // Opening the window proposes recorder.bin in the last folder used.
    EXPECT_EQ(Rec().Get_View().file, bin);
    EXPECT_EQ(Rec().Get_View().size_label, "Size = ...");
    Rec().Start();
    ASSERT_TRUE(Rec().Recording());
    Recorder::View v = Rec().Get_View();
    // While recording, only Stop is enabled.
    EXPECT_FALSE(v.file_enabled || v.start_enabled || v.exit_enabled);
    EXPECT_TRUE(v.stop_enabled);
    EXPECT_TRUE(ps.s->Inst().State.Rec_Active.load());
    // 5000 ms later the label shows 0 whole days and 00:00:05.
    clock.t += 5000;
    Rec().Tick();
    EXPECT_EQ(Rec().Get_View().size_label, "Size = 0 Bytes    Time = 0  00:00:05");
    Rec().Stop();
    EXPECT_FALSE(Rec().Recording());
    EXPECT_FALSE(ps.s->Inst().State.Rec_Active.load());
    // No bytes were handed over, so the file exists and is empty.
    EXPECT_EQ(Read(bin), "");
    const std::string text = Read(dir.File("recorder.txt"));
    // rfind at position 0 checks that the text starts with these lines.
    EXPECT_EQ(text.rfind("Oscilloscope recorder file = recorder.bin\r\n\r\nSampling rate = ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nStart recording = 12/10/26 23:59:00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nStop recording = 12/10/26 23:59:05\r\nSize = 0 Bytes\r\nTime = 0  00:00:05\r\n"),
              std::string::npos)
        << text;
    ASSERT_EQ(ps.prompts.shown.size(), 1u);  // the Stop question only
    EXPECT_EQ(ps.prompts.shown[0].text, "Stop recording?");
}

TEST_F(Recorder_Window, ARecordingOverDaysReportsWholeDays) {
    Rec().Open_Window();
    Rec().Start();
    clock.t += (2 * 86400 + 3600 + 2 * 60 + 3) * 1000LL;  // across two midnights
    Rec().Tick();
    // 2 days, 1 hour, 2 minutes and 3 seconds after the start read as 2 and 01:02:03.
    EXPECT_EQ(Rec().Get_View().size_label, "Size = 0 Bytes    Time = 2  01:02:03");
}

TEST_F(Recorder_Window, RefusingTheStopQuestionAtCloseKeepsRecording) {
    Rec().Open_Window();
    Rec().Start();
    ps.prompts.Answer(Prompt_Answer::No);
    // With No, Close_Request returns false, and the recording goes on taking bytes.
    EXPECT_FALSE(Rec().Close_Request());
    EXPECT_TRUE(Rec().Recording());
    ps.Collect({1, 2, 3});
    Rec().Hand_Over();
    EXPECT_EQ(Rec().Rec_Bytes(), 3u);
    ps.prompts.Answer(Prompt_Answer::Yes);
    // With Yes, closing stops the recording first, and the file holds the three bytes taken in the
    // meantime.
    EXPECT_TRUE(Rec().Close_Request());
    EXPECT_FALSE(Rec().Recording());
    EXPECT_EQ(Read(dir.File("recorder.bin")), std::string("\x01\x02\x03", 3));
}

// The companion text file would have the recording's own name, yet the file read back holds
// exactly the recorded bytes, so no text is written over them.
TEST_F(Recorder_Window, ARecordingNamedTxtKeepsItsBytes) {
    Rec().Open_Window();
    ps.prompts.Choose_File(dir.File("rec.txt"));
    Rec().Choose_File();
    ps.prompts.unscripted_answer = Prompt_Answer::Yes;
    Rec().Start();
    ps.Collect({7, 8, 9});
    Rec().Hand_Over();
    Rec().Stop();
    EXPECT_EQ(Read(dir.File("rec.txt")), std::string("\x07\x08\x09", 3));
}

TEST_F(Recorder_Window, ReplaceQuestionAndNotReady) {
    const std::string bin = dir.File("recorder.bin");
    std::ofstream(bin) << "kept";
    Rec().Open_Window();
    // No to the Replace question: Start does not begin, and the old file keeps its contents.
    ps.prompts.Answer(Prompt_Answer::No);
    Rec().Start();
    EXPECT_FALSE(Rec().Recording());
    EXPECT_EQ(Read(bin), "kept");
    EXPECT_EQ(Texts(), std::vector<std::string>{bin + "\r\nThe file already exists. Replace existing file?"});

    // No frame yet: Start stays off until the window opens again, whatever
    // file is chosen.
    ps.Set_Frame(0, false);
    // Reopened without a frame, so Start is disabled for as long as this window stays open.
    Rec().Open_Window();
    EXPECT_FALSE(Rec().Get_View().start_enabled);
    ps.Set_Frame(400, false);
    ps.prompts.Choose_File(dir.File("other.bin"));
    Rec().Choose_File();
    EXPECT_EQ(Rec().Get_View().file, dir.File("other.bin"));
    // A file chosen in the same folder leaves Last_Dir as it was.
    EXPECT_EQ(ps.s->Last_Dir(), dir.path.string());
    // Still disabled even though a frame now exists; the frame is only looked at when the window
    // opens.
    EXPECT_FALSE(Rec().Get_View().start_enabled);
    Rec().Start();
    EXPECT_FALSE(Rec().Recording());
}

TEST_F(Recorder_Window, FileThatCannotBeCreated) {
    // The folder does not exist, so opening the recording file fails and the only prompt is the
    // error for its full path.
    ps.s->Set_Last_Dir((dir.path / "missing").string());
    Rec().Open_Window();
    Rec().Start();
    EXPECT_FALSE(Rec().Recording());
    EXPECT_EQ(Texts(), std::vector<std::string>{(dir.path / "missing" / "recorder.bin").string() +
                                                "\r\nCan't open file for writing."});
}

// A disk that fails: the recording ends at once with the file holding
// exactly what Rec_Bytes counts, the lines and the text file say why, and
// the user is told once.
TEST_F(Recorder_Window, WriteErrorsEndTheRecording) {
    struct Case {
        const char* name;
        long long budget;  // bytes the disk takes (-1: all)
        bool flush_fails;
        std::error_code why;
        uint64_t bytes;  // what the file and the count hold
        const char* line;  // the reason in the lines
    };
    // Blocks are 100 bytes each. A budget of 150 takes the first block and half the second, so 150
    // bytes are counted. A budget of 200 takes two whole blocks, and the third fails at once.
    const Case cases[] = {
        {"full at once", 0, false, std::make_error_code(std::errc::no_space_on_device), 0,
         "Recording stopped: the file could not be written. The disk is full."},
        {"full within a block", 150, false, std::make_error_code(std::errc::no_space_on_device), 150,
         "Recording stopped: the file could not be written. The disk is full."},
        {"full at a block's end", 200, false, std::make_error_code(std::errc::no_space_on_device), 200,
         "Recording stopped: the file could not be written. The disk is full."},
        {"stick removed", 120, false, std::make_error_code(std::errc::io_error), 120,
         "Recording stopped: the file could not be written. Input/output error."},
        {"flush at Stop", -1, true, {}, 300, "The file may not have been saved completely. Input/output error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, built after the disk is set, so a recording ended by the
        // previous case does not carry over.
        rec.reset();
        ps.prompts.shown.clear();
        disk.budget = c.budget;
        disk.flush_fails = c.flush_fails;
        disk.why = c.why;
        Rec().Open_Window();
        Rec().Start();
        ASSERT_TRUE(Rec().Recording());
        // Up to three 100-byte blocks, each filled with its block number; the loop ends early once
        // a write error has stopped the recording.
        for (int block = 0; block < 3 && Rec().Recording(); ++block) {
            ps.Collect(std::vector<uint8_t>(100, static_cast<uint8_t>(block + 1)));
            Rec().Hand_Over();
        }
        // When only the flush fails, all 300 bytes were taken, so the recording is still running,
        // and the error comes out of Stop, after its question.
        if (c.flush_fails) {
            EXPECT_TRUE(Rec().Recording());
            Rec().Stop();
        } else {
            EXPECT_FALSE(Rec().Recording());
            EXPECT_FALSE(ps.s->Inst().State.Rec_Active.load());
            ps.Collect({9, 9});  // later bytes go nowhere
            Rec().Hand_Over();
            Rec().Tick();
        }
        // The count and the file's size must agree, so nothing counted is missing from the file
        // and nothing in it went uncounted.
        EXPECT_EQ(Rec().Rec_Bytes(), c.bytes);
        EXPECT_EQ(fs::file_size(dir.File("recorder.bin")), c.bytes);
        const std::vector<std::string> memo = Rec().Get_View().memo;
        EXPECT_EQ(memo.back(), c.line);
        const std::string text = Read(dir.File("recorder.txt"));
        // In the companion text, the reason line comes directly before the size line.
        EXPECT_NE(text.find(std::string(c.line) + "\r\nSize = " + std::to_string(c.bytes) + " Bytes\r\n"),
                  std::string::npos)
            << text;
        // Told once, after the Stop question where there was one.
        const auto& shown = ps.prompts.shown;
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().icon, Prompt_Icon::Error);
        EXPECT_EQ(shown.back().text.rfind(dir.File("recorder.bin") + "\r\n", 0), 0u);
        // In the flush case, the Stop question comes before the error; otherwise the error is the
        // only prompt.
        EXPECT_EQ(shown.size(), c.flush_fails ? 2u : 1u);
        // A later tick must not repeat the message.
        Rec().Tick();
        EXPECT_EQ(ps.prompts.shown.size(), shown.size());
        // Removed so the next case starts with no file to replace.
        fs::remove(dir.File("recorder.bin"));
        fs::remove(dir.File("recorder.txt"));
    }
}

// The recording file taken away while recording. Gone from the disk
// (deleted, or another file put under its name) the recording ends at the
// next tick as after a failed write, with its own reason, in the language
// of the moment; moved or still linked elsewhere it goes on, since what is
// written is kept.
TEST_F(Recorder_Window, ARecordingFileTakenAwayIsNoticedAtTheNextTick) {
    const std::string bin = dir.File("recorder.bin");
    struct Case {
        const char* name;
        void (*take)(const std::string& bin);
        bool lost;
        bool russian;
        std::string kept_at;  // where the bytes are when not lost
    };
    // Lost where the name no longer leads to the file being written: deleted, replaced, or renamed
    // over. Moved, or with a hard link left, the same file still holds the data, and recording
    // goes on.
    const Case cases[] = {
        {"deleted", [](const std::string& b) { fs::remove(b); }, true, false, ""},
        {"deleted, in Russian", [](const std::string& b) { fs::remove(b); }, true, true, ""},
        {"another file in its place",
         [](const std::string& b) {
             fs::remove(b);
             std::ofstream(b) << "other";
         },
         true, false, ""},
        {"another file renamed over it",
         [](const std::string& b) {
             std::ofstream(b + ".new") << "other";
             fs::rename(b + ".new", b);
         },
         true, false, ""},
        {"moved", [](const std::string& b) { fs::rename(b, b + ".moved"); }, false, false, bin + ".moved"},
        {"deleted with a second link left",
         [](const std::string& b) {
             fs::create_hard_link(b, b + ".link");
             fs::remove(b);
         },
         false, false, bin + ".link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder, including the .moved and .link files left by earlier cases.
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        rec.reset();
        ps.prompts.shown.clear();
        // Set before the recorder is made; the reason's language follows this setting.
        ps.s->Inst().Settings.Russian = c.russian;
        Rec().Open_Window();
        Rec().Start();
        ASSERT_TRUE(Rec().Recording());
        ps.Collect(std::vector<uint8_t>(100, 1));
        Rec().Hand_Over();
        c.take(bin);
        // The loss is noticed by the tick, not at the moment the file is taken away.
        Rec().Tick();
        EXPECT_EQ(Rec().Recording(), !c.lost);
        EXPECT_EQ(ps.s->Inst().State.Rec_Active.load(), !c.lost);
        if (c.lost) {
            const std::string why = c.russian ? "Запись остановлена: файл записи удален."
                                              : "Recording stopped: the recording file was deleted.";
            EXPECT_EQ(Rec().Get_View().memo.back(), why);
            const std::string text = Read(dir.File("recorder.txt"));
            EXPECT_NE(text.find(why + "\r\n" + (c.russian ? "Записано = 100 Байт" : "Size = 100 Bytes") + "\r\n"),
                      std::string::npos)
                << text;
            ASSERT_EQ(ps.prompts.shown.size(), 1u);
            EXPECT_EQ(ps.prompts.shown[0].text, bin + "\r\n" + why);
            EXPECT_EQ(ps.prompts.shown[0].icon, Prompt_Icon::Error);
            ps.Collect({9, 9});  // later bytes go nowhere, and nothing is told twice
            Rec().Hand_Over();
            Rec().Tick();
            EXPECT_EQ(ps.prompts.shown.size(), 1u);
            EXPECT_TRUE(Rec().Get_View().start_enabled);
            // Where another file took the name, the recorder must not have written into it.
            if (fs::exists(bin)) {
                EXPECT_EQ(Read(bin), "other");
            }
        } else {
            EXPECT_TRUE(ps.prompts.shown.empty());
            ps.Collect(std::vector<uint8_t>(50, 2));
            Rec().Hand_Over();
            Rec().Stop();
            // The bytes from before and after the move are in the file now at `kept_at`, so the
            // recorder kept writing to the file it had open.
            EXPECT_EQ(Read(c.kept_at), std::string(100, '\x01') + std::string(50, '\x02'));
        }
    }
}

// The program ends (Exit, a signal): a recording, running or ended by a
// failed write, is finished as Stop finishes it, its text file written,
// without a question or a message; a text file already there stays.
TEST_F(Recorder_Window, ShutdownFinishesTheRecordingWithoutAWord) {
    const struct {
        const char* name;
        long long budget;  // bytes the disk takes (-1: all)
        bool old_text;     // a text file of that name exists
        uint64_t bytes;
    } cases[] = {
        {"running", -1, false, 200},
        {"ended by a full disk", 150, false, 150},
        {"old text file", -1, true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.reset();
        ps.prompts.shown.clear();
        disk.budget = c.budget;
        disk.why = std::make_error_code(std::errc::no_space_on_device);
        // The old text file exists before Start, so it is there when Shutdown would write its own.
        if (c.old_text) std::ofstream(dir.File("recorder.txt"), std::ios::binary) << "keep me";
        Rec().Open_Window();
        Rec().Start();
        for (int block = 0; block < 2; ++block) {
            ps.Collect(std::vector<uint8_t>(100, 1));
            Rec().Hand_Over();
        }
        // Finishes as Stop does, but asks no question and shows no message.
        Rec().Shutdown();
        EXPECT_FALSE(Rec().Recording());
        // The text after << is evaluated only when the check fails, so front() is read only when a
        // prompt exists.
        EXPECT_TRUE(ps.prompts.shown.empty()) << ps.prompts.shown.front().text;
        // With a budget of 150, the second 100-byte block is cut halfway.
        EXPECT_EQ(fs::file_size(dir.File("recorder.bin")), c.bytes);
        const std::string text = Read(dir.File("recorder.txt"));
        // An existing text file is left as it was; none is written over it.
        if (c.old_text)
            EXPECT_EQ(text, "keep me");
        else
            EXPECT_NE(text.find("Size = " + std::to_string(c.bytes) + " Bytes\r\n"), std::string::npos) << text;
        fs::remove(dir.File("recorder.bin"));
        fs::remove(dir.File("recorder.txt"));
    }
}

// --- frequency-meter log -----------------------------------------------------------

class FM_Log_File : public ::testing::Test {
protected:
    // Built on first use, after a test has set the disk, so the failing disk, the clock and the
    // temp folder are in place when the log is made.
    FM_Log& Log() {
        if (!log) {
            log = std::make_unique<FM_Log>(*ps.s, ps.prompts,
                                           FM_Log_Env{disk.Fn(), clock.Fn(), [this] { return dir.path.string(); }});
            // Records, in order, each on or off change the log reports.
            log->On_Change([this](bool on) { changes.push_back(on); });
        }
        return *log;
    }
    // Writes a frequency-meter count and gate into the session's shared frame, where the log reads
    // them at the next tick.
    void Set_Reading(int32_t count, int32_t gate) {
        ps.s->With_Frame_Mutable([&](Frame_Data& f, Status_Values&) {
            f.Info.FM_Count = count;
            f.Info.FM_Gate = gate;
        });
    }
    Temp_Dir dir;
    Plain_Session ps;
    Failing_Disk disk{"FMlog.txt"};
    Clock clock;
    std::unique_ptr<FM_Log> log;
    std::vector<bool> changes;
};

TEST_F(FM_Log_File, OffAndOnAgainAppendsASecondSeparator) {
    Log().Tick();  // off: nothing written
    Log().Toggle();
    EXPECT_TRUE(Log().On());
    // Even with no reading yet, a tick while on writes a line, as "Fin = ...".
    Log().Tick();  // no gate time yet
    // The reading that the log prints as 1.000000 KHz.
    Set_Reading(1001, 100000000);
    clock.t += 1000;
    Log().Tick();
    Log().Toggle();
    // A tick while off writes nothing; toggling on again appends a second separator with no line
    // after it.
    Log().Tick();
    Log().Toggle();
    EXPECT_EQ(Read(dir.File("FMlog.txt")),
              "=====================================\r\n"
              "12/10/26 23:59:00     Fin = ...\r\n"
              "12/10/26 23:59:01     Fin = 1.000000 KHz\r\n"
              "=====================================\r\n");
    // On, off, on: three changes, each reported once.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(ps.prompts.shown.empty());
}

TEST_F(FM_Log_File, AFailingFileIsReportedOnceAndTheItemUnchecked) {
    disk.budget = 40 + 33;  // the separator and one line
    Log().Toggle();
    // Several ticks: once the budget is used up, the log turns itself off, and the later ticks
    // neither write nor tell again.
    for (int i = 0; i < 5; ++i) Log().Tick();
    EXPECT_FALSE(Log().On());
    // The failure turns the log off through the same change callback that Toggle uses.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    ASSERT_EQ(ps.prompts.shown.size(), 1u);
    EXPECT_EQ(ps.prompts.shown[0].title, "FM Log");
    EXPECT_EQ(ps.prompts.shown[0].text,
              "FMlog.txt\r\nLogging stopped: the file could not be written.\r\nThe disk is full.");
}

TEST_F(FM_Log_File, AFileThatCannotBeOpenedLeavesTheItemUnchecked) {
    fs::create_directory(dir.File("FMlog.txt"));  // a folder in its place
    Log().Toggle();
    EXPECT_FALSE(Log().On());
    // No change is reported, since the log never came on.
    EXPECT_TRUE(changes.empty());
    ASSERT_EQ(ps.prompts.shown.size(), 1u);
    EXPECT_EQ(ps.prompts.shown[0].text, "FMlog.txt\r\nCan't open file for writing.");
}

}  // namespace
}  // namespace tovan
