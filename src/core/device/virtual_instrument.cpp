/*
 * Simulates an instrument behind a USB serial bridge. Host link calls lock the shared state, check
 * the handle, and then either queue a host event for the device's own thread or, with the manual
 * clock, run the device on the calling thread up to the current time. Bytes the device produces
 * wait in out_ and drain into rx_ at one byte per ns_per_byte_, up to Rx_Capacity, and Read pops
 * them from rx_. Opening, closing, cycling, unplugging and replugging each bump link_epoch_, so
 * device work can tell that the link changed under it. Every path that takes both locks takes
 * dev_m_ before link_m_.
 */
#include "device/virtual_instrument.h"

// The bridge side of the virtual instrument: clocks, byte queues, the
// UsbLink calls, faults on request, and the device's own thread (or, with
// the manual clock, the calling thread) that takes in what the host sent
// and advances the device in time. The command intake is in
// virtual_instrument_commands.cpp, the trigger planning in
// virtual_instrument_trigger.cpp, the frames in
// virtual_instrument_frames.cpp.
#include <algorithm>
#include <cstring>

#include "common/thread_name.h"
#include "device/virtual_instrument_time.h"

namespace tovan {

using vi_time::Never;
using vi_time::Ticks_To_Ns;

namespace {

// The locks of a host call: with the manual clock the call runs the device
// itself and takes the device's lock first; with the steady clock it never
// waits for the device.
struct Host_Locks {
    std::unique_lock<std::mutex> dev;
    std::unique_lock<std::mutex> link;
    Host_Locks(std::mutex& dev_m, std::mutex& link_m, bool manual)
        : dev(dev_m, std::defer_lock), link(link_m, std::defer_lock) {
        // Taking dev_m_ before link_m_ keeps the same order as Device_Loop and the fault calls, so
        // the two locks cannot deadlock.
        if (manual) dev.lock();
        link.lock();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// clocks

int64_t Steady_Device_Clock::Now_Ns() const {
    // Time counts from epoch_, so the device timeline starts near zero and stays well inside
    // int64_t.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - epoch_)
        .count();
}

void Steady_Device_Clock::Wait_Until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                     int64_t deadline_ns) {
    const int64_t now = Now_Ns();
    if (deadline_ns <= now) return;
    // The cap keeps a far-off deadline from making an oversized duration. The wait may also end
    // early on a notify, so callers re-read the clock and loop.
    constexpr int64_t Max_Wait = 3'600'000'000'000;  // an hour; callers loop
    cv.wait_for(lock, std::chrono::nanoseconds(std::min(deadline_ns - now, Max_Wait)));
}

void Manual_Device_Clock::Wait_Until(std::unique_lock<std::mutex>&, std::condition_variable&,
                                     int64_t deadline_ns) {
    // The manual clock never blocks: it jumps time forward to the deadline instead.
    if (deadline_ns == Never) return;  // nothing will happen unless someone acts
    int64_t cur = now_.load();
    // Time only moves forward. With now_=5 and deadline 8 it becomes 8. If another thread has
    // already pushed it to 10, the failed exchange reloads cur=10 and the loop ends without going
    // back.
    while (cur < deadline_ns && !now_.compare_exchange_weak(cur, deadline_ns)) {
    }
}

void Manual_Device_Clock::Advance(std::chrono::nanoseconds d) {
    // Zero and negative durations are ignored, so Advance never moves time backwards.
    if (d.count() > 0) now_.fetch_add(d.count());
}

// ---------------------------------------------------------------------------
// byte queue

void Virtual_Instrument::Byte_Queue::Move_To(Byte_Queue& dst, size_t n) {
    // Unread bytes start at head, so a request larger than the queue moves only what is there.
    n = std::min(n, Size());
    dst.Push(buf.data() + head, n);
    head += n;
    // Once everything is consumed, the buffer is reset instead of keeping a large dead prefix.
    if (head == buf.size()) Clear();
}

void Virtual_Instrument::Byte_Queue::Pop(uint8_t* out, size_t n) {
    n = std::min(n, Size());
    std::memcpy(out, buf.data() + head, n);
    head += n;
    if (head == buf.size()) {
        Clear();
    } else if (head > 65536 && head > buf.size() / 2) {
        buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

// ---------------------------------------------------------------------------
// construction

Virtual_Instrument::Virtual_Instrument(std::shared_ptr<Device_Clock> clock, uint64_t seed,
                                       const Device_Calibration& cal)
    : clock_(std::move(clock)), manual_(clock_->Is_Manual()), seed_(seed), cal_(cal) {
    regs1_.fill(0);
    // Bank 1 starts with the stored TDC calibration values and a serial field filled with 0xFF,
    // and the rest zero.
    regs1_[Reg1_TDC_Rise] = static_cast<uint8_t>(cal_.tdc_rise_stored);
    regs1_[Reg1_TDC_Fall] = static_cast<uint8_t>(cal_.tdc_fall_stored);
    for (int i = 0; i < Serial_Size; ++i) regs1_[static_cast<size_t>(Reg1_Serial + i)] = 0xFF;
    // Reserving the record and data buffers up front keeps later frames from reallocating.
    values_.reserve(Max_Record_Points);
    levels_.reserve(Max_Record_Points);
    data_.reserve(Max_Data_Bytes);
    const int64_t now = clock_->Now_Ns();
    // No handle is open yet, so Start_Power defers the startup announcement until the first open.
    Start_Power(now);
    listed_from_ns_ = now;
    link_changed_ns_ = now;
    // Only the steady clock gets a device thread; with the manual clock, host and test calls drive
    // the device themselves.
    if (!manual_) device_thread_ = std::thread([this] { Device_Loop(); });
}

Virtual_Instrument::~Virtual_Instrument() {
    {
        std::lock_guard lock(link_m_);
        // stop_ is set under link_m_ because Device_Loop reads it and waits with that lock held,
        // so the notify below cannot be missed.
        stop_ = true;
    }
    dev_cv_.notify_all();
    link_cv_.notify_all();
    if (device_thread_.joinable()) device_thread_.join();
}

std::unique_ptr<Virtual_Instrument> Make_Virtual_Instrument() {
    return std::make_unique<Virtual_Instrument>(std::make_shared<Steady_Device_Clock>(), 0x70564E31u);
}

// Both locks held.
void Virtual_Instrument::Start_Power(int64_t now_ns) {
    // Power-up clears bank 0 and all command and acquisition state but leaves bank 1, so the
    // calibration and serial survive.
    regs0_.fill(0);
    fpga_loaded_ = configured_ = fpga_lost_ = false;
    cmd_ = Cmd_State::Idle;
    half_ = false;
    cfg_.clear();
    corrupt_left_ = 0;
    out_.Clear();
    last_frame_.clear();
    acq_ = Acquisition{};
    // The controller announces itself once a host has the port open.
    if (handle_ != 0) {
        // With the port already open, the startup marker goes out Announce_Ns from now; otherwise
        // Take_In schedules it when the Opened event arrives.
        announce_at_ns_ = now_ns + Announce_Ns;
        announce_on_open_ = false;
    } else {
        announce_on_open_ = true;
    }
}

// Both locks held.
void Virtual_Instrument::Power_Off() {
    regs0_.fill(0);
    fpga_loaded_ = configured_ = fpga_lost_ = false;
    cmd_ = Cmd_State::Idle;
    out_.Clear();
    rx_.Clear();
    // -1 means no announcement is pending; Advance_To only acts on values of zero or more.
    announce_at_ns_ = -1;
}

// ---------------------------------------------------------------------------
// link side

Ft_Status Virtual_Instrument::Check(Dev_Handle h) const {
    // Handle 0 is never valid. A stale handle gives an invalid-handle error, while the right
    // handle on an unplugged device gives an I/O error.
    if (h == 0 || h != handle_) return Ft_Invalid_Handle;
    if (!plugged_) return Ft_Io_Error;
    return Ft_Ok;
}

// link_ns_ is the time up to which the link has been used. The bytes moved are the elapsed time
// divided by ns_per_byte_. For example, with link_ns_=1000, now=1450 and 100 ns per byte, 4 bytes
// move and link_ns_ becomes 1400, so the 50 ns remainder carries over.
bool Virtual_Instrument::Move_Out(int64_t now) {
    if (out_.Empty()) return false;
    if (rx_.Size() >= Rx_Capacity) {
        // While rx_ is full, link_ns_ is dragged up to now, so stalled time is not later credited
        // as a burst of bytes.
        link_ns_ = std::max(link_ns_, now);  // the link stalls
        return false;
    }
    if (link_ns_ > now) return false;
    int64_t n = (now - link_ns_) / ns_per_byte_;
    n = std::min<int64_t>(n, static_cast<int64_t>(out_.Size()));
    n = std::min<int64_t>(n, static_cast<int64_t>(Rx_Capacity - rx_.Size()));
    if (n <= 0) return false;
    out_.Move_To(rx_, static_cast<size_t>(n));
    link_ns_ += n * ns_per_byte_;
    return true;
}

void Virtual_Instrument::Deliver(int64_t now) {
    if (!plugged_ || handle_ == 0) return;
    bool moved = false;
    while (Move_Out(now)) moved = true;
    // When idle and not streaming, the link time is pulled up to now so idle time is not banked
    // for a later burst.
    if (out_.Empty() && link_ns_ < now && !streaming_) link_ns_ = now;
    // The host event is set only when bytes actually reached rx_.
    if (moved && event_) event_->Set();
}

void Virtual_Instrument::Catch_Up(int64_t now, Link_Lock& link) {
    if (manual_) {
        // The manual clock runs the device here; with the steady clock only bytes already produced
        // are moved, and the device thread does the rest.
        Run_Until_Done(now, link);
    } else {
        Deliver(now);
    }
}

void Virtual_Instrument::Post(Link_Lock& link, Host_Event ev) {
    if (!manual_) {
        inbox_.push_back(std::move(ev));
        dev_cv_.notify_one();
        return;
    }
    // The caller holds dev_m_: the device takes it in now, a write after
    // the device has caught up with the clock, as the bytes arrive.
    if (ev.kind == Host_Event::Kind::Write) {
        // The timestamp is taken before the event is moved into the inbox.
        const int64_t at = ev.at_ns;
        inbox_.push_back(std::move(ev));
        Run_Until_Done(at, link);
    } else {
        Take_In(ev, link);
    }
}

// ---------------------------------------------------------------------------
// link calls

Ft_Status Virtual_Instrument::List_Count(uint32_t* count) {
    if (!count) return Ft_Invalid_Parameter;
    std::lock_guard lock(link_m_);
    *count = (plugged_ && clock_->Now_Ns() >= listed_from_ns_) ? 1 : 0;
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::List_Location(uint32_t index, uint32_t* location) {
    if (!location) return Ft_Invalid_Parameter;
    std::lock_guard lock(link_m_);
    if (index != 0 || !plugged_ || clock_->Now_Ns() < listed_from_ns_) return Ft_Device_Not_Found;
    *location = Location_Id;
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::List_Description(uint32_t index, std::string* description) {
    if (!description) return Ft_Invalid_Parameter;
    std::lock_guard lock(link_m_);
    if (index != 0 || !plugged_ || clock_->Now_Ns() < listed_from_ns_) return Ft_Device_Not_Found;
    *description = Description;
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Open_By_Location(uint32_t location, Dev_Handle* handle) {
    if (!handle) return Ft_Invalid_Parameter;
    {
        Host_Locks l(dev_m_, link_m_, manual_);
        const int64_t now = clock_->Now_Ns();
        if (!plugged_ || location != Location_Id || now < listed_from_ns_) return Ft_Device_Not_Found;
        // A second open is refused while a handle is outstanding.
        if (handle_ != 0) return Ft_Device_Not_Opened;  // already open
        handle_ = next_handle_++;
        // The counter skips 0 on wrap, because 0 means no handle.
        if (next_handle_ == 0) next_handle_ = 1;
        *handle = handle_;
        ++link_epoch_;
        link_changed_ns_ = now;
        // Each open starts with a 500 ms read time-out and no event, as a fresh driver handle
        // would.
        read_timeout_ms_ = 500;
        event_ = nullptr;
        rx_.Clear();
        out_.Clear();
        link_ns_ = now;
        // The device learns of the open through an event, so it can restart acquisition and
        // schedule its announcement.
        Post(l.link, Host_Event{Host_Event::Kind::Opened, now, {}});
    }
    link_cv_.notify_all();
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Close(Dev_Handle h) {
    Ft_Status rc;
    {
        // Close takes only link_m_ and does not run the device; the device sees handle_ 0 on its
        // next step.
        std::lock_guard lock(link_m_);
        if (h == 0 || h != handle_) return Ft_Invalid_Handle;
        // The driver releases the handle even when the device has gone.
        rc = plugged_ ? Ft_Ok : Ft_Io_Error;
        handle_ = 0;
        ++link_epoch_;
        link_changed_ns_ = clock_->Now_Ns();
        event_ = nullptr;
        rx_.Clear();
        out_.Clear();
    }
    dev_cv_.notify_one();
    link_cv_.notify_all();
    return rc;
}

Ft_Status Virtual_Instrument::Reset_Device(Dev_Handle h) {
    Host_Locks l(dev_m_, link_m_, manual_);
    if (const Ft_Status rc = Check(h)) return rc;
    // Catching up first means bytes already due before the reset are discarded too.
    Catch_Up(clock_->Now_Ns(), l.link);
    const bool was_full = rx_.Size() >= Rx_Capacity;
    rx_.Clear();
    // A full rx_ had stalled the device, so it is woken to resume producing.
    if (was_full) dev_cv_.notify_one();
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Set_Divisor(Dev_Handle h, uint16_t) {
    std::lock_guard lock(link_m_);
    // The line settings are accepted and ignored; only the handle is checked.
    return Check(h);
}

Ft_Status Virtual_Instrument::Set_Data_Characteristics(Dev_Handle h, uint8_t, uint8_t, uint8_t) {
    std::lock_guard lock(link_m_);
    return Check(h);
}

Ft_Status Virtual_Instrument::Set_Flow_Control(Dev_Handle h, uint16_t, uint8_t, uint8_t) {
    std::lock_guard lock(link_m_);
    return Check(h);
}

Ft_Status Virtual_Instrument::Set_Timeouts(Dev_Handle h, uint32_t read_ms, uint32_t) {
    std::lock_guard lock(link_m_);
    if (const Ft_Status rc = Check(h)) return rc;
    read_timeout_ms_ = read_ms;
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Set_Latency_Timer(Dev_Handle h, uint8_t ms) {
    {
        std::lock_guard lock(link_m_);
        if (const Ft_Status rc = Check(h)) return rc;
        // A zero latency is rejected; the value is kept in nanoseconds for Device_Loop's wake
        // time.
        if (ms < 1) return Ft_Invalid_Parameter;
        latency_ns_ = int64_t{ms} * 1'000'000;
    }
    // The device thread is woken so its next wait uses the new latency.
    dev_cv_.notify_one();
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Set_Event_Notification(Dev_Handle h, uint32_t mask, Manual_Reset_Event* event) {
    {
        Host_Locks l(dev_m_, link_m_, manual_);
        if (const Ft_Status rc = Check(h)) return rc;
        // Only the Event_Rx_Char bit matters; any other mask removes the event.
        event_ = (mask & Event_Rx_Char) ? event : nullptr;
        Catch_Up(clock_->Now_Ns(), l.link);
        // Bytes already waiting set the event at once, because later sets happen only when bytes
        // move.
        if (event_ && !rx_.Empty()) event_->Set();
    }
    dev_cv_.notify_one();
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Purge(Dev_Handle h, uint32_t mask) {
    Host_Locks l(dev_m_, link_m_, manual_);
    if (const Ft_Status rc = Check(h)) return rc;
    Catch_Up(clock_->Now_Ns(), l.link);
    // Only the receive side is purged; a purge also wakes a device that had stalled on a full rx_.
    if (mask & Purge_Rx) {
        const bool was_full = rx_.Size() >= Rx_Capacity;
        rx_.Clear();
        if (was_full) dev_cv_.notify_one();
    }
    return Ft_Ok;  // writes reach the device at once: nothing to purge on the way out
}

Ft_Status Virtual_Instrument::Get_Queue_Status(Dev_Handle h, uint32_t* rx_bytes) {
    if (!rx_bytes) return Ft_Invalid_Parameter;
    Host_Locks l(dev_m_, link_m_, manual_);
    if (const Ft_Status rc = Check(h)) return rc;
    Catch_Up(clock_->Now_Ns(), l.link);
    *rx_bytes = static_cast<uint32_t>(rx_.Size());
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Get_Status(Dev_Handle h, uint32_t* rx_bytes, uint32_t* tx_bytes,
                                         uint32_t* event_status) {
    if (!rx_bytes || !tx_bytes || !event_status) return Ft_Invalid_Parameter;
    Host_Locks l(dev_m_, link_m_, manual_);
    if (const Ft_Status rc = Check(h)) return rc;
    Catch_Up(clock_->Now_Ns(), l.link);
    *rx_bytes = static_cast<uint32_t>(rx_.Size());
    *tx_bytes = 0;
    *event_status = rx_.Empty() ? 0u : static_cast<uint32_t>(Event_Rx_Char);
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Read(Dev_Handle h, uint8_t* buffer, uint32_t count, uint32_t* got) {
    if (!got) return Ft_Invalid_Parameter;
    *got = 0;
    if (count > 0 && !buffer) return Ft_Invalid_Parameter;
    Host_Locks l(dev_m_, link_m_, manual_);
    if (const Ft_Status rc = Check(h)) return rc;
    // A count of 0 breaks out of the loop on the first pass and returns no bytes.
    const int64_t deadline = clock_->Now_Ns() + int64_t{read_timeout_ms_} * 1'000'000;
    for (;;) {
        const int64_t now = clock_->Now_Ns();
        Catch_Up(now, l.link);
        if (rx_.Size() >= count || now >= deadline) break;
        // Sleep until the missing bytes can be there (or the time-out). With
        // the steady clock the device's thread wakes the reader when it puts
        // a frame on the link.
        int64_t wake = manual_ ? Next_Event_Ns(now, l.link) : deadline;
        if (!out_.Empty() && (manual_ ? Streaming() : rx_.Size() < Rx_Capacity)) {
            const size_t missing = count - rx_.Size();
            const size_t from_out = std::min(missing, out_.Size());
            // due is when the missing bytes still in out_ will have crossed the link at the
            // current rate.
            const int64_t due = link_ns_ + static_cast<int64_t>(from_out) * ns_per_byte_;
            wake = manual_ ? std::max(wake, due) : due;
        }
        // Wakes are at least 1 ms apart and never past the deadline. For example, with now at 10
        // ms, due at 10.2 ms and a 510 ms deadline, the wake is at 11 ms.
        wake = std::min(std::max(wake, now + 1'000'000), deadline);
        clock_->Wait_Until(l.link, link_cv_, wake);
        // The handle may have been closed, cycled or unplugged while the reader slept.
        if (const Ft_Status rc = Check(h)) return rc;
    }
    const bool was_full = rx_.Size() >= Rx_Capacity;
    const size_t n = std::min<size_t>(count, rx_.Size());
    rx_.Pop(buffer, n);
    *got = static_cast<uint32_t>(n);
    // Freeing room in a full rx_ lets a stalled device continue.
    if (was_full && n > 0) dev_cv_.notify_one();
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Write(Dev_Handle h, const uint8_t* buffer, uint32_t count, uint32_t* written) {
    if (!written) return Ft_Invalid_Parameter;
    *written = 0;
    if (count > 0 && !buffer) return Ft_Invalid_Parameter;
    {
        Host_Locks l(dev_m_, link_m_, manual_);
        if (const Ft_Status rc = Check(h)) return rc;
        // The bytes are copied and stamped with the current time, and the whole count is always
        // reported as written.
        Post(l.link, Host_Event{Host_Event::Kind::Write, clock_->Now_Ns(),
                                std::vector<uint8_t>(buffer, buffer + count)});
        *written = count;
    }
    link_cv_.notify_all();
    return Ft_Ok;
}

Ft_Status Virtual_Instrument::Cycle_Port(Dev_Handle h) {
    {
        Host_Locks l(dev_m_, link_m_, manual_);
        if (const Ft_Status rc = Check(h)) return rc;
        const int64_t now = clock_->Now_Ns();
        handle_ = 0;
        ++link_epoch_;
        link_changed_ns_ = now;
        event_ = nullptr;
        rx_.Clear();
        out_.Clear();
        // The port disappears from the listing for Re_Enum_Ns after a cycle.
        listed_from_ns_ = now + Re_Enum_Ns;
        // The controller restarts with the bridge; the FPGA keeps its image
        // and registers.
        Post(l.link, Host_Event{Host_Event::Kind::Port_Cycled, now, {}});
    }
    link_cv_.notify_all();
    return Ft_Ok;
}

// ---------------------------------------------------------------------------
// faults and time: the caller acts on the device itself and waits for it

void Virtual_Instrument::Unplug() {
    {
        std::lock_guard dev(dev_m_);
        std::lock_guard link(link_m_);
        plugged_ = false;
        ++link_epoch_;
        link_changed_ns_ = clock_->Now_Ns();
        Power_Off();
        // Writes still queued for the device are dropped along with the power.
        inbox_.clear();
    }
    dev_cv_.notify_one();
    link_cv_.notify_all();
}

void Virtual_Instrument::Replug() {
    {
        std::lock_guard dev(dev_m_);
        std::lock_guard link(link_m_);
        if (plugged_) return;
        const int64_t now = clock_->Now_Ns();
        plugged_ = true;
        // Replugging invalidates any handle, so the host must list and open again.
        handle_ = 0;  // the old handle belongs to the departed device
        ++link_epoch_;
        link_changed_ns_ = now;
        event_ = nullptr;
        listed_from_ns_ = now + Re_Enum_Ns;
        // With no handle open, Start_Power waits for the next open to announce.
        Start_Power(now);
    }
    dev_cv_.notify_one();
    link_cv_.notify_all();
}

void Virtual_Instrument::Power_Cycle() {
    {
        std::lock_guard dev(dev_m_);
        Link_Lock link(link_m_);
        if (!plugged_) return;
        const int64_t now = clock_->Now_Ns();
        // The device first runs to now, so output due before the cycle comes from the old state.
        Run_Until_Done(now, link);
        Start_Power(now);
        streaming_ = Streaming();
    }
    dev_cv_.notify_one();
}

void Virtual_Instrument::Corrupt_Check_Bytes(int count) {
    std::lock_guard dev(dev_m_);
    // Negative counts are clamped to zero.
    corrupt_left_ = std::max(0, count);
}

void Virtual_Instrument::Lose_FPGA_Config() {
    {
        std::lock_guard dev(dev_m_);
        Link_Lock link(link_m_);
        if (!plugged_ || !fpga_loaded_) return;
        const int64_t now = clock_->Now_Ns();
        // Output due before the loss is produced first; after it, the device sends the frozen
        // frame instead of live frames.
        Run_Until_Done(now, link);
        fpga_lost_ = true;
        configured_ = false;
        Build_Frozen_Frame();
        next_lost_ns_ = now;
        streaming_ = Streaming();
    }
    dev_cv_.notify_one();
}

void Virtual_Instrument::Set_Slow_Link(bool slow) {
    {
        Host_Locks l(dev_m_, link_m_, manual_);
        // Bytes already due are charged at the old rate before the rate changes.
        Catch_Up(clock_->Now_Ns(), l.link);
        ns_per_byte_ = slow ? Slow_Link_Ns_Per_Byte : Link_Ns_Per_Byte;
    }
    dev_cv_.notify_one();
}

void Virtual_Instrument::Advance(std::chrono::nanoseconds d) {
    auto* manual = dynamic_cast<Manual_Device_Clock*>(clock_.get());
    // With the steady clock this does nothing; only a manual clock can be moved.
    if (!manual) return;
    // The clock moves before the locks are taken, and the device is then run up to the new time.
    manual->Advance(d);
    std::lock_guard dev(dev_m_);
    Link_Lock link(link_m_);
    Run_Until_Done(clock_->Now_Ns(), link);
}

Sleep_Fn Virtual_Instrument::Virtual_Sleep() {
    // The returned function holds this, so it must not be called after the instrument is
    // destroyed.
    return [this](int ms) { Advance(std::chrono::milliseconds(ms)); };
}

bool Virtual_Instrument::FPGA_Loaded() const {
    std::lock_guard lock(dev_m_);
    return fpga_loaded_;
}

bool Virtual_Instrument::Configured() const {
    std::lock_guard lock(dev_m_);
    return configured_;
}

uint8_t Virtual_Instrument::Register(int bank, int reg) const {
    std::lock_guard lock(dev_m_);
    if (bank == 0 && reg >= 0 && reg < Bank0_Size) return regs0_[static_cast<size_t>(reg)];
    if (bank == 1 && reg >= 0 && reg < Bank1_Size) return regs1_[static_cast<size_t>(reg)];
    // An unknown bank or an out-of-range register reads as 0.
    return 0;
}

uint64_t Virtual_Instrument::Frames_Built() const {
    std::lock_guard lock(dev_m_);
    return frames_built_;
}

void Virtual_Instrument::Use_Search_Shortcuts(bool on) {
    std::lock_guard lock(dev_m_);
    shortcuts_ = on;
}

void Virtual_Instrument::Keep_Scroll_Record(bool on) {
    std::lock_guard lock(dev_m_);
    keep_scroll_ = on;
    // Turning recording on starts a fresh record.
    if (on) scroll_ = Scroll_Record{};
}

Virtual_Instrument::Scroll_Record Virtual_Instrument::Scroll_Samples() const {
    std::lock_guard lock(dev_m_);
    return scroll_;
}

// ---------------------------------------------------------------------------
// the device in time: dev_m_ held, and link_m_ on entry and return

void Virtual_Instrument::Run_Until_Done(int64_t now, Link_Lock& link) {
    // Bounded and Interrupted steps are repeated until a step finishes at now.
    while (Device_Step(now, link) != Step::Done) {
    }
}

Virtual_Instrument::Step Virtual_Instrument::Device_Step(int64_t now, Link_Lock& link) {
    while (!inbox_.empty()) {
        if (inbox_.front().kind == Host_Event::Kind::Write) {
            // The bytes find the device where the clock was when they came.
            const Step r = Advance_To(inbox_.front().at_ns, link);
            if (r != Step::Done) return r;
        }
        const Host_Event ev = std::move(inbox_.front());
        inbox_.pop_front();
        // Opened and Port_Cycled events take effect wherever the device already is.
        Take_In(ev, link);
    }
    const Step r = Advance_To(now, link);
    streaming_ = Streaming();
    return r;
}

void Virtual_Instrument::Take_In(const Host_Event& ev, Link_Lock& link) {
    switch (ev.kind) {
        case Host_Event::Kind::Write:
            // Each byte is fed with the write's timestamp, and the device then advances to that
            // time, so replies follow the write.
            for (uint8_t b : ev.bytes) Feed(b, ev.at_ns);
            Advance_To(ev.at_ns, link);
            link_cv_.notify_all();  // an acknowledgement may be on its way
            break;
        case Host_Event::Kind::Opened:
            // A new open makes the acquisition restart and decide its setup again.
            acq_.restart_pending = true;
            acq_.decided = false;
            if (announce_on_open_) {
                announce_on_open_ = false;
                announce_at_ns_ = ev.at_ns + Announce_Ns;
            }
            break;
        case Host_Event::Kind::Port_Cycled:
            cmd_ = Cmd_State::Idle;
            announce_on_open_ = true;
            // A cycle cancels a pending announcement and re-arms it for the next open.
            announce_at_ns_ = -1;
            break;
    }
    streaming_ = Streaming();
}

Virtual_Instrument::Step Virtual_Instrument::Advance_To(int64_t now, Link_Lock& link) {
    // An unplugged device does nothing.
    if (!plugged_) return Step::Done;
    if (handle_ == 0) {
        // Nobody listens: the output is lost and the device waits.
        link_ns_ = std::max(link_ns_, now);
        // Acquisition restarts once the host opens again, provided the device was configured.
        acq_.restart_pending = configured_;
        return Step::Done;
    }
    if (now < link_changed_ns_) return Step::Done;  // whatever came then was lost with the link
    if (announce_at_ns_ >= 0 && announce_at_ns_ <= now) {
        const uint8_t marker[2] = {Frame_Start, Frame_Type_Startup};
        // The marker does not leave the link before its announce time when nothing is queued ahead
        // of it.
        if (out_.Empty()) link_ns_ = std::max(link_ns_, announce_at_ns_);
        out_.Push(marker, 2);
        announce_at_ns_ = -1;
        link_cv_.notify_all();
    }
    // The epoch is captured so a link change during planning is noticed and the frame is not sent.
    const uint64_t epoch = link_epoch_;
    bool moved = false;
    auto finish = [&](Step r) {
        if (moved && event_) event_->Set();
        return r;
    };
    for (;;) {
        if (out_.Empty()) {
            // A new frame is planned only when out_ is empty, the device is streaming and the host
            // has room.
            if (!Streaming() || rx_.Size() >= Rx_Capacity) break;
            const Plan_Result plan = Plan(now, link);
            if (link_epoch_ != epoch) return finish(Step::Interrupted);
            // Bounded returns a share of work so that callers can let others in before continuing.
            if (plan == Plan_Result::Bounded) return finish(Step::Bounded);
            if (plan == Plan_Result::Waiting || acq_.ready_ns > now) break;
            // A frame's bytes start no earlier than the time its acquisition was ready.
            link_ns_ = std::max(link_ns_, acq_.ready_ns);
            if (fpga_lost_) {
                out_.Push(frozen_frame_.data(), frozen_frame_.size());
                // While the FPGA is lost, the frozen frame repeats every Lost_Repeat_Ns.
                next_lost_ns_ = acq_.ready_ns + Lost_Repeat_Ns;
            } else if (!Send_Frame(link)) {
                return finish(Step::Interrupted);
            }
            link_cv_.notify_all();
        }
        if (!Move_Out(now)) break;
        moved = true;
    }
    // An idle, non-streaming link does not bank elapsed time.
    if (out_.Empty() && link_ns_ < now && !Streaming()) link_ns_ = now;
    return finish(Step::Done);
}

int64_t Virtual_Instrument::Next_Event_Ns(int64_t now, Link_Lock& link, bool* more) {
    // Nothing happens without a plugged device and an open handle, so the wait is indefinite.
    if (!plugged_ || handle_ == 0) return Never;
    int64_t next = announce_at_ns_ >= 0 ? announce_at_ns_ : Never;
    if (!out_.Empty()) {
        if (rx_.Size() >= Rx_Capacity) return next;  // waits for a reader
        // The next byte crosses the link one byte time after link_ns_, but not before now.
        return std::min(next, std::max(link_ns_ + ns_per_byte_, now));
    }
    if (!Streaming() || rx_.Size() >= Rx_Capacity) return next;
    // Look a little ahead: the signal is known, so the search may run ahead
    // of the clock; nothing is sent before its time.
    constexpr int64_t Look_Ahead = 20'000'000;
    // Planning 20 ms ahead of now finds the next frame without sending anything early.
    const Plan_Result plan = Plan(now + Look_Ahead, link);
    if (plan == Plan_Result::Bounded) {
        if (more) *more = true;
        // Bounded work is still pending, so the caller should run again at once.
        return now;
    }
    if (plan == Plan_Result::Ready) return std::min(next, std::max(acq_.ready_ns, now));
    // In normal mode with a trigger set that cannot fire, there is nothing to poll for.
    if (!fpga_lost_ && !acq_.setup.roll && !acq_.setup.auto_mode && acq_.setup.trig_n != 0 &&
        !acq_.can_trigger)
        return next;  // waits for a trigger that cannot come
    // Otherwise the device checks again after the look-ahead window.
    return std::min(next, now + Look_Ahead);
}

void Virtual_Instrument::Device_Loop() {
    Name_This_Thread("tovan1-device");
    for (;;) {
        std::unique_lock dev(dev_m_);
        Link_Lock link(link_m_);
        if (stop_) return;
        const int64_t now = clock_->Now_Ns();
        const Step r = Device_Step(now, link);
        // A share of work was cut short; both locks are dropped and the thread yields before the
        // next share.
        if (r != Step::Done) {
            // Let the host's news in (or whoever waits for the device) before
            // the next share of work.
            link.unlock();
            dev.unlock();
            std::this_thread::yield();
            continue;
        }
        bool more = false;
        int64_t wake = Next_Event_Ns(now, link, &more);
        if (stop_) return;
        // Pending work or new host events are handled before the thread sleeps.
        if (more || !inbox_.empty()) continue;
        // Bytes reach the host at the pace of the bridge's latency timer.
        if (wake != Never) wake = std::max(wake, now + latency_ns_);
        // dev_m_ is released while waiting so getters and fault calls can take it; the wait itself
        // releases link_m_.
        dev.unlock();
        if (wake == Never) {
            dev_cv_.wait(link);
        } else {
            clock_->Wait_Until(link, dev_cv_, wake);
        }
    }
}

}  // namespace tovan
