#pragma once
// The link stream file: what crossed the USB link, call by call, with the
// time of each call. The recording link writes it; the replay link plays it
// back as the instrument. docs/LINK_STREAM.md describes the layout.
//
// Layout, little-endian. A 24-byte header: the magic "TVN1LINK", the
// version (u16, 1), the header size (u16, 24), flags (u32, 0), reserved
// (u32, 0) and the CRC-32 of the 20 bytes before it. Then records, each:
// type (u8), two reserved bytes of 0 (u8, u16), the payload length (u32),
// the time in nanoseconds since the recording began (u64, never
// decreasing), the payload (two u32 values `a` and `b`, then the bytes of
// the call) and the CRC-32 of the 16 header bytes and the payload.
//
// The reader takes nothing on trust: every length is checked against the
// bound before anything is allocated, a record is used only after its check
// passed, and the file is read in pieces, never as a whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovan {

inline constexpr char Stream_Magic[8] = {'T', 'V', 'N', '1', 'L', 'I', 'N', 'K'};
inline constexpr uint16_t Stream_Version = 1;
inline constexpr size_t Stream_Header_Size = 24;
inline constexpr size_t Stream_Record_Head = 16;
// The largest bytes a record carries (a read or write of the link); far
// above the program's own calls, small enough that a hostile length costs
// nothing.
inline constexpr uint32_t Stream_Max_Bytes = 1u << 20;
inline constexpr uint32_t Stream_Max_Description = 256;

enum class Stream_Record_Type : uint8_t {
    Device = 1,      // a = location; bytes: its description (at most 256)
    Open = 2,        // a = location, b = status
    Close = 3,       // b = status
    Write = 4,       // a = status, b = bytes written (<= bytes offered); bytes: those offered
    Read = 5,        // a = status, b = bytes asked for (>= bytes got); bytes: those got
    Purge = 6,       // a = mask, b = status
    Port_Cycle = 7,  // b = status
    Failure = 8,     // a = the status a queue or status call failed with
    End = 9,         // the recording ended (nothing follows)
};

struct Stream_Record {
    Stream_Record_Type type = Stream_Record_Type::End;
    uint64_t time_ns = 0;
    uint32_t a = 0, b = 0;
    std::vector<uint8_t> bytes;
};

// CRC-32 (IEEE 802.3, as zlib's), continued from `crc`.
uint32_t Stream_CRC32(std::span<const uint8_t> data, uint32_t crc = 0);

// The file's bytes for a header and a record (the writer and the tests).
std::string Encode_Stream_Header();
std::string Encode_Stream_Record(const Stream_Record& r);

// Why a stream could not be read or written.
enum class Stream_Fault {
    None,
    Missing,           // no such file
    Not_Regular_File,  // a folder, device or FIFO
    Read_Error,        // the system's reason in `reason`
    Not_A_Stream,      // no magic
    Bad_Version,       // a version this program does not know (`value`)
    Bad_Header,        // header size, flags or check wrong
    Bad_Record,        // a record's type, reserved bytes, length or values impossible
    Bad_Check,         // a record's CRC does not match
    Time_Backwards,    // a record's time is before the one before it
    Truncated,         // the file ends inside a record
    Cannot_Write,      // the recording cannot be written (`reason`)
};

struct Stream_Error {
    Stream_Fault fault = Stream_Fault::None;
    std::string path;
    uint64_t offset = 0;  // where in the file the fault is
    uint64_t value = 0;   // Bad_Version: the version found
    std::error_code reason;
    explicit operator bool() const { return fault != Stream_Fault::None; }
};

// One line: the path, what is wrong, where and why.
std::string Stream_Error_Text(const Stream_Error& e, bool lang_russian);

// Where the reader takes its bytes from.
class Stream_Source {
public:
    virtual ~Stream_Source() = default;
    // Up to n bytes; fewer only at the end. False on a read error.
    virtual bool Read(uint8_t* out, size_t n, size_t* got, std::error_code& ec) = 0;
};

// The bytes of a regular file (a FIFO, device or folder is refused without
// waiting on it). Nothing, with the error, when it cannot be opened.
std::unique_ptr<Stream_Source> Open_Stream_File(const std::string& path, Stream_Error& err);
// Bytes in memory (the fuzz target, tests).
std::unique_ptr<Stream_Source> Stream_Memory(std::string bytes);

// Reads the records one by one; the first fault ends the reading and stays.
class Stream_Reader {
public:
    Stream_Reader(std::unique_ptr<Stream_Source> source, std::string path);
    // Checks the header (called by the first Next when not before).
    bool Read_Header();
    // The next record; false at the end of the file (Error() empty) or at
    // a fault (Error() says which). An End record is returned, then false.
    bool Next(Stream_Record& out);
    const Stream_Error& Error() const { return error_; }
    uint64_t Offset() const { return offset_; }

private:
    bool Fill(uint8_t* out, size_t n, bool* at_end);
    bool Fail(Stream_Fault f, uint64_t at);

    std::unique_ptr<Stream_Source> source_;
    Stream_Error error_;
    uint64_t offset_ = 0;
    uint64_t last_time_ = 0;
    bool header_done_ = false;
    bool ended_ = false;
};

// Reads a stream file to its end: the fault, none when every record is
// sound. `records` gets the count when given.
Stream_Error Check_Stream_File(const std::string& path, uint64_t* records = nullptr);

// Appends records to a stream file, from any thread. The first failed write
// ends the writing (later records are dropped) and stays as Error().
class Stream_Writer {
public:
    // Creates (or, with `replace`, empties) the file under the program's
    // write rule; nothing when that fails, with the error in `err`.
    static std::unique_ptr<Stream_Writer> Create(const std::string& path, bool replace, Stream_Error& err);
    ~Stream_Writer();
    Stream_Writer(const Stream_Writer&) = delete;
    Stream_Writer& operator=(const Stream_Writer&) = delete;

    void Append(const Stream_Record& r);
    // The same with the time taken from `now` as the record is written, so
    // that the times in the file never go backwards, whichever thread
    // writes.
    void Append(Stream_Record r, const std::function<uint64_t()>& now);
    // Writes the End record, timed by `now`, and closes the file
    // (idempotent).
    void Finish(const std::function<uint64_t()>& now);
    Stream_Error Error() const;
    const std::string& Path() const { return path_; }

private:
    Stream_Writer(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void Put(const std::string& bytes);  // m_ held

    mutable std::mutex m_;
    int fd_ = -1;
    std::string path_;
    Stream_Error error_;
};

}  // namespace tovan
