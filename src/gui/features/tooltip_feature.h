#pragma once
// Tooltips for the main window and every dialog (gui/tooltips.h), in the
// language of the moment, and commands that say why they are not offered:
// a disabled control or menu item shows the reason as its tooltip, and a
// file or background command given by its shortcut while the scope runs
// says so beside RUN instead of doing nothing silently.
//
// Installed after the other features, so that their dialogs and menu
// items exist.
#include <QObject>
#include <QPointer>
#include <vector>

#include "gui/features/window_feature.h"
#include "i18n/text_pair.h"

class QAction;
class QWidget;

namespace tovan {

class Instrument;
class Main_Window;

class Tooltip_Feature final : public QObject, public Window_Feature {
public:
    explicit Tooltip_Feature(Instrument& inst) : inst_(inst) {}
    void Install(Main_Window& window) override;
    void Apply_Language(bool lang_russian) override;

    // Why the control is disabled now (the generator's waveform buttons,
    // frequency bars and Sweep), or null.
    const Text_Pair* Disabled_Reason(const QWidget* control) const;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // A menu item that is not offered while the scope runs.
    struct Stopped_Only {
        QPointer<QAction> action;
        const Text_Pair* reason;
    };
    void Explain_Action(const Stopped_Only& c);
    void Explain_Shortcut(const Stopped_Only& c);
    bool Ru() const;

    Instrument& inst_;
    Main_Window* window_ = nullptr;
    std::vector<Stopped_Only> stopped_only_;
    std::vector<QPointer<QWidget>> watched_;  // controls whose tooltip follows their enabled state
};

}  // namespace tovan
