#pragma once
// Link backends around the stream file (device/link_stream.h) and the
// choice of one bridge:
// - Stream_Recording_Link wraps any link and writes every call that moves bytes
//   or changes the link (open, close, read, write, purge, port reset, a
//   failing status call) with its time to a stream file;
// - Replay_Link plays such a file back as the instrument: it answers the
//   host's writes as the recording did and hands out the bytes the
//   recorded reads got, in the same pieces, each only after the writes
//   that came before it in the recording;
// - Location_Filter_Link shows only the bridge at one location.
// All are safe from any thread, as every link is.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/link_stream.h"
#include "device/usb_link.h"

namespace tovan {

// Nanoseconds of a monotonic clock (tests give their own).
using Stream_Clock = std::function<uint64_t()>;
uint64_t Stream_Steady_Ns();

// Forwards every call to the link it wraps.
class Link_Wrapper : public UsbLink {
public:
    explicit Link_Wrapper(std::unique_ptr<UsbLink> inner) : inner_(std::move(inner)) {}
    UsbLink& Inner() { return *inner_; }

    Ft_Status List_Count(uint32_t* count) override { return inner_->List_Count(count); }
    Ft_Status List_Location(uint32_t index, uint32_t* location) override {
        return inner_->List_Location(index, location);
    }
    Ft_Status List_Description(uint32_t index, std::string* description) override {
        return inner_->List_Description(index, description);
    }
    Ft_Status Open_By_Location(uint32_t location, Dev_Handle* handle) override {
        return inner_->Open_By_Location(location, handle);
    }
    Ft_Status Close(Dev_Handle h) override { return inner_->Close(h); }
    Ft_Status Reset_Device(Dev_Handle h) override { return inner_->Reset_Device(h); }
    Ft_Status Set_Divisor(Dev_Handle h, uint16_t d) override { return inner_->Set_Divisor(h, d); }
    Ft_Status Set_Data_Characteristics(Dev_Handle h, uint8_t bits, uint8_t stop, uint8_t parity) override {
        return inner_->Set_Data_Characteristics(h, bits, stop, parity);
    }
    Ft_Status Set_Flow_Control(Dev_Handle h, uint16_t mode, uint8_t xon, uint8_t xoff) override {
        return inner_->Set_Flow_Control(h, mode, xon, xoff);
    }
    Ft_Status Set_Timeouts(Dev_Handle h, uint32_t r, uint32_t w) override { return inner_->Set_Timeouts(h, r, w); }
    Ft_Status Set_Latency_Timer(Dev_Handle h, uint8_t ms) override { return inner_->Set_Latency_Timer(h, ms); }
    Ft_Status Set_Event_Notification(Dev_Handle h, uint32_t mask, Manual_Reset_Event* ev) override {
        return inner_->Set_Event_Notification(h, mask, ev);
    }
    Ft_Status Purge(Dev_Handle h, uint32_t mask) override { return inner_->Purge(h, mask); }
    Ft_Status Get_Queue_Status(Dev_Handle h, uint32_t* rx) override { return inner_->Get_Queue_Status(h, rx); }
    Ft_Status Get_Status(Dev_Handle h, uint32_t* rx, uint32_t* tx, uint32_t* ev) override {
        return inner_->Get_Status(h, rx, tx, ev);
    }
    Ft_Status Read(Dev_Handle h, uint8_t* buffer, uint32_t count, uint32_t* got) override {
        return inner_->Read(h, buffer, count, got);
    }
    Ft_Status Write(Dev_Handle h, const uint8_t* buffer, uint32_t count, uint32_t* written) override {
        return inner_->Write(h, buffer, count, written);
    }
    Ft_Status Cycle_Port(Dev_Handle h) override { return inner_->Cycle_Port(h); }

private:
    std::unique_ptr<UsbLink> inner_;
};

// Only the bridge at `location` is listed and can be opened.
class Location_Filter_Link final : public Link_Wrapper {
public:
    Location_Filter_Link(std::unique_ptr<UsbLink> inner, uint32_t location)
        : Link_Wrapper(std::move(inner)), location_(location) {}
    Ft_Status List_Count(uint32_t* count) override;
    Ft_Status List_Location(uint32_t index, uint32_t* location) override;
    Ft_Status List_Description(uint32_t index, std::string* description) override;
    Ft_Status Open_By_Location(uint32_t location, Dev_Handle* handle) override;

private:
    uint32_t location_;
    std::mutex m_;
    std::optional<uint32_t> index_;  // the inner list's index of the bridge, from the last List_Count
};

class Stream_Recording_Link final : public Link_Wrapper {
public:
    // `clock`: empty for the steady clock. Times are written from the
    // link's creation on.
    Stream_Recording_Link(std::unique_ptr<UsbLink> inner, std::unique_ptr<Stream_Writer> out, Stream_Clock clock = {});
    ~Stream_Recording_Link() override;

