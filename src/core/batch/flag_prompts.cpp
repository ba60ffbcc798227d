/*
 * Answers the core's prompts from command-line flags. Message_Box recognises known yes/no
 * questions by how their text ends, in either language, and answers them from force and
 * open_companion; other boxes are recorded in messages and passed to on_message. File_Dialog
 * consumes the path put in choose and, for a save, may record it in refused. Last_Problem reads
 * messages back from an index the caller noted earlier, flattened by One_Line.
 */
#include "batch/flag_prompts.h"

#include <filesystem>
#include <string_view>

#include "batch/batch.h"
#include "i18n/files_texts.h"
#include "i18n/recorder_texts.h"
#include "i18n/text_pair.h"

namespace tovan {
namespace {

bool Ends_With(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The question is this pair's, in either language.
bool Asks(const std::string& text, const Text_Pair& q) { return Ends_With(text, q.ru) || Ends_With(text, q.en); }

}  // namespace

// Example: "a.tvd" CR LF "not found" gives "a.tvd: not found", and "Places:" CR LF "A" CR LF "B"
// gives "Places: A; B", since first_break is cleared after any break, punctuated or not.
std::string One_Line(const std::string& text) {
    // "path\r\nwhat" reads "path: what"; a line that ends a sentence is
    // followed by a blank, any other by "; " (a list of places).
    std::string out;
    out.reserve(text.size() + 8);
    bool first_break = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        // Breaks at the start add nothing, and an empty line between two others leaves the text as
        // it was, because its trailing blank is trimmed again.
        if (out.empty()) continue;
        const char last = out.back();
        if (last == '.' || last == ':' || last == '?' || last == '!' || last == ';')
            out += ' ';
        else
            out += first_break ? ": " : "; ";
        first_break = false;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';' || out.back() == ':')) out.pop_back();
    return out;
}

Prompt_Answer Flag_Prompts::Message_Box(const std::string& title, const std::string& text, Prompt_Icon icon,
                                        Prompt_Buttons buttons) {
    if (buttons == Prompt_Buttons::Yes_No) {
        const auto yes = [](bool b) { return b ? Prompt_Answer::Yes : Prompt_Answer::No; };
        // A replace question that is not answered yes is kept as a warning for Last_Problem, but
        // it is not passed to on_message.
        if (Asks(text, files_text::Ask_Replace) || Asks(text, rec_text::Replace_Question)) {
            // Not shown: the command line said what to do.
            if (!force) messages.push_back({title, text, Prompt_Icon::Warning});
            return yes(force);
        }
        if (Asks(text, files_text::Ask_Open_Companion)) return yes(open_companion);
        if (Asks(text, rec_text::Stop_Question)) return Prompt_Answer::Yes;
        messages.push_back({title, text, icon});
        if (on_message) on_message(messages.back());
        return Prompt_Answer::No;
    }
    messages.push_back({title, text, icon});
    if (on_message) on_message(messages.back());
    return Prompt_Answer::Ok;
}

std::optional<std::string> Flag_Prompts::File_Dialog(const File_Dialog_Request& request) {
    refused.reset();
    // Moving out of an optional leaves it engaged, hence the reset, so each path serves one
    // dialog.
    std::optional<std::string> path = std::move(choose);
    choose.reset();
    if (!path || !request.save || force) return path;
    std::error_code ec;
    // symlink_status counts a link as present even when its target is missing.
    if (std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
        refused = *path;
        return std::nullopt;
    }
    return path;
}

std::string Flag_Prompts::Last_Problem(size_t from) const {
    // Looks from the newest message down to messages[from], so problems before from are ignored.
    for (size_t i = messages.size(); i > from; --i) {
        const Message& m = messages[i - 1];
        if (m.icon == Prompt_Icon::Error || m.icon == Prompt_Icon::Warning) return One_Line(m.text);
    }
    return {};
}

}  // namespace tovan
