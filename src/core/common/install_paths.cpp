#include "common/install_paths.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>

#include <vector>
#endif

namespace tovan {
namespace {

namespace fs = std::filesystem;

std::string Beside(const std::string& exe_dir, const char* relative) {
    if (exe_dir.empty()) return {};
    return (fs::path(exe_dir) / relative).lexically_normal().string();
}

}  // namespace

std::string Running_Executable_Path() {
#if defined(_WIN32)
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    return fs::path(buf).string();
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buf(size + 1, '\0');
    if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::path(buf.data()), ec);
    return ec ? std::string(buf.data()) : p.string();
#else
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
#endif
}

std::string Executable_Path(const std::string& argv0) {
    const fs::path given(argv0);
    std::error_code ec;
    if (!given.has_parent_path()) {
        if (const std::string running = Running_Executable_Path(); !running.empty()) return running;
    }
    const fs::path abs = fs::absolute(given, ec);
    return ec ? argv0 : abs.string();
}

std::string Data_Dir_Of(const std::string& exe_dir) { return Beside(exe_dir, "../share/tovan1"); }

std::string Doc_Dir_Of(const std::string& exe_dir) { return Beside(exe_dir, "../share/doc/tovan1"); }

}  // namespace tovan
