#pragma once
// Checks of the built user manual: its links and images, and which of the
// program's texts it does not mention.
#include <string>
#include <vector>

#include "i18n/all_texts.h"

namespace tovan::manual_check {

// The page's text as a reader sees it: tags removed, the usual entities
// decoded, every run of white space one blank.
std::string Visible_Text(const std::string& html);

// Every href and src of the page that leads nowhere: a relative file that
// does not exist beside `html_dir`, or a "#fragment" with no such id in the
// page. Links to other sites are not followed.
std::vector<std::string> Broken_Links(const std::string& html, const std::string& html_dir);

// Whether a text pair is a menu item or a message the manual must explain
// (by its name in All_Text_Pairs).
bool Manual_Must_Explain(const std::string& name);

// The pieces of a text as the user reads them: split at line ends,
// trimmed; empty pieces are dropped.
std::vector<std::string> Text_Pieces(const std::string& text);

// The texts (name and piece) of `pairs` in one language that `visible`
// does not contain.
std::vector<std::string> Missing_Texts(const std::vector<Named_Text>& pairs, bool russian,
                                       const std::string& visible);

}  // namespace tovan::manual_check
