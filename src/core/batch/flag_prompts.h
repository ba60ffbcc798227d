#pragma once
// The prompts of a program without a desktop, answered by its command-line
// flags: a file dialog chooses the path the command named (and, as a save
// dialog does, asks before replacing a file: yes with --force), questions
// about replacing a file are answered by --force, the question whether to
// open a data file's settings by `open_companion`, the recorder's stop
// question with yes, and every other question with no (the link
// supervision's recovery, the debug-mode device questions). Messages are
// kept for the caller to show.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/prompts.h"

namespace tovan {

class Flag_Prompts final : public Prompts {
public:
    struct Message {
        std::string title;
        std::string text;
        Prompt_Icon icon = Prompt_Icon::Information;
    };

    bool force = false;          // replace existing files
    bool open_companion = true;  // open a data file's companion settings file
    // The path the next file dialog chooses (taken by it); none: Cancel.
    std::optional<std::string> choose;
    // A save dialog found its file already there and was not allowed to
    // replace it (the path), until the next dialog.
    std::optional<std::string> refused;

    std::vector<Message> messages;
    // Called with every message as it is shown (the program prints it).
    std::function<void(const Message&)> on_message;

    Prompt_Answer Message_Box(const std::string& title, const std::string& text, Prompt_Icon icon,
                              Prompt_Buttons buttons) override;
    std::optional<std::string> File_Dialog(const File_Dialog_Request& request) override;

    // The last error or warning shown since message `from`, on one line;
    // empty when there is none.
    std::string Last_Problem(size_t from = 0) const;
};

}  // namespace tovan
