#pragma once
// The command line's data-file commands: the window's File menu service
// (Files_Service) run without a window, its dialogs answered by the
// command's paths and its questions by the flags (Flag_Prompts), so that
// each file is the one the window writes for the same frame, byte for
// byte. Before anything is written every file the command would write is
// looked at: one already there stops it unless --force; a file written by
// a command whose companion then failed is removed again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/flag_prompts.h"
#include "display/screen.h"
#include "files/files_service.h"
#include "session/session.h"

namespace tovan {

enum class Export_Format { Bmp, Png, Txt, Bin, Csv };
// "bmp", "png", "txt", "bin", "csv" (any case).
std::optional<Export_Format> Parse_Export_Format(std::string_view name);
// The format a file name's extension names.
std::optional<Export_Format> Export_Format_Of(const std::string& path);

inline constexpr int Default_Image_Width = 1280;
inline constexpr int Default_Image_Height = 800;
inline constexpr int Max_Image_Side = 8192;

// The screen of the session's frame (and background copy) at w x h, drawn
// by the window's renderer into a fresh bitmap, as the bytes of a BMP or
// PNG file. Needs a QGuiApplication (fonts). Nothing for an impossible size.
std::optional<std::string> Render_Screen_File(Session& session, Screen_Renderer& renderer, int w, int h, bool png);

class Batch_Files {
public:
    Batch_Files(Session& session, Flag_Prompts& prompts);

    Files_Service& Service() { return files_; }
    void Set_Image_Size(int w, int h) { width_ = w, height_ = h; }

    // Loads a data file into the session's frame (with its companion
    // settings file as the window's "yes" would, unless
    // prompts.open_companion is false). A file shorter than its own record
    // says is refused here, though the window shows what it holds.
    Batch_Outcome Load_Data(const std::string& path);
    // Reads and applies a settings file; one without any settings section
    // is refused here, though the window takes it as all defaults.
    Batch_Outcome Load_Settings(const std::string& path);
    // File -> Save: the data file and its companion settings file.
    Batch_Outcome Save_Data(const std::string& path);
    // File -> Export in the format, to `path` (the raw binary with its
    // companion text file).
    Batch_Outcome Export(Export_Format format, const std::string& path);

    // The files a command writes for `path`, the companion included.
    static std::vector<std::string> Save_Files(const std::string& path);
    static std::vector<std::string> Export_Files(Export_Format format, const std::string& path);

private:
    bool Ru() const { return session_.Inst().Settings.Russian; }
    // Stops before writing when a file is there and --force was not given.
    Batch_Outcome Check_Outputs(const std::vector<std::string>& files) const;
    // Runs a writing command with its dialog answered by `path`; removes
    // what it left when it failed half-way.
    template <class Command>
    Batch_Outcome Write_With(const std::string& path, const std::vector<std::string>& files, Command command);

    Session& session_;
    Flag_Prompts& prompts_;
    Screen_Renderer renderer_;
    Files_Service files_;
    int width_ = Default_Image_Width, height_ = Default_Image_Height;
    bool png_ = false;
};

}  // namespace tovan
