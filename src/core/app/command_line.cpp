/*
 * Turns the argument vector into a Command_Line in one left-to-right pass, and builds the texts
 * main prints before any window exists: the help with its 24-column layout, the version line and
 * the --paths report. Display_Available and the two locale functions work only on the environment
 * values passed in; they decide whether a window can open and which language the console and a
 * first start use. Parsing stops at the first --help, --version, --paths or error, so whichever
 * comes first decides the action; files and paths gathered before it stay in the result.
 */
#include "app/command_line.h"

#include <filesystem>

#include "common/tovan1_version.h"
#include "common/utf8_path.h"
#include "i18n/cli_texts.h"

namespace tovan {
namespace {

// Null and "" are treated alike, so an unset environment variable and an empty one give the same
// answer.
bool Empty(const char* s) { return s == nullptr || *s == '\0'; }

// ASCII-only lowering: bytes outside A to Z, including those of UTF-8, pass unchanged, which is
// all the "ru" check needs.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Options that take a path.
struct Path_Option {
    const char* name;
    // The Command_Line member that receives the option's path, so one loop serves all four options
    // through c.*field.
    std::string Command_Line::*field;
};
constexpr Path_Option Path_Options[] = {
    {"--ini", &Command_Line::ini_path},
    {"--fpga-image", &Command_Line::fpga_image},
    {"--replay", &Command_Line::replay},
    {"--record-stream", &Command_Line::record_stream},
};

}  // namespace

const char* Software_Version_Text() { return Version_String; }

// A fixed order, one entry per kind of option given; a path option given twice still yields one
// entry, since only its last value is kept.
std::vector<std::string> Command_Line::Options_Not_Handed_Over() const {
    std::vector<std::string> out;
    if (demo) out.emplace_back("--demo");
    if (!ini_path.empty()) out.emplace_back("--ini");
    if (!fpga_image.empty()) out.emplace_back("--fpga-image");
    if (!replay.empty()) out.emplace_back("--replay");
    if (!record_stream.empty()) out.emplace_back("--record-stream");
    return out;
}

Command_Line Parse_Command_Line(const std::vector<std::string>& args, bool ru) {
    Command_Line c;
    // Returns a copy of c as it stands with the action switched to Error; the message is the
    // localized text followed by the option, so an unknown "--foo" ends it with "--foo".
    auto fail = [&](const Text_Pair& what, const std::string& option) {
        c.action = Command_Line::Action::Error;
        c.error = what(ru) + option;
        return c;
    };
    bool options_ended = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The empty string and everything after "--" are files too; a lone "-" is not caught here
        // and ends as an unknown option below.
        if (options_ended || a.empty() || a[0] != '-') {
            c.files.push_back(a);
            continue;
        }
        // Only the first "--" ends the options; a later "--" is then kept as a file name.
        if (a == "--") {
            options_ended = true;
            continue;
        }
        if (a == "--help") {
            c.action = Command_Line::Action::Help;
            return c;
        }
        if (a == "--version") {
            c.action = Command_Line::Action::Version;
            return c;
        }
        if (a == "--paths") {
            c.action = Command_Line::Action::Paths;
            return c;
        }
        if (a == "--demo") {
            c.demo = true;
            continue;
        }
        // Switches without a value are refused in their "=" form; the message names only the part
        // before '=', so "--demo=1" reports "--demo".
        if (a.rfind("--demo=", 0) == 0 || a.rfind("--help=", 0) == 0 || a.rfind("--version=", 0) == 0 ||
            a.rfind("--paths=", 0) == 0)
            return fail(Txt_Cli_No_Argument_Allowed, a.substr(0, a.find('=')));
        bool matched = false;
        for (const Path_Option& p : Path_Options) {
            const std::string name = p.name;
            if (a == name) {
                // The next argument is the path, whatever it looks like,
                // but there must be one and it must not be empty.
                if (i + 1 >= args.size() || args[i + 1].empty()) return fail(Txt_Cli_Missing_Argument, name);
                // Takes the next argument even when it starts with '-' ("--ini --demo" stores
                // "--demo" as the path), and the loop skips it; a later use of the same option
                // overwrites the value.
                c.*p.field = args[++i];
                matched = true;
            } else if (a.rfind(name + "=", 0) == 0) {
                // "--ini=" with nothing after '=' is refused like "--ini" as the last argument.
                if (a.size() == name.size() + 1) return fail(Txt_Cli_Missing_Argument, name);
                c.*p.field = a.substr(name.size() + 1);
                matched = true;
            }
            if (matched) break;
        }
        // Reached by any other argument starting with '-', such as "-h" or "--ini-x", which
        // matches neither an exact name nor a "name=" prefix.
        if (!matched) return fail(Txt_Cli_Unknown_Option, a);
    }
    return c;
}

std::string Program_Name(std::string_view argv0) {
    // stem() drops the folder and the last extension: "/usr/bin/tovan1.exe" gives "tovan1"; an
    // empty argv0 has an empty stem and gets the default.
    std::string name = Path_Text(Fs_Path(std::string(argv0)).stem());
    return name.empty() ? std::string("tovan1") : name;
}

