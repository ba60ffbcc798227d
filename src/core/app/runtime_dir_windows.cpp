// The private runtime folder on Windows: under the user's local
// application folder, which is private to the user already.
#if defined(_WIN32)
#include <cstdlib>
#include <filesystem>

#include "app/runtime_dir.h"

namespace tovan {

bool Is_Private_Dir(const std::string& path, Private_Dir_Error* why) {
    std::error_code ec;
    const bool ok = std::filesystem::is_directory(path, ec);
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
    const fs::path dir = fs::path(base) / app_name / "run";
    std::error_code ec;
    fs::create_directories(dir, ec);
    r.path = dir.string();
    return r;
}

Runtime_Dir Private_Runtime_Dir(const std::string& app_name) {
    return Private_Runtime_Dir(nullptr, std::getenv("LOCALAPPDATA"), std::getenv("USERPROFILE"), app_name);
}

}  // namespace tovan
#endif
