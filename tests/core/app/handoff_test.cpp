/*
 * Checks how a second start hands over to the running instance. Decide_Handoff maps the argument
 * count, the first argument and the busy and running flags to an action. Handoff_Prompt_For turns
 * an action, a name and a language flag into a dialog. Encode_Handoff and Handoff_Decoder carry a
 * Handoff_Record as bytes: the decoder is fed in pieces and reports Need_More until the record is
 * whole, then Done, or Bad for input it refuses. On POSIX, Handoff_File_Problem is run against
 * real files, links, a FIFO and a locked file, giving an empty text when the file can go and a
 * reason otherwise.
 */
#include "app/handoff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovan {
namespace {

struct Decide_Case {
    uint32_t argc;
    const char* text;
    bool busy;
    bool run;
    Handoff_Action expected;
};

class Decide : public ::testing::TestWithParam<Decide_Case> {};

TEST_P(Decide, Action) {
    const auto& c = GetParam();
    EXPECT_EQ(Decide_Handoff({c.argc, c.text}, c.busy, c.run), c.expected);
}

// No file argument, or an empty one, brings the instance to the front whether it is busy or not. A
// busy instance ignores a file. While running, a settings file is asked about but a data file is
// refused. An upper-case .TVS is expected to count as a data file.
INSTANTIATE_TEST_SUITE_P(
    Handoff, Decide,
    ::testing::Values(Decide_Case{0, "/usr/bin/tovan1", false, false, Handoff_Action::Bring_To_Front},
                      Decide_Case{0, "/usr/bin/tovan1", true, false, Handoff_Action::Bring_To_Front},
                      Decide_Case{1, "", false, false, Handoff_Action::Bring_To_Front},
                      Decide_Case{1, "a.tvs", true, false, Handoff_Action::Ignore},
                      Decide_Case{1, "a.tvs", false, true, Handoff_Action::Ask_Settings},
                      Decide_Case{2, "a.tvd", false, false, Handoff_Action::Ask_Data},
                      Decide_Case{1, "a.TVS", false, false, Handoff_Action::Ask_Data},
                      Decide_Case{1, "a.tvd", false, true, Handoff_Action::Refuse_Running}));

TEST(Handoff, PromptTexts) {
    // The last argument picks the Russian texts; the text is the name, a CR LF, then the question.
    auto p = Handoff_Prompt_For(Handoff_Action::Ask_Settings, "/x/a.tvs", false);
    EXPECT_EQ(p.title, "Open Settings");
    EXPECT_EQ(p.text, "/x/a.tvs\r\nOpen settings file?");
    EXPECT_EQ(p.buttons, Prompt_Buttons::Yes_No);
    EXPECT_EQ(p.icon, Prompt_Icon::Warning);
    p = Handoff_Prompt_For(Handoff_Action::Refuse_Running, "d", true);
    EXPECT_EQ(p.title, "Открытие файла данных");
    EXPECT_EQ(p.text, "d\r\nДля открытия файла данных остановите развертку.");
    EXPECT_EQ(p.buttons, Prompt_Buttons::Ok);
    EXPECT_EQ(p.icon, Prompt_Icon::Error);
    p = Handoff_Prompt_For(Handoff_Action::Ask_Data, "d", true);
    EXPECT_EQ(p.text, "d\r\nОткрыть файл данных?");
}

TEST(Handoff, WireRoundTripByteByByte) {
    const Handoff_Record r{3, "/home/u/файл.tvd"};
    const std::string wire = Encode_Handoff(r);
    Handoff_Decoder d;
    // Feeding one byte at a time checks that the decoder keeps its partial state across calls and
    // finishes only on the final byte.
    for (size_t i = 0; i + 1 < wire.size(); ++i)
        ASSERT_EQ(d.Feed(&wire[i], 1), Handoff_Decoder::State::Need_More);
    ASSERT_EQ(d.Feed(&wire.back(), 1), Handoff_Decoder::State::Done);
    EXPECT_EQ(d.Record().arg_count, 3u);
    EXPECT_EQ(d.Record().text, r.text);
}

TEST(Handoff, OversizedLengthIsRejected) {
    const char hostile[8] = {1, 0, 0, 0, '\xff', '\xff', '\xff', '\x7f'};
    Handoff_Decoder d;
    // An announced size the decoder will not take makes it Bad at once, and Bad sticks: later
    // input does not revive it.
    EXPECT_EQ(d.Feed(hostile, sizeof hostile), Handoff_Decoder::State::Bad);
    EXPECT_EQ(d.Feed("more", 4), Handoff_Decoder::State::Bad);
}

// The record carries a name as its bytes, whatever their encoding.
TEST(Handoff, NameThatIsNotUtf8KeepsItsBytes) {
    const Handoff_Record r{1, "/data/caf\xE9.tvd"};
    const std::string wire = Encode_Handoff(r);
    Handoff_Decoder d;
    ASSERT_EQ(d.Feed(wire.data(), wire.size()), Handoff_Decoder::State::Done);
    EXPECT_EQ(d.Record().text, r.text);
}

#if defined(__unix__) || defined(__APPLE__)
// What a second start finds before handing a file over: only a file the
// running instance can read goes; anything else gets its reason.
TEST(Handoff, FileProblemsAreFoundBeforeTheHandOff) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tovan1_handoff_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "a.tvd") << "data";
    std::ofstream(dir / "caf\xE9.tvd") << "data";
    std::ofstream(dir / "locked.tvd") << "data";
    // With no permissions the file cannot be read, except by root, who passes them; hence the root
    // check below.
    fs::permissions(dir / "locked.tvd", fs::perms::none);
    fs::create_symlink(dir / "a.tvd", dir / "link.tvd");
    fs::create_symlink(dir / "gone.tvd", dir / "dangling.tvd");
    ASSERT_EQ(::mkfifo((dir / "fifo.tvd").c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    // Each row gives a name in the folder, the language flag and the expected reason, empty when
    // the file can go. An empty name is the folder itself, and a.tvd/x.tvd runs through a regular
    // file.
    const struct {
        const char* name;
        bool russian;
        const char* problem;
    } cases[] = {
        {"a.tvd", false, ""},
        {"caf\xE9.tvd", false, ""},
        {"link.tvd", false, ""},
        {"missing.tvd", false, "No such file or folder."},
        {"missing.tvd", true, "Файл или папка не существует."},
        {"dangling.tvd", false, "No such file or folder."},
        {"a.tvd/x.tvd", false, "A part of the path is not a folder."},
        {"", false, "It is a folder, not a file."},
        {"fifo.tvd", false, "It is not a regular file."},
        {"fifo.tvd", true, "Это не обычный файл."},
        {"locked.tvd", false, root ? "" : "Access denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Handoff_File_Problem((dir / c.name).string(), c.russian), c.problem);
    }
    // The error code keeps a failed cleanup from throwing and hiding the test's own result.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
#endif

}  // namespace
}  // namespace tovan
