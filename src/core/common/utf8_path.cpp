/*
 * Converts between UTF-8 text and the system's paths and environment values. On Windows each
 * conversion goes through the wide API: a first call sizes the result and a second fills it. On
 * other systems the bytes pass through unchanged.
 */
#include "common/utf8_path.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tovan {

#if defined(_WIN32)

std::wstring Wide_Of_Utf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    // With no output buffer the call only returns the needed count of wide characters; zero means
    // failure, which gives an empty result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8_Of_Wide(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::filesystem::path Fs_Path(const std::string& utf8) { return std::filesystem::path(Wide_Of_Utf8(utf8)); }

std::string Path_Text(const std::filesystem::path& p) { return Utf8_Of_Wide(p.native()); }

std::string Environment_Text(const char* name) {
    // An unset variable and an empty one both yield an empty string.
    const wchar_t* v = _wgetenv(Wide_Of_Utf8(name).c_str());
    return v ? Utf8_Of_Wide(v) : std::string();
}

#else

std::filesystem::path Fs_Path(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Path_Text(const std::filesystem::path& p) { return p.native(); }

std::string Environment_Text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

#endif

}  // namespace tovan
