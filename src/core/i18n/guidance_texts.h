#pragma once
// Guidance where a user gets stuck (Russian, English): what to check when
// the instrument is not found, what the time calibration asks for, the
// recorder's offer to set what it needs, and why a command is not offered.
// Each follows the message or control it belongs to; the texts of those
// stay as they are.
#include "i18n/text_pair.h"

namespace tovan::guide_text {

// After "Device not found.": what to check, and the virtual instrument.
inline constexpr Text_Pair USB_Not_Found{
    "Проверьте:\r\n"
    "- устройство подключено и USB-кабель исправен (попробуйте другой кабель или разъем);\r\n"
    "- у вас есть доступ к устройству: установлено правило udev 70-tovan1.rules и устройство "
    "подключено заново, или вы в группе plugdev (см. docs/USB_ACCESS.md);\r\n"
    "- мост не занят другой программой (другой копией Tovan1, терминалом на /dev/ttyUSB0).\r\n"
    "Без устройства запустите программу с ключом --demo: она будет работать с виртуальным прибором.",
    "Check that:\r\n"
    "- the instrument is plugged in and its USB cable works (try another cable or socket);\r\n"
    "- you may use it: the udev rule 70-tovan1.rules is installed and the instrument was plugged in "
    "again since, or you are in the plugdev group (see docs/USB_ACCESS.md);\r\n"
    "- no other program holds the bridge (another copy of Tovan1, a terminal program on /dev/ttyUSB0).\r\n"
    "Without an instrument, start the program with --demo: it then runs on its virtual instrument."};

// After the recorder's "Run 0.1 .. 20 S/Div. Disable Trigger.", when the
// instrument is ready and only the settings stand in the way.
inline constexpr Text_Pair Recorder_Offer{"Установить 1 S/Div, отключить синхронизацию, нажать Пуск и открыть самописец?",
                                          "Set 1 S/Div, switch the trigger off, press RUN and open the recorder?"};

// The time calibration dialog: what to connect and what to do.
inline constexpr Text_Pair Time_Calibrate{
    "Подайте сигнал точно известной частоты (например, от эталона) на вход частотомера "
    "(Настройки - Частотомер), нажмите Пуск и двигайте движок, пока показание Fin не станет равным "
    "известной частоте. OK сохраняет поправку, Отмена возвращает прежнюю.",
    "Connect a signal of accurately known frequency (a frequency standard, for one) to the frequency "
    "meter's input (Options, Freq. Meter), press RUN and move the slider until the reading Fin equals the "
    "known frequency. OK keeps the correction, Cancel puts the old one back."};

// Why a command is not offered now; followed by the key that helps.
inline constexpr Text_Pair Stop_To_Save{"Остановите развертку, чтобы сохранить", "Stop the scope to save"};
inline constexpr Text_Pair Stop_To_Open{"Остановите развертку, чтобы открыть файл данных",
                                        "Stop the scope to open a data file"};
inline constexpr Text_Pair Stop_To_Export{"Остановите развертку, чтобы экспортировать", "Stop the scope to export"};
inline constexpr Text_Pair Stop_To_Swap{"Остановите развертку, чтобы обменять с фоновой осциллограммой",
                                        "Stop the scope to swap with the background oscillogram"};
inline constexpr Text_Pair Waves_In_Pulse{"В режиме Импульсы форма сигнала - всегда прямоугольная",
                                          "Pulse mode always makes rectangular pulses"};
inline constexpr Text_Pair Waves_High_Range{"На диапазонах 10M и 50M - только синус",
                                            "Only the sine on the 10M and 50M ranges"};
inline constexpr Text_Pair Waves_Noise{"У шума нет формы сигнала", "The noise output has no waveform"};
inline constexpr Text_Pair Bars_Noise{"Частота шума не задается", "The noise output has no frequency to set"};
inline constexpr Text_Pair Sweep_In_Scroll{"ГКЧ недоступна в режиме Лента при 0.1 .. 20 S/Div без синхронизации",
                                           "No sweep in the Scroll view at 0.1 .. 20 S/Div without trigger"};

}  // namespace tovan::guide_text
