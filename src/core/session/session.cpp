/*
 * Builds and runs one windowless instrument session. The constructor settles the language and the
 * link kind from the options and the settings file. Make_Link assembles the link as layers: a
 * replay or a factory link, an optional location filter around it, and an optional stream
 * recording as the outermost layer. It then builds the Device_Session last and hooks its
 * end-of-pass callback. A pass counter under pass_m_, with a condition variable or the wait hooks,
 * lets callers block until passes finish or the thread stops. Stream and FPGA image problems are
 * each shown in a message box at most once.
 */
#include "session/session.h"

#include "device/ftdi_link.h"
#include "device/virtual_instrument.h"
#include "i18n/session_texts.h"
#include "i18n/stream_texts.h"
#include "settings/settings_file.h"

namespace tovan {
namespace {

// Each attempt gives one line: a line break, the path, then the reason text. A Used attempt adds
// nothing after the path.
std::string Attempt_Line(const FPGA_Image_Attempt& a, bool ru) {
    using Outcome = FPGA_Image_Attempt::Outcome;
    std::string line = "\r\n" + a.path;
    switch (a.outcome) {
        case Outcome::Used: break;
        case Outcome::Not_Found: line += Txt_FPGA_Image_Not_Found(ru); break;
        case Outcome::Unreadable: line += Txt_FPGA_Image_Unreadable(ru) + a.detail; break;
        case Outcome::Bad_Size: line += Txt_FPGA_Image_Bad_Size(ru) + a.detail; break;
        case Outcome::Read_Error: line += Txt_FPGA_Image_Read_Error(ru); break;
    }
    return line;
}

}  // namespace

// Only Virtual gives the virtual instrument; every other kind gets an Ftdi_Link here.
std::unique_ptr<UsbLink> Make_Default_Link(Link_Kind kind) {
    if (kind == Link_Kind::Virtual) return Make_Virtual_Instrument();
    return std::make_unique<Ftdi_Link>();
}

Session::Session(Session_Options options, Prompts& prompts, Session_Hooks hooks)
    : options_(std::move(options)),
      prompts_(prompts),
      hooks_(std::move(hooks)),
      inst_(std::make_unique<Instrument>()),
      bg_(std::make_unique<Frame_Data>()) {
    // The settings file comes before the language, the service items and
    // the amplitude range.
    bool demo = options_.demo;
    // The initial language is set before the read, so a successful read overrides it;
    // unread_russian applies only when the read reports a failure.
    if (options_.initial_russian) inst_->Settings.Russian = *options_.initial_russian;
    if (!options_.ini_path.empty()) {
        read_failure_ = Read_Settings(options_.ini_path, true, inst_->Settings);
        if (read_failure_ != Ini_Load_Failure::None && options_.unread_russian)
            inst_->Settings.Russian = *options_.unread_russian;
        // The file's Demo flag can turn the virtual instrument on, but never off when the options
        // already ask for it.
        demo = demo || Read_System_Flag(options_.ini_path, "Demo");
    }
    // A replay stream wins over demo, and demo wins over the bridge.
    kind_ = !options_.replay_stream.empty() ? Link_Kind::Replay : demo ? Link_Kind::Virtual : Link_Kind::Bridge;
    link_ = Make_Link();
    // A first start on the virtual instrument (no settings file read, so
    // no zero calibration stored) takes the instrument's own zero points
    // and input offset, as a zero calibration of it would: 0 V reads 0 V.
    const bool file_read = !options_.ini_path.empty() && read_failure_ == Ini_Load_Failure::None;
    // The cast matches only when link_ is the Virtual_Instrument itself. When a location filter or
    // a stream recording wraps it, the cast fails and the stored settings stay.
    if (!file_read)
        if (const auto* vi = dynamic_cast<const Virtual_Instrument*>(link_.get())) {
            const Device_Calibration& c = vi->Calibration();
            inst_->Settings.Z_P1 = c.z_p1;
            inst_->Settings.Z_P2 = c.z_p2;
            inst_->Settings.Offset = c.input_offset;
        }

    image_ = Find_FPGA_Image(options_.fpga_image, options_.exe_dir, options_.firmware_dir);
    // The stand-in only serves the virtual instrument: a real FPGA given
    // the stand-in answers nothing useful. A replay is sent whatever the
    // recording was sent, or it tells where the two part.
    std::vector<uint8_t> bytes;
    // The bytes stay empty only for the bridge with the built-in image; Report_Image_Once later
    // tells the user so.
    if (kind_ != Link_Kind::Bridge || !image_.Builtin()) bytes = image_.bytes;

    Device_Session::Hooks device_hooks = hooks_;
    device_ = std::make_unique<Device_Session>(*inst_, *link_, prompts_, std::move(bytes), options_.program_name,
                                               std::move(device_hooks), options_.thread_sleep);
    // The callback runs on the acquisition thread after each pass; it feeds Wait_Passes and
    // Wait_Until.
    device_->Thread().On_Pass_Done([this] { Pass_Done(); });
}

std::unique_ptr<UsbLink> Session::Make_Link() {
    std::unique_ptr<UsbLink> link;
    if (kind_ == Link_Kind::Replay) {
        // When the file cannot be opened, no reader is made and the Replay_Link gets a null
        // reader; stream_failure_ holds why.
        std::unique_ptr<Stream_Source> source = Open_Stream_File(options_.replay_stream, stream_failure_);
        std::unique_ptr<Stream_Reader> reader;
        if (source) reader = std::make_unique<Stream_Reader>(std::move(source), options_.replay_stream);
        Replay_Link::Options ro;
        ro.paced = options_.replay_paced;
        auto replay = std::make_unique<Replay_Link>(std::move(reader), ro);
        // Damage at the very start is as bad as a file that cannot be opened.
        if (!stream_failure_ && replay->Problem().kind == Replay_Problem::Kind::Stream)
            stream_failure_ = replay->Problem().stream;
        replay_ = replay.get();
        link = std::move(replay);
    } else {
        // A factory that returns null falls back to the default link of the same kind.
        link = options_.link_factory ? options_.link_factory(kind_) : Make_Default_Link(kind_);
        if (!link) link = Make_Default_Link(kind_);
    }
    // The filter wraps whatever link was made, a replay included.
    if (options_.device_location)
        link = std::make_unique<Location_Filter_Link>(std::move(link), *options_.device_location);
    // No recording is attempted once a stream failure exists, so a replay that failed to open is
    // never also recorded. When it succeeds, recording_ is the outermost layer and becomes link_.
    if (!options_.record_stream.empty() && !stream_failure_) {
        std::unique_ptr<Stream_Writer> out =
            Stream_Writer::Create(options_.record_stream, options_.record_stream_replace, stream_failure_);
        if (out) {
            auto recording = std::make_unique<Stream_Recording_Link>(std::move(link), std::move(out));
            recording_ = recording.get();
            link = std::move(recording);
        }
    }
    return link;
}

Session::~Session() { Shutdown(); }

std::string Session::Stream_Problem(bool ru) const {
    // The order of precedence: the opening failure, then the replay's problem, then the
    // recording's error.
    if (stream_failure_) return Stream_Error_Text(stream_failure_, ru);
    if (replay_) {
        if (const Replay_Problem p = replay_->Problem()) return Replay_Problem_Text(p, ru);
    }
    if (recording_) {
        if (const Stream_Error e = recording_->Error()) return Stream_Error_Text(e, ru);
    }
    return {};
}

void Session::Report_Stream_Once() {
    // The flag is set only once there is text to show, so each call looks again until a problem
    // appears.
    if (stream_reported_) return;
    const bool ru = inst_->Settings.Russian;
    const std::string text = Stream_Problem(ru);
    if (text.empty()) return;
    stream_reported_ = true;
    prompts_.Message_Box(stream_text::Title(ru), text, Prompt_Icon::Warning, Prompt_Buttons::Ok);
}

void Session::Timer1Timer() {
    device_->Timer1Timer();
    Report_Stream_Once();
}

void Session::Start_Thread() {
    {
        std::lock_guard lock(pass_m_);
        thread_running_ = true;
    }
    device_->Start_Thread();
}

void Session::Shutdown() {
    // The device stops first, so no call reaches the link while the recording is finished.
    // Clearing thread_running_ and notifying then releases every waiter.
    device_->Shutdown();
    // The link is closed: the recording is complete.
    if (recording_) recording_->Finish();
    {
        std::lock_guard lock(pass_m_);
        thread_running_ = false;
    }
    pass_cv_.notify_all();
}

void Session::First_Activation() {
    Report_Stream_Once();
    device_->First_Activation();
    // The image is reported only once the link status is Ft_Ok.
    if (inst_->State.Link_Status.load() == Ft_Ok) Report_Image_Once();
}

bool Session::Check_Link_On_Press() {
    const bool ok = device_->Check_Link_On_Press();
    if (ok) Report_Image_Once();
    return ok;
}

void Session::Report_Image_Once() {
    if (image_reported_) return;
    // A bridge left with the built-in image is reported as missing; otherwise a message appears
    // only when the image has an error.
    const bool missing = kind_ == Link_Kind::Bridge && image_.Builtin();
    if (!missing && !image_.error) return;
    image_reported_ = true;
    const bool ru = inst_->Settings.Russian;
    std::string text = missing ? Txt_FPGA_Image_Missing(ru) : Txt_FPGA_Image_Unusable(ru);
    for (const FPGA_Image_Attempt& a : image_.tried) text += Attempt_Line(a, ru);
    prompts_.Message_Box(Txt_FPGA_Image_Title(ru), text, Prompt_Icon::Warning, Prompt_Buttons::Ok);
}

File_Error Session::Write_Settings() const {
    if (options_.ini_path.empty()) return {};
    const Acq_State& st = inst_->State;
    // Under the data lock only the valid status fields are copied; the two versions are read from
    // atomics afterwards.
    System_Info info = With_Frame([](const Frame_Data&, const Status_Values& status) {
        System_Info i;
        if (status.Serial_Valid) i.serial = status.Serial_Bytes;
        if (status.TDC_Valid) {
            i.tdc_rise = status.TDC_Rise_Read;
            i.tdc_fall = status.TDC_Fall_Read;
        }
        if (status.Vcc_Present) i.vcc_10mV = status.Vcc_10mV;
        return i;
    });
    info.firmware_version = st.Firmware_Version.load();
    info.fpga_version = st.FPGA_Version.load();
    return tovan::Write_Settings(options_.ini_path, true, inst_->Settings, info);
}

void Session::Pass_Done() {
    {
        std::lock_guard lock(pass_m_);
        ++passes_;
    }
    pass_cv_.notify_all();
    // wake is called only while a hook-based wait runs, so its loop checks its condition again.
    if (waiters_.load() > 0 && hooks_.wake) hooks_.wake();
}

void Session::Wait_Passes(uint64_t n) {
    uint64_t target = 0;
    {
        std::lock_guard lock(pass_m_);
        if (!thread_running_) return;
        // For example, passes_ 5 and n 2 give target 7: the call returns after two more passes, or
        // as soon as the thread stops.
        target = passes_ + n;
    }
    const auto done = [&] {
        std::lock_guard lock(pass_m_);
        return passes_ >= target || !thread_running_;
    };
    // The waiter count lets Pass_Done call wake while the hook serves the redraw hand-off.
    if (hooks_.wait_until) {
        waiters_.fetch_add(1);
        hooks_.wait_until(done);
        waiters_.fetch_sub(1);
    } else {
        std::unique_lock lock(pass_m_);
        pass_cv_.wait(lock, [&] { return passes_ >= target || !thread_running_; });
    }
}

void Session::Wait_Until(const std::function<bool()>& done, bool user_input) {
    // With user_input but no input hook, wait_until is used instead.
    const auto& hook = user_input && hooks_.wait_until_input ? hooks_.wait_until_input : hooks_.wait_until;
    waiters_.fetch_add(1);
    if (hook) {
        hook([&] {
            if (done()) return true;
            std::lock_guard lock(pass_m_);
            return !thread_running_;
        });
    } else {
        // Without a hook, done() is evaluated while holding pass_m_, after each pass or shutdown
        // notification.
        std::unique_lock lock(pass_m_);
        pass_cv_.wait(lock, [&] { return !thread_running_ || done(); });
    }
    waiters_.fetch_sub(1);
}

void Session::Stop_And_Wait() {
    Scope_Settings& s = inst_->Settings;
    const bool was_pressed = s.Run || s.Sngl;
    s.Run = false;
    s.Sngl = false;
    inst_->State.Set_Run_Flags(false, false);
    // Setting the event wakes the thread so that it sees the cleared flags.
    inst_->State.Rx_Event.Set();
    // Controls are redrawn only when RUN or SINGLE was actually down.
    if (was_pressed && hooks_.controls_changed) hooks_.controls_changed();
    // The pass under way may have seen the run flags still set; the one
    // after it starts with them clear.
    Wait_Passes(2);
}

}  // namespace tovan
