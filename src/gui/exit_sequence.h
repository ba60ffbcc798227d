#pragma once
// Ends the program the way the Exit command does, whatever is open at the
// moment: a signal, the end of the desktop session or a quit from the
// platform asks for it, and the sequence runs on the GUI thread from the
// event loop. A recording is ended first, as Stop ends it but without its
// question. Modal boxes and dialogs in front give way then (each is
// rejected, and the sequence looks again once its own event loop has
// returned); a command under way outside a modal box (the link supervision
// waiting for the device, a file being loaded) is let finish, so that
// nothing it does afterwards reopens the link or touches a stopped
// session; then Exit runs (link closed, settings written, window closed)
// and the event loop is asked to end. Each wait is bounded.
#include <QObject>
#include <functional>

namespace tovan {

class App;

class Exit_Sequence : public QObject {
public:
    // quit: ends the event loop (default: QCoreApplication::quit).
    explicit Exit_Sequence(App& app, std::function<void()> quit = {}, QObject* parent = nullptr);

    // Asks for the end; a request while one is under way adds nothing.
    // With at_once nothing is waited for (the event loop is ending anyway).
    void Request(bool at_once = false);
    // Exit has run.
    bool Done() const { return exiting_; }

    static constexpr int Max_Modal_Tries = 50;
    static constexpr int Max_Busy_Tries = 500;
    static constexpr int Busy_Retry_Ms = 20;

private:
    void Step();

    App& app_;
    std::function<void()> quit_;
    bool exiting_ = false;
    int modal_tries_ = 0;
    int busy_tries_ = 0;
};

}  // namespace tovan
