/*
 * Paints one oscilloscope screen onto a Canvas and fills a Screen_Result with the scroll range,
 * FFT state, caption and generator labels. Draw_Screen builds a Screen_Painter that holds
 * references to the frames, settings, device parameters and the renderer's Display_State, trace
 * drawer, FFT analyser and persistence raster. Run draws in a fixed order, from the plot
 * background through the traces and spectrum to the border, texts and arrows on top. Run sets
 * time_div_ns, volts_div_uv, X_Pos, fft_shown, bg_shown and the trace colours first, and every
 * later step reads them.
 */
#include "display/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/numeric.h"
#include "display/format_value.h"
#include "display/readout_digits.h"
#include "i18n/display_texts.h"
#include "measure/measurements.h"
#include "settings/gen_mod_fields.h"

namespace tovan {

namespace {

// The bound, 2^30, leaves room for small offsets such as x + 18 or y + 7 after Coord without
// leaving int.
constexpr int64_t Coord_Bound = int64_t{1} << 30;

// Rounds with Round_Half, saturates to int64 and clamps to plus or minus Coord_Bound before the
// int cast; for example 1e12 becomes 1073741824.
int Coord(double v) { return static_cast<int>(std::clamp<int64_t>(Sat_I64(Round_Half(v)), -Coord_Bound, Coord_Bound)); }

// A zero divisor gives 0 instead of inf or NaN, for instance when volts_div_uv is 0.
double Safe_Ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

Fixed_Text Fixed2(double v) { return {v, 2}; }
Value_Text Val(double v, int kind, int digits) { return {v, kind, digits}; }

// Lives for one Run call. The reference members belong to the caller, and the plain members are
// set by Run before any drawing step reads them.
struct Screen_Painter {
    Canvas& c;
    const Frame_Data& main;
    const Frame_Data& bg;
    const Scope_Settings& s;
    const Device_Params& p;
    const Screen_Inputs& in;
    Display_State& st;
    Trace_Drawer& trace;
    FFT_Analyser& fft;
    Trace_Persistence& persist;
    const Plot_Geometry& geo;
    const Color_Set& col;

    // First sample shown at the plot's left edge; set in Run from the settings.
    int X_Pos = 0;
    bool fft_shown = false;
    bool fft_blocked = false;
    bool bg_shown = false;
    // The defaults of 1 keep the divisions by these values defined; Run also replaces a zero
    // Time_Div_ns by 1.
    uint64_t time_div_ns = 1;
    double volts_div_uv = 1;
    uint32_t c_main = 0, c_ext = 0, c_bg = 0, c_bg_ext = 0;

    int L() const { return geo.Plot_Left; }
    int T() const { return geo.Plot_Top; }
    int W() const { return geo.Plot_W; }
    int H() const { return geo.Plot_H; }
    // Code 255 maps to the plot's top row and lower codes go down; with Y_Scale 2, code 128 lands
    // (255 - 128) * 2 = 254 pixels below T().
    int Level_Y(double code) const { return T() + Coord((255 - code) * geo.Y_Scale); }

    // --- decorations ---------------------------------------------------
    void Draw_Grid() {
        const uint32_t k = col.Grid;
        // The spacing W()/10 is truncated first, so when W is not a multiple of 10 the last line
        // falls short of the right edge; W 505 gives spacing 50 and a last line at L + 500.
        for (int i = 0; i <= 10; ++i) {
            const int x = L() + i * (W() / 10);
            // The canvas leaves a line's end pixel out, so ending at T() + H() + 1 covers rows T()
            // through T() + H().
            c.Line(x, T(), x, T() + H() + 1, k);
        }
        for (int i = 0; i <= 8; ++i) {
            const int y = T() + i * (H() / 8);
            c.Line(L(), y, L() + W() + 1, y, k);
        }
        // Five minor ticks per division on the top, bottom and centre lines. i * W() / 50
        // multiplies before dividing, so the truncation does not add up along the axis.
        for (int i = 0; i < 50; ++i) {
            const int x = L() + i * W() / 50;
            c.Line(x, T(), x, T() + 3, k);
            c.Line(x, T() + H() - 2, x, T() + H() + 1, k);
            c.Line(x, T() + H() / 2 - 1, x, T() + H() / 2 + 2, k);
        }
        for (int i = 0; i < 40; ++i) {
            const int y = T() + i * H() / 40;
            c.Line(L(), y, L() + 3, y, k);
            c.Line(L() + W() - 2, y, L() + W() + 1, y, k);
            c.Line(L() + W() / 2 - 1, y, L() + W() / 2 + 2, y, k);
        }
    }

    void Draw_Trig_Pos_Line() {
        // The trigger sample relative to the scroll position; a negative distance means the
        // trigger lies left of the plot and no line is drawn.
        const int64_t d = int64_t{main.Info.Trig_Index} - X_Pos;
        if (d < 0) return;
        // Smpl_Period counts tens of nanoseconds, so d * Smpl_Period * 10 / time_div_ns divisions
        // times Div_W pixels; d 100, Smpl_Period 1, 1000 ns/div and Div_W 50 give 50 pixels.
        const int x = L() + Coord(Safe_Ratio(double(d) * geo.Div_W * main.Info.Smpl_Period, time_div_ns * 0.1));
        c.Line(x, T(), x, T() + H(), col.Trig_Pos);
    }

