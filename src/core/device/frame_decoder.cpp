#include "device/frame_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/numeric.h"
#include "common/sinc_interp.h"

namespace tovan {

namespace {

constexpr int32_t Level_Low = 4;
constexpr int32_t Level_High = 28;

int32_t Sat_From_I64(int64_t v) {
    return static_cast<int32_t>(Clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

uint32_t Le32(const Status_Block& s, int at) {
    return uint32_t{s[at]} | uint32_t{s[at + 1]} << 8 | uint32_t{s[at + 2]} << 16 |
           uint32_t{s[at + 3]} << 24;
}

// XOR of a run of bytes, sixteen or eight at a time.
uint8_t Xor_Bytes(const uint8_t* b, size_t n) {
    uint64_t acc = 0;
    size_t i = 0;
#if defined(__SSE2__)
    __m128i wide = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) wide = _mm_xor_si128(wide, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    alignas(16) uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), wide);
    acc = halves[0] ^ halves[1];
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, b + i, 8);
        acc ^= w;
    }
    for (; i < n; ++i) acc ^= b[i];
    acc ^= acc >> 32;
    acc ^= acc >> 16;
    acc ^= acc >> 8;
    return static_cast<uint8_t>(acc);
}

// The loops below run in blocks of Block entries with a fixed trip count,
// which the compiler turns into vector code, and finish one by one. Those
// that widen codes and levels to the sample arrays take sixteen at a time
// in SSE2 registers where the processor has them (every x86-64 one), with
// the same one-by-one loop after them and on other processors.
constexpr int32_t Block = 8;

void Fill(int32_t* out, int32_t count, int32_t value) {
    int32_t i = 0;
    for (; i + Block <= count; i += Block)
        for (int32_t q = 0; q < Block; ++q) out[i + q] = value;
    for (; i < count; ++i) out[i] = value;
}

constexpr int32_t Level_Of(uint8_t bit) { return Level_Low + (Level_High - Level_Low) * bit; }

#if defined(__SSE2__)
// Sixteen byte lanes as four vectors of four 32-bit lanes, in order.
inline void Widen_16(__m128i x, __m128i out[4]) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(x, z), hi = _mm_unpackhi_epi8(x, z);
    out[0] = _mm_unpacklo_epi16(lo, z);
    out[1] = _mm_unpackhi_epi16(lo, z);
    out[2] = _mm_unpacklo_epi16(hi, z);
    out[3] = _mm_unpackhi_epi16(hi, z);
}

inline void Store_16(int32_t* a, int32_t* b, __m128i x) {
    __m128i w[4];
    Widen_16(x, w);
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + 4 * k), w[k]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 4 * k), w[k]);
    }
}

inline __m128i Load_16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Level_Of of sixteen bits (0 or 1) in byte lanes.
inline __m128i Levels_16(__m128i bits) {
    const __m128i step = _mm_and_si128(_mm_sub_epi8(_mm_setzero_si128(), bits),
                                       _mm_set1_epi8(static_cast<char>(Level_High - Level_Low)));
    return _mm_add_epi8(_mm_set1_epi8(static_cast<char>(Level_Low)), step);
}

// The even and the odd bytes of 32, each sixteen in order.
inline void Split_Pairs_32(const uint8_t* in, __m128i* even, __m128i* odd) {
    const __m128i x0 = Load_16(in), x1 = Load_16(in + 16);
    const __m128i low = _mm_set1_epi16(0x00FF);
    *even = _mm_packus_epi16(_mm_and_si128(x0, low), _mm_and_si128(x1, low));
    *odd = _mm_packus_epi16(_mm_srli_epi16(x0, 8), _mm_srli_epi16(x1, 8));
}
#endif

// a[i] = b[i] = in[i].
void Widen_Twice(const uint8_t* in, int32_t* a, int32_t* b, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) Store_16(a + i, b + i, Load_16(in + i));
#endif
    for (; i < count; ++i) a[i] = b[i] = in[i];
}

// a[i] = in[2 i], b[i] = in[2 i + 1]: the pairs of a peak-detect record.
void Widen_Pairs(const uint8_t* in, int32_t* a, int32_t* b, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        __m128i even, odd;
        Split_Pairs_32(in + 2 * i, &even, &odd);
        __m128i w[4];
        Widen_16(even, w);
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i + 4 * k), w[k]);
        Widen_16(odd, w);
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i + 4 * k), w[k]);
    }
