#include "settings/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/utf8_path.h"
#include "common/write_target.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#define TOVAN_POSIX 1
#endif
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace tovan {
namespace {

std::string Lower(std::string_view a) {
    std::string out(a);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view s) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<int32_t> Parse_Ini_Integer(std::string_view t) {
    if (t.empty()) return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        i += 1;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) return std::nullopt;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal covers the full 32 bits ($FFFFFFFF is -1).
        const int64_t s = static_cast<int32_t>(static_cast<uint32_t>(v));
        return static_cast<int32_t>(negative ? -s : s);
    }
    const int64_t s = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    if (s < INT32_MIN || s > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(s);
}

void Ini_File::Load_Text(std::string_view text) {
    sections_.clear();
    index_.clear();
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            current = Find(name);
            if (!current) current = &Add_Section(name);
            continue;
        }
        if (!current) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            Add_Entry(*current, Entry{std::string(line), {}, false});
        } else {
            Add_Entry(*current, Entry{std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))),
                                      true});
        }
    }
}

bool Ini_File::Load_File(const std::string& path, Ini_Load_Failure* why) {
    sections_.clear();
    index_.clear();
    Ini_Load_Failure failure = Ini_Load_Failure::None;
    std::string text;
#ifdef TOVAN_POSIX
    // Opened without blocking (a FIFO would wait for a writer) and checked
    // on the open descriptor, so the file read is the file checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = errno == ENOENT || errno == ENOTDIR ? Ini_Load_Failure::Missing : Ini_Load_Failure::Read_Error;
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            failure = Ini_Load_Failure::Read_Error;
        } else if (!S_ISREG(st.st_mode)) {
            failure = Ini_Load_Failure::Not_Regular_File;
        } else if (static_cast<uint64_t>(st.st_size) > Max_Ini_File_Size) {
            failure = Ini_Load_Failure::Too_Large;
        } else {
            // The size may change while reading: never take more than the limit.
            text.resize(Max_Ini_File_Size + 1);
            size_t got = 0;
            while (got < text.size()) {
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (n < 0) {
                    failure = Ini_Load_Failure::Read_Error;
                    break;
                }
                if (n == 0) break;
                got += static_cast<size_t>(n);
            }
            text.resize(got);
            if (got > Max_Ini_File_Size) failure = Ini_Load_Failure::Too_Large;
        }
        ::close(fd);
    }
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path at = Fs_Path(path);
    const fs::file_status st = fs::status(at, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        failure = Ini_Load_Failure::Read_Error;  // there may be a file we may not read: keep it
    } else if (!fs::exists(st)) {
        failure = Ini_Load_Failure::Missing;
    } else if (!fs::is_regular_file(st)) {
        failure = Ini_Load_Failure::Not_Regular_File;
    } else if (fs::file_size(at, ec) > Max_Ini_File_Size) {
        failure = Ini_Load_Failure::Too_Large;
    } else {
        std::ifstream f(at, std::ios::binary);
        std::ostringstream ss;
        if (f) ss << f.rdbuf();
        if (!f || f.bad()) failure = Ini_Load_Failure::Read_Error;
        else text = ss.str();
        if (text.size() > Max_Ini_File_Size) failure = Ini_Load_Failure::Too_Large;
    }
#endif
    if (why) *why = failure;
    if (failure != Ini_Load_Failure::None) return false;
    Load_Text(text);
    return true;
}

std::string Ini_File::Text(std::string_view line_end) const {
    std::string out;
    for (const Section& s : sections_) {
        out += '[';
        out += s.name;
        out += ']';
        out += line_end;
        for (const Entry& e : s.entries) {
            out += e.key;
            if (e.has_value) {
                out += '=';
                out += e.value;
            }
            out += line_end;
        }
        out += line_end;
    }
    return out;
}