    void Draw_Trig_Arrow(double level, uint32_t k) {
        // The level is rounded and clamped to the code range 0..255, which keeps the arrow within
        // the plot's height.
        const int n = Clamp(Round_Half_I32(level), 0, 255);
        const int y = Level_Y(n);
        // e is the column just right of the plot; the arrow's tip points at it and its body
        // reaches 18 pixels into the border.
        const int e = L() + 1 + W();
        const Canvas_Point pts[] = {{e + 1, y}, {e + 8, y + 7}, {e + 18, y + 7}, {e + 18, y - 7}, {e + 8, y - 7}};
        c.Polygon(pts, 5, k, col.Background);
        c.Line(e + 12, y + 3, e + 12, y - 3, k);
        c.Line(e + 15, y - 3, e + 8, y - 3, k);
        // While Drag_Target is 7, a horizontal line across the plot also shows the level.
        if (st.Drag_Target == 7) c.Line(L(), y, L() + W(), y, col.Trig_Pos);
        if (s.Debug_Mode)
            c.Text(e + 3, y - 20, (Short_Text() << Round_Half_I32(level)).View(), "Arial", 10, k, false, col.Border);
    }

    void Draw_Zero_Arrow(int z, uint32_t k) {
        // The zero level is clamped to plus or minus 1000 codes, so the arrow may sit beyond the
        // plot while Level_Y's product stays small.
        z = Clamp(z, -1000, 1000);
        const int y = Level_Y(z);
        const int b = L();
        // Mirrors the trigger arrow: on the left border, tip at L() - 2.
        const Canvas_Point pts[] = {{b - 2, y}, {b - 9, y + 7}, {b - 19, y + 7}, {b - 19, y - 7}, {b - 9, y - 7}};
        c.Polygon(pts, 5, k, col.Background);
        const Canvas_Point glyph[] = {{b - 15, y - 3}, {b - 9, y - 3}, {b - 15, y + 3}, {b - 8, y + 3}};
        c.Polyline(glyph, 4, k);
        if (s.Debug_Mode) c.Text(b - 25, y - 20, (Short_Text() << z).View(), "Arial", 10, k, false, col.Border);
    }

    void Draw_Trig_Mark(const Frame_Info& f, int64_t a, uint32_t k) {
        int64_t g;
        // Mark 1 adds the trigger code, taken relative to the frame's zero and rescaled from the
        // frame's uV/div to the screen's, to a. Trigger 150, zero 100, 1000 uV/div on a 2000
        // uV/div screen give a + 25.
        if (f.Trig_Mark == 1)
            g = a + std::clamp<int64_t>(Sat_I64(Round_Half(Safe_Ratio(
                                                double(int64_t{f.Frame_Trig_Code} - f.Frame_Zero) * f.Frame_uV_Div,
                                                volts_div_uv))),
                                        -Coord_Bound, Coord_Bound);
        else if (f.Trig_Mark == 2)
            g = a;
        else
            return;
        const int u = L() + 1;
        // A code at or above 256 is drawn as a triangle pointing up above the plot, and a code
        // below 0 as one pointing down below it. Only codes in range are placed with Level_Y.
        if (g >= 256) {
            const Canvas_Point t[] = {{W() + u + 1, T() - 8}, {W() + u + 4, T() - 5}, {W() + u - 2, T() - 5}};
            c.Polygon(t, 3, k, k);
        } else if (g < 0) {
            const int b = T() + H();
            const Canvas_Point t[] = {{W() + u + 1, b + 7}, {W() + u + 4, b + 4}, {W() + u - 2, b + 4}};
            c.Polygon(t, 3, k, k);
        } else {
            const int y = Level_Y(static_cast<double>(g));
            c.Line(W() + u + 1, y, W() + u + 2, y, k);
            const Canvas_Point t[] = {{W() + u + 2, y}, {W() + u + 6, y + 4}, {W() + u + 6, y - 4}};
            c.Polygon(t, 3, k, k);
        }
    }

    void Draw_Activity() {
        // A flagged redraw advances the step by 10 and wraps from 90 to 0, so the hand has ten
        // positions.
        if (in.Activity_Flag) st.Activity_Step = st.Activity_Step >= 90 ? 0 : st.Activity_Step + 10;
        const int x = L() + (W() / 20) * 19, y = T() / 2;
        c.Ellipse(x - 10, y - 10, x + 10, y + 10, col.Signal, col.Background);
        if (in.Run_State || in.Single_State) {
            // The step is in hundredths of a turn, so each 10 steps turns the hand 36 degrees. The
            // hand is drawn only while running or in single mode.
            const double phi = st.Activity_Step * 6.2831852 * 0.01;
            c.Line(x, y, static_cast<int>(x + 10 * std::cos(phi)), static_cast<int>(y + 10 * std::sin(phi)),
                   col.Signal);
        }
    }

