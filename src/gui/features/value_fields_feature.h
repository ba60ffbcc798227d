#pragma once
// Typed values and the mouse wheel on the front panels. Beside each
// generator bar a field shows the value it sets and takes a typed one with
// its unit and SI prefix ("1.5k", "2.2 MHz", "250m", "3 V") on Enter: the
// nearest value the instrument can make, or a message with the allowed
// range that changes nothing. A caption before each frequency bar says what
// it sets in the current mode (Frequency and Fine, Start and Stop, Pulse
// width and Period); the amplitude field stands above the bars' fields, the
// trigger level's beside the coupling button. The wheel steps every bar and
// field (finer with Ctrl) and, over the plot, the time/div (volts/div with
// Ctrl; other modifiers and a sideways wheel are left to the plot). The
// values and steps are the core's (settings/control_values.h).
#include <QObject>
#include <array>
#include <optional>

#include "acquisition/instrument.h"
#include "common/prompts.h"
#include "gui/features/window_feature.h"
#include "settings/control_values.h"

class QLabel;
class QScrollBar;
class QWidget;

namespace tovan {

class Value_Edit;

class Value_Fields_Feature final : public QObject, public Window_Feature {
public:
    Value_Fields_Feature(Instrument& inst, Prompts& prompts);
    ~Value_Fields_Feature() override;
    void Install(Main_Window& window) override;
    void Apply_Language(bool lang_russian) override;
    void Layout_Changed() override;
    void Controls_Synced() override;

    // A field's Enter: the typed text taken, or refused with a message.
    void Commit(Value_Edit* edit);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // What each field edits now (the bar fields follow the generator mode).
    std::optional<Value_Field> Field_Of(const Value_Edit* edit) const;
    void Show(Value_Edit* edit);
    void Changed();
    int Notches(QObject* obj, int delta);

    Instrument& inst_;
    Prompts& prompts_;
    Main_Window* window_ = nullptr;
    QWidget* gen_group_ = nullptr;
    QWidget* scope_group_ = nullptr;
    QScrollBar* f_fast_ = nullptr;
    QScrollBar* f_slow_ = nullptr;
    QScrollBar* amplitude_ = nullptr;
    QWidget* display_ = nullptr;
    QWidget* acdc_ = nullptr;
    QLabel* fast_caption_ = nullptr;
    QLabel* slow_caption_ = nullptr;
    QLabel* ampl_caption_ = nullptr;
    QLabel* level_caption_ = nullptr;
    Value_Edit* fast_edit_ = nullptr;
    Value_Edit* slow_edit_ = nullptr;
    Value_Edit* ampl_edit_ = nullptr;
    Value_Edit* level_edit_ = nullptr;
    int field_w_ = 0;
    int caption_w_ = 0;  // the frequency bars' captions, the widest of both languages
    int level_caption_w_ = 0;
    // Wheel turns smaller than a notch (fine-grained wheels, touch pads)
    // add up until they make one.
    std::array<std::pair<QObject*, int>, 8> wheel_rest_{};
};

}  // namespace tovan