std::string Help_Text(const std::string& program, bool ru) {
    const std::string path = Txt_Cli_Path_Arg(ru);
    auto line = [](const std::string& opt, const char* what) {
        std::string l = "  " + opt;
        // Columns count characters, not the bytes of UTF-8.
        size_t width = 0;
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), that is, one per
        // character.
        for (const char c : l) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // "  --demo" is 8 columns wide, so 16 spaces follow; an option 24 or more columns wide
        // puts its description on the next line, indented 24.
        if (width < 24) l.append(24 - width, ' ');
        else l += "\n" + std::string(24, ' ');
        // Continuation lines of the description line up under its start.
        for (const char* c = what; *c; ++c) l += *c == '\n' ? "\n" + std::string(24, ' ') : std::string(1, *c);
        return l + "\n";
    };
    std::string t;
    t += Txt_Cli_Usage(ru) + program + Txt_Cli_Usage_Args(ru) + "\n";
    t += std::string(Txt_Cli_About(ru)) + "\n\n";
    t += std::string(Txt_Cli_Options(ru)) + "\n";
    t += line("--demo", Txt_Cli_Opt_Demo(ru));
    t += line("--ini " + path, Txt_Cli_Opt_Ini(ru));
    t += line("--fpga-image " + path, Txt_Cli_Opt_Fpga(ru));
    t += line("--replay " + path, Txt_Cli_Opt_Replay(ru));
    t += line("--record-stream " + path, Txt_Cli_Opt_Record_Stream(ru));
    t += line("--help", Txt_Cli_Opt_Help(ru));
    t += line("--version", Txt_Cli_Opt_Version(ru));
    t += line("--paths", Txt_Cli_Opt_Paths(ru));
    t += line("--", Txt_Cli_Opt_End(ru));
    // The file argument comes after a blank line, laid out like the options.
    t += "\n" + line(Txt_Cli_File_Arg(ru), Txt_Cli_Opt_File(ru));
    return t;
}

std::string Version_Text(const std::string& program) { return program + " " + Software_Version_Text() + "\n"; }

std::string Paths_Text(const Program_Paths& p, bool ru) {
    auto list = [](const std::vector<std::string>& items) {
        std::string l;
        // "; " goes only between entries, so an empty list leaves its label with nothing after it.
        for (const std::string& i : items) l += (l.empty() ? "" : "; ") + i;
        return l;
    };
    std::string t;
    t += Txt_Paths_Executable(ru) + p.executable + "\n";
    t += Txt_Paths_Settings(ru) + p.settings_file + "\n";
    t += Txt_Paths_Data(ru) + p.data_dir + "\n";
    t += Txt_Paths_Doc(ru) + p.doc_dir + "\n";
    t += Txt_Paths_Fpga_Tried(ru) + list(p.fpga_tried) + "\n";
    // An empty fpga_image means the built-in image, and its label is printed in place of a path.
    t += Txt_Paths_Fpga_Used(ru) + (p.fpga_image.empty() ? std::string(Txt_Paths_Builtin(ru)) : p.fpga_image) + "\n";
    t += Txt_Paths_Manual_Tried(ru) + list(p.manual_tried) + "\n";
    // The manual line appears only when one was found, while the places tried are always listed.
    if (!p.manual.empty()) t += Txt_Paths_Manual(ru) + p.manual + "\n";
    return t;
}

bool Display_Available(const char* display, const char* wayland_display, const char* qpa_platform) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)display;
    (void)wayland_display;
    (void)qpa_platform;
    return true;
#else
    // Either display variable is enough when non-empty; its value is not checked.
    if (!Empty(display) || !Empty(wayland_display)) return true;
    if (Empty(qpa_platform)) return false;
    // A list of platforms to try in turn ("wayland;xcb"), each with
    // optional arguments after ':' ("offscreen:fontengine=freetype").
    static const char* const Displayless[] = {"offscreen", "minimal", "minimalegl", "vnc",
                                              "linuxfb",   "eglfs",   "vkkhrdisplay"};
    const std::string_view list(qpa_platform);
    size_t start = 0;
    // Example "wayland;offscreen:x": the first entry "wayland" matches nothing, the second is cut
    // at ':' to "offscreen" and matches. A trailing ';' yields a last empty entry that matches
    // nothing, and start passing the end stops the loop.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = list.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));
        for (const char* p : Displayless)
            if (entry == p) return true;
        start = end + 1;
    }
    return false;
#endif
}

std::string Messages_Locale(const char* lc_all, const char* lc_messages, const char* lang,
                            std::string_view fallback) {
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; a variable that is set but empty is
    // skipped.
    for (const char* v : {lc_all, lc_messages, lang})
        if (!Empty(v)) return v;
    return std::string(fallback);
}

bool Initial_Lang_Russian(std::string_view locale, bool settings_file_readable) {
    // A readable settings file makes the start Russian whatever the locale says.
    if (settings_file_readable) return true;
    // Case-insensitive "ru" prefix followed by nothing, '_', '-', '.' or '@': "ru_RU.UTF-8" and
    // "RU" give true, "rus" and "en_US" give false.
    if (locale.size() < 2 || Lower(locale[0]) != 'r' || Lower(locale[1]) != 'u') return false;
    if (locale.size() == 2) return true;
    const char next = locale[2];
    return next == '_' || next == '-' || next == '.' || next == '@';
}

}  // namespace tovan
