// The screen with averaging and persistence on against the plain screen,
// 1920 x 1080, 8000 points of a noisy sine that moves from frame to frame
// (a new frame each iteration, as on a running scope). Each iteration
// draws both screens, each on its own renderer, image and kept canvas;
// the counters give the processor time of each per screen (this thread's,
// so that other jobs on the machine do not count) and their ratio
// (analysis / plain; the goal is at most 1.5). The analysis screen's time
// includes the averaging of the frame. kept:0 draws every pixel, kept:1
// draws through a kept canvas as the window does.
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "display/screen.h"
#include "measure/frame_average.h"
#include "settings/compute_params.h"

using namespace tovan;

namespace {

QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "display_analysis_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return &app;
}

constexpr int Bench_Points = 8000;

// Processor time of this thread.
struct Thread_Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Thread_Clock, duration>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec));
    }
};
constexpr int Bench_Frames = 32;

// Frames of a sine over 3.5 periods with Gaussian noise of 6 codes: a
// triggered signal (moving: false), whose frames differ by the noise and
// a jitter of a sample either way; or one that runs across the screen
// (moving: true; three samples further each frame, back after 32 frames),
// the worst case for both.
std::vector<std::unique_ptr<Frame_Data>> Noisy_Frames(bool moving) {
    std::vector<std::unique_ptr<Frame_Data>> v;
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::uniform_int_distribution<int> jitter(-1, 1);
    for (int k = 0; k < Bench_Frames; ++k) {
        const int shift = moving ? 3 * k : jitter(gen);
        auto d = std::make_unique<Frame_Data>();
        Frame_Info& f = d->Info;
        f.Smpl_Period = 10;
        f.Frame_uV_Div = 1000000;
        f.Frame_Zero = 127;
        f.Frame_Count = f.Smpl_Count = Bench_Points;
        f.Trig_Index = Bench_Points / 10;
        f.Trig_Frac = 5;
        f.Ext_Trig_Frac = 5;
        f.Sum_N = Bench_Points;
        f.Trig_Mark = 1;
        for (int i = 0; i < Bench_Points; ++i) {
            const double x = 127 + 90 * std::sin((i + shift) * 3.5 * 6.2831853 / Bench_Points) + noise(gen);
            const auto c = static_cast<int32_t>(std::clamp(std::lround(x), 0L, 255L));
            d->Smpl_Buf_A[static_cast<size_t>(i)] = d->Smpl_Buf_B[static_cast<size_t>(i)] = c;
            d->Trig_Buf_A[static_cast<size_t>(i)] = d->Trig_Buf_B[static_cast<size_t>(i)] = c > 127 ? 28 : 4;
        }
        v.push_back(std::move(d));
    }
    return v;
}

// args: kept canvas, moving signal, averaged frames, persistence depth
// (-1 infinite)
void BM_Analysis_Screen(benchmark::State& state) {
    App();
    const bool kept = state.range(0) != 0;
    const bool moving = state.range(1) != 0;
    const int avg_n = static_cast<int>(state.range(2));
    const int depth = static_cast<int>(state.range(3));
    const auto frames = Noisy_Frames(moving);
    auto bg = std::make_unique<Frame_Data>();
    Scope_Settings s;
    s.Trace_Mode = Trace_Vectors;
    s.Smpl_Info = true;
    Device_Params p;
    Compute_Params(s, p);
    p.Time_Div_ns = 10000;  // 8000 points at 100 ns over 8 divisions
    Screen_Inputs in;
    in.Run_State = true;
    Screen_Renderer plain, tried;
    plain.Layout(1920, 1080);
    tried.Layout(1920, 1080);
    tried.Persistence().Set_Depth(depth);
    Frame_Averager avg;
    avg.Set_Frames(avg_n);
    QImage img_plain = Make_Screen_Image(1920, 1080), img_tried = Make_Screen_Image(1920, 1080);
    img_plain.fill(0xFF000000u);
    img_tried.fill(0xFF000000u);
    std::optional<Canvas_Cache> cache_plain, cache_tried;
    if (kept) {
        cache_plain.emplace();
        cache_tried.emplace();
    }
    Screen_Result r_plain, r_tried;
    using clock = Thread_Clock;
    clock::duration t_plain{}, t_tried{};
    int32_t no = 0;
    // One round of frames first: the averaging window and the persistence
    // fill up, the canvases keep their calls (the steady state).
    for (int k = 0; k < 2 * Bench_Frames; ++k) {
        Frame_Data& d = *frames[static_cast<size_t>(k % Bench_Frames)];
        d.Info.Frame_No = ++no;
        Image_Canvas cp(img_plain, cache_plain ? &*cache_plain : nullptr);
        plain.Draw_Screen(cp, d, *bg, s, p, in, r_plain);
        Image_Canvas ct(img_tried, cache_tried ? &*cache_tried : nullptr);
        tried.Draw_Screen(ct, avg.Add_Frame(d), *bg, s, p, in, r_tried);
    }
    for (auto _ : state) {
        Frame_Data& d = *frames[static_cast<size_t>(no % Bench_Frames)];
        d.Info.Frame_No = ++no;
        in.Activity_Flag = true;
        const auto t0 = clock::now();
        {
            Image_Canvas c(img_plain, cache_plain ? &*cache_plain : nullptr);
            plain.Draw_Screen(c, d, *bg, s, p, in, r_plain);
        }
        const auto t1 = clock::now();
        {
            Image_Canvas c(img_tried, cache_tried ? &*cache_tried : nullptr);
            tried.Draw_Screen(c, avg.Add_Frame(d), *bg, s, p, in, r_tried);
        }
        const auto t2 = clock::now();
        t_plain += t1 - t0;
        t_tried += t2 - t1;
        benchmark::DoNotOptimize(img_tried.constBits());
    }
    const double it = static_cast<double>(state.iterations());
    const double plain_ms = std::chrono::duration<double, std::milli>(t_plain).count() / it;
    const double tried_ms = std::chrono::duration<double, std::milli>(t_tried).count() / it;
    state.counters["plain_ms"] = plain_ms;
    state.counters["analysis_ms"] = tried_ms;
    state.counters["ratio"] = plain_ms > 0 ? tried_ms / plain_ms : 0;
    state.counters["kept_pixels"] = static_cast<double>(tried.Persistence().Shown_Pixels());
    state.counters["runs"] = static_cast<double>(tried.Persistence().Drawn_Runs());
}

}  // namespace

BENCHMARK(BM_Analysis_Screen)
    ->ArgNames({"kept", "moving", "avg", "persist"})
    ->ArgsProduct({{0, 1}, {0, 1}, {16}, {16, -1}})
    ->Unit(benchmark::kMillisecond);
