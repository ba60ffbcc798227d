/*
 * Three link layers meet in the stream file. Location_Filter_Link narrows an inner link's listing
 * to one bridge. Stream_Recording_Link passes each call through and appends records for opens,
 * closes, purges, reads, writes, port cycles and changes in status-call failure, each stamped by
 * the writer. Replay_Link reads those records back through a single cursor: records that need no
 * host act become chunks of readable data, while records for a host act (open, close, write,
 * purge, port cycle) wait until the host makes the matching call. All Replay_Link state sits
 * behind one mutex, and every public call takes it before touching the cursor.
 */
#include "device/stream_links.h"

#include <algorithm>
#include <cstring>

#include "i18n/stream_texts.h"

namespace tovan {

// Only differences of these values are used (against a start or anchor time), so the steady
// clock's epoch does not matter.
uint64_t Stream_Steady_Ns() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// --- Location_Filter_Link --------------------------------------------------

Ft_Status Location_Filter_Link::List_Count(uint32_t* count) {
    if (count == nullptr) return Ft_Invalid_Parameter;
    *count = 0;
    // The inner call runs outside the lock; only the remembered index is guarded.
    uint32_t n = 0;
    const Ft_Status rc = Inner().List_Count(&n);
    std::lock_guard lock(m_);
    // Cleared before the status check, so a failed listing also leaves index 0 unanswered until
    // the next successful List_Count.
    index_.reset();
    if (rc != Ft_Ok) return rc;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t loc = 0;
        // The first inner index at our location wins. Example: inner locations 5, 9, 12 with
        // location_ 9 give index_ = 1 and count 1, and later List_Location(0) asks the inner link
        // for index 1.
        if (Inner().List_Location(i, &loc) == Ft_Ok && loc == location_) {
            index_ = i;
            *count = 1;
            break;
        }
    }
    return Ft_Ok;
}

Ft_Status Location_Filter_Link::List_Location(uint32_t index, uint32_t* location) {
    std::optional<uint32_t> at;
    {
        std::lock_guard lock(m_);
        at = index_;
    }
    // The filtered list has at most one entry, at index 0; without a preceding List_Count that
    // found the bridge there is nothing to map.
    if (index != 0 || !at) return Ft_Device_Not_Found;
    return Inner().List_Location(*at, location);
}

Ft_Status Location_Filter_Link::List_Description(uint32_t index, std::string* description) {
    std::optional<uint32_t> at;
    {
        std::lock_guard lock(m_);
        at = index_;
    }
    if (index != 0 || !at) return Ft_Device_Not_Found;
    return Inner().List_Description(*at, description);
}

Ft_Status Location_Filter_Link::Open_By_Location(uint32_t location, Dev_Handle* handle) {
    // Refused without asking the inner link, even if some other bridge sits at that location.
    if (location != location_) {
        if (handle) *handle = 0;
        return Ft_Device_Not_Found;
    }
    return Inner().Open_By_Location(location, handle);
}

// --- Stream_Recording_Link ----------------------------------------------------------

// A call on a handle that is not open (another thread of the host before
// the open, or after a close) reaches no device, and its order among the
// other calls is the threads' chance: it is not written, and the replay,
// which knows its own handle, refuses such calls the same way.

Stream_Recording_Link::Stream_Recording_Link(std::unique_ptr<UsbLink> inner, std::unique_ptr<Stream_Writer> out,
                               Stream_Clock clock)
    : Link_Wrapper(std::move(inner)), out_(std::move(out)), clock_(std::move(clock)) {
    // Taken once, so record times count from the link's creation.
    start_ns_ = clock_ ? clock_() : Stream_Steady_Ns();
}

Stream_Recording_Link::~Stream_Recording_Link() { Finish(); }

uint64_t Stream_Recording_Link::Now() const {
    const uint64_t t = clock_ ? clock_() : Stream_Steady_Ns();
    // Clamped to 0 in case a supplied clock returns less than the start.
    return t > start_ns_ ? t - start_ns_ : 0;
}

void Stream_Recording_Link::Finish() {
    out_->Finish([this] { return Now(); });
}

void Stream_Recording_Link::Put(Stream_Record_Type type, uint32_t a, uint32_t b, const uint8_t* bytes, size_t n) {
    Stream_Record r;
    r.type = type;
    r.a = a;
    r.b = b;
    if (bytes && n > 0) r.bytes.assign(bytes, bytes + n);
    // The time is taken where the record is written, so that the times of
    // the file never go backwards whatever threads call.
    out_->Append(std::move(r), [this] { return Now(); });
}

