// Where a file may be written on systems without POSIX links (Windows):
// a link is resolved by the library, and only a regular file or nothing is
// written to.
#include "common/write_target.h"

#ifndef TOVAN_WRITE_TARGET_POSIX
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"

namespace tovan {

namespace fs = std::filesystem;

File_Error Resolve_Write_Target(const std::string& path, std::string& target) {
    std::error_code ec;
    fs::path at = Fs_Path(path);
    if (fs::is_symlink(at, ec)) {
        const fs::path resolved = fs::weakly_canonical(at, ec);
        if (!ec) at = resolved;
    }
    if (fs::exists(at, ec) && !fs::is_regular_file(at, ec)) return File_Error{File_Fault::Not_Regular_File, path, {}};
    target = Path_Text(at);
    return {};
}

}  // namespace tovan
#endif
