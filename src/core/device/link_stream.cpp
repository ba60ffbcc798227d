/*
 * Reads and writes the link stream file: a checked header followed by records, all little-endian,
 * each record guarded by a CRC-32 over its 16 head bytes and payload. The writer encodes the
 * header once in Create and then appends records under one mutex, so each encoded record reaches
 * the file whole; Finish adds the End record and closes. The reader pulls bytes from a
 * Stream_Source (a file descriptor, an ifstream or memory). It checks the header on the first
 * Next, then each record's shape, bound, check and time before handing it out. Its first fault is
 * kept in error_ and ends the reading.
 */
#include "device/link_stream.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/write_target.h"
#include "i18n/file_texts.h"
#include "i18n/stream_texts.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// Marks the platforms that read through a raw descriptor (Fd_Source); elsewhere an ifstream reads
// the file and only the write path uses descriptors.
#define TOVAN_STREAM_POSIX 1
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
// Maps the POSIX names used by the writer's Put, destructor and Finish onto the Windows CRT
// functions.
#define write _write
#define close _close
#endif

namespace tovan {
namespace {

// Builds the byte table for the reflected CRC-32 at compile time; each entry is its index shifted
// through eight bit steps.
constexpr std::array<uint32_t, 256> Make_CRC_Table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> CRC_Table = Make_CRC_Table();

// The Put_ helpers append the lowest byte first, matching the file's little-endian layout; for
// example, Put_U16 of 0x0102 appends 0x02 then 0x01.
void Put_U16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put_U32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put_U64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint32_t Get_U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Get_U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t Get_U64(const uint8_t* p) { return uint64_t{Get_U32(p)} | uint64_t{Get_U32(p + 4)} << 32; }

// CRC of the string's bytes in the half-open range [from, to).
uint32_t CRC_Of(const std::string& s, size_t from, size_t to) {
    return Stream_CRC32(std::span(reinterpret_cast<const uint8_t*>(s.data()) + from, to - from));
}

#ifdef TOVAN_STREAM_POSIX
class Fd_Source final : public Stream_Source {
public:
    explicit Fd_Source(int fd) : fd_(fd) {}
    ~Fd_Source() override { ::close(fd_); }
    // Loops until n bytes arrive or the descriptor reports end of file (read returns 0). EAGAIN is
    // retried as well as EINTR because the descriptor was opened non-blocking.
    bool Read(uint8_t* out, size_t n, size_t* got, std::error_code& ec) override {
        *got = 0;
        while (*got < n) {
            const ssize_t k = ::read(fd_, out + *got, n - *got);
            if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (k < 0) {
                ec = std::error_code(errno, std::generic_category());
                return false;
            }
            if (k == 0) break;
            *got += static_cast<size_t>(k);
        }
        return true;
    }

private:
    int fd_;
};
#else
class Stream_File_Source final : public Stream_Source {
public:
    explicit Stream_File_Source(const std::string& path) : f_(path, std::ios::binary) {}
    bool Good() const { return static_cast<bool>(f_); }
    // An ifstream read that hits the end sets failbit, not badbit, so a short final read still
    // succeeds and gcount gives the bytes actually read.
    bool Read(uint8_t* out, size_t n, size_t* got, std::error_code& ec) override {
        f_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        *got = static_cast<size_t>(f_.gcount());
        if (f_.bad()) {
            ec = std::make_error_code(std::errc::io_error);
            return false;
        }
        return true;
    }

private:
    std::ifstream f_;
};
#endif

class Memory_Source final : public Stream_Source {
public:
    explicit Memory_Source(std::string bytes) : bytes_(std::move(bytes)) {}
    // at_ never passes the size, since k is at most the bytes left; after the end each call
    // returns 0 bytes and true.
    bool Read(uint8_t* out, size_t n, size_t* got, std::error_code&) override {
        const size_t k = std::min(n, bytes_.size() - at_);
        if (k > 0) std::memcpy(out, bytes_.data() + at_, k);
        at_ += k;
        *got = k;
        return true;
    }

private:
    std::string bytes_;
    size_t at_ = 0;
};

// Accepts exactly the values of Stream_Record_Type, Device (1) through End (9).
bool Known_Type(uint8_t t) { return t >= 1 && t <= 9; }

}  // namespace

// The inversion before and after lets a CRC be continued: passing the CRC of A as crc for B gives
// the CRC of A followed by B, which Next uses for head then payload.
uint32_t Stream_CRC32(std::span<const uint8_t> data, uint32_t crc) {
    crc = ~crc;
    for (const uint8_t b : data) crc = CRC_Table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Magic (8) + version (2) + header size (2) + flags (4) + reserved (4) is 20 bytes, and their CRC
// makes the 24-byte header.
std::string Encode_Stream_Header() {
    std::string out(Stream_Magic, sizeof Stream_Magic);
    Put_U16(out, Stream_Version);
    Put_U16(out, static_cast<uint16_t>(Stream_Header_Size));
    Put_U32(out, 0);
    Put_U32(out, 0);
    Put_U32(out, CRC_Of(out, 0, out.size()));
    return out;
}

std::string Encode_Stream_Record(const Stream_Record& r) {
    std::string out;
    // The payload length counts a and b (8 bytes) plus the call's bytes; for 3 bytes, len is 11
    // and the record is 16 + 11 + 4 = 31 bytes.
    const size_t payload = 8 + r.bytes.size();
    out.reserve(Stream_Record_Head + payload + 4);
    out.push_back(static_cast<char>(r.type));
    out.push_back(0);
    Put_U16(out, 0);
    Put_U32(out, static_cast<uint32_t>(payload));
    Put_U64(out, r.time_ns);
    Put_U32(out, r.a);
    Put_U32(out, r.b);
    out.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    // The CRC covers the 16 head bytes and the payload, the same span Next checks.
    Put_U32(out, CRC_Of(out, 0, out.size()));
    return out;
}

std::string Stream_Error_Text(const Stream_Error& e, bool ru) {
    using namespace stream_text;
    std::string what;
    // The offset is appended only for faults found at a place inside the records; faults found on
    // opening or in the header leave it out.
    bool offset = true;
    switch (e.fault) {
    case Stream_Fault::None: return {};
    case Stream_Fault::Missing: what = Missing(ru); offset = false; break;
    case Stream_Fault::Not_Regular_File: what = Not_Regular_File(ru); offset = false; break;
    case Stream_Fault::Read_Error: what = Read_Error(ru); break;
    case Stream_Fault::Not_A_Stream: what = Not_A_Stream(ru); offset = false; break;
    case Stream_Fault::Bad_Version: what = Bad_Version(ru) + std::to_string(e.value); offset = false; break;
    case Stream_Fault::Bad_Header: what = Bad_Header(ru); offset = false; break;
    case Stream_Fault::Bad_Record: what = Bad_Record(ru); break;
    case Stream_Fault::Bad_Check: what = Bad_Check(ru); break;
    case Stream_Fault::Time_Backwards: what = Time_Backwards(ru); break;
    case Stream_Fault::Truncated: what = Truncated(ru); break;
    case Stream_Fault::Cannot_Write: what = Cannot_Write(ru); offset = false; break;
    }
    if (offset) what += At_Offset(ru) + std::to_string(e.offset);
    std::string text = e.path + ": " + what;
    // The system reason is added in parentheses only when its text is non-empty.
    if (const std::string why = Reason_Text(e.reason, ru); !why.empty()) text += " (" + why + ")";
    return text;
}

std::unique_ptr<Stream_Source> Open_Stream_File(const std::string& path, Stream_Error& err) {
    err = Stream_Error{};
    err.path = path;
#ifdef TOVAN_STREAM_POSIX
    // Without blocking (a FIFO would wait for a writer), and checked on the
    // open descriptor, so that the file read is the file checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        // A file that is not there becomes Missing with no reason; any other open failure is
        // Read_Error and keeps errno as the reason.
        err.fault = e == ENOENT ? Stream_Fault::Missing : Stream_Fault::Read_Error;
        if (e != ENOENT) err.reason = std::error_code(e, std::generic_category());
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        err.fault = Stream_Fault::Not_Regular_File;
        return nullptr;
    }
    // On success err is emptied completely, path included.
    err = Stream_Error{};
    return std::make_unique<Fd_Source>(fd);
#else
    std::error_code ec;
    // With ec given, a status failure does not throw; it yields a status for which exists is
    // false, so it is reported as Missing.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        err.fault = Stream_Fault::Missing;
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        err.fault = Stream_Fault::Not_Regular_File;
        return nullptr;
    }
    auto s = std::make_unique<Stream_File_Source>(path);
    if (!s->Good()) {
        err.fault = Stream_Fault::Read_Error;
        return nullptr;
    }
    err = Stream_Error{};
    return s;
#endif
}