Ft_Status Stream_Recording_Link::List_Location(uint32_t index, uint32_t* location) {
    const Ft_Status rc = Inner().List_Location(index, location);
    // Indexes of 64 and above are passed through but not remembered, which caps the table's size.
    if (rc == Ft_Ok && location && index < 64) {
        std::lock_guard lock(m_);
        // Both vectors grow together, so located_[i] always exists wherever listed_[i] does.
        if (listed_.size() <= index) {
            listed_.resize(index + 1);
            located_.resize(index + 1);
        }
        listed_[index].first = *location;
        // Marks that a real location was listed; a slot filled only by a description keeps
        // located_ false and can never match an open.
        located_[index] = true;
    }
    return rc;
}

Ft_Status Stream_Recording_Link::List_Description(uint32_t index, std::string* description) {
    const Ft_Status rc = Inner().List_Description(index, description);
    if (rc == Ft_Ok && description && index < 64) {
        std::lock_guard lock(m_);
        if (listed_.size() <= index) {
            listed_.resize(index + 1);
            located_.resize(index + 1);
        }
        // Stored already trimmed to the length a Device record can carry.
        listed_[index].second = description->substr(0, Stream_Max_Description);
    }
    return rc;
}

Ft_Status Stream_Recording_Link::Open_By_Location(uint32_t location, Dev_Handle* handle) {
    const Ft_Status rc = Inner().Open_By_Location(location, handle);
    std::string description;
    {
        std::lock_guard lock(m_);
        for (size_t i = 0; i < listed_.size(); ++i)
            if (located_[i] && listed_[i].first == location) description = listed_[i].second;
        // Every open clears the remembered failure, so a failure that repeats after a reopen is
        // written again.
        last_failure_ = Ft_Ok;
    }
    // The Device record goes ahead of the Open record, even for a refused open, so a replay learns
    // the device from the records before the first open.
    Put(Stream_Record_Type::Device, location, 0, reinterpret_cast<const uint8_t*>(description.data()),
        description.size());
    // The open's status is carried in the record's second field; the replay reads it from there.
    Put(Stream_Record_Type::Open, location, rc);
    return rc;
}

Ft_Status Stream_Recording_Link::Close(Dev_Handle h) {
    const Ft_Status rc = Inner().Close(h);
    if (rc == Ft_Invalid_Handle) return rc;
    // Close, Purge, Read, Write and Cycle_Port skip the record only for an invalid handle; any
    // other status, failures included, is recorded.
    Put(Stream_Record_Type::Close, 0, rc);
    return rc;
}

Ft_Status Stream_Recording_Link::Purge(Dev_Handle h, uint32_t mask) {
    const Ft_Status rc = Inner().Purge(h, mask);
    if (rc == Ft_Invalid_Handle) return rc;
    Put(Stream_Record_Type::Purge, mask, rc);
    return rc;
}

void Stream_Recording_Link::Status_Seen(Ft_Status rc) {
    // A failing status call is polled again and again: only the change is
    // written.
    {
        std::lock_guard lock(m_);
        // A success after a failure resets the memory without writing anything, so the next
        // failure is written again.
        if (rc == last_failure_ || rc == Ft_Invalid_Handle) return;
        last_failure_ = rc;
    }
    if (rc != Ft_Ok) Put(Stream_Record_Type::Failure, rc, 0);
}

Ft_Status Stream_Recording_Link::Get_Queue_Status(Dev_Handle h, uint32_t* rx) {
    const Ft_Status rc = Inner().Get_Queue_Status(h, rx);
    Status_Seen(rc);
    return rc;
}

Ft_Status Stream_Recording_Link::Get_Status(Dev_Handle h, uint32_t* rx, uint32_t* tx, uint32_t* ev) {
    const Ft_Status rc = Inner().Get_Status(h, rx, tx, ev);
    Status_Seen(rc);
    return rc;
}

Ft_Status Stream_Recording_Link::Read(Dev_Handle h, uint8_t* buffer, uint32_t count, uint32_t* got) {
    const Ft_Status rc = Inner().Read(h, buffer, count, got);
    if (rc == Ft_Invalid_Handle) return rc;
    // Clamped to count so a status claiming more bytes than were asked cannot read past the
    // buffer.
    const uint32_t n = got ? std::min(*got, count) : 0;
    // A read that got nothing and failed nothing changes nothing.
    if (n > 0 || rc != Ft_Ok) Put(Stream_Record_Type::Read, rc, count, buffer, n);
    return rc;
}

