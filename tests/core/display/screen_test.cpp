/*
 * Exercises Screen_Renderer::Draw_Screen by drawing either into an Image_Canvas over a QImage,
 * where pixel colours are checked, or into a Recording_Canvas, where each text's string, position,
 * pen, font and height are checked. The fixture lays out a test-sized screen at 1 V/div and 1
 * ms/div with markers off; each test then changes Scope_Settings, Device_Params, Screen_Inputs or
 * frame fields and draws again. Later suites feed frame records with extreme fields, generator
 * panel settings through Compute_Params, the fastest time base at several widths, and cached
 * redraws through Canvas_Cache and Screen_Front compared with drawing from scratch. The renderer
 * keeps state between draws (Geo, Activity_Step, BG_Swapped), so the order of calls within a test
 * matters.
 */
#include "display/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "display_test_util.h"

namespace tovan {
namespace {

using test::Px;

class Screen_Test : public ::testing::Test {
protected:
    // One renderer per test; its State carries over between Render calls inside a test.
    Screen_Renderer r;
    std::unique_ptr<Frame_Data> main = std::make_unique<Frame_Data>();
    std::unique_ptr<Frame_Data> bg = std::make_unique<Frame_Data>();
    Scope_Settings s;
    Device_Params p;
    Screen_Inputs in;
    // A reference into s, so the expected colours follow any change a test makes to s.Colors
    // before it renders.
    const Color_Set& col = s.Colors;

    // Layout must come before any draw, because it fills State.Geo, which the L/T/W/H helpers
    // read.
    Screen_Test() {
        r.Layout(test::Test_W, test::Test_H);
        s.Marker_Mode = 0;
        p.Time_Div_ns = 1000000;
        p.Volts_Div_uV = 1000000;
    }
    // Plot edges in screen pixels, read from the geometry Layout computed.
    int L() const { return r.State.Geo.Plot_Left; }
    int T() const { return r.State.Geo.Plot_Top; }
    int W() const { return r.State.Geo.Plot_W; }
    int H() const { return r.State.Geo.Plot_H; }

