#pragma once
// Where the running program is and where its installed files lie. An
// installed program finds its data, its documentation and the user manual
// relative to its own folder (<prefix>/bin), so the same build works under
// any prefix and when a package is unpacked somewhere else.
#include <string>

#include "common/platform_paths.h"

namespace tovan {

// The program's path for a start named `argv0`: a name with a folder in it
// is taken as it is (made absolute); a bare name came from PATH, so the
// running executable's own path is used (the current folder has nothing
// to do with it); when that is unknown, the bare name in the current
// folder.
std::string Executable_Path(const std::string& argv0);

// The data folder (FPGA image, shared files) and the documentation folder
// (manual, README, licence) of a program installed in `exe_dir`:
// <exe_dir>/../share/tovan1 and <exe_dir>/../share/doc/tovan1, lexically
// normalised. Empty for an empty `exe_dir`.
std::string Data_Dir_Of(const std::string& exe_dir);
std::string Doc_Dir_Of(const std::string& exe_dir);

}  // namespace tovan