#endif
    for (; i < count; ++i) {
        a[i] = in[2 * i];
        b[i] = in[2 * i + 1];
    }
}

// a[i] = b[i] = level of lv[i] (0 or 1).
void Levels_Twice(const uint8_t* lv, int32_t* a, int32_t* b, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) Store_16(a + i, b + i, Levels_16(Load_16(lv + i)));
#endif
    for (; i < count; ++i) a[i] = b[i] = Level_Of(lv[i]);
}

// a[i] = level of lv[2 i], b[i] = level of lv[2 i + 1].
void Level_Pairs(const uint8_t* lv, int32_t* a, int32_t* b, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        __m128i even, odd;
        Split_Pairs_32(lv + 2 * i, &even, &odd);
        __m128i w[4];
        Widen_16(Levels_16(even), w);
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i + 4 * k), w[k]);
        Widen_16(Levels_16(odd), w);
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i + 4 * k), w[k]);
    }
#endif
    for (; i < count; ++i) {
        a[i] = Level_Of(lv[2 * i]);
        b[i] = Level_Of(lv[2 * i + 1]);
    }
}

// The trigger levels of a group's four codes as bytes, by the group's bit
// byte: code q has bit 3 - q.
constexpr std::array<std::array<uint8_t, 4>, 16> Make_Group_Levels() {
    std::array<std::array<uint8_t, 4>, 16> t{};
    for (int b = 0; b < 16; ++b)
        for (int q = 0; q < 4; ++q) t[static_cast<size_t>(b)][static_cast<size_t>(q)] = static_cast<uint8_t>((b >> (3 - q)) & 1);
    return t;
}
constexpr std::array<std::array<uint8_t, 4>, 16> Group_Levels = Make_Group_Levels();

// A record with trigger bits, groups of four codes and a level byte, as
// codes and levels one per sample.
void Split_Groups(const uint8_t* in, int32_t groups, uint8_t* codes, uint8_t* levels) {
    for (int32_t g = 0; g < groups; ++g, in += 5) {
        std::memcpy(codes + 4 * g, in, 4);
        std::memcpy(levels + 4 * g, Group_Levels[in[4] & 0x0F].data(), 4);
    }
}

struct Code_Stats {
    int64_t sum = 0;
    int32_t lo = 255, hi = 0;
};

// Sum, smallest and largest of count codes.
Code_Stats Stats(const uint8_t* v, int32_t count) {
    Code_Stats r;
    int32_t i = 0;
#if defined(__SSE2__)
    // Sixteen codes at a time: byte minimum and maximum, and the sums of
    // absolute differences from zero for the sum.
    __m128i lo = _mm_set1_epi8(static_cast<char>(0xFF)), hi = _mm_setzero_si128(), sum = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
        lo = _mm_min_epu8(lo, x);
        hi = _mm_max_epu8(hi, x);
        sum = _mm_add_epi64(sum, _mm_sad_epu8(x, zero));
    }
    alignas(16) uint8_t l[16], h[16];
    alignas(16) uint64_t s[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
    for (int q = 0; q < 16; ++q) {
        r.lo = std::min<int32_t>(r.lo, l[q]);
        r.hi = std::max<int32_t>(r.hi, h[q]);
    }
    r.sum = static_cast<int64_t>(s[0] + s[1]);
#else
    uint32_t sum[Block] = {};
    uint8_t lo[Block], hi[Block];
    for (int32_t q = 0; q < Block; ++q) {
        lo[q] = 255;
        hi[q] = 0;
    }
    // Lane sums of 8000 / Block codes of at most 255 fit 32 bits.
    for (; i + Block <= count; i += Block) {
        for (int32_t q = 0; q < Block; ++q) {
            const uint8_t x = v[i + q];
            sum[q] += x;
            lo[q] = x < lo[q] ? x : lo[q];
            hi[q] = x > hi[q] ? x : hi[q];
        }
    }
    for (int32_t q = 0; q < Block; ++q) {
        r.sum += sum[q];
        r.lo = std::min<int32_t>(r.lo, lo[q]);
        r.hi = std::max<int32_t>(r.hi, hi[q]);
    }
#endif
    for (; i < count; ++i) {
        r.sum += v[i];
        r.lo = std::min<int32_t>(r.lo, v[i]);
        r.hi = std::max<int32_t>(r.hi, v[i]);
    }
    return r;
}

