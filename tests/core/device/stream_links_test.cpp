// The link recorded and played back: the host that did the same things
// gets the same bytes in the same pieces, so it decodes the same frames,
// counts the same bad check bytes and loses the same frames; a host that
// sends something else is told where the two part.
#include "device/stream_links.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "device/device_commands.h"
#include "device/fpga_image.h"
#include "device/frame_decoder.h"
#include "device/open_device.h"
#include "device/virtual_instrument.h"
#include "settings/compute_params.h"
#include "support/fake_usb_link.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A frame as the host saw it: the record and the samples it holds.
struct Replay_Seen_Frame {
    Frame_Info info;
    std::vector<int32_t> a, b, ta, tb;
    bool operator==(const Replay_Seen_Frame& o) const {
        return std::memcmp(&info, &o.info, sizeof info) == 0 && a == o.a && b == o.b && ta == o.ta && tb == o.tb;
    }
};

// The host side as the acquisition thread runs it, without the thread:
// open, FPGA load, configuration, receive steps, each followed by the
// redraw's count of shown frames.
struct Replay_Host {
    Acq_State st;
    Device_Params p;
    std::vector<Replay_Seen_Frame> frames;
    uint32_t shown = 0;
    uint32_t steps = 0;

    static Scope_Settings Settings(int ampl) {
        Scope_Settings s;
        s.Gen_On = true;
        s.F_fast = 200;  // 2 kHz
        s.Ampl = ampl;
        s.Time_Div = Time_Step_1mS;
        s.Smpl_N = 0;  // 1000 points: 10 ms a frame, several to a read
        s.Trig_On = true;
        s.Auto = true;
        s.Run = true;
        return s;
    }
    void Start(UsbLink& link, const Sleep_Fn& sleep, int ampl = 200) {
        Dev_Handle h = 0;
        ASSERT_EQ(Open_Device(link, &h, false, nullptr, "", &st.Rx_Event), Ft_Ok);
        st.Handle = h;
        st.Run_State = true;
        Load_FPGA(link, st, Builtin_FPGA_Image(), sleep);
        ASSERT_TRUE(st.FPGA_OK.load());
        Scope_Settings s = Settings(ampl);
        Compute_Params(s, p);
        Send_Config(link, st, p);
    }
    void Step(UsbLink& link) {
        const uint32_t before = st.Frames_Total.load();
        Receive_Step(link, st, p);
        ++steps;
        std::lock_guard lock(st.Data_Mutex);
        if (st.Frames_Total.load() != before) {
            const Frame_Data& f = *st.Frame;
            const auto n = static_cast<size_t>(std::clamp(f.Info.Smpl_Count, 0, Smpl_Buf_Size));
            frames.push_back({f.Info, {f.Smpl_Buf_A.begin(), f.Smpl_Buf_A.begin() + n},
                              {f.Smpl_Buf_B.begin(), f.Smpl_Buf_B.begin() + n},
                              {f.Trig_Buf_A.begin(), f.Trig_Buf_A.begin() + n},
                              {f.Trig_Buf_B.begin(), f.Trig_Buf_B.begin() + n}});
        }
        if (st.Shown_Flag.exchange(false)) ++shown;
    }
    uint32_t Lost() const { return st.Frames_Received.load() - shown; }
};

