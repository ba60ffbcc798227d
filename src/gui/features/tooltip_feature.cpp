#include "gui/features/tooltip_feature.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>

#include "acquisition/instrument.h"
#include "gui/main_window.h"
#include "gui/tooltips.h"
#include "i18n/guidance_texts.h"
#include "i18n/tooltip_texts.h"

namespace tovan {
namespace {

// The controls that are sometimes disabled by the generator's rules.
constexpr const char* Wave_Buttons[] = {"SpeedButton_Sin", "SpeedButton_Rect", "SpeedButton_Trian",
                                        "SpeedButton_Up_Trian", "SpeedButton_Dn_Trian"};
constexpr const char* Freq_Bars[] = {"ScrollBar_F_fast", "ScrollBar_F_slow"};
constexpr const char* Sweep_Button = "SpeedButton_Sweep";

bool Is_One_Of(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == QLatin1String(n)) return true;
    return false;
}

}  // namespace

bool Tooltip_Feature::Ru() const { return inst_.Settings.Russian; }

void Tooltip_Feature::Install(Main_Window& window) {
    window_ = &window;
    // The menu items the scope must be stopped for; their menus show the
    // reason as a tooltip while they are disabled.
    const struct {
        const char* name;
        const Text_Pair* reason;
    } stopped_only[] = {{"Menu_Save_As", &guide_text::Stop_To_Save},
                        {"Menu_Open", &guide_text::Stop_To_Open},
                        {"Menu_Image", &guide_text::Stop_To_Export},
                        {"Menu_Text", &guide_text::Stop_To_Export},
                        {"Menu_Row_Binary", &guide_text::Stop_To_Export},
                        {"Menu_CSV", &guide_text::Stop_To_Export},
                        {"Menu_BG_Do", &guide_text::Stop_To_Swap}};
    for (const auto& s : stopped_only) {
        if (auto* a = window.findChild<QAction*>(QString::fromLatin1(s.name)))
            stopped_only_.push_back({a, s.reason});
    }
    if (auto* exp = window.findChild<QMenu*>(QStringLiteral("Menu_Export")))
        stopped_only_.push_back({exp->menuAction(), &guide_text::Stop_To_Export});
    for (const Stopped_Only& c : stopped_only_) {
        for (QObject* o : c.action->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) m->setToolTipsVisible(true);
        connect(c.action, &QAction::changed, this, [this, c] { Explain_Action(c); });
        connect(c.action, &QAction::triggered, this, [this, c] { Explain_Shortcut(c); });
    }

    for (const char* name : Wave_Buttons) watched_.push_back(window.findChild<QWidget*>(QString::fromLatin1(name)));
    for (const char* name : Freq_Bars) watched_.push_back(window.findChild<QWidget*>(QString::fromLatin1(name)));
    watched_.push_back(window.findChild<QWidget*>(QString::fromLatin1(Sweep_Button)));
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->installEventFilter(this);
}

void Tooltip_Feature::Apply_Language(bool ru) {
    if (!window_) return;
    Apply_Tooltips(window_, ru, [this](const QWidget* w) { return Disabled_Reason(w); });
    for (const Stopped_Only& c : stopped_only_) Explain_Action(c);
}

const Text_Pair* Tooltip_Feature::Disabled_Reason(const QWidget* control) const {
    const Scope_Settings& s = inst_.Settings;
    const QString name = control->objectName();
    if (Is_One_Of(name, {Wave_Buttons[0], Wave_Buttons[1], Wave_Buttons[2], Wave_Buttons[3], Wave_Buttons[4]})) {
        if (s.Pulse()) return &guide_text::Waves_In_Pulse;
        return s.Gen_Range == Gen_10uS_Noise ? &guide_text::Waves_Noise : &guide_text::Waves_High_Range;
    }
    if (Is_One_Of(name, {Freq_Bars[0], Freq_Bars[1]})) return &guide_text::Bars_Noise;
    if (name == QLatin1String(Sweep_Button)) return &guide_text::Sweep_In_Scroll;
    return nullptr;
}

bool Tooltip_Feature::eventFilter(QObject* obj, QEvent* ev) {
    // A watched control's tooltip follows its state: when it changes, and
    // again just before the tooltip shows (the reason may have changed
    // while the control stayed disabled).
    if (ev->type() == QEvent::EnabledChange || ev->type() == QEvent::ToolTip) {
        if (auto* w = qobject_cast<QWidget*>(obj)) {
            const bool ru = Ru();
            const Text_Pair* why = w->isEnabled() ? nullptr : Disabled_Reason(w);
            Set_Own_Tooltip(w, why ? QString::fromUtf8((*why)(ru)) : Tooltip_Of(window_, w, ru));
        }
    }
    return QObject::eventFilter(obj, ev);
}

void Tooltip_Feature::Explain_Action(const Stopped_Only& c) {
    if (!c.action) return;
    // Nothing to add to an offered item: its caption says what it does.
    c.action->setToolTip(c.action->isEnabled()
                             ? QString()
                             : QString::fromUtf8((*c.reason)(Ru())) + Key_Suffix(tip_text::Key_Space, Ru()));
}

void Tooltip_Feature::Explain_Shortcut(const Stopped_Only& c) {
    // The command itself does nothing while the scope runs; its shortcut
    // is still live (the menu offers it again once closed).
    if (!window_ || !inst_.State.Run_State.load()) return;
    const QString text = QString::fromUtf8((*c.reason)(Ru())) + Key_Suffix(tip_text::Key_Space, Ru());
    QWidget* at = window_->findChild<QToolButton*>(QStringLiteral("SpeedButton_Run"));
    if (!at || !at->isVisible()) at = window_->centralWidget();
    QToolTip::showText(at->mapToGlobal(QPoint(at->width() / 2, at->height())), text, at);
}

}  // namespace tovan
