// What the virtual instrument costs per second of device time: the device
// clock is advanced in 10 ms steps and everything sent is read, as the
// acquisition thread would. Counters:
//   cpu_ms_per_device_s  processor time (ms) the device takes for one second
//                        of its own time (10 ms = 1 % of a core)
//   x_real_time          device seconds made per second of processor time
//   frames_per_device_s  frames sent per device second
// Each configuration runs with the generator off and on, so the cost of
// the signal itself is the difference (the README gives both and their
// ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "device/device_commands.h"
#include "device/fpga_image.h"
#include "device/virtual_instrument.h"
#include "settings/compute_params.h"

namespace {

using namespace tovan;
using namespace std::chrono_literals;

enum Trigger : int { Trig_Off = 0, Trig_Auto = 1, Trig_Normal = 2 };

// args: time/div step, record length index, trigger, peak detect,
// external-trigger trace, generator on
void BM_Device_Cost(benchmark::State& state) {
    auto clock = std::make_shared<Manual_Device_Clock>();
    Virtual_Instrument vi(clock, 1);
    Acq_State st;
    Dev_Handle h = 0;
    vi.Open_By_Location(Virtual_Instrument::Location_Id, &h);
    st.Handle = h;
    Load_FPGA(vi, st, Builtin_FPGA_Image(), vi.Virtual_Sleep());

    Scope_Settings s;
    s.Gen_On = state.range(5) != 0;
    s.F_fast = 100;  // 1 kHz sine, 2.5 V
    s.Ampl = 200;
    s.Time_Div = static_cast<int>(state.range(0));
    s.Smpl_N = static_cast<int>(state.range(1));
    s.Trig_On = state.range(2) != Trig_Off;
    s.Auto = state.range(2) == Trig_Auto;
    s.Smpl_PeakDet = state.range(3) != 0;
    s.ExtTrig = state.range(4) != 0;
    Device_Params p;
    Compute_Params(s, p);
    Send_Config(vi, st, p);

    std::vector<uint8_t> buf(1 << 20);
    const uint64_t frames0 = vi.Frames_Built();
    double simulated = 0;
    for (auto _ : state) {
        vi.Advance(10ms);
        uint32_t rx = 0, got = 0;
        vi.Get_Queue_Status(h, &rx);
        if (rx) vi.Read(h, buf.data(), std::min<uint32_t>(rx, static_cast<uint32_t>(buf.size())), &got);
        simulated += 0.01;
    }
    state.counters["cpu_ms_per_device_s"] =
        benchmark::Counter(simulated * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames_per_device_s"] =
        benchmark::Counter(static_cast<double>(vi.Frames_Built() - frames0) / simulated);
}

void Both_Generators(benchmark::internal::Benchmark* b, std::vector<int64_t> args) {
    for (int64_t gen : {0, 1}) {
        std::vector<int64_t> a = args;
        a.push_back(gen);
        b->Args(a);
    }
}

// The fastest time base (50 nS/div, 1000 points, the external trace in the
// frames: as fast as the link carries them) free running and triggered;
// 1 uS/div with 8000 points triggered; the slowest (20 S/div, the scroll
// frames of the ring every 50 ms) with plain and peak-detect points.
BENCHMARK(BM_Device_Cost)
    ->ArgNames({"time_step", "record", "trig", "peak", "ext", "gen"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        Both_Generators(b, {26, 0, Trig_Off, 0, 1});
        Both_Generators(b, {26, 0, Trig_Auto, 0, 1});
        Both_Generators(b, {22, 3, Trig_Normal, 0, 0});
        Both_Generators(b, {0, 1, Trig_Off, 0, 0});
        Both_Generators(b, {0, 3, Trig_Off, 1, 0});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
