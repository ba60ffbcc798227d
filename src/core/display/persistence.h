#pragma once
// Persistence of the main trace: the traces of the frames before the
// newest one stay on the plot, fading with their age, for the last N
// frames or until cleared. Off by default.
//
// The traces are kept as pixels, not as frames: a byte per plot pixel
// holds the age of the newest trace that passed through it (0 none, 1
// the frame on screen, 2 the one before, ...; it stops at 255). The main
// trace is drawn through Stamp_Canvas, which passes every call on and
// writes the line's pixels into the raster (the same lines, by the same
// rule as the canvas draws them); a new frame ages every pixel by one.
// Draw puts the kept traces on the canvas as vertical runs of one fade,
// column by column: ages 2 .. N (all from 2 when infinite) in four fades
// of the trace colour towards the background (Blend_Color at k = 2, 3, 4
// and 6, the youngest quarter at half intensity). The cost of a screen
// thus follows the plot's size and the runs drawn, whatever N is.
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
    void Stamp(int x, int y) {
        const int cx = x - view_.left, cy = y - view_.top;
        if (static_cast<unsigned>(cx) > static_cast<unsigned>(view_.w) ||
            static_cast<unsigned>(cy) > static_cast<unsigned>(view_.h))
            return;
        const size_t col = static_cast<size_t>(cx);
        age_[col * rows_ + static_cast<size_t>(cy)] = 1;
        if (cy < top_[col]) top_[col] = cy;
        if (cy >= bottom_[col]) bottom_[col] = cy + 1;
    }
    void Age();
    int Fade_Of(uint8_t age) const { return fade_[age]; }

    int depth_ = 0;
    View view_{};
    bool have_view_ = false;
    bool have_last_ = false;
    Frame_Info last_{};
    size_t rows_ = 0;  // h + 1: the plot's rows, edges included
    // Column-major: a column's rows one after the other.
    std::vector<uint8_t> age_;
    // Per column the rows that may hold a kept pixel: top_ .. bottom_ - 1.
    std::vector<int> top_, bottom_;
    // Fade (1..4, 0 not shown) of each age.
    uint8_t fade_[256] = {};
};

}  // namespace tovan
