#pragma once
// Texts of the link stream files and their replay (Russian, English).
#include "i18n/text_pair.h"

namespace tovan {

namespace stream_text {
// Each follows the path and ": ".
inline constexpr Text_Pair Missing{"файл потока не найден", "the stream file does not exist"};
inline constexpr Text_Pair Not_Regular_File{"это не обычный файл", "it is not a regular file"};
inline constexpr Text_Pair Read_Error{"файл потока не читается", "the stream file cannot be read"};
inline constexpr Text_Pair Not_A_Stream{"это не файл потока Tovan1", "it is not a Tovan1 link stream file"};
// Followed by the version found.
inline constexpr Text_Pair Bad_Version{"неизвестная версия файла потока ", "unknown stream file version "};
inline constexpr Text_Pair Bad_Header{"заголовок файла потока повреждён", "the stream file's header is damaged"};
inline constexpr Text_Pair Bad_Record{"запись файла потока повреждена", "a record of the stream file is damaged"};
inline constexpr Text_Pair Bad_Check{"контрольная сумма записи не совпадает",
                                     "a record's checksum does not match"};
inline constexpr Text_Pair Time_Backwards{"время записи идёт назад", "a record's time goes backwards"};
inline constexpr Text_Pair Truncated{"файл потока обрывается посреди записи",
                                     "the stream file ends in the middle of a record"};
inline constexpr Text_Pair Cannot_Write{"файл потока не записывается", "the stream file cannot be written"};
// Followed by the byte offset.
inline constexpr Text_Pair At_Offset{", смещение ", " at byte "};

// The replay: what the program sent differs from the recording. Followed
// by the number of the write (from 1) and Diverge_Byte with the offset.
inline constexpr Text_Pair Diverged{"программа передаёт прибору не то, что в записи потока: передача ",
                                    "the program's output differs from the recorded stream: write "};
inline constexpr Text_Pair Diverge_Byte{", байт ", ", byte "};
// The program sends more than the recording holds. Followed by the number
// of the write.
inline constexpr Text_Pair Beyond_End{"запись потока закончилась раньше, чем передачи программы: передача ",
                                      "the recorded stream ended before the program's write "};
// The replay stopped at a damaged part of the stream; followed by its text.
inline constexpr Text_Pair Replay_Stopped{"воспроизведение остановлено: ", "the replay stopped: "};
inline constexpr Text_Pair Title{"Поток USB", "USB Stream"};
}  // namespace stream_text

}  // namespace tovan