Ft_Status Stream_Recording_Link::Write(Dev_Handle h, const uint8_t* buffer, uint32_t count, uint32_t* written) {
    const Ft_Status rc = Inner().Write(h, buffer, count, written);
    if (rc == Ft_Invalid_Handle) return rc;
    // At most Stream_Max_Bytes of the written data are recorded; the written count is clamped to
    // that stored length too.
    const uint32_t n = std::min(count, Stream_Max_Bytes);
    Put(Stream_Record_Type::Write, rc, written ? std::min(*written, n) : 0, buffer, n);
    return rc;
}

Ft_Status Stream_Recording_Link::Cycle_Port(Dev_Handle h) {
    const Ft_Status rc = Inner().Cycle_Port(h);
    if (rc == Ft_Invalid_Handle) return rc;
    Put(Stream_Record_Type::Port_Cycle, 0, rc);
    return rc;
}

// --- Replay_Link ---------------------------------------------------------------

std::string Replay_Problem_Text(const Replay_Problem& p, bool ru) {
    using namespace stream_text;
    // Diverged names the host's write number and the first differing byte; Beyond_End names only
    // the write number.
    switch (p.kind) {
    case Replay_Problem::Kind::None: return {};
    case Replay_Problem::Kind::Diverged:
        return Diverged(ru) + std::to_string(p.write_no) + Diverge_Byte(ru) + std::to_string(p.byte);
    case Replay_Problem::Kind::Beyond_End: return Beyond_End(ru) + std::to_string(p.write_no);
    case Replay_Problem::Kind::Stream: return Replay_Stopped(ru) + Stream_Error_Text(p.stream, ru);
    }
    return {};
}

namespace {

// These are the records the host must cause: the replay never plays past one until the matching
// call arrives.
bool Is_Act(Stream_Record_Type t) {
    switch (t) {
    case Stream_Record_Type::Open:
    case Stream_Record_Type::Close:
    case Stream_Record_Type::Write:
    case Stream_Record_Type::Purge:
    case Stream_Record_Type::Port_Cycle: return true;
    default: return false;
    }
}

}  // namespace

Replay_Link::Replay_Link(std::unique_ptr<Stream_Reader> reader, Options options)
    : reader_(std::move(reader)), options_(std::move(options)) {
    // The device is learnt from the first records (before the first open,
    // where the recording names it); they are kept for the replay.
    constexpr size_t Look = 64;
    // Reading stops at 64 records, at the first Open or at End, whichever comes first; records
    // after the first open are left to Peek.
    Stream_Record r;
    while (ahead_.size() < Look && reader_ && reader_->Next(r)) {
        const Stream_Record_Type t = r.type;
        // Only the first Device record names the replayed device; later ones are kept in ahead_
        // but change nothing.
        if (t == Stream_Record_Type::Device && !has_device_) {
            has_device_ = true;
            location_ = r.a;
            description_.assign(r.bytes.begin(), r.bytes.end());
        }
        // Every record read here, Device ones included, goes to ahead_ so that the replay still
        // plays it in order.
        ahead_.push_back(std::move(r));
        if (t == Stream_Record_Type::Open || t == Stream_Record_Type::End) break;
    }
    if (reader_ && reader_->Error()) {
        problem_.kind = Replay_Problem::Kind::Stream;
        problem_.stream = reader_->Error();
    }
    // Until the first write or open re-anchors, paced chunks count from construction.
    anchor_now_ = Now();
}

uint64_t Replay_Link::Now() const { return options_.clock ? options_.clock() : Stream_Steady_Ns(); }

bool Replay_Link::Peek() {
    // Order of sources: the record at the cursor, then the records read ahead, then the reader
    // itself.
    if (next_) return true;
    if (!ahead_.empty()) {
        next_ = std::move(ahead_.front());
        ahead_.pop_front();
        return true;
    }
    // After a stream error the reader is not asked again, so the problem stays as first found.
    if (at_end_ || problem_.kind == Replay_Problem::Kind::Stream) return false;
    Stream_Record r;
    if (reader_ && reader_->Next(r)) {
        next_ = std::move(r);
        return true;
    }
    at_end_ = true;
    if (reader_ && reader_->Error()) {
        problem_.kind = Replay_Problem::Kind::Stream;
        problem_.stream = reader_->Error();
    }
    return false;
}

