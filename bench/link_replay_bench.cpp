// A recorded link stream played back and decoded as fast as it can be:
// the replay link, the frame parser and the decoder, against the rate at
// which the instrument sent the same bytes. The counter `x_link_rate` is
// the ratio of the two: how many times faster than the link a support
// case's stream is gone through.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "device/acq_state.h"
#include "device/device_commands.h"
#include "device/fpga_image.h"
#include "device/frame_decoder.h"
#include "device/open_device.h"
#include "device/stream_links.h"
#include "device/virtual_instrument.h"
#include "settings/compute_params.h"
#include "settings/step_tables.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Replay_Bench_Host {
    Acq_State st;
    Device_Params p;
    bool Start(UsbLink& link, const Sleep_Fn& sleep) {
        Dev_Handle h = 0;
        if (Open_Device(link, &h, false, nullptr, "", &st.Rx_Event) != Ft_Ok) return false;
        st.Handle = h;
        st.Run_State = true;
        Load_FPGA(link, st, Builtin_FPGA_Image(), sleep);
        // Frames of 2500 points at 1 ms a division, the generator looped back.
        Scope_Settings s;
        s.Gen_On = true;
        s.Time_Div = Time_Step_1mS;
        s.Trig_On = true;
        s.Auto = true;
        s.Run = true;
        Compute_Params(s, p);
        Send_Config(link, st, p);
        return st.FPGA_OK.load();
    }
};

// The stream of `seconds` of the virtual instrument, made once.
struct Replay_Bench_Stream {
    std::string path;
    uint64_t read_bytes = 0;    // what the instrument sent after the load
    double span_s = 0;          // over this much device time
    uint64_t frames = 0;
    Replay_Bench_Stream() {
        path = (fs::temp_directory_path() / ("tovan1_replay_bench_" + std::to_string(::getpid()) + ".tvl")).string();
        auto clock = std::make_shared<Manual_Device_Clock>();
        auto vi_owned = std::make_unique<Virtual_Instrument>(clock, 3);
        Virtual_Instrument& vi = *vi_owned;
        Stream_Error err;
        Stream_Recording_Link link(std::move(vi_owned), Stream_Writer::Create(path, true, err),
                                   [clock] { return static_cast<uint64_t>(clock->Now_Ns()); });
        Replay_Bench_Host host;
        if (!host.Start(link, vi.Virtual_Sleep())) return;
        const auto begin = clock->Now_Ns();
        for (int i = 0; i < 200; ++i) {  // 2 s of device time
            vi.Advance(10ms);
            for (int k = 0; k < 64; ++k) {
                uint32_t rx = 0;
                if (link.Get_Queue_Status(host.st.Handle, &rx) != Ft_Ok || rx == 0) break;
                read_bytes += rx;
                Receive_Step(link, host.st, host.p);
            }
        }
        span_s = static_cast<double>(clock->Now_Ns() - begin) * 1e-9;
        frames = host.st.Frames_Received.load();
        link.Close(host.st.Handle);
        link.Finish();
    }
    ~Replay_Bench_Stream() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

void BM_Replay_Decode(benchmark::State& state) {
    static Replay_Bench_Stream stream;
    if (stream.read_bytes == 0) {
        state.SkipWithError("no stream recorded");
        return;
    }
    uint64_t delivered = 0, frames = 0;
    for (auto _ : state) {
        Stream_Error err;
        Replay_Link::Options o;
        o.paced = false;
        Replay_Link link(std::make_unique<Stream_Reader>(Open_Stream_File(stream.path, err), stream.path), o);
        auto host = std::make_unique<Replay_Bench_Host>();
        host->Start(link, [](int) {});
        const uint64_t after_load = link.Bytes_Delivered();
        while (!link.Starved()) Receive_Step(link, host->st, host->p);
        delivered += link.Bytes_Delivered() - after_load;
        frames += host->st.Frames_Received.load();
        link.Close(host->st.Handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(delivered));
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // Bytes per second here over bytes per second of the recording.
    state.counters["x_link_rate"] = benchmark::Counter(
        static_cast<double>(delivered) / (static_cast<double>(stream.read_bytes) / stream.span_s),
        benchmark::Counter::kIsRate);
    state.counters["link_kB_per_s"] = static_cast<double>(stream.read_bytes) / stream.span_s / 1000;
}
BENCHMARK(BM_Replay_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tovan
