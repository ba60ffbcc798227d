// Saving into a folder with many files: File -> Save makes three atomic
// writes (the data file, the companion's header line, then the settings
// into the companion), and each must cost the same whatever else the folder
// holds. Compare files:0 with files:10000 (TMPDIR chooses the disk).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "settings/ini_file.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder holding `count` small files, removed at exit.
class Folder {
public:
    explicit Folder(int count) {
        path_ = fs::temp_directory_path() /
                ("tovan1_write_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path_);
        for (int i = 0; i < count; ++i) std::ofstream(path_ / ("file" + std::to_string(i) + ".tvd")) << i;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

const Folder& Folder_Of(int count) {
    static std::map<int, std::unique_ptr<Folder>> made;
    auto& f = made[count];
    if (!f) f = std::make_unique<Folder>(count);
    return *f;
}

void BM_Save_Data(benchmark::State& state) {
    const Folder& folder = Folder_Of(static_cast<int>(state.range(0)));
    const std::string tvd = folder.File("saved.tvd"), tvs = folder.File("saved.tvs");
    const std::string data(107 + 8000, '\x80');  // a frame of 8000 points
    const tovan::Scope_Settings settings;
    for (auto _ : state) {
        if (tovan::Write_File_Atomically(tvd, data) ||
            tovan::Write_File_Atomically(tvs, "Tovan1 SETTINGS FILE \r\n\r\n") ||
            tovan::Write_Settings(tvs, false, settings, tovan::System_Info{})) {
            state.SkipWithError("a write failed");
            break;
        }
    }
    state.counters["files"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Save_Data)->ArgName("files")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