void Replay_Link::Anchor(uint64_t recorded_ns) {
    anchor_now_ = Now();
    anchor_rec_ = recorded_ns;
}

bool Replay_Link::Due(const Chunk& c) const {
    if (!options_.paced) return true;
    // Example: a write recorded at 1,000,000 ns anchors the replay; a chunk recorded at 1,300,000
    // ns becomes due 300,000 ns after that write was replayed. Chunks recorded before the anchor
    // are due at once.
    const uint64_t after = c.time_ns > anchor_rec_ ? c.time_ns - anchor_rec_ : 0;
    return Now() >= anchor_now_ + after;
}

void Replay_Link::Advance() {
    // Stops as soon as one chunk is ready, so the held-bytes limit is never passed here;
    // Skip_To_Act is the path that can gather many chunks.
    while (ready_.empty() && Peek()) {
        Stream_Record& r = *next_;
        // The host act stays at the cursor, unpopped, for the call that matches it.
        if (Is_Act(r.type)) return;
        switch (r.type) {
        case Stream_Record_Type::Read:
            // Empty successful reads carry nothing for the host and are dropped, just as the
            // recorder skips writing most of them.
            if (!r.bytes.empty() || r.a != Ft_Ok) {
                Chunk c;
                c.bytes = std::move(r.bytes);
                c.time_ns = r.time_ns;
                c.status = r.a;
                held_bytes_ += c.bytes.size();
                ready_.push_back(std::move(c));
            }
            break;
        case Stream_Record_Type::Failure: failure_ = r.a; break;
        case Stream_Record_Type::End: at_end_ = true; break;
        default: break;  // Device: nothing to play
        }
        Pop();
    }
}

bool Replay_Link::Skip_To_Act() {
    while (Peek() && !Is_Act(next_->type)) {
        Stream_Record& r = *next_;
        if (r.type == Stream_Record_Type::Read && (!r.bytes.empty() || r.a != Ft_Ok)) {
            // The record that would overflow the limit stays at the cursor; callers treat false as
            // a divergence.
            if (held_bytes_ + r.bytes.size() > options_.max_held_bytes) return false;
            Chunk c;
            c.bytes = std::move(r.bytes);
            c.time_ns = r.time_ns;
            c.status = r.a;
            held_bytes_ += c.bytes.size();
            ready_.push_back(std::move(c));
        } else if (r.type == Stream_Record_Type::Failure) {
            failure_ = r.a;
        } else if (r.type == Stream_Record_Type::End) {
            at_end_ = true;
        }
        Pop();
    }
    // True also when the stream ran out before any act; callers then find no matching record at
    // the cursor.
    return true;
}

void Replay_Link::Notify() {
    // Only a chunk that is already due raises the event.
    if (event_ && !ready_.empty() && Due(ready_.front())) event_->Set();
}

Ft_Status Replay_Link::Check_Locked(Dev_Handle h) const {
    if (h == 0 || h != handle_) return Ft_Invalid_Handle;
    // Once any problem is recorded, every call on the open handle fails with an I/O error.
    if (problem_) return Ft_Io_Error;
    return Ft_Ok;
}

Ft_Status Replay_Link::Check(Dev_Handle h) const {
    std::lock_guard lock(m_);
    return Check_Locked(h);
}

bool Replay_Link::Ended() const {
    std::lock_guard lock(m_);
    // True only after the reader is exhausted and the host has drained every chunk.
    return at_end_ && !next_ && ahead_.empty() && ready_.empty();
}

bool Replay_Link::Starved() const {
    std::lock_guard lock(m_);
    if (!ready_.empty()) return false;
    // No data and the cursor is at a host act: nothing more comes until the host makes that call.
    if (next_) return Is_Act(next_->type);
    if (!ahead_.empty()) return Is_Act(ahead_.front().type);
    return at_end_;
}

Replay_Problem Replay_Link::Problem() const {
    std::lock_guard lock(m_);
    return problem_;
}

uint64_t Replay_Link::Bytes_Delivered() const {
    std::lock_guard lock(m_);
    return delivered_;
}

Ft_Status Replay_Link::List_Count(uint32_t* count) {
    if (count == nullptr) return Ft_Invalid_Parameter;
    std::lock_guard lock(m_);
    *count = has_device_ ? 1 : 0;
    return Ft_Ok;
}

