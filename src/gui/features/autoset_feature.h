#pragma once
// Auto-set on the front panel: the "Autoset" button beside "Auto" in the
// Scope panel and Ctrl+A. While it runs a small modal note says so; its
// Cancel (or Esc) stops it and puts the settings back. The work is done by
// Autoset_Service (src/core/autoset/).
#include "acquisition/instrument.h"
#include "autoset/autoset.h"
#include "gui/features/window_feature.h"

class QAction;
class QDialog;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace tovan {

class Autoset_Feature final : public Window_Feature {
public:
    Autoset_Feature(Autoset_Service& service, Instrument& inst);
    void Install(Main_Window& window) override;
    void Apply_Language(bool lang_russian) override;
    void Layout_Changed() override;

    // The command (button and key).
    void Run();
    // The note shown while it runs (tests).
    QDialog* Note() const { return note_; }

private:
    Autoset_Service& service_;
    Instrument& inst_;
    Main_Window* window_ = nullptr;
    QWidget* auto_ = nullptr;
    QToolButton* button_ = nullptr;
    QAction* action_ = nullptr;
    QDialog* note_ = nullptr;  // child of the window
    QLabel* note_text_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool running_ = false;
};

}  // namespace tovan
