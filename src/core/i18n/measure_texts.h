#pragma once
// Names of the trace measurements and of their statistics (Russian,
// English), for the measurement table and its exports.
#include <array>

#include "i18n/text_pair.h"

namespace tovan::measure_text {

// In the order of Measure_Item.
inline constexpr std::array<Text_Pair, 17> Item_Names{{
    {"Vmax", "Vmax"},
    {"Vmin", "Vmin"},
    {"Vp-p", "Vp-p"},
    {"Среднее", "Mean"},
    {"СКЗ", "RMS"},
    {"СКЗ перем.", "RMS AC"},
    {"Верх", "Top"},
    {"Низ", "Base"},
    {"Амплитуда", "Amplitude"},
    {"Выброс", "Overshoot"},
    {"Период", "Period"},
    {"Частота", "Frequency"},
    {"Длит. +", "+Width"},
    {"Длит. -", "-Width"},
    {"Заполнение", "Duty"},
    {"Фронт", "Rise"},
    {"Спад", "Fall"},
}};

// Columns of the statistics, in the order of Measure_Column.
inline constexpr std::array<Text_Pair, 6> Column_Names{{
    {"Текущее", "Current"},
    {"Среднее", "Mean"},
    {"Мин.", "Min"},
    {"Макс.", "Max"},
    {"СКО", "Std dev"},
    {"Число", "Count"},
}};

// After a value in percent.
inline constexpr Text_Pair Unit_Percent{" %", " %"};

// The measurement table under the plot and its View menu items.
inline constexpr Text_Pair Menu_Table{"Таблица измерений", "Measurement Table"};
inline constexpr Text_Pair Menu_Items{"Измерения в таблице", "Table Measurements"};
inline constexpr Text_Pair Menu_Reset{"Сбросить статистику", "Reset Statistics"};
inline constexpr Text_Pair Button_Items{"Выбор", "Choose"};
inline constexpr Text_Pair Button_Reset{"Сброс", "Reset"};

}  // namespace tovan::measure_text
