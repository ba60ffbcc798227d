/*
 * Builds one table that maps a window's object name and a control's object name to a text pair,
 * plus a key hint or a menu item whose shortcut is added to the text, and uses it to set tooltips
 * over a widget tree. Find looks a control up by name and prefers the entry for its own window
 * over an entry that holds for any window. Apply_Tooltips walks the root and every descendant and
 * gives each matched control its text, or the disabled reason instead. Set_Own_Tooltip stores the
 * text it sets in a dynamic property, so later calls can tell their own tooltip from one set by
 * other code.
 */
#include "gui/tooltips.h"

#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QVariant>
#include <QWidget>
#include <cstring>
#include <vector>

#include "i18n/tooltip_texts.h"
#include "settings/step_tables.h"

namespace tovan {
namespace {

// The property that holds the tooltip this table set, so that a tooltip
// set elsewhere is told apart and kept.
constexpr const char* Own_Tip = "tovan_own_tooltip";

// The pointers refer to static strings and Text_Pair objects, so entries can be copied freely. If
// both key and action were set, Text_Of would add the key's suffix first and then the shortcut.
struct Tip_Entry {
    const char* form;     // the window's object name; null: any window
    const char* control;  // the control's object name
    const Text_Pair* text;
    const Text_Pair* key = nullptr;  // a key that does the same
    const char* action = nullptr;    // a menu item whose shortcut does the same
};

// Order matters to Find: for a window-specific match the first entry in table order wins, and
// among window-less entries the last one wins. One control name may appear under several windows
// (Button_Start, Button_OK), and the window name tells them apart.
std::vector<Tip_Entry> Build_Table() {
    using namespace tip_text;
    constexpr const char* Main = "Tovan_MForm";
    std::vector<Tip_Entry> t = {
        {Main, "SpeedButton_Run", &Run, &Key_Space},
        {Main, "SpeedButton_Sngl", &Single, &Key_Enter},
        {Main, "SpeedButton_VoltsDiv", &Volts_Div_Button},
        {Main, "SpeedButton_ACDC", &ACDC},
        {Main, "SpeedButton_Trigger", &Trigger, nullptr, "Menu_Trigger"},
        {Main, "SpeedButton_TrigOn", &Trig_On},
        {Main, "SpeedButton_TrigEdge", &Trig_Edge},
        {Main, "SpeedButton_ret_trig", &Ret_Trig},
        {Main, "SpeedButton_TrigExt", &Trig_Ext},
        {Main, "SpeedButton_Auto", &Auto},
        {Main, "ScrollBar_X_POS", &X_Pos},
        {Main, "SpeedButton_10K_1S", &Gen_Range},
        {Main, "SpeedButton_100K_100mS", &Gen_Range},
        {Main, "SpeedButton_1M_10mS", &Gen_Range},
        {Main, "SpeedButton_10M_1mS", &Gen_Range},
        {Main, "SpeedButton_50M_100uS", &Gen_Range},
        {Main, "SpeedButton__10uS_Noise", &Gen_Range},
        {Main, "SpeedButton_Sin", &Wave_Sin},
        {Main, "SpeedButton_Rect", &Wave_Rect},
        {Main, "SpeedButton_Trian", &Wave_Trian},
        {Main, "SpeedButton_Up_Trian", &Wave_Up_Trian},
        {Main, "SpeedButton_Dn_Trian", &Wave_Dn_Trian},
        {Main, "ScrollBar_F_fast", &F_Fast},
        {Main, "ScrollBar_F_slow", &F_Slow},
        {Main, "ScrollBar_Amplitude", &Amplitude},
        {Main, "SpeedButton_GenOn", &Gen_On},
        {Main, "SpeedButton_Mod", &Mod, nullptr, "Menu_GeneratorSet"},
        {Main, "SpeedButton_Pulse", &Pulse},
        {Main, "SpeedButton_Sweep", &Sweep},
        {Main, "Table_Measure", &Measure_Table, nullptr, "Menu_Measure_Table"},
        {Main, "Table_Measure_Columns", &Measure_Table, nullptr, "Menu_Measure_Table"},
        {Main, "Table_Measure_Rows", &Measure_Table, nullptr, "Menu_Measure_Table"},
        {Main, "Table_Measure_Corner", &Measure_Table, nullptr, "Menu_Measure_Table"},
        {Main, "Button_Measure_Items", &Measure_Items},
        {Main, "Button_Measure_Reset", &Measure_Reset},

        {nullptr, "Button_OK", &Dialog_OK},
        {nullptr, "Button_Cancel", &Dialog_Cancel, &Key_Esc},

        {"Form_TrigSet", "RadioGroup_PreTrig", &Pre_Trig},
        {"Form_TrigSet", "RadioGroup_NR", &Noise_Reject},
        {"Form_TrigSet", "TrackBar_TrigN", &Trig_N},

        {"Form_GeneratorSet", "SpeedButton_AM", &Mod_AM},
        {"Form_GeneratorSet", "SpeedButton_FM", &Mod_FM},
        {"Form_GeneratorSet", "ScrollBar_ModFreq", &Mod_Freq},
        {"Form_GeneratorSet", "SpeedButton_MF_10K", &Mod_Freq_10K},
        {"Form_GeneratorSet", "SpeedButton_MF_100K", &Mod_Freq_100K},
        {"Form_GeneratorSet", "ScrollBar_Mod_K", &Mod_K},
        {"Form_GeneratorSet", "SpeedButton_KAM_100", &Mod_K_100},
        {"Form_GeneratorSet", "SpeedButton_KAM_200", &Mod_K_200},
        {"Form_GeneratorSet", "ScrollBar_Dev_FM", &Dev_FM},
        {"Form_GeneratorSet", "SpeedButton_Dev_10K", &Dev_FM_10K},
        {"Form_GeneratorSet", "SpeedButton_Dev_100K", &Dev_FM_100K},

        {"Form_FFTSet", "RadioGroup_FFT_Size", &FFT_Size},
        {"Form_FFTSet", "RadioGroup_FFT_Win", &FFT_Win},
        {"Form_FFTSet", "RadioGroup_FFT_Scale", &FFT_Scale},

        {"Form_ColorSet", "Button_clDefault", &Default_Colors},

        {"AboutBox", "OKButton", &Dialog_Close},

        {"Form_Recorder", "Edit_File", &Rec_File},
        {"Form_Recorder", "Memo_Info", &Rec_Info},
        {"Form_Recorder", "Button_File", &Rec_Choose_File},
        {"Form_Recorder", "Button_Start", &Rec_Start},
        {"Form_Recorder", "Button_Stop", &Rec_Stop},
        {"Form_Recorder", "Button_Exit", &Rec_Exit, &Key_Esc},

        {"Form_ZeroCalibrate", "Button_Start", &Calibration_Start},
        {"Form_ZeroCalibrate", "Button_OK", &Calibration_OK},
        {"Form_TDCCalibrate", "Button_Start", &Calibration_Start},
        {"Form_TDCCalibrate", "Button_OK", &Calibration_OK},
        {"Form_TimeCalibrate", "TrackBar_PPM", &Time_PPM},
        {"Form_TimeCalibrate", "Button_OK", &Calibration_OK},
    };
    // Every time step and every volts step has its own button, and all of them share one text and
    // one arrow-key hint.
    for (const Time_Step& s : Time_Steps) t.push_back({Main, s.button, &Time_Div, &Key_Left_Right});
    for (const Volts_Step& s : Volts_Steps) t.push_back({Main, s.button, &Volts_Div, &Key_Up_Down});
    // Each colour button of the colour dialog gets the same Pick_Color text.
    for (const char* b : {"Button_clBackground", "Button_clBorder", "Button_clSignal", "Button_clMarkers",
                          "Button_clGrid", "Button_clGrid_Frame", "Button_clTrig_Pos", "Button_clTrig_Sig",
                          "Button_clFFT", "Button_Smpl_Info"})
        t.push_back({"Form_ColorSet", b, &Pick_Color});
    return t;
}

// Built on first use; initialising a function-local static runs once even across threads. Because
// the vector is never changed afterwards, the entry pointers that Find returns stay valid for the
// rest of the program.
const std::vector<Tip_Entry>& Table() {
    static const std::vector<Tip_Entry> table = Build_Table();
    return table;
}

// The name a control is known by: its own, or that of the group it sits
// in when it has none (a group's radio buttons).
QString Control_Name(const QWidget* w) {
    // Only the direct parent is checked. A nameless widget under a non-group parent, or nested
    // deeper inside a group, gets an empty name and so no tooltip.
    if (!w->objectName().isEmpty()) return w->objectName();
    if (const auto* g = qobject_cast<const QGroupBox*>(w->parentWidget())) return g->objectName();
    return {};
}

// Names are compared as Latin-1 bytes. Example: a Button_OK in window Form_ZeroCalibrate first
// meets the window-less entry, which is kept in any, and then the Form_ZeroCalibrate entry, which
// is returned (Calibration_OK). In Form_TrigSet no window-specific entry exists, so Dialog_OK is
// returned. A window with no object name matches only window-less entries.
const Tip_Entry* Find(const QWidget* w) {
    const QString name = Control_Name(w);
    if (name.isEmpty()) return nullptr;
    const QByteArray control = name.toLatin1();
    const QByteArray form = w->window()->objectName().toLatin1();
    const Tip_Entry* any = nullptr;
    for (const Tip_Entry& e : Table()) {
        if (std::strcmp(e.control, control.constData()) != 0) continue;
        if (!e.form) {
            any = &e;
        } else if (std::strcmp(e.form, form.constData()) == 0) {
            return &e;
        }
    }
    return any;
}

// The pair returns UTF-8 for the chosen language. The menu item is searched for by object name
// among all QAction descendants of root's top-level window. When root is null, the item is missing
// or its shortcut is empty, nothing is added. NativeText shows the shortcut the way the platform
// writes it.
QString Text_Of(QWidget* root, const Tip_Entry& e, const Text_Pair& text, bool ru) {
    QString t = QString::fromUtf8(text(ru));
    if (e.key) t += Key_Suffix(*e.key, ru);
    if (e.action && root) {
        QWidget* top = root->window();
        if (const auto* a = top->findChild<QAction*>(QString::fromLatin1(e.action)))
            if (!a->shortcut().isEmpty())
                t += QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')');
    }
    return t;
}

}  // namespace

