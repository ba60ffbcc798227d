/*
 * Adds a "Menu_Help_Contents" item to the Help menu that opens the manual. Open_Manual looks up
 * the manual from the executable's directory and doc_dir_ in the current language, then asks
 * prompts_ to open it. A message box reports either a failed open or every path that was tried.
 */
#include "gui/features/help_feature.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include "gui/main_window.h"
#include "gui/native_path.h"
#include "i18n/captions.h"
#include "i18n/window_texts.h"

namespace tovan {

void Help_Feature::Install(Main_Window& window) {
    auto* help = window.findChild<QMenu*>(QStringLiteral("Menu_Help"));
    if (!help) return;
    action_ = help->addAction(QString());
    action_->setObjectName(QStringLiteral("Menu_Help_Contents"));
    QObject::connect(action_, &QAction::triggered, &window, [this] { Open_Manual(); });
}

void Help_Feature::Apply_Language(bool lang_russian) {
    if (!action_) return;
    if (const Text_Pair* t = Find_Caption("Menu_Help_Contents"))
        action_->setText(QString::fromUtf8((*t)(lang_russian)));
}

void Help_Feature::Open_Manual() {
    const bool ru = settings_.Russian;
    const std::string exe_dir = Native_Path(QFileInfo(QApplication::applicationFilePath()).absolutePath());
    const Manual_Lookup m = Find_Manual(exe_dir, doc_dir_, ru);
    // An empty path means Find_Manual found no file, and m.tried then lists the places it looked.
    if (!m.path.empty()) {
        // A manual that was found but could not be opened gets a warning that shows its path on a
        // second line.
        if (!prompts_.Open_Document(m.path))
            prompts_.Message_Box(window_text::Help_Title(ru),
                                 window_text::Manual_Not_Opened(ru) + std::string("\r\n") + m.path,
                                 Prompt_Icon::Warning, Prompt_Buttons::Ok);
        return;
    }
    std::string text = window_text::Manual_Not_Found(ru);
    // Each path tried is added on its own CRLF-separated line under the "not found" text.
    for (const std::string& p : m.tried) text += "\r\n" + p;
    prompts_.Message_Box(window_text::Help_Title(ru), text, Prompt_Icon::Information, Prompt_Buttons::Ok);
}

}  // namespace tovan
