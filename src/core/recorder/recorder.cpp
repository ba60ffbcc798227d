/*
 * Records the bytes the acquisition side collects into a file, then writes a .txt description
 * beside it. The user-facing entry points each call Finish_Failed first and move state_ between
 * Idle, Recording and Failed under m_. Hand_Over drains Acq_State's Rec_Buffer under Data_Mutex
 * and writes the bytes, and on a write error it switches to Failed through Fail_Locked.
 * Finish_Failed then returns to Idle and reports, from whichever entry point calls it next. memo_
 * collects the description lines that Write_Rec_Text saves. The locks nest m_ then Data_Mutex in
 * Hand_Over and Fail_Locked.
 */
#include "recorder/recorder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "display/format_value.h"
#include "i18n/file_texts.h"
#include "i18n/guidance_texts.h"
#include "i18n/recorder_texts.h"
#include "measure/measurements.h"

namespace tovan {
namespace fs = std::filesystem;

// Example: 1234567 gives "1 234 567". At most two separators are inserted, so 1234567890 gives
// "1234 567 890".
std::string Group_Digits(uint64_t v) {
    std::string d = std::to_string(v);
    if (d.size() > 3) d.insert(d.size() - 3, 1, ' ');
    if (d.size() > 7) d.insert(d.size() - 7, 1, ' ');
    return d;
}

std::vector<std::string> Rec_Info_Lines(const Frame_Info& f, bool ru, bool* ready) {
    std::vector<std::string> lines;
    const bool ok = f.Smpl_Period > 0;
    if (ready) *ready = ok;
    if (!ok) {
        lines.push_back(rec_text::Not_Ready(ru));
    } else {
        // Smpl_Period is in 10 ns units, so 1e8 / period is in samples per second. Write speed is
        // bytes per hour in MiB, doubled when peak detect stores two bytes per sample.
        const double rate = 1e8 / f.Smpl_Period;
        const int b = f.Peak_Det == 1 ? 2 : 1;
        lines.push_back(rec_text::Sampling_Rate(ru) + Format_Value(rate, Kind_Frequency, -3));
        lines.push_back(b == 2 ? rec_text::Peak_On(ru) : rec_text::Peak_Off(ru));
        lines.push_back(rec_text::Write_Speed(ru) + Format_Fixed(rate * b * 3600 / 1048576, 6) +
                        rec_text::MBytes_Hour(ru));
        lines.push_back("");
        lines.push_back(rec_text::Time_Step(ru) + Format_Value(f.Smpl_Period * 10.0, Kind_Time, -4));
        lines.push_back(rec_text::Voltage_Step(ru) + Format_Value(f.Frame_uV_Div * 0.03125, Kind_Voltage, -4));
        lines.push_back(rec_text::Zero_Level(ru) + std::to_string(f.Frame_Zero));
    }
    lines.push_back("");
    return lines;
}

// hand_buf_ is sized once here, so Hand_Over never allocates.
Recorder::Recorder(Session& session, Prompts& prompts, Recorder_Env env)
    : session_(session), prompts_(prompts), env_(std::move(env)), hand_buf_(Rec_Buffer_Size) {}

Recorder::~Recorder() { Shutdown(); }

bool Recorder::Ru() const { return session_.Inst().Settings.Russian; }
// The clock and the file opener come from env_ when set, which lets tests replace them.
Local_Ms Recorder::Now() const { return env_.now ? env_.now() : Local_Now(); }

std::unique_ptr<Rec_File> Recorder::Open(const std::string& path, Open_Mode mode, std::error_code& ec) const {
    return env_.open_file ? env_.open_file(path, mode, ec) : Open_Disk_File(path, mode, ec);
}

// The counters are reset under Data_Mutex together with the flag, so the acquisition side never
// sees the new flag with old counters.
void Recorder::Set_Active(bool on) {
    Acq_State& st = session_.Inst().State;
    std::lock_guard lock(st.Data_Mutex);
    // A position or bytes left from before belong to no recording.
    st.Rec_Count = 0;
    st.Rec_Last_Pos = -1;
    st.Rec_Seq = -1;
    st.Rec_Active.store(on);
}

Recorder::Admission Recorder::Check_Admission() const {
    const Instrument& inst = session_.Inst();
    const Scope_Settings& s = inst.Settings;
    // Refused when the hardware or the link is not OK. Otherwise the scope must be running in slow
    // untriggered mode.
    if (!inst.State.FPGA_OK.load() || inst.State.Link_Status.load() != Ft_Ok) return Admission::Refused;
    return s.Run && s.Slow_Untriggered ? Admission::Admitted : Admission::Settings_Needed;
}

bool Recorder::Admit_Or_Offer(const std::function<void()>& press_run) {
    // Only Settings_Needed offers to change the settings. Admitted and Refused go through Admit,
    // which reports the refusal.
    if (Check_Admission() != Admission::Settings_Needed) return Admit();
    const bool ru = Ru();
    if (prompts_.Guided_Message_Box(rec_text::Title(ru), rec_text::Not_Admitted(ru), guide_text::Recorder_Offer(ru),
                                    Prompt_Icon::Question, Prompt_Buttons::Yes_No) != Prompt_Answer::Yes)
        return false;
    Instrument& inst = session_.Inst();
    Scope_Settings& s = inst.Settings;
    // Switching to 1 s/div with the trigger off is what the offer proposes. Run is started
    // afterwards, by the caller's press when given.
    s.Time_Div = Time_Step_1S;
    s.Trig_On = false;
    inst.Apply_Settings();
    if (!s.Run) {
        if (press_run) {
            press_run();
        } else {
            s.Run = true;
            s.Sngl = false;
            inst.Apply_Settings();
        }
        if (!s.Run) return false;  // the press told why
    }
    return Admit();
}

bool Recorder::Admit() {
    if (Check_Admission() == Admission::Admitted) return true;
    const bool ru = Ru();
    prompts_.Message_Box(rec_text::Title(ru), rec_text::Not_Admitted(ru), Prompt_Icon::Error, Prompt_Buttons::Ok);
    return false;
}

void Recorder::Open_Window() {
    Finish_Failed();
    start_ready_ = true;
    const std::string& dir = session_.Last_Dir();
    std::error_code ec;
    // If current_path fails it returns an empty path and the default name stays relative. shown_
    // false makes Get_View show the size as unknown.
    fs::path folder = dir.empty() ? fs::current_path(ec) : fs::path(dir);
    path_ = (folder / "recorder.bin").string();
    {
        std::lock_guard lock(m_);
        rec_bytes_ = 0;
    }
    shown_ = false;
    start_ = end_ = Now();
    Show_Rec_Info();
}

void Recorder::Show_Rec_Info() {
    // Only the frame's Info is copied out of the session.
    const Frame_Info f =
        session_.With_Frame([](const Frame_Data& d, const Status_Values&) { return d.Info; });
    bool ready = false;
    memo_ = Rec_Info_Lines(f, Ru(), &ready);
    // This only ever clears start_ready_. Open_Window is where it is set back to true.
    if (!ready) start_ready_ = false;
}

void Recorder::Choose_File() {
    Finish_Failed();
    if (Recording()) return;
    const bool ru = Ru();
    File_Dialog_Request r;
    r.save = true;
    r.title = rec_text::File_Title(ru);
    r.initial_dir = session_.Last_Dir();
    r.default_ext = ".bin";
    r.filter = rec_text::File_Filter(ru);
    r.file_name = "*.bin";
    const std::optional<std::string> chosen = prompts_.File_Dialog(r);
    // A cancelled dialog or an empty name keeps the current path.
    if (!chosen || chosen->empty()) return;
    session_.Set_Last_Dir(fs::path(*chosen).parent_path().string());
    path_ = *chosen;
    shown_ = false;
    Show_Rec_Info();
}

void Recorder::Start() {
    Finish_Failed();
    if (Recording() || !start_ready_) return;
    const bool ru = Ru();
    std::error_code ec;
    // If exists reports an error, the file is treated as absent and no question is asked.
    if (fs::exists(path_, ec) &&
        prompts_.Message_Box(rec_text::File_Title(ru), path_ + rec_text::Replace_Question(ru), Prompt_Icon::Warning,
                             Prompt_Buttons::Yes_No) != Prompt_Answer::Yes)
        return;
    std::unique_ptr<Rec_File> f = Open(path_, Open_Mode::Create, ec);
    if (!f) {
        prompts_.Message_Box(rec_text::File_Title(ru), path_ + rec_text::Cannot_Open(ru), Prompt_Icon::Error,
                             Prompt_Buttons::Ok);
        return;
    }
    {
        // file_ and state_ change together under m_, so Hand_Over never sees Recording without a
        // file. Set_Active follows, so collecting starts only once the file is open.
        std::lock_guard lock(m_);
        file_ = std::move(f);
        rec_bytes_ = 0;
        fail_.clear();
        state_ = State::Recording;
    }
    Set_Active(true);
    start_ = end_ = Now();
    shown_ = true;
    Show_Rec_Info();
    memo_.push_back(rec_text::Start_Line(ru) + Date_Time_Text(start_));
}

void Recorder::Stop() {
    Finish_Failed();
    if (!Recording()) return;
    const bool ru = Ru();
    if (prompts_.Message_Box(rec_text::Warning_Title(ru), rec_text::Stop_Question(ru), Prompt_Icon::Warning,
                             Prompt_Buttons::Yes_No) != Prompt_Answer::Yes)
        return;
    Finish_Failed();  // a write may have failed while the question was open
    if (!Recording()) return;
    End_Recording(false);
}

bool Recorder::Close_Request() {
    Finish_Failed();
    if (!Recording()) return true;
    const bool ru = Ru();
    if (prompts_.Message_Box(rec_text::Warning_Title(ru), rec_text::Stop_Question(ru), Prompt_Icon::Warning,
                             Prompt_Buttons::Yes_No) != Prompt_Answer::Yes)
        return false;
    Finish_Failed();
    // Returns true when the window may close. It returns false only when the user declines to
    // stop.
    if (Recording()) End_Recording(false);
    return true;
}

void Recorder::Shutdown() {
    // ask_nothing suppresses every dialog, including the replace question for the .txt file.
    Finish_Failed(true);
    if (Recording()) End_Recording(true);
}

void Recorder::End_Recording(bool ask_nothing) {
    // Collecting stops first, and Set_Active's reset drops bytes not yet handed over. A flush
    // error is kept in preference to a close error.
    Set_Active(false);
    std::error_code ec;
    {
        std::lock_guard lock(m_);
        if (file_) {
            ec = file_->Flush();
            const std::error_code closed = file_->Close();
            if (!ec) ec = closed;
            file_.reset();
        }
        state_ = State::Idle;
    }
    const bool ru = Ru();
    end_ = Now();
    memo_.push_back(rec_text::Stop_Line(ru) + Date_Time_Text(end_));
    if (ec) memo_.push_back(std::string(rec_text::Flush_Failed(ru)) + " " + Reason_Text(ec, ru));
    Write_Rec_Text(ask_nothing);
    if (ec && !ask_nothing)
        prompts_.Message_Box(rec_text::File_Title(ru),
                             path_ + "\r\n" + rec_text::Flush_Failed(ru) + "\r\n" + Reason_Text(ec, ru),
                             Prompt_Icon::Error, Prompt_Buttons::Ok);
}

void Recorder::Finish_Failed(bool ask_nothing) {
    std::error_code ec;
    bool lost = false;
    {
        std::lock_guard lock(m_);
        // A file deleted meanwhile keeps nothing written to it from now on.
        if (state_ == State::Recording && file_ && file_->Lost()) Fail_Locked({}, true);
        if (state_ != State::Failed) return;
        ec = fail_;
        lost = lost_;
        // Failed is a one-shot state: it is reported once and then becomes Idle.
        state_ = State::Idle;
    }
    const bool ru = Ru();
    end_ = Now();
    memo_.push_back(rec_text::Stop_Line(ru) + Date_Time_Text(end_));
    if (lost) {
        memo_.push_back(rec_text::File_Lost(ru));
    } else {
        memo_.push_back(std::string(rec_text::Write_Failed(ru)) + " " + Reason_Text(ec, ru));
    }
    Write_Rec_Text(ask_nothing);
    if (ask_nothing) return;
    prompts_.Message_Box(rec_text::File_Title(ru),
                         path_ + "\r\n" +
                             (lost ? std::string(rec_text::File_Lost(ru))
                                   : rec_text::Write_Failed(ru) + std::string("\r\n") + Reason_Text(ec, ru)),
                         Prompt_Icon::Error, Prompt_Buttons::Ok);
}

void Recorder::Fail_Locked(std::error_code why, bool lost) {
    // Requires m_ held and file_ non-null, which both callers check. The close result is not used.
    // Data_Mutex is taken inside m_, as in Hand_Over.
    fail_ = why;
    lost_ = lost;
    file_->Close();
    file_.reset();
    state_ = State::Failed;
    Acq_State& st = session_.Inst().State;
    std::lock_guard data(st.Data_Mutex);
    st.Rec_Active.store(false);
    st.Rec_Count = 0;
}

void Recorder::Write_Rec_Text(bool ask_nothing) {
    const bool ru = Ru();
    const std::string txt = fs::path(path_).replace_extension(".txt").string();
    std::error_code ec;
    // A recording named ".txt" itself: its bytes stay, no description.
    if (txt == path_ || fs::weakly_canonical(txt, ec) == fs::weakly_canonical(path_, ec)) return;
    if (fs::exists(txt, ec)) {
        // At shutdown an existing description is kept rather than replaced.
        if (ask_nothing) return;
        if (prompts_.Message_Box(rec_text::Text_Title(ru), txt + rec_text::Replace_Question(ru), Prompt_Icon::Warning,
                                 Prompt_Buttons::Yes_No) != Prompt_Answer::Yes)
            return;
    }
    std::unique_ptr<Rec_File> f = Open(txt, Open_Mode::Create, ec);
    if (!f) {
        if (!ask_nothing)
            prompts_.Message_Box(rec_text::Text_Title(ru), txt + rec_text::Cannot_Open(ru), Prompt_Icon::Error,
                                 Prompt_Buttons::Ok);
        return;
    }
    std::string text = rec_text::Text_File_Line(ru) + fs::path(path_).filename().string() + "\r\n\r\n";
    for (const std::string& line : memo_) text += line + "\r\n";
    // The size comes from rec_bytes_, which counts what Write reported written.
    text += rec_text::Size(ru) + std::to_string(Rec_Bytes()) + rec_text::Bytes(ru) + "\r\n";
    text += rec_text::Time(ru) + Elapsed_Text(start_, end_) + "\r\n";
    ec = Write_All(*f, text);
    if (!ec) ec = f->Close();
    if (ec && !ask_nothing)
        prompts_.Message_Box(rec_text::Text_Title(ru),
                             txt + "\r\n" + file_text::Cannot_Write(ru) + "\r\n" + Reason_Text(ec, ru),
                             Prompt_Icon::Error, Prompt_Buttons::Ok);
}

// Polls for failures and advances end_, so the shown elapsed time keeps growing while recording.
void Recorder::Tick() {
    Finish_Failed();
    if (Recording()) end_ = Now();
}

void Recorder::Hand_Over() {
    Acq_State& st = session_.Inst().State;
    std::lock_guard lock(m_);
    size_t n = 0;
    {
        std::lock_guard data(st.Data_Mutex);
        // Rec_Count is cleared even when not recording, so stale bytes never reach a later file. n
        // is capped at the buffer size.
        if (state_ == State::Recording && st.Rec_Count > 0) {
            n = static_cast<size_t>(std::min(st.Rec_Count, Rec_Buffer_Size));
            std::memcpy(hand_buf_.data(), st.Rec_Buffer.data(), n);
        }
        st.Rec_Count = 0;
    }
    // The disk write happens after Data_Mutex is released, so the acquisition side is not held up
    // by the disk.
    if (n == 0 || !file_) return;
    std::error_code ec;
    const size_t written = file_->Write(hand_buf_.data(), n, ec);
    // A partial write is still counted, so rec_bytes_ keeps matching the file's size.
    rec_bytes_ += written;
    if (!ec && written == n) return;
    // The disk has failed: nothing more goes to the file.
    Fail_Locked(ec ? ec : std::make_error_code(std::errc::io_error), false);
}

Recorder::View Recorder::Get_View() const {
    const bool ru = Ru();
    View v;
    v.file = path_;
    v.memo = memo_;
    const bool rec = Recording();
    // The file choice and exit are open only while idle. Start also needs a record ready to
    // describe.
    v.file_enabled = v.exit_enabled = !rec;
    v.start_enabled = !rec && start_ready_;
    v.stop_enabled = rec;
    v.size_label = shown_ ? rec_text::Size(ru) + Group_Digits(Rec_Bytes()) + rec_text::Bytes(ru) +
                                rec_text::Label_Time(ru) + Elapsed_Text(start_, end_)
                          : std::string(rec_text::Size_Unknown(ru));
    return v;
}

bool Recorder::Recording() const {
    std::lock_guard lock(m_);
    return state_ == State::Recording;
}

uint64_t Recorder::Rec_Bytes() const {
    std::lock_guard lock(m_);
    return rec_bytes_;
}

}  // namespace tovan
