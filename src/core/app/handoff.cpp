/*
 * Checks, for a second start, whether its file can be handed to the running instance, and frames a
 * hand-off record as two little-endian 32-bit words (argument count, text length) followed by at
 * most Handoff_Max_Text bytes of text. Handoff_Decoder rebuilds a record from bytes fed to it in
 * chunks of any size. Decide_Handoff turns a record and the receiver's state into an action, and
 * Handoff_Prompt_For gives the title, text and buttons of the question for that action.
 */
#include "app/handoff.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/utf8_path.h"
#include "i18n/cli_texts.h"
#include "i18n/file_texts.h"
#include "i18n/handoff_texts.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#define TOVAN_POSIX 1
#endif

namespace tovan {
namespace {

// Little-endian: the byte at `at` is the lowest, and four bytes from `at` must already be in b.
uint32_t Read_U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// Appends v lowest byte first, the order Read_U32 reads.
void Put_U32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool Is_Settings_File(const std::string& path) {
    static const std::string ext = ".tvs";
    // A case-sensitive test of the ending: "a.TVS" is not a settings file, ".tvs" alone is.
    return path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

std::string Handoff_File_Problem(const std::string& path, bool ru) {
    std::error_code why;
    bool regular = true;
#ifdef TOVAN_POSIX
    // O_NONBLOCK keeps the open from waiting on a FIFO, O_NOCTTY keeps a terminal from becoming
    // the controlling one; fstat on the same descriptor then tests the very file opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why.assign(errno, std::generic_category());
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0) why.assign(errno, std::generic_category());
        else if (S_ISDIR(st.st_mode)) why = std::make_error_code(std::errc::is_a_directory);
        else regular = S_ISREG(st.st_mode);
        ::close(fd);
    }
#else
    namespace fs = std::filesystem;
    const fs::path at = Fs_Path(path);
    const fs::file_status st = fs::status(at, why);
    if (!why) {
        if (!fs::exists(st)) why = std::make_error_code(std::errc::no_such_file_or_directory);
        else if (fs::is_directory(st)) why = std::make_error_code(std::errc::is_a_directory);
        else if (!fs::is_regular_file(st)) regular = false;
        else if (!std::ifstream(at, std::ios::binary)) why = std::make_error_code(std::errc::permission_denied);
    }
#endif
    // An error reason wins over the not-regular text; an empty result means the file can be handed
    // over.
    if (why) return Reason_Text(why, ru);
    if (!regular) return Txt_Cli_Not_Regular(ru);
    return {};
}

Handoff_Action Decide_Handoff(const Handoff_Record& r, bool busy, bool run_state) {
    // A record with no file still raises the window while busy; busy ignores every other record. A
    // .tvs file is asked about in any run state, a data file is refused while running.
    if (r.arg_count == 0 || r.text.empty()) return Handoff_Action::Bring_To_Front;
    if (busy) return Handoff_Action::Ignore;
    if (Is_Settings_File(r.text)) return Handoff_Action::Ask_Settings;
    return run_state ? Handoff_Action::Refuse_Running : Handoff_Action::Ask_Data;
}

Handoff_Prompt Handoff_Prompt_For(Handoff_Action a, const std::string& path, bool ru) {
    Handoff_Prompt p;
    switch (a) {
    case Handoff_Action::Ask_Settings:
        p.title = Txt_Handoff_Settings_Title(ru);
        p.text = path + Txt_Handoff_Ask_Settings(ru);
        break;
    case Handoff_Action::Ask_Data:
        p.title = Txt_Handoff_Data_Title(ru);
        p.text = path + Txt_Handoff_Ask_Data(ru);
        break;
    case Handoff_Action::Refuse_Running:
        p.title = Txt_Handoff_Data_Title(ru);
        p.text = path + Txt_Handoff_Running(ru);
        p.icon = Prompt_Icon::Error;
        p.buttons = Prompt_Buttons::Ok;
        break;
    // Bring_To_Front and Ignore leave the prompt as default-constructed.
    default:
        break;
    }
    return p;
}

std::string Encode_Handoff(const Handoff_Record& r) {
    std::string out;
    // Longer text is cut to the limit, so the length word always passes the decoder's check.
    const size_t n = r.text.size() > Handoff_Max_Text ? Handoff_Max_Text : r.text.size();
    Put_U32(out, r.arg_count);
    Put_U32(out, static_cast<uint32_t>(n));
    out.append(r.text, 0, n);
    return out;
}

Handoff_Decoder::State Handoff_Decoder::Feed(const char* data, size_t size) {
    // Once Done or Bad, further bytes are ignored and the state stays as it is.
    if (state_ != State::Need_More) return state_;
    buf_.append(data, size);
    // Waits for the 8-byte header of two words.
    if (buf_.size() < 8) return state_;
    const uint32_t len = Read_U32(buf_, 4);
    // An oversized length ends the record as Bad before any of its text arrives.
    if (len > Handoff_Max_Text) return state_ = State::Bad;
    if (buf_.size() < 8 + static_cast<size_t>(len)) return state_;
    record_.arg_count = Read_U32(buf_, 0);
    record_.text = buf_.substr(8, len);
    buf_.clear();
    return state_ = State::Done;
}

}  // namespace tovan
