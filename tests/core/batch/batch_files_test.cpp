// The command line's data-file commands against the window's: the same
// frame saved and exported through Files_Service as the window drives it
// (its dialogs scripted, its picture drawn as the window draws its
// screen) and through the command line's entry give the same bytes; and
// what the command line refuses, it refuses before anything is written.
#include "batch/batch_files.h"

#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/canvas.h"
#include "display/image_file.h"
#include "files/tvd_file.h"
#include "support/scripted_prompts.h"
#include "support/stub_usb_link.h"
#include "batch_test_frames.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the comparisons below see its exact bytes with no
// newline translation; a file that cannot be opened gives an empty string.
std::string Batch_Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every link the session asks for is a stub USB link, whatever its kind, so neither side touches
// real hardware; both sides start from the same options, so their saved files can be compared byte
// for byte.
Session_Options Batch_No_Device() {
    Session_Options o;
    o.link_factory = [](Link_Kind) { return std::make_unique<test_support::Stub_Usb_Link>(); };
    o.initial_russian = false;
    return o;
}

// The window side lays out and draws its screen at this size, and the command line side is given
// the same size through Set_Image_Size, so the two image exports can match exactly.
constexpr int Batch_W = 900, Batch_H = 560;

// The window's side: Files_Service with scripted dialogs, and the picture
// drawn as the window's redraw draws its screen (a kept canvas).
struct Batch_Window_Side {
    test_support::Scripted_Prompts prompts;
    // Members are built in declaration order: the session needs prompts, and files needs session,
    // renderer and prompts, so these must stay above files.
    Session session{Batch_No_Device(), prompts};
    Screen_Renderer renderer;
    Canvas_Cache cache;
    QImage screen;
    // An image export calls this hook, which redraws the screen first and then encodes it, with
    // the flag choosing PNG over BMP; without the redraw the picture would be stale or blank.
    Files_Service files{session, renderer.State, prompts, Files_Hooks{[this](bool png) {
                            Redraw();
                            return Encode_Screen_Image(screen, png);
                        }}};
    void Redraw() {
        // The background is packed with red in the low byte: 0x00112233 fills red 0x33, green
        // 0x22, blue 0x11.
        const uint32_t c = session.Inst().Settings.Colors.Background;
        // The layout is set for this size before each fresh image is made, and the image is filled
        // with the background before anything is drawn on it.
        renderer.Layout(Batch_W, Batch_H);
        screen = Make_Screen_Image(Batch_W, Batch_H);
        screen.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        // Twice, as the window does redraw after redraw: the second only
        // writes what changed.
        for (int i = 0; i < 2; ++i) {
            // Each pass draws the main and background frames under the session's frame access,
            // through a canvas that shares the cache kept across redraws.
            session.With_Frames([&](const Frame_Data& m, const Frame_Data& bg, const Status_Values&) {
                Image_Canvas canvas(screen, &cache);
                renderer.Draw_Screen(canvas, m, bg, session.Inst().Settings, session.Inst().Params, Screen_Inputs{});
            });
        }
    }
};

// The command line's side: the same session built on flag prompts, with Batch_Files as its entry;
// the prompts' force flag decides whether existing files may be replaced.
struct Batch_Cli_Side {
    Flag_Prompts prompts;
    Session session{Batch_No_Device(), prompts};
    Batch_Files files{session, prompts};
};

