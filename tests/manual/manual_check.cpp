/*
 * Checks a built HTML manual. Visible_Text strips tags, decodes five entities and collapses white
 * space, so that searches match what a reader sees. Broken_Links scans double-quoted href and src
 * values: fragments are tested against ids in the page, and relative targets against files on
 * disk. Missing_Texts keeps only the pairs that Manual_Must_Explain accepts, splits each text into
 * trimmed line pieces with Text_Pieces, and reports each piece absent from the text it is given,
 * which is meant to be Visible_Text's output.
 */
#include "manual/manual_check.h"

#include <cstring>
#include <filesystem>
#include <regex>

namespace tovan::manual_check {

std::string Visible_Text(const std::string& html) {
    std::string plain;
    bool in_tag = false;
    // A '<' starts skipping and a '>' stops it after being skipped itself, so "a<b>c" gives "ac";
    // a '>' outside any tag is kept.
    for (const char c : html) {
        if (c == '<') in_tag = true;
        if (!in_tag) plain += c;
        if (c == '>') in_tag = false;
    }
    // Each position is decoded at most once, so "&amp;lt;" becomes "&lt;", not "<".
    static const std::pair<const char*, const char*> Entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    std::string decoded;
    for (size_t i = 0; i < plain.size();) {
        bool hit = false;
        for (const auto& [from, to] : Entities) {
            // Near the end of the string, compare uses only the characters that remain, so a
            // partial entity simply does not match.
            if (plain.compare(i, std::strlen(from), from) == 0) {
                decoded += to;
                i += std::strlen(from);
                hit = true;
                break;
            }
        }
        if (!hit) decoded += plain[i++];
    }
    std::string out;
    for (const char c : decoded) {
        // Space, CR, LF and tab each become one blank. Leading white space is dropped, but one
        // trailing blank can remain: "a \n" gives "a ".
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (space) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> Broken_Links(const std::string& html, const std::string& html_dir) {
    std::vector<std::string> broken;
    static const std::regex Link(R"re((href|src)="([^"]*)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), Link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[2];
        // Links to other sites and mail links are skipped.
        if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 || target.rfind("mailto:", 0) == 0)
            continue;
        if (target.empty()) {
            broken.push_back("(empty link)");
        } else if (target[0] == '#') {
            // "#start" passes only if the page contains id="start" literally, in double quotes.
            if (html.find("id=\"" + target.substr(1) + "\"") == std::string::npos) broken.push_back(target);
        } else {
            // The fragment is cut off, so "page.html#sec" is checked as page.html joined to
            // html_dir. The error_code overload makes an unreadable path count as broken instead
            // of throwing.
            const std::string file = target.substr(0, target.find('#'));
            std::error_code ec;
            if (!std::filesystem::is_regular_file(std::filesystem::path(html_dir) / file, ec))
                broken.push_back(target);
        }
    }
    return broken;
}

// Every test is a prefix match, except "::Menu_", which may appear anywhere. Group entries ending
// in "_" or "::" cover whole families; the others are prefixes too, so "calib_text::Done" would
// also accept "calib_text::Done_Info".
bool Manual_Must_Explain(const std::string& name) {
    // Menu items, wherever their pair is defined.
    if (name.rfind("Menu_", 0) == 0 || name.find("::Menu_") != std::string::npos) return true;
    // Messages: the link, its supervision, start-up and files, by group.
    static const char* const Message_Groups[] = {
        "Txt_USB_", "Txt_Supervision_", "Txt_FPGA_Image_", "Txt_Instance_", "Txt_Ini_", "Txt_Handoff_",
        "Txt_Settings_Not_Saved", "Txt_Cli_No_Display", "Txt_Cli_Handed_Over", "Txt_Cli_Raised",
        "Txt_Cli_Not_Handed_Over", "Txt_Cli_Unreachable", "Txt_Cli_Cannot_Read", "Txt_Cli_Not_Regular",
        "Txt_Cli_Instance_Failed", "Txt_Cli_Unknown_Option", "Txt_Cli_Missing_Argument",
        "Txt_Cli_No_Argument_Allowed", "window_text::Manual_", "files_text::Cannot_",
        "files_text::Not_Found", "files_text::Invalid_Format", "files_text::CRC_Error", "files_text::Ask_",
        "rec_text::Not_Admitted", "rec_text::Write_Failed", "rec_text::File_Lost", "rec_text::Flush_Failed",
        "rec_text::Stop_Question", "rec_text::Replace_Question", "rec_text::Cannot_Open",
        "fm_log_text::Write_Failed", "calib_text::Running", "calib_text::Done", "calib_text::Failed",
        "calib_text::Zero_Info", "calib_text::TDC_Info", "file_text::",
        // What to check below "Device not found.", and the recorder's offer.
        "guide_text::USB_Not_Found", "guide_text::Recorder_Offer",
        // A link stream that cannot be recorded or replayed.
        "stream_text::",
        // tovan1-cli's messages and usage errors (its help lines, the
        // progress line's pieces and the tooltips are not messages).
        "Txt_Cli_Exists", "Txt_Cli_Data_Truncated", "Txt_Cli_Not_Settings", "Txt_Cli_No_Instrument",
        "Txt_Cli_USB_Error", "Txt_Cli_Instrument_Errors", "Txt_Cli_No_FPGA_Answer", "Txt_Cli_No_Frames",
        "Txt_Cli_Stream_Ended", "Txt_Cli_Interrupted", "Txt_Cli_Not_Recording", "Txt_Cli_Generating",
        "cli_help::Bad_Value", "cli_help::Needs", "cli_help::Unexpected", "cli_help::Missing_Value",
        "cli_help::File_Or_Live", "cli_help::Live_Only", "cli_help::Replay_Or_Demo",
        // A typed value refused: the message's title and every piece it is
        // made of (the captions and tooltips of the fields are not messages).
        "value_text::Title", "value_text::Empty", "value_text::Not_A_Number", "value_text::Wants_",
        "value_text::Out_Of_Range", "value_text::Allowed_", "value_text::Sine_Only", "value_text::Other_",
        "value_text::Unchanged",
        // Auto-set's note while it works and what it says when it cannot set
        // (its button, Cancel and tooltips are not).
        "autoset_text::Title", "autoset_text::Working", "autoset_text::No_"};
    // A linear scan; the first matching group decides.
    for (const char* g : Message_Groups)
        if (name.rfind(g, 0) == 0) return true;
    return false;
}

// Splits at each '\r' or '\n' separately, so "\r\n" leaves an empty piece between them, which is
// dropped. Only spaces are trimmed: " уже\r\nЗаменить?" gives "уже" and "Заменить?".
std::vector<std::string> Text_Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Using "<=" lets the text after the last line end be read, and an empty text runs once.
    // "start = end + 1" passes size once end reaches it.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string p = text.substr(start, end - start);
        const size_t a = p.find_first_not_of(' ');
        const size_t b = p.find_last_not_of(' ');
        // b always exists when a does, since p holds a non-space character.
        if (a != std::string::npos) pieces.push_back(p.substr(a, b - a + 1));
        start = end + 1;
    }
    return pieces;
}

// Each result reads "name: piece". A piece must appear as an exact substring, so a piece holding a
// tab or two blanks in a row never matches the collapsed visible text.
std::vector<std::string> Missing_Texts(const std::vector<Named_Text>& pairs, bool russian,
                                       const std::string& visible) {
    std::vector<std::string> missing;
    for (const Named_Text& t : pairs) {
        if (!Manual_Must_Explain(t.name)) continue;
        for (const std::string& piece : Text_Pieces(t.text(russian))) {
            if (visible.find(piece) == std::string::npos) missing.push_back(std::string(t.name) + ": " + piece);
        }
    }
    return missing;
}

}  // namespace tovan::manual_check