std::unique_ptr<Stream_Source> Stream_Memory(std::string bytes) {
    return std::make_unique<Memory_Source>(std::move(bytes));
}

Stream_Reader::Stream_Reader(std::unique_ptr<Stream_Source> source, std::string path) : source_(std::move(source)) {
    error_.path = std::move(path);
}

// Keeps the fault and its offset and returns false, so callers can return it directly.
bool Stream_Reader::Fail(Stream_Fault f, uint64_t at) {
    error_.fault = f;
    error_.offset = at;
    return false;
}

// Reads exactly n bytes or fails. A short read is Truncated unless the caller passed at_end and
// nothing at all came; then it returns false with error_ still empty, which Next passes on as a
// clean end.
bool Stream_Reader::Fill(uint8_t* out, size_t n, bool* at_end) {
    size_t got = 0;
    std::error_code ec;
    if (!source_ || !source_->Read(out, n, &got, ec)) {
        error_.reason = ec;
        return Fail(Stream_Fault::Read_Error, offset_ + got);
    }
    if (got < n) {
        // Nothing at all at a record boundary is the end; a part of one is not.
        if (at_end && got == 0) {
            *at_end = true;
            return false;
        }
        return Fail(Stream_Fault::Truncated, offset_);
    }
    offset_ += n;
    return true;
}

