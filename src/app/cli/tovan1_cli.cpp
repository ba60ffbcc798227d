// tovan1-cli: the instrument for scripts and test rigs. Each subcommand is
// the window's own service run without a window (src/core/batch): the
// same session, the same files, the same measurements. This file only
// reads the command line, prints and chooses the exit status.
//   tovan1-cli devices | capture | export | measure | record | generate | info  [--help]
#include <CLI/CLI.hpp>
#include <QGuiApplication>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
// Selects sigaction and isatty. Other platforms use std::signal and never treat stderr as a
// terminal.
#define TOVAN_CLI_POSIX 1
#endif

#include "app/command_line.h"
#include "batch/batch.h"
#include "batch/batch_files.h"
#include "batch/batch_instrument.h"
#include "batch/flag_prompts.h"
#include "batch/frame_report.h"
#include "batch/json_writer.h"
#include "batch/readings.h"
#include "common/install_paths.h"
#include "device/open_device.h"
#include "device/stream_links.h"
#include "i18n/cli_texts.h"
#include "session/session.h"

namespace {

using namespace tovan;
namespace fs = std::filesystem;

// Every message line on stderr starts with this name.
constexpr const char* Program = "tovan1-cli";

// --- signals -------------------------------------------------------------------

std::atomic<int> g_signal{0};
// A lock-free atomic is what makes the store from the signal handler permissible.
static_assert(std::atomic<int>::is_always_lock_free);

// The handler only records the signal number. The services see it by polling Stop_Requested.
extern "C" void On_Signal(int sig) { g_signal.store(sig); }

// sa_flags stays zero, so SA_RESTART is not set, and blocking calls may return with EINTR when
// SIGINT or SIGTERM arrives.
void Install_Signals() {
#ifdef TOVAN_CLI_POSIX
    struct sigaction sa {};
    sa.sa_handler = On_Signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
#else
    std::signal(SIGINT, On_Signal);
    std::signal(SIGTERM, On_Signal);
#endif
}

// Passed to the services as their stop test. It returns the last signal number, or 0 before any
// signal, and stays set for the rest of the process.
int Stop_Requested() { return g_signal.load(); }

// Decides whether the record command draws its in-place progress line.
bool Stderr_Is_Terminal() {
#ifdef TOVAN_CLI_POSIX
    return ::isatty(2) == 1;
#else
    return false;
#endif
}

// --- values of the command line --------------------------------------------------

// A usage error: the message and exit status 2.
struct Usage_Error {
    // main catches this around the subcommand and prints the message through usage_error, which
    // returns Exit_Usage.
    std::string message;
};

// A whole number in 1..max, decimal or 0x hexadecimal.
std::optional<uint64_t> Parse_Count(const std::string& s, uint64_t max) {
    // The sign check is needed because strtoull would accept "-1" and return it negated. Base 0
    // reads "0x1A" as 26, and a leading 0 makes the digits octal, so "010" gives 8. "0" is
    // accepted here, so callers that need a positive count test for it themselves.
    if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // Rejects overflow (errno set), text with no digits, and trailing characters such as "12abc".
    if (errno != 0 || end == s.c_str() || *end != '\0' || v > max) return std::nullopt;
    return v;
}

// Accepts a finite value in (0, 1e7]. "0.5" passes, while "0", "-3", "inf" and "1e8" are refused.
std::optional<double> Parse_Seconds(const std::string& s) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1e7)
        return std::nullopt;
    return v;
}

// duration_cast truncates toward zero, so fractions below the clock's tick are dropped.
std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// --- output ------------------------------------------------------------------------

std::string g_last_said;  // main thread only

// Remembers the line so Report can skip printing the same text again as the final outcome.
void Say(const std::string& line) {
    std::cerr << Program << ": " << line << '\n';
    g_last_said = line;
}

// Returns o.status unchanged. A message is printed only for a failure with non-empty text that
// differs from the last Say. So an error the services already reported through on_message appears
// once.
int Report(const Batch_Outcome& o) {
    // A service's own message, shown as it came, is not repeated.
    if (!o.Ok() && !o.message.empty() && o.message != g_last_said) Say(o.message);
    return o.status;
}

