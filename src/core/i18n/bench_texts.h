/*
 * Declares the Russian and English text pairs for the typed value fields, their tooltips and
 * refusal messages, and for the auto-set button and its messages. Each Text_Pair holds the Russian
 * text first and the English second. The Other_Bar_ and Other_Lost_ pieces are fragments to be
 * joined with bar names and values in a fixed order. Being inline constexpr, each constant has one
 * definition across every file that includes the header.
 */
#pragma once
// Texts of the typed value fields, the labels of the generator bars and
// auto-set (Russian, English): captions, tool tips and messages.
#include "i18n/text_pair.h"

namespace tovan::value_text {

// What the two frequency bars set, by generator mode, and the other fields.
inline constexpr Text_Pair Frequency{"Частота", "Frequency"};
inline constexpr Text_Pair Fine{"Подстройка", "Fine"};
inline constexpr Text_Pair Start{"Начало", "Start"};
inline constexpr Text_Pair Stop{"Конец", "Stop"};
inline constexpr Text_Pair Pulse_Width{"Длительность", "Pulse width"};
inline constexpr Text_Pair Period{"Период", "Period"};
inline constexpr Text_Pair Amplitude{"Амплитуда", "Amplitude"};
inline constexpr Text_Pair Trigger_Level{"Уровень", "Level"};

// Tool tips of the fields (and of their labels); every one ends with how
// the wheel works.
inline constexpr Text_Pair Tip_Frequency{
    "Частота генератора. Введите значение с единицей (1.5k, 2.2 MHz, 250m) и нажмите Enter; "
    "колесо мыши: шаг грубой шкалы, с Ctrl - шаг точной.",
    "Generator frequency. Type a value with its unit (1.5k, 2.2 MHz, 250m) and press Enter; "
    "mouse wheel: a step of the coarse bar, with Ctrl a step of the fine bar."};
// Unlike Tip_Frequency, the wheel here moves positions of the bar rather than a step of the coarse
// bar.
inline constexpr Text_Pair Tip_Fine{
    "Точная подстройка частоты: прибавляется к грубой шкале. Колесо мыши: 10 делений шкалы, с Ctrl - одно.",
    "Fine frequency: adds to the coarse bar. Mouse wheel: 10 positions of the bar, with Ctrl one."};
inline constexpr Text_Pair Tip_Start{
    "Начальная частота качания. Введите значение (1k, 20 kHz) и нажмите Enter; "
    "колесо мыши: 10 делений шкалы, с Ctrl - одно.",
    "Sweep start frequency. Type a value (1k, 20 kHz) and press Enter; "
    "mouse wheel: 10 positions of the bar, with Ctrl one."};
inline constexpr Text_Pair Tip_Stop{
    "Конечная частота качания. Введите значение (5k, 100 kHz) и нажмите Enter; "
    "колесо мыши: 10 делений шкалы, с Ctrl - одно.",
    "Sweep stop frequency. Type a value (5k, 100 kHz) and press Enter; "
    "mouse wheel: 10 positions of the bar, with Ctrl one."};
inline constexpr Text_Pair Tip_Pulse_Width{
    "Длительность импульса. Введите значение с единицей (250u, 1.5 ms) и нажмите Enter; "
    "колесо мыши: 10 делений шкалы, с Ctrl - одно.",
    "Pulse width. Type a value with its unit (250u, 1.5 ms) and press Enter; "
    "mouse wheel: 10 positions of the bar, with Ctrl one."};
inline constexpr Text_Pair Tip_Period{
    "Период импульсов. Введите значение с единицей (1m, 20 us) и нажмите Enter; "
    "колесо мыши: 10 делений шкалы, с Ctrl - одно.",
    "Pulse period. Type a value with its unit (1m, 20 us) and press Enter; "
    "mouse wheel: 10 positions of the bar, with Ctrl one."};
// The wheel steps are given as fixed voltages, 80 mV and 8 mV, in both languages.
inline constexpr Text_Pair Tip_Amplitude{
    "Амплитуда генератора. Введите значение (3 V, 1.5) и нажмите Enter; "
    "колесо мыши: 80 мВ, с Ctrl - 8 мВ.",
    "Generator amplitude. Type a value (3 V, 1.5) and press Enter; mouse wheel: 80 mV, with Ctrl 8 mV."};
inline constexpr Text_Pair Tip_Trigger_Level{
    "Уровень синхронизации относительно нуля. Введите значение (250m, -1.2 V) и нажмите Enter; "
    "колесо мыши: четверть деления, с Ctrl - один шаг АЦП.",
    "Trigger level from the zero level. Type a value (250m, -1.2 V) and press Enter; "
    "mouse wheel: a quarter division, with Ctrl one ADC step."};

// A typed value that is refused.
inline constexpr Text_Pair Title{"Ввод значения", "Value entry"};
// Its examples repeat those of Tip_Frequency, Tip_Amplitude and Tip_Trigger_Level.
inline constexpr Text_Pair Empty{"Введите значение, например 1.5k, 2.2 MHz, 250m или 3 V.",
                                 "Enter a value, e.g. 1.5k, 2.2 MHz, 250m or 3 V."};
// Ends with a colon and a space so that the refused input can be appended.
inline constexpr Text_Pair Not_A_Number{"Не удалось прочитать значение: ", "Not a value: "};
inline constexpr Text_Pair Wants_Hertz{"Здесь вводится частота в Гц (Hz), например 1.5k или 2.2 MHz.",
                                       "This field takes a frequency in Hz, e.g. 1.5k or 2.2 MHz."};
inline constexpr Text_Pair Wants_Volts{"Здесь вводится напряжение в В (V), например 250m или 3 V.",
                                       "This field takes a voltage in V, e.g. 250m or 3 V."};
inline constexpr Text_Pair Wants_Seconds{"Здесь вводится время в с (s), например 250u или 1.5 ms.",
                                         "This field takes a time in s, e.g. 250u or 1.5 ms."};
inline constexpr Text_Pair Out_Of_Range{"Значение вне допустимых пределов: ", "Out of range: "};
// Allowed_From, a lower bound, Allowed_To and an upper bound read as "Allowed: X to Y".
inline constexpr Text_Pair Allowed_From{"Допустимо от ", "Allowed: "};
inline constexpr Text_Pair Allowed_To{" до ", " to "};
inline constexpr Text_Pair Sine_Only{"Выше этой частоты генератор даёт только синус.",
                                     "Above this frequency the generator makes a sine only."};
// A width or start the other bar's range cannot make near what was typed:
// "With Period at 100 mS this value goes in steps of 100 uS.
// Set Period first, then this value."
inline constexpr Text_Pair Other_Bar_With{"При значении «", "With "};
inline constexpr Text_Pair Other_Bar_At{"», равном ", " at "};
inline constexpr Text_Pair Other_Bar_Steps{", это значение задаётся с шагом ", " this value goes in steps of "};
// The \r\n puts the advice on a line of its own in both languages.
inline constexpr Text_Pair Other_Bar_First{".\r\nСначала задайте «", ".\r\nSet "};
inline constexpr Text_Pair Other_Bar_End{"», затем это значение.", " first, then this value."};
// A value whose range would take the other bar far from its value:
// "With this value Start would change from 1 kHz to 0 Hz (steps of 10 kHz).
// Set Start first, then this value."
inline constexpr Text_Pair Other_Lost_With{"При этом значении «", "With this value "};
inline constexpr Text_Pair Other_Lost_From{"» изменится с ", " would change from "};
inline constexpr Text_Pair Other_Lost_To{" на ", " to "};
inline constexpr Text_Pair Other_Lost_Steps{" (шаг ", " (steps of "};
inline constexpr Text_Pair Other_Lost_First{").\r\nСначала задайте «", ").\r\nSet "};
// A separate sentence for after a refusal; the auto-set messages carry their own wording of it.
inline constexpr Text_Pair Unchanged{"Установка не изменена.", "The setting is left as it was."};

}  // namespace tovan::value_text

