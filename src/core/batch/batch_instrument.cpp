#include "batch/batch_instrument.h"

#include <filesystem>
#include <thread>

#include "acquisition/link_control.h"
#include "device/open_device.h"
#include "i18n/cli_texts.h"
#include "i18n/file_texts.h"
#include "recorder/rec_time.h"

namespace tovan {

namespace {

// How often the waits look at the link itself (as the window's
// once-a-second supervision does).
constexpr auto Link_Check_Period = std::chrono::seconds(1);
// The longest stretch a wait sleeps before it looks at `stop` again.
constexpr auto Stop_Check_Period = std::chrono::milliseconds(100);

}  // namespace

Batch_Instrument::Batch_Instrument(Instrument_Options options, Flag_Prompts& prompts)
    : options_(std::move(options)), prompts_(prompts) {
    Session_Options o;
    o.program_name = "tovan1-cli";
    o.demo = options_.demo;
    o.device_location = options_.device;
    o.replay_stream = options_.replay;
    // A script wants its answer as soon as the stream gives it.
    o.replay_paced = false;
    o.record_stream = options_.record_stream;
    o.record_stream_replace = prompts_.force;
    o.fpga_image = options_.fpga_image;
    o.exe_dir = options_.exe_dir;
    o.link_factory = options_.link_factory;
    if (options_.thread_sleep) o.thread_sleep = options_.thread_sleep;
    o.initial_russian = options_.russian;
    Session_Hooks hooks;
    // The redraw is a plain call on the acquisition thread: the recorder's
    // hand-over, then a word to whoever waits.
    hooks.sync_draw = [this] { Drawn(); };
    session_ = std::make_unique<tovan::Session>(std::move(o), prompts_, std::move(hooks));
    files_ = std::make_unique<Batch_Files>(*session_, prompts_);
}

Batch_Instrument::~Batch_Instrument() { Finish(); }

void Batch_Instrument::Set_Redraw_Work(std::function<void()> work) { redraw_work_ = std::move(work); }

void Batch_Instrument::Drawn() {
    Acq_State& st = session_->Inst().State;
    {
        // As the window's redraw: a frame handed over counts as shown.
        std::lock_guard data(st.Data_Mutex);
        if (st.Shown_Flag.exchange(false)) st.Frames_Shown.fetch_add(1);
    }
    if (redraw_work_) redraw_work_();
    {
        std::lock_guard lock(m_);
        ++draws_;
    }
    cv_.notify_all();
}

Batch_Outcome Batch_Instrument::Check_Streams() {
    const bool ru = Ru();
    if (session_->Stream_Failure()) return Batch_Fail(Exit_File, session_->Stream_Problem(ru));
    // The whole stream is read once before it is played, so that a damaged
    // or cut file is refused before anything starts.
    if (!options_.replay.empty()) {
        if (const Stream_Error e = Check_Stream_File(options_.replay)) return Batch_Fail(Exit_File, Stream_Error_Text(e, ru));
    }
    return {};
}

Batch_Outcome Batch_Instrument::Prepare() {
    const bool ru = Ru();
    if (Batch_Outcome o = Check_Streams(); !o.Ok()) return o;
    // An image named on the command line is used or the command stops (the
    // window goes on with the stand-in and says so).
    if (!options_.fpga_image.empty() && session_->Image().error)
        return Batch_Fail(Exit_File, One_Line(File_Error_Text(session_->Image().error, ru)));
    if (!options_.settings.empty()) {
        Batch_Outcome o = files_->Load_Settings(options_.settings);
        if (!o.Ok()) return o;
    }
    Scope_Settings& s = session_->Inst().Settings;
    // The messages keep the locale's language whatever the file says.
    s.Russian = ru;
    generator_on_ = !options_.settings.empty() && options_.generator;
    s.Gen_On = generator_on_;
    return {};
}

Batch_Outcome Batch_Instrument::Health() {
    const bool ru = Ru();
    if (const Replay_Link* r = session_->Replay()) {
        if (const Replay_Problem p = r->Problem()) return Batch_Fail(Exit_Instrument, Replay_Problem_Text(p, ru));
    }
    Acq_State& st = session_->Inst().State;
    const std::atomic<bool>* flags[4] = {&st.Err_Link_Lost, &st.Err_FPGA_Config, &st.Err_Power_Fail,
                                         &st.Err_FPGA_Lost};
    for (int i = 0; i < 4; ++i)
        if (flags[i]->load()) return Batch_Fail(Exit_Instrument, Txt_Cli_Instrument_Errors[i](ru));
    const Clock::time_point now = Clock::now();
    if (now - last_link_check_ >= Link_Check_Period && st.Handle.load() != 0) {
        last_link_check_ = now;
        if (const Ft_Status rc = Check_Link(session_->Link(), st); rc != Ft_Ok)
            return Batch_Fail(Exit_Instrument, Txt_Cli_USB_Error(ru) + USB_Error_Text(rc, ru));
    }
    return {};
}

Batch_Outcome Batch_Instrument::Wait(const std::function<bool()>& done, Clock::time_point deadline,
                                     const Stop_Fn& stop, const std::function<std::string()>& timeout_text) {
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(m_);
            seen = draws_;
        }
        if (done()) return {};
        if (Batch_Outcome h = Health(); !h.Ok()) return h;
        if (const int sig = stop ? stop() : 0) return Batch_Fail(Exit_Interrupted(sig), Txt_Cli_Interrupted(Ru()));
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return Batch_Fail(Exit_Instrument, timeout_text());
        // Every redraw (a frame, the FPGA's answer) wakes the wait; the
        // stop flag and the link are looked at in between.
        std::unique_lock lock(m_);
        cv_.wait_until(lock, std::min(deadline, now + Stop_Check_Period), [&] { return draws_ != seen; });
    }
}

