/*
 * Finds the program's own path and the installed data and documentation folders beside it; for a
 * bare name it relies on the platform's Running_Executable_Path.
 */
#include "common/install_paths.h"

#include <filesystem>
#include <system_error>

#include "common/platform_paths.h"
#include "common/utf8_path.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

std::string Beside(const std::string& exe_dir, const char* relative) {
    // Without this guard, an empty folder would yield a path relative to the current folder.
    if (exe_dir.empty()) return {};
    return Path_Text((Fs_Path(exe_dir) / relative).lexically_normal());
}

}  // namespace

std::string Executable_Path(const std::string& argv0) {
    const fs::path given = Fs_Path(argv0);
    std::error_code ec;
    if (!given.has_parent_path()) {
        if (const std::string running = Running_Executable_Path(); !running.empty()) return running;
    }
    const fs::path abs = fs::absolute(given, ec);
    // When absolute fails, argv0 is returned as given.
    return ec ? argv0 : Path_Text(abs);
}

std::string Data_Dir_Of(const std::string& exe_dir) { return Beside(exe_dir, "../share/tovan1"); }

std::string Doc_Dir_Of(const std::string& exe_dir) { return Beside(exe_dir, "../share/doc/tovan1"); }

}  // namespace tovan