    void Draw_FFT_Message() {
        const int m = T() + H() * 13 / 16;
        // The box spans 17% to 83% of the plot's width; r adds 1 after the truncation.
        const int l = L() + static_cast<int>(0.17 * W()), r = static_cast<int>(L() + 0.83 * W() + 1);
        c.Fill_Rect(l, m - 14, r, m + 15, col.Background);
        const Canvas_Point box[] = {{l, m - 14}, {r - 1, m - 14}, {r - 1, m + 14}, {l, m + 14}, {l, m - 14}};
        c.Polyline(box, 5, col.FFT);
        const bool peak = main.Info.Peak_Det != 0;
        // The peak-detection text wins over the few-samples text. These are the two conditions
        // that set fft_blocked in Run.
        const char* text = (peak ? display_text::FFT_Peak_Det : display_text::FFT_Few_Samples)(s.Russian);
        c.Text(static_cast<int>(L() + 0.5 * W() - 105), m - 6, text, "MS Sans Serif", 13, col.FFT, true,
               col.Background);
    }

    void Draw_Border_And_Frame() {
        const int bw = c.Width(), bh = c.Height();
        const int bottom = T() + H() + 1, right = L() + W() + 1;
        // The four rectangles cover everything outside the plot's rows T()..T()+H() and columns
        // L()..L()+W(), painting over anything drawn past the plot. The frame then sits one pixel
        // outside the plot, on the border.
        c.Fill_Rect(0, 0, bw, T(), col.Border);
        c.Fill_Rect(0, bottom, bw, bh, col.Border);
        c.Fill_Rect(0, T(), L(), bottom, col.Border);
        c.Fill_Rect(right, T(), bw, bottom, col.Border);
        const Canvas_Point f[] = {{L() - 1, T() - 1}, {L() - 1, bottom}, {right, bottom}, {right, T() - 1},
                                  {L() - 1, T() - 1}};
        c.Polyline(f, 5, col.Grid_Frame);
    }

    // --- traces ----------------------------------------------------------
    void Draw_Traces() {
        const Trace_Context ctx{geo, col.Background, time_div_ns};
        // The trace mode is clamped to 0..2; the external trigger traces use at most mode 1.
        const int mode = Clamp(s.Trace_Mode, 0, 2);
        const int ext_mode = std::min(mode, 1);
        const Frame_Info& m = main.Info;
        const Frame_Info& b = bg.Info;
        // The background frame is aligned to the main frame's scroll position; the background's
        // first sample is kept in Display_State.
        const BG_Alignment al = Align_BG(m, b, X_Pos);
        st.BG_Start = al.m;
        if (bg_shown) {
            const double sb = Pixels_Per_Sample(geo, b, time_div_ns);
            // The background traces are drawn only while one background sample spans less than the
            // plot's width.
            if (sb < W()) {
                if (s.ExtTrig)
                    trace.Draw_Trace(c, ctx, ext_mode, L(), T(), bg.Trig_Buf_A.data(), bg.Trig_Buf_B.data(), al.c,
                                     c_bg_ext, 0.5, 0, st.BG_Swapped ? 16 : 0, sb, al.m,
                                     al.f + b.Ext_Trig_Frac * 0.1, true, b);
                trace.Draw_Trace(c, ctx, mode, L(), T(), bg.Smpl_Buf_A.data(), bg.Smpl_Buf_B.data(), al.c, c_bg,
                                 Safe_Ratio(b.Frame_uV_Div, volts_div_uv), b.Frame_Zero, s.BG_Zero_Level + 1.0, sb,
                                 al.m, b.Trig_Frac * 0.1 + al.f, true, b);
            }
        }
        if (m.Frame_Count != 0) {
            const double sm = Pixels_Per_Sample(geo, m, time_div_ns);
            // Begin comes before Draw, so a clear or an ageing step takes effect before the kept
            // traces are painted. Draw comes before the main trace, so this frame's trace lies on
            // top of them.
            if (persist.On()) {
                // The kept traces under this frame's, which is kept in turn.
                persist.Begin({L(), T(), W(), H(), time_div_ns, volts_div_uv, s.Zero_Level, X_Pos, mode, fft_shown}, m);
                persist.Draw(c, c_main, col.Background);
            }
            if (s.ExtTrig)
                trace.Draw_Trace(c, ctx, ext_mode, L(), T(), main.Trig_Buf_A.data(), main.Trig_Buf_B.data(),
                                 m.Frame_Count, c_ext, bg_shown ? 0.5 : 1.0, 0,
                                 bg_shown ? (st.BG_Swapped ? 0 : 16) : 1, sm, X_Pos, m.Ext_Trig_Frac * 0.1, true, m);
            // The stamping canvas is built on every redraw but used only while persistence is on,
            // and only for the main sample trace; the external trigger trace is not kept.
            Trace_Persistence::Stamp_Canvas stamp(c, persist);
            trace.Draw_Trace(persist.On() ? static_cast<Canvas&>(stamp) : c, ctx, mode, L(), T(),
                             main.Smpl_Buf_A.data(), main.Smpl_Buf_B.data(), m.Frame_Count, c_main,
                             Safe_Ratio(m.Frame_uV_Div, volts_div_uv), m.Frame_Zero, s.Zero_Level + 1.0, sm, X_Pos,
                             m.Trig_Frac * 0.1, true, m);
        }
    }

