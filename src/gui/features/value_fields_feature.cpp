/*
 * Places typed value fields and their captions beside the generator's coarse and fine frequency
 * bars and its amplitude, plus a trigger-level field beside the coupling button, and turns the
 * mouse wheel over the bars, the fields and the plot into setting changes. Install finds the
 * window's controls by object name and creates the widgets. If any of those controls is missing,
 * window_ stays null and the methods that touch the widgets return early. Controls_Synced rewrites
 * captions, tooltips and unfocused field texts from Scope_Settings. Commit parses a field and
 * applies it, or warns with the allowed range or the other bar's conflict. Wheel notches are
 * accumulated per object in wheel_rest_.
 */
#include "gui/features/value_fields_feature.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <string>

#include "gui/main_window.h"
#include "i18n/bench_texts.h"

namespace tovan {

// A value field: Enter hands the text to the feature, Escape puts the
// shown value back; leaving it otherwise does the same.
class Value_Edit final : public QLineEdit {
public:
    Value_Edit(QWidget* parent, const char* name, Value_Fields_Feature& owner) : QLineEdit(parent), owner_(owner) {
        setObjectName(QString::fromLatin1(name));
        // Only a click puts the keyboard here: the window's keys (Space,
        // Enter, the arrows) keep working until then.
        setFocusPolicy(Qt::ClickFocus);
    }
protected:
    // Enter is consumed here and not passed to QLineEdit; Commit decides whether the value is
    // applied.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            owner_.Commit(this);
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            Leave();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // Once focus is gone, Controls_Synced no longer skips this field, so the shown value
        // replaces unapplied typing.
        QLineEdit::focusOutEvent(e);
        // Another window or a menu in front keeps what is typed.
        if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) owner_.Controls_Synced();
    }

private:
    void Leave() {
        // Focus is cleared first because Show leaves a focused field's text alone.
        clearFocus();
        owner_.Controls_Synced();
    }
    Value_Fields_Feature& owner_;
};

namespace {

constexpr int Caption_Px = 11;
constexpr int Field_Px = 11;
constexpr int Column_Gap = 4;
constexpr int Field_H = 19;

// Pixel rather than point sizes, so the text fits the fixed pixel geometry set in Layout_Changed.
QFont Px_Font(int px) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(false);
    return f;
}

QLabel* Make_Caption(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(Px_Font(Caption_Px));
    return l;
}

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

Value_Fields_Feature::Value_Fields_Feature(Instrument& inst, Prompts& prompts) : inst_(inst), prompts_(prompts) {}

Value_Fields_Feature::~Value_Fields_Feature() {
    // window_ is set only on the path that also installs the application-wide filter, so the
    // filter is removed only when it was installed.
    if (window_) qApp->removeEventFilter(this);
}

void Value_Fields_Feature::Install(Main_Window& window) {
    gen_group_ = window.findChild<QWidget*>(QStringLiteral("GroupBox2"));
    scope_group_ = window.findChild<QWidget*>(QStringLiteral("GroupBox1"));
    f_fast_ = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar_F_fast"));
    f_slow_ = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar_F_slow"));
    amplitude_ = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar_Amplitude"));
    display_ = window.findChild<QWidget*>(QStringLiteral("Image_M"));
    acdc_ = window.findChild<QWidget*>(QStringLiteral("SpeedButton_ACDC"));
    // All seven controls are needed for the layout and the wheel handling; without any one of them
    // the feature creates nothing and stays inert.
    if (!gen_group_ || !scope_group_ || !f_fast_ || !f_slow_ || !amplitude_ || !display_ || !acdc_) return;
    window_ = &window;

    fast_caption_ = Make_Caption(gen_group_, "Label_F_fast_Caption");
    slow_caption_ = Make_Caption(gen_group_, "Label_F_slow_Caption");
    ampl_caption_ = Make_Caption(gen_group_, "Label_Amplitude_Caption");
    level_caption_ = Make_Caption(scope_group_, "Label_Trig_Level_Caption");
    fast_edit_ = new Value_Edit(gen_group_, "Edit_F_fast", *this);
    slow_edit_ = new Value_Edit(gen_group_, "Edit_F_slow", *this);
    ampl_edit_ = new Value_Edit(gen_group_, "Edit_Amplitude", *this);
    level_edit_ = new Value_Edit(scope_group_, "Edit_Trig_Level", *this);

    // The captions' column holds the widest caption of either language.
    const QFontMetrics cm(Px_Font(Caption_Px));
    // Measuring both languages keeps the column from changing width when the language switches; a
    // widest caption of 60 px gives a caption_w_ of 64.
    for (const Text_Pair& t : {value_text::Frequency, value_text::Fine, value_text::Start, value_text::Stop,
                               value_text::Pulse_Width, value_text::Period})
        for (bool ru : {false, true}) caption_w_ = std::max(caption_w_, cm.horizontalAdvance(Q(t(ru))) + 4);
    for (bool ru : {false, true})
        level_caption_w_ = std::max(level_caption_w_, cm.horizontalAdvance(Q(value_text::Trigger_Level(ru))) + 4);
    // The fields hold a frequency to a tenth of a hertz.
    field_w_ = QFontMetrics(Px_Font(Field_Px)).horizontalAdvance(QStringLiteral("-10.0000 kHz")) + 10;
    for (Value_Edit* e : {fast_edit_, slow_edit_, ampl_edit_, level_edit_}) e->setFont(Px_Font(Field_Px));
    // The wheel over the bars, the fields and the plot, and a click
    // elsewhere that leaves a field as Escape does.
    qApp->installEventFilter(this);

    // Layout_Changed places the widgets from the bars' geometry, so it runs after the room is
    // reserved.
    window.Reserve_Generator_Room(caption_w_ + 2, field_w_ + Column_Gap);
    Layout_Changed();
    Controls_Synced();
}

