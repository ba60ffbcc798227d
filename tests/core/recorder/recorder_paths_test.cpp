// Hostile paths where the recorder's file, its companion text file and the
// frequency-meter log are written, on the real disk: nothing blocks,
// nothing but a regular file is written (a link only when it leads to one,
// or to a path not there yet), and a refusal is the program's "Can't open
// file for writing." message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "recorder/fm_log.h"
#include "recorder/recorder.h"
#include "recorder_test_support.h"

namespace tovan {
namespace {

using namespace rec_test;

// What stands where the file is written.
struct Path_Case {
    // Joined after the target's prefix to form the test's name, so it may hold only letters,
    // digits and underscores, as gtest requires of parameter names.
    const char* name;
    // Puts it in place at `path`; a descriptor it keeps open goes to `held`.
    void (*make)(const std::string& path, int& held);
    // True when a regular file is expected to be written at the path or at the end of its links;
    // false when the writer must refuse with its "Can't open file for writing." message.
    bool written;           // a regular file is written (through the links)
    // Cases that depend on permission bits; the test is skipped when the effective user id is 0,
    // because root's writes ignore those bits.
    bool root_writes = false;  // only for other users: root may write anywhere
    // With this set, `make` does nothing and the stem is 251 bytes, so the name plus its four-byte
    // extension is exactly 255 bytes, the usual limit for one path component.
    bool long_name = false;    // the file's own name has 255 bytes
    // False skips the Companion target: in read_only_folder the recording file itself cannot be
    // created, so the text file beside it is never reached.
    bool companion = true;     // meaningful for the companion text file
};

void PrintTo(const Path_Case& c, std::ostream* os) { *os << c.name; }

// The folder that holds `path`; some cases put link targets there or change its permissions.
fs::path Folder_Of(const std::string& path) { return fs::path(path).parent_path(); }

// Each entry runs once for each of the three targets through the Combine below. Fields left out
// take the defaults declared in Path_Case.
const Path_Case Paths[] = {
    {"FIFO", [](const std::string& p, int&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
    {"FIFO_being_read",
     [](const std::string& p, int& held) {
         // A FIFO with no reader; a non-blocking open for writing fails on it with ENXIO.
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         // The read end is opened non-blocking so this call returns at once without a writer. With
         // a reader held, an open for writing by the code under test would succeed, so only a type
         // check can refuse the FIFO; the end of the test checks that no byte reached it.
         held = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(held, 0);
     },
     false},
    {"link_to_dev_null", [](const std::string& p, int&) { fs::create_symlink("/dev/null", p); }, false},
    {"link_to_dev_zero", [](const std::string& p, int&) { fs::create_symlink("/dev/zero", p); }, false},
    {"link_to_a_FIFO",
     [](const std::string& p, int&) {
         // The FIFO sits beside the path under a .fifo suffix, and the link holds its full path as
         // given.
         ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0600), 0);
         fs::create_symlink(p + ".fifo", p);
     },
     false},
    {"folder", [](const std::string& p, int&) { fs::create_directory(p); }, false},
    {"link_to_a_folder",
     [](const std::string& p, int&) {
         // The link's target "sub" is relative, so it resolves against the link's own folder,
         // where that folder is made here.
         fs::create_directory(Folder_Of(p) / "sub");
         fs::create_symlink("sub", p);
     },
     false},
    {"loop_of_links",
     [](const std::string& p, int&) {
         // Two links that point at each other, so resolving either ends in ELOOP and no file is
         // ever reached.
         fs::create_symlink(p + ".loop", p);
         fs::create_symlink(p, p + ".loop");
     },
     false},
    {"dangling_link", [](const std::string& p, int&) { fs::create_symlink("not_yet", p); }, true},
    {"chain_of_links_to_a_file",
     [](const std::string& p, int&) {
         // The old text is longer than the three bytes later written, so a file opened without
         // truncation would keep a tail of it and the exact-contents check would fail.
         std::ofstream(Folder_Of(p) / "real") << "old contents, longer than the new ones";
         fs::create_symlink("real", p + ".l1");
         // Two links deep: the path leads to .l1, which leads to "real" by a relative name.
         fs::create_symlink(p + ".l1", p);
     },
     true},
    {"old_file", [](const std::string& p, int&) { std::ofstream(p) << "old contents, longer than the new ones"; }, true},
    {"name_of_255_bytes", [](const std::string&, int&) {}, true, false, true},
    {"read_only_file",
     [](const std::string& p, int&) {
         std::ofstream(p) << "kept";
         // Write permission is taken away only after the text is in place; only the owner's read
         // bit is left.
         fs::permissions(p, fs::perms::owner_read);
     },
     false, true},
    {"read_only_folder",
     [](const std::string& p, int&) { fs::permissions(Folder_Of(p), fs::perms::owner_read | fs::perms::owner_exec); },
     false, true, false, false},
};

// The writer whose file name the hostile object is put at.
enum class Target { Recording, Companion, FM_Log };
void PrintTo(Target t, std::ostream* os) {
    *os << (t == Target::Recording ? "recording" : t == Target::Companion ? "companion" : "log");
}

class Hostile_Path : public ::testing::TestWithParam<std::tuple<Path_Case, Target>> {
protected:
    // TearDown also runs after a fatal failure or a skip, so the held FIFO reader is always closed
    // and the folder is writable again, which read_only_folder needs before its files can be
    // removed.
    void TearDown() override {
        if (held_ >= 0) ::close(held_);
        std::error_code ec;
        // The error_code overload keeps a failure here from throwing inside TearDown.
        fs::permissions(dir_.path, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // Null when nothing was shown, so each caller ASSERTs before it reads the pointer.
    const test_support::Scripted_Prompts::Shown* Last() const {
        return ps_.prompts.shown.empty() ? nullptr : &ps_.prompts.shown.back();
    }
    Temp_Dir dir_;
    Plain_Session ps_;
    // -1 means no descriptor is held.
    int held_ = -1;
};

TEST_P(Hostile_Path, NothingBlocksAndOnlyARegularFileIsWritten) {
    const auto& [c, target] = GetParam();
    if (c.root_writes && ::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    if (c.long_name && target == Target::FM_Log) GTEST_SKIP() << "the log's name is fixed";
    if (!c.companion && target == Target::Companion) GTEST_SKIP() << "the recording would fail first";
    // Gives the session a frame before the recorder is made; without one, Start stays disabled.
    ps_.Set_Frame(400, false);
    ps_.s->Set_Last_Dir(dir_.path.string());
    // Any question not scripted is answered Yes, so a Replace question for an existing name and
    // the Stop question never hold up the run.
    ps_.prompts.unscripted_answer = Prompt_Answer::Yes;  // "Replace?", "Stop recording?"
    const std::string stem = c.long_name ? std::string(255 - 4, 'r') : "rec";
    // The recorder is always pointed at `bin` and writes `txt` beside it with the same stem.
    const std::string bin = dir_.File(stem + ".bin"), txt = dir_.File(stem + ".txt");
    const std::string at = target == Target::Recording   ? bin
                           : target == Target::Companion ? txt
                                                         : dir_.File(FM_Log_File_Name);
    c.make(at, held_);
    // An ASSERT inside `make` only returns from the lambda, so the test stops here instead of
    // going on after a setup that failed.
    if (HasFatalFailure()) return;
    std::error_code ec;
    // symlink_status does not follow links, so a link is recorded as a link. With `ec`, a path not
    // yet there gives not_found instead of throwing, as in the 255-byte case, which ends as a
    // regular file.
    const fs::file_type before = fs::symlink_status(at, ec).type();

    if (target == Target::FM_Log) {
        // The log's folder comes from the third member, a callable that returns the temp folder;
        // the first two stay default.
        FM_Log log(*ps_.s, ps_.prompts, FM_Log_Env{{}, {}, [this] { return dir_.path.string(); }});
        log.Toggle();
        // Toggling on opens the file, and On() reports whether that succeeded.
        EXPECT_EQ(log.On(), c.written);
        if (c.written) {
            // One tick writes a line, and toggling off closes the file before it is read back.
            log.Tick();
            log.Toggle();
            const std::string text = Read(at);
            EXPECT_NE(text.find(FM_Log_Separator), std::string::npos) << text;
            EXPECT_TRUE(ps_.prompts.shown.empty());
        } else {
            ASSERT_TRUE(Last());
            EXPECT_EQ(Last()->title, "FM Log");
            EXPECT_EQ(Last()->text, "FMlog.txt\r\nCan't open file for writing.");
            EXPECT_EQ(Last()->icon, Prompt_Icon::Error);
        }
    } else {
        Recorder rec(*ps_.s, ps_.prompts);
        rec.Open_Window();
        ps_.prompts.Choose_File(bin);
        rec.Choose_File();
        rec.Start();
        // Only a hostile recording path blocks Start. A hostile companion path lets the recording
        // run and fails later, at Stop.
        if (target == Target::Recording && !c.written) {
            EXPECT_FALSE(rec.Recording());
            EXPECT_FALSE(ps_.s->Inst().State.Rec_Active.load());
            ASSERT_TRUE(Last());
            EXPECT_EQ(Last()->title, "Recorder File");
            EXPECT_EQ(Last()->text, bin + "\r\nCan't open file for writing.");
            EXPECT_EQ(Last()->icon, Prompt_Icon::Error);
        } else {
            ASSERT_TRUE(rec.Recording());
            // Three bytes are handed over; Stop, with its question answered Yes, closes the file
            // and writes the companion text.
            ps_.Collect({1, 2, 3});
            rec.Hand_Over();
            rec.Stop();
            EXPECT_FALSE(rec.Recording());
            // Exactly three bytes: where an old, longer file stood, this shows it was truncated.
            EXPECT_EQ(Read(bin), std::string("\x01\x02\x03", 3));
            if (c.written) {
                // rfind at position 0 checks that the text begins with the line naming the
                // recording by its file name only.
                EXPECT_EQ(Read(txt).rfind("Oscilloscope recorder file = " + stem + ".bin\r\n", 0), 0u);
                ASSERT_TRUE(Last());
                EXPECT_NE(Last()->icon, Prompt_Icon::Error) << Last()->text;
            } else {
                ASSERT_TRUE(Last());
                EXPECT_EQ(Last()->title, "Save Text File For Recorder File");
                EXPECT_EQ(Last()->text, txt + "\r\nCan't open file for writing.");
                EXPECT_EQ(Last()->icon, Prompt_Icon::Error);
            }
        }
    }
    // A link stays a link, a FIFO a FIFO, a folder a folder.
    EXPECT_EQ(fs::symlink_status(at, ec).type(), c.long_name ? fs::file_type::regular : before);
    // The reader was opened non-blocking, so read returns 0 or -1 when nothing arrived; a positive
    // count means the code under test wrote into the FIFO.
    if (held_ >= 0) {
        char byte = 0;
        EXPECT_LE(::read(held_, &byte, 1), 0) << "the FIFO's reader got bytes";
    }
}

// 14 path cases times 3 targets makes 42 tests.
INSTANTIATE_TEST_SUITE_P(
    Paths, Hostile_Path,
    ::testing::Combine(::testing::ValuesIn(Paths),
                       ::testing::Values(Target::Recording, Target::Companion, Target::FM_Log)),
    [](const ::testing::TestParamInfo<std::tuple<Path_Case, Target>>& p) {
        // Names such as Recording_FIFO or FM_Log_old_file; the target prefix keeps the names of
        // the three runs of one case apart.
        const Target which = std::get<1>(p.param);
        return std::string(which == Target::Recording   ? "Recording_"
                           : which == Target::Companion ? "Companion_"
                                                        : "FM_Log_") +
               std::get<0>(p.param).name;
    });

}  // namespace
}  // namespace tovan
