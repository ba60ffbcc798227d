// The redraw of the window's screen in the steady state: the same kind of
// frame drawn again and again through the kept canvas, the signal moving
// and the read-outs (Vp-p, Vdc, frequency, FPS and Lost, the activity
// hand) changing at every screen. Counts the heap allocations per screen
// (expected: none) and, separately, those of handing the changed region to
// the window (a QRegion, at most once per screen refresh).
#include <QGuiApplication>
#include <QImage>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "display/canvas.h"
#include "display/screen.h"
#include "settings/compute_params.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting allocator. Qt takes much of its memory with malloc directly
// (strings, lists, image data), so with the GNU C library malloc and its
// kin are counted too; elsewhere only operator new is.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#if defined(__GLIBC__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(align, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
void* operator new(std::size_t size) {
    if (void* p = __libc_malloc(size ? size : 1)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
#else
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

using namespace tovan;

namespace {

QGuiApplication* App() {
    static int argc = 1;
    static char name[] = "display_redraw_allocs_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return &app;
}

constexpr int Points = 1000;
constexpr int Screen_W = 1800, Screen_H = 1000;
// Screens of the sequence before it repeats: far more different read-out
// texts than a cache of whole texts would keep (a few hundred).
constexpr int Period = 2000;

// Screen k of the sequence: a sine whose phase, amplitude and offset move
// from screen to screen, and counters as the acquisition thread gives them.
struct Scene {
    std::unique_ptr<Frame_Data> main = std::make_unique<Frame_Data>();
    std::unique_ptr<Frame_Data> bg = std::make_unique<Frame_Data>();
    Scope_Settings s;
    Device_Params p;
    Screen_Inputs in;

    Scene(int trace_mode, bool fft) {
        s.Trace_Mode = trace_mode;
        s.FFT_View = fft;
        s.Smpl_Info = true;  // the sampling row with FPS and Lost
        s.Marker_Mode = 2;
        s.Gen_On = true;
        Compute_Params(s, p);
        p.Time_Div_ns = 10000;
        p.Volts_Div_uV = 1000000;
        in.Run_State = true;
        in.Program_Name = "tovan1";
    }

    void Set(int k) {
        Frame_Data& f = *main;
        Frame_Info& i = f.Info;
        i.Smpl_Period = 10;
        i.Frame_uV_Div = 1000000;
        i.Frame_Zero = 127;
        i.Frame_Count = i.Smpl_Count = Points;
        i.Trig_Index = Points / 10;
        i.Trig_Frac = k % 10;
        i.Ext_Trig_Frac = 5;
        i.Ext_Trace = 1;
        i.Trig_Mark = 1;
        i.Frame_No = k;
        i.FM_Gate = 1000000;
        i.FM_Count = 999990 + (k * 7) % 23;
        const double amplitude = 40 + (k * 37) % 70, offset = (k * 13) % 41 - 20;
        int32_t lo = 255, hi = 0;
        int64_t sum = 0;
        for (int n = 0; n < Points; ++n) {
            const int32_t v = static_cast<int32_t>(
                std::lround(127 + offset + amplitude * std::sin((n + 3 * k) * 0.0314) + ((n * 7 + k) % 5) - 2));
            f.Smpl_Buf_A[static_cast<size_t>(n)] = f.Smpl_Buf_B[static_cast<size_t>(n)] = v;
            f.Trig_Buf_A[static_cast<size_t>(n)] = f.Trig_Buf_B[static_cast<size_t>(n)] = v > 127 ? 28 : 4;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        i.Vpp_Code = hi - lo;
        i.Sum_Code = static_cast<int32_t>(sum);
        i.Sum_N = Points;
        in.Activity_Flag = true;
        in.FPS_Shown = static_cast<uint32_t>(380 + (k * 11) % 90);
        in.FPS_Received = in.FPS_Shown + static_cast<uint32_t>(200 + (k * 3) % 70);
    }
};

// args: trace mode, FFT on
void BM_Steady_Redraw(benchmark::State& state) {
    App();
    Scene sc(static_cast<int>(state.range(0)), state.range(1) != 0);
    Screen_Renderer r;
    r.Layout(Screen_W, Screen_H);
    QImage img = Make_Screen_Image(Screen_W, Screen_H);
    Canvas_Cache cache;
    Screen_Result res;
    int k = 0;
    const auto redraw = [&] {
        sc.Set(k++ % Period);
        Image_Canvas c(img, &cache);
        r.Draw_Screen(c, *sc.main, *sc.bg, sc.s, sc.p, sc.in, res);
    };
    // Once through the sequence: every character and pair of neighbours
    // of the read-outs has been met, the steady state begins.
    for (int i = 0; i < Period; ++i) redraw();
    const long before = g_allocations.load();
    for (auto _ : state) {
        redraw();
        benchmark::DoNotOptimize(img.constBits());
    }
    const long allocations = g_allocations.load() - before;
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// What a presentation hands the window: the changed region of the last
// redraw.
void BM_Present_Changes(benchmark::State& state) {
    App();
    Scene sc(Trace_Vectors, false);
    Screen_Renderer r;
    r.Layout(Screen_W, Screen_H);
    QImage img = Make_Screen_Image(Screen_W, Screen_H);
    Canvas_Cache cache;
    Screen_Front front;
    Screen_Result res;
    int k = 0;
    const auto redraw = [&] {
        sc.Set(k++ % Period);
        Image_Canvas c(img, &cache);
        r.Draw_Screen(c, *sc.main, *sc.bg, sc.s, sc.p, sc.in, res);
    };
    for (int i = 0; i < Period; ++i) {
        redraw();
        front.Take_Changes(img, cache);
    }
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        redraw();
        state.ResumeTiming();
        const long before = g_allocations.load();
        const QRegion changed = front.Take_Changes(img, cache);
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(changed.rectCount());
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_Steady_Redraw)
    ->ArgNames({"mode", "fft"})
    ->ArgsProduct({{Trace_Dots, Trace_Vectors, Trace_Sinxx}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present_Changes)->Unit(benchmark::kMicrosecond);