void Start_Frame(Frame_Parser& ps) {
    ps.xor_sum = 0;
    ps.data_count = 0;
    ps.status_count = 0;
    ps.phase = Frame_Parser::Phase::Type;
}

// Fine trigger position in tenths of a sample (step 10 of the decoder).
int32_t Fine_Trigger(const Device_Params& p, const Status_Block& s, uint8_t f,
                     const uint8_t* codes, int32_t n, int32_t frame_count, int32_t* tdc_fine) {
    if (f & F_External) {
        int32_t c = (f & F_Falling) ? s[Stat_TDC_Fall] : s[Stat_TDC_Rise];
        if (c < 12 || c > 27) c = 20;
        *tdc_fine = s[Stat_TDC_Fine] & 0x1F;
        return std::max<int32_t>(0, 13 - (*tdc_fine * 10) / c);
    }
    // The interpolation reads only the codes this frame holds, and of
    // those only the 18 around the trigger index: they are widened into a
    // window, whose bounds are those of the codes held there.
    const int32_t limit = std::min(frame_count, n);
    const int32_t index = p.Pre_Count;
    const int32_t lo = std::max(index - 8, 0);
    const int32_t hi = std::max(std::min(index + 10, limit), lo);
    int32_t window[18] = {};
    for (int32_t k = lo; k < hi; ++k) window[k - lo] = codes[k];
    const bool falling = (f & F_Falling) != 0;
    for (int32_t phase = 0; phase <= 9; ++phase) {
        const int32_t x = Sinc_Interp(window, index - lo, phase, hi - lo);
        if (x == No_Sample) continue;  // no value there: no crossing either
        if (falling ? x < p.Thr_Low : x > p.Thr_High) return phase;
    }
    return 10;
}

bool Frame_Info_Equal(const Frame_Info& a, const Frame_Info& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Frame_Info)) == 0;
}

// A frame of the configuration before the current one is not shown, but
// while the chart recorder follows that configuration's ring its new
// samples are still taken: they were sent before the device restarted its
// ring with the new configuration, and no later frame holds them.
void Record_Older_Frame(Acq_State& st, const Status_Block& s) {
    if (!st.Run_State.load()) return;
    const Frame_Parser& ps = st.Parser;
    const bool trig_bits = (s[Stat_Flags] & F_Trig_Bits) != 0;
    std::lock_guard lock(st.Data_Mutex);
    if (!st.Rec_Active.load() || st.Rec_Last_Pos < 0 || s[Stat_Seq] != st.Rec_Seq) return;
    if (ps.data_len != Frame_Data_Length(st.Rec_Ring_Len, trig_bits)) return;
    Take_Recorder_Bytes(st, ps.data.data(), trig_bits, st.Rec_Ring_Len,
                        static_cast<uint16_t>(s[Stat_Pos_Word] | s[Stat_Pos_Word + 1] << 8), s[Stat_Seq]);
}

