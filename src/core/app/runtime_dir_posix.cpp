// The private runtime folder on POSIX systems: $XDG_RUNTIME_DIR when it is
// the user's own and not writable by others, else ~/.cache/<app>/run
// (mode 0700); a folder of someone else's is refused.
#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/runtime_dir.h"

namespace tovan {

bool Is_Private_Dir(const std::string& path, Private_Dir_Error* why) {
    struct stat st {};
    // lstat examines a symbolic link itself, so a link to a directory is not S_ISDIR and is
    // refused as Not_A_Folder.
    if (::lstat(path.c_str(), &st) != 0) {
        // errno is read straight after the failed lstat, before another call can change it.
        if (why) *why = {Private_Dir_Fault::Cannot_Check, path, std::error_code(errno, std::generic_category())};
        return false;
    }
    Private_Dir_Fault fault = Private_Dir_Fault::None;
    // The checks run in order and only the first fault is reported: another user's directory that
    // is also group-writable comes back as Other_Owner.
    if (!S_ISDIR(st.st_mode)) fault = Private_Dir_Fault::Not_A_Folder;
    else if (st.st_uid != ::geteuid()) fault = Private_Dir_Fault::Other_Owner;
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) fault = Private_Dir_Fault::Writable_By_Others;
    if (fault != Private_Dir_Fault::None && why) *why = {fault, path, {}};
    return fault == Private_Dir_Fault::None;
}

bool Owned_By_User(const std::string& path, Private_Dir_Error* why) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // A missing path counts as owned, because nothing there belongs to anyone else.
        if (errno == ENOENT) return true;
        if (why) *why = {Private_Dir_Fault::Cannot_Check, path, std::error_code(errno, std::generic_category())};
        return false;
    }
    if (st.st_uid == ::geteuid()) return true;
    if (why) *why = {Private_Dir_Fault::Other_Owner, path, {}};
    return false;
}

Runtime_Dir Private_Runtime_Dir(const char* xdg_runtime_dir, const char* xdg_cache_home, const char* home,
                                const std::string& app_name) {
    namespace fs = std::filesystem;
    Runtime_Dir r;
    Private_Dir_Error refused;
    // An empty or relative XDG_RUNTIME_DIR is ignored. A refused one leaves its reason in
    // `refused`, which is used only when no cache folder can be chosen.
    if (xdg_runtime_dir && *xdg_runtime_dir && fs::path(xdg_runtime_dir).is_absolute()) {
        if (Is_Private_Dir(xdg_runtime_dir, &refused)) {
            r.path = xdg_runtime_dir;
            return r;
        }
    }
    fs::path cache;
    if (xdg_cache_home && *xdg_cache_home && fs::path(xdg_cache_home).is_absolute()) cache = xdg_cache_home;
    else if (home && *home && fs::path(home).is_absolute()) cache = fs::path(home) / ".cache";
    if (cache.empty()) {
        // When XDG_RUNTIME_DIR was refused, that reason takes precedence over No_Home.
        r.error = refused ? refused : Private_Dir_Error{Private_Dir_Fault::No_Home, {}, {}};
        return r;
    }
    const fs::path dir = cache / app_name / "run";
    std::error_code ec;
    // Creation errors are ignored here; the Is_Private_Dir check below refuses a folder that could
    // not be made.
    fs::create_directories(dir, ec);
    // A folder of ours gets its mode put right; someone else's is refused.
    struct stat st {};
    // The mode is set only when lstat shows a real directory owned by the effective user. Default
    // creation can leave group or other write bits, and 0700 clears them. A link or someone else's
    // folder keeps its mode and is refused below.
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) ::chmod(dir.c_str(), 0700);
    Private_Dir_Error why;
    // The error reported is this folder's own; an earlier XDG refusal is dropped.
    if (!Is_Private_Dir(dir.string(), &why)) {
        r.error = why;
        return r;
    }
    r.path = dir.string();
    return r;
}

Runtime_Dir Private_Runtime_Dir(const std::string& app_name) {
    // getenv returns null for an unset variable; the overload treats null and empty alike.
    return Private_Runtime_Dir(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"),
                               app_name);
}

}  // namespace tovan
#endif