void Value_Fields_Feature::Apply_Language(bool) { Controls_Synced(); }

// Must run again whenever the bars or the coupling button move. A fast bar at x 100 and 200 px
// wide has right() 299, so the fields start at x 304.
void Value_Fields_Feature::Layout_Changed() {
    if (!window_) return;
    const QRect ff = f_fast_->geometry(), fs = f_slow_->geometry();
    fast_caption_->setGeometry(6, ff.y(), caption_w_, ff.height());
    slow_caption_->setGeometry(6, fs.y(), caption_w_, fs.height());
    const int x = ff.right() + 1 + Column_Gap;
    fast_edit_->setGeometry(x, ff.y() - 1, field_w_, Field_H);
    slow_edit_->setGeometry(x, fs.y() - 2, field_w_, Field_H);
    // Above them, beside the read-out panel: the amplitude.
    ampl_caption_->setGeometry(x, 19, field_w_, 15);
    ampl_edit_->setGeometry(x, 35, field_w_, Field_H);
    // The trigger level in the row of the coupling button, before it.
    const QRect a = acdc_->geometry();
    level_caption_->setGeometry(8, a.y(), level_caption_w_, a.height());
    // The level field fills the gap up to 2 px before the coupling button: with the button at x
    // 200 and a caption width of 80, the field is 200 - 2 - 88 = 110 px wide.
    level_edit_->setGeometry(8 + level_caption_w_, a.y(), a.x() - 2 - (8 + level_caption_w_), a.height());
}

// The bar fields depend on the generator mode. The fine bar may have no field at all, and then
// Show hides and empties that edit.
std::optional<Value_Field> Value_Fields_Feature::Field_Of(const Value_Edit* edit) const {
    const Scope_Settings& s = inst_.Settings;
    if (edit == fast_edit_) return Coarse_Bar_Field(s);
    if (edit == slow_edit_) return Fine_Bar_Field(s);
    if (edit == ampl_edit_) return Value_Field::Amplitude;
    if (edit == level_edit_) return Value_Field::Trigger_Level;
    return std::nullopt;
}

void Value_Fields_Feature::Show(Value_Edit* edit) {
    const std::optional<Value_Field> f = Field_Of(edit);
    if (!f) {
        edit->clear();
        edit->setVisible(false);
        return;
    }
    const Scope_Settings& s = inst_.Settings;
    edit->setVisible(true);
    edit->setEnabled(Field_Enabled(s, *f));
    // Skipping a focused field keeps a resync from overwriting what is being typed.
    if (edit->hasFocus()) return;  // the user is typing
    const QString text =
        QString::fromStdString(Format_Typed_Value(Field_Value(s, inst_.Params, *f), Field_Unit(*f), Field_Step(s, *f)));
    if (edit->text() != text) edit->setText(text);
}