Batch_Outcome Batch_Instrument::Start(bool run, bool single, Clock::duration timeout, const Stop_Fn& stop) {
    const bool ru = Ru();
    Instrument& inst = session_->Inst();
    inst.Settings.Run = run;
    inst.Settings.Sngl = single;
    inst.Refresh_View();
    // Nothing is open yet: the configuration the settings file asked for
    // goes out after the open (the first activation asks again). Sent by a
    // pass before it, it would reach no device yet count a sequence
    // number, and whether that pass comes first is the threads' chance; a
    // replay of this run must see the same blocks.
    inst.State.Config_Request.store(false);
    session_->Start_Thread();
    // The window's first activation: open silently, then the FPGA load and
    // the configuration (with the run flags) on the acquisition thread.
    session_->First_Activation();
    const Ft_Status rc = inst.State.Link_Status.load();
    if (rc == Ft_Device_Not_Found) return Batch_Fail(Exit_No_Instrument, Txt_Cli_No_Instrument(ru));
    if (rc != Ft_Ok) return Batch_Fail(Exit_Instrument, Txt_Cli_USB_Error(ru) + USB_Error_Text(rc, ru));
    Acq_State& st = inst.State;
    const Batch_Outcome o = Wait([&] { return st.FPGA_OK.load() && !st.Config_Request.load(); },
                                 Clock::now() + timeout, stop, [ru] { return std::string(Txt_Cli_No_FPGA_Answer(ru)); });
    // The pass that took the configuration request has sent it.
    if (o.Ok()) session_->Wait_Passes(1);
    return o;
}

Frames_Outcome Batch_Instrument::Wait_Frames(uint32_t n, bool single, Clock::duration timeout, const Stop_Fn& stop) {
    const bool ru = Ru();
    Acq_State& st = session_->Inst().State;
    const Replay_Link* replay = session_->Replay();
    bool stream_over = false;
    const auto done = [&] {
        if (single ? st.Single_Done.load() : st.Frames_Total.load() >= n) return true;
        // A replay that has handed out everything up to an act of the
        // host's that does not come (or the end) brings no more frames;
        // the passes after it decode what it handed out last.
        if (replay && replay->Starved()) {
            if (stream_over) return true;
            stream_over = true;
            session_->Wait_Passes(2);
            return single ? st.Single_Done.load() : st.Frames_Total.load() >= n;
        }
        return false;
    };
    Frames_Outcome out;
    const uint32_t want = single ? 1 : n;
    static_cast<Batch_Outcome&>(out) = Wait(done, Clock::now() + timeout, stop, [&] {
        return Txt_Cli_No_Frames(ru) + std::to_string(st.Frames_Total.load()) + Txt_Cli_Of(ru) + std::to_string(want);
    });
    out.frames = st.Frames_Total.load();
    if (out.Ok() && stream_over && (single ? !st.Single_Done.load() : out.frames < n)) {
        out.status = Exit_Instrument;
        out.message = Txt_Cli_Stream_Ended(ru) + std::to_string(out.frames) + Txt_Cli_Of(ru) + std::to_string(want);
    }
    if (single && st.Single_Done.load()) session_->Inst().Take_Single_Release();
    return out;
}

