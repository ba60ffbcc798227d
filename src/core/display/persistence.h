#pragma once
// Persistence of the main trace: the traces of the frames before the
// newest one stay on the plot, fading with their age, for the last N
// frames or until cleared. Off by default.
//
// The traces are kept as pixels, not as frames: a byte per plot pixel
// holds the number (mod 254) of the newest frame whose trace passed
// through it, so its age is known without touching the pixel each frame;
// a pass every N frames (at least 8, at most 64) empties the bytes older
// than N, or when infinite, every 64 frames, marks those older than 128
// frames as "old" (shown in the older fade). The main trace is drawn through Stamp_Canvas, which
// passes every call on and writes the line's pixels into the raster (the
// same lines, by the same rule as the canvas draws them).
// Draw puts the kept traces on the canvas as vertical runs of one fade,
// column by column: ages 2 .. N (all from 2 when infinite) in two fades
// of the trace colour towards the background: the younger half at half
// intensity (Blend_Color at k = 2), the older half at a quarter (k = 4).
// (More fades cut the columns into more runs: four cost about a third
// more per screen.) The cost of a screen follows the plot's size and the
// runs drawn, whatever N is.
//
// What was kept no longer fits a screen drawn otherwise, so the raster is
// cleared when the plot's geometry, the time or volts per division, the
// vertical position, the scroll position, the trace mode or the FFT's
// dimming change, on a changed configuration of the frame record
// (Config_Changed) and when the frame number goes back; Clear does it on
// request. Memory: a byte per plot pixel (about 1.8 MB at 1920 x 1080).
// GUI thread only (it lives in the screen renderer).
#include <cstdint>
#include <vector>

#include "display/canvas.h"
#include "display/geometry.h"
#include "model/frame.h"

namespace tovan {

class Trace_Persistence {
public:
    static constexpr int Infinite = -1;
    static constexpr int Min_Frames = 2, Max_Frames = 128;

    // 0: off (nothing kept, nothing drawn); Infinite; otherwise the number
    // of traces on the plot, the newest included, clamped to 2..128. A
    // change clears what was kept.
    void Set_Depth(int n);
    int Depth() const { return depth_; }
    bool On() const { return depth_ != 0; }

    // Forgets every kept trace.
    void Clear();

    // What the screen about to be drawn shows the frame with; a change of
    // any of these clears the raster.
    struct View {
        int left = 0, top = 0, w = 0, h = 0;
        uint64_t time_div_ns = 0;
        double volts_div_uv = 0;
        int zero_level = 0;
        int x_pos = 0;
        int trace_mode = 0;
        bool dimmed = false;
        bool operator==(const View&) const = default;
    };
    // Before the main trace of a screen: clears on a change of view or
    // configuration, ages the kept traces when f is a new frame.
    void Begin(const View& v, const Frame_Info& f);

    // The kept traces older than the frame on screen, in color's fades.
    void Draw(Canvas& c, uint32_t color, uint32_t background) const;

    // Kept pixels that Draw would show (for tests and the benchmark).
    int64_t Shown_Pixels() const;
    // Runs (one-pixel-wide rectangles) the last Draw drew.
    int64_t Drawn_Runs() const { return runs_; }

    // Passes every call to the canvas below; lines are also written into
    // the raster as the pixels of the frame on screen.
    class Stamp_Canvas final : public Canvas {
    public:
        Stamp_Canvas(Canvas& below, Trace_Persistence& p) : below_(below), p_(p) {}
        int Width() const override { return below_.Width(); }
        int Height() const override { return below_.Height(); }
        void Line(int x0, int y0, int x1, int y1, uint32_t pen) override {
            below_.Line(x0, y0, x1, y1, pen);
            p_.Stamp_Line(x0, y0, x1, y1);
        }
        void Fill_Rect(int l, int t, int r, int b, uint32_t brush) override { below_.Fill_Rect(l, t, r, b, brush); }
        void Polygon(const Canvas_Point* pts, int n, uint32_t pen, uint32_t brush) override {
            below_.Polygon(pts, n, pen, brush);
        }
        void Ellipse(int l, int t, int r, int b, uint32_t pen, uint32_t brush) override {
            below_.Ellipse(l, t, r, b, pen, brush);
        }
        void Text(int x, int y, std::string_view text, const char* font, int height, uint32_t color, bool opaque,
                  uint32_t bg) override {
            below_.Text(x, y, text, font, height, color, opaque, bg);
        }

    private:
        Canvas& below_;
        Trace_Persistence& p_;
    };

private:
    void Stamp_Line(int x0, int y0, int x1, int y1);
    // Column col may hold kept pixels in rows first .. last.
    void Widen(size_t col, int first, int last) {
        if (first < top_[col]) top_[col] = first;
        if (last >= bottom_[col]) bottom_[col] = last + 1;
    }
    void Next_Frame();
    void Set_Now();

    int depth_ = 0;
    mutable int64_t runs_ = 0;
    View view_{};
    bool have_view_ = false;
    bool have_last_ = false;
    Frame_Info last_{};
    size_t rows_ = 0;  // h + 1: the plot's rows, edges included
    // Column-major: a column's rows one after the other.
    std::vector<uint8_t> age_;
    // Per column the rows that may hold a kept pixel: top_ .. bottom_ - 1.
    std::vector<int> top_, bottom_;
    // Ages a byte tells apart before it is made "old", and the frames
    // between two passes that do so.
    static constexpr int Age_Limit = 128, Rebase_Period = 64;
    // Fade (1, 2; 0 not shown) of each age (1: the frame on screen).
    uint8_t fade_[256] = {};
    // The bytes: 0 nothing, 1 older than Age_Limit, 2..255 the frame of
    // that number (mod 254) since the clear; now_ the frame on screen's.
    uint32_t seq_ = 0;
    int since_rebase_ = 0;
    uint8_t now_ = 2;
    uint8_t by_byte_[256] = {};  // fade of each byte at this frame
};

}  // namespace tovan
