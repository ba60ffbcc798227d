// The private runtime folder on Windows: under the user's local
// application folder, which is private to the user already.
#if defined(_WIN32)
#include <cstdlib>
#include <filesystem>

#include "app/runtime_dir.h"
#include "common/utf8_path.h"

namespace tovan {

bool Is_Private_Dir(const std::string& path, Private_Dir_Error* why) {
    std::error_code ec;
    const bool ok = std::filesystem::is_directory(Fs_Path(path), ec);
    if (!ok && why) *why = {Private_Dir_Fault::Not_A_Folder, path, {}};
    return ok;
}

bool Owned_By_User(const std::string&, Private_Dir_Error*) { return true; }

Runtime_Dir Private_Runtime_Dir(const char*, const char* xdg_cache_home, const char* home,
                                const std::string& app_name) {
    // Elsewhere the per-user local application folder is private already.
    namespace fs = std::filesystem;
    Runtime_Dir r;
    const char* base = xdg_cache_home && *xdg_cache_home ? xdg_cache_home : home;
    if (!base || !*base) {
        r.error = {Private_Dir_Fault::No_Home, {}, {}};
        return r;
    }
    const fs::path dir = Fs_Path(base) / Fs_Path(app_name) / "run";
    std::error_code ec;
    fs::create_directories(dir, ec);
    r.path = Path_Text(dir);
    return r;
}

Runtime_Dir Private_Runtime_Dir(const std::string& app_name) {
    // The wide variables: a user name need not fit the ANSI code page.
    const std::string local = Environment_Text("LOCALAPPDATA"), profile = Environment_Text("USERPROFILE");
    return Private_Runtime_Dir(nullptr, local.empty() ? nullptr : local.c_str(),
                               profile.empty() ? nullptr : profile.c_str(), app_name);
}

}  // namespace tovan
#endif
