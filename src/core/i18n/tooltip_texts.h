/*
 * Holds the tooltip texts as constant pairs, Russian first and English second, grouped by the
 * panel or dialog they belong to, together with the key names that a tooltip appends in brackets.
 * Nothing here picks a language or a control. Other code takes each pair by its name, so renaming
 * a constant breaks those users at compile time, while editing a text only changes what is shown.
 * Both halves of every pair describe the same control in two languages, so a change to one half
 * needs the same change to the other.
 */
#pragma once
// Tooltips of the main window's controls and of the dialogs' (Russian,
// English), and the names of the keys a tooltip adds in brackets when a key
// does the same. Which control shows which is the window's table
// (gui/tooltips.cpp).
#include "i18n/text_pair.h"

namespace tovan::tip_text {

// Keys.
inline constexpr Text_Pair Key_Space{"Пробел", "Space"};
// The Russian key names include the word for key or arrows, while the English ones are bare names,
// because each stands alone inside the brackets after a tooltip's text.
inline constexpr Text_Pair Key_Enter{"клавиша Enter", "Enter"};
// One text names both arrows of a direction pair; no text names a single arrow.
inline constexpr Text_Pair Key_Left_Right{"стрелки влево и вправо", "Left and Right arrow keys"};
inline constexpr Text_Pair Key_Up_Down{"стрелки вверх и вниз", "Up and Down arrow keys"};
inline constexpr Text_Pair Key_Esc{"клавиша Esc", "Esc"};

// The scope panel.
inline constexpr Text_Pair Run{"Пуск: непрерывный сбор осциллограмм; повторное нажатие - стоп",
                               "Start continuous acquisition; press again to stop"};
// Run and Single describe the two ways of acquiring. Run's text says that a second press stops it,
// and Single's says that it stops by itself after one frame.
inline constexpr Text_Pair Single{"Однократный запуск: одна осциллограмма, затем стоп", "Take one frame, then stop"};
inline constexpr Text_Pair Time_Div{"Время на деление горизонтальной оси", "Time per division of the horizontal axis"};
// The button only toggles between x1 and x10. The text sends the user to the Options, Probe menu
// for x100, which the button does not reach.
inline constexpr Text_Pair Volts_Div_Button{"Переключает пробник x1 / x10 (x100: Настройки - Пробник)",
                                            "Switches the probe between x1 and x10 (x100: Options, Probe)"};
inline constexpr Text_Pair Volts_Div{"Вольт на деление вертикальной оси", "Volts per division of the vertical axis"};
// The toggle tooltips here name both positions, down and up, so each state is spelt out in one
// line. Trig_Edge and Trig_Ext use the same form.
inline constexpr Text_Pair ACDC{"Вход: нажато - закрытый (AC), отжато - открытый (DC)",
                                "Input coupling: down = AC, up = DC"};
inline constexpr Text_Pair Trigger{"Установки синхронизации: предвыборка, шумоподавление, номер фронта",
                                   "Trigger settings: pre-trigger, noise reject, edge count"};
// This text gives the trigger level no control of its own; the level is set by dragging the T mark
// beside the plot.
inline constexpr Text_Pair Trig_On{"Синхронизация вкл./выкл.; уровень задается маркером T справа от графика (перетащите)",
                                   "Trigger on or off; drag the T mark at the right of the plot to set the level"};
inline constexpr Text_Pair Trig_Edge{"Фронт синхронизации: отжато - нарастающий, нажато - спадающий",
                                     "Trigger edge: up = rising, down = falling"};
inline constexpr Text_Pair Ret_Trig{"Вернуть вид к точке синхронизации", "Scroll the view back to the trigger point"};
inline constexpr Text_Pair Trig_Ext{"Источник синхронизации: нажато - вход внешней синхронизации",
                                    "Trigger source: down = the external trigger input"};
// The Auto text states what happens when nothing triggers: frames keep coming.
inline constexpr Text_Pair Auto{"Автоматический режим: без синхронизации осциллограммы все равно выводятся",
                                "Auto mode: frames keep coming when nothing triggers"};
inline constexpr Text_Pair X_Pos{"Прокрутка записи по горизонтали", "Scrolls the record horizontally"};

// The generator panel.
inline constexpr Text_Pair Gen_Range{"Диапазон частоты генератора (в режиме Импульсы - диапазон периода)",
                                     "Generator frequency range (in Pulse mode the period range)"};
// The five waveform texts share one prefix in each language and differ only in the name of the
// shape.
inline constexpr Text_Pair Wave_Sin{"Форма сигнала: синус", "Waveform: sine"};
inline constexpr Text_Pair Wave_Rect{"Форма сигнала: меандр", "Waveform: square"};
inline constexpr Text_Pair Wave_Trian{"Форма сигнала: треугольник", "Waveform: triangle"};
inline constexpr Text_Pair Wave_Up_Trian{"Форма сигнала: нарастающая пила", "Waveform: rising ramp"};
inline constexpr Text_Pair Wave_Dn_Trian{"Форма сигнала: спадающая пила", "Waveform: falling ramp"};
// One slider serves three generator modes, so its text lists each role: the frequency, the start
// frequency in sweep, and the pulse width in pulse mode. Its 10 Hz step against F_Slow's 0.1 Hz
// step on the 10K range makes the coarse step 100 times the fine one.
inline constexpr Text_Pair F_Fast{
    "Частота, грубо (шаг 10 Гц на диапазоне 10K); ГКЧ: начальная частота; Импульсы: длительность импульса",
    "Frequency, coarse (10 Hz steps on the 10K range); Sweep: the start frequency; Pulse: the pulse width"};
// F_Slow mirrors F_Fast: it sets the stop frequency in sweep and the period in pulse mode.
inline constexpr Text_Pair F_Slow{
    "Частота, точно (шаг 0,1 Гц на диапазоне 10K); ГКЧ: конечная частота; Импульсы: период",
    "Frequency, fine (0.1 Hz steps on the 10K range); Sweep: the stop frequency; Pulse: the period"};
inline constexpr Text_Pair Amplitude{"Амплитуда выхода генератора: вверх - больше", "Output amplitude: up = larger"};
inline constexpr Text_Pair Gen_On{"Выход генератора вкл./выкл.", "Generator output on or off"};
// The modulation parameters are set in a separate dialog, which this text names as an item of the
// Options menu.
inline constexpr Text_Pair Mod{"Модуляция АМ или ЧМ (параметры: Настройки - Модуляция генератора)",
                               "AM or FM modulation (its settings: Options, Generator Mod...)"};
// Pulse and Sweep name the two bars by position, upper and lower, and give them the same roles
// that F_Fast and F_Slow describe.
inline constexpr Text_Pair Pulse{"Импульсы: верхний движок задает длительность, нижний - период",
                                 "Pulses: the upper bar sets the width, the lower one the period"};
inline constexpr Text_Pair Sweep{"ГКЧ: частота качается от частоты верхнего движка до частоты нижнего",
                                 "Sweep from the upper bar's frequency to the lower bar's"};

// Buttons every dialog has.
inline constexpr Text_Pair Dialog_OK{"Закрыть, сохранив установки", "Close and keep the settings"};
// Cancel differs from Close: Cancel restores the previous settings, and Close only shuts a window.
inline constexpr Text_Pair Dialog_Cancel{"Закрыть, вернув прежние установки", "Close and put the previous settings back"};
inline constexpr Text_Pair Dialog_Close{"Закрыть окно", "Close the window"};

// Trigger settings.
inline constexpr Text_Pair Pre_Trig{"Сколько делений записи идет до точки синхронизации",
                                    "How many divisions of the record come before the trigger point"};
inline constexpr Text_Pair Noise_Reject{"Гистерезис синхронизации против ложных срабатываний на шуме",
                                        "Trigger hysteresis against false triggering on noise"};
inline constexpr Text_Pair Trig_N{"Синхронизация по N-му фронту (срезу)", "Trigger on the N-th edge"};

// Generator modulation settings.
inline constexpr Text_Pair Mod_AM{"Амплитудная модуляция", "Amplitude modulation"};
inline constexpr Text_Pair Mod_FM{"Частотная модуляция", "Frequency modulation"};
inline constexpr Text_Pair Mod_Freq{"Модулирующая частота", "Modulating frequency"};
// The modulating frequency gets two scales, 10 kHz and 100 kHz. Dev_FM_10K and Dev_FM_100K give
// the FM deviation the same two ranges.
inline constexpr Text_Pair Mod_Freq_10K{"Шкала модулирующей частоты: до 10 кГц", "Modulating frequency scale: up to 10 kHz"};
inline constexpr Text_Pair Mod_Freq_100K{"Шкала модулирующей частоты: до 100 кГц",
                                         "Modulating frequency scale: up to 100 kHz"};
inline constexpr Text_Pair Mod_K{"Глубина амплитудной модуляции", "AM depth"};
// On the wider scale the AM depth goes up to 200 %, twice the 100 % of the narrower one.
inline constexpr Text_Pair Mod_K_100{"Шкала глубины АМ: до 100 %", "AM depth scale: up to 100 %"};
inline constexpr Text_Pair Mod_K_200{"Шкала глубины АМ: до 200 %", "AM depth scale: up to 200 %"};
inline constexpr Text_Pair Dev_FM{"Девиация частотной модуляции", "FM deviation"};
inline constexpr Text_Pair Dev_FM_10K{"Шкала девиации: до 10 кГц", "Deviation scale: up to 10 kHz"};
inline constexpr Text_Pair Dev_FM_100K{"Шкала девиации: до 100 кГц", "Deviation scale: up to 100 kHz"};

// FFT settings.
inline constexpr Text_Pair FFT_Size{"Число точек БПФ: больше - тоньше разрешение по частоте",
                                    "FFT points: more give a finer frequency resolution"};
inline constexpr Text_Pair FFT_Win{"Весовое окно БПФ", "The FFT's window function"};
inline constexpr Text_Pair FFT_Scale{"Единицы вертикальной шкалы спектра", "Unit of the spectrum's vertical scale"};

// Colour settings.
inline constexpr Text_Pair Pick_Color{"Выбрать цвет", "Choose the colour"};
inline constexpr Text_Pair Default_Colors{"Вернуть цвета по умолчанию", "Back to the default colours"};

// The recorder.
inline constexpr Text_Pair Rec_File{"Файл записи", "The recording file"};
inline constexpr Text_Pair Rec_Info{"Что и как записывается", "What is recorded, and how"};
inline constexpr Text_Pair Rec_Choose_File{"Выбрать файл записи", "Choose the recording file"};
inline constexpr Text_Pair Rec_Start{"Начать запись", "Start recording"};
inline constexpr Text_Pair Rec_Stop{"Остановить запись", "Stop recording"};
inline constexpr Text_Pair Rec_Exit{"Закрыть самописец", "Close the recorder"};

// The calibrations.
inline constexpr Text_Pair Calibration_Start{"Начать калибровку", "Start the calibration"};
inline constexpr Text_Pair Calibration_OK{"Закрыть, сохранив результат калибровки", "Close and keep the calibration's result"};
// With a step of 0.2 ppm, five steps make 1 ppm of correction.
inline constexpr Text_Pair Time_PPM{"Поправка хода частотомера, шаг 0,2 ppm", "Frequency meter correction in 0.2 ppm steps"};

// The measurement table under the plot.
inline constexpr Text_Pair Measure_Table{
    "Измерения показанной осциллограммы и их статистика с последнего сброса (сбрасывается при смене настроек)",
    "Measurements of the shown frame and their statistics since the last reset (reset by any change of settings)"};
// Measure_Table says that any change of settings resets the statistics. Measure_Service resets
// them when a frame's configuration changes and when the window calls Reset.
inline constexpr Text_Pair Measure_Items{"Выбрать измерения, которые показывает таблица",
                                         "Choose the measurements the table shows"};
inline constexpr Text_Pair Measure_Reset{"Начать статистику заново", "Start the statistics afresh"};

}  // namespace tovan::tip_text
