/*
 * Records each guidance and tooltip text pair under a printable, qualified name by appending it to
 * a list that the caller supplies. Add_Help_Texts does this through one macro call per text. The
 * list therefore holds exactly the texts named here, in the order written, with the guidance texts
 * before the tooltips.
 */
#include "i18n/all_texts.h"

#include "i18n/guidance_texts.h"
#include "i18n/tooltip_texts.h"

namespace tovan {

// Appends without clearing all, so existing entries stay in front, and a second call adds every
// text again. A text added to guidance_texts.h or tooltip_texts.h but not listed below never
// reaches the list.
void Add_Help_Texts(std::vector<Named_Text>& all) {
// The macro stringizes both arguments and lets the adjacent literals merge. For example,
// (guide_text, Stop_To_Save) yields the name "guide_text::Stop_To_Save" beside the pair
// guide_text::Stop_To_Save, so each name always matches the qualified identifier it reads.
#define TOVAN_HELP_TEXT(ns, name) all.push_back({#ns "::" #name, ns::name})
    // guidance_texts.h, tooltip_texts.h
    TOVAN_HELP_TEXT(guide_text, USB_Not_Found);
    TOVAN_HELP_TEXT(guide_text, Recorder_Offer);
    TOVAN_HELP_TEXT(guide_text, Time_Calibrate);
    TOVAN_HELP_TEXT(guide_text, Stop_To_Save);
    TOVAN_HELP_TEXT(guide_text, Stop_To_Open);
    TOVAN_HELP_TEXT(guide_text, Stop_To_Export);
    TOVAN_HELP_TEXT(guide_text, Stop_To_Swap);
    TOVAN_HELP_TEXT(guide_text, Waves_In_Pulse);
    TOVAN_HELP_TEXT(guide_text, Waves_High_Range);
    TOVAN_HELP_TEXT(guide_text, Waves_Noise);
    TOVAN_HELP_TEXT(guide_text, Bars_Noise);
    TOVAN_HELP_TEXT(guide_text, Sweep_In_Scroll);
    // The tooltips follow the guidance texts, and within each group the order written here is the
    // order in the list.
    TOVAN_HELP_TEXT(tip_text, Key_Space);
    TOVAN_HELP_TEXT(tip_text, Key_Enter);
    TOVAN_HELP_TEXT(tip_text, Key_Left_Right);
    TOVAN_HELP_TEXT(tip_text, Key_Up_Down);
    TOVAN_HELP_TEXT(tip_text, Key_Esc);
    TOVAN_HELP_TEXT(tip_text, Run);
    TOVAN_HELP_TEXT(tip_text, Measure_Table);
    TOVAN_HELP_TEXT(tip_text, Measure_Items);
    TOVAN_HELP_TEXT(tip_text, Measure_Reset);
    TOVAN_HELP_TEXT(tip_text, Single);
    TOVAN_HELP_TEXT(tip_text, Time_Div);
    TOVAN_HELP_TEXT(tip_text, Volts_Div_Button);
    TOVAN_HELP_TEXT(tip_text, Volts_Div);
    TOVAN_HELP_TEXT(tip_text, ACDC);
    TOVAN_HELP_TEXT(tip_text, Trigger);
    TOVAN_HELP_TEXT(tip_text, Trig_On);
    TOVAN_HELP_TEXT(tip_text, Trig_Edge);
    TOVAN_HELP_TEXT(tip_text, Ret_Trig);
    TOVAN_HELP_TEXT(tip_text, Trig_Ext);
    TOVAN_HELP_TEXT(tip_text, Auto);
    TOVAN_HELP_TEXT(tip_text, X_Pos);
    TOVAN_HELP_TEXT(tip_text, Gen_Range);
    TOVAN_HELP_TEXT(tip_text, Wave_Sin);
    TOVAN_HELP_TEXT(tip_text, Wave_Rect);
    TOVAN_HELP_TEXT(tip_text, Wave_Trian);
    TOVAN_HELP_TEXT(tip_text, Wave_Up_Trian);
    TOVAN_HELP_TEXT(tip_text, Wave_Dn_Trian);
    TOVAN_HELP_TEXT(tip_text, F_Fast);
    TOVAN_HELP_TEXT(tip_text, F_Slow);
    TOVAN_HELP_TEXT(tip_text, Amplitude);
    TOVAN_HELP_TEXT(tip_text, Gen_On);
    TOVAN_HELP_TEXT(tip_text, Mod);
    TOVAN_HELP_TEXT(tip_text, Pulse);
    TOVAN_HELP_TEXT(tip_text, Sweep);
    TOVAN_HELP_TEXT(tip_text, Dialog_OK);
    TOVAN_HELP_TEXT(tip_text, Dialog_Cancel);
    TOVAN_HELP_TEXT(tip_text, Dialog_Close);
    TOVAN_HELP_TEXT(tip_text, Pre_Trig);
    TOVAN_HELP_TEXT(tip_text, Noise_Reject);
    TOVAN_HELP_TEXT(tip_text, Trig_N);
    TOVAN_HELP_TEXT(tip_text, Mod_AM);
    TOVAN_HELP_TEXT(tip_text, Mod_FM);
    TOVAN_HELP_TEXT(tip_text, Mod_Freq);
    TOVAN_HELP_TEXT(tip_text, Mod_Freq_10K);
    TOVAN_HELP_TEXT(tip_text, Mod_Freq_100K);
    TOVAN_HELP_TEXT(tip_text, Mod_K);
    TOVAN_HELP_TEXT(tip_text, Mod_K_100);
    TOVAN_HELP_TEXT(tip_text, Mod_K_200);
    TOVAN_HELP_TEXT(tip_text, Dev_FM);
    TOVAN_HELP_TEXT(tip_text, Dev_FM_10K);
    TOVAN_HELP_TEXT(tip_text, Dev_FM_100K);
    TOVAN_HELP_TEXT(tip_text, FFT_Size);
    TOVAN_HELP_TEXT(tip_text, FFT_Win);
    TOVAN_HELP_TEXT(tip_text, FFT_Scale);
    TOVAN_HELP_TEXT(tip_text, Pick_Color);
    TOVAN_HELP_TEXT(tip_text, Default_Colors);
    TOVAN_HELP_TEXT(tip_text, Rec_File);
    TOVAN_HELP_TEXT(tip_text, Rec_Info);
    TOVAN_HELP_TEXT(tip_text, Rec_Choose_File);
    TOVAN_HELP_TEXT(tip_text, Rec_Start);
    TOVAN_HELP_TEXT(tip_text, Rec_Stop);
    TOVAN_HELP_TEXT(tip_text, Rec_Exit);
    TOVAN_HELP_TEXT(tip_text, Calibration_Start);
    TOVAN_HELP_TEXT(tip_text, Calibration_OK);
    // The last entry. The #undef below keeps the short macro name from reaching any code after
    // this function.
    TOVAN_HELP_TEXT(tip_text, Time_PPM);
#undef TOVAN_HELP_TEXT
}

}  // namespace tovan
