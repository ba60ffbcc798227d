/*
 * Carries out the File menu's save, open and export commands on the session's live frame and
 * settings. Each save asks for a path through Ask_Save, which remembers the chosen folder, then
 * writes through Write, which reports any failure in a message box. Data saves and raw binary
 * exports also write a companion file named by swapping the extension, asking first before
 * replacing one that exists. Frames are copied out under the session's lock, and a loaded data
 * file replaces the live frame only after the acquisition thread has stopped. Settings from a file
 * reach the instrument's settings only when the file loaded, and callers make them take effect
 * through Apply_Settings.
 */
#include "files/files_service.h"

#include <filesystem>

#include "app/handoff.h"
#include "files/exports.h"
#include "files/tvd_file.h"
#include "i18n/file_texts.h"
#include "i18n/files_texts.h"
#include "i18n/handoff_texts.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

namespace tovan {

namespace fs = std::filesystem;

std::string Replace_Extension(const std::string& path, const std::string& ext) {
    return fs::path(path).replace_extension(ext).string();
}

std::string Folder_Of(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string File_Name_Of(const std::string& path) { return fs::path(path).filename().string(); }

// True when both paths name one file (a companion that would replace the
// file it belongs to).
static bool Same_File(const std::string& a, const std::string& b) {
    std::error_code ec;
    // weakly_canonical resolves the existing part of each path and normalises the rest, so two
    // spellings of one file compare equal; the plain string comparison also catches identical
    // strings.
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) || a == b;
}

Files_Service::Files_Service(Session& session, Display_State& view, Prompts& prompts, Files_Hooks hooks)
    : session_(session), view_(view), prompts_(prompts), hooks_(std::move(hooks)) {}

std::string Files_Service::Proposed_Name(const std::string& ext) const {
    // With_Frame hands back the lambda's result, so the flag is read under the session's lock.
    const bool from_file = session_.With_Frame([](const Frame_Data& f, const Status_Values&) { return f.From_File; });
    // Data_File_Name holds only a file name, so with "run1.tvd" and ".bmp" the dialog proposes
    // "run1.bmp" in the last folder; a frame that did not come from a file gives "*.bmp".
    if (from_file && !view_.Data_File_Name.empty()) return Replace_Extension(view_.Data_File_Name, ext);
    return "*" + ext;
}

std::optional<std::string> Files_Service::Ask_Save(const Text_Pair& title, const Text_Pair& filter,
                                                   const std::string& ext) {
    File_Dialog_Request r;
    r.save = true;
    r.title = title(Ru());
    r.initial_dir = session_.Last_Dir();
    r.default_ext = ext;
    r.filter = filter(Ru());
    r.file_name = Proposed_Name(ext);
    std::optional<std::string> path = prompts_.File_Dialog(r);
    // An empty answer counts as a cancel, so the remembered folder is not replaced by an empty
    // one.
    if (path && path->empty()) path.reset();
    // The next file dialog of either kind opens in this folder.
    if (path) session_.Set_Last_Dir(Folder_Of(*path));
    return path;
}

std::optional<std::string> Files_Service::Ask_Open(const Text_Pair& title, const Text_Pair& filter,
                                                   const std::string& ext) {
    File_Dialog_Request r;
    r.title = title(Ru());
    r.initial_dir = session_.Last_Dir();
    r.default_ext = ext;
    r.filter = filter(Ru());
    std::optional<std::string> path = prompts_.File_Dialog(r);
    if (path && path->empty()) path.reset();
    if (path) session_.Set_Last_Dir(Folder_Of(*path));
    return path;
}

void Files_Service::Tell(const Text_Pair& title, const std::string& path, const Text_Pair& what, Prompt_Icon icon) {
    // The message is the path with the localised text appended directly after it.
    prompts_.Message_Box(title(Ru()), path + what(Ru()), icon, Prompt_Buttons::Ok);
}

bool Files_Service::Write(const std::string& path, const std::string& bytes, const Text_Pair& title) {
    const File_Error err = Write_File_Atomically(path, bytes);
    // A File_Error converts to true only on failure.
    if (!err) return true;
    // The message of a file that cannot be created, followed by why: a
    // full disk or a folder in the way is worth knowing.
    std::string why = Reason_Text(err.reason, Ru());
    // When the reason has no text of its own but the target is not a regular file, that case gets
    // its own message.
    if (why.empty() && err.fault == File_Fault::Not_Regular_File) why = file_text::Not_Regular_File(Ru());
    std::string text = path + files_text::Cannot_Create(Ru());
    // The reason, when there is one, goes on its own line below the main message.
    if (!why.empty()) text += "\r\n" + why;
    prompts_.Message_Box(title(Ru()), text, Prompt_Icon::Error, Prompt_Buttons::Ok);
    return false;
}

bool Files_Service::May_Replace(const std::string& path, const Text_Pair& title) {
    std::error_code ec;
    // symlink_status is used so that a link whose target is missing still counts as an existing
    // file and the user is asked.
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    return prompts_.Message_Box(title(Ru()), path + files_text::Ask_Replace(Ru()), Prompt_Icon::Warning,
                                Prompt_Buttons::Yes_No) == Prompt_Answer::Yes;
}

Ini_Load_Failure Files_Service::Read_Settings_File(const std::string& path) {
    // Loaded first, read into the settings only when it loaded: a file that
    // does not load must not touch them (reading it as empty would drop the
    // trigger level's fraction, for one).
    Ini_File ini;
    Ini_Load_Failure why = Ini_Load_Failure::None;
    if (ini.Load_File(path, &why)) Read_Settings(ini, false, session_.Inst().Settings);
    // why stays None when the file loaded.
    return why;
}

bool Files_Service::Write_Settings_File(const std::string& path, const std::string& header, const Text_Pair& title) {
    // The file is made anew with its header line, then the settings
    // writer adds the sections (keeping a header in section form).
    if (!Write(path, header, title)) return false;
    if (const File_Error err = Write_Settings(path, false, session_.Inst().Settings, System_Info{})) {
        std::string text = path + files_text::Cannot_Create(Ru());
        const std::string why = Reason_Text(err.reason, Ru());
        if (!why.empty()) text += "\r\n" + why;
        prompts_.Message_Box(title(Ru()), text, Prompt_Icon::Error, Prompt_Buttons::Ok);
        return false;
    }
    return true;
}

std::unique_ptr<Frame_Data> Files_Service::Frame_Copy() const {
    // Only the copy happens under the lock; encoding and writing then work on a frame that
    // acquisition cannot change.
    auto copy = std::make_unique<Frame_Data>();
    session_.With_Frame([&](const Frame_Data& f, const Status_Values&) { *copy = f; });
    return copy;
}

bool Files_Service::Save_Data() {
    if (!Available()) return false;
    const std::optional<std::string> path =
        Ask_Save(files_text::Save_Data_Dialog, files_text::Data_Save_Filter, ".tvd");
    if (!path) return false;
    const std::unique_ptr<Frame_Data> frame = Frame_Copy();
    if (!Write(*path, Encode_TVD(*frame), files_text::Save_Data_Title)) return false;
    // After a successful write the screen shows the new name, and marking the frame as from a file
    // makes later save dialogs propose names based on it.
    view_.Data_File_Name = File_Name_Of(*path);
    session_.With_Frame_Mutable([](Frame_Data& f, Status_Values&) { f.From_File = true; });
    session_.Inst().Refresh_View();

    // For example, "D:\m\run1.tvd" gives "D:\m\run1.tvs".
    const std::string tvs = Replace_Extension(*path, ".tvs");
    if (Same_File(tvs, *path)) return true;  // named ".tvs" itself: the data stays
    // Declining the replacement returns false even though the data file itself was already
    // written.
    if (!May_Replace(tvs, files_text::Companion_Title)) return false;
    return Write_Settings_File(tvs, "Tovan1 SETTINGS FILE \r\n\r\n", files_text::Companion_Title);
}

void Files_Service::Open_Data() {
    if (!Available()) return;
    const std::optional<std::string> path =
        Ask_Open(files_text::Open_Data_Dialog, files_text::Data_Open_Filter, ".tvd");
    if (path) Load_Data_File(*path);
}

bool Files_Service::Load_Data_File(const std::string& path) {
    // Only the first TVD_Max_Used_Size bytes are read; nothing comes back when the file cannot be
    // read.
    const std::optional<std::string> bytes = Read_File_Prefix(path, TVD_Max_Used_Size);
    if (!bytes) {
        Tell(Txt_Handoff_Data_Title, path, files_text::Not_Found, Prompt_Icon::Warning);
        return false;
    }
    // The file is decoded into a separate frame so that a rejected file leaves the live frame
    // untouched.
    auto loaded = std::make_unique<Frame_Data>();
    switch (Decode_TVD(*bytes, *loaded)) {
    case TVD_Status::Invalid_Format:
        Tell(Txt_Handoff_Data_Title, path, files_text::Invalid_Format, Prompt_Icon::Warning);
        return false;
    case TVD_Status::CRC_Error:
        Tell(Txt_Handoff_Data_Title, path, files_text::CRC_Error, Prompt_Icon::Warning);
        return false;
    case TVD_Status::Ok:
        break;
    }
    // A frame still being decoded would replace the loaded one: let the
    // acquisition thread finish its pass first.
    session_.Stop_And_Wait();
    session_.With_Frame_Mutable([&](Frame_Data& f, Status_Values&) { f = *loaded; });
    view_.Data_File_Name = File_Name_Of(path);
    Instrument& inst = session_.Inst();
    inst.Refresh_View();

    const std::string tvs = Replace_Extension(path, ".tvs");
    std::error_code ec;
    // An error while checking counts as no companion, so no question is asked.
    if (fs::exists(tvs, ec) &&
        prompts_.Message_Box(Txt_Handoff_Data_Title(Ru()), tvs + files_text::Ask_Open_Companion(Ru()),
                             Prompt_Icon::Question, Prompt_Buttons::Yes_No) == Prompt_Answer::Yes)
        Read_Settings_File(tvs);
    // The scroll position goes back to 0 for the new frame whether or not a companion was read.
    inst.Settings.X_Pos = 0;
    inst.Apply_Settings();
    return true;
}

void Files_Service::Save_Settings_As() {
    const std::optional<std::string> path =
        Ask_Save(files_text::Save_Settings_Dialog, files_text::Settings_Save_Filter, ".tvs");
    // The header is in section form, and the dialog's own title heads any error message.
    if (path) Write_Settings_File(*path, "[Tovan1 SETTINGS FILE]\r\n\r\n", files_text::Save_Settings_Dialog);
}

void Files_Service::Open_Settings() {
    const std::optional<std::string> path =
        Ask_Open(files_text::Open_Settings_Dialog, files_text::Settings_Open_Filter, ".tvs");
    if (path) Load_Settings_File(*path);
}

bool Files_Service::Load_Settings_File(const std::string& path) {
    // Only a file that can be read is taken; a text without settings
    // gives every key its default.
    if (!Read_File_Prefix(path, 1)) {
        Tell(Txt_Handoff_Settings_Title, path, files_text::Not_Found, Prompt_Icon::Warning);
        return false;
    }
    Instrument& inst = session_.Inst();
    const Ini_Load_Failure why = Read_Settings_File(path);
    if (why != Ini_Load_Failure::None) {
        // It opened, but it is not a file of settings (too large, not a
        // regular file) or vanished meanwhile: nothing changes.
        const std::string text = Ini_Load_Message(why, path, Ru(), Unread_Settings::Unchanged);
        prompts_.Message_Box(Txt_Handoff_Settings_Title(Ru()),
                             text.empty() ? path + files_text::Not_Found(Ru()) : text, Prompt_Icon::Warning,
                             Prompt_Buttons::Ok);
        return false;
    }
    // Settings are applied only after the whole file has been read into them.
    inst.Apply_Settings();
    return true;
}

void Files_Service::Open_Path(const std::string& path) {
    if (Is_Settings_File(path)) {
        Load_Settings_File(path);
    } else if (!Available()) {
        // The next frame would replace it at once.
        Tell(Txt_Handoff_Data_Title, path, Txt_Handoff_Running, Prompt_Icon::Error);
    } else {
        Load_Data_File(path);
    }
}

bool Files_Service::Export_Image() {
    if (!Available()) return false;
    const std::optional<std::string> path =
        Ask_Save(files_text::Save_Image_Title, files_text::Image_Filter, ".bmp");
    if (!path) return false;
    std::string ext = fs::path(*path).extension().string();
    // The extension is lowercased, so "Shot.PNG" gives ".png" and a PNG; every other extension
    // gets a BMP.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::optional<std::string> bytes;
    // Without a hook there are no bytes, and the user is told that the file cannot be created.
    if (hooks_.screen_image) bytes = hooks_.screen_image(ext == ".png");
    if (!bytes) {
        Tell(files_text::Save_Image_Title, *path, files_text::Cannot_Create, Prompt_Icon::Error);
        return false;
    }
    return Write(*path, *bytes, files_text::Save_Image_Title);
}

bool Files_Service::Export_Text() {
    if (!Available()) return false;
    const std::optional<std::string> path = Ask_Save(files_text::Save_Text_Title, files_text::Text_Filter, ".txt");
    // The temporary copy lives until the end of the statement, and it is made and written only
    // when a path was chosen.
    return path && Write(*path, tovan::Export_Text(*Frame_Copy()), files_text::Save_Text_Title);
}

bool Files_Service::Export_Row_Binary() {
    if (!Available()) return false;
    const std::optional<std::string> path =
        Ask_Save(files_text::Save_Binary_Title, files_text::Binary_Filter, ".bin");
    if (!path) return false;
    const std::unique_ptr<Frame_Data> frame = Frame_Copy();
    if (!Write(*path, tovan::Export_Row_Binary(*frame), files_text::Save_Binary_Title)) return false;
    // The companion text describes the binary file; for "x.bin" it is "x.txt", while a binary the
    // user named "x.txt" itself is left without one.
    const std::string txt = Replace_Extension(*path, ".txt");
    if (Same_File(txt, *path)) return true;
    if (!May_Replace(txt, files_text::Binary_Companion_Title)) return false;
    // The companion is built from the frame's Info and the binary file's bare name.
    return Write(txt, Export_Row_Binary_Text(frame->Info, File_Name_Of(*path)), files_text::Binary_Companion_Title);
}

bool Files_Service::Export_CSV() {
    if (!Available()) return false;
    const std::optional<std::string> path = Ask_Save(files_text::Save_CSV_Title, files_text::CSV_Filter, ".csv");
    return path && Write(*path, tovan::Export_CSV(*Frame_Copy()), files_text::Save_CSV_Title);
}

}  // namespace tovan