// Messages of the services (the FPGA image, a failed write) as they come.
void Print_Messages(Flag_Prompts& prompts) {
    // Only warnings and errors reach stderr, flattened to one line. Other prompt messages are
    // dropped.
    prompts.on_message = [](const Flag_Prompts::Message& m) {
        if (m.icon == Prompt_Icon::Warning || m.icon == Prompt_Icon::Error) Say(One_Line(m.text));
    };
}

// --- the options every instrument command takes ----------------------------------

struct Instrument_Args {
    bool demo = false;
    std::string device;
    std::string replay;
    std::string record_stream;
    std::string fpga_image;
    std::string generator = "on";
    std::string settings;
    bool force = false;

    // The devices command passes with_settings false, so it gets no -s or --generator. --force is
    // added by each command that takes it, not here.
    void Add(CLI::App& c, bool ru, bool with_settings) {
        c.add_flag("--demo", demo, cli_help::Demo(ru));
        c.add_option("--device", device, cli_help::Device(ru))->type_name(cli_help::Location_Arg(ru));
        c.add_option("--replay", replay, cli_help::Replay(ru))->type_name(Txt_Cli_File_Arg(ru));
        c.add_option("--record-stream", record_stream, cli_help::Record_Stream(ru))->type_name(Txt_Cli_File_Arg(ru));
        c.add_option("--fpga-image", fpga_image, cli_help::Fpga_Image(ru))->type_name(Txt_Cli_File_Arg(ru));
        if (with_settings) {
            c.add_option("-s,--settings", settings, cli_help::Settings(ru))->type_name(Txt_Cli_File_Arg(ru));
            c.add_option("--generator", generator, cli_help::Generator(ru))->type_name("on|off");
        }
    }

    // Checks the options and throws Usage_Error on a bad value, before anything is opened.
    // --device accepts Parse_Count's forms up to 32 bits, for example "0x1A" for 26.
    Instrument_Options Options(bool ru, const std::string& exe_dir) const {
        Instrument_Options o;
        o.demo = demo;
        if (!device.empty()) {
            const std::optional<uint64_t> loc = Parse_Count(device, 0xFFFFFFFFu);
            if (!loc) throw Usage_Error{cli_help::Bad_Value(ru) + std::string("--device ") + device};
            o.device = static_cast<uint32_t>(*loc);
        }
        if (generator != "on" && generator != "off")
            throw Usage_Error{cli_help::Bad_Value(ru) + std::string("--generator ") + generator};
        // A replay file and the demo can't both be the source.
        if (!replay.empty() && demo) throw Usage_Error{cli_help::Replay_Or_Demo(ru)};
        o.replay = replay;
        o.record_stream = record_stream;
        o.fpga_image = fpga_image;
        o.exe_dir = exe_dir;
        o.settings = settings;
        o.generator = generator == "on";
        o.russian = ru;
        return o;
    }
};

// argc and argv are kept for the QGuiApplication that export creates for image formats.
struct Context {
    bool ru = false;
    std::string exe_dir;
    int argc = 0;
    char** argv = nullptr;
};

// --- devices -------------------------------------------------------------------------

int Run_Devices(const Context& cx, const Instrument_Args& a, bool json) {
    Flag_Prompts prompts;
    Print_Messages(prompts);
    Batch_Instrument inst(a.Options(cx.ru, cx.exe_dir), prompts);
    // A problem with the stream options (replay or record stream) is reported before any listing.
    if (const Batch_Outcome o = inst.Check_Streams(); !o.Ok()) return Report(o);
    UsbLink& link = inst.Session().Link();
    uint32_t n = 0;
    // Finish runs before the report, so the session is closed on this path too.
    if (const Ft_Status rc = link.List_Count(&n); rc != Ft_Ok) {
        inst.Finish();
        return Report(Batch_Fail(Exit_Instrument, Txt_Cli_USB_Error(cx.ru) + USB_Error_Text(rc, cx.ru)));
    }
    std::vector<std::string> items;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t location = 0;
        std::string description;
        link.List_Location(i, &location);
        link.List_Description(i, &description);
        if (json) {
            items.push_back(
                Json_Object().Integer("location", location).String("description", description).Text());
        } else {
            char loc[32];
            // Prints the location in hexadecimal, at least four digits wide, for example 0x0012.
            std::snprintf(loc, sizeof loc, "0x%04X", location);
            std::cout << loc << '\t' << Printable_Text(description) << '\n';
        }
    }
    inst.Finish();
    // With --json, the whole list is printed as one object after Finish, even when it is empty.
    if (json) std::cout << Json_Object().Raw("devices", Json_Array(items.data(), items.size())).Text() << '\n';
    // With no instruments found, the empty list has already been printed, but the exit status is
    // Exit_No_Instrument.
    if (n == 0) return Report(Batch_Fail(Exit_No_Instrument, Txt_Cli_No_Instrument(cx.ru)));
    return Exit_Ok;
}

