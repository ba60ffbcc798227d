#include "gui/exit_sequence.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "gui/app.h"

namespace tovan {

Exit_Sequence::Exit_Sequence(App& app, std::function<void()> quit, QObject* parent)
    : QObject(parent), app_(app), quit_(std::move(quit)) {
    if (!quit_) quit_ = [] { QCoreApplication::quit(); };
}

void Exit_Sequence::Request(bool at_once) {
    if (at_once) {
        modal_tries_ = Max_Modal_Tries;
        busy_tries_ = Max_Busy_Tries;
    }
    Step();
}

void Exit_Sequence::Step() {
    if (exiting_) return;
    // A recording ends first, as Stop ends it (the file complete, its
    // description written), without the Stop question: nobody may be there
    // to answer it, and the recorder's window then closes without asking.
    app_.Recorder().Shutdown();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal_tries_ < Max_Modal_Tries) {
        ++modal_tries_;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // Again once the box's own event loop has returned.
        QTimer::singleShot(0, this, [this] { Step(); });
        return;
    }
    if (app_.Window().Busy() && busy_tries_ < Max_Busy_Tries) {
        ++busy_tries_;
        QTimer::singleShot(Busy_Retry_Ms, this, [this] { Step(); });
        return;
    }
    exiting_ = true;
    if (auto* exit_action = app_.Window().findChild<QAction*>(QStringLiteral("Menu_Exit"))) {
        exit_action->trigger();
    } else {
        app_.Shutdown();
        app_.Window().close();
    }
    // Also when the window was never shown (no last-window-closed).
    quit_();
}

}  // namespace tovan
