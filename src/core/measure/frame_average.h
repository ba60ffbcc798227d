#pragma once
// Averaging of the live trace: the running mean of the last N frames of
// one configuration, sample by sample, handed to the screen in place of
// the newest frame. Off by default (N = 0: frames pass as they are).
//
// What is averaged and what is not:
// - sample array 1 of frames in normal sampling, entry by entry over the
//   frames of the window that have that entry (an entry the newest frame
//   leaves empty stays empty; values outside 0..255 count as empty);
//   array 2 equals array 1 in normal sampling and is set to the mean too;
//   the external-trigger arrays are the newest frame's (a bit per sample);
// - the frame record is the newest frame's, except its Vp-p and sum
//   fields, which are those of the mean (codes), so the screen's Vp-p and
//   Vdc read the trace that is drawn;
// - scroll (ring) frames, peak-detect frames (pairs of extremes, not
//   samples), frames from a file and frames without samples pass as they
//   are and empty the window: a mean over them means nothing;
// - a changed configuration (Config_Changed), a frame number that goes
//   back (a swapped or loaded frame) or a new N empties the window first.
// The mean is rounded to whole codes (half away from zero), so a trace
// keeps the 8-bit steps of the instrument; the noise falls as 1/sqrt(N)
// down to the rounding's own (about 0.3 code).
//
// Memory: N x record points x 2 bytes for the window (4 MB at N = 256 and
// 8000 points) and three arrays the size of a frame's record; allocated
// when averaging is first used at that size. One thread at a time (the
// window's redraw, under the data lock).
#include <cstdint>
#include <memory>
#include <vector>

#include "model/frame.h"

namespace tovan {

class Frame_Averager {
public:
    static constexpr int Min_Frames = 2, Max_Frames = 256;

    // 0 (or less): off. Otherwise clamped to 2..256. A new value empties
    // the window.
    void Set_Frames(int n);
    int Frames() const { return frames_; }

    // Takes the newest frame and gives the frame to draw: the mean of the
    // window with it, or d itself (off, or a frame that is not averaged).
    // A redraw of the frame taken last (same number, same configuration)
    // is not counted again. The result stays valid until the next call.
    const Frame_Data& Add_Frame(const Frame_Data& d);

    // Empties the window.
    void Reset();

    // Frames in the window now (0 when the last frame was not averaged).
    int Count() const { return filled_; }

private:
    static constexpr uint16_t Empty = 0xFFFF;

    int frames_ = 0;
    int points_ = 0;  // entries per frame of the window's configuration
    int filled_ = 0;  // frames in the window
    int head_ = 0;    // slot the next frame goes to
    bool have_last_ = false;
    Frame_Info last_{};
    std::vector<uint16_t> ring_;  // frames_ slots of points_ entries
    std::vector<int32_t> sum_;
    std::vector<uint16_t> n_;
    std::unique_ptr<Frame_Data> out_;  // made at the first mean
};

}  // namespace tovan
