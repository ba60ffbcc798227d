#pragma once
// Where a file of ours may be written: one rule for every writer (the
// settings file, data files and exports, the recorder's files, the
// frequency-meter log). A path is written when it is a regular file or does
// not exist yet; a symbolic link is followed to the file it names and stays
// a link, so it is written through only to a regular file or to a path that
// does not exist yet (then created as a regular file where the link
// points). A device, a FIFO, a socket or a folder, itself or at the end of
// a link, is never opened for writing, and nothing is ever waited on.
#include <string>

#include "common/file_error.h"

#if defined(__unix__) || defined(__APPLE__)
#define TOVAN_WRITE_TARGET_POSIX 1
#endif

namespace tovan {

// Follows the links from `path` to where a write must go (`target`: the
// path itself when it is no link). An error when that is not a regular file
// nor a missing path (Not_Regular_File), or the links cannot be followed
// (Cannot_Write with the system's reason: a loop, a folder without access).
File_Error Resolve_Write_Target(const std::string& path, std::string& target);

#ifdef TOVAN_WRITE_TARGET_POSIX
enum class Write_Open { Truncate, Append };

// Opens `path` for writing under the rule above and returns the descriptor
// (close-on-exec, blocking writes), or -1 with the error in `err`. The
// open itself never blocks (a FIFO put in place meanwhile is refused, not
// waited on) and never follows a link put in place meanwhile; the type is
// checked on the opened descriptor, and the file is emptied (Truncate) only
// after that check. Created files get mode 0666 less the umask.
int Open_For_Writing(const std::string& path, Write_Open how, File_Error& err);
#endif

}  // namespace tovan