// The end of a checked frame: the check byte rules, the status values and
// the run/single handling. False: drop the rest of the read.
bool Finish_Frame(Acq_State& st, const Device_Params& p, uint8_t check) {
    Frame_Parser& ps = st.Parser;
    ps.phase = Frame_Parser::Phase::None;
    const uint8_t x = ps.xor_sum == Frame_Start ? Check_For_Start : ps.xor_sum;
    if (check != x && ps.grace_frames > 0) {
        --ps.grace_frames;
        return true;
    }
    // Bad frames are errors of a loaded FPGA only. Until the image is loaded
    // and acknowledged (at start, and while a recovery runs) the device may
    // repeat frames of its lost configuration; they must not count as link
    // errors nor start another recovery.
    const bool fpga_ok = st.FPGA_OK.load();
    if (check != x && x == ps.prev_xor) {
        if (++ps.repeat_count >= 2) {
            ps.repeat_count = 0;
            if (fpga_ok) {
                st.Err_FPGA_Lost.store(true);
                return false;
            }
        }
    }
    ps.prev_xor = x;
    if (check != x) {
        if (fpga_ok) st.CRC_Errors.fetch_add(1);
        return true;
    }
    ps.repeat_count = 0;

    Status_Block s;
    for (int i = 0; i < Status_Block_Size; ++i)
        s[i] = static_cast<uint8_t>((ps.status[2 * i] & 0x0F) | (ps.status[2 * i + 1] << 4));
    if (s[Stat_Seq] != st.Seq_Counter.load()) {  // taken with an older configuration
        Record_Older_Frame(st, s);
        return true;
    }
    ps.grace_frames = 0;

    {
        std::lock_guard lock(st.Data_Mutex);
        Status_Values& sv = st.Status;
        sv.TDC_Rise_Read = s[Stat_TDC_Rise];
        sv.TDC_Fall_Read = s[Stat_TDC_Fall];
        sv.TDC_Valid = true;
        std::copy(s.begin() + Stat_Serial, s.begin() + Stat_Serial + Serial_Size,
                  sv.Serial_Bytes.begin());
        sv.Serial_Valid = true;
        sv.Vcc_10mV = (int32_t{s[Stat_Vcc]} + 256 * int32_t{s[Stat_Vcc + 1]}) * Vcc_Scale_Num /
                      Vcc_Scale_Den;
        sv.Vcc_Present = sv.Vcc_10mV > 100;
    }

    if (!st.Run_State.load()) return true;

    // A frame that does not fit the current record length (write position
    // out of the ring, or a data length of another layout) is not taken.
    const int32_t n = p.Record_Points;
    const int32_t pos = (s[Stat_Pos_Word] | s[Stat_Pos_Word + 1] << 8) & Pos_Mask;
    if (pos >= n || ps.data_len != Frame_Data_Length(n, (s[Stat_Flags] & F_Trig_Bits) != 0))
        return true;

    st.Frames_Received.fetch_add(1);
    st.Frames_Total.fetch_add(1);
    Decode_Frame(st, p, ps.data.data(), s);
    st.End_Single_Shot();
    st.Redraw_Request.store(true);
    return true;
}

}  // namespace

void Take_Recorder_Bytes(Acq_State& st, const uint8_t* data, bool trig_bits, int32_t n, uint16_t pos_word,
                         uint8_t seq) {
    if (!st.Rec_Active.load()) {
        st.Rec_Count = 0;
        st.Rec_Last_Pos = -1;
        st.Rec_Seq = -1;
        return;
    }
    if ((pos_word & Pos_Started) == 0 || n <= 0) return;
    const int32_t pos = pos_word & Pos_Mask;
    if (pos >= n) return;
    int32_t k = 0, todo = 0;
    if (st.Rec_Last_Pos < 0) {
        k = pos;  // the first frame gives only the position
    } else if (seq != st.Rec_Seq || n != st.Rec_Ring_Len || st.Rec_Last_Pos >= n) {
        // A new configuration: the device started its ring again at 0.
        // Had it gone round already, the whole ring, oldest first.
        if (pos_word & Pos_Wrapped) {
            k = pos;
            todo = n;
        } else {
            k = 0;
            todo = pos;
        }
    } else {
        k = st.Rec_Last_Pos;
        todo = pos >= k ? pos - k : pos - k + n;
    }
    int32_t rc = Clamp<int32_t>(st.Rec_Count, 0, Rec_Buffer_Size);
    // When the buffer is full the position stays where the copy stopped, so
    // that the next frame continues without a gap.
    todo = std::min(todo, Rec_Buffer_Size - rc);
    uint8_t* out = st.Rec_Buffer.data();
    while (todo > 0) {
        const int32_t run = std::min(todo, n - k);
        if (!trig_bits) {
            std::memcpy(out + rc, data + k, static_cast<size_t>(run));
        } else {
            for (int32_t i = 0; i < run; ++i) {
                const int32_t j = k + i;
                out[rc + i] = data[5 * (j >> 2) + (j & 3)];
            }
        }
        rc += run;
        todo -= run;
        k += run;
        if (k == n) k = 0;
    }
    st.Rec_Count = rc;
    st.Rec_Last_Pos = k;
    st.Rec_Seq = seq;
    st.Rec_Ring_Len = n;
}

int32_t Frame_Data_Length(int32_t points, bool trig_bits) {
    if (points < 4 || points > Max_Record_Points || points % 4 != 0) return 0;
    return trig_bits ? points + points / 4 : points;
}