Ini_File::Section* Ini_File::Find(std::string_view name) {
    const auto it = index_.find(Lower(name));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

const Ini_File::Section* Ini_File::Find(std::string_view name) const {
    const auto it = index_.find(Lower(name));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

Ini_File::Section& Ini_File::Add_Section(std::string_view name) {
    index_.emplace(Lower(name), sections_.size());
    sections_.push_back(Section{std::string(name), {}, {}});
    return sections_.back();
}

void Ini_File::Add_Entry(Section& s, Entry e) {
    if (e.has_value) s.keys.emplace(Lower(e.key), s.entries.size());  // the first one stays
    s.entries.push_back(std::move(e));
}

const Ini_File::Entry* Ini_File::Find_Key(const Section& s, std::string_view key) {
    const auto it = s.keys.find(Lower(key));
    return it == s.keys.end() ? nullptr : &s.entries[it->second];
}

bool Ini_File::Has_Section(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> Ini_File::Section_Names() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::pair<std::string, std::string>> Ini_File::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (e.has_value) out.emplace_back(e.key, e.value);
    return out;
}

void Ini_File::Erase_Section(std::string_view section) {
    const auto it = index_.find(Lower(section));
    if (it == index_.end()) return;
    const size_t gone = it->second;
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(gone));
    index_.erase(it);
    for (auto& [name, i] : index_)
        if (i > gone) --i;
}

std::optional<std::string> Ini_File::Read_String(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    const Entry* e = Find_Key(*s, key);
    if (!e) return std::nullopt;
    return e->value;
}

int32_t Ini_File::Read_Integer(std::string_view section, std::string_view key, int32_t def) const {
    const auto s = Read_String(section, key);
    if (!s) return def;
    return Parse_Ini_Integer(*s).value_or(def);
}

bool Ini_File::Read_Bool(std::string_view section, std::string_view key, bool def) const {
    return Read_Integer(section, key, def ? 1 : 0) != 0;
}

void Ini_File::Write_String(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = Find(section);
    if (!s) s = &Add_Section(section);
    if (const Entry* e = Find_Key(*s, key)) {
        s->entries[static_cast<size_t>(e - s->entries.data())].value = std::string(value);
        return;
    }
    Add_Entry(*s, Entry{std::string(key), std::string(value), true});
}

void Ini_File::Write_Integer(std::string_view section, std::string_view key, int32_t value) {
    Write_String(section, key, std::to_string(value));
}

void Ini_File::Write_Bool(std::string_view section, std::string_view key, bool value) {
    Write_String(section, key, value ? "1" : "0");
}

namespace {

namespace fs = std::filesystem;

// The longest file name the folder takes.
size_t Name_Max(const fs::path& dir) {
#ifdef TOVAN_POSIX
    const long n = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (n > 0) return static_cast<size_t>(n);
#else
    (void)dir;
#endif
    return 255;
}

// The name of a temporary file of the file named `name`: "<name>.tmp<slot>",
// or, where that would pass the folder's limit, as much of the name as fits
// (whole UTF-8 characters), "~" and eight hex digits of a digest of the
// whole name before ".tmp<slot>". So every name that fits has temporaries
// that fit, and names alike but for their end still have their own (two
// files sharing them would still be safe: the locks keep the writes apart).
std::string Temporary_Name(const std::string& name, int slot, size_t name_max) {
    const std::string suffix = ".tmp" + std::to_string(slot);
    if (name.size() + suffix.size() <= name_max) return name + suffix;
    uint32_t digest = 2166136261u;  // FNV-1a
    for (const unsigned char c : name) digest = (digest ^ c) * 16777619u;
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(digest));
    const size_t tag_size = 9;
    size_t keep = std::min(name.size(), name_max > suffix.size() + tag_size ? name_max - suffix.size() - tag_size : 0);
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // not within a character
    return name.substr(0, keep) + tag + suffix;
}

#ifdef TOVAN_POSIX

std::error_code Errno() { return {errno, std::generic_category()}; }

bool Same_File(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A temporary file that is a regular file and that no write holds locked
// was left by a write that did not end (its process died with the lock):
// it is removed. Anything else at that name stays: a write under way, a
// file we may not open, or what is no regular file.
void Remove_If_Stale(const std::string& tmp) {
    struct stat at {};
    if (::lstat(tmp.c_str(), &at) != 0 || !S_ISREG(at.st_mode)) return;
    int fd = ::open(tmp.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {};
    // Under the lock the name is checked again: the file removed is the one
    // found unlocked, never a new write's file that took its place.
    if (::fstat(fd, &held) == 0 && Same_File(at, held) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(tmp.c_str(), &at) == 0 && Same_File(at, held))
        ::unlink(tmp.c_str());
    ::close(fd);
}

// Makes a fresh temporary file for a write of `target` in the first free
// slot and holds it locked until it is closed, so that other writes of
// the same file see it at work. Stale temporaries of `target` are removed
// first; nothing else in the folder is looked at. Returns the descriptor
// and its path, or -1 with the error.
int Create_Temporary(const fs::path& target, std::string& tmp, std::error_code& ec) {
    const fs::path dir = target.parent_path();
    const std::string name = target.filename().string();
    const size_t name_max = Name_Max(dir);
    std::string paths[Temporary_Slots];
    for (int k = 0; k < Temporary_Slots; ++k) {
        paths[k] = (dir / Temporary_Name(name, k, name_max)).string();
        Remove_If_Stale(paths[k]);
    }
    for (const std::string& p : paths) {
        // A fresh file of our own: whatever stands under that name (a write
        // under way, a link someone put there) is not written through.
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // taken: the next slot
            ec = Errno();
            return -1;
        }
        // Locked at once; held by another, it was found between its creation
        // and this lock and taken for stale: left to the one that removes it.
        // Where the file system has no locks the write goes on unlocked (and
        // such a temporary is never taken for stale).
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        struct stat mine {}, at {};
        if (::fstat(fd, &mine) != 0 || ::lstat(p.c_str(), &at) != 0 || !Same_File(mine, at)) {
            ::close(fd);  // removed before it was locked
            continue;
        }
        tmp = p;
        return fd;
    }
    ec = std::make_error_code(std::errc::device_or_resource_busy);
    return -1;
}

#endif

}  // namespace

std::string Temporary_Path(const std::string& path, int slot) {
    const fs::path p = Fs_Path(path);
    return Path_Text(p.parent_path() /
                     Fs_Path(Temporary_Name(Path_Text(p.filename()), slot, Name_Max(p.parent_path()))));
}

File_Error Write_File_Atomically(const std::string& path, std::string_view content) {
    auto failed = [&path](std::error_code reason) { return File_Error{File_Fault::Cannot_Write, path, reason}; };
    std::error_code ec;
    // Write through a link to the file it names, so the link stays.
    std::string resolved;
    if (File_Error err = Resolve_Write_Target(path, resolved)) return err;
    const fs::path target = Fs_Path(resolved);
#ifdef TOVAN_POSIX
    // A file the user made read-only stays as it is (the rename alone would
    // only need the folder to be writable).
    mode_t mode = 0644;
    struct stat old_stat {};
    if (::stat(target.c_str(), &old_stat) == 0) {
        if (::access(target.c_str(), W_OK) != 0) return failed(Errno());
        mode = old_stat.st_mode & 07777;
    }
    std::string tmp;
    const int fd = Create_Temporary(target, tmp, ec);
    if (fd < 0) return failed(ec);
    ::fchmod(fd, mode);
    // The lock goes with the last descriptor of the file: a second one keeps
    // it until the rename is done, so that no other write takes the file for
    // stale meanwhile.
    const int lock_fd = ::dup(fd);
    const auto give_up = [&](std::error_code why) {
        ::unlink(tmp.c_str());
        if (lock_fd >= 0) ::close(lock_fd);
        return failed(why);
    };
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::error_code why = Errno();
            ::close(fd);
            return give_up(why);
        }
        done += static_cast<size_t>(n);
    }
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (synced != 0 || closed != 0) return give_up(std::error_code(synced != 0 ? synced : closed, std::generic_category()));
    const int renamed = ::rename(tmp.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (renamed != 0) return give_up(std::error_code(renamed, std::generic_category()));
    if (lock_fd >= 0) ::close(lock_fd);
    return {};
#else
    const fs::path tmp = Fs_Path(Temporary_Path(resolved, 0));
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return failed({});
        f.write(content.data(), static_cast<std::streamsize>(content.size()));
        f.flush();
        if (!f) {
            std::error_code ignore;
            fs::remove(tmp, ignore);
            return failed(std::make_error_code(std::errc::io_error));
        }
    }
#if defined(_WIN32)
    // Replaces the file in one step, and only once the new text is on disk.
    if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec.assign(static_cast<int>(GetLastError()), std::system_category());
#else
    fs::rename(tmp, target, ec);
#endif
    if (ec) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        return failed(ec);
    }
    return {};
#endif
}

}  // namespace tovan