    // Writes the end of the stream and closes its file (idempotent); the
    // link itself goes on without recording.
    void Finish();
    // The first failure to write the stream file, none while all is well.
    Stream_Error Error() const { return out_->Error(); }

    Ft_Status List_Location(uint32_t index, uint32_t* location) override;
    Ft_Status List_Description(uint32_t index, std::string* description) override;
    Ft_Status Open_By_Location(uint32_t location, Dev_Handle* handle) override;
    Ft_Status Close(Dev_Handle h) override;
    Ft_Status Purge(Dev_Handle h, uint32_t mask) override;
    Ft_Status Get_Queue_Status(Dev_Handle h, uint32_t* rx) override;
    Ft_Status Get_Status(Dev_Handle h, uint32_t* rx, uint32_t* tx, uint32_t* ev) override;
    Ft_Status Read(Dev_Handle h, uint8_t* buffer, uint32_t count, uint32_t* got) override;
    Ft_Status Write(Dev_Handle h, const uint8_t* buffer, uint32_t count, uint32_t* written) override;
    Ft_Status Cycle_Port(Dev_Handle h) override;

private:
    uint64_t Now() const;
    void Put(Stream_Record_Type type, uint32_t a, uint32_t b, const uint8_t* bytes = nullptr, size_t n = 0);
    void Status_Seen(Ft_Status rc);

    std::unique_ptr<Stream_Writer> out_;
    Stream_Clock clock_;
    uint64_t start_ns_ = 0;
    std::mutex m_;  // what the listing said, the last failure written
    std::vector<std::pair<uint32_t, std::string>> listed_;  // location, description per index
    std::vector<bool> located_;
    Ft_Status last_failure_ = Ft_Ok;
};

// Why a replay stopped answering.
struct Replay_Problem {
    enum class Kind { None, Diverged, Beyond_End, Stream } kind = Kind::None;
    uint64_t write_no = 0;  // Diverged, Beyond_End: the host's write, from 1
    uint64_t byte = 0;      // Diverged: the first byte that differs
    Stream_Error stream;    // Stream: the damage found while playing
    explicit operator bool() const { return kind != Kind::None; }
};
std::string Replay_Problem_Text(const Replay_Problem& p, bool lang_russian);

class Replay_Link final : public UsbLink {
public:
    struct Options {
        // Each piece of data comes no earlier than it came in the recording,
        // counted from the host's last write; else as fast as it is read.
        bool paced = false;
        Stream_Clock clock;  // empty: the steady clock
        // The most recorded bytes held for the host when it acts before it
        // has read what came before that act in the recording.
        size_t max_held_bytes = 64u << 20;
    };
    Replay_Link(std::unique_ptr<Stream_Reader> reader, Options options);
    explicit Replay_Link(std::unique_ptr<Stream_Reader> reader) : Replay_Link(std::move(reader), Options{}) {}

