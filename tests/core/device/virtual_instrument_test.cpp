/*
 * Drives Virtual_Instrument through the same host routines the program runs against a real device:
 * Load_FPGA, Send_Config and Receive_Step fill an Acq_State while a manual clock decides how much
 * device time passes, so timeouts, frame counts and byte streams come out the same on every run.
 * Rig bundles the instrument, one open handle, the host state, the settings and the Device_Params
 * computed from them. Its helpers must be called in order: the constructor opens, Load sends the
 * image, Configure sends the block, then Run or Next_Frame advance the clock and drain the receive
 * queue. The groups below cover the link calls, command and block handling, decoded frames,
 * injected faults with their recovery, trigger-search shortcuts, and two tests on a real clock
 * with a second thread.
 */
#include "device/virtual_instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <numbers>
#include <numeric>
#include <thread>
#include <vector>

#include "device/device_commands.h"
#include "device/fpga_image.h"
#include "device/frame_decoder.h"
#include "settings/compute_params.h"

namespace tovan {
namespace {

using namespace std::chrono_literals;

// Every Rig passes this seed, so two rigs built alike emit the same bytes; SameSeedSameStream and
// SearchShortcuts depend on that.
constexpr uint64_t Seed = 7;

// The instrument on a manual clock, an open handle, and the host's state.
struct Rig {
    // Shared with the instrument so the test owns device time: nothing moves until Advance is
    // called, which is what lets the timeout and rate tests expect exact figures.
    std::shared_ptr<Manual_Device_Clock> clock = std::make_shared<Manual_Device_Clock>();
    // Declared after clock on purpose: members initialise in declaration order, so the instrument
    // receives a clock that already exists.
    Virtual_Instrument vi{clock, Seed};
    // Host-side state that Load_FPGA, Send_Config and Receive_Step read and update; tests check
    // its flags and counters.
    Acq_State st;
    // Filled only by Configure (or by hand with Compute_Params); it stays default until then, so
    // tests that need thresholds or Pre_Count must Start first.
    Device_Params p;
    // Tests change fields of this copy and then call Configure, because the device only sees
    // settings through a new Compute_Params and Send_Config.
    Scope_Settings s = Sine_Settings();
    // Zero until Open; OpenCloseAndStaleHandles shows that 0 is refused with Ft_Invalid_Handle.
    Dev_Handle h = 0;

    // Opening at construction means every test starts with a live link but no FPGA; Run_State is
    // set so the host receive path treats acquisition as running.
    Rig() {
        Open();
        st.Run_State = true;
    }

    // Generator on with a 1 kHz sine of 2.488 V, 1 V/div, 1 mS/div, 1000
    // points, trigger on (rising, normal mode) at the middle code.
    static Scope_Settings Sine_Settings() {
        Scope_Settings s;
        s.Gen_On = true;
        s.Gen_Range = Gen_10K_1S;
        s.F_fast = 100;
        s.F_slow = 0;
        // Amplitude tests expect (511 - Ampl) * 0.008 * 32 codes per half swing, so 200 gives 311
        // * 0.256 = 79.6 codes.
        s.Ampl = 200;
        s.Volts_Div = Volts_Step_1V;
        s.Time_Div = Time_Step_1mS;
        s.Smpl_N = 0;
        s.Trig_On = true;
        s.Auto = false;
        s.Trig_Level = 127.0;
        s.Trig_Hyst = 1;
        s.Trig_Pre = 1;
        s.ExtTrig = false;
        s.Run = true;
        return s;
    }

    // Opens the single listed location and stores the handle in st, so the host routines talk to
    // it. The 500 ms read timeout is what ReadWaitsForTheTimeOutOnTheDeviceClock measures; an
    // ASSERT failing here leaves Open only, not the whole test.
    void Open() {
        uint32_t loc = 0;
        ASSERT_EQ(vi.List_Location(0, &loc), Ft_Ok);
        ASSERT_EQ(vi.Open_By_Location(loc, &h), Ft_Ok);
        vi.Set_Timeouts(h, 500, 500);
        vi.Purge(h, Purge_Rx | Purge_Tx);
        st.Handle = h;
    }
    // The load's waits go through vi.Virtual_Sleep(); the real-clock tests pass a no-op callable
    // in that place instead.
    void Load(std::vector<uint8_t> image = Builtin_FPGA_Image()) {
        Load_FPGA(vi, st, image, vi.Virtual_Sleep());
    }
    // Recomputes p from s on every call, so any field a test changed in s reaches the device only
    // after this.
    void Configure() {
        Compute_Params(s, p);
        Send_Config(vi, st, p);
    }
    // Load must succeed before the configuration, because a block sent without an FPGA is dropped
    // (NoFramesUntilConfiguredAfterTheLoad); the ASSERT stops Start, not the caller.
    void Start() {
        Load();
        ASSERT_TRUE(st.FPGA_OK.load());
        Configure();
    }
    // Lets `d` of device time pass, receiving as the acquisition thread
    // would (every `step`).
    void Run(std::chrono::nanoseconds d, std::chrono::nanoseconds step = 5ms) {
        // Steps until t reaches d, so d = 500 ms at 5 ms makes 100 advances; a d that is not a
        // multiple of step runs over, for example 7 ms at 5 ms advances 10 ms.
        for (std::chrono::nanoseconds t{0}; t < d; t += step) {
            vi.Advance(step);
            Drain();
        }
    }
    void Drain() {
        // At most 64 receive steps per call keep the loop bounded; it ends early once the queue is
        // empty or the status call fails, as it does after Unplug.
        for (int i = 0; i < 64; ++i) {
            uint32_t rx = 0;
            if (vi.Get_Queue_Status(h, &rx) != Ft_Ok || rx == 0) return;
            Receive_Step(vi, st, p);
        }
    }
    // Runs until a frame satisfying `want` was decoded (at most `limit`);
    // returns a copy of it.
    Frame_Data Next_Frame(const std::function<bool(const Frame_Data&)>& want = nullptr,
                          std::chrono::nanoseconds limit = 3s) {
        // Stays default-constructed when no frame matches, so callers see an empty frame next to
        // the recorded failure.
        Frame_Data copy;
        // One millisecond per step, so the 3 s default limit means 3000 advances; if several
        // frames decode in one step, only the latest one in st.Frame is tested.
        for (std::chrono::nanoseconds t{0}; t < limit; t += 1ms) {
            const uint32_t before = st.Frames_Total.load();
            vi.Advance(1ms);
            Drain();
            if (st.Frames_Total.load() != before) {
                // st.Frame is shared with the receive path and guarded by Data_Mutex, so it is
                // copied out under the lock before returning.
                std::lock_guard lock(st.Data_Mutex);
                if (!want || want(*st.Frame)) {
                    copy = *st.Frame;
                    return copy;
                }
            }
        }
        ADD_FAILURE() << "no matching frame";
        return copy;
    }
    // Reads the raw bytes queued on the link without decoding them, so the host state is
    // untouched; tests use it to compare streams byte for byte.
    std::vector<uint8_t> Read_Queued() {
        uint32_t rx = 0, got = 0;
        vi.Get_Queue_Status(h, &rx);
        std::vector<uint8_t> bytes(rx);
        // Read may return fewer bytes than asked; the resize below trims to what actually arrived.
        if (rx) vi.Read(h, bytes.data(), rx, &got);
        bytes.resize(got);
        return bytes;
    }
};

// Only the first Smpl_Count entries of channel A belong to the frame; the buffer may be longer.
std::vector<int32_t> Samples(const Frame_Data& f) {
    return std::vector<int32_t>(f.Smpl_Buf_A.begin(), f.Smpl_Buf_A.begin() + f.Info.Smpl_Count);
}

// ---------------------------------------------------------------------------
// link behaviour

TEST(VirtualLink, ListsOneOscilloscope) {
    // Built without a seed argument; only listing and opening are checked, which do not depend on
    // the signal.
    Virtual_Instrument vi(std::make_shared<Manual_Device_Clock>());
    uint32_t count = 0, loc = 0;
    std::string desc;
    ASSERT_EQ(vi.List_Count(&count), Ft_Ok);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(vi.List_Location(0, &loc), Ft_Ok);
    EXPECT_EQ(loc, Virtual_Instrument::Location_Id);
    ASSERT_EQ(vi.List_Description(0, &desc), Ft_Ok);
    EXPECT_EQ(desc, "Digital Oscilloscope");
    // Index 1 and the location after the only one both fail, so exactly one device is listed.
    EXPECT_EQ(vi.List_Description(1, &desc), Ft_Device_Not_Found);
    Dev_Handle h = 0;
    EXPECT_EQ(vi.Open_By_Location(loc + 1, &h), Ft_Device_Not_Found);
}

TEST(VirtualLink, OpenCloseAndStaleHandles) {
    Rig r;
    Dev_Handle second = 0;
    // Only one handle can be open at a time, so a second open of the same location is refused.
    EXPECT_NE(r.vi.Open_By_Location(Virtual_Instrument::Location_Id, &second), Ft_Ok);  // already open
    const Dev_Handle old = r.h;
    ASSERT_EQ(r.vi.Close(old), Ft_Ok);
    // Closing the same handle again fails, so a closed handle stays dead.
    EXPECT_EQ(r.vi.Close(old), Ft_Invalid_Handle);
    r.Open();
    // A re-open yields a new handle value, so a stale handle cannot reach the new session.
    EXPECT_NE(r.h, old);

    uint8_t buf[4] = {};
    uint32_t n = 0, a = 0, b = 0;
    Manual_Reset_Event ev;
    // Every handle-taking call, each wrapped to take only the handle, so one loop can try stale,
    // zero and live handles.
    const std::vector<std::function<Ft_Status(Dev_Handle)>> calls = {
        [&](Dev_Handle x) { return r.vi.Reset_Device(x); },
        [&](Dev_Handle x) { return r.vi.Set_Divisor(x, 3); },
        [&](Dev_Handle x) { return r.vi.Set_Data_Characteristics(x, 8, 0, 0); },
        [&](Dev_Handle x) { return r.vi.Set_Flow_Control(x, 0, 0x13, 0x17); },
        [&](Dev_Handle x) { return r.vi.Set_Timeouts(x, 500, 500); },
        [&](Dev_Handle x) { return r.vi.Set_Latency_Timer(x, 3); },
        [&](Dev_Handle x) { return r.vi.Set_Event_Notification(x, Event_Rx_Char, &ev); },
        [&](Dev_Handle x) { return r.vi.Purge(x, Purge_Rx | Purge_Tx); },
        [&](Dev_Handle x) { return r.vi.Get_Queue_Status(x, &n); },
        [&](Dev_Handle x) { return r.vi.Get_Status(x, &n, &a, &b); },
        [&](Dev_Handle x) { return r.vi.Read(x, buf, 1, &n); },
        [&](Dev_Handle x) { return r.vi.Write(x, buf, 1, &n); },
        [&](Dev_Handle x) { return r.vi.Cycle_Port(x); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i](old), Ft_Invalid_Handle) << "call " << i;
        EXPECT_EQ(calls[i](0), Ft_Invalid_Handle) << "call " << i;
    }
    // Skips the last entry, Cycle_Port: on a live handle it makes the device re-enumerate (see
    // PortResetRecoveryAsTheSupervisionRunsIt) and would end the session.
    for (size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i](r.h), Ft_Ok) << "call " << i;
}