void Value_Fields_Feature::Controls_Synced() {
    if (!window_) return;
    const Scope_Settings& s = inst_.Settings;
    const bool ru = s.Russian;
    // Sweep gives the bars the captions Start and Stop, pulse gives Pulse Width and Period, and
    // otherwise they are Frequency and Fine.
    const Text_Pair& fast_name = s.Sweep() ? value_text::Start : s.Pulse() ? value_text::Pulse_Width : value_text::Frequency;
    const Text_Pair& fast_tip =
        s.Sweep() ? value_text::Tip_Start : s.Pulse() ? value_text::Tip_Pulse_Width : value_text::Tip_Frequency;
    const Text_Pair& slow_name = s.Sweep() ? value_text::Stop : s.Pulse() ? value_text::Period : value_text::Fine;
    const Text_Pair& slow_tip = s.Sweep() ? value_text::Tip_Stop : s.Pulse() ? value_text::Tip_Period : value_text::Tip_Fine;
    // Setters compare before setting, so the frequent resyncs leave unchanged texts untouched.
    const auto set = [](QWidget* w, const QString& tip) {
        if (w->toolTip() != tip) w->setToolTip(tip);
    };
    const auto caption = [&](QLabel* l, const Text_Pair& t, const Text_Pair& tip) {
        if (l->text() != Q(t(ru))) l->setText(Q(t(ru)));
        set(l, Q(tip(ru)));
    };
    caption(fast_caption_, fast_name, fast_tip);
    caption(slow_caption_, slow_name, slow_tip);
    caption(ampl_caption_, value_text::Amplitude, value_text::Tip_Amplitude);
    caption(level_caption_, value_text::Trigger_Level, value_text::Tip_Trigger_Level);
    set(fast_edit_, Q(fast_tip(ru)));
    set(slow_edit_, Q(slow_tip(ru)));
    set(ampl_edit_, Q(value_text::Tip_Amplitude(ru)));
    set(level_edit_, Q(value_text::Tip_Trigger_Level(ru)));
    // A caption greys out with its bar.
    fast_caption_->setEnabled(f_fast_->isEnabled());
    slow_caption_->setEnabled(f_slow_->isEnabled());
    for (Value_Edit* e : {fast_edit_, slow_edit_, ampl_edit_, level_edit_}) Show(e);
}

void Value_Fields_Feature::Changed() {
    // Applies the edited settings to the instrument and then brings every window control in step
    // with them.
    inst_.Apply_Settings();
    window_->Sync_Controls();
}

void Value_Fields_Feature::Commit(Value_Edit* edit) {
    const std::optional<Value_Field> f = Field_Of(edit);
    if (!f || !window_) return;
    Scope_Settings& s = inst_.Settings;
    const bool ru = s.Russian;
    const Value_Unit unit = Field_Unit(*f);
    const std::string typed = edit->text().trimmed().toStdString();
    // A parse fault leaves problem set and skips Set_Field_Value.
    const Parsed_Value pv = Parse_Typed_Value(typed, unit);
    std::string problem;
    switch (pv.fault) {
        case Parse_Fault::None: break;
        case Parse_Fault::Empty: problem = value_text::Empty(ru); break;
        case Parse_Fault::Not_A_Number: problem = std::string(value_text::Not_A_Number(ru)) + typed; break;
        case Parse_Fault::Wrong_Unit:
            problem = unit == Value_Unit::Hertz  ? value_text::Wants_Hertz(ru)
                      : unit == Value_Unit::Volt ? value_text::Wants_Volts(ru)
                                                 : value_text::Wants_Seconds(ru);
            break;
    }
    if (problem.empty()) {
        const Set_Result r = Set_Field_Value(s, *f, pv.value);
        // Builds the typed text followed by an allowed from-to line, both bounds formatted at the
        // field's own step; Sine_Only adds one more line.
        if (r.fault == Set_Fault::Out_Of_Range || r.fault == Set_Fault::Sine_Only) {
            const double step = Field_Step(s, *f);
            problem = std::string(value_text::Out_Of_Range(ru)) + typed + "\r\n" + value_text::Allowed_From(ru) +
                      Format_Typed_Value(r.allowed.min, unit, step) + value_text::Allowed_To(ru) +
                      Format_Typed_Value(r.allowed.max, unit, step);
            if (r.fault == Set_Fault::Sine_Only) problem += std::string("\r\n") + value_text::Sine_Only(ru);
        } else if (r.fault == Set_Fault::Other_Bar_Step || r.fault == Set_Fault::Other_Bar_Lost) {
            // The other bar of sweep or pulse, by its caption.
            const Value_Field o = *f == Coarse_Bar_Field(s) ? Fine_Bar_Field(s).value_or(*f) : Coarse_Bar_Field(s);
            const Text_Pair& name = o == Value_Field::Sweep_Start  ? value_text::Start
                                    : o == Value_Field::Sweep_Stop ? value_text::Stop
                                    : o == Value_Field::Pulse_Width ? value_text::Pulse_Width
                                                                    : value_text::Period;
            const std::string other_now = Format_Typed_Value(Field_Value(s, inst_.Params, o), unit, Field_Step(s, o));
            // The step is formatted at its own precision.
            const std::string step = Format_Typed_Value(r.step, unit, r.step);
            if (r.fault == Set_Fault::Other_Bar_Step) {
                problem = std::string(value_text::Other_Bar_With(ru)) + name(ru) + value_text::Other_Bar_At(ru) +
                          other_now + value_text::Other_Bar_Steps(ru) + step + value_text::Other_Bar_First(ru) +
                          name(ru) + value_text::Other_Bar_End(ru);
            } else {
                problem = std::string(value_text::Other_Lost_With(ru)) + name(ru) + value_text::Other_Lost_From(ru) +
                          other_now + value_text::Other_Lost_To(ru) + Format_Typed_Value(r.other_made, unit, r.step) +
                          value_text::Other_Lost_Steps(ru) + step + value_text::Other_Lost_First(ru) + name(ru) +
                          value_text::Other_Bar_End(ru);
            }
        } else if (r.fault == Set_Fault::Not_Available) {
            problem = value_text::Unchanged(ru);
        }
    }
    // Focus is cleared on every outcome, so the following resync shows the value actually in
    // effect.
    edit->clearFocus();
    if (!problem.empty()) {
        // The Unchanged line is appended only when it is not already the whole message, as it is
        // for Not_Available.
        if (problem != value_text::Unchanged(ru)) problem += std::string("\r\n") + value_text::Unchanged(ru);
        prompts_.Message_Box(value_text::Title(ru), problem, Prompt_Icon::Warning, Prompt_Buttons::Ok);
        // After a refusal, the field is put back to the current value instead of keeping the
        // rejected text.
        Controls_Synced();
        return;
    }
    Changed();
}