void Receive_Step(UsbLink& link, Acq_State& st, const Device_Params& p) {
    const Dev_Handle h = st.Handle.load();
    uint32_t rx = 0, tx = 0, ev = 0;
    if (link.Get_Status(h, &rx, &tx, &ev) != Ft_Ok || rx == 0) return;
    const uint32_t want = std::min<uint32_t>(rx, Max_Read_Bytes);
    uint8_t* buf = st.Parser.read_buf.data();
    uint32_t got = 0;
    if (link.Read(h, buf, want, &got) != Ft_Ok) return;
    got = std::min(got, want);
    Parse_Bytes(st, p, std::span<const uint8_t>(buf, got));
}

bool Parse_Bytes(Acq_State& st, const Device_Params& p, std::span<const uint8_t> bytes) {
    using Phase = Frame_Parser::Phase;
    Frame_Parser& ps = st.Parser;
    const uint8_t* b = bytes.data();
    const size_t len = bytes.size();
    size_t i = 0;
    while (i < len) {
        switch (ps.phase) {
        case Phase::None: {
            const void* ff = std::memchr(b + i, Frame_Start, len - i);
            if (!ff) return true;
            i = static_cast<size_t>(static_cast<const uint8_t*>(ff) - b) + 1;
            Start_Frame(ps);
            break;
        }
        case Phase::Type: {
            const uint8_t c = b[i++];
            if (c == Frame_Start) {
                Start_Frame(ps);
                break;
            }
            ps.xor_sum ^= c;
            ps.phase = Phase::None;
            if (c == Frame_Type_Plain || c == Frame_Type_Trig_Bits) {
                ps.data_len = Frame_Data_Length(p.Record_Points, c == Frame_Type_Trig_Bits);
                if (ps.data_len > 0) ps.phase = Phase::Data;
            } else if (c == Frame_Type_Startup) {
                if (st.FPGA_OK.load()) {
                    st.Err_Power_Fail.store(true);
                    return false;
                }
                st.Device_Alive.store(true);
            }
            break;
        }
        case Phase::Data:
        case Phase::Status: {
            const bool data = ps.phase == Phase::Data;
            int32_t& count = data ? ps.data_count : ps.status_count;
            const int32_t total = data ? ps.data_len : Status_Wire_Bytes;
            if (count == total) {  // the check byte
                const uint8_t c = b[i++];
                if (c == Frame_Start) {
                    Start_Frame(ps);
                    break;
                }
                if (!Finish_Frame(st, p, c)) return false;
                break;
            }
            const size_t avail = std::min<size_t>(static_cast<size_t>(total - count), len - i);
            const void* ff = std::memchr(b + i, Frame_Start, avail);
            const size_t take =
                ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - (b + i)) : avail;
            uint8_t* dst = data ? ps.data.data() : ps.status.data();
            std::memcpy(dst + count, b + i, take);
            ps.xor_sum ^= Xor_Bytes(b + i, take);
            count += static_cast<int32_t>(take);
            i += take;
            if (ff) {  // a new frame starts early: the partial one is discarded
                ++i;
                Start_Frame(ps);
                break;
            }
            if (data && count == total) ps.phase = Phase::Status;
            break;
        }
        }
    }
    return true;
}