    // Each render starts from an all-black image, so every pixel checked was set by this draw
    // alone.
    QImage Render(Screen_Result* out = nullptr) {
        QImage img = test::Black_Image(test::Test_W, test::Test_H);
        Image_Canvas c(img);
        Screen_Result res = r.Draw_Screen(c, *main, *bg, s, p, in);
        // The result is copied out only when asked for; most tests look at pixels only.
        if (out) *out = res;
        return img;
    }
    // Draws into a Recording_Canvas, which keeps the calls (texts, lines, pens) instead of pixels.
    Screen_Result Record(Recording_Canvas& rc) { return r.Draw_Screen(rc, *main, *bg, s, p, in); }
};

// The loops imply grid lines on every 20th column (ten divisions) and every 32nd row (eight
// divisions), including the far edges at L()+W() and T()+H().
TEST_F(Screen_Test, GridLinesAndTicks) {
    s.TrigPosL = false;
    const QImage img = Render();
    for (int k = 0; k <= 10; ++k)
        for (int y = T(); y <= T() + H(); ++y) ASSERT_EQ(Px(img, L() + 20 * k, y), col.Grid) << k << " " << y;
    for (int k = 0; k <= 8; ++k)
        for (int x = L(); x <= L() + W(); ++x) ASSERT_EQ(Px(img, x, T() + 32 * k), col.Grid);
    // Ticks every 4 pixels across: 3 pixels at the top, the bottom and the middle.
    const int x = L() + 4 * 3;
    EXPECT_EQ(Px(img, x, T() + 2), col.Grid);
    EXPECT_EQ(Px(img, x, T() + 3), col.Background);
    EXPECT_EQ(Px(img, x, T() + H() - 2), col.Grid);
    EXPECT_EQ(Px(img, x, T() + H() - 3), col.Background);
    EXPECT_EQ(Px(img, x, T() + H() / 2 - 1), col.Grid);
    EXPECT_EQ(Px(img, x, T() + H() / 2 + 1), col.Grid);
    EXPECT_EQ(Px(img, x, T() + H() / 2 + 2), col.Background);
    // Ticks down every 256/40 pixels at the left, right and centre.
    const int y = T() + 3 * H() / 40;
    EXPECT_EQ(Px(img, L() + 2, y), col.Grid);
    EXPECT_EQ(Px(img, L() + 3, y), col.Background);
    EXPECT_EQ(Px(img, L() + W() - 2, y), col.Grid);
    EXPECT_EQ(Px(img, L() + W() / 2 + 1, y), col.Grid);
    EXPECT_EQ(Px(img, L() + W() / 2 + 2, y), col.Background);
    // Frame one pixel outside the plot, border beyond it.
    EXPECT_EQ(Px(img, L() - 1, T() + 5), col.Grid_Frame);
    EXPECT_EQ(Px(img, L() + W() + 1, T() + 5), col.Grid_Frame);
    EXPECT_EQ(Px(img, L() + 10, T() + H() + 1), col.Grid_Frame);
    // With the grid off, a point that lay on a grid line reads background, so lines and ticks are
    // both skipped.
    s.Grid = false;
    const QImage plain = Render();
    EXPECT_EQ(Px(plain, L() + 20, T() + 50), col.Background);
}

TEST_F(Screen_Test, ArrowsAndGlyphs) {
    // Both arrows then sit on row T()+128, the row this layout gives code 127, so each glyph can
    // be checked on one row.
    s.Zero_Level = 127;
    s.Trig_Level = 127.4;  // rounds to 127
    // A border colour distinct from signal and background, so the pixel just past each arrow's
    // back edge shows where the glyph stops.
    s.Colors.Border = 0x202020;
    const QImage img = Render();
    const int y = T() + 128;
    // e is the frame column just right of the plot; the trigger arrow's tip is at e+1 and its back
    // edge at e+18. The zero arrow mirrors it on the left, from L()−2 to L()−19.
    const int e = L() + 1 + W();
    EXPECT_EQ(Px(img, e + 1, y), col.Signal);  // tip
    EXPECT_EQ(Px(img, e + 18, y), col.Signal);  // back edge
    EXPECT_EQ(Px(img, e + 12, y), col.Signal);  // T stem
    EXPECT_EQ(Px(img, e + 12, y - 3), col.Signal);
    EXPECT_EQ(Px(img, e + 10, y - 3), col.Signal);  // T bar
    EXPECT_EQ(Px(img, e + 16, y + 5), col.Background);  // brush inside
    EXPECT_EQ(Px(img, e + 20, y), col.Border);
    const int b = L();
    EXPECT_EQ(Px(img, b - 2, y), col.Signal);   // tip
    EXPECT_EQ(Px(img, b - 19, y), col.Signal);  // back edge
    EXPECT_EQ(Px(img, b - 12, y - 3), col.Signal);  // Z top
    EXPECT_EQ(Px(img, b - 12, y), col.Signal);      // Z diagonal
    EXPECT_EQ(Px(img, b - 10, y + 3), col.Signal);  // Z bottom
    EXPECT_EQ(Px(img, b - 16, y + 5), col.Background);
    EXPECT_EQ(Px(img, b - 21, y), col.Border);
}

TEST_F(Screen_Test, BorderErasesWhatLeavesThePlot) {
    s.Colors.Border = 0x303030;
    // The trigger-position line far right of the plot and a trace far
    // above it both end at the border.
    test::Fill_Frame(*main, 2500, 400, [](int k) { return k % 2 ? 255 : 0; });
    main->Info.Trig_Index = 1800;
    // Ten times the screen's 1 V per division, which drives the trace far above and below the
    // plot.
    main->Info.Frame_uV_Div = 10000000;  // 10x gain: far outside the plot
    const QImage img = Render();
    // Signal and background are accepted right of the plot because the arrow glyphs use those
    // colours; any other trace or line colour there fails.
    for (int x = L() + W() + 2; x < test::Test_W; ++x)
        for (int y = T(); y <= T() + H(); ++y) {
            const uint32_t c = Px(img, x, y);
            ASSERT_TRUE(c == col.Border || c == col.Signal || c == col.Background) << x << "," << y;
        }
    // The row two above the plot and the last image row are border across the full width.
    for (int x = 0; x < test::Test_W; ++x) ASSERT_EQ(Px(img, x, T() - 2), col.Border) << x;
    for (int x = 0; x < test::Test_W; ++x) ASSERT_EQ(Px(img, x, test::Test_H - 1), col.Border);
}

TEST_F(Screen_Test, ActivityHandTurnsOnlyWhileRunning) {
    // The indicator's centre: 19/20 of the plot width in, halfway down the top margin.
    const int cx = L() + (W() / 20) * 19, cy = T() / 2;
    QImage img = Render();
    EXPECT_EQ(Px(img, cx - 10, cy), col.Signal);  // circle
    EXPECT_EQ(Px(img, cx + 5, cy), col.Background);  // no hand while stopped
    // Once running, the hand is drawn even though the step has not moved from 0.
    in.Run_State = true;
    img = Render();
    for (int x = cx; x < cx + 10; ++x) EXPECT_EQ(Px(img, x, cy), col.Signal);  // step 0: pointing right
    // The expectations imply each render with the flag set adds 10 to Activity_Step modulo 100:
    // ten renders bring it back to 0 and the eleventh gives 10.
    in.Activity_Flag = true;
    for (int i = 0; i < 10; ++i) Render();
    EXPECT_EQ(r.State.Activity_Step, 0);  // ten steps make a turn
    img = Render();  // step 10: 36 degrees
    EXPECT_EQ(r.State.Activity_Step, 10);
    // At 36 degrees a 5-pixel point on the hand lands near (5·cos 36°, 5·sin 36°) ≈ (4, 3), lower
    // right since y grows downward, and the 0-degree point (cx+5, cy) is now background.
    EXPECT_EQ(Px(img, cx + 4, cy + 3), col.Signal);
    EXPECT_EQ(Px(img, cx + 5, cy), col.Background);
}

TEST_F(Screen_Test, TextRowsAndColumns) {
    // Codes 100..149 repeat, so Vp-p is 49 codes, 49/32 = 1.53125 V, read as 1.531 V.
    test::Fill_Frame(*main, 2500, 400, [](int k) { return 100 + (k % 50); });
    s.Smpl_Info = true;
    s.Marker_Mode = 2;
    // Both markers on the same column give dT = 0, and 1/dT has nothing to divide by, so it reads
    // "...".
    s.Marker1_x = 100;
    s.Marker2_x = 100;
    p.Trig_Mode_Byte = 3;
    s.Trig_Level = 159;  // 32 codes above zero: one division
    s.Zero_Level = 127;
    // 23 received and 20 shown give "Lost = 3".
    in.FPS_Shown = 20;
    in.FPS_Received = 23;
    Recording_Canvas rc(test::Test_W, test::Test_H);
    Record(rc);
    // A = (25 - 14) / 2 = 5: rows 4, 285, 303, 321; columns 31, 81, 131, 181.
    struct Want {
        const char* text;
        int x, y;
        uint32_t color;
    };
    // Texts of one row share a y and differ in column, and each row has its own pen: signal,
    // markers or sampling info.
    const Want wants[] = {
        {"1 V/Div", 31, 4, col.Signal},
        {"1 mS/Div", 81, 4, col.Signal},
        {"Trig. 1.000 V     N = 3", 131, 4, col.Signal},
        {"Vp-p = 1.531 V", 81, 285, col.Signal},
        {"Fin = ...", 181, 285, col.Signal},
        {"-1.0000 mS", 31, 285, col.Signal},
        {"dV = 7.000 V", 81, 303, col.Markers},
        {"dT = 0.000 nS", 131, 303, col.Markers},
        {"1/dT = ...", 181, 303, col.Markers},
        {"Fsmpl = 250 KHz", 31, 321, col.Smpl_Info},
        {"Smpl = 2500", 81, 321, col.Smpl_Info},
        {"Div = 10.00", 131, 321, col.Smpl_Info},
        {"FPS = 20 (Lost = 3)", 181, 321, col.Smpl_Info},
    };
    for (const auto& w : wants) {
        const auto* t = rc.Find_Text(w.text);
        ASSERT_NE(t, nullptr) << w.text;
        EXPECT_EQ(t->text, w.text);
        EXPECT_EQ(t->pts[0].x, w.x) << w.text;
        EXPECT_EQ(t->pts[0].y, w.y) << w.text;
        EXPECT_EQ(t->pen, w.color) << w.text;
        EXPECT_EQ(t->font, "Arial");  // narrow plot
        EXPECT_EQ(t->height, 10);
        EXPECT_TRUE(t->opaque);
    }
    // The value is checked apart from the table: the mean code 124.5 is 2.5 codes below zero, and
    // −2.5/32 V = −78.125 mV, read as −78.13 mV.
    ASSERT_NE(rc.Find_Text("Vdc = "), nullptr);
    EXPECT_EQ(rc.Find_Text("Vdc = ")->text, "Vdc = -78.13 mV");
    // A frame received in one second and shown in the next: never a
    // negative lost count.
    in.FPS_Shown = 74;
    // Shown exceeds received by one; the lost count is held at 0 instead of going to −1.
    in.FPS_Received = 73;
    rc.Clear();
    Record(rc);
    ASSERT_NE(rc.Find_Text("FPS = "), nullptr);
    EXPECT_EQ(rc.Find_Text("FPS = ")->text, "FPS = 74 (Lost = 0)");
}

TEST_F(Screen_Test, ClippedFrameAndWidePlotTexts) {
    // A wider layout switches the texts to another font and height, as the checks at the end
    // expect.
    r.Layout(1060, 500);
    test::Fill_Frame(*main, 1000, 400, [](int k) { return k == 3 ? 254 : 100; });
    // With the clipped mark, both Vp-p and Vdc read "..." although the samples hold real values.
    main->Info.Vpp_Code = -1;  // as the decoder marks a clipped frame
    // With external trigger, the trigger text drops the level and takes the Trig_Sig pen.
    s.Trig_Ext = true;
    p.Trig_Mode_Byte = 1;
    Recording_Canvas rc(1060, 500);
    Record(rc);
    ASSERT_NE(rc.Find_Text("Vp-p = ..."), nullptr);
    ASSERT_NE(rc.Find_Text("Vdc = ..."), nullptr);
    const auto* trig = rc.Find_Text("Trig. ");
    ASSERT_NE(trig, nullptr);
    EXPECT_EQ(trig->text, "Trig.  ext.");
    EXPECT_EQ(trig->pen, col.Trig_Sig);
    EXPECT_EQ(trig->font, "MS Sans Serif");
    EXPECT_EQ(trig->height, 13);
}

TEST_F(Screen_Test, FFTBlockedByPeakDetectorShowsMessageOverUndimmedTraces) {
    test::Fill_Frame(*main, 1000, 400, [](int) { return 127; });
    // Peak detect blocks the spectrum: FFT_Shown is false, and the English message shows because
    // Russian is off.
    main->Info.Peak_Det = 1;
    s.FFT_View = true;
    s.Russian = false;
    Recording_Canvas rc(test::Test_W, test::Test_H);
    const Screen_Result res = Record(rc);
    EXPECT_FALSE(res.FFT_Shown);
    ASSERT_NE(rc.Find_Text("Sampling  must  be  Normal  for  FFT."), nullptr);
    ASSERT_NE(rc.Find_Text("1 V/Div"), nullptr);
    bool undimmed = false;
    // At least one line is drawn with the full signal pen, so the traces behind the message are
    // not dimmed.
    for (const auto& c : rc.Calls()) undimmed |= c.kind == Recording_Canvas::Kind::Line && c.pen == col.Signal;
    EXPECT_TRUE(undimmed);
    main->Info.Peak_Det = 0;
    // Normal sampling again, but 100 samples are too few, which gives the other message.
    main->Info.Smpl_Count = 100;
    rc.Clear();
    Record(rc);
    ASSERT_NE(rc.Find_Text("    Unsufficient  samples  for  FFT."), nullptr);
}

TEST_F(Screen_Test, FFTTextsAndMarkers) {
    // A full-range sine that advances 0.3 radians per sample, at sample period 1.
    test::Fill_Frame(*main, 2000, 1, [](int k) { return static_cast<int32_t>(std::lround(127.5 + 127.5 * std::sin(k * 0.3))); });
    s.FFT_View = true;
    s.FFT_Scale = 1;
    s.Marker_Mode = 1;
    s.Marker_x = 250;
    s.Marker_y = 0;
    Recording_Canvas rc(test::Test_W, test::Test_H);
    const Screen_Result res = Record(rc);
    EXPECT_TRUE(res.FFT_Shown);
    ASSERT_NE(rc.Find_Text("15 dBm (600 ohm)"), nullptr);
    ASSERT_NE(rc.Find_Text("10 dBm/Div"), nullptr);
    // The span, 50.0 MHz, is half the 100 MHz rate the Fp comment below uses.
    ASSERT_NE(rc.Find_Text("Span 50.0 MHz"), nullptr);
    ASSERT_NE(rc.Find_Text("Vp = 11.2"), nullptr);
    ASSERT_NE(rc.Find_Text("Fp = 4.77"), nullptr);  // 0.3 / 2 pi * 100 MHz
    ASSERT_NE(rc.Find_Text("V = 15.00 dBm"), nullptr);
    ASSERT_NE(rc.Find_Text("F = 25.00 MHz"), nullptr);
    // In the spectrum view, the volts-per-division text is not drawn.
    EXPECT_EQ(rc.Find_Text("1 V/Div"), nullptr);
}

TEST_F(Screen_Test, CaptionAndGeneratorLabels) {
    in.Program_Name = "tovan1";
    s.Debug_Mode = true;
    s.Ampl = 0;
    Screen_Result res;
    Render(&res);
    EXPECT_EQ(res.Caption, "tovan1 1.62");
    EXPECT_EQ(res.Label_V, "4.088 V");
    s.Debug_Mode = false;
    // A background frame with Frame_No 9 puts that number at the end of the caption outside debug
    // mode.
    test::Fill_Frame(*bg, 100, 1, [](int) { return 1; });
    bg->Info.Frame_No = 9;
    Render(&res);
    EXPECT_EQ(res.Caption, "tovan1  - ...  //   9");
    s.Gen_Mode_Button = Gen_Mode_Sel::Pulse;
    // The pulse readings imply 10 ns per unit: width 100 is 1.00 uS, period 400 is 4.00 uS, the
    // duty is 100/400 = 25 %, and 1/4 uS = 250 KHz.
    p.Pulse_Period = 400;
    p.Pulse_Width = 100;
    Render(&res);
    EXPECT_EQ(res.Label_F, "1.00 uS  /  4.00 uS");
    EXPECT_EQ(res.Label_Pulse, "25.000 %  F = 250.00 KHz");
    EXPECT_TRUE(res.Label_Pulse_Visible);
    s.Gen_Mode_Button = Gen_Mode_Sel::Mod;
    s.Mod_Type = 1;
    p.Gen_Freq = 10000;
    Render(&res);
    EXPECT_EQ(res.Label_F, "1.0000 KHz");
    EXPECT_EQ(res.Label_Mod, "Dev 3.00 KHz   Fmod 1.00 KHz");
    s.Gen_Mode_Button = Gen_Mode_Sel::None;
    s.Gen_Range = Gen_10uS_Noise;
    Render(&res);
    EXPECT_EQ(res.Label_F, "Noise (uniform spectrum 0..10 MHz)");
    // The label font colour is the signal colour blended toward the border with k = 3.
    EXPECT_EQ(res.Label_Font_Color, Blend_Color(col.Signal, col.Border, 3));
}

TEST_F(Screen_Test, ScrollPositionPastTheCountResets) {
    test::Fill_Frame(*main, 1000, 400, [](int) { return 100; });
    // A scroll position past the frame's 1000 samples comes back as 0, and X_Max reports the
    // count.
    s.X_Pos = 5000;
    Screen_Result res;
    Render(&res);
    EXPECT_EQ(res.X_Pos, 0);
    EXPECT_EQ(res.X_Max, 1000);
}

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// Frame records loaded from files may hold anything: every field at the
// extremes, with every view option, must draw without faults (the ASan
// build checks the memory side).
TEST(Hostile_Frames, ExtremeRecordValuesDrawSafely) {
    // Ordinary codes, the edges of the sample count range, and the int32_t extremes.
    const int32_t values[] = {0, 1, -1, 5, 127, 20000, 20001, -20000, 2147483647, -2147483647 - 1};
    Screen_Renderer r;
    r.Layout(400, 300);
    auto main = std::make_unique<Frame_Data>();
    auto bg = std::make_unique<Frame_Data>();
    Scope_Settings s;
    Device_Params p;
    Screen_Inputs in;
    in.Run_State = true;
    QImage img = test::Black_Image(400, 300);
    Image_Canvas c(img);
    // Samples run 0..299, so some lie above the 0..255 codes the other tests use.
    for (int k = 0; k < 20000; ++k) main->Smpl_Buf_A[static_cast<size_t>(k)] = bg->Smpl_Buf_B[static_cast<size_t>(k)] = k % 300;
    // Each field in turn takes each value while the others come from the table, rotated by view
    // (and by three times the index for bg), so the neighbouring fields vary too.
    for (int field = 0; field < Frame_Info::Field_Count; ++field)
        for (int32_t v : values)
            for (int view = 0; view < 4; ++view) {
                for (int i = 0; i < Frame_Info::Field_Count; ++i) {
                    main->Info.data()[i] = i == field ? v : values[(i + view) % 10];
                    bg->Info.data()[i] = i == field ? v : values[(i * 3 + view) % 10];
                }
                // Views 0–3 cycle the trace mode and switch the spectrum, the background view and
                // the swapped-background state.
                s.Trace_Mode = view % 3;
                s.FFT_View = view & 1;
                s.BG_View = view & 2;
                s.Smpl_Info = true;
                s.Debug_Mode = true;
                // The scroll position takes the value under test where it is positive.
                s.X_Pos = v > 0 ? v : 0;
                r.State.BG_Swapped = view & 1;
                r.Draw_Screen(c, *main, *bg, s, p, in);
            }
    // The test passes if every draw finished; there is nothing to compare.
    SUCCEED();
}

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// The generator read-outs from the panel's settings, through the parameter
// computation as the window runs it.
struct Readout_Case {
    // One panel setting: the generator range, mode button, coarse and fine bars and Keep_Pulse,
    // with the labels expected back.
    const char* name;
    int range;
    Gen_Mode_Sel mode;
    int fast, slow;
    bool keep_pulse;
    const char* label_f;
    const char* label_pulse;  // nullptr: not shown
};

class Generator_Readout : public ::testing::TestWithParam<Readout_Case> {};

TEST_P(Generator_Readout, FromThePanel) {
    const Readout_Case& c = GetParam();
    Screen_Renderer r;
    r.Layout(test::Test_W, test::Test_H);
    Scope_Settings s;
    s.Gen_On = true;
    s.Gen_Range = c.range;
    s.Gen_Mode_Button = c.mode;
    s.F_fast = c.fast;
    s.F_slow = c.slow;
    s.Keep_Pulse = c.keep_pulse;
    Device_Params p;
    // Device_Params are derived from the panel settings, the same step the window runs before it
    // draws.
    Compute_Params(s, p);
    Frame_Data main, bg;
    Recording_Canvas rc(test::Test_W, test::Test_H);
    // Default frames and inputs: only the generator labels are checked.
    const Screen_Result res = r.Draw_Screen(rc, main, bg, s, p, Screen_Inputs{});
    EXPECT_EQ(res.Label_F, c.label_f);
    EXPECT_EQ(res.Label_Pulse_Visible, c.label_pulse != nullptr);
    if (c.label_pulse) {
        EXPECT_EQ(res.Label_Pulse, c.label_pulse);
    }
}

// PulseEqual gives 100 % with F "..."; with Keep_Pulse the width is held one step short, at 299 of
// 300 uS, which gives 99.667 % and 1/300 uS = 3.3333 KHz.
INSTANTIATE_TEST_SUITE_P(
    Panel, Generator_Readout,
    ::testing::Values(
        Readout_Case{"Range10K", Gen_10K_1S, Gen_Mode_Sel::None, 100, 0, false, "1.0000 KHz", nullptr},
        Readout_Case{"Range10KFine", Gen_10K_1S, Gen_Mode_Sel::None, 100, 1000, false, "1.1000 KHz", nullptr},
        // Sweep on "10M": from the coarse bar to the realised stop, 199999.9 Hz
        // (just below the fine bar's 200 kHz), shown to five digits.
        Readout_Case{"Sweep10M", Gen_10M_1mS, Gen_Mode_Sel::Sweep, 10, 20, false,
                     "100.00 KHz   ...   200.00 KHz", nullptr},
        Readout_Case{"Pulse1mS", Gen_10M_1mS, Gen_Mode_Sel::Pulse, 250, 1000, false, "250 uS  /  1.00 mS",
                     "25.000 %  F = 1.0000 KHz"},
        Readout_Case{"PulseEqual", Gen_10M_1mS, Gen_Mode_Sel::Pulse, 300, 300, false, "300 uS  /  300 uS",
                     "100.000 %  F = ..."},
        Readout_Case{"PulseEqualKept", Gen_10M_1mS, Gen_Mode_Sel::Pulse, 300, 300, true, "299 uS  /  300 uS",
                     "99.667 %  F = 3.3333 KHz"},
        Readout_Case{"Noise", Gen_10uS_Noise, Gen_Mode_Sel::None, 100, 0, false,
                     "Noise (uniform spectrum 0..10 MHz)", nullptr}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// At the fastest time base a sample is several pixels wide: the step that
// crosses the right edge is drawn (and clipped), so the trace reaches the
// plot's right edge column for every trigger fraction and plot width.
struct Edge_Case {
    const char* name;
    int mode;
    int width;  // paint box width: 560 gives Div_W = 50, s = 10 at 50 nS/div
};

class Trace_Right_Edge : public ::testing::TestWithParam<Edge_Case> {};

TEST_P(Trace_Right_Edge, ReachesTheLastColumnAt50ns) {
    const Edge_Case& c = GetParam();
    Screen_Renderer r;
    r.Layout(c.width, 400);
    const Plot_Geometry& g = r.State.Geo;
    auto main = std::make_unique<Frame_Data>();
    auto bg = std::make_unique<Frame_Data>();
    Scope_Settings s;
    s.Marker_Mode = 0;
    s.Trace_Mode = c.mode;
    s.Zero_Level = 127;
    Device_Params p;
    p.Time_Div_ns = 50;
    p.Volts_Div_uV = 1000000;
    // Codes 120, 125, 130 repeat, so the trace steps at every sample instead of lying flat.
    test::Fill_Frame(*main, 1000, 1, [](int k) { return 120 + (k % 3) * 5; });
    // Each trigger fraction shifts the trace by part of a sample; every shift must still light a
    // pixel in the plot's last column.
    for (int frac = 0; frac <= 9; ++frac) {
        main->Info.Trig_Frac = frac;
        QImage img = test::Black_Image(c.width, 400);
        Image_Canvas canvas(img);
        r.Draw_Screen(canvas, *main, *bg, s, p, Screen_Inputs{});
        const int edge = g.Plot_Left + g.Plot_W;
        bool lit = false;
        for (int y = g.Plot_Top; y <= g.Plot_Top + g.Plot_H; ++y) lit |= test::Px(img, edge, y) == s.Colors.Signal;
        EXPECT_TRUE(lit) << "Trig_Frac " << frac << ", plot " << g.Plot_W;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fastest, Trace_Right_Edge,
    ::testing::Values(Edge_Case{"Vectors500", Trace_Vectors, 560}, Edge_Case{"Sinxx500", Trace_Sinxx, 560},
                      Edge_Case{"Vectors600", Trace_Vectors, 660}, Edge_Case{"Sinxx600", Trace_Sinxx, 660},
                      Edge_Case{"Vectors700", Trace_Vectors, 760}, Edge_Case{"Sinxx700", Trace_Sinxx, 760},
                      Edge_Case{"Sinxx900", Trace_Sinxx, 960}),
    [](const ::testing::TestParamInfo<Edge_Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// The window redraws every screen over the last one with one cache, which
// passes over tiles that already hold a fill's colour. Each picture must
// equal the same screen drawn from scratch, through a run whose signal,
// view and colours change from one screen to the next.
TEST(Screen_Redraw, EachScreenEqualsOneDrawnFromScratch) {
    struct Step {
        const char* what;
        void (*change)(Scope_Settings&, Screen_Inputs&, Frame_Data& main, Frame_Data& bg, int k);
    };
    // n samples holding the given number of cycles; shift slides the wave so each screen differs
    // from the last.
    const auto wave = [](Frame_Data& f, int n, double cycles, int shift) {
        test::Fill_Frame(f, n, 100, [=](int i) {
            return static_cast<int32_t>(std::lround(127 + 100 * std::sin((i + shift) * cycles * 6.2831853 / n)));
        });
    };
    const Step steps[] = {
        {"running sine", [](Scope_Settings&, Screen_Inputs& in, Frame_Data&, Frame_Data&, int) { in.Run_State = true; }},
        {"signal moves", [](Scope_Settings&, Screen_Inputs& in, Frame_Data&, Frame_Data&, int) { in.Activity_Flag = true; }},
        {"dots", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.Trace_Mode = Trace_Dots; }},
        {"vectors", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.Trace_Mode = Trace_Vectors; }},
        {"no grid", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.Grid = false; }},
        {"grid again", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.Grid = true; }},
        {"background frame", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data& bg, int) {
             s.BG_View = true;
             // The frame is reset before filling, so no field from an earlier step remains.
             bg = Frame_Data{};
             test::Fill_Frame(bg, 500, 100, [](int i) { return (i / 40) % 2 ? 200 : 50; });
         }},
        {"spectrum", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.FFT_View = true; }},
        {"one marker", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.Marker_Mode = 1; }},
        {"spectrum off", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) { s.FFT_View = false; }},
        {"new background colour", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) {
             s.Colors.Background = 0x402010;
         }},
        {"new border colour", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) {
             s.Colors.Border = 0x000000;
         }},
        {"Russian texts and sampling row", [](Scope_Settings& s, Screen_Inputs&, Frame_Data&, Frame_Data&, int) {
             s.Russian = true;
             s.Smpl_Info = true;
         }},
        {"peak detect blocks the spectrum", [](Scope_Settings& s, Screen_Inputs&, Frame_Data& m, Frame_Data&, int) {
             s.FFT_View = true;
             m.Info.Peak_Det = 1;
         }},
        {"empty frame", [](Scope_Settings& s, Screen_Inputs&, Frame_Data& m, Frame_Data&, int) {
             s.FFT_View = false;
             // An all-default frame, the empty case, drawn over a screen that held a trace.
             m = Frame_Data{};
         }},
    };
    Scope_Settings s;
    Device_Params p;
    p.Time_Div_ns = 1000000;
    p.Volts_Div_uV = 1000000;
    Screen_Inputs in;
    auto main = std::make_unique<Frame_Data>(), bg = std::make_unique<Frame_Data>();
    // One renderer each, fed alike: the screen keeps state between redraws.
    Screen_Renderer live_r, fresh_r;
    // The second width, 333, gives a different layout, so the cache must cope with a resize
    // between runs.
    for (int w : {test::Test_W, 333}) {
        live_r.Layout(w, test::Test_H);
        fresh_r.Layout(w, test::Test_H);
        Canvas_Cache cache;
        QImage live = Make_Screen_Image(w, test::Test_H);
        // Opaque black, so the first compare starts from a known picture.
        live.fill(0xFF000000u);
        Screen_Front front;
        int k = 0;
        for (const Step& st : steps) {
            for (int again = 0; again < 3; ++again, ++k) {  // the same view over a moving signal
                wave(*main, 1000, 3.5, 37 * k);
                st.change(s, in, *main, *bg, k);
                // The copy is taken before the cached redraw, so both renderers draw over the same
                // previous picture; the fresh one gets no cache and paints everything.
                QImage fresh = live.copy();
                {
                    Image_Canvas c(live, &cache);
                    live_r.Draw_Screen(c, *main, *bg, s, p, in);
                }
                {
                    Image_Canvas c(fresh);
                    fresh_r.Draw_Screen(c, *main, *bg, s, p, in);
                }
                // Any tile the cache skipped while its content was wrong shows up here as a pixel
                // difference.
                ASSERT_EQ(live, fresh) << st.what << ", screen " << again << ", width " << w;
                // The picture on the screen follows, and every pixel that
                // changed lies in the region handed to the screen.
                if (again == 1) continue;  // two redraws between presentations
                const QImage before = front.Image().copy();
                const QRegion changed = front.Take_Changes(live, cache);
                ASSERT_EQ(front.Image(), live) << st.what << ", width " << w;
                // After a resize there is no earlier picture of the same size to compare pixel by
                // pixel.
                if (before.size() != live.size()) continue;
                for (int y = 0; y < live.height(); ++y) {
                    for (int x = 0; x < live.width(); ++x) {
                        if (before.pixel(x, y) != live.pixel(x, y)) {
                            ASSERT_TRUE(changed.contains(QPoint(x, y))) << st.what << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
        // Settings and inputs go back to defaults, so the second width replays the steps from the
        // same start.
        s = Scope_Settings{};
        in = Screen_Inputs{};
    }
}

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// What goes to the screen after a redraw is what changed, not what was
// drawn: the grid, the border and the texts are drawn again every time.
TEST(Screen_Front, SendsOnlyWhatChanged) {
    Screen_Renderer r;
    r.Layout(test::Test_W, test::Test_H);
    Scope_Settings s;
    s.Trace_Mode = Trace_Vectors;
    Device_Params p;
    p.Time_Div_ns = 1000000;
    p.Volts_Div_uV = 1000000;
    Screen_Inputs in;
    auto main = std::make_unique<Frame_Data>(), bg = std::make_unique<Frame_Data>();
    test::Fill_Frame(*main, 1000, 100, [](int) { return 127; });
    Canvas_Cache cache;
    QImage screen = Make_Screen_Image(test::Test_W, test::Test_H);
    Screen_Front front;
    const auto draw = [&] {
        Image_Canvas c(screen, &cache);
        r.Draw_Screen(c, *main, *bg, s, p, in);
    };
    draw();
    // With no earlier picture, the whole image counts as changed.
    EXPECT_EQ(front.Take_Changes(screen, cache), QRegion(screen.rect()));  // the first picture: all of it
    draw();
    // The same frame drawn again changes no pixel, although the grid, the border and the texts
    // were drawn again.
    EXPECT_TRUE(front.Take_Changes(screen, cache).isEmpty());
    // One sample far below the others: the trace's drop near the left end,
    // and nothing of the right half of the plot.
    main->Smpl_Buf_A[100] = main->Smpl_Buf_B[100] = 20;
    draw();
    const QRegion changed = front.Take_Changes(screen, cache);
    EXPECT_FALSE(changed.isEmpty());
    const Plot_Geometry& g = r.State.Geo;
    // The drop lies near the left end, so the right half of the plot must not be in the region.
    EXPECT_FALSE(changed.intersects(QRect(g.Plot_Left + g.Plot_W / 2, g.Plot_Top, g.Plot_W / 2, g.Plot_H)));
    EXPECT_EQ(front.Image(), screen);
    // A change the cache does not see is found all the same.
    screen.setPixel(3, 3, 0xFF123456u);
    // Changes are found by comparing pixels, not only from what the cache recorded, so a direct
    // write to the image still shows.
    EXPECT_TRUE(front.Take_Changes(screen, cache).contains(QPoint(3, 3)));
    EXPECT_EQ(front.Image(), screen);
}

}  // namespace
}  // namespace tovan
