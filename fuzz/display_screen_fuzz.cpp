// Arbitrary frame records and sample arrays (main and background) and
// view settings through the whole screen drawing.
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/canvas.h"
#include "display/mouse.h"
#include "display/screen.h"
#include "settings/compute_params.h"

using namespace tovan;

namespace {

// Reads the fuzz input front to back. When fewer than sizeof(T) bytes remain, only those are
// copied and the rest of the value stays zero. Once the input is used up, every Get returns zero.
// For example, with 2 bytes left, Get<int32_t> fills the low-address 2 bytes and sets n to 0.
struct Reader {
    const uint8_t* p;
    size_t n;
    template <typename T>
    T Get() {
        T v{};
        // Clamping to n keeps memcpy inside the input, so short inputs still run the whole drawing
        // path with zero-filled values.
        const size_t k = n < sizeof(T) ? n : sizeof(T);
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

// Sets every Info field from raw int32s, then gives all four buffers one base value, then
// overwrites up to 399 entries at input-chosen positions. Every field is set again on each call,
// so the static frames carry nothing from one input to the next.
void Fill(Frame_Data& f, Reader& r) {
    for (int i = 0; i < Frame_Info::Field_Count; ++i) f.Info.data()[i] = r.Get<int32_t>();
    f.From_File = r.Get<uint8_t>() & 1;
    // A few hundred entries from the input, the rest a pattern or empty.
    const uint16_t count = r.Get<uint16_t>() % 400;
    const int32_t fill = r.Get<uint8_t>() & 1 ? No_Sample : 127;
    f.Smpl_Buf_A.fill(fill);
    f.Smpl_Buf_B.fill(fill);
    f.Trig_Buf_A.fill(fill);
    f.Trig_Buf_B.fill(fill);
    for (uint16_t i = 0; i < count; ++i) {
        // The position is reduced modulo Smpl_Buf_Size, so any 16-bit value lands inside the
        // buffer. If a position repeats, the later write wins.
        const uint16_t at = r.Get<uint16_t>() % Smpl_Buf_Size;
        const int32_t v = r.Get<int32_t>();
        // The buffer rotates with the entry number. Entry 5 goes to Smpl_Buf_B and entry 7 to
        // Trig_Buf_B.
        switch (i % 4) {
            case 0: f.Smpl_Buf_A[at] = v; break;
            case 1: f.Smpl_Buf_B[at] = v; break;
            case 2: f.Trig_Buf_A[at] = v; break;
            default: f.Trig_Buf_B[at] = v; break;
        }
    }
}

}  // namespace

// Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so no display is needed. The
// static application object lives for every input that follows.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto main_frame = std::make_unique<Frame_Data>();
    static auto bg = std::make_unique<Frame_Data>();
    // The same screens drawn a second time through a kept canvas (the
    // window's way: only the tiles whose calls changed since the input
    // before are written) must give the same pixels.
    static Screen_Renderer r, kept_r;
    // The cache and kept outlive each input, so kept_r draws incrementally over the picture the
    // input before left.
    static Canvas_Cache cache;
    static QImage kept;
    Reader rd{data, size};
    const uint8_t view = rd.Get<uint8_t>();
    const uint8_t view2 = rd.Get<uint8_t>();
    Scope_Settings s;
    s.Trace_Mode = view % 3;
    s.FFT_View = view & 4;
    s.BG_View = view & 8;
    s.ExtTrig = view & 16;
    s.Smpl_Info = view & 32;
    s.Debug_Mode = view & 64;
    // The top bit of view forces marker mode 2. Otherwise bit 0 of view2 picks 0 or 1, and that
    // bit also becomes the mouse flag below.
    s.Marker_Mode = (view >> 7) ? 2 : (view2 & 1);
    s.Gen_Mode_Button = static_cast<Gen_Mode_Sel>((view2 >> 1) & 3);
    s.FFT_Size = (view2 >> 3) & 3;
    s.FFT_Win = (view2 >> 5) % 3;
    s.FFT_Scale = (view2 >> 6) % 3;
    s.X_Pos = rd.Get<int32_t>();
    s.Zero_Level = rd.Get<uint8_t>();
    s.BG_Zero_Level = rd.Get<uint8_t>();
    s.Trig_Level = rd.Get<int16_t>();
    s.Marker_x = rd.Get<int16_t>();
    s.Marker_y = rd.Get<int16_t>();
    Device_Params p;
    Compute_Params(s, p);
    // Computed in 64-bit arithmetic. The +1 starts the range at 1.
    p.Time_Div_ns = rd.Get<uint32_t>() % 30000000000ull + 1;
    p.Volts_Div_uV = rd.Get<int32_t>();
    p.Trig_Mode_Byte = rd.Get<uint8_t>();
    p.Gen_Freq = rd.Get<int32_t>();
    p.Pulse_Period = rd.Get<int32_t>();
    p.Pulse_Width = rd.Get<int32_t>();
    Screen_Inputs in;
    in.Activity_Flag = true;
    in.Run_State = true;
    in.Vcc_Present = true;
    in.Vcc_10mV = rd.Get<int32_t>();
    // Width runs from 60 to 1080 (60 + 255 * 4), and height from 40 to 805 (40 + 255 * 3).
    const int w = 60 + rd.Get<uint8_t>() * 4;
    const int h = 40 + rd.Get<uint8_t>() * 3;
    Fill(*main_frame, rd);
    Fill(*bg, rd);
    // kept is made again only when the size changes, and the new image starts opaque black.
    // Otherwise it keeps the previous input's pixels for the cached drawing.
    if (kept.width() != w || kept.height() != h) {
        kept = Make_Screen_Image(w, h);
        kept.fill(0xFF000000u);
    }
    // The uncached renderer starts from the same pixels as kept, so any difference afterwards
    // comes from the drawing alone.
    QImage img = kept.copy();
    const int mx = rd.Get<int16_t>(), my = rd.Get<int16_t>();
    for (Screen_Renderer* rr : {&r, &kept_r}) {
        Scope_Settings ss = s;  // the mouse changes the settings
        rr->State.BG_Swapped = view2 & 2;
        rr->Layout(w, h);
        if (rr == &r) {
            Image_Canvas c(img);
            rr->Draw_Screen(c, *main_frame, *bg, ss, p, in);
        } else {
            Image_Canvas c(kept, &cache);
            rr->Draw_Screen(c, *main_frame, *bg, ss, p, in);
        }
        // Mouse handling on the same geometry.
        Mouse_Down(rr->State, ss, BG_Exists(*bg), mx, my, {true, (view2 & 1) != 0});
        Mouse_Move(rr->State, ss, my, mx, {true, false});
        Mouse_Up(rr->State);
    }
    // Any pixel that differs between full and cached drawing stops the run, and the fuzzer reports
    // it.
    if (img != kept) std::abort();
    return 0;
}