// For a key pair whose text is K this gives " (K)", with a leading space, so it can be appended
// straight after the tooltip text.
QString Key_Suffix(const Text_Pair& key, bool ru) {
    return QStringLiteral(" (") + QString::fromUtf8(key(ru)) + QLatin1Char(')');
}

// The property holds the last text this function put on the control. An empty tooltip is always
// replaced. A non-empty one is replaced only if it still equals that stored text, so a language
// switch updates it, but a tooltip set by other code since then is kept.
void Set_Own_Tooltip(QWidget* control, const QString& text) {
    const QString now = control->toolTip();
    if (!now.isEmpty() && control->property(Own_Tip).toString() != now) return;
    control->setToolTip(text);
    control->setProperty(Own_Tip, text);
}

// Sets nothing and does not consult any disabled reason; it only builds the table's text for the
// control.
QString Tooltip_Of(QWidget* root, const QWidget* control, bool ru) {
    const Tip_Entry* e = Find(control);
    return e ? Text_Of(root, *e, *e->text, ru) : QString();
}

// Returns 0 for a null root. findChildren searches recursively, so dialogs parented under root are
// included, and root itself is prepended so it can match too. The count includes controls whose
// tooltip from elsewhere Set_Own_Tooltip kept.
int Apply_Tooltips(QWidget* root, bool ru, const Disabled_Reason& reason) {
    if (!root) return 0;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    int set = 0;
    for (QWidget* w : all) {
        const Tip_Entry* e = Find(w);
        if (!e) continue;
        // The reason is asked only for a disabled control and only when a function was given. A
        // null answer falls back to the normal text with its key.
        const Text_Pair* why = !w->isEnabled() && reason ? reason(w) : nullptr;
        // The reason stands alone: the key of a disabled control does nothing.
        Set_Own_Tooltip(w, why ? QString::fromUtf8((*why)(ru)) : Text_Of(root, *e, *e->text, ru));
        ++set;
    }
    return set;
}

}  // namespace tovan