bool Stream_Reader::Read_Header() {
    // Runs once; later calls only report whether a fault is recorded.
    if (header_done_) return !error_;
    header_done_ = true;
    std::array<uint8_t, Stream_Header_Size> h{};
    size_t got = 0;
    std::error_code ec;
    if (!source_ || !source_->Read(h.data(), h.size(), &got, ec)) {
        error_.reason = ec;
        return Fail(Stream_Fault::Read_Error, 0);
    }
    // The magic is checked before the length, so a 5-byte file is Not_A_Stream while a 10-byte
    // file starting with the magic is Truncated.
    if (got < sizeof Stream_Magic || std::memcmp(h.data(), Stream_Magic, sizeof Stream_Magic) != 0)
        return Fail(Stream_Fault::Not_A_Stream, 0);
    if (got < h.size()) return Fail(Stream_Fault::Truncated, 0);
    // Version is at bytes 8 and 9, the header size at 10 and 11, flags at 12 to 15, reserved at 16
    // to 19 and the CRC at 20 to 23.
    const uint16_t version = Get_U16(&h[8]);
    if (version != Stream_Version) {
        error_.value = version;
        return Fail(Stream_Fault::Bad_Version, 8);
    }
    if (Get_U16(&h[10]) != Stream_Header_Size || Get_U32(&h[12]) != 0 || Get_U32(&h[16]) != 0 ||
        Get_U32(&h[20]) != Stream_CRC32(std::span(h.data(), 20)))
        return Fail(Stream_Fault::Bad_Header, 0);
    offset_ = h.size();
    return true;
}

bool Stream_Reader::Next(Stream_Record& out) {
    if (!Read_Header() || error_ || ended_) return false;
    // Faults inside a record are reported at the offset where that record starts.
    const uint64_t start = offset_;
    std::array<uint8_t, Stream_Record_Head> head{};
    bool at_end = false;
    if (!Fill(head.data(), head.size(), &at_end)) return false;
    const uint8_t type = head[0];
    const uint32_t len = Get_U32(&head[4]);
    const uint64_t time = Get_U64(&head[8]);
    // Everything about the length is checked before a byte is allocated.
    if (!Known_Type(type) || head[1] != 0 || Get_U16(&head[2]) != 0 || len < 8 || len - 8 > Stream_Max_Bytes)
        return Fail(Stream_Fault::Bad_Record, start);
    std::vector<uint8_t> payload(len);
    if (!Fill(payload.data(), len, nullptr)) return false;
    std::array<uint8_t, 4> crc{};
    if (!Fill(crc.data(), crc.size(), nullptr)) return false;
    // The CRC is continued from the head's CRC over the payload, so it equals the CRC of all 16 +
    // len bytes.
    const uint32_t want = Stream_CRC32(std::span(payload.data(), payload.size()), Stream_CRC32(head));
    if (Get_U32(crc.data()) != want) return Fail(Stream_Fault::Bad_Check, start);
    // The time is compared only after the CRC passed, so a damaged time is reported as Bad_Check;
    // equal times are allowed.
    if (time < last_time_) return Fail(Stream_Fault::Time_Backwards, start);

    Stream_Record r;
    r.type = static_cast<Stream_Record_Type>(type);
    r.time_ns = time;
    r.a = Get_U32(&payload[0]);
    r.b = Get_U32(&payload[4]);
    r.bytes.assign(payload.begin() + 8, payload.end());
    const size_t n = r.bytes.size();
    bool sound = true;
    switch (r.type) {
    case Stream_Record_Type::Device: sound = n <= Stream_Max_Description; break;
    // Write's b (bytes written) may not exceed the bytes offered; Read's bytes got may not exceed
    // b (bytes asked for); every type other than Device, Write and Read carries no bytes.
    case Stream_Record_Type::Write: sound = r.b <= n; break;
    case Stream_Record_Type::Read: sound = n <= r.b; break;
    default: sound = n == 0; break;
    }
    if (!sound) return Fail(Stream_Fault::Bad_Record, start);
    // last_time_ advances only for a record that passed every check.
    last_time_ = time;
    if (r.type == Stream_Record_Type::End) {
        // Nothing follows the end.
        ended_ = true;
        uint8_t extra = 0;
        size_t got = 0;
        std::error_code ec;
        // Reads straight from the source rather than through Fill, so a clean end after End is not
        // taken for truncation; ended_ is already set, so even at a fault the next Next returns
        // false.
        if (!source_->Read(&extra, 1, &got, ec)) {
            error_.reason = ec;
            return Fail(Stream_Fault::Read_Error, offset_);
        }
        if (got != 0) return Fail(Stream_Fault::Bad_Record, offset_);
    }
    out = std::move(r);
    return true;
}