    void Draw_Spectrum() {
        const Trace_Context ctx{geo, col.Background, time_div_ns};
        // Half of fft.N bins spread across the full plot width, at W()/half pixels per bin,
        // without a trigger fraction.
        const int half = fft.N / 2;
        trace.Draw_Trace(c, ctx, 1, L(), T(), fft.Out(), fft.Out(), half, col.FFT, 1.0, 0, 0,
                         static_cast<double>(W()) / half, 0, 0, false, main.Info);
    }

    // --- markers -----------------------------------------------------------
    int Marker_X(int u) const { return L() + Coord(u * geo.X_Scale); }
    // Marker units are scaled by the plot's X_Scale and Y_Scale from the plot's top-left corner.
    int Marker_Y(int u) const { return T() + Coord(u * geo.Y_Scale); }

    void Draw_Markers() {
        const int mode = s.Marker_Mode;
        // Each cross spans the whole plot, far edge included, as the grid lines do.
        auto cross = [&](int mx, int my) {
            const int x = Marker_X(mx), y = Marker_Y(my);
            c.Line(x, T(), x, T() + H() + 1, col.Markers);
            c.Line(L(), y, L() + W() + 1, y, col.Markers);
        };
        // Mode 1 draws one cross and mode 2 draws two; any other mode draws none.
        if (mode == 1) cross(s.Marker_x, s.Marker_y);
        if (mode == 2) {
            cross(s.Marker1_x, s.Marker1_y);
            cross(s.Marker2_x, s.Marker2_y);
        }
    }

    // --- texts -------------------------------------------------------------
    const char* font = "MS Sans Serif";
    // Draw_Texts switches to Arial 10 on a narrow plot, and the change holds for the rest of this
    // painter's run.
    int font_h = 13;
    // A read-out: its parts (texts, numbers, Value_Text, Fixed_Text) one
    // after the other.
    template <typename... Parts>
    void Put_Text(int x, int y, uint32_t k, const Parts&... parts) {
        // Parts past Short_Text's capacity of 255 characters are cut off. The text is opaque over
        // the border colour, so it clears what lies underneath.
        Short_Text t;
        (t << ... << parts);
        c.Text(x, y, t.View(), font, font_h, k, true, col.Border);
    }

    // Sweep rate in Hz per ns, or -1 without a sweep.
    double Sweep_Rate() const {
        const Frame_Info& f = main.Info;
        // There is no sweep rate when the frame has no samples after the trigger, the span is 0 or
        // the sample period is not positive; -1 marks that case.
        if (f.Frame_Count == f.Trig_Index || f.Frame_Sweep_Span == 0 || f.Smpl_Period <= 0) return -1;
        // The span in tenths of a hertz, divided by the time after the trigger in ns. A span of
        // 10000 (1000 Hz) over 1000 samples of period 1 (10 ns each) gives 0.1 Hz per ns.
        return f.Frame_Sweep_Span * 0.1 / double(int64_t{f.Frame_Count} - f.Trig_Index) / (f.Smpl_Period * 10.0);
    }
    double Sweep_Freq(double t, double rho) const {
        const double f0 = main.Info.Frame_Gen_Freq * 0.1;
        // Before the trigger (t of 0 or less) the start frequency is shown; after it, the
        // frequency rises linearly at rho.
        return t > 0 ? f0 + t * rho : f0;
    }

