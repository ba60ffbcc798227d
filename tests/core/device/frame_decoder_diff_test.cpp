// The decoder against the one it replaced, kept here as the reference: it
// widened every code to 32 bits before anything else, took the statistics
// and the sub-sample trigger position from those, and copied the samples
// and trigger levels one by one. The decoder works on the code bytes,
// sixteen at a time, and must give the very same frame record, sample
// arrays and TDC value for every frame: random codes (0 and 254/255
// included) in both layouts, peak-detect pairs, roll frames at every ring
// state with and without the tape view, triggers internal and external,
// trigger indices near and past the ends, record lengths from 4 to 8000,
// and frames of the same decoder one after the other (whose emptied tails
// it keeps track of).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "common/numeric.h"
#include "common/sinc_interp.h"
#include "device/frame_decoder.h"

namespace tovan {
namespace {

// Clamps a 64-bit value into the int32_t range, so a Gen_Freq of 1 << 40 (set in some rounds
// below) comes out as the largest int32_t.
int32_t Ref_Sat(int64_t v) {
    return static_cast<int32_t>(Clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Reads four status bytes from `at` upwards as one little-endian word, lowest byte first.
uint32_t Ref_Le32(const Status_Block& s, int at) {
    return uint32_t{s[at]} | uint32_t{s[at + 1]} << 8 | uint32_t{s[at + 2]} << 16 | uint32_t{s[at + 3]} << 24;
}

// Returns the sub-sample trigger phase 0..10. External triggers take it from the TDC counts and
// also write tdc_fine. Internal triggers scan phases 0..9 of the sinc interpolation at Pre_Count
// and return the first one past the threshold, or 10 if none crosses.
int32_t Ref_Fine_Trigger(const Device_Params& p, const Status_Block& s, uint8_t f, const int32_t* v, int32_t n,
                         int32_t frame_count, int32_t* tdc_fine) {
    if (f & F_External) {
        int32_t c = (f & F_Falling) ? s[Stat_TDC_Fall] : s[Stat_TDC_Rise];
        // A count outside 12..27 becomes 20, which also keeps the divisor non-zero. Example with c
        // = 20: a fine value of 31 gives 13 - 310 / 20 = -2, raised to 0; a fine value of 0 gives
        // 13.
        if (c < 12 || c > 27) c = 20;
        *tdc_fine = s[Stat_TDC_Fine] & 0x1F;
        return std::max<int32_t>(0, 13 - (*tdc_fine * 10) / c);
    }
    // Interpolation may read no further than the shorter of the frame's span and the record.
    const int32_t limit = std::min(frame_count, n);
    const bool falling = (f & F_Falling) != 0;
    for (int32_t phase = 0; phase <= 9; ++phase) {
        const int32_t x = Sinc_Interp(v, p.Pre_Count, phase, limit);
        // A phase the interpolation cannot give (No_Sample) is skipped rather than compared.
        if (x == No_Sample) continue;
        // A falling trigger needs a value below Thr_Low, a rising one a value above Thr_High.
        if (falling ? x < p.Thr_Low : x > p.Thr_High) return phase;
    }
    return 10;
}

// The former decoder's steps for one frame into fr; false: not taken.
bool Reference_Decode(const Device_Params& p, const uint8_t* data, const Status_Block& s, int32_t frame_no,
                      Frame_Data& fr, int32_t* tdc_out) {
    const int32_t n = p.Record_Points;
    const uint8_t f = s[Stat_Flags];
    const bool trig_bits = (f & F_Trig_Bits) != 0;
    // A length of 0 means the frame is not taken; then neither fr nor *tdc_out is touched.
    if (Frame_Data_Length(n, trig_bits) == 0) return false;
    // The position word is two status bytes, low byte first: the low bits are the ring position,
    // and two flag bits say whether the roll has started and whether it has wrapped.
    const int32_t w = s[Stat_Pos_Word] | s[Stat_Pos_Word + 1] << 8;
    const int32_t pos = w & Pos_Mask;
    // A position outside the record makes the frame not taken.
    if (pos >= n) return false;
    const bool b14 = (w & Pos_Started) != 0, b15 = (w & Pos_Wrapped) != 0;
    // With F_One_Value clear each point is a pair of codes: A at the even index, B at the odd one.
    const bool peak = (f & F_One_Value) == 0;
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::vector<uint8_t> lv(static_cast<size_t>(n));
    // Plain layout: one byte per code. With trigger bits: groups of five bytes, four codes and
    // then a byte whose bits 3..0 hold their four levels, the first code's at bit 3. The high
    // nibble is never read.
    if (!trig_bits) {
        for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = data[i];
    } else {
        for (int32_t g = 0; g < n / 4; ++g) {
            const uint8_t* in = data + 5 * g;
            for (int q = 0; q < 4; ++q) {
                v[static_cast<size_t>(4 * g + q)] = in[q];
                lv[static_cast<size_t>(4 * g + q)] = (in[4] >> (3 - q)) & 1;
            }
        }
    }
    // Roll states: not started, the whole record with the ring at its end. Started but not
    // wrapped, only the first pos codes count. Wrapped with Lenta, the whole record is rotated.
    // Wrapped without Lenta, it is shown as it lies, with the ring at pos.
    int32_t count = n, ring_pos = 0, ring_p = pos;
    bool rotate = false;
    const bool roll = (f & F_Roll) != 0;
    if (roll) {
        if (!b14) {
            ring_pos = n;
        } else if (!b15) {
            count = pos;
            ring_pos = pos;
        } else if (p.Lenta) {
            ring_pos = n;
            rotate = true;
        } else {
            ring_pos = pos;
        }
        // In peak-detect mode positions count pairs, so both are halved.
        if (peak) {
            ring_pos /= 2;
            ring_p /= 2;
        }
    }
    // Sum, minimum and maximum cover only the codes counted, which in a roll that has not wrapped
    // is just the filled part.
    int64_t sum = 0;
    int32_t lo = 255, hi = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += v[static_cast<size_t>(i)];
        lo = std::min(lo, v[static_cast<size_t>(i)]);
        hi = std::max(hi, v[static_cast<size_t>(i)]);
    }
    // Vpp is -1 when nothing was counted or any code is 0 or 254/255. Example: lo 3 and hi 200
    // give 197.
    const int32_t vpp = (count != 0 && lo > 0 && hi < 254) ? hi - lo : -1;
    const int32_t points = peak ? count / 2 : count;
    const bool triggered = p.Trig_Mode_Byte != 0 && (f & F_No_Trigger) == 0;
    // In peak-detect mode each half is halved on its own: Pre 101 and Post 99 give 50 + 49 = 99.
    const int32_t frame_count = peak ? p.Pre_Count / 2 + p.Post_Count / 2 : int32_t{p.Pre_Count} + p.Post_Count;
    // The default fraction is 5, or 0 in peak-detect mode. A fine position is sought only at
    // divider 1 on a triggered frame, and then over all n codes, not just the counted ones.
    int32_t trig_frac = peak ? 0 : 5;
    int32_t tdc_fine = -1;
    if (p.Smpl_Divider == 1 && triggered) trig_frac = Ref_Fine_Trigger(p, s, f, v.data(), n, frame_count, &tdc_fine);

    Frame_Info fi;
    fi.Smpl_Period = Ref_Sat(p.Smpl_Divider);
    fi.Frame_uV_Div = p.Volts_Div_uV;
    fi.Frame_Zero = p.Zero_Level;
    fi.Frame_Count = frame_count;
    fi.Trig_Index = peak ? p.Pre_Count / 2 : p.Pre_Count;
    fi.Smpl_Count = points;
    fi.Ring_Pos = ring_pos;
    fi.Ring_Flag = roll ? 1 : 0;
    fi.Peak_Det = peak ? 1 : 0;
    fi.Ext_Trace = trig_bits ? 1 : 0;
    fi.Trig_Frac = trig_frac;
    fi.Ext_Trig_Frac = peak ? 0 : 5;
    fi.Frame_Sweep_Span = Ref_Sat(p.Sweep_Span);
    fi.Frame_Gen_Freq = Ref_Sat(p.Gen_Freq);
    fi.Frame_FM_Input = s[Stat_FM_Input] & 3;
    fi.FM_Count = static_cast<int32_t>(Ref_Le32(s, Stat_FM_Count));
    fi.FM_Gate = static_cast<int32_t>(Ref_Le32(s, Stat_FM_Gate));
    fi.Frame_PPM = p.Frame_PPM;
    fi.Vpp_Code = vpp;
    fi.Sum_Code = static_cast<int32_t>(sum);
    fi.Sum_N = count;
    // Trig_Code is clamped to 0..255; the test draws it from -5..300.
    fi.Frame_Trig_Code = Clamp<int32_t>(p.Trig_Code, 0, 255);
    // 0 means untriggered, 1 internal, 2 external.
    fi.Trig_Mark = triggered ? ((f & F_External) ? 2 : 1) : 0;
    fi.Frame_No = frame_no;

    // Copies points from..to-1 to dst onwards. In peak-detect mode point i puts code 2i in A and
    // 2i+1 in B; otherwise both get the same code. A level bit of 0 becomes 4 and 1 becomes 28;
    // without trigger bits both level buffers get No_Sample.
    const auto copy = [&](int32_t from, int32_t to, int32_t dst) {
        for (int32_t i = 0; i < to - from; ++i) {
            const size_t d = static_cast<size_t>(dst + i);
            const int32_t j = peak ? 2 * (from + i) : from + i;
            fr.Smpl_Buf_A[d] = v[static_cast<size_t>(j)];
            fr.Smpl_Buf_B[d] = v[static_cast<size_t>(peak ? j + 1 : j)];
            if (!trig_bits) {
                fr.Trig_Buf_A[d] = fr.Trig_Buf_B[d] = No_Sample;
            } else {
                fr.Trig_Buf_A[d] = 4 + 24 * lv[static_cast<size_t>(j)];
                fr.Trig_Buf_B[d] = 4 + 24 * lv[static_cast<size_t>(peak ? j + 1 : j)];
            }
        }
    };
    // Rotation puts the points from ring_p onwards first and the older ones after them. Example
    // with 100 points and ring_p 30: points 30..99 land at 0..69 and points 0..29 at 70..99.
    if (!rotate) {
        copy(0, points, 0);
    } else {
        copy(0, ring_p, ring_pos - ring_p);
        copy(ring_p, points, 0);
    }
    // Every slot after the frame's points is reset to No_Sample, so a short frame after a long one
    // keeps none of the long one's codes.
    for (int32_t i = points; i < Smpl_Buf_Size; ++i) {
        const size_t d = static_cast<size_t>(i);
        fr.Smpl_Buf_A[d] = fr.Smpl_Buf_B[d] = fr.Trig_Buf_A[d] = fr.Trig_Buf_B[d] = No_Sample;
    }
    fr.Info = fi;
    fr.From_File = false;
    // The TDC value changes only when the external path ran; otherwise it keeps the last frame's,
    // as the decoder's Status.TDC_Fine must.
    if (tdc_fine >= 0) *tdc_out = tdc_fine;
    return true;
}

TEST(Decoder_Against_Reference, SameFrameForEveryLayoutAndRingState) {
    // A fixed seed makes a failing round come back on every run.
    std::mt19937 rng(20);
    const auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Every listed length is a multiple of 4, from 4 to 8000.
    const int lengths[] = {4, 8, 12, 16, 20, 28, 32, 36, 60, 64, 100, 996, 1000, 2500, 7996, 8000};
    auto st = std::make_unique<Acq_State>();
    auto ref = std::make_unique<Frame_Data>();
    // Both sides start from the same TDC value and carry it over rounds that do not set it.
    int32_t ref_tdc = st->Status.TDC_Fine;
    std::vector<uint8_t> data(Max_Data_Bytes + 64);
    for (int round = 0; round < 3000; ++round) {
        Device_Params p;
        p.Record_Points = lengths[rnd(0, static_cast<int>(std::size(lengths)) - 1)];
        // About one round in 41 takes a random length, mostly one the decoder does not take.
        if (rnd(0, 40) == 0) p.Record_Points = rnd(0, 9000);  // not taken
        const int32_t n = p.Record_Points;
        // Pre_Count and Post_Count usually fit the record; one round in four draws either up to
        // 9000, past its end.
        p.Pre_Count = static_cast<uint16_t>(rnd(0, 3) == 0 ? rnd(0, 9000) : rnd(0, std::max(n - 1, 0)));
        p.Post_Count = static_cast<uint16_t>(rnd(0, 3) == 0 ? rnd(0, 9000) : std::max(n - p.Pre_Count, 0));
        // A divider of 400 in a third of the rounds skips the fine trigger search.
        p.Smpl_Divider = rnd(0, 2) == 0 ? 400 : 1;
        p.Trig_Mode_Byte = static_cast<uint8_t>(rnd(0, 3));
        p.Thr_Low = static_cast<uint8_t>(rnd(0, 255));
        p.Thr_High = static_cast<uint8_t>(rnd(0, 255));
        p.Lenta = rnd(0, 1) == 1;
        p.Trig_Code = rnd(-5, 300);
        p.Zero_Level = rnd(0, 255);
        p.Gen_Freq = rnd(0, 1) ? int64_t{1} << 40 : rnd(0, 1000000);
        Status_Block s{};
        // The whole status block is random; the flags and the position word are then set on their
        // own.
        for (uint8_t& b : s) b = static_cast<uint8_t>(rnd(0, 255));
        uint8_t flags = static_cast<uint8_t>(rnd(0, 255));
        s[Stat_Flags] = flags;
        const bool trig_bits = (flags & F_Trig_Bits) != 0;
        // One position in ten is any 14-bit value up to 16383, often past the record.
        const int32_t pos = rnd(0, 9) == 0 ? rnd(0, 16383) : rnd(0, std::max(n - 1, 0));
        const uint16_t word = static_cast<uint16_t>(pos | (rnd(0, 1) ? Pos_Started : 0) | (rnd(0, 1) ? Pos_Wrapped : 0));
        s[Stat_Pos_Word] = static_cast<uint8_t>(word);
        s[Stat_Pos_Word + 1] = static_cast<uint8_t>(word >> 8);
        const int32_t len = std::max(Frame_Data_Length(n, trig_bits), 0);
        const int kind = rnd(0, 3);  // all random, a sine with noise, nearly flat, codes near the ends
        for (int32_t i = 0; i < len; ++i) {
            int v = rnd(0, 255);
            if (kind == 1) v = std::clamp(static_cast<int>(127 + 100 * std::sin(i * 0.05)) + rnd(-3, 3), 0, 255);
            // Codes around Thr_High make the threshold crossing fall on different phases.
            if (kind == 2) v = p.Thr_High + rnd(-1, 1);
            if (kind == 3) v = rnd(0, 1) ? rnd(0, 2) : rnd(252, 255);
            data[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
        // Setting the high nibbles checks that the decoder, like the reference, ignores them.
        if (trig_bits && rnd(0, 1))  // levels in the bytes' high nibbles too
            for (int32_t g = 0; g < len / 5; ++g) data[static_cast<size_t>(5 * g + 4)] |= 0xF0;
        const int32_t frame_no = round * 3;
        // The frame counter is set to the same number the reference is given.
        st->Frames_Total.store(static_cast<uint32_t>(frame_no));
        // Kept so that, for a frame not taken, the record must stay byte for byte as it was.
        const Frame_Info before = st->Frame->Info;
        const bool taken = Reference_Decode(p, data.data(), s, frame_no, *ref, &ref_tdc);
        // The same state is decoded into round after round, so tails and TDC values left by
        // earlier frames take part in the comparison.
        Decode_Frame(*st, p, data.data(), s);
        const Frame_Data& got = *st->Frame;
        if (!taken) {
            ASSERT_EQ(std::memcmp(got.Info.data(), before.data(), sizeof(Frame_Info)), 0) << "round " << round;
            continue;
        }
        ASSERT_EQ(std::memcmp(got.Info.data(), ref->Info.data(), sizeof(Frame_Info)), 0) << "round " << round;
        ASSERT_EQ(got.Smpl_Buf_A, ref->Smpl_Buf_A) << "round " << round;
        ASSERT_EQ(got.Smpl_Buf_B, ref->Smpl_Buf_B) << "round " << round;
        ASSERT_EQ(got.Trig_Buf_A, ref->Trig_Buf_A) << "round " << round;
        ASSERT_EQ(got.Trig_Buf_B, ref->Trig_Buf_B) << "round " << round;
        ASSERT_EQ(st->Status.TDC_Fine, ref_tdc) << "round " << round;
    }
}

}  // namespace
}  // namespace tovan