struct Batch_Files_Fixture : ::testing::Test {
    fs::path dir;
    Batch_Files_Fixture() {
        // The steady clock count plus a static counter gives every fixture its own folder, even
        // when two are built within the same tick.
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("tovan1_batch_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               std::to_string(n++));
        fs::create_directories(dir);
    }
    ~Batch_Files_Fixture() override {
        std::error_code ec;
        // Gives the owner full rights to the "ro" folder again, since remove_all cannot empty a
        // folder without write permission. The error code absorbs the case where the folder does
        // not exist.
        fs::permissions(dir / "ro", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // The frame on a window's screen with some settings of its own, saved
    // there; the same in the command line's session.
    static void Settings(Session& s) {
        // Applied alike to both sides before their frames are put in, so the settings file written
        // next to each data file matches.
        Scope_Settings& st = s.Inst().Settings;
        st.Russian = false;
        st.Smpl_Info = true;
        st.Trig_On = true;
        st.Colors.Signal = 0x00FFFF00;
        // The changed settings take effect on the instance only through this call.
        s.Inst().Apply_Settings();
    }
};

TEST_F(Batch_Files_Fixture, CaptureWritesWhatTheWindowsSaveWrites) {
    Batch_Window_Side w;
    Settings(w.session);
    batch_test::Put_Sine(w.session);
    // The scripted dialog answers the window's save with this path. The window then writes
    // window.tvs beside it, as the command line writes cli.tvs.
    w.prompts.Choose_File(Path("window.tvd"));
    ASSERT_TRUE(w.files.Save_Data());

    Batch_Cli_Side c;
    Settings(c.session);
    batch_test::Put_Sine(c.session);
    const Batch_Outcome o = c.files.Save_Data(Path("cli.tvd"));
    ASSERT_TRUE(o.Ok()) << o.message;
    EXPECT_EQ(Batch_Read(Path("cli.tvd")), Batch_Read(Path("window.tvd")));
    EXPECT_EQ(Batch_Read(Path("cli.tvs")), Batch_Read(Path("window.tvs")));
    // More than 2500 bytes, the frame's sample count, so two short or empty files cannot pass the
    // equality checks above by being alike.
    EXPECT_GT(Batch_Read(Path("cli.tvd")).size(), 2500u);
}

// One export format per test: its name for the test's name, the format the command line is asked
// for, and the file extension both outputs use.
struct Batch_Export_Case {
    const char* name;
    Export_Format format;
    const char* ext;
};

class Batch_Export : public Batch_Files_Fixture, public ::testing::WithParamInterface<Batch_Export_Case> {};

// The data file opened in each (the window's "yes" to its settings file),
// then exported: the same bytes, companions included.
TEST_P(Batch_Export, WritesWhatTheWindowsExportWrites) {
    const Batch_Export_Case& k = GetParam();
    {
        Batch_Window_Side w;
        Settings(w.session);
        batch_test::Put_Sine(w.session);
        w.prompts.Choose_File(Path("frame.tvd"));
        ASSERT_TRUE(w.files.Save_Data());
    }
    Batch_Window_Side w;
    w.prompts.Answer(Prompt_Answer::Yes);  // open the settings file beside it
    ASSERT_TRUE(w.files.Load_Data_File(Path("frame.tvd")));
    const std::string window_out = Path(std::string("window.") + k.ext);
    w.prompts.Choose_File(window_out);
    switch (k.format) {
    case Export_Format::Bmp:
    // BMP and PNG both go through the same image export.
    case Export_Format::Png: ASSERT_TRUE(w.files.Export_Image()); break;
    case Export_Format::Txt: ASSERT_TRUE(w.files.Export_Text()); break;
    case Export_Format::Bin: ASSERT_TRUE(w.files.Export_Row_Binary()); break;
    case Export_Format::Csv: ASSERT_TRUE(w.files.Export_CSV()); break;
    }

    Batch_Cli_Side c;
    // The command line draws its picture at the window's size, or the image bytes would differ.
    c.files.Set_Image_Size(Batch_W, Batch_H);
    ASSERT_TRUE(c.files.Load_Data(Path("frame.tvd")).Ok());
    const std::string cli_out = Path(std::string("cli.") + k.ext);
    const Batch_Outcome o = c.files.Export(k.format, cli_out);
    ASSERT_TRUE(o.Ok()) << o.message;
    const std::string bytes = Batch_Read(cli_out);
    // A guard against both sides writing the same empty or tiny file.
    EXPECT_GT(bytes.size(), 100u);
    EXPECT_TRUE(bytes == Batch_Read(window_out)) << k.name << ": the files differ";
    if (k.format == Export_Format::Bin) {
        // The text beside it names its own binary file.
        std::string window_txt = Batch_Read(Path("window.txt"));
        const std::string cli_txt = Batch_Read(Path("cli.txt"));
        ASSERT_NE(window_txt.find("window.bin"), std::string::npos);
        // Replaces the 10 characters of "window.bin" with "cli.bin", so every other byte of the
        // two companions must be equal.
        window_txt.replace(window_txt.find("window.bin"), 10, "cli.bin");
        EXPECT_EQ(cli_txt, window_txt);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Batch_Export,
                         ::testing::Values(Batch_Export_Case{"Bmp", Export_Format::Bmp, "bmp"},
                                           Batch_Export_Case{"Png", Export_Format::Png, "png"},
                                           Batch_Export_Case{"Txt", Export_Format::Txt, "txt"},
                                           Batch_Export_Case{"Bin", Export_Format::Bin, "bin"},
                                           Batch_Export_Case{"Csv", Export_Format::Csv, "csv"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Batch_Files_Fixture, NothingThereIsReplacedWithoutForce) {
    Batch_Cli_Side c;
    batch_test::Put_Sine(c.session);
    // The companion is there: not even the data file is written.
    { std::ofstream(Path("keep.tvs")) << "mine"; }
    Batch_Outcome o = c.files.Save_Data(Path("keep.tvd"));
    EXPECT_EQ(o.status, Exit_File);
    EXPECT_NE(o.message.find("keep.tvs"), std::string::npos) << o.message;
    EXPECT_FALSE(fs::exists(Path("keep.tvd")));
    EXPECT_EQ(Batch_Read(Path("keep.tvs")), "mine");

    // With force set, the same call replaces the companion.
    c.prompts.force = true;
    o = c.files.Save_Data(Path("keep.tvd"));
    EXPECT_TRUE(o.Ok()) << o.message;
    EXPECT_NE(Batch_Read(Path("keep.tvs")), "mine");
}

TEST_F(Batch_Files_Fixture, AFailedCompanionTakesItsFileWithIt) {
    Batch_Cli_Side c;
    batch_test::Put_Sine(c.session);
    c.prompts.force = true;
    // The raw binary's text file cannot be written: a folder is in its place.
    fs::create_directories(dir / "out.txt");
    const Batch_Outcome o = c.files.Export(Export_Format::Bin, Path("out.bin"));
    EXPECT_EQ(o.status, Exit_File);
    EXPECT_NE(o.message.find("out.txt"), std::string::npos) << o.message;
    EXPECT_EQ(o.message.find('\n'), std::string::npos);
    // The binary is removed too, so a failed export leaves neither file behind.
    EXPECT_FALSE(fs::exists(Path("out.bin")));
}

TEST_F(Batch_Files_Fixture, AReadOnlyFolderKeepsNothing) {
    // Permission bits do not stop the superuser, so the check would prove nothing there.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    Batch_Cli_Side c;
    batch_test::Put_Sine(c.session);
    fs::create_directories(dir / "ro");
    // Owner read and execute only: the folder can be listed but not written; the destructor
    // restores write access for cleanup.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const Batch_Outcome o = c.files.Save_Data(Path("ro/x.tvd"));
    EXPECT_EQ(o.status, Exit_File);
    // A failed save leaves no partial or temporary file in the folder.
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
}

struct Batch_Bad_Input_Case {
    const char* name;
    std::function<std::string(const std::string& good)> content;  // the file's bytes from a good one's
    bool as_settings;
    const char* says;  // in the message
};

class Batch_Bad_Input : public Batch_Files_Fixture, public ::testing::WithParamInterface<Batch_Bad_Input_Case> {};

TEST_P(Batch_Bad_Input, IsOneLineAndStatusFour) {
    std::string good;
    {
        Batch_Cli_Side c;
        batch_test::Put_Sine(c.session);
        // The good file comes from a real save; the data file or its settings companion is taken
        // as the case asks.
        ASSERT_TRUE(c.files.Save_Data(Path("good.tvd")).Ok());
        good = Batch_Read(Path(GetParam().as_settings ? "good.tvs" : "good.tvd"));
    }
    const std::string bad = Path(GetParam().as_settings ? "bad.tvs" : "bad.tvd");
    // Written in binary mode so the cut and flipped bytes land exactly as given.
    if (std::string bytes = GetParam().content(good); bytes != "<none>") std::ofstream(bad, std::ios::binary) << bytes;
    // A fresh command line side, so nothing from the saving session is carried into the load.
    Batch_Cli_Side c;
    const Batch_Outcome o = GetParam().as_settings ? c.files.Load_Settings(bad) : c.files.Load_Data(bad);
    EXPECT_EQ(o.status, Exit_File);
    EXPECT_NE(o.message.find(GetParam().says), std::string::npos) << o.message;
    // Every refusal is a single line, with no line feed or carriage return, whatever the file
    // held.
    EXPECT_EQ(o.message.find('\n'), std::string::npos) << o.message;
    EXPECT_EQ(o.message.find('\r'), std::string::npos) << o.message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Batch_Bad_Input,
    ::testing::Values(
        Batch_Bad_Input_Case{"MissingData", [](const std::string&) { return std::string("<none>"); }, false,
                             "not found"},
        Batch_Bad_Input_Case{"CutInHeader", [](const std::string& g) { return g.substr(0, 60); }, false,
                             "Invalid file format"},
        Batch_Bad_Input_Case{"CutInSamples", [](const std::string& g) { return g.substr(0, 500); }, false,
                             "cut short: bytes 500 of"},
        Batch_Bad_Input_Case{"CheckByte",
                             [](const std::string& g) {
                                 std::string b = g;
                                 // Flips the lowest bit of byte 20 of a good data file; the load
                                 // must then report a CRC failure.
                                 b[20] ^= 1;
                                 return b;
                             },
                             false, "CRC"},
        Batch_Bad_Input_Case{"MissingSettings", [](const std::string&) { return std::string("<none>"); }, true,
                             "not found"},
        Batch_Bad_Input_Case{"BinarySettings", [](const std::string&) { return std::string("\x01\x02\xFF\x00zz", 6); },
                             true, "not a settings file"},
        Batch_Bad_Input_Case{"HugeSettings",
                             [](const std::string& g) { return g + std::string(2u << 20, ';'); }, true,
                             "1 MB"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tovan