TEST(VirtualLink, ReadWaitsForTheTimeOutOnTheDeviceClock) {
    Rig r;
    r.vi.Advance(100ms);
    // The marker is read first so the queue is empty and the next Read has to wait out its full
    // timeout.
    r.Read_Queued();  // the start-up marker
    uint8_t buf[100];
    // Preset to 7 so the check below proves Read writes 0 when nothing arrived.
    uint32_t got = 7;
    const int64_t before = r.vi.Now_Ns();
    ASSERT_EQ(r.vi.Read(r.h, buf, sizeof buf, &got), Ft_Ok);
    EXPECT_EQ(got, 0u);
    // Exactly the 500 ms set in Open: the wait is paid in device time, so the test itself takes no
    // wall time.
    EXPECT_EQ(r.vi.Now_Ns() - before, 500'000'000);
}

TEST(VirtualLink, StartupMarkerFollowsTheFirstOpen) {
    Rig r;
    // The purge happens before any time passes, so the marker read below arrives after it and is
    // not lost.
    r.vi.Purge(r.h, Purge_Rx);  // the host purges right after opening
    r.vi.Advance(100ms);
    EXPECT_EQ(r.Read_Queued(), (std::vector<uint8_t>{0xFF, 0x6F}));
    r.vi.Advance(2s);
    // Two more seconds bring nothing, so the marker is sent once and the device then waits for an
    // image.
    EXPECT_TRUE(r.Read_Queued().empty());  // nothing else until the FPGA is loaded
}

// ---------------------------------------------------------------------------
// device commands

TEST(VirtualDevice, AcknowledgesTheImage) {
    Rig r;
    r.Load();
    EXPECT_TRUE(r.st.FPGA_OK.load());
    EXPECT_FALSE(r.st.Err_FPGA_Config.load());
    // Both versions reported to the host equal those of a default Device_Calibration.
    EXPECT_EQ(r.st.FPGA_Version.load(), Device_Calibration{}.fpga_version);
    EXPECT_EQ(r.st.Firmware_Version.load(), Device_Calibration{}.firmware_version);
    EXPECT_TRUE(r.vi.FPGA_Loaded());
}

struct Image_Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

class BadImage : public ::testing::TestWithParam<Image_Case> {};

