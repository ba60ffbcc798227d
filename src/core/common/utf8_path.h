#pragma once
// Paths cross the core as UTF-8 text in std::string. These turn such a text
// into the system's path and back: on Windows through the wide (UTF-16)
// API, since the narrow one goes through the ANSI code page and cannot name
// most non-ASCII files; on POSIX systems the bytes are kept exactly as they
// are (a file name need not be valid UTF-8 there and must still open).
#include <filesystem>
#include <string>

namespace tovan {

// The system's path named by `utf8`. Never throws: on Windows a sequence
// that is not UTF-8 becomes U+FFFD (and names no file of ours).
std::filesystem::path Fs_Path(const std::string& utf8);

// The text of a path from the system: UTF-8 on Windows, its bytes on POSIX.
std::string Path_Text(const std::filesystem::path& p);

// An environment variable as UTF-8 text (Windows: its wide value); empty
// when it is unset.
std::string Environment_Text(const char* name);

#if defined(_WIN32)
std::wstring Wide_Of_Utf8(const std::string& utf8);
std::string Utf8_Of_Wide(const std::wstring& wide);
#endif

}  // namespace tovan