namespace tovan::autoset_text {

// autoset_text::Title and Cancel live in their own namespace, so they do not clash with
// value_text::Title.
inline constexpr Text_Pair Button{"Автоуст.", "Autoset"};
// The Ctrl+A shortcut is named in the text only.
inline constexpr Text_Pair Tip{
    "Автоустановка (Ctrl+A): по сигналу на входе подобрать вольт/дел, время/дел (2-5 периодов), "
    "положение нуля и уровень синхронизации.",
    "Auto-set (Ctrl+A): choose volts/div, time/div (2 to 5 periods), the zero position and the "
    "trigger level for the signal at the input."};
inline constexpr Text_Pair Title{"Автоустановка", "Auto-set"};
inline constexpr Text_Pair Working{"Автоустановка: подбор установок по сигналу...",
                                   "Auto-set: choosing the settings for the signal..."};
inline constexpr Text_Pair Cancel{"Отмена", "Cancel"};
// Esc is likewise named only in the text.
inline constexpr Text_Pair Tip_Cancel{"Прервать автоустановку и вернуть прежние установки (Esc).",
                                      "Stop auto-set and put the settings back as they were (Esc)."};
// The two sentences are split by \r\n, as in the Other_Bar_ texts.
inline constexpr Text_Pair No_Signal{
    "Сигнал не найден: на входе нет ни переменного сигнала, ни постоянного напряжения.\r\n"
    "Установки оставлены без изменений.",
    "No signal found: the input shows neither a changing signal nor a DC level.\r\n"
    "The settings are left as they were."};
inline constexpr Text_Pair No_Frames{
    "Прибор не присылает кадров, автоустановка невозможна.\r\nУстановки оставлены без изменений.",
    "The instrument sends no frames, so auto-set cannot work.\r\nThe settings are left as they were."};

}  // namespace tovan::autoset_text