// A spoiled image leaves FPGA_OK clear and the error flag set; a configuration and 200 ms of
// running afterwards still build no frame.
TEST_P(BadImage, GetsNoAnswer) {
    Rig r;
    std::vector<uint8_t> image = Builtin_FPGA_Image();
    GetParam().spoil(image);
    r.Load(image);
    EXPECT_FALSE(r.st.FPGA_OK.load());
    EXPECT_TRUE(r.st.Err_FPGA_Config.load());
    EXPECT_FALSE(r.vi.FPGA_Loaded());
    r.Configure();
    r.Run(200ms);
    EXPECT_EQ(r.vi.Frames_Built(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Images, BadImage,
    ::testing::Values(Image_Case{"NoSyncHeader", [](std::vector<uint8_t>& im) { im[5] ^= 0x01; }},
                      Image_Case{"Truncated", [](std::vector<uint8_t>& im) { im.resize(im.size() - 100); }},
                      Image_Case{"Empty", [](std::vector<uint8_t>& im) { im.clear(); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(VirtualDevice, NoFramesUntilConfiguredAfterTheLoad) {
    Rig r;
    // Sent while no FPGA is loaded, so the device drops it; the load does not bring it back, as
    // the checks after 300 ms show.
    r.Configure();  // before the FPGA: nobody takes it
    r.Load();
    r.Run(300ms);
    EXPECT_EQ(r.vi.Frames_Built(), 0u);
    EXPECT_FALSE(r.vi.Configured());
    r.Configure();
    r.Run(300ms);
    // Only a configuration sent after the load starts frames.
    EXPECT_GT(r.st.Frames_Received.load(), 0u);
}

// Raw configuration blocks that must be ignored as a whole.
struct Block_Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;  // on the block before nibble coding
};

class BadBlock : public ::testing::TestWithParam<Block_Case> {};

// Builds and sends the block by hand as bytes on the wire, so a fault can be placed in it before
// coding; a good block would set register (0, 24) to the gain byte, so 0 there means no register
// was written.
TEST_P(BadBlock, IsIgnored) {
    Rig r;
    r.Load();
    Compute_Params(r.s, r.p);
    std::array<uint8_t, Max_Config_Block> raw{};
    // Build_Config_Block writes into raw and returns the used length; only that many bytes are
    // copied into block.
    const int len = Build_Config_Block(r.p, 1, {}, raw);
    std::vector<uint8_t> block(raw.begin(), raw.begin() + len);
    GetParam().spoil(block);
    std::vector<uint8_t> wire = {Cmd_Config};
    // Command byte first, then two bytes per block byte, as Nibble_Code writes them.
    wire.resize(1 + 2 * block.size());
    Nibble_Code(block, wire.data() + 1);
    uint32_t written = 0;
    ASSERT_EQ(r.vi.Write(r.h, wire.data(), static_cast<uint32_t>(wire.size()), &written), Ft_Ok);
    // 500 ms of device time gives the device ample time to act on the block before the checks.
    r.vi.Advance(500ms);
    EXPECT_FALSE(r.vi.Configured());
    EXPECT_EQ(r.vi.Frames_Built(), 0u);
    EXPECT_EQ(r.vi.Register(0, 24), 0);
}

// Recomputes the check byte after a change, so only the named fault remains.
void Fix_Check(std::vector<uint8_t>& b) {
    uint8_t x = 0;
    // XOR of every byte except the last; for example {1, 2, 3, x} gives x = 1 ^ 2 ^ 3 = 0.
    for (size_t i = 0; i + 1 < b.size(); ++i) x ^= b[i];
    b.back() = x;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BadBlock,
    ::testing::Values(
        Block_Case{"BadCheckByte", [](std::vector<uint8_t>& b) { b.back() ^= 0x10; }},
        Block_Case{"Truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
        Block_Case{"RegisterOutOfBank",
                   [](std::vector<uint8_t>& b) {
                       b[3] = 1;   // section 1 (two registers) moved to bank 1 ...
                       b[4] = 31;  // ... from register 31: past its end
                       Fix_Check(b);
                   }},
        Block_Case{"TooManySections", [](std::vector<uint8_t>& b) { b[1] += 1; Fix_Check(b); }},
        Block_Case{"UnknownBank", [](std::vector<uint8_t>& b) { b[3] = 2; Fix_Check(b); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Serial and TDC write requests are raised before a fresh Configure, and the next frame's status
// block must echo the new values.
TEST(VirtualDevice, StatusBlockMirrorsRegistersAndDeviceValues) {
    Rig r;
    r.Start();
    r.st.Serial_New[0] = 0x12;
    r.st.Serial_New[1] = 0x34;
    r.st.Serial_New[2] = 0x56;
    r.st.Serial_New[3] = 0x78;
    r.st.Serial_New[4] = 0xA5;
    r.st.Serial_Send_Request = true;
    r.st.TDC_Set_Rise = 19;
    r.st.TDC_Set_Fall = 22;
    r.st.TDC_Send_Request = true;
    // The requests were raised after Start's configuration, so this second Configure is the send
    // that carries them.
    r.Configure();
    r.Next_Frame();
    std::lock_guard lock(r.st.Data_Mutex);
    const Status_Values& sv = r.st.Status;
    EXPECT_TRUE(sv.Serial_Valid);
    EXPECT_EQ(sv.Serial_Bytes, (std::array<uint8_t, 5>{0x12, 0x34, 0x56, 0x78, 0xA5}));
    EXPECT_TRUE(sv.TDC_Valid);
    EXPECT_EQ(sv.TDC_Rise_Read, 19);
    EXPECT_EQ(sv.TDC_Fall_Read, 22);
    // The device reports its supply as 502 in tens of millivolts.
    EXPECT_EQ(sv.Vcc_10mV, 502);  // 5.02 V
    EXPECT_TRUE(sv.Vcc_Present);
    EXPECT_EQ(r.vi.Register(0, 24), r.p.Gain_Byte);
    // Register 25 holds the host's current sequence number, which frames carry back to the host.
    EXPECT_EQ(r.vi.Register(0, 25), r.st.Seq_Counter.load());
}

TEST(VirtualDevice, IdentityAndTdcValuesBeforeAnyWrite) {
    Rig r;
    r.Start();
    r.Next_Frame();
    std::lock_guard lock(r.st.Data_Mutex);
    // With nothing written, the serial bytes read back as all 0xFF and the TDC steps as the
    // calibration defaults.
    EXPECT_EQ(r.st.Status.Serial_Bytes, (std::array<uint8_t, 5>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(r.st.Status.TDC_Rise_Read, Device_Calibration{}.tdc_rise_steps);
    EXPECT_EQ(r.st.Status.TDC_Fall_Read, Device_Calibration{}.tdc_fall_steps);
}

TEST(VirtualDevice, SameSeedSameStream) {
    // Each call builds a fresh rig, so the two streams share only the seed and settings.
    auto stream = [] {
        Rig r;
        r.Start();
        r.vi.Advance(200ms);
        return r.Read_Queued();
    };
    const auto a = stream(), b = stream();
    // More than 1000 bytes in 200 ms means the comparison covers frames, not only the start-up
    // marker.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
}

// ---------------------------------------------------------------------------
// acquisition end to end

TEST(VirtualAcquisition, FramesCarryTheCurrentSequenceNumber) {
    Rig r;
    r.Start();
    Frame_Data f = r.Next_Frame();
    // Smpl_N 0 gives a 1000-point record.
    EXPECT_EQ(f.Info.Frame_Count, 1000);
    // No check-byte failures while decoding the first frame.
    EXPECT_EQ(r.st.CRC_Errors.load(), 0u);

    // A new configuration: the frames still in flight are dropped, the
    // next decoded one has the new record length.
    r.s.Smpl_N = 1;  // 2500 points
    r.Configure();
    f = r.Next_Frame();
    EXPECT_EQ(f.Info.Frame_Count, 2500);
    EXPECT_EQ(r.vi.Register(0, 25), r.st.Seq_Counter.load());
}

struct Trigger_Case {
    const char* name;
    bool falling;
    int time_div;
    int record;
};

class SineTrigger : public ::testing::TestWithParam<Trigger_Case> {};

// For three frames in a row the trigger lands on the pre-trigger index, with the sample there on
// one side of the threshold and the next one past it.
TEST_P(SineTrigger, CrossesTheLevelAtThePreTriggerIndex) {
    const Trigger_Case& c = GetParam();
    Rig r;
    r.s.Trig_Edge = c.falling;
    r.s.Time_Div = c.time_div;
    r.s.Smpl_N = c.record;
    r.Start();
    for (int k = 0; k < 3; ++k) {
        const Frame_Data f = r.Next_Frame();
        ASSERT_EQ(f.Info.Trig_Mark, 1);
        const int ti = f.Info.Trig_Index;
        // Pre_Count comes from Compute_Params, so Start must already have run.
        EXPECT_EQ(ti, r.p.Pre_Count);
        const int32_t before = f.Smpl_Buf_A[static_cast<size_t>(ti)];
        const int32_t after = f.Smpl_Buf_A[static_cast<size_t>(ti + 1)];
        if (!c.falling) {
            EXPECT_LE(before, r.p.Thr_High);
            EXPECT_GT(after, r.p.Thr_High);
        } else {
            EXPECT_GE(before, r.p.Thr_Low);
            EXPECT_LT(after, r.p.Thr_Low);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, SineTrigger,
                         ::testing::Values(Trigger_Case{"Rising1mS", false, Time_Step_1mS, 0},
                                           Trigger_Case{"Falling1mS", true, Time_Step_1mS, 0},
                                           Trigger_Case{"Rising02mS8000", false, Time_Step_1mS + 2, 3},
                                           Trigger_Case{"Falling10mS2500", true, Time_Step_1mS - 3, 1}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(VirtualAcquisition, NormalModeWaitsAutoModeDoesNot) {
    Rig r;
    // Above the sine's top, so in normal mode nothing triggers and no frame is received in 500 ms.
    r.s.Trig_Level = 250;  // above the signal: never reached
    r.Start();
    r.Run(500ms);
    EXPECT_EQ(r.st.Frames_Received.load(), 0u);

    // Auto mode sends frames without a trigger, so the first frame comes without waiting for a
    // level.
    r.s.Auto = true;
    r.Configure();
    const Frame_Data f = r.Next_Frame();
    EXPECT_EQ(f.Info.Trig_Mark, 0);  // the frame has no trigger point
}

TEST(VirtualAcquisition, NthEdgeTakesNPeriods) {
    // Frames per second of a 1 kHz sine triggered on every N-th edge.
    auto frames_per_second = [](int n) {
        Rig r;
        r.s.Time_Div = Time_Step_1mS + 6;  // 20 uS/div: short records
        r.s.Trig_N = n;
        r.Start();
        r.Run(1s);
        return r.st.Frames_Received.load();
    };
    // N = 1: the frame takes 1.4 ms to record and send, so every other
    // period triggers; N = 10: ten periods after re-arming, plus one.
    const uint32_t one = frames_per_second(1), ten = frames_per_second(10);
    // 1000 periods a second, every other one triggering, gives about 500.
    EXPECT_GE(one, 490u);
    EXPECT_LE(one, 501u);
    // 1000 / 11 is about 90.9, so 89 to 92 frames.
    EXPECT_GE(ten, 89u);
    EXPECT_LE(ten, 92u);
}

TEST(VirtualAcquisition, ExternalSourceTriggersOnTheGeneratorLevel) {
    Rig r;
    r.s.Trig_Ext = true;
    r.s.ExtTrig = true;  // trigger-input bits in the frames
    r.s.Time_Div = Time_Step_1mS + 5;  // 50 uS/div
    r.Start();
    const Frame_Data f = r.Next_Frame();
    // The frame marks the trigger as external and holds the trigger-input trace.
    EXPECT_EQ(f.Info.Trig_Mark, 2);
    EXPECT_EQ(f.Info.Ext_Trace, 1);
    const int ti = f.Info.Trig_Index;
    // The trigger-input trace has one value before the trigger index and another after it, so the
    // edge is found at that index.
    EXPECT_EQ(f.Trig_Buf_A[static_cast<size_t>(ti)], 4);    // low before the edge
    EXPECT_EQ(f.Trig_Buf_A[static_cast<size_t>(ti + 1)], 28);  // high after it
}

TEST(VirtualAcquisition, PeakDetectFramesHoldMinMaxPairs) {
    Rig r;
    r.s.Smpl_PeakDet = true;
    r.s.Gen_Range = Gen_100K_100mS;
    // With two sine periods in each pair of 20 us, each pair nearly reaches both peaks.
    r.s.F_fast = 1000;  // 100 kHz: every pair of 20 us spans two periods
    r.s.Trig_On = false;
    r.Start();
    const Frame_Data f = r.Next_Frame();
    EXPECT_EQ(f.Info.Peak_Det, 1);
    // 500 min/max pairs.
    ASSERT_EQ(f.Info.Smpl_Count, 500);
    for (int i = 0; i < 500; ++i) {
        ASSERT_LE(f.Smpl_Buf_A[static_cast<size_t>(i)], f.Smpl_Buf_B[static_cast<size_t>(i)]) << i;
        // Min in buffer A, max in B; the peak-to-peak is about 2 * 79.6 = 159 codes, so more than
        // 140 shows each pair spans both peaks.
        EXPECT_GT(f.Smpl_Buf_B[static_cast<size_t>(i)] - f.Smpl_Buf_A[static_cast<size_t>(i)], 140) << i;
    }
}

TEST(VirtualAcquisition, RollFramesFillTheRingAndWrap) {
    Rig r;
    r.s.Time_Div = Time_Step_100mS;  // 1 ms per sample, 1000 samples: a 1 s ring
    r.s.Trig_On = false;
    r.Start();
    // Guards that these settings set the flag bit the ring checks below depend on, so a change in
    // Compute_Params fails here rather than later.
    ASSERT_TRUE(r.p.Trig_Flags & 0x10);

    int last = -1;
    // Before the ring wraps, each frame carries every sample up to the write position, which grows
    // from frame to frame.
    for (int k = 0; k < 5; ++k) {  // before the wrap: the ring grows
        const Frame_Data f = r.Next_Frame();
        EXPECT_EQ(f.Info.Ring_Flag, 1);
        EXPECT_EQ(f.Info.Smpl_Count, f.Info.Ring_Pos);
        EXPECT_GT(f.Info.Ring_Pos, last);
        EXPECT_LT(f.Info.Ring_Pos, 1000);
        last = f.Info.Ring_Pos;
    }
    // One second fills the whole 1000-sample ring, so the next frame holds the whole ring with the
    // write position inside it.
    r.Run(1s);
    const Frame_Data f = r.Next_Frame();
    EXPECT_EQ(f.Info.Smpl_Count, 1000);  // wrapped: the whole ring
    EXPECT_LT(f.Info.Ring_Pos, 1000);
    EXPECT_GT(f.Info.Ring_Pos, 0);
}

// The record of scroll samples sent holds exactly the ring samples new in
// each roll frame: what a host taking each frame's bytes from the previous
// write position up to the new one receives, across wraps of the ring and
// a change of the sample interval (which restarts the ring).
TEST(VirtualAcquisition, ScrollRecordHoldsTheNewRingSamplesOfEachFrame) {
    // Runs once without and once with peak detection, which changes the record's content.
    for (const bool peak : {false, true}) {
        SCOPED_TRACE(peak ? "peak detect" : "normal");
        Rig r;
        r.s.Time_Div = Time_Step_100mS;  // a 1 s ring
        r.s.Trig_On = false;
        r.s.Smpl_PeakDet = peak;
        r.Start();
        // The device keeps what it sent as scroll samples, with the end offset of each frame, to
        // compare with what the host recorded.
        r.vi.Keep_Scroll_Record(true);
        std::vector<uint8_t> host;
        // Appends the bytes the host recorded since the last take and clears Rec_Count under
        // Data_Mutex, which guards the buffer shared with the receive path.
        const auto take = [&] {
            std::lock_guard lock(r.st.Data_Mutex);
            host.insert(host.end(), r.st.Rec_Buffer.begin(), r.st.Rec_Buffer.begin() + r.st.Rec_Count);
            r.st.Rec_Count = 0;
        };
        // Recording starts before the first frame, whose bytes are then compared only from its end
        // offset onward.
        r.st.Rec_Active = true;
        r.Next_Frame();  // the position only
        take();
        // Offset in the device's record where the first frame ends; the host's bytes must match
        // everything after it.
        const size_t from = r.vi.Scroll_Samples().frame_ends.at(0);
        for (int k = 0; k < 80; ++k) {  // two turns of the ring, then one of the new one
            r.Next_Frame();
            take();
            // Halfway through the interval changes, which restarts the ring; the bytes must still
            // match across the restart.
            if (k == 40) {
                r.s.Time_Div = Time_Step_100mS - 1;  // 0.2 s/div: another interval, a new ring
                r.Configure();
            }
        }
        const Virtual_Instrument::Scroll_Record rec = r.vi.Scroll_Samples();
        ASSERT_EQ(rec.frame_ends.size(), 81u);  // the first frame and eighty more
        // Same length first, so std::equal below cannot read past either end.
        ASSERT_EQ(host.size(), rec.bytes.size() - from);
        EXPECT_TRUE(std::equal(host.begin(), host.end(), rec.bytes.begin() + static_cast<std::ptrdiff_t>(from)));
        // More than 2900 bytes means the comparison covered many frames, not a handful.
        EXPECT_GT(host.size(), 2900u);
    }
}

struct Wave_Case {
    const char* name;
    int wave;
    // Sine 2/pi is about 0.637, square 1, triangle and ramps 0.5.
    double mean_abs;  // mean |v| / amplitude over whole periods
};

class Waveforms : public ::testing::TestWithParam<Wave_Case> {};

// Checks each wave's shape through its mean distance from the middle, its peak, and for ramps the
// direction they move.
TEST_P(Waveforms, ShapeAndAmplitude) {
    const Wave_Case& c = GetParam();
    Rig r;
    r.s.Gen_Wave = c.wave;
    r.s.Trig_On = false;
    r.s.Smpl_N = 3;  // 8000 points over 10 ms: ten periods
    r.Start();
    const Frame_Data f = r.Next_Frame();
    const auto v = Samples(f);
    ASSERT_EQ(v.size(), 8000u);
    // Middle halfway between the extremes, so a DC shift of the trace does not matter.
    const double mid = (*std::max_element(v.begin(), v.end()) + *std::min_element(v.begin(), v.end())) / 2.0;
    // (511 - 200) * 0.008 * 32 = 79.6 codes for the Ampl of 200 set in Sine_Settings.
    const double amp_codes = (511 - 200) * 0.008 * 32.0;
    double sum = 0;
    for (int32_t x : v) sum += std::fabs(x - mid);
    // Mean |v - mid| over ten whole periods divided by the amplitude, within 0.03 of the case's
    // figure.
    EXPECT_NEAR(sum / static_cast<double>(v.size()) / amp_codes, c.mean_abs, 0.03);
    EXPECT_NEAR(*std::max_element(v.begin(), v.end()) - mid, amp_codes, 2.0);
    if (c.wave == Wave_Up_Trian || c.wave == Wave_Dn_Trian) {
        // Over 40 samples a ramp moves by 8 codes, except across its jump.
        int up = 0, down = 0;
        // With 800 samples a period, a ramp of about 159 codes moves 159 * 40 / 800 = 8 codes over
        // 40 samples, so 4 codes is half of that step.
        for (size_t i = 40; i < v.size(); ++i) {
            up += v[i] > v[i - 40] + 4;
            down += v[i] < v[i - 40] - 4;
        }
        // Ramp direction: one way must outnumber the other more than tenfold, and only for the
        // ramps.
        EXPECT_EQ(up > 10 * down, c.wave == Wave_Up_Trian);
        EXPECT_EQ(down > 10 * up, c.wave == Wave_Dn_Trian);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Waveforms,
                         ::testing::Values(Wave_Case{"Sine", Wave_Sin, 2.0 / std::numbers::pi},
                                           Wave_Case{"Rect", Wave_Rect, 1.0},
                                           Wave_Case{"Triangle", Wave_Trian, 0.5},
                                           Wave_Case{"RampUp", Wave_Up_Trian, 0.5},
                                           Wave_Case{"RampDown", Wave_Dn_Trian, 0.5}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Generator modes, each with a property of the looped-back trace.
struct Mode_Case {
    const char* name;
    std::function<void(Scope_Settings&)> set;
    std::function<void(const std::vector<int32_t>&, double zero)> check;
};

class GeneratorModes : public ::testing::TestWithParam<Mode_Case> {};

// Each mode sets its fields, then its check runs on one untriggered 1000-point frame, given the
// zero level in sample codes.
TEST_P(GeneratorModes, ShowOnTheInput) {
    Rig r;
    r.s.Trig_On = false;
    GetParam().set(r.s);
    r.Start();
    const auto v = Samples(r.Next_Frame());
    ASSERT_EQ(v.size(), 1000u);
    const Device_Calibration cal;
    // The calibration line from z_p1 at DAC 1360 to z_p2 at 1360 + 1680 = 3040, evaluated at this
    // Offset_DAC and divided by 16 to get sample codes.
    const double zero = (cal.z_p1 + (r.p.Offset_DAC - 1360.0) * (cal.z_p2 - cal.z_p1) / 1680.0) / 16.0;
    GetParam().check(v, zero);
}

double Mean(const std::vector<int32_t>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// Sign changes about `mid` in samples [from, to).
int Crossings(const std::vector<int32_t>& v, size_t from, size_t to, double mid) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (v[i] > mid) != (v[i - 1] > mid);
    return n;
}

void Pulse_1ms_25(Scope_Settings& s) {
    s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
    s.Gen_Range = Gen_10M_1mS;  // pulse times x 100 ticks
    s.F_fast = 250;              // width 250 us
    s.F_slow = 1000;             // period 1 ms
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GeneratorModes,
    ::testing::Values(
        Mode_Case{"PulseDuty",
                  [](Scope_Settings& s) { Pulse_1ms_25(s); },
                  [](const std::vector<int32_t>& v, double zero) {
                      // Samples above zero give the share of time the pulse is high.
                      const double high = static_cast<double>(std::count_if(
                          v.begin(), v.end(), [&](int32_t x) { return x > zero; }));
                      // 250 us of a 1 ms period is 25 %.
                      EXPECT_NEAR(high / static_cast<double>(v.size()), 0.25, 0.01);
                      // DC coupled: the mean sits half an amplitude below zero
                      EXPECT_NEAR(Mean(v) - zero, -0.5 * 311 * 0.008 * 32, 2.0);
                  }},
        Mode_Case{"PulseAcCoupled",
                  [](Scope_Settings& s) {
                      Pulse_1ms_25(s);
                      s.ACDC = true;
                  },
                  [](const std::vector<int32_t>& v, double zero) { EXPECT_NEAR(Mean(v), zero, 1.0); }},
        Mode_Case{"AmplitudeModulation",
                  [](Scope_Settings& s) {
                      s.Gen_Mode_Button = Gen_Mode_Sel::Mod;
                      s.Mod_Type = 0;    // AM, 70 %
                      s.Mod_Freq = 10;   // 100 Hz: one period per frame
                      s.F_fast = 100;    // 1 kHz carrier, 100 samples a period
                      s.Ampl = 300;      // 1.688 V
                  },
                  [](const std::vector<int32_t>& v, double zero) {
                      // Ampl 300 gives (511 - 300) * 0.256 = 54.0 codes; with 70 % modulation the
                      // envelope peaks at 1.7 times that, 91.8 codes, on both sides of zero.
                      const double a = 211 * 0.008 * 32;
                      EXPECT_NEAR(*std::max_element(v.begin(), v.end()) - zero, 1.7 * a, 3.0);
                      EXPECT_NEAR(zero - *std::min_element(v.begin(), v.end()), 1.7 * a, 3.0);
                  }},
        Mode_Case{"Sweep",
                  [](Scope_Settings& s) {
                      s.Gen_Mode_Button = Gen_Mode_Sel::Sweep;
                      s.F_fast = 100;   // from 1 kHz
                      s.F_slow = 1000;  // to 10 kHz over the post-trigger part
                  },
                  [](const std::vector<int32_t>& v, double zero) {
                      // Zero crossings in samples 100 to 200 against 900 to 1000.
                      const int first = Crossings(v, 100, 200, zero), last = Crossings(v, 900, 1000, zero);
                      EXPECT_GE(first, 1);
                      // The frequency rises tenfold by the end, so five times as many crossings
                      // leaves margin.
                      EXPECT_GE(last, 5 * first);
                  }},
        Mode_Case{"FrequencyModulation",
                  [](Scope_Settings& s) {
                      s.Gen_Mode_Button = Gen_Mode_Sel::Mod;
                      s.Mod_Type = 1;    // FM
                      s.Mod_Freq = 10;   // 100 Hz: one period per frame
                      s.Dev_Freq = 50;   // +-500 Hz about the 1 kHz carrier
                      s.F_fast = 100;
                  },
                  [](const std::vector<int32_t>& v, double zero) {
                      // The carrier runs fast in one half of the frame and slow in
                      // the other; an unmodulated one crosses 5 times per quarter.
                      int lo = 1 << 30, hi = 0;
                      for (size_t q = 0; q < 4; ++q) {
                          const int c = Crossings(v, q * 250, q * 250 + 250, zero);
                          lo = std::min(lo, c);
                          hi = std::max(hi, c);
                      }
                      // A difference of at least 3 crossings between the fastest and slowest
                      // quarter shows the frequency is modulated.
                      EXPECT_GE(hi - lo, 3) << lo << ".." << hi;
                  }},
        Mode_Case{"Noise",
                  [](Scope_Settings& s) { s.Gen_Range = Gen_10uS_Noise; },
                  [](const std::vector<int32_t>& v, double zero) {
                      // Wide-band noise: no period, sample-to-sample steps as large
                      // as the spread itself.
                      const double mean = Mean(v);
                      double var = 0, step = 0;
                      for (size_t i = 0; i < v.size(); ++i) {
                          var += (v[i] - mean) * (v[i] - mean);
                          if (i) step += std::abs(v[i] - v[i - 1]);
                      }
                      const double sd = std::sqrt(var / v.size());
                      // More than 10 codes of spread.
                      EXPECT_GT(sd, 10.0);
                      // The mean step between neighbours exceeds 0.8 of the spread.
                      EXPECT_GT(step / (v.size() - 1), 0.8 * sd);
                      // More than 300 crossings in 1000 samples; a 1 kHz sine at these settings
                      // gives about 20.
                      EXPECT_GT(Crossings(v, 0, v.size(), mean), 300);
                      (void)zero;
                  }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Checks a flat trace with the generator off, then a clipped one where the top reads 254, not 255.
TEST(VirtualAcquisition, GeneratorOffIsFlatAndNeverClipsTo255) {
    Rig r;
    r.s.Gen_On = false;
    r.s.Trig_On = false;
    r.Start();
    const Frame_Data f = r.Next_Frame();
    const auto v = Samples(f);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    // With the generator off the trace varies by at most 3 codes, and Vpp_Code is not negative.
    EXPECT_LE(*hi - *lo, 3);
    EXPECT_GE(f.Info.Vpp_Code, 0);

    // Full amplitude at 50 mV/div clips at both ends, 254 at the top.
    r.s.Gen_On = true;
    r.s.Ampl = 11;
    r.s.Volts_Div = 5;
    r.Configure();
    // Waits for a frame built with the new 50 mV/div, skipping frames still in flight from the old
    // settings.
    const Frame_Data g = r.Next_Frame([](const Frame_Data& x) { return x.Info.Frame_uV_Div == 50000; });
    const auto w = Samples(g);
    EXPECT_EQ(*std::max_element(w.begin(), w.end()), 254);
    EXPECT_EQ(*std::min_element(w.begin(), w.end()), 0);
    // Clipping at both ends gives Vpp_Code -1.
    EXPECT_EQ(g.Info.Vpp_Code, -1);
}

// The zero level follows the offset DAC through this device's own
// calibration points, as the zero calibration measures it.
struct Zero_Case {
    int volts_div;
    uint16_t dac;
};

class ZeroLevel : public ::testing::TestWithParam<Zero_Case> {};

// Sets the offset DAC directly after Compute_Params, so it bypasses the value Compute_Params would
// choose.
TEST_P(ZeroLevel, FollowsTheDeviceCalibration) {
    const Zero_Case& c = GetParam();
    Rig r;
    r.s.Gen_On = false;
    r.s.Trig_On = false;
    r.s.ACDC = true;
    r.s.Volts_Div = c.volts_div;
    r.Load();
    Compute_Params(r.s, r.p);
    r.p.Offset_DAC = c.dac;
    Send_Config(r.vi, r.st, r.p);
    const Frame_Data f = r.Next_Frame();
    // Sum_Code / Sum_N is the mean sample code; times 16 puts it on the calibration's scale.
    const double mean16 = 16.0 * f.Info.Sum_Code / f.Info.Sum_N;
    const Device_Calibration cal;
    // Linear in the DAC from z_p1 at 1360 to z_p2 at 3040, plus the input offset scaled by 50000
    // over the step's microvolts per division.
    const double expect = cal.z_p1 + (c.dac - 1360.0) * (cal.z_p2 - cal.z_p1) / 1680.0 +
                          cal.input_offset * 50000.0 / Volts_Steps[static_cast<size_t>(c.volts_div)].uv;
    EXPECT_NEAR(mean16, expect, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Points, ZeroLevel,
                         ::testing::Values(Zero_Case{0, 1360}, Zero_Case{0, 3040}, Zero_Case{5, 2200},
                                           Zero_Case{1, 2206}));

struct Freq_Case {
    const char* name;
    int range, fast, slow, fm_input;
};

class FrequencyMeter : public ::testing::TestWithParam<Freq_Case> {};

// Reads the counter from a frame and compares it with the frequency set from Gen_Word1, within one
// count over the gate.
TEST_P(FrequencyMeter, ReadsTheGeneratorWithinTheGateResolution) {
    const Freq_Case& c = GetParam();
    Rig r;
    r.s.Gen_Range = c.range;
    r.s.F_fast = c.fast;
    r.s.F_slow = c.slow;
    r.s.FM_Input = c.fm_input;
    r.s.Trig_On = false;
    r.Start();
    const Frame_Data f = r.Next_Frame();
    ASSERT_GT(f.Info.FM_Gate, 0);
    EXPECT_EQ(f.Info.Frame_FM_Input, c.fm_input);
    // FM_Count - 1 counts over a gate of FM_Gate, with 1e8 as the scale the test uses for ticks.
    double read = (f.Info.FM_Count - 1) * 1e8 / f.Info.FM_Gate;
    // Input 2 counts one edge in eight, so the reading is multiplied back by 8.
    if (c.fm_input == 2) read *= 8;
    // The counter's time base runs fast by the device's known error.
    const double gen = static_cast<double>(r.p.Gen_Word1) * 1e8 / 1099511627776.0 /
                       (1.0 + Device_Calibration{}.counter_ppm * 1e-6);
    // One count over the gate, times 8 for input 2.
    const double resolution = gen / f.Info.FM_Gate * (c.fm_input == 2 ? 8 : 1);
    EXPECT_NEAR(read, gen, resolution + 1e-6) << "set " << r.p.Gen_Freq / 10.0 << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Inputs, FrequencyMeter,
                         ::testing::Values(Freq_Case{"Low1kHz", Gen_10K_1S, 100, 0, 0},
                                           Freq_Case{"Odd537kHz", Gen_1M_10mS, 537, 21, 1},
                                           Freq_Case{"Slow10Hz", Gen_10K_1S, 1, 0, 0},
                                           Freq_Case{"Hf7MHz", Gen_10M_1mS, 712, 345, 2}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(VirtualAcquisition, NoFrequencyReadingWithTheGeneratorOff) {
    Rig r;
    r.s.Gen_On = false;
    r.s.Trig_On = false;
    r.Start();
    // With the generator off the gate is 0, so there is nothing to divide by.
    EXPECT_EQ(r.Next_Frame().Info.FM_Gate, 0);
}

// The frame rate follows the record time and the link, whichever is slower.
struct Rate_Case {
    const char* name;
    int time_div;
    int record;
    bool slow_link;
    uint32_t min_frames, max_frames;  // in one second
};

class FrameRate : public ::testing::TestWithParam<Rate_Case> {};

// Counts frames decoded in one second of device time and checks them against the case's range.
TEST_P(FrameRate, FollowsRecordTimeAndLink) {
    const Rate_Case& c = GetParam();
    Rig r;
    r.s.Trig_On = false;
    r.s.Time_Div = c.time_div;
    r.s.Smpl_N = c.record;
    r.vi.Set_Slow_Link(c.slow_link);
    r.Start();
    // Drains every 1 ms so the host's receiving never limits the rate being measured.
    r.Run(1s, 1ms);
    EXPECT_GE(r.st.Frames_Received.load(), c.min_frames);
    EXPECT_LE(r.st.Frames_Received.load(), c.max_frames);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameRate,
    ::testing::Values(
        // 10 ms/div: 100 ms per record
        Rate_Case{"Record10mS", Time_Step_1mS - 3, 0, false, 9, 10},
        // 1 us/div, 1000 points: 1195 bytes per frame at 1 MB/s
        Rate_Case{"Link1us", Time_Step_1mS + 9, 0, false, 820, 830},
        // the same at 100 kB/s
        Rate_Case{"SlowLink1us", Time_Step_1mS + 9, 0, true, 80, 84},
        // 8000 points: 8195 bytes
        Rate_Case{"Link8000", Time_Step_1mS + 9, 3, false, 115, 121}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------
// faults

struct Fault_Case {
    const char* name;
    std::function<void(Rig&)> fault;
    std::function<bool(Rig&)> raised;
};

class Faults : public ::testing::TestWithParam<Fault_Case> {};

// A clean frame first proves the link worked before the fault; 500 ms then gives the host time to
// raise its flag.
TEST_P(Faults, RaiseTheExpectedFlag) {
    Rig r;
    r.Start();
    r.Next_Frame();
    EXPECT_EQ(r.st.CRC_Errors.load(), 0u);
    GetParam().fault(r);
    r.Run(500ms);
    EXPECT_TRUE(GetParam().raised(r));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    ::testing::Values(
        Fault_Case{"PowerCycle", [](Rig& r) { r.vi.Power_Cycle(); },
                   [](Rig& r) { return r.st.Err_Power_Fail.load(); }},
        Fault_Case{"CorruptCheckBytes", [](Rig& r) { r.vi.Corrupt_Check_Bytes(3); },
                   [](Rig& r) {
                       // Exactly the three spoiled frames are counted, the FPGA is not taken as
                       // lost, and frames keep coming.
                       return r.st.CRC_Errors.load() == 3 && !r.st.Err_FPGA_Lost.load() &&
                              r.st.Frames_Received.load() > 3;
                   }},
        Fault_Case{"LoseFpgaConfig", [](Rig& r) { r.vi.Lose_FPGA_Config(); },
                   [](Rig& r) { return r.st.Err_FPGA_Lost.load(); }},
        Fault_Case{"Unplug", [](Rig& r) { r.vi.Unplug(); },
                   [](Rig& r) {
                       // Preset to 7 so the check shows List_Count wrote 0.
                       uint32_t n = 7;
                       return r.vi.Get_Queue_Status(r.h, &n) != Ft_Ok && r.vi.List_Count(&n) == Ft_Ok &&
                              n == 0;
                   }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// After an unplug and replug the old handle is invalid and the FPGA is gone, so the host must open
// and load again.
TEST(VirtualFaults, ReplugNeedsANewOpenAndAFreshLoad) {
    Rig r;
    r.Start();
    r.Next_Frame();
    r.vi.Unplug();
    r.vi.Replug();
    uint32_t n = 0;
    EXPECT_EQ(r.vi.Get_Queue_Status(r.h, &n), Ft_Invalid_Handle);
    r.vi.Advance(1s);
    r.Open();
    EXPECT_FALSE(r.vi.FPGA_Loaded());
    // Cleared by hand so Start's check reflects this new load, not the flag from before.
    r.st.FPGA_OK = false;
    r.Start();
    // Reset so this Next_Frame can only succeed on a frame decoded after the reload.
    r.st.Frames_Received = 0;
    r.Next_Frame();
}

// Follows the recovery steps in order; each wait is device time on the manual clock.
TEST(VirtualFaults, PortResetRecoveryAsTheSupervisionRunsIt) {
    Rig r;
    r.Start();
    r.Next_Frame();
    r.vi.Power_Cycle();
    r.Run(100ms);
    ASSERT_TRUE(r.st.Err_Power_Fail.load());

    // Clear the flags, reset the port, wait, re-open, wait for the device
    // to announce itself, then load and configure again.
    r.st.FPGA_OK = false;
    r.st.Err_Power_Fail = false;
    r.st.Device_Alive = false;
    ASSERT_EQ(r.vi.Cycle_Port(r.h), Ft_Ok);
    uint32_t n = 0;
    EXPECT_EQ(r.vi.List_Count(&n), Ft_Ok);
    // Cycle_Port makes the device drop off the list at once.
    EXPECT_EQ(n, 0u);  // re-enumerating
    r.vi.Advance(1500ms);
    r.Open();
    // 1.2 s of receiving lets the device announce itself and the host mark it alive.
    r.Run(1200ms, 20ms);
    EXPECT_TRUE(r.st.Device_Alive.load());
    EXPECT_FALSE(r.st.Err_Power_Fail.load());
    r.Start();
    r.st.Frames_Received = 0;
    r.Next_Frame();
    EXPECT_FALSE(r.st.Err_Power_Fail.load());
}

// A port reset alone keeps both the loaded FPGA and the configuration.
TEST(VirtualFaults, PortResetKeepsTheFpga) {
    Rig r;
    r.Start();
    r.Next_Frame();
    ASSERT_EQ(r.vi.Cycle_Port(r.h), Ft_Ok);
    EXPECT_TRUE(r.vi.FPGA_Loaded());
    EXPECT_TRUE(r.vi.Configured());
}

// ---------------------------------------------------------------------------
// trigger search

struct Shortcut_Case {
    const char* name;
    std::function<void(Scope_Settings&)> set;
};
// Names each case in gtest's output instead of printing its raw bytes.
void PrintTo(const Shortcut_Case& c, std::ostream* os) { *os << c.name; }

class SearchShortcuts : public ::testing::TestWithParam<Shortcut_Case> {};

// The search steps over stretches of the signal that cannot fire the
// comparator. Stepping over one that could would move or drop frames:
// the bytes sent must be exactly those of a search that looks at every
// point.
TEST_P(SearchShortcuts, SendTheBytesOfASearchThatLooksAtEveryPoint) {
    Rig quick, plain;
    plain.vi.Use_Search_Shortcuts(false);
    for (Rig* r : {&quick, &plain}) {
        GetParam().set(r->s);
        r->Start();
    }
    std::vector<uint8_t> a, b;
    for (int ms = 0; ms < 300; ++ms) {
        // Both advance together, so each pair of reads covers the same device time.
        for (Rig* r : {&quick, &plain}) r->vi.Advance(1ms);
        const std::vector<uint8_t> qa = quick.Read_Queued(), qb = plain.Read_Queued();
        a.insert(a.end(), qa.begin(), qa.end());
        b.insert(b.end(), qb.begin(), qb.end());
    }
    // At least four frame-start bytes, so the comparison covers frames, not only idle bytes.
    EXPECT_GE(std::count(a.begin(), a.end(), Frame_Start), 4);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SearchShortcuts,
    ::testing::Values(
        Shortcut_Case{"SineRising", [](Scope_Settings&) {}},
        Shortcut_Case{"SineFallingPeakDetect",
                    [](Scope_Settings& s) {
                        s.Trig_Edge = true;
                        s.Smpl_PeakDet = true;
                        s.Time_Div = Time_Step_1mS + 2;
                    }},
        Shortcut_Case{"SinePeakDetectSlow",  // points span several periods
                    [](Scope_Settings& s) {
                        s.Smpl_PeakDet = true;
                        s.Time_Div = Time_Step_1mS - 1;
                        s.Gen_Range = Gen_100K_100mS;
                        s.F_fast = 900;  // 90 kHz: the search looks at every point
                    }},
        Shortcut_Case{"ExternalSource",
                    [](Scope_Settings& s) {
                        s.Trig_Ext = true;
                        s.ExtTrig = true;
                        s.Time_Div = Time_Step_1mS + 5;
                    }},
        Shortcut_Case{"TriangleThirdEdge",
                    [](Scope_Settings& s) {
                        s.Gen_Wave = Wave_Trian;
                        s.Trig_N = 3;
                        s.Time_Div = Time_Step_1mS + 6;
                    }},
        Shortcut_Case{"RampNearItsTop",
                    [](Scope_Settings& s) {
                        s.Gen_Wave = Wave_Up_Trian;
                        // The level sits near the ramp's top, just below where it jumps down.
                        s.Trig_Level = 190.0;
                    }},
        Shortcut_Case{"SquareFallingPeakDetect",
                    [](Scope_Settings& s) {
                        s.Gen_Wave = Wave_Rect;
                        s.Trig_Edge = true;
                        s.Smpl_PeakDet = true;
                    }},
        Shortcut_Case{"Pulses",
                    [](Scope_Settings& s) {
                        s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
                        s.Gen_Range = Gen_1M_10mS;  // 10 us steps
                        s.F_fast = 37;
                        s.F_slow = 400;
                        s.Time_Div = Time_Step_1mS + 3;
                    }},
        Shortcut_Case{"PulsesPeakDetect",
                    [](Scope_Settings& s) {
                        s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
                        s.Gen_Range = Gen_1M_10mS;
                        s.F_fast = 3;
                        s.F_slow = 250;
                        s.Smpl_PeakDet = true;
                    }},
        Shortcut_Case{"Sweep", [](Scope_Settings& s) {
                        s.Gen_Mode_Button = Gen_Mode_Sel::Sweep;
                        s.F_slow = 300;
                    }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------
// real clock

TEST(VirtualRealClock, EventAndFramesFromTwoThreads) {
    // Declared first so it is destroyed last: locals go in reverse order, and the event registered
    // with the handle stays valid until after vi.
    Acq_State st;  // its event outlives the handle
    auto vi = Make_Virtual_Instrument();
    Device_Params p;
    Scope_Settings s = Rig::Sine_Settings();
    s.Time_Div = Time_Step_1mS + 6;
    Dev_Handle h = 0;
    ASSERT_EQ(vi->Open_By_Location(Virtual_Instrument::Location_Id, &h), Ft_Ok);
    st.Handle = h;
    st.Run_State = true;
    vi->Set_Latency_Timer(h, 3);
    // The instrument sets st.Rx_Event when bytes arrive; the loop below waits on it rather than
    // polling.
    vi->Set_Event_Notification(h, Event_Rx_Char, &st.Rx_Event);
    // On the real clock the load's waits are skipped with a no-op.
    Load_FPGA(*vi, st, Builtin_FPGA_Image(), [](int) {});
    ASSERT_TRUE(st.FPGA_OK.load());
    Compute_Params(s, p);
    Send_Config(*vi, st, p);

    std::atomic<bool> stop{false};
    // Polls the queue status every millisecond from a second thread while this one receives, so
    // both threads use the same handle at once.
    std::thread checker([&] {  // the GUI thread's link checks
        uint32_t n = 0;
        while (!stop.load()) {
            EXPECT_EQ(vi->Get_Queue_Status(h, &n), Ft_Ok);
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    // Stops after 20 frames or 10 s of wall time, whichever comes first.
    while (st.Frames_Received.load() < 20 && std::chrono::steady_clock::now() < give_up) {
        // A 100 ms wait, so a missed event only slows the loop; reset before receiving so bytes
        // that arrive meanwhile set it again.
        st.Rx_Event.Wait_For(100ms);
        st.Rx_Event.Reset();
        Receive_Step(*vi, st, p);
    }
    // The thread is stopped and joined before the checks, so no thread is left running when the
    // test ends.
    stop = true;
    checker.join();
    EXPECT_EQ(vi->Close(h), Ft_Ok);
    EXPECT_GE(st.Frames_Received.load(), 20u);
    EXPECT_EQ(st.CRC_Errors.load(), 0u);
}

// The host's calls never wait for the device's work: with the device's
// thread held up, every call still answers, and frames come again once it
// runs.
TEST(VirtualRealClock, HostCallsAnswerWhileTheDeviceIsHeldUp) {
    // Same set-up as the test above, with the event registered before the load.
    Acq_State st;
    auto vi = Make_Virtual_Instrument();
    Device_Params p;
    Scope_Settings s = Rig::Sine_Settings();
    s.Time_Div = Time_Step_1mS + 6;
    Dev_Handle h = 0;
    ASSERT_EQ(vi->Open_By_Location(Virtual_Instrument::Location_Id, &h), Ft_Ok);
    st.Handle = h;
    st.Run_State = true;
    vi->Set_Latency_Timer(h, 2);
    vi->Set_Event_Notification(h, Event_Rx_Char, &st.Rx_Event);
    Load_FPGA(*vi, st, Builtin_FPGA_Image(), [](int) {});
    ASSERT_TRUE(st.FPGA_OK.load());
    Compute_Params(s, p);
    Send_Config(*vi, st, p);
    // Receives until n frames or 30 s of wall time, and reports whether n was reached.
    auto frames_reach = [&](uint32_t n) {
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (st.Frames_Received.load() < n && std::chrono::steady_clock::now() < give_up) {
            st.Rx_Event.Wait_For(100ms);
            st.Rx_Event.Reset();
            Receive_Step(*vi, st, p);
        }
        return st.Frames_Received.load() >= n;
    };
    ASSERT_TRUE(frames_reach(5));

    {
        // While this is held the device's thread cannot run; unlock lets it go on.
        auto held = vi->Stall_Device();
        auto calls = std::async(std::launch::async, [&] {
            uint32_t rx = 0, tx = 0, ev = 0, got = 0;
            uint8_t byte = 0;
            const uint8_t nothing = 0x0E;  // a command byte the device ignores
            bool ok = vi->Get_Queue_Status(h, &rx) == Ft_Ok;
            ok = ok && vi->Get_Status(h, &rx, &tx, &ev) == Ft_Ok;
            // Short timeouts so Read returns quickly when no data comes; the 500 ms values are
            // restored at the end.
            ok = ok && vi->Set_Timeouts(h, 20, 20) == Ft_Ok;
            ok = ok && vi->Read(h, &byte, 1, &got) == Ft_Ok;
            ok = ok && vi->Write(h, &nothing, 1, &got) == Ft_Ok;
            ok = ok && vi->Purge(h, Purge_Rx) == Ft_Ok;
            ok = ok && vi->Set_Timeouts(h, 500, 500) == Ft_Ok;
            return ok;
        });
        // A call that waited for the device would never come back while it
        // is held up: give up long before the end of the test's time.
        const bool answered = calls.wait_for(30s) == std::future_status::ready;
        EXPECT_TRUE(answered);
        // Unlocked before get(), which would never return if a call were still waiting for the
        // device.
        held.unlock();
        EXPECT_TRUE(calls.get());
    }
    // Configures again once the device runs, then expects frames to resume.
    Send_Config(*vi, st, p);
    const uint32_t before = st.Frames_Received.load();
    // Five more frames after release, so the device's thread runs again.
    EXPECT_TRUE(frames_reach(before + 5));
    EXPECT_EQ(vi->Close(h), Ft_Ok);
}

}  // namespace
}  // namespace tovan