Ft_Status Replay_Link::List_Location(uint32_t index, uint32_t* location) {
    std::lock_guard lock(m_);
    if (index != 0 || !has_device_ || location == nullptr) return Ft_Device_Not_Found;
    *location = location_;
    return Ft_Ok;
}

Ft_Status Replay_Link::List_Description(uint32_t index, std::string* description) {
    std::lock_guard lock(m_);
    if (index != 0 || !has_device_ || description == nullptr) return Ft_Device_Not_Found;
    *description = description_;
    return Ft_Ok;
}

Ft_Status Replay_Link::Open_By_Location(uint32_t location, Dev_Handle* handle) {
    if (handle == nullptr) return Ft_Invalid_Parameter;
    *handle = 0;
    std::lock_guard lock(m_);
    if (!has_device_ || location != location_) return Ft_Device_Not_Found;
    Ft_Status rc = Ft_Ok;
    // The open the recording made next, with what it answered; bytes read
    // before it in the recording were read by then.
    if (!Skip_To_Act()) {
        problem_.kind = Replay_Problem::Kind::Diverged;
        problem_.write_no = writes_ + 1;
        return Ft_Io_Error;
    }
    if (next_ && next_->type == Stream_Record_Type::Open) {
        // A recorded refusal is replayed as the same status with no handle, and the next open
        // attempt meets the following Open record.
        rc = next_->b;
        Anchor(next_->time_ns);
        Pop();
    }
    // With no Open record at the cursor, rc stays Ok and the open succeeds without consuming
    // anything.
    if (rc != Ft_Ok) return rc;
    failure_ = Ft_Ok;
    // Handles only count up, so a handle from an earlier open is refused as invalid.
    handle_ = next_handle_++;
    *handle = handle_;
    Advance();
    Notify();
    return Ft_Ok;
}

Ft_Status Replay_Link::Close(Dev_Handle h) {
    std::lock_guard lock(m_);
    if (h == 0 || h != handle_) return Ft_Invalid_Handle;
    handle_ = 0;
    // Dropping the event means no notification reaches the host after its handle is gone.
    event_ = nullptr;
    // Only a Close record directly at the cursor is consumed; pending data or other acts before it
    // stay in place.
    if (Peek() && next_->type == Stream_Record_Type::Close) Pop();
    // What follows the last close may be the end itself.
    if (Peek() && next_->type == Stream_Record_Type::End) {
        at_end_ = true;
        Pop();
    }
    return Ft_Ok;
}

Ft_Status Replay_Link::Cycle_Port(Dev_Handle h) {
    std::lock_guard lock(m_);
    if (h == 0 || h != handle_) return Ft_Invalid_Handle;
    // A port cycle also invalidates the handle, so the host has to open again, which matches the
    // next Open record.
    handle_ = 0;
    event_ = nullptr;
    if (Skip_To_Act() && next_ && next_->type == Stream_Record_Type::Port_Cycle) Pop();
    return Ft_Ok;
}

Ft_Status Replay_Link::Set_Event_Notification(Dev_Handle h, uint32_t, Manual_Reset_Event* event) {
    std::lock_guard lock(m_);
    // The mask is ignored: the replay only ever signals received data.
    if (const Ft_Status rc = Check_Locked(h)) return rc;
    event_ = event;
    // Signals at once if data is already due, so bytes made ready before this call are not missed.
    Notify();
    return Ft_Ok;
}

Ft_Status Replay_Link::Purge(Dev_Handle h, uint32_t mask) {
    std::lock_guard lock(m_);
    if (const Ft_Status rc = Check_Locked(h)) return rc;
    // Matched with the purge the recording made next: what the host has
    // not read by now a bridge would drop. Any other purge changes nothing
    // recorded.
    if (!Skip_To_Act()) {
        problem_.kind = Replay_Problem::Kind::Diverged;
        problem_.write_no = writes_ + 1;
        return Ft_Io_Error;
    }
    // Only a purge with the recorded mask is matched; any other purge returns Ok without consuming
    // a record.
    if (next_ && next_->type == Stream_Record_Type::Purge && next_->a == mask) {
        const Ft_Status rc = next_->b;
        // An Rx purge drops every chunk the host has not read, as a real bridge drops its receive
        // buffer.
        if (mask & Purge_Rx) {
            ready_.clear();
            held_bytes_ = 0;
        }
        Pop();
        Advance();
        Notify();
        return rc;
    }
    return Ft_Ok;
}

