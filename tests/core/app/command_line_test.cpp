/*
 * Checks the command-line parser and the small helpers around it. A table of parse cases prefixes
 * each argument list with a program path and compares the action, part of the error text, and, for
 * a run, the parsed fields. Further tests cover the options a running instance cannot take over,
 * the stream options, the help, version and paths texts, program-name derivation, display
 * detection, locale choice and the initial language.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>


namespace tovan {
namespace {

using Action = Command_Line::Action;
using Args = std::vector<std::string>;

// An empty ini or fpga string means the option was not given. The error text is checked only for
// Action::Error; demo, ini, fpga and files are checked only for Action::Run.
struct Parse_Case {
    const char* name;
    Args args;  // without the program
    Action action;
    bool demo;
    const char* ini;
    const char* fpga;
    Args files;
    const char* error;  // part of the English error text
};

class Parse : public ::testing::TestWithParam<Parse_Case> {};

// The second argument of Parse_Command_Line picks the message language, and false gives English,
// which the error substrings are written in.
TEST_P(Parse, Result) {
    const Parse_Case& c = GetParam();
    Args args{"/usr/bin/tovan1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Command_Line r = Parse_Command_Line(args, false);
    EXPECT_EQ(r.action, c.action);
    if (c.action == Action::Error) {
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        return;
    }
    EXPECT_TRUE(r.error.empty());
    // For Help, Version and Paths the test checks only the action and an empty error.
    if (c.action != Action::Run) return;
    EXPECT_EQ(r.demo, c.demo);
    EXPECT_EQ(r.ini_path, c.ini);
    EXPECT_EQ(r.fpga_image, c.fpga);
    EXPECT_EQ(r.files, c.files);
}

// The cases show that arguments are scanned left to right, and the first help, version, paths or
// error met decides the result, even with unknown options after it. An option's value is taken as
// written even when it starts with a dash, but an empty value is an error. After "--" every
// argument is a file. The name field becomes the test name, so it must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Parse,
    ::testing::Values(
        Parse_Case{"Nothing", {}, Action::Run, false, "", "", {}, ""},
        Parse_Case{"AllOptions",
                   {"--demo", "--ini", "/tmp/a.ini", "--fpga-image", "img.bin", "x.tvd"},
                   Action::Run, true, "/tmp/a.ini", "img.bin", {"x.tvd"}, ""},
        Parse_Case{"EqualsForm", {"--ini=a.ini", "--fpga-image=b.bin"}, Action::Run, false, "a.ini", "b.bin", {}, ""},
        Parse_Case{"PathMayStartWithDash", {"--ini", "-odd.ini"}, Action::Run, false, "-odd.ini", "", {}, ""},
        Parse_Case{"LastIniWins", {"--ini", "a", "--ini", "b"}, Action::Run, false, "b", "", {}, ""},
        Parse_Case{"FilesInOrder", {"a.tvd", "--demo", "b.tvs"}, Action::Run, true, "", "", {"a.tvd", "b.tvs"}, ""},
        Parse_Case{"EmptyArgumentIsAFile", {""}, Action::Run, false, "", "", {""}, ""},
        Parse_Case{"DoubleDashEndsOptions", {"--", "--demo", "-x.tvd"}, Action::Run, false, "", "",
                   {"--demo", "-x.tvd"}, ""},
        Parse_Case{"Help", {"--help"}, Action::Help, false, "", "", {}, ""},
        Parse_Case{"HelpAfterFile", {"a.tvd", "--help", "--bogus"}, Action::Help, false, "", "", {}, ""},
        Parse_Case{"Version", {"--demo", "--version"}, Action::Version, false, "", "", {}, ""},
        Parse_Case{"Paths", {"--demo", "--paths", "--bogus"}, Action::Paths, false, "", "", {}, ""},
        Parse_Case{"PathsWithValue", {"--paths=x"}, Action::Error, false, "", "", {}, "option takes no value: --paths"},
        Parse_Case{"HelpAfterDoubleDashIsAFile", {"--", "--help"}, Action::Run, false, "", "", {"--help"}, ""},
        Parse_Case{"UnknownLong", {"--bogus"}, Action::Error, false, "", "", {}, "unknown option --bogus"},
        Parse_Case{"UnknownShort", {"-d"}, Action::Error, false, "", "", {}, "unknown option -d"},
        Parse_Case{"LoneDash", {"-"}, Action::Error, false, "", "", {}, "unknown option -"},
        Parse_Case{"QtStyleOption", {"-platform", "offscreen"}, Action::Error, false, "", "", {},
                   "unknown option -platform"},
        Parse_Case{"ErrorBeforeHelpWins", {"--bogus", "--help"}, Action::Error, false, "", "", {},
                   "unknown option --bogus"},
        Parse_Case{"IniLast", {"--ini"}, Action::Error, false, "", "", {}, "missing path after option --ini"},
        Parse_Case{"FpgaLast", {"a.tvd", "--fpga-image"}, Action::Error, false, "", "", {},
                   "missing path after option --fpga-image"},
        Parse_Case{"IniEmpty", {"--ini", ""}, Action::Error, false, "", "", {}, "missing path after option --ini"},
        Parse_Case{"IniEqualsEmpty", {"--ini="}, Action::Error, false, "", "", {}, "missing path after option --ini"},
        Parse_Case{"DemoWithValue", {"--demo=1"}, Action::Error, false, "", "", {}, "option takes no value: --demo"}),
    [](const ::testing::TestParamInfo<Parse_Case>& p) { return std::string(p.param.name); });

// The Russian message differs from the English one but still quotes the offending option.
TEST(CommandLine, ErrorsComeInBothLanguages) {
    const Args args{"tovan1", "--bogus"};
    const Command_Line en = Parse_Command_Line(args, false);
    const Command_Line ru = Parse_Command_Line(args, true);
    EXPECT_EQ(ru.action, Action::Error);
    EXPECT_NE(en.error, ru.error);
    EXPECT_NE(ru.error.find("--bogus"), std::string::npos);
}

// The list has a fixed order, --demo, --ini, --fpga-image, whatever order they were given in.
// Files are never part of it, so a line with only a file gives an empty list.
TEST(CommandLine, OptionsNotHandedOverAsWritten) {
    const Command_Line c =
        Parse_Command_Line({"tovan1", "--fpga-image", "f.bin", "--demo", "--ini", "a.ini", "x.tvd"}, false);
    EXPECT_EQ(c.Options_Not_Handed_Over(), (Args{"--demo", "--ini", "--fpga-image"}));
    EXPECT_TRUE(Parse_Command_Line({"tovan1", "x.tvd"}, false).Options_Not_Handed_Over().empty());
}

// The link stream options take a path as --ini does, and a running
// instance cannot take them over.
TEST(CommandLine, StreamOptions) {
    // An empty error string marks a case that must parse as a run.
    const struct {
        Args args;
        const char* replay;
        const char* record;
        const char* error;
    } cases[] = {
        {{"--replay", "a.tvl"}, "a.tvl", "", ""},
        {{"--record-stream=b.tvl", "x.tvd"}, "", "b.tvl", ""},
        {{"--replay", "-a.tvl", "--record-stream", "b.tvl"}, "-a.tvl", "b.tvl", ""},
        {{"--replay"}, "", "", "missing path after option --replay"},
        {{"--record-stream="}, "", "", "missing path after option --record-stream"},
    };
    for (const auto& c : cases) {
        Args args{"tovan1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // SCOPED_TRACE names the first option, so a failure shows which case it came from.
        SCOPED_TRACE(args[1]);
        const Command_Line r = Parse_Command_Line(args, false);
        if (*c.error) {
            EXPECT_EQ(r.action, Action::Error);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        EXPECT_EQ(r.action, Action::Run);
        EXPECT_EQ(r.replay, c.replay);
        EXPECT_EQ(r.record_stream, c.record);
    }
    // Here too the order is fixed: --replay comes before --record-stream even when given second.
    EXPECT_EQ(Parse_Command_Line({"tovan1", "--record-stream", "b", "--replay", "a"}, false).Options_Not_Handed_Over(),
              (Args{"--replay", "--record-stream"}));
}

// The options written with a trailing space are the ones that take a value, so the help must show
// something after each of them. Both languages are checked, and the version text is the program
// name, a space, the version and a newline.
TEST(CommandLine, HelpListsEveryOptionAndVersionIsTheProjectVersion) {
    for (bool ru : {false, true}) {
        const std::string help = Help_Text("tovan1", ru);
        for (const char* opt : {"--demo", "--ini ", "--fpga-image ", "--replay ", "--record-stream ", "--help",
                                "--version", "--paths", "--"})
            EXPECT_NE(help.find(opt), std::string::npos) << opt << " ru=" << ru;
        EXPECT_NE(help.find("tovan1 "), std::string::npos);
    }
    EXPECT_EQ(Version_Text("tovan1"), "tovan1 1.62\n");
}

// The paths text has one line per place in a fixed order. The tried paths are joined with "; ".
// With no FPGA image path a fixed line is printed instead of a path.
TEST(CommandLine, PathsTextNamesEveryPlace) {
    Program_Paths p;
    p.executable = "/r/usr/bin/tovan1";
    p.settings_file = "/h/.config/tovan1/tovan1.ini";
    p.data_dir = "/r/usr/share/tovan1";
    p.doc_dir = "/r/usr/share/doc/tovan1";
    p.fpga_tried = {"/r/usr/bin/tovan1_fpga.bin", "/r/usr/share/tovan1/tovan1_fpga.bin"};
    p.manual_tried = {"/r/usr/bin/doc/tovan1_manual_en.html", "/r/usr/share/doc/tovan1/tovan1_manual_en.html"};
    p.manual = p.manual_tried[1];
    EXPECT_EQ(Paths_Text(p, false),
              "executable: /r/usr/bin/tovan1\n"
              "settings file: /h/.config/tovan1/tovan1.ini\n"
              "data folder: /r/usr/share/tovan1\n"
              "documentation folder: /r/usr/share/doc/tovan1\n"
              "FPGA image, looked for: /r/usr/bin/tovan1_fpga.bin; /r/usr/share/tovan1/tovan1_fpga.bin\n"
              "FPGA image: built-in stand-in\n"
              "user manual, looked for: /r/usr/bin/doc/tovan1_manual_en.html; "
              "/r/usr/share/doc/tovan1/tovan1_manual_en.html\n"
              "user manual: /r/usr/share/doc/tovan1/tovan1_manual_en.html\n");
    // With the manual path cleared, the line that names the chosen manual is left out; a set image
    // path is printed after its heading.
    p.manual.clear();
    p.fpga_image = "/f.bin";
    const std::string ru = Paths_Text(p, true);
    EXPECT_NE(ru.find("образ FPGA: /f.bin\n"), std::string::npos);
    EXPECT_EQ(ru.find("руководство пользователя: "), std::string::npos);
}

// The directory part and the extension are removed, and an empty path falls back to the default
// name.
TEST(CommandLine, ProgramName) {
    EXPECT_EQ(Program_Name("/usr/local/bin/tovan1"), "tovan1");
    EXPECT_EQ(Program_Name("scope.exe"), "scope");
    EXPECT_EQ(Program_Name(""), "tovan1");
}

struct Display_Case {
    const char* display;
    const char* wayland;
    const char* qpa;
    bool available;
};

// On Windows and macOS a display is always assumed. Elsewhere a non-empty display or wayland
// argument is enough. The platform argument alone is enough only for platforms that need no
// display server, and trailing options after ':' are ignored. A ';'-separated list is enough if
// any entry qualifies, and the whole name must match, so "offscreenx" fails.
TEST(CommandLine, DisplayAvailable) {
    const Display_Case cases[] = {
        {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},
        {":1", "wayland-0", "xcb", true},
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {nullptr, nullptr, "xcb", false},
        {nullptr, nullptr, "wayland", false},
        {nullptr, nullptr, "offscreen", true},
        {nullptr, nullptr, "minimal", true},
        {nullptr, nullptr, "vnc:size=800x600", true},
        {nullptr, nullptr, "wayland;offscreen", true},
        {nullptr, nullptr, "offscreenx", false},
    };
    for (const auto& c : cases) {
#if defined(_WIN32) || defined(__APPLE__)
        EXPECT_TRUE(Display_Available(c.display, c.wayland, c.qpa));
#else
        EXPECT_EQ(Display_Available(c.display, c.wayland, c.qpa), c.available)
            << (c.display ? c.display : "null") << " / " << (c.wayland ? c.wayland : "null") << " / "
            << (c.qpa ? c.qpa : "null");
#endif
    }
}

// Returns the first of the four arguments that is neither null nor empty, checked in argument
// order.
TEST(CommandLine, MessagesLocaleTakesTheFirstSetVariable) {
    EXPECT_EQ(Messages_Locale("ru_RU.UTF-8", "en_US", "de_DE", "fr_FR"), "ru_RU.UTF-8");
    EXPECT_EQ(Messages_Locale("", "en_US", "ru_RU", "fr_FR"), "en_US");
    EXPECT_EQ(Messages_Locale(nullptr, nullptr, "ru_RU", "fr_FR"), "ru_RU");
    EXPECT_EQ(Messages_Locale(nullptr, "", nullptr, "ru_RU"), "ru_RU");
}

struct Language_Case {
    const char* locale;
    bool file_readable;
    bool russian;
};

// A locale counts as Russian when it starts with "ru" in either case and the next character is the
// end, '_', '-', '.' or '@'; "rus" and "run" do not count. When a settings file is readable the
// result is always Russian, whatever the locale.
TEST(CommandLine, InitialLanguage) {
    const Language_Case cases[] = {
        {"ru_RU.UTF-8", false, true}, {"ru_RU", false, true},    {"ru", false, true},
        {"ru-RU", false, true},       {"RU_ru", false, true},    {"ru_UA.KOI8-U", false, true},
        {"ru@latin", false, true},    {"en_US.UTF-8", false, false}, {"C", false, false},
        {"POSIX", false, false},      {"", false, false},        {"uk_UA", false, false},
        {"rus", false, false},        {"run", false, false},     {"de_DE", false, false},
        // With a settings file the window starts in its initial state
        // (Russian) and the file's key decides.
        {"en_US.UTF-8", true, true},  {"C", true, true},         {"ru_RU", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Initial_Lang_Russian(c.locale, c.file_readable), c.russian)
            << c.locale << " file=" << c.file_readable;
}

}  // namespace
}  // namespace tovan