struct Replay_Fixture : ::testing::Test {
    fs::path dir;
    std::string path;
    Replay_Fixture() {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("tovan1_replay_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               std::to_string(n++));
        fs::create_directories(dir);
        path = (dir / "link.bin").string();
    }
    ~Replay_Fixture() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The live run: the virtual instrument on its manual clock behind the
    // recording link; `corrupt` frames get a bad check byte half-way.
    void Record(Replay_Host& host, int corrupt, bool stale_calls = false) {
        auto clock = std::make_shared<Manual_Device_Clock>();
        auto vi_owned = std::make_unique<Virtual_Instrument>(clock, 11);
        Virtual_Instrument& vi = *vi_owned;
        Stream_Error err;
        auto out = Stream_Writer::Create(path, false, err);
        ASSERT_TRUE(out) << Stream_Error_Text(err, false);
        Stream_Recording_Link link(std::move(vi_owned), std::move(out),
                                   [clock] { return static_cast<uint64_t>(clock->Now_Ns()); });
        if (stale_calls) {
            // Another thread of the host on a handle not (or no longer)
            // open, as when it runs before the open: the bridge refuses
            // such calls, and a replay does the same on its own.
            const uint8_t stop = 0xFC;
            uint32_t n = 0, rx = 0;
            link.Write(0, &stop, 1, &n);
            link.Purge(0, Purge_Rx | Purge_Tx);
            link.Get_Queue_Status(0, &rx);
        }
        host.Start(link, vi.Virtual_Sleep());
        if (stale_calls) {
            uint8_t b[8];
            uint32_t n = 0;
            link.Read(host.st.Handle + 1, b, sizeof b, &n);
        }
        for (int i = 0; i < 40; ++i) {
            if (i == 20) vi.Corrupt_Check_Bytes(corrupt);
            vi.Advance(50ms);
            for (int k = 0; k < 64; ++k) {
                uint32_t rx = 0;
                if (link.Get_Queue_Status(host.st.Handle, &rx) != Ft_Ok || rx == 0) break;
                host.Step(link);
            }
        }
        link.Close(host.st.Handle);
        link.Finish();
        ASSERT_FALSE(link.Error());
    }
    std::unique_ptr<Replay_Link> Replayer(Replay_Link::Options o = {}) {
        Stream_Error err;
        auto src = Open_Stream_File(path, err);
        EXPECT_TRUE(src) << Stream_Error_Text(err, false);
        return std::make_unique<Replay_Link>(std::make_unique<Stream_Reader>(std::move(src), path), o);
    }
    static void Play(Replay_Host& host, Replay_Link& replay) {
        host.Start(replay, [](int) {});
        for (int i = 0; i < 100000 && !replay.Starved(); ++i) host.Step(replay);
    }
};

struct Replay_Count_Case {
    const char* name;
    int corrupt;
    bool stale_calls = false;  // the live host also called on handles not open
};

class Replay_Round_Trip : public Replay_Fixture, public ::testing::WithParamInterface<Replay_Count_Case> {};

TEST_P(Replay_Round_Trip, GivesTheFramesAndCountsOfTheLiveLink) {
    Replay_Host live;
    ASSERT_NO_FATAL_FAILURE(Record(live, GetParam().corrupt, GetParam().stale_calls));
    ASSERT_GT(live.frames.size(), 10u);
    ASSERT_GT(live.Lost(), 0u);  // reads of several frames, as on a busy host
    EXPECT_EQ(live.st.CRC_Errors.load() > 0, GetParam().corrupt > 0);
    EXPECT_FALSE(Check_Stream_File(path));

    Replay_Host again;
    auto replay = Replayer();
    Play(again, *replay);
    EXPECT_FALSE(replay->Problem()) << Replay_Problem_Text(replay->Problem(), false);
    replay->Close(again.st.Handle);
    EXPECT_TRUE(replay->Ended());
    ASSERT_EQ(again.frames.size(), live.frames.size());
    for (size_t i = 0; i < live.frames.size(); ++i) EXPECT_TRUE(again.frames[i] == live.frames[i]) << "frame " << i;
    EXPECT_EQ(again.st.CRC_Errors.load(), live.st.CRC_Errors.load());
    EXPECT_EQ(again.st.Frames_Received.load(), live.st.Frames_Received.load());
    EXPECT_EQ(again.Lost(), live.Lost());
}

INSTANTIATE_TEST_SUITE_P(Streams, Replay_Round_Trip,
                         ::testing::Values(Replay_Count_Case{"Clean", 0}, Replay_Count_Case{"BadCheckBytes", 5},
                                           Replay_Count_Case{"CallsOnHandlesNotOpen", 0, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Replay_Fixture, AHostThatSendsOtherSettingsIsToldWhereTheyPart) {
    Replay_Host live;
    ASSERT_NO_FATAL_FAILURE(Record(live, 0));
    // The configuration block is the last write of the live run.
    uint64_t writes = 0;
    {
        Stream_Error err;
        Stream_Reader r(Open_Stream_File(path, err), path);
        Stream_Record rec;
        while (r.Next(rec)) writes += rec.type == Stream_Record_Type::Write;
    }
    auto replay = Replayer();
    Replay_Host other;
    Dev_Handle h = 0;
    ASSERT_EQ(Open_Device(*replay, &h, false, nullptr, "", &other.st.Rx_Event), Ft_Ok);
    other.st.Handle = h;
    Load_FPGA(*replay, other.st, Builtin_FPGA_Image(), [](int) {});
    EXPECT_TRUE(other.st.FPGA_OK.load());
    Scope_Settings s = Replay_Host::Settings(300);  // another amplitude
    Compute_Params(s, other.p);
    Send_Config(*replay, other.st, other.p);
    const Replay_Problem p = replay->Problem();
    EXPECT_EQ(p.kind, Replay_Problem::Kind::Diverged);
    EXPECT_EQ(p.write_no, writes);
    EXPECT_GT(p.byte, 0u);
    EXPECT_EQ(other.st.Link_Status.load(), Ft_Io_Error);
    // From then on the link is as good as lost.
    uint32_t rx = 0;
    EXPECT_EQ(replay->Get_Queue_Status(h, &rx), Ft_Io_Error);
    EXPECT_NE(Replay_Problem_Text(p, false).find("write " + std::to_string(writes)), std::string::npos);
}

// --- a stream made by hand -------------------------------------------------------

std::string Replay_Stream_Of(std::initializer_list<Stream_Record> records) {
    std::string out = Encode_Stream_Header();
    for (const Stream_Record& r : records) out += Encode_Stream_Record(r);
    return out;
}

Stream_Record Replay_Rec(Stream_Record_Type t, uint64_t time, uint32_t a, uint32_t b, std::vector<uint8_t> bytes = {}) {
    Stream_Record r;
    r.type = t;
    r.time_ns = time;
    r.a = a;
    r.b = b;
    r.bytes = std::move(bytes);
    return r;
}

// The device answers a write 1 ms after it in the recording; paced, the
// answer comes 1 ms after the replayed write, whenever that is.
TEST(Replay_Pace, DataComesAsLongAfterTheHostsWriteAsItDidThen) {
    using T = Stream_Record_Type;
    const std::string bytes = Replay_Stream_Of({
        Replay_Rec(T::Device, 0, 7, 0, {'X'}),
        Replay_Rec(T::Open, 0, 7, Ft_Ok),
        Replay_Rec(T::Write, 5'000'000, Ft_Ok, 1, {0xAB}),
        Replay_Rec(T::Read, 6'000'000, Ft_Ok, 16, {1, 2, 3}),
    });
    uint64_t now = 100'000'000;
    Replay_Link::Options o;
    o.paced = true;
    o.clock = [&] { return now; };
    Replay_Link replay(std::make_unique<Stream_Reader>(Stream_Memory(bytes), "m"), o);
    uint32_t n = 0;
    ASSERT_EQ(replay.List_Count(&n), Ft_Ok);
    ASSERT_EQ(n, 1u);
    std::string description;
    replay.List_Description(0, &description);
    EXPECT_EQ(description, "X");
    Dev_Handle h = 0;
    ASSERT_EQ(replay.Open_By_Location(7, &h), Ft_Ok);
    uint32_t rx = 0;
    EXPECT_EQ(replay.Get_Queue_Status(h, &rx), Ft_Ok);
    EXPECT_EQ(rx, 0u);  // nothing before the write
    now += 50'000'000;  // the host writes much later than the recording did
    const uint8_t w = 0xAB;
    uint32_t written = 0;
    ASSERT_EQ(replay.Write(h, &w, 1, &written), Ft_Ok);
    EXPECT_EQ(written, 1u);
    now += 999'999;
    replay.Get_Queue_Status(h, &rx);
    EXPECT_EQ(rx, 0u);
    now += 1;
    replay.Get_Queue_Status(h, &rx);
    EXPECT_EQ(rx, 3u);
    uint8_t got[16] = {};
    uint32_t k = 0;
    EXPECT_EQ(replay.Read(h, got, 16, &k), Ft_Ok);
    EXPECT_EQ(k, 3u);
    EXPECT_EQ(got[2], 3);
    EXPECT_TRUE(replay.Starved());
    EXPECT_TRUE(replay.Ended());
}

// A recording cut off (the program killed) has no close: a host that goes
// on writing is told that the recording ended before its write.
TEST(Replay_Pace, AWriteAfterTheRecordingEndedIsOneTooMany) {
    using T = Stream_Record_Type;
    const std::string bytes = Replay_Stream_Of({
        Replay_Rec(T::Device, 0, 7, 0, {}),
        Replay_Rec(T::Open, 0, 7, Ft_Ok),
        Replay_Rec(T::Write, 1, Ft_Ok, 1, {0xAB}),
        Replay_Rec(T::Read, 2, Ft_Ok, 16, {1}),
    });
    Replay_Link replay(std::make_unique<Stream_Reader>(Stream_Memory(bytes), "m"));
    Dev_Handle h = 0;
    ASSERT_EQ(replay.Open_By_Location(7, &h), Ft_Ok);
    const uint8_t w = 0xAB;
    uint32_t written = 0, got = 0;
    ASSERT_EQ(replay.Write(h, &w, 1, &written), Ft_Ok);
    uint8_t buf[4];
    ASSERT_EQ(replay.Read(h, buf, 4, &got), Ft_Ok);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(replay.Write(h, &w, 1, &written), Ft_Io_Error);
    EXPECT_EQ(replay.Problem().kind, Replay_Problem::Kind::Beyond_End);
    EXPECT_EQ(replay.Problem().write_no, 2u);
}

TEST(Replay_Pace, AStreamWithoutADeviceListsNone) {
    Replay_Link replay(std::make_unique<Stream_Reader>(Stream_Memory(Encode_Stream_Header()), "m"));
    uint32_t n = 5;
    EXPECT_EQ(replay.List_Count(&n), Ft_Ok);
    EXPECT_EQ(n, 0u);
    Dev_Handle h = 0;
    EXPECT_EQ(replay.Open_By_Location(0, &h), Ft_Device_Not_Found);
}

TEST(Location_Filter, ShowsOnlyTheBridgeAtItsLocation) {
    using test_support::Fake_Device;
    auto inner = std::make_unique<test_support::Fake_Usb_Link>(
        std::vector<Fake_Device>{Fake_Device{"Other", 0x11}, Fake_Device{"Digital Oscilloscope", 0x22}});
    Location_Filter_Link link(std::move(inner), 0x22);
    uint32_t n = 0;
    ASSERT_EQ(link.List_Count(&n), Ft_Ok);
    ASSERT_EQ(n, 1u);
    uint32_t loc = 0;
    std::string d;
    EXPECT_EQ(link.List_Location(0, &loc), Ft_Ok);
    EXPECT_EQ(loc, 0x22u);
    EXPECT_EQ(link.List_Description(0, &d), Ft_Ok);
    EXPECT_EQ(d, "Digital Oscilloscope");
    EXPECT_NE(link.List_Location(1, &loc), Ft_Ok);
    Dev_Handle h = 0;
    EXPECT_EQ(link.Open_By_Location(0x11, &h), Ft_Device_Not_Found);
    EXPECT_EQ(link.Open_By_Location(0x22, &h), Ft_Ok);

    Location_Filter_Link none(std::make_unique<test_support::Fake_Usb_Link>(
                                  std::vector<Fake_Device>{Fake_Device{"Digital Oscilloscope", 0x22}}),
                              0x33);
    ASSERT_EQ(none.List_Count(&n), Ft_Ok);
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace tovan