// --- capture ---------------------------------------------------------------------------

struct Capture_Args {
    // Counts and times stay strings until the run, so a bad value is reported with the text the
    // user gave.
    Instrument_Args inst;
    std::string frames = "1";
    bool single = false;
    std::string timeout = "10";
    std::string output;
};

// Every argument is checked before the instrument starts. Existing outputs are refused next, then
// the sequence Prepare, Start, Wait_Frames, Stop and Save_Data runs, each step only if the one
// before succeeded. Finish always runs.
int Run_Capture(const Context& cx, const Capture_Args& a) {
    if (a.output.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("-o")};
    const std::optional<uint64_t> frames = Parse_Count(a.frames, 100000);
    // A count of 0 is refused, and at most 100000 frames are allowed.
    if (!frames || *frames == 0) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--frames ") + a.frames};
    const std::optional<double> timeout = Parse_Seconds(a.timeout);
    if (!timeout) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--timeout ") + a.timeout};
    Flag_Prompts prompts;
    prompts.force = a.inst.force;
    Print_Messages(prompts);
    Batch_Instrument inst(a.inst.Options(cx.ru, cx.exe_dir), prompts);
    // Nothing is opened when an output is already there.
    for (const std::string& f : Batch_Files::Save_Files(a.output))
        if (!a.inst.force && fs::exists(fs::symlink_status(f)))
            return Report(Batch_Fail(Exit_File, f + ": " + Txt_Cli_Exists(cx.ru)));
    Batch_Outcome o = inst.Prepare();
    // The first two arguments carry opposite values of --single.
    if (o.Ok()) o = inst.Start(!a.single, a.single, Seconds(*timeout), Stop_Requested);
    if (o.Ok()) o = inst.Wait_Frames(static_cast<uint32_t>(*frames), a.single, Seconds(*timeout), Stop_Requested);
    if (o.Ok()) {
        inst.Stop();
        o = inst.Files().Save_Data(a.output);
    }
    const Batch_Outcome f = inst.Finish();
    // The first failure decides the status. If the run succeeded, Finish's own outcome does, so a
    // failure while closing still shows.
    return Report(o.Ok() ? f : o);
}

// --- export ------------------------------------------------------------------------------

struct Export_Args {
    std::string input;
    std::string format;
    std::string output;
    std::string size = "1280x800";
    std::string settings;
    bool force = false;
};

// Converts a saved data file without opening an instrument. The format comes from -f, otherwise
// from the output name; if the name gives none, the usage error names -f.
int Run_Export(Context& cx, const Export_Args& a) {
    if (a.input.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("IN.tvd")};
    if (a.output.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("-o")};
    std::optional<Export_Format> format = a.format.empty() ? Export_Format_Of(a.output) : Parse_Export_Format(a.format);
    if (!format) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("-f ") + a.format};
    int w = Default_Image_Width, h = Default_Image_Height;
    {
        // Splits at the first x or X, so "1280x800" gives 1280 and 800. A size without an x, or a
        // side below 16 or above Max_Image_Side, is refused.
        const size_t x = a.size.find_first_of("xX");
        const auto sw = x == std::string::npos ? std::nullopt : Parse_Count(a.size.substr(0, x), Max_Image_Side);
        const auto sh = x == std::string::npos ? std::nullopt : Parse_Count(a.size.substr(x + 1), Max_Image_Side);
        if (!sw || !sh || *sw < 16 || *sh < 16)
            throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--size ") + a.size};
        w = static_cast<int>(*sw);
        h = static_cast<int>(*sh);
    }
    // The picture needs fonts, hence Qt's application object; no display:
    // the offscreen platform draws into memory.
    std::unique_ptr<QGuiApplication> gui;
    if (*format == Export_Format::Bmp || *format == Export_Format::Png) {
        // Forces the offscreen platform even if QT_QPA_PLATFORM is set. The application object
        // lives until the function returns, after the export is written.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        gui = std::make_unique<QGuiApplication>(cx.argc, cx.argv);
    }
    Flag_Prompts prompts;
    prompts.force = a.force;
    // The colours and view of -s, else those of the data file's own
    // settings file, as the window's "yes" would take them.
    prompts.open_companion = a.settings.empty();
    Instrument_Options io;
    io.russian = cx.ru;
    Batch_Instrument inst(io, prompts);
    Batch_Files& files = inst.Files();
    files.Set_Image_Size(w, h);
    Batch_Outcome o = files.Load_Data(a.input);
    // -s is loaded after the data file, and only when given. In that case the data file's own
    // settings file is not offered.
    if (o.Ok() && !a.settings.empty()) o = files.Load_Settings(a.settings);
    if (o.Ok()) o = files.Export(*format, a.output);
    return Report(o);
}

