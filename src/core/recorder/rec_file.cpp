/*
 * Gives the recorder real files: Disk_File wraps a CRT (Windows) or POSIX file descriptor as a
 * Rec_File, and Open_Disk_File opens that descriptor. On POSIX the opening goes through
 * Open_For_Writing, and on Windows through Resolve_Write_Target and then _open.
 */
#include "recorder/rec_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/write_target.h"

namespace tovan {
namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
std::error_code Last_Error() { return {errno, std::generic_category()}; }

class Disk_File final : public Rec_File {
public:
    explicit Disk_File(int fd) : fd_(fd) {}
    ~Disk_File() override { Close(); }

    size_t Write(const uint8_t* data, size_t size, std::error_code& ec) override {
        ec.clear();
        size_t done = 0;
        // Loops because a write may take only part of the bytes. On Windows each chunk is capped
        // at 1 GiB since _write takes an unsigned count and returns an int.
        while (done < size && fd_ >= 0) {
#ifdef _WIN32
            const unsigned chunk = static_cast<unsigned>(std::min<size_t>(size - done, 1u << 30));
            const int n = ::_write(fd_, data + done, chunk);
#else
            const ssize_t n = ::write(fd_, data + done, size - done);
#endif
            if (n < 0) {
                if (errno == EINTR) continue;
                ec = Last_Error();
                return done;
            }
            // A write that takes nothing would loop forever, so it is reported as an I/O error.
            if (n == 0) {
                ec = std::make_error_code(std::errc::io_error);
                return done;
            }
            done += static_cast<size_t>(n);
        }
        // After Close, any unwritten rest is reported as a bad descriptor.
        if (fd_ < 0 && done < size) ec = std::make_error_code(std::errc::bad_file_descriptor);
        return done;
    }

    std::error_code Flush() override {
        if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
#ifdef _WIN32
        if (::_commit(fd_) != 0) return Last_Error();
#else
        // EINVAL and EROFS mean the descriptor cannot be synced, and these count as success.
        if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return Last_Error();
#endif
        return {};
    }

    bool Lost() override {
#ifdef _WIN32
        return false;  // an open file cannot be deleted there
#else
        struct stat st {};
        // A link count of zero means no directory entry names the open file any more.
        return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
#endif
    }

    std::error_code Close() override {
        if (fd_ < 0) return {};
#ifdef _WIN32
        const int rc = ::_close(fd_);
#else
        const int rc = ::close(fd_);
#endif
        // fd_ is reset even when close fails, so a second Close returns success without closing
        // again.
        fd_ = -1;
        return rc != 0 ? Last_Error() : std::error_code{};
    }

private:
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<Rec_File> Open_Disk_File(const std::string& path, Open_Mode mode, std::error_code& ec) {
    ec.clear();
#ifdef _WIN32
    std::string target;
    if (const File_Error err = Resolve_Write_Target(path, target)) {
        // A failure that carries no error code becomes invalid_argument, so a null result always
        // comes with ec set.
        ec = err.reason ? err.reason : std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    int flags = _O_WRONLY | _O_CREAT | _O_BINARY | (mode == Open_Mode::Append ? _O_APPEND : _O_TRUNC);
    const int fd = ::_open(target.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        ec = Last_Error();
        return nullptr;
    }
#else
    // The rule of every writer: never through a link into a device, never
    // waiting on a FIFO.
    File_Error err;
    const int fd = Open_For_Writing(path, mode == Open_Mode::Append ? Write_Open::Append : Write_Open::Truncate, err);
    if (fd < 0) {
        ec = err.reason ? err.reason : std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
#endif
    return std::make_unique<Disk_File>(fd);
}

std::error_code Write_All(Rec_File& f, const std::string& text) {
    std::error_code ec;
    const size_t n = f.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ec);
    // A short write without an error code is still reported, as io_error.
    if (!ec && n != text.size()) ec = std::make_error_code(std::errc::io_error);
    return ec;
}

}  // namespace tovan
