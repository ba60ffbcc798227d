// Feeds arbitrary link stream files to the stream reader and the replay
// link, and what the replay hands out to the frame parser and decoder.
//
// Input: one control byte, then the file. The host plays back the acts the
// file itself records (its writes, purges, close), so that a hostile file
// reaches the replay's matching and the parser, not only the reader's
// refusal; control bit 0 changes one of those writes (the host parts from
// the recording), bits 1..6 say which.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/acq_state.h"
#include "device/frame_decoder.h"
#include "device/link_stream.h"
#include "device/stream_links.h"
#include "settings/compute_params.h"

namespace {

using namespace tovan;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Fuzz_Act {
    Stream_Record_Type type;
    uint32_t a;
    std::vector<uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t ctl = data[0];
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

    // What the recording's host did, read by a reader of its own.
    std::vector<Fuzz_Act> acts;
    {
        Stream_Reader r(Stream_Memory(file), "fuzz");
        Stream_Record rec;
        uint64_t last = 0;
        while (r.Next(rec) && acts.size() < 4096) {
            Check(rec.time_ns >= last);
            last = rec.time_ns;
            Check(rec.bytes.size() <= Stream_Max_Bytes);
            if (rec.type == Stream_Record_Type::Write || rec.type == Stream_Record_Type::Purge ||
                rec.type == Stream_Record_Type::Close)
                acts.push_back({rec.type, rec.a, rec.bytes});
        }
        // A fault is named with its place, within the file.
        if (r.Error()) Check(r.Error().offset <= file.size());
        (void)Stream_Error_Text(r.Error(), ctl & 0x80);
    }

    Replay_Link::Options o;
    o.paced = false;
    Replay_Link link(std::make_unique<Stream_Reader>(Stream_Memory(file), "fuzz"), o);
    uint32_t count = 0, location = 0;
    std::string description;
    link.List_Count(&count);
    Check(count <= 1);
    link.List_Location(0, &location);
    link.List_Description(0, &description);
    Check(description.size() <= Stream_Max_Description);

    static Acq_State* const state = new Acq_State;  // large: one for all runs
    Acq_State& st = *state;
    st.Parser.phase = Frame_Parser::Phase::None;
    st.Parser.data_len = st.Parser.data_count = st.Parser.status_count = 0;
    st.Parser.tail_frame = nullptr;
    st.Status = Status_Values{};
    st.Rec_Count = 0;
    st.Run_State = true;
    st.FPGA_OK = true;
    Scope_Settings s;
    Device_Params p;
    Compute_Params(s, p);

    Dev_Handle h = 0;
    if (link.Open_By_Location(location, &h) != Ft_Ok) return 0;
    st.Handle = h;
    link.Set_Event_Notification(h, Event_Rx_Char, &st.Rx_Event);
    size_t next = 0;
    uint64_t writes = 0;
    for (int step = 0; step < 100000; ++step) {
        if (!link.Starved()) {
            Receive_Step(link, st, p);
            continue;
        }
        if (link.Problem() || next >= acts.size()) break;
        Fuzz_Act& act = acts[next++];
        if (act.type == Stream_Record_Type::Close) break;
        if (act.type == Stream_Record_Type::Purge) {
            link.Purge(h, act.a);
            continue;
        }
        ++writes;
        if ((ctl & 1) && writes == ((ctl >> 1) & 0x3F) + 1u && !act.bytes.empty()) act.bytes[act.bytes.size() / 2] ^= 0x5A;
        uint32_t written = 0;
        link.Write(h, act.bytes.data(), static_cast<uint32_t>(act.bytes.size()), &written);
        Check(written <= act.bytes.size());
    }
    (void)Replay_Problem_Text(link.Problem(), ctl & 0x80);
    link.Close(h);
    const Frame_Data& f = *st.Frame;
    Check(f.Info.Smpl_Count >= 0 && f.Info.Smpl_Count <= Max_Record_Points);
    Check(st.Rec_Count >= 0 && st.Rec_Count <= Rec_Buffer_Size);
    return 0;
}