Stream_Error Check_Stream_File(const std::string& path, uint64_t* records) {
    Stream_Error err;
    std::unique_ptr<Stream_Source> src = Open_Stream_File(path, err);
    if (!src) return err;
    Stream_Reader reader(std::move(src), path);
    Stream_Record r;
    uint64_t n = 0;
    while (reader.Next(r)) ++n;
    if (records) *records = n;
    // An End record must be the last thing in the file.
    return reader.Error();
}

std::unique_ptr<Stream_Writer> Stream_Writer::Create(const std::string& path, bool replace, Stream_Error& err) {
    err = Stream_Error{};
    err.path = path;
    std::error_code ec;
    // symlink_status, so a link is counted as existing even when it points nowhere.
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        err.fault = Stream_Fault::Cannot_Write;
        err.reason = std::make_error_code(std::errc::file_exists);
        return nullptr;
    }
    int fd = -1;
#ifdef TOVAN_STREAM_POSIX
    File_Error fe;
    fd = Open_For_Writing(path, Write_Open::Truncate, fe);
    if (fd < 0) {
        err.fault = Stream_Fault::Cannot_Write;
        err.reason = fe.reason ? fe.reason : std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
#else
    std::string target;
    if (const File_Error fe = Resolve_Write_Target(path, target)) {
        err.fault = Stream_Fault::Cannot_Write;
        err.reason = fe.reason ? fe.reason : std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    fd = ::_open(target.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_TRUNC, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        err.fault = Stream_Fault::Cannot_Write;
        err.reason = std::error_code(errno, std::generic_category());
        return nullptr;
    }
#endif
    std::unique_ptr<Stream_Writer> w(new Stream_Writer(fd, path));
    {
        // Put expects m_ held, even though no other thread can see the writer yet.
        std::lock_guard lock(w->m_);
        w->Put(Encode_Stream_Header());
    }
    // A failed header write drops the new writer, which closes the descriptor, and hands its error
    // back.
    if (Stream_Error e = w->Error()) {
        err = e;
        return nullptr;
    }
    err = Stream_Error{};
    return w;
}

Stream_Writer::~Stream_Writer() {
    std::lock_guard lock(m_);
    // Closes without writing an End record; only Finish writes one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Stream_Writer::Put(const std::string& bytes) {
    if (fd_ < 0 || error_) return;
    size_t done = 0;
    // Loops because write may take fewer bytes than offered; a return of 0 is treated as an I/O
    // error so the loop cannot spin.
    while (done < bytes.size()) {
        const auto k = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            error_.fault = Stream_Fault::Cannot_Write;
            error_.path = path_;
            error_.reason = k < 0 ? std::error_code(errno, std::generic_category())
                                  : std::make_error_code(std::errc::io_error);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        done += static_cast<size_t>(k);
    }
}

void Stream_Writer::Append(const Stream_Record& r) {
    // Encoding happens before the lock to keep the locked section short; the time comes from the
    // caller, so records from different threads can land out of time order.
    const std::string bytes = Encode_Stream_Record(r);
    std::lock_guard lock(m_);
    Put(bytes);
}

void Stream_Writer::Append(Stream_Record r, const std::function<uint64_t()>& now) {
    std::lock_guard lock(m_);
    // The time is read while holding the lock, so the file order and the time order agree.
    r.time_ns = now();
    Put(Encode_Stream_Record(r));
}

void Stream_Writer::Finish(const std::function<uint64_t()>& now) {
    std::lock_guard lock(m_);
    // A second call, or one after a failed write, finds fd_ at -1 and does nothing.
    if (fd_ < 0) return;
    Stream_Record end;
    end.type = Stream_Record_Type::End;
    end.time_ns = now();
    Put(Encode_Stream_Record(end));
    // Put may have closed the descriptor on failure, hence the second check; a close failure is
    // kept only when no earlier error exists.
    if (fd_ >= 0 && ::close(fd_) != 0 && !error_) {
        error_.fault = Stream_Fault::Cannot_Write;
        error_.path = path_;
        error_.reason = std::error_code(errno, std::generic_category());
    }
    fd_ = -1;
}

Stream_Error Stream_Writer::Error() const {
    // Returns a copy taken under the lock, so it is consistent while other threads write.
    std::lock_guard lock(m_);
    return error_;
}

}  // namespace tovan
