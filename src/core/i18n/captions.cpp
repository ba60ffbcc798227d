/*
 * Maps each main-window control, by its object name, to a pair of caption texts, Russian first and
 * English second, all held in one constant table. Main_Window_Captions hands out the whole table
 * so a caller can walk every control, and Find_Caption looks up one control's pair by name. Both
 * read the same static array, so nothing needs setting up before either is called, and what they
 * return stays valid for the rest of the program's run.
 */
#include "i18n/captions.h"

#include <cstring>

#include "i18n/panel_texts.h"

namespace tovan {
namespace {

// Lookup matches names exactly and case-sensitively, so each first string must equal the control's
// object name character for character. Most pairs are written inline, but the Volts/Div button
// reuses panel_text::Volts_Div, so it shows the same words as that panel text. Several pairs
// repeat one string in both languages, such as the probe factors and the Language and English menu
// items, so those read the same whichever language is shown. Order matters only when a name is
// duplicated, because lookup stops at the first match.
constexpr Control_Caption Captions[] = {
    {"GroupBox1", {"Осциллограф", "Scope"}},
    {"StaticText_TimeDiv", {"Время/Дел", "Time/Div"}},
    {"SpeedButton_VoltsDiv", panel_text::Volts_Div},
    {"SpeedButton_Trigger", {"Синхронизация", "Trigger"}},
    {"SpeedButton_Run", {"Пуск", "RUN"}},
    {"SpeedButton_Sngl", {"Однокр.", "SINGLE"}},
    {"SpeedButton_TrigOn", {"Вкл.", "On"}},
    {"SpeedButton_TrigExt", {"Внешн.", "Ext."}},
    {"SpeedButton_Auto", {"Авто", "Auto"}},
    {"GroupBox2", {"Генератор", "Generator"}},
    {"SpeedButton_GenOn", {"Вкл.", "ON"}},
    {"SpeedButton_Mod", {"АМ/ЧМ", "Mod."}},
    {"SpeedButton_Pulse", {"Импульсы", "Pulse"}},
    {"SpeedButton_Sweep", {"ГКЧ", "Sweep"}},
    {"Menu_File", {"Файл", "File"}},
    {"Menu_Open", {"Открыть...", "Open..."}},
    {"Menu_Open_Settings", {"Открыть настройки...", "Open Settings..."}},
    {"Menu_Save_As", {"Сохранить...", "Save..."}},
    {"Menu_Save_Settings_As", {"Сохранить настройки...", "Save Settings..."}},
    {"Menu_Export", {"Экспорт", "Export"}},
    {"Menu_Image", {"Рисунок...", "Image..."}},
    {"Menu_Text", {"Текст...", "Text..."}},
    {"Menu_Row_Binary", {"Двоичный...", "Row Binary..."}},
    {"Menu_Recorder", {"Самописец...", "Recorder..."}},
    {"Menu_FMLog", {"Лог файл частотомера", "FM_Log"}},
    {"Menu_Exit", {"Выход", "Exit"}},
    {"Menu_Options", {"Настройки", "Options"}},
    {"Menu_Trigger", {"Синхронизация...", "Trigger..."}},
    {"Menu_FFTSet", {"БПФ...", "FFT..."}},
    {"Menu_GeneratorSet", {"Модуляция генератора...", "Generator Mod..."}},
    {"Menu_Sampling", {"Выборки", "Sampling"}},
    {"Menu_SmplNormal", {"Нормально", "Normal"}},
    {"Menu_SmplPeakDet", {"Пиковый детектор", "Peak Detect"}},
    {"Menu_Probe", {"Пробник", "Probe"}},
    {"Menu_x1", {"x1", "x1"}},
    {"Menu_x10", {"x10", "x10"}},
    {"Menu_x100", {"x100", "x100"}},
    {"Menu_Freqmeter", {"Частотомер", "Freq. Meter"}},
    {"Menu_FM_1input", {"Вход осциллографа", "Internal Trig."}},
    {"Menu_FM_2input", {"Вход внешн. синхр.", "Ext. Trig."}},
    {"Menu_FM_2inputHF", {"Вход внешн. синхр. ВЧ", "Ext. Trig. HF"}},
    {"Menu_TimeCalibrate", {"Калибровка частотомера...", "Time Calibrate..."}},
    {"Menu_ZeroCalibrate", {"Калибровка уровня нуля...", "Zero Calibrate..."}},
    {"Menu_TDCCalibrate", {"Калибровка TDC...", "TDC Calibrate..."}},
    {"Menu_View", {"Вид", "View"}},
    {"Menu_Markers_1", {"Маркеры", "Markers 1"}},
    {"Menu_Markers_2", {"Маркеры двойные", "Markers 2"}},
    {"Menu_Measure", {"Автоизмерения", "Measure"}},
    {"Menu_ExtTrig", {"Сигнал на входе внешн. синхр.", "Ext. Trig."}},
    {"Menu_Grid", {"Сетка", "Grid"}},
    {"Menu_TrigPosL", {"Линия синхронизации", "Trig. Position"}},
    {"Menu_Smpl_Info", {"Информация о выборках", "Sampling Info"}},
    {"Menu_BG_View", {"Фоновая осциллограмма", "B.G. Oscillogram"}},
    {"Menu_Dots", {"Точки", "Dots"}},
    {"Menu_Vectors", {"Векторы", "Vectors"}},
    {"Menu_Sinxx", {"Интерполяция Sin(x)/x", "Sin(x)/x"}},
    {"Menu_FFT", {"БПФ", "FFT"}},
    {"Menu_Averaging", {"Усреднение", "Averaging"}},
    {"Menu_Avg_Off", {"Выкл.", "Off"}},
    {"Menu_Avg_2", {"2 кадра", "2 frames"}},
    {"Menu_Avg_4", {"4 кадра", "4 frames"}},
    {"Menu_Avg_8", {"8 кадров", "8 frames"}},
    {"Menu_Avg_16", {"16 кадров", "16 frames"}},
    {"Menu_Avg_32", {"32 кадра", "32 frames"}},
    {"Menu_Avg_64", {"64 кадра", "64 frames"}},
    {"Menu_Avg_128", {"128 кадров", "128 frames"}},
    {"Menu_Avg_256", {"256 кадров", "256 frames"}},
    {"Menu_Persistence", {"Послесвечение", "Persistence"}},
    {"Menu_Persist_Off", {"Выкл.", "Off"}},
    {"Menu_Persist_2", {"2 кадра", "2 frames"}},
    {"Menu_Persist_4", {"4 кадра", "4 frames"}},
    {"Menu_Persist_8", {"8 кадров", "8 frames"}},
    {"Menu_Persist_16", {"16 кадров", "16 frames"}},
    {"Menu_Persist_32", {"32 кадра", "32 frames"}},
    {"Menu_Persist_64", {"64 кадра", "64 frames"}},
    {"Menu_Persist_128", {"128 кадров", "128 frames"}},
    {"Menu_Persist_Infinite", {"Бесконечное", "Infinite"}},
    {"Menu_Persist_Clear", {"Стереть послесвечение", "Clear Persistence"}},
    {"Menu_Lenta", {"Лента (0.1 .. 20 S/Div)", "Scroll (0.1 .. 20 S/Div)"}},
    {"Menu_BG_Do", {"Обменять с фоновой", "Main <-> B.G. Oscillogram"}},
    {"Menu_Colors", {"Цвета...", "Colors..."}},
    {"Menu_On_Top", {"Поверх других окон", "Always On Top"}},
    {"Menu_Language", {"Language", "Language"}},
    {"Menu_Russian", {"Русский", "Russian"}},
    {"Menu_English", {"English", "English"}},
    {"Menu_Compact", {"Компактный вид", "Compact View"}},
    {"Menu_Help", {"Справка", "Help"}},
    {"Menu_Help_Contents", {"Вызов справки", "Contents"}},
    {"Menu_About", {"О программе...", "About..."}},
};

}  // namespace

// Returns a view over the whole table in its written order. The array has static storage, so the
// span never dangles, and its size always equals the number of entries above.
std::span<const Control_Caption> Main_Window_Captions() { return Captions; }

// Scans linearly with std::strcmp, so the time taken grows with the table's length. On a match it
// returns the address of that entry's pair inside the static table; the caller does not own it.
// control must point to a NUL-terminated string. An unknown name yields nullptr, and so does one
// that differs only in case, such as "groupbox1".
const Text_Pair* Find_Caption(const char* control) {
    // The first entry whose name matches wins, so a duplicated name would hide every later entry
    // with that name.
    for (const auto& c : Captions)
        if (std::strcmp(c.control, control) == 0) return &c.text;
    // No entry matched. Callers must check for nullptr before reading either text.
    return nullptr;
}

}  // namespace tovan