    // Every recorded record has been played and every byte read.
    bool Ended() const;
    // Nothing more comes until the host does what the recording did next
    // (or ever, when it ended): every recorded byte up to the next host
    // act has been read.
    bool Starved() const;
    // What stopped the replay; none while it follows the recording.
    Replay_Problem Problem() const;
    uint64_t Bytes_Delivered() const;

    Ft_Status List_Count(uint32_t* count) override;
    Ft_Status List_Location(uint32_t index, uint32_t* location) override;
    Ft_Status List_Description(uint32_t index, std::string* description) override;
    Ft_Status Open_By_Location(uint32_t location, Dev_Handle* handle) override;
    Ft_Status Close(Dev_Handle h) override;
    Ft_Status Reset_Device(Dev_Handle h) override { return Check(h); }
    Ft_Status Set_Divisor(Dev_Handle h, uint16_t) override { return Check(h); }
    Ft_Status Set_Data_Characteristics(Dev_Handle h, uint8_t, uint8_t, uint8_t) override { return Check(h); }
    Ft_Status Set_Flow_Control(Dev_Handle h, uint16_t, uint8_t, uint8_t) override { return Check(h); }
    Ft_Status Set_Timeouts(Dev_Handle h, uint32_t, uint32_t) override { return Check(h); }
    Ft_Status Set_Latency_Timer(Dev_Handle h, uint8_t) override { return Check(h); }
    Ft_Status Set_Event_Notification(Dev_Handle h, uint32_t mask, Manual_Reset_Event* event) override;
    Ft_Status Purge(Dev_Handle h, uint32_t mask) override;
    Ft_Status Get_Queue_Status(Dev_Handle h, uint32_t* rx) override;
    Ft_Status Get_Status(Dev_Handle h, uint32_t* rx, uint32_t* tx, uint32_t* ev) override;
    Ft_Status Read(Dev_Handle h, uint8_t* buffer, uint32_t count, uint32_t* got) override;
    Ft_Status Write(Dev_Handle h, const uint8_t* buffer, uint32_t count, uint32_t* written) override;
    Ft_Status Cycle_Port(Dev_Handle h) override;

private:
    struct Chunk {
        std::vector<uint8_t> bytes;
        size_t at = 0;
        uint64_t time_ns = 0;
        Ft_Status status = Ft_Ok;
    };
    using Lock = std::unique_lock<std::mutex>;
    Ft_Status Check(Dev_Handle h) const;
    Ft_Status Check_Locked(Dev_Handle h) const;
    uint64_t Now() const;
    // The record at the cursor, read when needed; false at the end or at
    // damage (then problem_ says so).
    bool Peek();
    void Pop() { next_.reset(); }
    // Plays what needs no host act (data, failures) until the host has
    // data to read or the cursor reaches a host act.
    void Advance();
    // Moves every record up to the next host act to the data the host has
    // still to read; false when that would hold too much.
    bool Skip_To_Act();
    bool Due(const Chunk& c) const;
    void Anchor(uint64_t recorded_ns);
    void Notify();

    mutable std::mutex m_;
    std::unique_ptr<Stream_Reader> reader_;
    Options options_;
    std::deque<Stream_Record> ahead_;  // read at the start to learn the device
    std::optional<Stream_Record> next_;
    std::deque<Chunk> ready_;
    size_t held_bytes_ = 0;
    bool at_end_ = false;     // the reader has nothing more
    bool has_device_ = false;
    uint32_t location_ = 0;
    std::string description_;
    Dev_Handle handle_ = 0;
    Dev_Handle next_handle_ = 1;
    Manual_Reset_Event* event_ = nullptr;
    Ft_Status failure_ = Ft_Ok;  // a recorded failure of the status calls, until the next open
    Replay_Problem problem_;
    uint64_t writes_ = 0;
    uint64_t delivered_ = 0;
    uint64_t anchor_now_ = 0, anchor_rec_ = 0;
};

}  // namespace tovan
