// The session's link streams: a recording made around whatever link the
// session talks to, completed when the session ends, and a stream played
// back as the instrument; a stream file that cannot be used is told once
// and nothing is replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "device/virtual_instrument.h"
#include "session/session.h"
#include "support/scripted_prompts.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

struct Session_Stream_Dir {
    fs::path path;
    Session_Stream_Dir() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("tovan1_session_stream_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~Session_Stream_Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const char* name) const { return (path / name).string(); }
};

// A session whose redraws keep each shown frame's record by frame number.
struct Session_Stream_Run {
    test_support::Scripted_Prompts prompts;
    std::shared_ptr<Manual_Device_Clock> clock = std::make_shared<Manual_Device_Clock>();
    Virtual_Instrument* vi = nullptr;
    std::map<int32_t, Frame_Info> shown;  // acquisition thread while it runs
    std::unique_ptr<Session> s;

    explicit Session_Stream_Run(Session_Options o) {
        o.demo = true;
        o.link_factory = [this](Link_Kind) {
            auto v = std::make_unique<Virtual_Instrument>(clock, 5);
            vi = v.get();
            return v;
        };
        o.thread_sleep = [this](int ms) {
            if (vi) vi->Advance(std::chrono::milliseconds(ms));
        };
        Session_Hooks h;
        h.sync_draw = [this] {
            s->With_Frame([&](const Frame_Data& f, const Status_Values&) {
                if (f.Info.Frame_No > 0) shown[f.Info.Frame_No] = f.Info;
            });
        };
        s = std::make_unique<Session>(std::move(o), prompts, h);
        Scope_Settings& st = s->Inst().Settings;
        st.Gen_On = true;
        st.Run = true;
        st.Trig_On = true;
        s->Inst().Refresh_View();
    }
    uint32_t Frames() const { return s->Inst().State.Frames_Total.load(); }
};

TEST(Session_Stream, AReplayShowsTheRecordedFrames) {
    Session_Stream_Dir dir;
    std::map<int32_t, Frame_Info> live_frames;
    {
        Session_Options o;
        o.record_stream = dir.File("link.bin");
        Session_Stream_Run live(o);
        ASSERT_NE(live.s->Recording(), nullptr);
        live.s->Start_Thread();
        live.s->First_Activation();
        for (int i = 0; i < 400 && live.Frames() < 8; ++i) {
            live.vi->Advance(std::chrono::milliseconds(5));
            live.s->Wait_Passes(1);
        }
        live.s->Shutdown();
        ASSERT_GE(live.Frames(), 8u);
        live_frames = live.shown;
    }
    ASSERT_FALSE(Check_Stream_File(dir.File("link.bin")));

    Session_Options o;
    o.replay_stream = dir.File("link.bin");
    o.replay_paced = false;
    Session_Stream_Run replay(o);
    EXPECT_EQ(replay.s->Kind(), Link_Kind::Replay);
    ASSERT_NE(replay.s->Replay(), nullptr);
    replay.s->Start_Thread();
    replay.s->First_Activation();
    const Replay_Link& r = *replay.s->Replay();
    // Loaded and configured as in the recording, then the frames as fast
    // as they are read, up to the recording's next act of the host (the
    // close).
    const Acq_State& st = replay.s->Inst().State;
    replay.s->Wait_Until([&] { return (st.FPGA_OK.load() && !st.Config_Request.load()) || r.Problem(); }, false);
    replay.s->Wait_Passes(1);
    replay.s->Wait_Until([&] { return r.Starved() || r.Problem(); }, false);
    replay.s->Wait_Passes(2);
    replay.s->Shutdown();
    EXPECT_EQ(replay.s->Stream_Problem(false), "");
    EXPECT_EQ(replay.vi, nullptr);  // no virtual instrument was made
    // Frames shown in both runs are the same frames.
    size_t common = 0;
    for (const auto& [no, info] : replay.shown) {
        const auto it = live_frames.find(no);
        if (it == live_frames.end()) continue;
        ++common;
        EXPECT_EQ(std::memcmp(&it->second, &info, sizeof info), 0) << "frame " << no;
    }
    EXPECT_GT(common, 0u) << replay.Frames() << " frames replayed, " << replay.shown.size() << " shown; " << live_frames.size() << " shown live; " << replay.s->Stream_Problem(false);
    EXPECT_TRUE(replay.prompts.shown.empty());
}

TEST(Session_Stream, StreamFilesThatCannotBeUsedAreToldOnceAndKept) {
    Session_Stream_Dir dir;
    { std::ofstream(dir.File("kept.bin")) << "keep me"; }
    Session_Options o;
    o.record_stream = dir.File("kept.bin");
    Session_Stream_Run rec(o);
    EXPECT_EQ(rec.s->Recording(), nullptr);
    EXPECT_EQ(rec.s->Stream_Failure().fault, Stream_Fault::Cannot_Write);
    rec.s->First_Activation();
    rec.s->Timer1Timer();
    ASSERT_EQ(rec.prompts.shown.size(), 1u);
    EXPECT_NE(rec.prompts.shown[0].text.find("kept.bin"), std::string::npos);
    rec.s->Shutdown();
    std::ifstream in(dir.File("kept.bin"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");

    Session_Options m;
    m.replay_stream = dir.File("missing.bin");
    Session_Stream_Run replay(m);
    EXPECT_EQ(replay.s->Stream_Failure().fault, Stream_Fault::Missing);
    uint32_t n = 1;
    EXPECT_EQ(replay.s->Link().List_Count(&n), Ft_Ok);
    EXPECT_EQ(n, 0u);
    replay.s->First_Activation();
    EXPECT_EQ(replay.s->Inst().State.Link_Status.load(), Ft_Device_Not_Found);
    EXPECT_EQ(replay.prompts.shown.size(), 1u);
}

}  // namespace
}  // namespace tovan
