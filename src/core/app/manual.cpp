/*
 * Looks for the user manual: the interface language's file first in `exe_dir`/doc and then in
 * `doc_dir`, then the other language's file in the same two folders. It stops at the first regular
 * file and records every path it tried. Installed_Doc_Dir gets the documentation folder from the
 * running executable's parent folder.
 */
#include "app/manual.h"

#include <filesystem>

#include "common/install_paths.h"
#include "common/utf8_path.h"


namespace tovan {

std::string Manual_File_Name(bool russian) {
    return std::string("tovan1_manual_") + (russian ? "ru" : "en") + ".html";
}

Manual_Lookup Find_Manual(const std::string& exe_dir, const std::string& doc_dir, bool russian) {
    namespace fs = std::filesystem;
    Manual_Lookup r;
    // An empty `exe_dir` leaves this slot empty, and the loop skips empty slots, as it does an
    // empty `doc_dir`.
    const std::string folders[2] = {exe_dir.empty() ? std::string() : Path_Text(Fs_Path(exe_dir) / "doc"),
                                     doc_dir};
    // With russian true and both folders set, this tries exe/doc/..._ru, doc_dir/..._ru,
    // exe/doc/..._en and then doc_dir/..._en, so `tried` holds at most four paths.
    for (const bool lang : {russian, !russian}) {
        for (const std::string& folder : folders) {
            if (folder.empty()) continue;
            const std::string path = Path_Text(Fs_Path(folder) / Manual_File_Name(lang));
            r.tried.push_back(path);
            // The error_code overload does not throw: a path that cannot be examined counts as
            // absent and the search goes on.
            std::error_code ec;
            if (fs::is_regular_file(Fs_Path(path), ec)) {
                r.path = path;
                return r;
            }
        }
    }
    return r;
}

std::string Installed_Doc_Dir() {
    return Doc_Dir_Of(Path_Text(Fs_Path(Running_Executable_Path()).parent_path()));
}

}  // namespace tovan