// --- measure -------------------------------------------------------------------------------

struct Measure_Args {
    Instrument_Args inst;
    std::string input;
    bool live = false;
    bool json = false;
    std::string frames = "3";
    std::string timeout = "10";
    std::string fft_size, window, scale;
};

int Run_Measure(const Context& cx, const Measure_Args& a) {
    // True when both a file and --live are given, or neither.
    if (a.live == !a.input.empty()) throw Usage_Error{cli_help::File_Or_Live(cx.ru)};
    // Instrument options make sense only for a live measurement.
    if (!a.live && (a.inst.demo || !a.inst.device.empty() || !a.inst.replay.empty() || !a.inst.record_stream.empty()))
        throw Usage_Error{cli_help::Live_Only(cx.ru)};
    std::optional<int> size, window, scale;
    if (!a.fft_size.empty()) {
        // The size is read as a count up to 2^20 and then mapped to an index. A count with no
        // index, such as 1000, is refused.
        const auto n = Parse_Count(a.fft_size, 1 << 20);
        if (n) size = FFT_Size_Index_Of(static_cast<int>(*n));
        if (!size) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--fft-size ") + a.fft_size};
    }
    // The assignment inside the test both stores the window and checks that it was recognised.
    if (!a.window.empty() && !(window = FFT_Window_Of(a.window)))
        throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--window ") + a.window};
    if (!a.scale.empty() && !(scale = FFT_Scale_Of(a.scale)))
        throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--scale ") + a.scale};
    const std::optional<uint64_t> frames = Parse_Count(a.frames, 100000);
    if (!frames || *frames == 0) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--frames ") + a.frames};
    const std::optional<double> timeout = Parse_Seconds(a.timeout);
    if (!timeout) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--timeout ") + a.timeout};

    Flag_Prompts prompts;
    Print_Messages(prompts);
    Instrument_Options io;
    io.russian = cx.ru;
    // From a file, only the language is set. Live, the full instrument options apply.
    if (a.live) io = a.inst.Options(cx.ru, cx.exe_dir);
    Batch_Instrument inst(io, prompts);
    Batch_Outcome o;
    if (a.live) {
        o = inst.Prepare();
        if (o.Ok()) o = inst.Start(true, false, Seconds(*timeout), Stop_Requested);
        if (o.Ok()) o = inst.Wait_Frames(static_cast<uint32_t>(*frames), false, Seconds(*timeout), Stop_Requested);
        if (o.Ok()) inst.Stop();
    } else {
        o = inst.Files().Load_Data(a.input);
    }
    // On failure the session is closed and the first failure is reported; Finish's outcome is
    // ignored.
    if (!o.Ok()) {
        inst.Finish();
        return Report(o);
    }
    Session& s = inst.Session();
    // Settings, parameters and the frame are copied out before Finish closes the session, and the
    // readings are computed from these copies.
    const Scope_Settings settings = s.Inst().Settings;
    const Device_Params params = s.Inst().Params;
    // Starts from the FFT choices in the settings. Only the options given on the command line
    // replace them.
    FFT_Choice fft = FFT_Choice::Of(settings);
    if (size) fft.size_index = *size;
    if (window) fft.window = *window;
    if (scale) fft.scale = *scale;
    auto frame = std::make_unique<Frame_Data>();
    s.With_Frame([&](const Frame_Data& f, const Status_Values&) { *frame = f; });
    const Batch_Outcome f = inst.Finish();
    const Frame_Readings r = Read_Frame(*frame, fft, cx.ru);
    if (a.json) {
        std::cout << Readings_Json(r, frame->Info, settings, params, a.live ? "live" : a.input) << '\n';
    } else {
        std::cout << Readings_Text(r);
    }
    // The readings are already printed, so the exit status reflects only the closing of the
    // session.
    return Report(f);
}

