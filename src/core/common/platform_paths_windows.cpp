/*
 * Gives the Windows answers to the platform path questions, each through wide calls converted to
 * or from UTF-8: the module's file name, a write test with a probe file, and %APPDATA%.
 */
#if defined(_WIN32)
#include "common/platform_paths.h"
#include "common/utf8_path.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tovan {

std::string Running_Executable_Path() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A result that fills the whole buffer may be truncated, so the buffer doubles and the
        // call repeats.
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    return Utf8_Of_Wide(buf);
}

bool May_Write_In(const std::string& folder, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(Fs_Path(file), ec)) {
        const DWORD attributes = GetFileAttributesW(Wide_Of_Utf8(file).c_str());
        // A read-only file, or one whose attributes cannot be read, counts as not writable.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    }
    // A probe file that goes away with its handle.
    const std::wstring probe = (Fs_Path(folder) / L"tovan1-write-probe.tmp").wstring();
    // CREATE_NEW with delete-on-close tests creation in the folder and leaves nothing behind once
    // the handle closes.
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string User_Config_Dir() {
    // The wide variable: a user name need not fit the ANSI code page.
    if (const wchar_t* app = _wgetenv(L"APPDATA"); app && *app) return Utf8_Of_Wide(app);
    return {};
}

}  // namespace tovan
#endif
