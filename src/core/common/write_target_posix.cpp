// Where a file may be written, and its opening, on POSIX systems: links
// are followed by hand (lstat) so that only a regular file or nothing is
// written to, and the descriptor is checked before anything is emptied.
#include "common/write_target.h"

#ifdef TOVAN_WRITE_TARGET_POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tovan {

namespace fs = std::filesystem;

namespace {
std::error_code Errno() { return {errno, std::generic_category()}; }
}  // namespace

File_Error Resolve_Write_Target(const std::string& path, std::string& target) {
    fs::path at(path);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return File_Error{File_Fault::Cannot_Write, path, Errno()};
            target = at.string();  // created as a regular file
            return {};
        }
        if (S_ISREG(st.st_mode)) {
            target = at.string();
            return {};
        }
        if (!S_ISLNK(st.st_mode)) return File_Error{File_Fault::Not_Regular_File, path, {}};
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) return File_Error{File_Fault::Cannot_Write, path, ec};
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return File_Error{File_Fault::Cannot_Write, path, std::make_error_code(std::errc::too_many_symbolic_link_levels)};
}

int Open_For_Writing(const std::string& path, Write_Open how, File_Error& err) {
    err = {};
    std::string target;
    if ((err = Resolve_Write_Target(path, target))) return -1;
    // Without O_TRUNC: nothing is emptied before the type is known.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    if (how == Write_Open::Append) flags |= O_APPEND;
    const int fd = ::open(target.c_str(), flags, 0666);
    if (fd < 0) {
        err = File_Error{File_Fault::Cannot_Write, path, Errno()};
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = File_Error{File_Fault::Cannot_Write, path, Errno()};
    } else if (!S_ISREG(st.st_mode)) {
        err = File_Error{File_Fault::Not_Regular_File, path, {}};
    } else if (how == Write_Open::Truncate && ::ftruncate(fd, 0) != 0) {
        err = File_Error{File_Fault::Cannot_Write, path, Errno()};
    } else {
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace tovan
#endif
