/*
 * Gives the POSIX answers to the platform path questions: the executable's path from the loader on
 * macOS or from /proc/self/exe elsewhere, write access through access(), and the XDG or home
 * configuration folder.
 */
#if defined(__unix__) || defined(__APPLE__)
#include "common/platform_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <vector>
#endif

namespace tovan {

std::string Running_Executable_Path() {
    namespace fs = std::filesystem;
    std::error_code ec;
#if defined(__APPLE__)
    uint32_t size = 0;
    // The first call, with no buffer, reports the size needed.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buf(size + 1, '\0');
    if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
    const fs::path p = fs::weakly_canonical(fs::path(buf.data()), ec);
    return ec ? std::string(buf.data()) : p.string();
#else
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc the result is empty, and Executable_Path falls back to the name it was given.
    return ec ? std::string() : p.string();
#endif
}

bool May_Write_In(const std::string& folder, const std::string& file) {
    std::error_code ec;
    return ::access(folder.c_str(), W_OK) == 0 &&
           (!std::filesystem::exists(file, ec) || ::access(file.c_str(), W_OK) == 0);
}

std::string User_Config_Dir() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".config").string();
    return {};
}

}  // namespace tovan
#endif