    void Draw_Texts() {
        using namespace display_text;
        const bool ru = s.Russian;
        const Frame_Info& f = main.Info;
        if (geo.Narrow_Plot) {
            font = "Arial";
            font_h = 10;
        }
        // A is half of the band above the plot less a 14-pixel text. With T() at 54, A is 20, so
        // the top row is at y 19 and the rows below the plot start A - 1 under it, each 13 + A
        // apart.
        const int A = (T() - 14) / 2;
        const int y0 = A - 1, y1 = T() + H() + A - 1, y2 = y1 + A + 13, y3 = y2 + A + 13;
        const int x[4] = {L(), L() + W() / 4, L() + 2 * (W() / 4), L() + 3 * (W() / 4)};
        // volts_div_uv / 32: the microvolts of one sample code.
        const double uv_code = volts_div_uv * 0.03125;
        const char* U = (s.FFT_Scale == 0 ? Unit_dBV : Unit_dBm)(ru);
        const char* long_unit = (s.FFT_Scale == 0 ? Unit_dBV : (s.FFT_Scale == 1 ? Unit_dBm_600 : Unit_dBm_50))(ru);
        // The sample rate is 1e8 / Smpl_Period Hz, and half of it is the spectrum's span; this is
        // 0 when Smpl_Period is 0.
        const double nyq = Safe_Ratio(1e8, 2.0 * f.Smpl_Period);
        const char* const none = "...";

        // 1. Top row.
        if (!fft_shown) {
            Put_Text(x[0], y0, col.Signal, Val(volts_div_uv, Kind_Voltage, 0), Per_Div(ru));
            Put_Text(x[1], y0, col.Signal, Val(double(time_div_ns), Kind_Time, 0), Per_Div(ru),
                     f.Peak_Det != 0 ? Peak_Det(ru) : "");
            // A Trig_Mode_Byte of 0 hides the trigger text. Any value other than 1 is appended
            // after its label.
            const int N = p.Trig_Mode_Byte;
            if (N != 0) {
                Short_Text t;
                t << Trig(ru);
                uint32_t k = col.Signal;
                if (s.Trig_Ext) {
                    t << Trig_Ext(ru);
                    k = col.Trig_Sig;
                } else {
                    // The level is shown relative to the zero level: level 160, zero 128 and 1000
                    // uV/div give 32 * 31.25 = 1000 uV, read as 1.000 mV.
                    const int lv = Clamp(Round_Half_I32(s.Trig_Level), 0, 255);
                    t << Val((lv - s.Zero_Level) * uv_code, Kind_Voltage, -4);
                }
                if (N != 1) t << Trig_N(ru) << N;
                Put_Text(x[2], y0, k, t.View());
            }
        } else {
            if (fft.Valid)
                Put_Text(x[0], y0, col.FFT, fft.Top_dB, long_unit);
            else
                Put_Text(x[0], y0, col.FFT, none, long_unit);
            Put_Text(x[1], y0, col.FFT, "10", U, Per_Div(ru));
            // Below a sample period of 1, which includes 0, the span reads "...".
            if (f.Smpl_Period < 1)
                Put_Text(x[2], y0, col.FFT, Span(ru), none);
            else
                Put_Text(x[2], y0, col.FFT, Span(ru), Val(nyq, Kind_Frequency, -3));
        }

        // 2. Measurement row.
        const Measurements meas = Measure_Frame(f);
        if (s.Measure) {
            if (!fft_shown) {
                if (meas.Vpp_Valid)
                    Put_Text(x[1], y1, col.Signal, Vpp(ru), Val(meas.Vpp_uV, Kind_Voltage, Readout_Digits_Vpp));
                else
                    Put_Text(x[1], y1, col.Signal, Vpp(ru), none);
                if (meas.Vdc_Valid)
                    Put_Text(x[2], y1, col.Signal, Vdc(ru), Val(meas.Vdc_uV, Kind_Voltage, Readout_Digits_Vdc));
                else
                    Put_Text(x[2], y1, col.Signal, Vdc(ru), none);
            } else {
                // The peak read-outs need a valid analysis and a sample period of at least 1, the
                // same as the span.
                const bool ok = fft.Valid && f.Smpl_Period >= 1;
                if (ok) {
                    Put_Text(x[1], y1, col.FFT, Vp(ru), Fixed_Text{fft.Peak_dB, Readout_Decimals_Vp}, U);
                    // Peak_Rel is taken as a fraction of the span, so it is multiplied by nyq.
                    Put_Text(x[2], y1, col.FFT, Fp(ru), Val(fft.Peak_Rel * nyq, Kind_Frequency, Readout_Digits_Fp));
                } else {
                    Put_Text(x[1], y1, col.FFT, Vp(ru), none);
                    Put_Text(x[2], y1, col.FFT, Fp(ru), none);
                }
            }
            // When FM_Input is non-zero, the input frequency is drawn in the trigger signal's
            // colour.
            const uint32_t k = meas.FM_Input != 0 ? col.Trig_Sig : col.Signal;
            if (meas.Fin_Valid)
                Put_Text(x[3], y1, k, Fin(ru), Val(meas.Fin_Hz, Kind_Frequency, Readout_Digits_Fin));
            else
                Put_Text(x[3], y1, k, Fin(ru), none);
        }

        // 3. Left-edge time.
        const double tpos = double(int64_t{X_Pos} - f.Trig_Index) * f.Smpl_Period * 10.0;
        // A negative value means no sweep; Sweep_Freq and the marker texts rely on this.
        const double rho = Sweep_Rate();
        {
            // While the spectrum is shown, the time text is faded towards the border colour.
            const uint32_t k = fft_shown ? Blend_Color(col.Signal, col.Border, 3) : col.Signal;
            // The left-edge time is (X_Pos - Trig_Index) * Smpl_Period * 10 ns and is negative
            // before the trigger. In sweep mode it is shown as the sweep frequency at that time,
            // or "..." without a rate.
            if (!s.Sweep())
                Put_Text(x[0], y1, k, Val(tpos, Kind_Time, -5));
            else if (rho > 0)
                Put_Text(x[0], y1, k, Val(Sweep_Freq(tpos, rho), Kind_Frequency, -5));
            else
                Put_Text(x[0], y1, k, none);
        }

        // 4. Marker row.
        const int mm = s.Marker_Mode;
        if (mm == 1 || mm == 2) {
            const uint32_t k = col.Markers;
            if (!fft_shown) {
                // Marker y counts codes down from the top, so 255 - y - zero is the code above the
                // zero level, times the microvolts per code.
                const double V = (255.0 - s.Marker_y - s.Zero_Level) * uv_code;
                const double dV = std::abs(double(s.Marker1_y) - s.Marker2_y) * uv_code;
                // One marker x unit is 1/50 of a division of time, offset by the left-edge time.
                const double T0 = s.Marker_x * 0.02 * double(time_div_ns) + tpos;
                double T1 = s.Marker1_x * 0.02 * double(time_div_ns) + tpos;
                double T2 = s.Marker2_x * 0.02 * double(time_div_ns) + tpos;
                // Ordering T1 before T2 also orders F1 and F2, since the sweep frequency only
                // rises.
                if (mm == 2 && T1 > T2) std::swap(T1, T2);
                const double dT = std::abs(T2 - T1);
                // Equal marker x positions give -1 and "..." instead of a division by zero. The
                // test compares the integer positions, not dT.
                const double inv_dT = s.Marker1_x != s.Marker2_x ? Safe_Ratio(1e9, dT) : -1;
                const double F = Sweep_Freq(T0, rho), F1 = Sweep_Freq(T1, rho), F2 = Sweep_Freq(T2, rho);
                const double dF = std::abs(F2 - F1);
                const bool no_sweep = rho < 0;
                // A frequency of the sweep, or "..." without one.
                const auto sweep_text = [&](const char* name, double v, int digits) {
                    Short_Text t;
                    t << name;
                    if (no_sweep)
                        t << none;
                    else
                        t << Val(v, Kind_Frequency, digits);
                    return t;
                };
                if (mm == 1) {
                    Put_Text(x[1], y2, k, V_Is(ru), Val(V, Kind_Voltage, -4));
                    if (s.Sweep())
                        Put_Text(x[2], y2, k, sweep_text(F_Is(ru), F, -5).View());
                    else
                        Put_Text(x[2], y2, k, T_Is(ru), Val(T0, Kind_Time, -5));
                } else if (s.Sweep()) {
                    Put_Text(x[0], y2, k, sweep_text(dF_Is(ru), dF, -4).View());
                    Put_Text(x[1], y2, k, dV_Is(ru), Val(dV, Kind_Voltage, -4));
                    Put_Text(x[2], y2, k, sweep_text(F1_Is(ru), F1, -5).View());
                    Put_Text(x[3], y2, k, sweep_text(F2_Is(ru), F2, -5).View());
                } else {
                    Put_Text(x[1], y2, k, dV_Is(ru), Val(dV, Kind_Voltage, -4));
                    Put_Text(x[2], y2, k, dT_Is(ru), Val(dT, Kind_Time, -4));
                    if (inv_dT == -1)
                        Put_Text(x[3], y2, k, Inv_dT_Is(ru), none);
                    else
                        Put_Text(x[3], y2, k, Inv_dT_Is(ru), Val(inv_dT, Kind_Frequency, -4));
                }
            } else {
                // On the spectrum, 256 marker y units span 80 dB down from Top_dB, and one x unit
                // is 0.002 of the span, so 500 units reach the span's end.
                const double Vm = fft.Top_dB - s.Marker_y * 80.0 / 256;
                const double dVm = std::abs(double(s.Marker1_y) - s.Marker2_y) * 80.0 / 256;
                const double Fm = s.Marker_x * 0.002 * nyq;
                double F1 = s.Marker1_x * 0.002 * nyq, F2 = s.Marker2_x * 0.002 * nyq;
                if (mm == 2 && F1 > F2) std::swap(F1, F2);
                const double dF = std::abs(F2 - F1);
                if (mm == 1) {
                    Put_Text(x[1], y2, k, V_Is(ru), Fixed2(Vm), U);
                    Put_Text(x[2], y2, k, F_Is(ru), Val(Fm, Kind_Frequency, -4));
                    Put_Text(x[1], y2, col.FFT, Name_V(ru));
                    Put_Text(x[2], y2, col.FFT, Name_F(ru));
                } else {
                    Put_Text(x[0], y2, k, dF_Is(ru), Val(dF, Kind_Frequency, -4));
                    Put_Text(x[1], y2, k, dV_Is(ru), Fixed2(dVm), U);
                    Put_Text(x[2], y2, k, F1_Is(ru), Val(F1, Kind_Frequency, -4));
                    Put_Text(x[3], y2, k, F2_Is(ru), Val(F2, Kind_Frequency, -4));
                    Put_Text(x[0], y2, col.FFT, Name_dF(ru));
                    Put_Text(x[1], y2, col.FFT, Name_dV(ru));
                    Put_Text(x[2], y2, col.FFT, Name_F1(ru));
                    Put_Text(x[3], y2, col.FFT, Name_F2(ru));
                }
            }
        }

        // 5. Sampling row.
        if (s.Smpl_Info) {
            const uint32_t k = col.Smpl_Info;
            if (meas.Fsmpl_Valid)
                Put_Text(x[0], y3, k, Fsmpl(ru), Val(meas.Fsmpl_Hz, Kind_Frequency, Readout_Digits_Fsmpl));
            else
                Put_Text(x[0], y3, k, Fsmpl(ru), none);
            // The sample count, with a label that says whether peak detection was on.
            Put_Text(x[1], y3, k, (f.Peak_Det != 0 ? Smpl_Peak_Det : Smpl)(ru), f.Smpl_Count);
            // Divisions the frame covers: 5000 samples at period 1 (10 ns) on 5000 ns/div give
            // 10.00.
            Put_Text(x[2], y3, k, Div_Is(ru),
                     Fixed2(Safe_Ratio(double(f.Smpl_Count) * f.Smpl_Period * 10, double(time_div_ns))));
            // Lost frames are those received but not shown, never below 0.
            Put_Text(x[3], y3, k, FPS(ru), in.FPS_Shown, Lost(ru),
                     std::max<int64_t>(int64_t{in.FPS_Received} - int64_t{in.FPS_Shown}, 0), ")");
        }

        // 6. Debug line.
        if (s.Debug_Mode) {
            const uint32_t k = col.Grid_Frame;
            const int y = T() + 1;
            c.Text(x[0] + 3, y, (Short_Text() << W() << " x " << H()).View(), "Arial", 10, k, false, col.Border);
            if (in.Vcc_Present) {
                char buf[64];
                const int64_t v = in.Vcc_10mV;
                // Hundredths of a volt, split into an integer part by truncating division and two
                // decimals from the remainder's magnitude; 512 reads "5.12 V".
                std::snprintf(buf, sizeof buf, "%s%lld.%02lld V", Vcc(ru), static_cast<long long>(v / 100),
                              static_cast<long long>((v < 0 ? -v : v) % 100));
                c.Text(x[1], y, buf, "Arial", 10, k, false, col.Border);
            }
            c.Text(x[3], y, (Short_Text() << CRC_Errors(ru) << in.CRC_Errors_PS).View(), "Arial", 10, k, false,
                   col.Border);
        }
    }