int Value_Fields_Feature::Notches(QObject* obj, int delta) {
    // The object's own slot is used, or else the first free one. Slots are never freed, and when
    // all are taken the delta is divided directly, so part-notch movements are lost.
    auto* slot = std::find_if(wheel_rest_.begin(), wheel_rest_.end(), [&](const auto& p) { return p.first == obj; });
    if (slot == wheel_rest_.end())
        slot = std::find_if(wheel_rest_.begin(), wheel_rest_.end(), [](const auto& p) { return p.first == nullptr; });
    if (slot == wheel_rest_.end()) return delta / 120;
    slot->first = obj;
    slot->second += delta;
    // 120 units make one notch, and the remainder carries over: deltas of 40, 40 and 50 give 0, 0
    // and 1 notch, leaving 10. Division truncates toward zero, so a following -50 leaves -40 and 0
    // notches.
    const int n = slot->second / 120;
    slot->second -= n * 120;
    return n;
}

// Installed on the application, so it sees the events of every object, not only these widgets.
bool Value_Fields_Feature::eventFilter(QObject* obj, QEvent* ev) {
    if (!window_) return false;
    if (ev->type() == QEvent::MouseButtonPress) {
        // A press anywhere but in the field being edited leaves it.
        auto* focused = dynamic_cast<Value_Edit*>(QApplication::focusWidget());
        // Only presses in the field's own window count, and the click still goes on to its target.
        if (focused && obj != focused && qobject_cast<QWidget*>(obj) &&
            static_cast<QWidget*>(obj)->window() == focused->window()) {
            focused->clearFocus();
            Controls_Synced();
        }
        return false;
    }
    if (ev->type() != QEvent::Wheel) return false;
    auto* we = static_cast<QWheelEvent*>(ev);
    const QPoint d = we->angleDelta();
    if (obj == display_) {
        // Over the plot the plain wheel and Ctrl only; Shift, Alt and a
        // sideways wheel are left to the plot.
        const Qt::KeyboardModifiers mods =
            we->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (d.y() == 0 || (mods != Qt::NoModifier && mods != Qt::ControlModifier)) return false;
    }
    // The vertical delta is used when present; the horizontal one is used only when there is none.
    const int notches = Notches(obj, d.y() != 0 ? d.y() : d.x());
    const bool modifier = we->modifiers().testFlag(Qt::ControlModifier);
    Scope_Settings& s = inst_.Settings;
    bool changed = false;
    if (obj == f_fast_ || obj == f_slow_ || obj == amplitude_) {
        // A disabled bar still swallows the wheel, so nothing changes under it.
        if (!static_cast<QWidget*>(obj)->isEnabled()) return true;
        const Gen_Bar bar = obj == f_fast_ ? Gen_Bar::Coarse : obj == f_slow_ ? Gen_Bar::Fine : Gen_Bar::Amplitude;
        changed = notches != 0 && Wheel_Bar(s, bar, notches, modifier);
    } else if (obj == display_) {
        changed = notches != 0 && Wheel_Plot(s, notches, modifier);
    } else if (auto* edit = dynamic_cast<Value_Edit*>(obj)) {
        const std::optional<Value_Field> f = Field_Of(edit);
        if (edit->hasFocus()) edit->clearFocus();  // the wheel's value replaces what was typed
        changed = f && notches != 0 && Wheel_Field(s, *f, notches, modifier);
        // Focus was cleared above, so an unchanged value must be written back over the typed text.
        if (!changed) Controls_Synced();
    } else {
        // Wheel events over any other object go on to it as usual.
        return false;
    }
    if (changed) Changed();
    // Returning true keeps the bars, fields and plot from also handling the wheel themselves.
    return true;
}

}  // namespace tovan