// --- record -----------------------------------------------------------------------------------

struct Record_Args {
    Instrument_Args inst;
    std::string seconds;
    std::string timeout = "10";
    std::string output;
};

// For 3725.6 s and 5000000 bytes, the clock reads 01:02:05 and the rate 5000000 / 3725.6 / 1000 ≈
// 1.3 kB/s. Hours don't wrap, so 100 hours shows as 100.
std::string Progress_Line(const Record_Progress& p, bool ru) {
    const uint64_t t = static_cast<uint64_t>(p.seconds);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(t / 3600),
                  static_cast<unsigned long long>(t / 60 % 60), static_cast<unsigned long long>(t % 60));
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", p.seconds > 0 ? p.bytes / p.seconds / 1000 : 0.0);
    return Txt_Cli_Recorded(ru) + Group_Digits(p.bytes) + Txt_Cli_Bytes(ru) + ", " + clock + ", " + rate +
           Txt_Cli_KB_Per_S(ru);
}

// -o and -s are required. Without --seconds, the span stays empty and Batch_Record is given none.
int Run_Record(const Context& cx, const Record_Args& a) {
    if (a.output.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("-o")};
    if (a.inst.settings.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("-s")};
    std::optional<std::chrono::steady_clock::duration> span;
    if (!a.seconds.empty()) {
        const std::optional<double> s = Parse_Seconds(a.seconds);
        if (!s) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--seconds ") + a.seconds};
        span = Seconds(*s);
    }
    const std::optional<double> timeout = Parse_Seconds(a.timeout);
    if (!timeout) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--timeout ") + a.timeout};
    Flag_Prompts prompts;
    prompts.force = a.inst.force;
    Print_Messages(prompts);
    Batch_Instrument inst(a.inst.Options(cx.ru, cx.exe_dir), prompts);
    // If Prepare fails, the session is closed and the recording never starts.
    Batch_Outcome o = inst.Prepare();
    if (!o.Ok()) {
        inst.Finish();
        return Report(o);
    }
    // A progress line on a terminal, rewritten in place at most a few
    // times a second.
    const bool tty = Stderr_Is_Terminal();
    // shown starts at -1, so the first update at time 0 or later is always drawn.
    double shown = -1;
    bool printed = false;
    const auto progress = [&](const Record_Progress& p) {
        // The last state is always shown: the file's final size.
        if (!tty || (!p.last && p.seconds - shown < 0.25)) return;
        shown = p.seconds;
        printed = true;
        // \r returns to the start of the line, and ESC[K clears what a longer earlier line left
        // behind.
        std::cerr << '\r' << Progress_Line(p, cx.ru) << "\x1b[K" << std::flush;
    };
    o = Batch_Record(inst, a.output, span, Seconds(*timeout), Stop_Requested, progress);
    // Ends the progress line so later messages start on a line of their own.
    if (printed) std::cerr << '\n';
    return Report(o);
}

// --- generate ------------------------------------------------------------------------------------

struct Generate_Args {
    Instrument_Args inst;
    std::string seconds;
    std::string timeout = "10";
};

// The same preparation as record, but Start is told neither to stream continuously nor to take a
// single frame. Run_For then keeps the session going with a 100 ms step until the span or a stop
// signal.
int Run_Generate(const Context& cx, const Generate_Args& a) {
    if (a.inst.settings.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("-s")};
    std::optional<std::chrono::steady_clock::duration> span;
    if (!a.seconds.empty()) {
        const std::optional<double> s = Parse_Seconds(a.seconds);
        if (!s) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--seconds ") + a.seconds};
        span = Seconds(*s);
    }
    const std::optional<double> timeout = Parse_Seconds(a.timeout);
    if (!timeout) throw Usage_Error{cli_help::Bad_Value(cx.ru) + std::string("--timeout ") + a.timeout};
    Flag_Prompts prompts;
    Print_Messages(prompts);
    Batch_Instrument inst(a.inst.Options(cx.ru, cx.exe_dir), prompts);
    Batch_Outcome o = inst.Prepare();
    if (o.Ok()) o = inst.Start(false, false, Seconds(*timeout), Stop_Requested);
    if (o.Ok()) {
        // Scripts wait for this line before they rely on the stimulus.
        std::cerr << Program << ": " << Txt_Cli_Generating(cx.ru) << std::endl;
        o = inst.Run_For(span, std::chrono::milliseconds(100), Stop_Requested, {});
    }
    const Batch_Outcome f = inst.Finish();
    // The first failure decides the status, otherwise Finish's.
    return Report(o.Ok() ? f : o);
}