    // --- caption and generator labels ----------------------------------------
    // The strings of r are written in place, so that their storage is
    // reused from one redraw to the next.
    void Fill_Result(Screen_Result& r) {
        using namespace display_text;
        const bool ru = s.Russian;
        // The caption is rebuilt with assign and +=, which reuse the string's storage from the
        // last redraw.
        std::string& cap = r.Caption;
        cap.assign(in.Program_Name);
        cap += ' ';
        if (s.Debug_Mode) {
            const int n = in.Version;
            // The version as three digits: 123 reads "1.23".
            cap += (Short_Text() << n / 100 << '.' << (n / 10) % 10 << n % 10).View();
        }
        const bool bg_exists = BG_Exists(bg);
        // The main file's name is shown first. Otherwise the main frame number is shown when a
        // background exists, or "..." with no frame yet.
        if (main.From_File) {
            cap += " - ";
            cap += st.Data_File_Name;
        } else if (bg.From_File || bg_exists) {
            if (main.Info.Frame_Count != 0)
                cap += (Short_Text() << " -  " << main.Info.Frame_No).View();
            else
                cap += " - ...";
        }
        if (bg.From_File) {
            cap += "  //  ";
            cap += st.BG_File_Name;
        } else if (bg_exists) {
            cap += (Short_Text() << "  //  " << ' ' << bg.Info.Frame_No).View();
        }

        r.Panel_Color = col.Border;
        r.Label_Mod_Visible = s.Mod();
        r.Label_Pulse_Visible = s.Pulse();
        // With the generator off, the labels are faded towards the border colour.
        r.Label_Font_Color = s.Gen_On ? col.Signal : Blend_Color(col.Signal, col.Border, 3);
        const double gen_freq = static_cast<double>(p.Gen_Freq);
        Short_Text f, mod, pulse;
        if (s.Sweep()) {
            // Gen_Freq and Sweep_Span are in tenths of a hertz, so the sweep's end is the start
            // plus the span, both times 0.1.
            f << Val(gen_freq * 0.1, Kind_Frequency, -5) << "   ...   "
              << Val((gen_freq + static_cast<double>(p.Sweep_Span)) * 0.1, Kind_Frequency, -5);
        } else if (s.Pulse()) {
            const double per = static_cast<double>(p.Pulse_Period), wid = static_cast<double>(p.Pulse_Width);
            // Width and period are in tens of nanoseconds. The duty cycle is width * 100 / period
            // with three decimals. The frequency is 1e8 / period and reads "..." when the period
            // or width is 0 or the two are equal.
            f << Val(wid * 10, Kind_Time, -3) << "  /  " << Val(per * 10, Kind_Time, -3);
            if (p.Pulse_Period != 0)
                pulse << Fixed_Text{wid * 100 / per, 3} << " %  ";
            else
                pulse << "...    ";
            pulse << F_Is(ru);
            if (p.Pulse_Period != 0 && p.Pulse_Width != 0 && p.Pulse_Period != p.Pulse_Width)
                pulse << Val(1e8 / per, Kind_Frequency, -5);
            else
                pulse << "...";
        } else if (s.Mod() || s.Gen_Range != Gen_10uS_Noise) {
            // Frequencies of 1e8 tenths (10 MHz) and above get 6 significant digits instead of 5.
            f << Val(gen_freq * 0.1, Kind_Frequency, gen_freq >= 1e8 ? -6 : -5);
            if (s.Mod()) {
                if (Mod_Is_FM(s))
                    mod << Dev(ru) << Val(Dev_Freq_Hz(s), Kind_Frequency, -3);
                else
                    mod << K(ru) << Fixed_Text{Mod_Depth_Percent(s), 1} << '%';
                mod << Fmod(ru) << Val(Mod_Freq_Hz(s), Kind_Frequency, -3);
            }
        } else {
            f << Noise(ru);
        }
        r.Label_F.assign(f.View());
        r.Label_Mod.assign(mod.View());
        r.Label_Pulse.assign(pulse.View());
        Short_Text v;
        // Amplitude in microvolts is (511 - Ampl) * 8000: Ampl 511 gives 0, and Ampl 11 gives
        // 4000000 uV, read as 4.000 V.
        v << Val((511.0 - s.Ampl) * 2 * 4000, Kind_Voltage, -4);
        r.Label_V.assign(v.View());
    }

