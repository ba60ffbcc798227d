#pragma once
// The system's side of paths, one implementation per system
// (platform_paths_posix.cpp, platform_paths_windows.cpp; each compiles to
// nothing elsewhere). The rules built on them are plain C++
// (install_paths.h, the settings file's place).
#include <string>

namespace tovan {

// The program's own file as the system knows it (Linux: /proc/self/exe;
// macOS: the loader's path; Windows: the module's file name); empty when
// the system cannot say.
std::string Running_Executable_Path();

// Whether this user may create or replace `file` in `folder` (`file`
// need not exist). POSIX asks access(); Windows tries to create a probe
// file there, since its folder permissions are not in the attributes.
bool May_Write_In(const std::string& folder, const std::string& file);

// The folder of the user's configuration: $XDG_CONFIG_HOME (when absolute)
// or ~/.config on POSIX systems, %APPDATA% on Windows; empty when unknown.
std::string User_Config_Dir();

}  // namespace tovan