// --- info --------------------------------------------------------------------------------------------

int Run_Info(const Context& cx, const std::string& input, bool json) {
    // The data file's settings file is not loaded into the session. Read_Companion reads it
    // separately, only for the report.
    if (input.empty()) throw Usage_Error{cli_help::Needs(cx.ru) + std::string("IN.tvd")};
    Flag_Prompts prompts;
    prompts.open_companion = false;
    Instrument_Options io;
    io.russian = cx.ru;
    Batch_Instrument inst(io, prompts);
    if (const Batch_Outcome o = inst.Files().Load_Data(input); !o.Ok()) return Report(o);
    auto frame = std::make_unique<Frame_Data>();
    inst.Session().With_Frame([&](const Frame_Data& f, const Status_Values&) { *frame = f; });
    const Companion_Settings companion = Read_Companion(input);
    std::cout << (json ? Frame_Report_Json(*frame, input, companion) + "\n" : Frame_Report_Text(*frame, companion, cx.ru));
    return Exit_Ok;
}

// --- the command line ------------------------------------------------------------------------------

// CLI11's help with its columns counted in characters, not in the bytes of
// UTF-8 (the Russian texts).
class Help_Formatter final : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* opt, bool is_positional) const override {
        return Line(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt));
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        return Line(sub->get_display_name(true), sub->get_description());
    }

private:
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte Cyrillic
    // letter counts as one column. "  --demo" has width 8 and gets 22 spaces to reach column 30. A
    // name at or past the column goes on its own line, and the description starts indented below
    // it. Newlines inside the description are indented to the same column.
    std::string Line(const std::string& name, const std::string& description) const {
        std::string out = "  " + name;
        size_t width = 0;
        for (const char c : out) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        const size_t column = get_column_width();
        if (width < column) {
            out.append(column - width, ' ');
        } else {
            out += "\n" + std::string(column, ' ');
        }
        for (const char c : description) out += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
        return out + "\n";
    }
};

// CLI11's words in the language.
void Localise(CLI::App& app, bool ru) {
    // The formatter is installed first, so the labels and column width below apply to
    // Help_Formatter.
    app.formatter(std::make_shared<Help_Formatter>());
    auto fmt = std::static_pointer_cast<CLI::Formatter>(app.get_formatter());
    fmt->label("Usage", cli_help::Usage_Label(ru));
    fmt->label("OPTIONS", cli_help::Options_Label(ru));
    fmt->label("SUBCOMMAND", cli_help::Subcommand_Label(ru));
    // The singular and plural subcommand headings get the same text.
    fmt->label("SUBCOMMANDS", cli_help::Subcommand_Label(ru));
    fmt->label("Positionals", cli_help::Positionals_Label(ru));
    fmt->label("REQUIRED", cli_help::Required_Label(ru));
    fmt->column_width(30);
}

void Group(CLI::App& c, bool ru) {
    // Only options that exist at the call are regrouped. That is why main calls it after adding
    // --version and again for each subcommand.
    for (CLI::Option* o : c.get_options()) o->group(cli_help::Options_Group(ru));
}

// The option CLI11 names at the start of its message ("--out: 1 required ...").
std::string Option_Of(const std::string& what) {
    // For "--out: 1 required" this returns "--out". Text without a colon comes back whole.
    const size_t colon = what.find(':');
    return colon == std::string::npos ? what : what.substr(0, colon);
}

