/*
 * Runs the window's file service for the command line, with no dialogs. Flag_Prompts carries the
 * target path as the dialog's answer (`choose`) and collects the service's messages; the last new
 * one becomes the failure text. Writing goes through Write_With: check the outputs, note which
 * files are new, run the service command, then remove the new files if it failed. Loading checks
 * the file first, then hands it to the service. Render_Screen_File is the service's image hook,
 * drawn at the stored size and encoding.
 */
#include "batch/batch_files.h"

#include <QImage>
#include <algorithm>
#include <filesystem>

#include "display/canvas.h"
#include "display/image_file.h"
#include "files/tvd_file.h"
#include "i18n/cli_texts.h"
#include "i18n/file_texts.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

namespace tovan {
namespace fs = std::filesystem;

namespace {

// symlink_status makes a dangling link count as present. A lookup that fails fills `ec` instead of
// throwing, and reads as "not there".
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Only ASCII letters are folded, so "PNG" matches "png" and any other byte passes through
// unchanged.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

}  // namespace

std::optional<Export_Format> Parse_Export_Format(std::string_view name) {
    const std::string n = Lower(std::string(name));
    if (n == "bmp") return Export_Format::Bmp;
    if (n == "png") return Export_Format::Png;
    if (n == "txt") return Export_Format::Txt;
    if (n == "bin") return Export_Format::Bin;
    if (n == "csv") return Export_Format::Csv;
    return std::nullopt;
}

std::optional<Export_Format> Export_Format_Of(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    // The extension keeps its dot, so fewer than two characters means there is none or just a dot.
    // For example, "shot.PNG" gives ".PNG", which parses "PNG" as Png.
    if (ext.size() < 2) return std::nullopt;
    return Parse_Export_Format(std::string_view(ext).substr(1));
}

std::optional<std::string> Render_Screen_File(Session& session, Screen_Renderer& renderer, int w, int h, bool png) {
    // Each side must be within 1..Max_Image_Side inclusive; 0 or 8193 gives nothing.
    if (w < 1 || h < 1 || w > Max_Image_Side || h > Max_Image_Side) return std::nullopt;
    Instrument& inst = session.Inst();
    const Scope_Settings& s = inst.Settings;
    const uint32_t bg = s.Colors.Background;
    // As the window's display area: a bitmap of the size, the background
    // colour, then one complete screen.
    renderer.Layout(w, h);
    QImage image = Make_Screen_Image(w, h);
    // The colour is stored with red in the low byte and blue in bits 16–23, so 0x00FF0000 fills
    // blue.
    image.fill(QColor(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
    Screen_Inputs in;
    session.With_Frames([&](const Frame_Data& main, const Frame_Data& back, const Status_Values& status) {
        in.Vcc_10mV = status.Vcc_10mV;
        in.Vcc_Present = status.Vcc_Present;
        Image_Canvas canvas(image);
        renderer.Draw_Screen(canvas, main, back, s, inst.Params, in);
    });
    return Encode_Screen_Image(image, png);
}

// renderer_ is declared before files_, so its State exists when files_ takes it. The hook reads
// width_, height_ and png_ only when called, so Set_Image_Size and Export's png_ take effect on
// the next image. The hook ignores its bool argument.
Batch_Files::Batch_Files(Session& session, Flag_Prompts& prompts)
    : session_(session),
      prompts_(prompts),
      files_(session, renderer_.State, prompts,
             Files_Hooks{[this](bool) { return Render_Screen_File(session_, renderer_, width_, height_, png_); }}) {}

std::vector<std::string> Batch_Files::Save_Files(const std::string& path) {
    std::vector<std::string> out{path};
    // When `path` already ends in ".tvs" the companion is the same name, so "run.tvs" gives one
    // entry, not two.
    const std::string tvs = Replace_Extension(path, ".tvs");
    if (tvs != path) out.push_back(tvs);
    return out;
}

std::vector<std::string> Batch_Files::Export_Files(Export_Format format, const std::string& path) {
    std::vector<std::string> out{path};
    // Only the raw binary export has a companion, a ".txt" beside it.
    if (format == Export_Format::Bin) {
        const std::string txt = Replace_Extension(path, ".txt");
        if (txt != path) out.push_back(txt);
    }
    return out;
}

Batch_Outcome Batch_Files::Check_Outputs(const std::vector<std::string>& files) const {
    // --force skips the check entirely, so existing files are written over.
    if (prompts_.force) return {};
    for (const std::string& f : files)
        if (Exists(f)) return Batch_Fail(Exit_File, f + ": " + Txt_Cli_Exists(Ru()));
    return {};
}

template <class Command>
Batch_Outcome Batch_Files::Write_With(const std::string& path, const std::vector<std::string>& files,
                                      Command command) {
    if (Batch_Outcome o = Check_Outputs(files); !o.Ok()) return o;
    // Only files absent before the command are removed on failure. Files that existed and were
    // overwritten under --force stay.
    std::vector<std::string> fresh;
    for (const std::string& f : files)
        if (!Exists(f)) fresh.push_back(f);
    // Marks where this command's messages begin, so Last_Problem ignores earlier ones.
    const size_t from = prompts_.messages.size();
    prompts_.choose = path;
    const bool ok = command();
    // Cleared at once so a later question is not answered with this path.
    prompts_.choose.reset();
    if (ok) return {};
    // Half done (the companion failed): what this command made goes again.
    std::error_code ec;
    for (const std::string& f : fresh) fs::remove(f, ec);
    // A file the prompts recorded as refused is reported as already there.
    if (prompts_.refused) return Batch_Fail(Exit_File, *prompts_.refused + ": " + Txt_Cli_Exists(Ru()));
    std::string why = prompts_.Last_Problem(from);
    if (why.empty()) why = path + ": " + file_text::Cannot_Write(Ru());
    return Batch_Fail(Exit_File, why);
}

Batch_Outcome Batch_Files::Load_Data(const std::string& path) {
    // The window's loader says what is wrong with a file it cannot take;
    // a file that lost its end is this command's own refusal.
    if (const std::optional<std::string> bytes = Read_File_Prefix(path, TVD_Max_Used_Size)) {
        Frame_Data probe;
        // Only the leading TVD_Max_Used_Size bytes are read. If the header decodes and claims more
        // than was read (e.g. 1000 of 4096 bytes), the file is cut. An unreadable or undecodable
        // file falls through to the service, which reports it.
        if (Decode_TVD(*bytes, probe) == TVD_Status::Ok && bytes->size() < TVD_File_Size(probe.Info))
            return Batch_Fail(Exit_File, path + ": " + Txt_Cli_Data_Truncated(Ru()) + std::to_string(bytes->size()) +
                                             Txt_Cli_Of(Ru()) + std::to_string(TVD_File_Size(probe.Info)));
    }
    const size_t from = prompts_.messages.size();
    if (files_.Load_Data_File(path)) return {};
    std::string why = prompts_.Last_Problem(from);
    if (why.empty()) why = path + ": " + file_text::Cannot_Read(Ru());
    return Batch_Fail(Exit_File, why);
}

Batch_Outcome Batch_Files::Load_Settings(const std::string& path) {
    Ini_File ini;
    Ini_Load_Failure failure = Ini_Load_Failure::None;
    const bool loaded = ini.Load_File(path, &failure);
    if (loaded && !Has_Settings_Sections(ini))
        return Batch_Fail(Exit_File, path + ": " + Txt_Cli_Not_Settings(Ru()));
    // A missing file is left to the service's loader to report. Other load failures stop here,
    // falling back to Cannot_Read when the message is empty.
    if (!loaded && failure != Ini_Load_Failure::Missing) {
        const std::string text = Ini_Load_Message(failure, path, Ru(), Unread_Settings::Unchanged);
        return Batch_Fail(Exit_File, One_Line(text.empty() ? path + ": " + file_text::Cannot_Read(Ru()) : text));
    }
    const size_t from = prompts_.messages.size();
    if (files_.Load_Settings_File(path)) return {};
    std::string why = prompts_.Last_Problem(from);
    if (why.empty()) why = path + ": " + file_text::Cannot_Read(Ru());
    return Batch_Fail(Exit_File, why);
}

Batch_Outcome Batch_Files::Save_Data(const std::string& path) {
    return Write_With(path, Save_Files(path), [this] { return files_.Save_Data(); });
}

Batch_Outcome Batch_Files::Export(Export_Format format, const std::string& path) {
    const auto files = Export_Files(format, path);
    switch (format) {
    case Export_Format::Bmp:
    case Export_Format::Png:
        // Set before the command runs, because the hook reads it to choose the encoding.
        png_ = format == Export_Format::Png;
        return Write_With(path, files, [this] { return files_.Export_Image(); });
    case Export_Format::Txt: return Write_With(path, files, [this] { return files_.Export_Text(); });
    case Export_Format::Bin: return Write_With(path, files, [this] { return files_.Export_Row_Binary(); });
    case Export_Format::Csv: return Write_With(path, files, [this] { return files_.Export_CSV(); });
    }
    // Reached only by a value outside the enum, with an empty message.
    return Batch_Fail(Exit_Usage, {});
}

}  // namespace tovan