Batch_Outcome Batch_Instrument::Run_For(std::optional<Clock::duration> span, Clock::duration period,
                                        const Stop_Fn& stop, const std::function<bool()>& tick) {
    const Clock::time_point end = span ? Clock::now() + *span : Clock::time_point::max();
    for (;;) {
        if (tick && !tick()) return {};
        if (Batch_Outcome h = Health(); !h.Ok()) return h;
        if (stop && stop() != 0) return {};
        const Clock::time_point now = Clock::now();
        if (now >= end) return {};
        std::unique_lock lock(m_);
        // Woken by nothing but the time: the tick and the stop flag set the pace.
        cv_.wait_until(lock, std::min(end, now + std::min(period, Clock::duration(Stop_Check_Period))),
                       [] { return false; });
    }
}

void Batch_Instrument::Stop() { session_->Stop_And_Wait(); }

Batch_Outcome Batch_Instrument::Finish() {
    if (finished_) return {};
    finished_ = true;
    Instrument& inst = session_->Inst();
    // The stimulus lasts as long as the command: the generator goes off
    // before the link is closed.
    if (generator_on_ && inst.State.FPGA_OK.load() && inst.State.Handle.load() != 0) {
        inst.Settings.Gen_On = false;
        inst.Settings.Run = false;
        inst.Settings.Sngl = false;
        inst.Apply_Settings();
        const Acq_State& st = inst.State;
        session_->Wait_Until([&] { return !st.Config_Request.load(); }, false);
        session_->Wait_Passes(1);
    }
    session_->Shutdown();
    if (const Stream_Recording_Link* rec = session_->Recording()) {
        if (const Stream_Error e = rec->Error()) return Batch_Fail(Exit_File, Stream_Error_Text(e, Ru()));
    }
    return {};
}

Batch_Outcome Batch_Record(Batch_Instrument& inst, const std::string& path,
                           std::optional<Batch_Instrument::Clock::duration> span, Batch_Instrument::Clock::duration timeout,
                           const Batch_Instrument::Stop_Fn& stop,
                           const std::function<void(const Record_Progress&)>& progress) {
    using Clock = Batch_Instrument::Clock;
    namespace fs = std::filesystem;
    const bool ru = inst.Ru();
    Flag_Prompts& prompts = inst.Prompts();
    // The recording and its text file: nothing there is replaced without --force.
    const std::string txt = Replace_Extension(path, ".txt");
    if (!prompts.force) {
        std::error_code ec;
        for (const std::string& f : {path, txt})
            if (fs::exists(fs::symlink_status(f, ec))) return Batch_Fail(Exit_File, f + ": " + Txt_Cli_Exists(ru));
    }
    Recorder rec(inst.Session(), prompts);
    inst.Set_Redraw_Work([&rec] { rec.Hand_Over(); });
    Batch_Outcome out = inst.Start(true, false, timeout, stop);
    const auto finish = [&](Batch_Outcome o) {
        rec.Shutdown();
        const Batch_Outcome f = inst.Finish();
        return o.Ok() ? f : o;
    };
    // The recorder's window reads the sampling from the frame on screen.
    if (out.Ok()) out = inst.Wait_Frames(1, false, timeout, stop);
    if (!out.Ok()) return finish(out);
    const size_t from = prompts.messages.size();
    if (!rec.Admit()) return finish(Batch_Fail(Exit_Usage, prompts.Last_Problem(from)));
    rec.Open_Window();
    prompts.choose = path;
    rec.Choose_File();
    rec.Start();
    if (!rec.Recording()) {
        std::string why = prompts.Last_Problem(from);
        if (why.empty()) why = path + ": " + Txt_Cli_Not_Recording(ru);
        return finish(Batch_Fail(Exit_File, why));
    }
    const Clock::time_point started = Clock::now();
    bool failed = false;
    out = inst.Run_For(span, std::chrono::milliseconds(93), stop, [&] {
        rec.Tick();
        if (!rec.Recording()) {
            failed = true;
            return false;
        }
        if (progress)
            progress({rec.Rec_Bytes(), std::chrono::duration<double>(Clock::now() - started).count()});
        return true;
    });
    if (rec.Recording()) {
        // Stop as the window's Stop: its question answered yes, the text
        // file written.
        rec.Stop();
    }
    if (progress) progress({rec.Rec_Bytes(), std::chrono::duration<double>(Clock::now() - started).count(), true});
    if (out.Ok() && failed) out = Batch_Fail(Exit_File, prompts.Last_Problem(from));
    return finish(out);
}

}  // namespace tovan