// Qt's own chatter (a runtime folder it would like) is not the user's
// business; its errors are.
void Quiet_Qt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Warnings, info and debug messages are dropped. Critical and fatal ones are printed with the
    // program name.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << Program << ": " << text.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    // A signal from now on ends the command cleanly, whatever it is doing.
    Install_Signals();
    qInstallMessageHandler(Quiet_Qt);
    // The locale comes from the usual environment variables, and English is used when none of them
    // picks Russian.
    const bool ru = Initial_Lang_Russian(
        Messages_Locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"), ""), false);
    Context cx;
    cx.ru = ru;
    cx.argc = argc;
    cx.argv = argv;
    // A bare name (started through PATH) is the running executable, not a
    // file in the current folder: an installed tovan1-cli finds its own data.
    if (argc > 0) cx.exe_dir = fs::path(Executable_Path(argv[0])).parent_path().string();

    CLI::App app(cli_help::About(ru), Program);
    Localise(app, ru);
    app.set_help_flag("-h,--help", cli_help::Help(ru));
    // Unknown arguments don't fail the parse. They are collected and refused after it, with the
    // program's own wording.
    app.allow_extras();
    // At most one subcommand is allowed, and none is accepted so that --version works alone.
    app.require_subcommand(0, 1);
    bool version = false;
    app.add_flag("--version", version, Txt_Cli_Opt_Version(ru));
    Group(app, ru);

    Instrument_Args devices_inst;
    bool devices_json = false;
    CLI::App* devices = app.add_subcommand("devices", cli_help::Devices(ru));
    devices_inst.Add(*devices, ru, false);
    devices->add_flag("--json", devices_json, cli_help::Json(ru));

    Capture_Args cap;
    CLI::App* capture = app.add_subcommand("capture", cli_help::Capture(ru));
    cap.inst.Add(*capture, ru, true);
    capture->add_option("--frames", cap.frames, cli_help::Frames(ru))->type_name("N");
    capture->add_flag("--single", cap.single, cli_help::Single(ru));
    capture->add_option("--timeout", cap.timeout, cli_help::Timeout(ru))->type_name(cli_help::Seconds_Arg(ru));
    capture->add_option("-o,--output", cap.output, cli_help::Capture_Output(ru))->type_name("OUT.tvd");
    // capture and record store --force in their instrument options, while export has its own flag.
    capture->add_flag("--force", cap.inst.force, cli_help::Force(ru));

    Export_Args ex;
    CLI::App* export_ = app.add_subcommand("export", cli_help::Export(ru));
    export_->add_option("input", ex.input, cli_help::Input(ru))->type_name("IN.tvd");
    export_->add_option("-f,--format", ex.format, cli_help::Format(ru))->type_name("bmp|png|txt|bin|csv");
    export_->add_option("-o,--output", ex.output, cli_help::Export_Output(ru))->type_name(Txt_Cli_File_Arg(ru));
    export_->add_option("--size", ex.size, cli_help::Size(ru))->type_name("WxH");
    export_->add_option("-s,--settings", ex.settings, cli_help::Export_Settings(ru))->type_name(Txt_Cli_File_Arg(ru));
    export_->add_flag("--force", ex.force, cli_help::Force(ru));

    Measure_Args me;
    CLI::App* measure = app.add_subcommand("measure", cli_help::Measure(ru));
    measure->add_option("input", me.input, cli_help::Input(ru))->type_name("IN.tvd");
    measure->add_flag("--live", me.live, cli_help::Live(ru));
    me.inst.Add(*measure, ru, true);
    measure->add_option("--frames", me.frames, cli_help::Frames(ru))->type_name("N");
    measure->add_option("--timeout", me.timeout, cli_help::Timeout(ru))->type_name(cli_help::Seconds_Arg(ru));
    measure->add_flag("--json", me.json, cli_help::Json(ru));
    measure->add_option("--fft-size", me.fft_size, cli_help::FFT_Size(ru))->type_name("1024|2048|4096|8192");
    measure->add_option("--window", me.window, cli_help::FFT_Window(ru))->type_name("rect|hann|flattop");
    measure->add_option("--scale", me.scale, cli_help::FFT_Scale(ru))->type_name("dBV|dBm|dBm50");

    Record_Args rec;
    CLI::App* record = app.add_subcommand("record", cli_help::Record(ru));
    rec.inst.Add(*record, ru, true);
    record->add_option("--seconds", rec.seconds, cli_help::Record_Seconds(ru))->type_name(cli_help::Seconds_Arg(ru));
    record->add_option("--timeout", rec.timeout, cli_help::Timeout(ru))->type_name(cli_help::Seconds_Arg(ru));
    record->add_option("-o,--output", rec.output, cli_help::Record_Output(ru))->type_name("REC.bin");
    record->add_flag("--force", rec.inst.force, cli_help::Force(ru));

    Generate_Args gen;
    CLI::App* generate = app.add_subcommand("generate", cli_help::Generate(ru));
    gen.inst.Add(*generate, ru, true);
    generate->add_option("--seconds", gen.seconds, cli_help::Generate_Seconds(ru))->type_name(cli_help::Seconds_Arg(ru));
    generate->add_option("--timeout", gen.timeout, cli_help::Timeout(ru))->type_name(cli_help::Seconds_Arg(ru));

    std::string info_input;
    bool info_json = false;
    CLI::App* info = app.add_subcommand("info", cli_help::Info(ru));
    info->add_option("input", info_input, cli_help::Input(ru))->type_name("IN.tvd");
    info->add_flag("--json", info_json, cli_help::Json(ru));

    // Each subcommand's options get the localized group heading, and the subcommands are listed
    // under one group.
    for (CLI::App* c : {devices, capture, export_, measure, record, generate, info}) {
        Group(*c, ru);
        c->group(cli_help::Subcommands_Group(ru));
    }

    // Where a usage error points the user.
    const auto usage_error = [&](const std::string& message, const CLI::App* at) {
        std::string name = Program;
        for (CLI::App* c : app.get_subcommands()) name += " " + c->get_name();
        (void)at;
        std::cerr << name << ": " << message << '\n'
                  << Txt_Cli_Usage(ru) << name << " [" << cli_help::Options_Label(ru) << "]\n"
                  << Txt_Cli_Try_Help(ru) << name << " --help\n";
        return static_cast<int>(Exit_Usage);
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // With a subcommand chosen, that subcommand's page is printed. Otherwise the top-level
        // page is printed.
        std::cout << (app.get_subcommands().empty() ? app.help() : app.get_subcommands().front()->help(Program));
        return Exit_Ok;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return Exit_Ok;
    } catch (const CLI::ArgumentMismatch& e) {
        // This handler must come before the general ParseError handler, which would otherwise take
        // a missing value first. The message names only the option.
        return usage_error(cli_help::Missing_Value(ru) + Option_Of(e.what()), nullptr);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what(), nullptr);
    }
    // Anything CLI11 did not take is not ours either.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    CLI::App* sub = chosen.empty() ? nullptr : chosen.front();
    // Leftover arguments are checked first on the top level and then on the chosen subcommand. The
    // first one ends the run: a leading '-' makes it an unknown option, anything else an
    // unexpected argument.
    for (const CLI::App* a : {static_cast<const CLI::App*>(&app), static_cast<const CLI::App*>(sub)}) {
        if (!a) continue;
        for (const std::string& extra : a->remaining(false))
            return usage_error((extra.rfind('-', 0) == 0 ? Txt_Cli_Unknown_Option(ru) : cli_help::Unexpected(ru)) + extra,
                               a);
    }
    // Checked after the leftovers, so "--version foo" is a usage error. With a valid subcommand,
    // the version is printed and the subcommand never runs.
    if (version) {
        std::cout << Program << ' ' << Software_Version_Text() << '\n';
        return Exit_Ok;
    }
    // With no subcommand, help goes to stderr and the exit status marks a usage error.
    if (!sub) {
        std::cerr << app.help();
        return Exit_Usage;
    }

    // Usage errors found inside a command are reported here with the chosen subcommand's name.
    try {
        if (sub == devices) return Run_Devices(cx, devices_inst, devices_json);
        if (sub == capture) return Run_Capture(cx, cap);
        if (sub == export_) return Run_Export(cx, ex);
        if (sub == measure) return Run_Measure(cx, me);
        if (sub == record) return Run_Record(cx, rec);
        if (sub == generate) return Run_Generate(cx, gen);
        if (sub == info) return Run_Info(cx, info_input, info_json);
    } catch (const Usage_Error& e) {
        return usage_error(e.message, sub);
    }
    // Reached only if the chosen subcommand matches none of the seven handled above.
    return Exit_Usage;
}