Ft_Status Replay_Link::Get_Queue_Status(Dev_Handle h, uint32_t* rx) {
    uint32_t tx = 0, ev = 0;
    return Get_Status(h, rx, &tx, &ev);
}

Ft_Status Replay_Link::Get_Status(Dev_Handle h, uint32_t* rx, uint32_t* tx, uint32_t* ev) {
    if (rx == nullptr || tx == nullptr || ev == nullptr) return Ft_Invalid_Parameter;
    *rx = *tx = *ev = 0;
    std::lock_guard lock(m_);
    if (const Ft_Status rc = Check_Locked(h)) return rc;
    Advance();
    // A recorded status failure is only reported once all data before it has been read.
    if (failure_ != Ft_Ok && ready_.empty()) return failure_;
    // One recorded read at a time, so that the host's reads are cut as
    // they were.
    if (!ready_.empty() && Due(ready_.front())) {
        const Chunk& c = ready_.front();
        *rx = static_cast<uint32_t>(c.bytes.size() - c.at);
        if (*rx > 0) *ev = Event_Rx_Char;
    }
    return Ft_Ok;
}

Ft_Status Replay_Link::Read(Dev_Handle h, uint8_t* buffer, uint32_t count, uint32_t* got) {
    if (got == nullptr || (buffer == nullptr && count > 0)) return Ft_Invalid_Parameter;
    *got = 0;
    std::lock_guard lock(m_);
    if (const Ft_Status rc = Check_Locked(h)) return rc;
    Advance();
    if (ready_.empty() || !Due(ready_.front())) return Ft_Ok;
    Chunk& c = ready_.front();
    // A read never crosses chunks. Example: count 4 on a 10-byte chunk takes 4, 4, then 2 bytes
    // over three calls.
    const size_t n = std::min<size_t>(count, c.bytes.size() - c.at);
    if (n > 0) std::memcpy(buffer, c.bytes.data() + c.at, n);
    c.at += n;
    *got = static_cast<uint32_t>(n);
    delivered_ += n;
    Ft_Status rc = Ft_Ok;
    if (c.at >= c.bytes.size()) {
        // The chunk's recorded status is returned with its last byte, as the recorded read
        // returned it.
        rc = c.status;
        held_bytes_ -= std::min(held_bytes_, c.bytes.size());
        ready_.pop_front();
        Advance();
    }
    Notify();
    return rc;
}

Ft_Status Replay_Link::Write(Dev_Handle h, const uint8_t* buffer, uint32_t count, uint32_t* written) {
    if (written == nullptr || (buffer == nullptr && count > 0)) return Ft_Invalid_Parameter;
    *written = 0;
    std::lock_guard lock(m_);
    if (const Ft_Status rc = Check_Locked(h)) return rc;
    // Counted before matching, so a problem names this write, numbered from 1.
    const uint64_t no = ++writes_;
    const bool found = Skip_To_Act();
    if (!found || !next_ || next_->type != Stream_Record_Type::Write) {
        // A stream error that already stopped the replay is kept rather than overwritten.
        if (problem_.kind == Replay_Problem::Kind::Stream) return Ft_Io_Error;
        // Diverged when a different act or the held-bytes limit stood in the way; Beyond_End when
        // the recording has no more records.
        problem_.kind = next_ || !found ? Replay_Problem::Kind::Diverged : Replay_Problem::Kind::Beyond_End;
        problem_.write_no = no;
        problem_.byte = 0;
        return Ft_Io_Error;
    }
    const std::vector<uint8_t>& want = next_->bytes;
    const size_t common = std::min<size_t>(want.size(), count);
    size_t k = 0;
    while (k < common && want[k] == buffer[k]) ++k;
    // Example: recorded 5 bytes, host sends 3 matching ones: k is 3, so the divergence names byte
    // 3.
    if (k < common || want.size() != count) {
        problem_.kind = Replay_Problem::Kind::Diverged;
        problem_.write_no = no;
        problem_.byte = k;
        return Ft_Io_Error;
    }
    const Ft_Status rc = next_->a;
    *written = next_->b;
    // Paced data after this write is timed from now, measured against the write's recorded time.
    Anchor(next_->time_ns);
    Pop();
    Advance();
    Notify();
    return rc;
}

}  // namespace tovan
