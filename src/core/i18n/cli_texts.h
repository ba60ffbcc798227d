/*
 * Holds the constant Russian–English text pairs that the program's command line, start-up checks
 * and --paths listing print, and those of the separate tovan1-cli tool. Many texts are fragments:
 * a trailing space or ": " shows that an option, path, count or program name is appended right
 * after it, and Txt_Cli_Of joins two counts. Txt_Cli_Instrument_Errors is indexed from zero, so
 * error code n reads entry n-1, and a code outside 1..4 has no text. The cli_help namespace keeps
 * the tool's help-layout labels, option descriptions and usage errors apart from the program's own
 * texts.
 */
#pragma once
// Texts of the command line, the start-up checks and the settings save
// on close (Russian, English).
#include "i18n/text_pair.h"

namespace tovan {

// Followed by the program name.
inline constexpr Text_Pair Txt_Cli_Usage{"Использование: ", "Usage: "};
// Starts with a space because it goes right after the program name that follows Txt_Cli_Usage. For
// a program named prog this gives "Usage: prog [OPTIONS] [FILE]".
inline constexpr Text_Pair Txt_Cli_Usage_Args{" [ПАРАМЕТРЫ] [ФАЙЛ]", " [OPTIONS] [FILE]"};
// A whole sentence in each language, so nothing is appended to it.
inline constexpr Text_Pair Txt_Cli_About{
    "Осциллограф, генератор, частотомер и самописец на USB.",
    "USB oscilloscope, function generator, frequency meter and chart recorder."};
inline constexpr Text_Pair Txt_Cli_Options{"Параметры:", "Options:"};
// Like the other option descriptions here, it starts in lower case and has no final full stop, so
// it reads as the tail of an option's help line.
inline constexpr Text_Pair Txt_Cli_Opt_Demo{"работать с виртуальным прибором вместо моста USB",
                                            "run on the virtual instrument instead of the USB bridge"};
inline constexpr Text_Pair Txt_Cli_Opt_Ini{"файл настроек вместо файла по умолчанию",
                                           "settings file to use instead of the default one"};
inline constexpr Text_Pair Txt_Cli_Opt_Fpga{"образ ПЛИС вместо встроенного",
                                            "FPGA image to load instead of the built-in one"};
// Paired with Txt_Cli_Opt_Record_Stream: this text speaks of playing a stream back, and that one
// of writing it.
inline constexpr Text_Pair Txt_Cli_Opt_Replay{"поток связи, воспроизводимый вместо прибора",
                                              "a link stream played back as the instrument"};
inline constexpr Text_Pair Txt_Cli_Opt_Record_Stream{"записать обмен с прибором в файл потока",
                                                     "record the link's traffic into a stream file"};
inline constexpr Text_Pair Txt_Cli_Opt_Help{"показать эту справку и выйти", "show this help and exit"};
inline constexpr Text_Pair Txt_Cli_Opt_Version{"показать версию и выйти", "show the version and exit"};
inline constexpr Text_Pair Txt_Cli_Opt_Paths{"показать, где программа ищет свои файлы, и выйти",
                                             "show where the program looks for its files and exit"};
inline constexpr Text_Pair Txt_Cli_Opt_End{"конец параметров: всё, что дальше, - имена файлов",
                                           "end of options: everything after it is a file name"};
// Line breaks are built in with \n, three lines per language, so the help printer must keep them
// as they are. The quotes around ".tvs" are escaped. Rewording either language means rewrapping
// its lines by hand.
inline constexpr Text_Pair Txt_Cli_Opt_File{
    "файл, открываемый при запуске: \".tvs\" - файл настроек,\n"
    "иначе файл данных; если программа уже запущена,\n"
    "файл передаётся ей",
    "file to open at start: \".tvs\" is a settings file,\n"
    "anything else a data file; when the program is\n"
    "already running, the file is handed to it"};
// Placeholder words shown after an option that takes a value. Both languages put them in upper
// case, as Txt_Cli_Usage_Args does.
inline constexpr Text_Pair Txt_Cli_Path_Arg{"ПУТЬ", "PATH"};
inline constexpr Text_Pair Txt_Cli_File_Arg{"ФАЙЛ", "FILE"};

// Errors; each is followed by the option as written.
inline constexpr Text_Pair Txt_Cli_Unknown_Option{"неизвестный параметр ", "unknown option "};
// This text ends in a space and the next in ": ", so the option as written can be appended
// directly, as in "missing path after option --replay".
inline constexpr Text_Pair Txt_Cli_Missing_Argument{"не указан путь после параметра ",
                                                    "missing path after option "};
inline constexpr Text_Pair Txt_Cli_No_Argument_Allowed{"параметр не принимает значения: ",
                                                       "option takes no value: "};
// Followed by the program name.
inline constexpr Text_Pair Txt_Cli_Try_Help{"Справка: ", "Try: "};

// Two lines joined by \n. The text names DISPLAY, WAYLAND_DISPLAY and Qt's
// QT_QPA_PLATFORM=offscreen, so if the check uses other variables, both languages of this text
// must change with it.
inline constexpr Text_Pair Txt_Cli_No_Display{
    "нет дисплея: не заданы ни DISPLAY, ни WAYLAND_DISPLAY.\n"
    "Запустите программу в графическом сеансе или задайте QT_QPA_PLATFORM=offscreen.",
    "no display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
    "Start the program in a desktop session, or set QT_QPA_PLATFORM=offscreen."};

// Ends in ": ", so what was handed over follows it directly. Txt_Cli_Raised below is a whole
// message and takes nothing after it.
inline constexpr Text_Pair Txt_Cli_Handed_Over{"файл передан запущенному экземпляру программы: ",
                                               "file handed over to the running instance: "};
inline constexpr Text_Pair Txt_Cli_Raised{"передано запущенному экземпляру программы: его окно выводится на передний план",
                                          "handed over to the running instance: its window comes to the front"};
// Followed by the option; the running instance keeps its own.
inline constexpr Text_Pair Txt_Cli_Not_Handed_Over{
    "программа уже запущена; параметр не передаётся ей и не действует (закройте её, чтобы запустить с ним): ",
    "the program is already running; this option cannot be handed over to it and has no effect (close it first "
    "to start with the option): "};
// A complete message with nothing appended, unlike Txt_Cli_Instance_Failed, which ends in ": " for
// a reason.
inline constexpr Text_Pair Txt_Cli_Unreachable{
    "программа уже запущена, но связаться с ней не удалось",
    "the program is already running, but the running instance could not be reached"};
// Followed by the path and the reason in brackets.
inline constexpr Text_Pair Txt_Cli_Cannot_Read{
    "файл не читается; запущенному экземпляру программы ничего не передано: ",
    "the file cannot be read; nothing is handed over to the running instance: "};
// The reason for a FIFO, a device or a socket.
inline constexpr Text_Pair Txt_Cli_Not_Regular{"Это не обычный файл.", "It is not a regular file."};
// The two languages word the result differently, but in both the program carries on after the
// check fails and gives up only the handing over of files.
inline constexpr Text_Pair Txt_Cli_Instance_Failed{
    "не удалось проверить, запущена ли программа; работа без передачи файлов: ",
    "cannot check whether the program is already running; files from later starts are not handed over: "};

// --- tovan1-cli -------------------------------------------------------------
// Each follows a path and ": ".
inline constexpr Text_Pair Txt_Cli_Exists{"файл уже существует (--force заменяет его)",
                                          "the file already exists (--force replaces it)"};
// Followed by the bytes there, Txt_Cli_Of and the bytes its record asks for.
inline constexpr Text_Pair Txt_Cli_Data_Truncated{"файл данных обрезан: байт ", "the data file is cut short: bytes "};
// A whole reason, appended after a path and ": " in the same way as Txt_Cli_Exists.
inline constexpr Text_Pair Txt_Cli_Not_Settings{"это не файл настроек: в нём нет ни одного раздела настроек",
                                                "not a settings file: it holds none of the settings' sections"};
// The spaces on both sides let it sit between two numbers, as in "the data file is cut short:
// bytes 100 of 512" or "the frames did not come in time: received 2 of 3".
inline constexpr Text_Pair Txt_Cli_Of{" из ", " of "};
// A complete reason with nothing appended to it.
inline constexpr Text_Pair Txt_Cli_No_Instrument{"прибор не найден", "no instrument found"};
// Followed by the USB error's text.
inline constexpr Text_Pair Txt_Cli_USB_Error{"ошибка USB: ", "USB error: "};
// The instrument's failures by error code 1..4 (as the window's
// supervision numbers them).
inline constexpr Text_Pair Txt_Cli_Instrument_Errors[4] = {
    {"ошибка прибора 1: потеряна связь с устройством", "instrument error 1: the USB connection was lost"},
    {"ошибка прибора 2: сбой инициализации FPGA", "instrument error 2: the FPGA configuration failed"},
    {"ошибка прибора 3: сбой питания устройства", "instrument error 3: the instrument's power failed"},
    {"ошибка прибора 4: FPGA потеряла конфигурацию", "instrument error 4: the FPGA lost its configuration"},
};
// A complete reason. Compare Txt_Cli_No_Frames, which goes on with two counts.
inline constexpr Text_Pair Txt_Cli_No_FPGA_Answer{"FPGA не ответила за отведённое время",
                                                  "the FPGA did not answer in time"};
// Followed by the frames received, Txt_Cli_Of and the frames asked for.
inline constexpr Text_Pair Txt_Cli_No_Frames{"кадры не пришли за отведённое время: получено ",
                                             "the frames did not come in time: received "};
// Ends in a space for the count of frames received, as in "the replayed stream ended: frames
// received 2", with no Txt_Cli_Of after it.
inline constexpr Text_Pair Txt_Cli_Stream_Ended{"воспроизводимый поток закончился: получено кадров ",
                                                "the replayed stream ended: frames received "};
inline constexpr Text_Pair Txt_Cli_Interrupted{"прервано", "interrupted"};
inline constexpr Text_Pair Txt_Cli_Generating{"прибор работает с генератором; Ctrl+C останавливает",
                                              "the instrument runs with its generator; Ctrl+C stops it"};
// A complete message, unlike the progress pieces below, which are put together around numbers.
inline constexpr Text_Pair Txt_Cli_Not_Recording{"запись не началась", "the recording did not start"};
// The recorder's progress line: "recorded 123 456 bytes, 0  00:00:12, 10.2 kB/s".
inline constexpr Text_Pair Txt_Cli_Recorded{"записано ", "recorded "};
// The units start with a space so they attach right after a number, giving "recorded 123 456
// bytes" and "10.2 kB/s" in the progress line.
inline constexpr Text_Pair Txt_Cli_Bytes{" байт", " bytes"};
inline constexpr Text_Pair Txt_Cli_KB_Per_S{" кБ/с", " kB/s"};

// Followed by the companion settings file's path.
inline constexpr Text_Pair Txt_Cli_Companion{"Сопутствующий файл настроек: ", "Companion settings file: "};

// tovan1-cli's help and usage errors.
namespace cli_help {
// The tool's one-sentence description at the top of its help. It names the five jobs that the
// subcommand texts below describe one by one.
inline constexpr Text_Pair About{
    "Осциллограф Tovan1 для сценариев и стендов: захват, экспорт, измерения, самописец и генератор без окна.",
    "The Tovan1 instrument for scripts and test rigs: capture, export, measure, record and generate without a "
    "window."};
inline constexpr Text_Pair Help{"показать эту справку и выйти", "show this help and exit"};
// Headings and placeholders for the help layout. Options_Label and Options_Group are the same word
// in two forms, uppercase and capitalised, so reword them together.
inline constexpr Text_Pair Usage_Label{"Использование", "Usage"};
inline constexpr Text_Pair Options_Label{"ПАРАМЕТРЫ", "OPTIONS"};
inline constexpr Text_Pair Subcommand_Label{"КОМАНДА", "SUBCOMMAND"};
inline constexpr Text_Pair Positionals_Label{"Аргументы", "Arguments"};
inline constexpr Text_Pair Required_Label{"ОБЯЗАТЕЛЬНО", "REQUIRED"};
inline constexpr Text_Pair Options_Group{"Параметры", "Options"};
inline constexpr Text_Pair Subcommands_Group{"Команды", "Subcommands"};
// Placeholder words for option values. Both "С" and "S" stand for seconds, to match Record_Seconds
// and Generate_Seconds.
inline constexpr Text_Pair Location_Arg{"МЕСТО", "LOCATION"};
inline constexpr Text_Pair Seconds_Arg{"С", "S"};

inline constexpr Text_Pair Devices{"найденные приборы (место и описание)",
                                   "the instruments the link finds (location and description)"};
inline constexpr Text_Pair Capture{"захватить кадры и записать последний как файл данных с файлом настроек",
                                   "capture frames and write the last as a data file with its settings file"};
inline constexpr Text_Pair Export{"экспорт файла данных: рисунок, текст, двоичный файл или CSV",
                                  "export a data file: image, text, raw binary or CSV"};
// Keeps the measurement names Vp-p, Vdc, Fin and Fsmpl untranslated in both languages, so they
// match the labels the text says the screen shows.
inline constexpr Text_Pair Measure{"измерения кадра, как на экране: Vp-p, Vdc, Fin, Fsmpl, пик БПФ",
                                   "the frame's measurements as the screen shows them: Vp-p, Vdc, Fin, Fsmpl, FFT peak"};
inline constexpr Text_Pair Record{"самописец без окна: файл записи и его текстовый файл",
                                  "the chart recorder without a window: the recording and its text file"};
inline constexpr Text_Pair Generate{"настроить прибор и генератор и держать его включённым",
                                    "configure the instrument and its generator and keep it running"};
inline constexpr Text_Pair Info{"запись кадра файла данных по полям и его файл настроек",
                                "a data file's frame record field by field, and its settings file"};

inline constexpr Text_Pair Demo{"виртуальный прибор вместо моста USB", "the virtual instrument instead of the USB bridge"};
// The text tells users the location may be given in decimal or with a 0x prefix, so both forms
// must keep working for this help to stay true.
inline constexpr Text_Pair Device{"только мост USB с этим местом (десятичное или 0x...)",
                                  "only the USB bridge at this location (decimal or 0x...)"};
inline constexpr Text_Pair Replay{"воспроизвести записанный поток USB как прибор",
                                  "play a recorded USB stream back as the instrument"};
inline constexpr Text_Pair Record_Stream{"записать весь обмен по USB в файл потока",
                                         "write everything the USB link carries to a stream file"};
inline constexpr Text_Pair Fpga_Image{"образ FPGA вместо найденного", "the FPGA image to load instead of the one found"};
inline constexpr Text_Pair Settings{"файл настроек (.tvs); без него - настройки по умолчанию",
                                    "settings file (.tvs); without one, the defaults"};
inline constexpr Text_Pair Generator{"генератор с настройками файла, пока работает команда (on), или выключен (off)",
                                     "the generator with the file's settings while the command runs (on), or off"};
// The numbers in this text (1 for capture, 3 for measure), in Timeout (10 seconds) and in Size
// (1280x800) are plain wording and are not tied to any constant. Changing a default therefore
// means editing these texts in both languages.
inline constexpr Text_Pair Frames{"сколько кадров ждать (по умолчанию 1 для capture, 3 для measure)",
                                  "frames to wait for (default 1 for capture, 3 for measure)"};
inline constexpr Text_Pair Single{"однократный запуск вместо кадров", "one single shot instead of frames"};
inline constexpr Text_Pair Timeout{"сколько секунд ждать прибор (по умолчанию 10)",
                                   "seconds to wait for the instrument (default 10)"};
inline constexpr Text_Pair Capture_Output{"файл данных; файл настроек (.tvs) ложится рядом",
                                          "the data file; its settings file (.tvs) goes beside it"};
inline constexpr Text_Pair Force{"заменять существующие файлы", "replace files that already exist"};
inline constexpr Text_Pair Input{"файл данных (.tvd)", "the data file (.tvd)"};
inline constexpr Text_Pair Format{"формат; по умолчанию - по расширению выходного файла",
                                  "the format; by default the output file's extension"};
// The only export description that names a file placed beside the output, and it says this only
// for bin.
inline constexpr Text_Pair Export_Output{"выходной файл (для bin рядом ложится .txt)",
                                         "the output file (bin: its .txt goes beside it)"};
inline constexpr Text_Pair Size{"размер рисунка, по умолчанию 1280x800", "the image size, default 1280x800"};
inline constexpr Text_Pair Export_Settings{"настройки (цвета, вид) вместо файла настроек рядом с файлом данных",
                                           "the settings (colours, view) instead of the data file's own"};
inline constexpr Text_Pair Live{"измерить кадр прибора вместо файла", "measure the instrument's frame instead of a file"};
inline constexpr Text_Pair Json{"один объект JSON на stdout", "one JSON object on stdout"};
inline constexpr Text_Pair FFT_Size{"точек БПФ", "FFT points"};
inline constexpr Text_Pair FFT_Window{"окно БПФ", "FFT window"};
// The text gives 600 ohm as the reference for the dBm scale, in both languages.
inline constexpr Text_Pair FFT_Scale{"шкала пика БПФ (dBm: 600 Ом)", "the FFT peak's scale (dBm: 600 ohm)"};
inline constexpr Text_Pair Record_Seconds{"сколько секунд записывать; без него - до Ctrl+C",
                                          "seconds to record; without it, until Ctrl+C"};
inline constexpr Text_Pair Record_Output{"файл записи; текстовый файл (.txt) ложится рядом",
                                         "the recording; its text file (.txt) goes beside it"};
inline constexpr Text_Pair Generate_Seconds{"сколько секунд работать; без него - до Ctrl+C",
                                            "seconds to run; without it, until Ctrl+C"};

// Usage errors; each but the last is followed by what is wrong.
inline constexpr Text_Pair Bad_Value{"неверное значение: ", "bad value: "};
// Ends in ": " for the missing item, like Bad_Value above and Unexpected below.
inline constexpr Text_Pair Needs{"не указано: ", "missing: "};
inline constexpr Text_Pair Unexpected{"лишний аргумент: ", "unexpected argument: "};
// Ends in a space so the option as written follows it directly.
inline constexpr Text_Pair Missing_Value{"не указано значение после параметра ", "missing value after option "};
inline constexpr Text_Pair File_Or_Live{"укажите файл данных или --live", "name a data file or --live"};
inline constexpr Text_Pair Live_Only{"параметры прибора действуют только с --live",
                                     "the instrument options need --live"};
// Names both options itself, so nothing needs to be appended.
inline constexpr Text_Pair Replay_Or_Demo{"--replay и --demo вместе невозможны", "--replay and --demo exclude each other"};
}  // namespace cli_help

// --paths: one line each, the label followed by the path.
inline constexpr Text_Pair Txt_Paths_Executable{"программа: ", "executable: "};
inline constexpr Text_Pair Txt_Paths_Settings{"файл настроек: ", "settings file: "};
inline constexpr Text_Pair Txt_Paths_Data{"папка данных: ", "data folder: "};
inline constexpr Text_Pair Txt_Paths_Doc{"папка документации: ", "documentation folder: "};
// Fpga_Tried and Manual_Tried report where a file was looked for, while Fpga_Used and Manual
// report the file in use. All of them end in ": " for the path.
inline constexpr Text_Pair Txt_Paths_Fpga_Tried{"образ FPGA, искали: ", "FPGA image, looked for: "};
inline constexpr Text_Pair Txt_Paths_Fpga_Used{"образ FPGA: ", "FPGA image: "};
// Has no colon, unlike its neighbours, so it reads as a value in place of a path rather than as a
// label.
inline constexpr Text_Pair Txt_Paths_Builtin{"встроенная замена", "built-in stand-in"};
inline constexpr Text_Pair Txt_Paths_Manual{"руководство пользователя: ", "user manual: "};
inline constexpr Text_Pair Txt_Paths_Manual_Tried{"руководство пользователя, искали: ", "user manual, looked for: "};

// Followed by the reason (file and error).
inline constexpr Text_Pair Txt_Settings_Not_Saved{"Не удалось сохранить настройки: ",
                                                  "Settings could not be saved: "};

}  // namespace tovan
