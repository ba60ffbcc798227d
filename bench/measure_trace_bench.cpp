// The trace measurements of one frame of 8000 points (the longest record),
// for several signals, and the same with the statistics (what the window's
// measurement table costs per redraw). Peak detect: 4000 pairs, the same
// 8000 values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "measure/measure_service.h"

using namespace tovan;

namespace {

enum Bench_Signal { Sine, Square, Noise, Peak_Det_Sine };

std::unique_ptr<Frame_Data> Make_Frame(int signal) {
    auto d = std::make_unique<Frame_Data>();
    Frame_Info& r = d->Info;
    r.Smpl_Period = 100;
    r.Frame_uV_Div = 1000000;
    r.Frame_Zero = 127;
    const bool pd = signal == Peak_Det_Sine;
    r.Frame_Count = r.Smpl_Count = pd ? 4000 : 8000;
    r.Peak_Det = pd ? 1 : 0;
    uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 28) - 8;  // -8..7
    };
    const auto value = [&](int k) {
        switch (signal) {
            case Square:
                return (k % 400 < 120 ? 190 : 60) + noise() / 4;
            case Noise:
                return 127 + noise() * 4;
            default:
                return static_cast<int>(std::lround(127 + 100 * std::sin(2 * M_PI * k / 400)));
        }
    };
    for (int k = 0; k < r.Frame_Count; ++k) {
        const auto i = static_cast<size_t>(k);
        if (pd) {
            const int a = value(2 * k), b = value(2 * k + 1);
            d->Smpl_Buf_A[i] = std::min(a, b);
            d->Smpl_Buf_B[i] = std::max(a, b);
        } else {
            d->Smpl_Buf_A[i] = d->Smpl_Buf_B[i] = value(k);
        }
    }
    return d;
}

void BM_Measure_Trace(benchmark::State& state) {
    const auto d = Make_Frame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Trace_Measurements m = Measure_Trace(*d);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * 8000);  // values per frame
}
BENCHMARK(BM_Measure_Trace)
    ->ArgName("signal")
    ->Arg(Sine)
    ->Arg(Square)
    ->Arg(Noise)
    ->Arg(Peak_Det_Sine);

// A new frame number each time, so each frame is counted into the statistics.
void BM_Measure_Service_Add_Frame(benchmark::State& state) {
    auto d = Make_Frame(static_cast<int>(state.range(0)));
    Measure_Service svc;
    int32_t no = 0;
    for (auto _ : state) {
        d->Info.Frame_No = ++no;
        benchmark::DoNotOptimize(svc.Add_Frame(*d));
    }
    state.SetItemsProcessed(state.iterations() * 8000);
}
BENCHMARK(BM_Measure_Service_Add_Frame)->ArgName("signal")->Arg(Sine)->Arg(Square);

}  // namespace