    // Every member of r is written.
    void Run(Screen_Result& r) {
        // A zero time per division is replaced by 1, so the pixel and division ratios stay finite.
        time_div_ns = p.Time_Div_ns != 0 ? p.Time_Div_ns : 1;
        volts_div_uv = p.Volts_Div_uV;
        const Frame_Info& f = main.Info;
        // 2. Scroll position.
        X_Pos = std::max(s.X_Pos, 0);
        // A scroll position past the sample count goes back to 0; it is not clamped to the end.
        if (f.Smpl_Count < X_Pos) X_Pos = 0;
        r.X_Pos = X_Pos;
        r.X_Max = std::max(f.Smpl_Count, 0);
        // 3. Plot background.
        c.Fill_Rect(L(), T(), L() + W() + 1, T() + H() + 1, col.Background);
        // 4. FFT state and colours.
        fft_blocked = f.Peak_Det != 0 || f.Smpl_Count < 128;
        fft_shown = s.FFT_View && !fft_blocked;
        r.FFT_Shown = fft_shown;
        bg_shown = BG_Exists(bg) && s.BG_View;
        c_main = col.Signal;
        c_ext = col.Trig_Sig;
        // The background traces are drawn at half blend. While the spectrum is shown, all four
        // colours are blended once more, so the traces sit dimmed beneath it.
        c_bg = Blend_Color(col.Signal, col.Background, 2);
        c_bg_ext = Blend_Color(col.Trig_Sig, col.Background, 2);
        if (fft_shown) {
            c_main = Blend_Color(c_main, col.Background, 2);
            c_ext = Blend_Color(c_ext, col.Background, 2);
            c_bg = Blend_Color(c_bg, col.Background, 2);
            c_bg_ext = Blend_Color(c_bg_ext, col.Background, 2);
        }
        // 5. Grid and trigger position under the traces.
        if (!fft_shown) {
            // Without the spectrum, the grid lies under the traces; with it, the grid is drawn
            // after the dimmed traces and under the spectrum.
            if (s.Grid) Draw_Grid();
            if (s.TrigPosL) Draw_Trig_Pos_Line();
        }
        // 6.-8. Traces.
        Draw_Traces();
        // 9. Spectrum.
        if (fft_shown) {
            // The analysis must run before Draw_Spectrum and Draw_Texts, which read its output,
            // Valid, Top_dB and the peak values.
            fft.Analyse(s.FFT_Size, s.FFT_Win, s.FFT_Scale, f, main.Smpl_Buf_A.data());
            if (s.Grid) Draw_Grid();
            if (s.TrigPosL) Draw_Trig_Pos_Line();
            Draw_Spectrum();
        }
        // 10. Markers.
        Draw_Markers();
        // 11. FFT message.
        if (s.FFT_View && fft_blocked) Draw_FFT_Message();
        // 12.-13. Border and frame.
        Draw_Border_And_Frame();
        // 14. Activity indicator.
        Draw_Activity();
        // 15. Texts.
        Draw_Texts();
        // 16. Trigger-level arrow.
        Draw_Trig_Arrow(s.Trig_Level, col.Signal);
        // 17. Acquisition trigger marks.
        if (s.BG_View) {
            const Frame_Info& b = bg.Info;
            if (b.Trig_Mark == 2) Draw_Trig_Mark(b, st.BG_Swapped ? 23 : 7, c_bg_ext);
            if (b.Trig_Mark == 1) Draw_Trig_Mark(b, s.BG_Zero_Level, c_bg);
        }
        if (f.Trig_Mark == 2) Draw_Trig_Mark(f, !bg_shown ? 15 : (st.BG_Swapped ? 7 : 23), col.Trig_Sig);
        if (f.Trig_Mark == 1) Draw_Trig_Mark(f, s.Zero_Level, col.Signal);
        // 18. Zero-level arrows.
        if (bg_shown) Draw_Zero_Arrow(s.BG_Zero_Level, c_bg);
        // The main zero arrow is drawn last of the arrows, so it covers the background's arrow at
        // the same level.
        Draw_Zero_Arrow(s.Zero_Level, col.Signal);
        // 19. The caller copies the bitmap; 20. caption and labels.
        Fill_Result(r);
    }
};

}  // namespace

void Screen_Renderer::Draw_Screen(Canvas& c, const Frame_Data& main, const Frame_Data& bg, const Scope_Settings& s,
                                  const Device_Params& p, const Screen_Inputs& in, Screen_Result& out) {
    // A new painter is built on every call, while Display_State, the trace drawer, the FFT
    // analyser and the persistence raster belong to the renderer and carry over from one redraw to
    // the next.
    Screen_Painter painter{c, main, bg, s, p, in, State, trace_, fft_, persist_, State.Geo, s.Colors};
    painter.Run(out);
}

Screen_Result Screen_Renderer::Draw_Screen(Canvas& c, const Frame_Data& main, const Frame_Data& bg,
                                           const Scope_Settings& s, const Device_Params& p, const Screen_Inputs& in) {
    Screen_Result r;
    // This overload fills a new result, so its strings get fresh storage instead of reusing the
    // caller's.
    Draw_Screen(c, main, bg, s, p, in, r);
    return r;
}

}  // namespace tovan