void Decode_Frame(Acq_State& st, const Device_Params& p, const uint8_t* data,
                  const Status_Block& s) {
    Frame_Parser& ps = st.Parser;
    const int32_t n = p.Record_Points;
    const uint8_t f = s[Stat_Flags];
    const bool trig_bits = (f & F_Trig_Bits) != 0;
    if (Frame_Data_Length(n, trig_bits) == 0) return;
    const int32_t w = s[Stat_Pos_Word] | s[Stat_Pos_Word + 1] << 8;
    const int32_t pos = w & Pos_Mask;
    if (pos >= n) return;
    const bool b14 = (w & Pos_Started) != 0, b15 = (w & Pos_Wrapped) != 0;
    const bool peak = (f & F_One_Value) == 0;

    // Raw codes and trigger levels, one byte per sample.
    const uint8_t* v = data;
    uint8_t* lv = ps.raw_levels.data();
    if (trig_bits) {
        Split_Groups(data, n / 4, ps.raw_codes.data(), lv);
        v = ps.raw_codes.data();
    }

    // Ring layout of a roll frame.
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
        if (peak) {
            ring_pos /= 2;
            ring_p /= 2;
        }
    }

    // Statistics over the codes in use.
    const Code_Stats cs = Stats(v, count);
    const int32_t vpp = (count != 0 && cs.lo > 0 && cs.hi < 254) ? cs.hi - cs.lo : -1;
    const int32_t points = peak ? count / 2 : count;

    // Trigger mark and fine position.
    const bool triggered = p.Trig_Mode_Byte != 0 && (f & F_No_Trigger) == 0;
    const int32_t frame_count =
        peak ? p.Pre_Count / 2 + p.Post_Count / 2 : int32_t{p.Pre_Count} + p.Post_Count;
    int32_t trig_frac = peak ? 0 : 5;
    int32_t tdc_fine = -1;
    if (p.Smpl_Divider == 1 && triggered)
        trig_frac = Fine_Trigger(p, s, f, v, n, frame_count, &tdc_fine);

    Frame_Info fi;
    fi.Smpl_Period = Sat_From_I64(p.Smpl_Divider);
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
    fi.Frame_Sweep_Span = Sat_From_I64(p.Sweep_Span);
    fi.Frame_Gen_Freq = Sat_From_I64(p.Gen_Freq);
    fi.Frame_FM_Input = s[Stat_FM_Input] & 3;
    fi.FM_Count = static_cast<int32_t>(Le32(s, Stat_FM_Count));
    fi.FM_Gate = static_cast<int32_t>(Le32(s, Stat_FM_Gate));
    fi.Frame_PPM = p.Frame_PPM;
    fi.Vpp_Code = vpp;
    fi.Sum_Code = static_cast<int32_t>(cs.sum);  // at most 8000 x 254
    fi.Sum_N = count;
    fi.Frame_Trig_Code = Clamp<int32_t>(p.Trig_Code, 0, 255);
    fi.Trig_Mark = triggered ? ((f & F_External) ? 2 : 1) : 0;
    fi.Frame_No = static_cast<int32_t>(st.Frames_Total.load());

    std::lock_guard lock(st.Data_Mutex);

    // Chart recorder: the ring samples written since the last frame.
    Take_Recorder_Bytes(st, data, trig_bits, n, static_cast<uint16_t>(w), s[Stat_Seq]);

    Frame_Data& fr = *st.Frame;
    int32_t* a = fr.Smpl_Buf_A.data();
    int32_t* bb = fr.Smpl_Buf_B.data();
    int32_t* ta = fr.Trig_Buf_A.data();
    int32_t* tb = fr.Trig_Buf_B.data();

    // Copy points [from, to) to destinations starting at dst.
    auto copy = [&](int32_t from, int32_t to, int32_t dst) {
        const int32_t len = to - from;
        if (!peak)
            Widen_Twice(v + from, a + dst, bb + dst, len);
        else
            Widen_Pairs(v + 2 * from, a + dst, bb + dst, len);
        if (!trig_bits) {
            Fill(ta + dst, len, No_Sample);
            Fill(tb + dst, len, No_Sample);
        } else if (!peak) {
            Levels_Twice(lv + from, ta + dst, tb + dst, len);
        } else {
            Level_Pairs(lv + 2 * from, ta + dst, tb + dst, len);
        }
    };
    if (!rotate) {
        copy(0, points, 0);
    } else {
        // Oldest sample first: ring index ring_p goes to 0.
        copy(0, ring_p, ring_pos - ring_p);
        copy(ring_p, points, 0);
    }

    // Empty the rest; what is known to be empty already is skipped.
    const bool tail_known = ps.tail_frame == &fr && !fr.From_File &&
                            Frame_Info_Equal(ps.tail_info, fr.Info);
    const int32_t tail_end = tail_known ? std::max(ps.tail_end, points) : Smpl_Buf_Size;
    Fill(a + points, tail_end - points, No_Sample);
    Fill(bb + points, tail_end - points, No_Sample);
    Fill(ta + points, tail_end - points, No_Sample);
    Fill(tb + points, tail_end - points, No_Sample);

    fr.Info = fi;
    fr.From_File = false;
    ps.tail_frame = &fr;
    ps.tail_info = fi;
    ps.tail_end = points;
    if (tdc_fine >= 0) st.Status.TDC_Fine = tdc_fine;

    st.Activity_Flag.store(true);
    st.Frame_Ready.store(true);
    st.Shown_Flag.store(true);
}

}  // namespace tovan
