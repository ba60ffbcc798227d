/*
 * Draws shapes and text into an RGB32 screen image. Drawing happens either at once or, when the
 * canvas is handed a cache that no other canvas is using, by recording each call and replaying
 * only the tiles whose content changed. Recorded texts are laid out from glyph pixels kept at 64
 * sub-pixel pen positions, or from a pixel copy of the whole text, or else drawn by QPainter. The
 * destructor runs Finish, which hashes every call into the tiles it can reach, compares the hashes
 * with the previous frame's and redraws only the changed tiles. The cache's tile state keeps the
 * image key and per-tile "written" flags; Screen_Front::Take_Changes reads them to copy only the
 * tiles that may differ into its front image. Recording_Canvas only stores the calls so they can
 * be inspected.
 */
#include "display/canvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>

namespace tovan {

namespace {

// Every row of a screen image starts on a 64-byte boundary. The memory comes from aligned operator
// new and is freed through Free_Screen_Image with the same alignment.
constexpr std::align_val_t Row_Align{64};

// QImage calls this cleanup with the pointer it was given. Aligned new must be paired with the
// aligned delete of the same alignment, so Row_Align is passed again here.
void Free_Screen_Image(void* mem) { ::operator delete(mem, Row_Align); }

// Fills n pixels from p on. Blocks of eight pixels are copied from a
// register-sized pattern, which every compiler turns into vector stores
// (a plain loop stays scalar at the usual optimisation level).
void Fill_Pixels(uint32_t* p, ptrdiff_t n, uint32_t argb) {
    // Eight pixels make 32 bytes; each memcpy below writes one whole block.
    uint32_t block[8];
    for (uint32_t& b : block) b = argb;
    // For n = 13: one block of 8, then the 4-pixel copy, then one pixel in the tail loop.
    while (n >= 8) {
        std::memcpy(p, block, sizeof block);
        p += 8;
        n -= 8;
    }
    if (n >= 4) {
        std::memcpy(p, block, 4 * sizeof(uint32_t));
        p += 4;
        n -= 4;
    }
    while (n-- > 0) *p++ = argb;
}

// Hash combine used for tile digests and text digests. Mixing is applied in call order and is not
// symmetric, so the same calls in another order usually give another digest. The results are only
// ever compared for equality with the previous frame's values.
inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// Margin around a text's cell that a text drawn without kept pixels may
// reach; kept pixels are drawn with the same margin.
int Text_Margin(int font_height, int height) { return std::max(font_height, height) + 2; }

// The next code point of UTF-8 text at i; false: not well formed there.
bool Next_Code_Point(std::string_view s, size_t& i, char32_t& c) {
    // Bytes are read as unsigned, so lead bytes 0x80..0xFF compare as large values rather than
    // negative ones.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned b0 = byte(i);
    // `more` is the number of continuation bytes. `min` is the smallest code point that length may
    // encode; anything below it is an overlong form and is rejected further down.
    int more = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        c = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        c = b0 & 0x1F;
        more = 1;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        c = b0 & 0x0F;
        more = 2;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        c = b0 & 0x07;
        more = 3;
        min = 0x10000;
    } else {
        // A stray continuation byte (10xxxxxx) or a lead byte of 0xF8 or more.
        return false;
    }
    // The lead byte and all `more` continuation bytes must lie inside the text; a truncated
    // sequence at the end fails. The caller keeps i below s.size().
    if (s.size() - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
        const unsigned b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF and UTF-16
    // surrogate code points. On failure i is left unchanged.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += static_cast<size_t>(more) + 1;
    return true;
}

// Characters a text may be laid out from kept glyphs with: printable ones
// of the Latin, Greek and Cyrillic blocks and common punctuation, symbols
// and letter-like signs. Not: controls, combining marks, soft hyphens,
// right-to-left scripts, joiners and other format characters, whose
// drawing depends on their neighbours or the text's direction.
bool Composable(char32_t c) {
    // U+00AD, the soft hyphen, is cut out of the Latin range because whether it is drawn depends
    // on line breaking.
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x2FF && c != 0xAD) || (c >= 0x370 && c <= 0x482) ||
           (c >= 0x48A && c <= 0x52F) || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x20A0 && c <= 0x20C0) || (c >= 0x2100 && c <= 0x214F);
}

// The pixels of an ARGB32_Premultiplied image that are not transparent
// (x, y, w, h), and whether all of them are opaque.
struct Ink_Box {
    // Stays a null QRect, and so isEmpty(), when no pixel has ink; `opaque` then stays true.
    QRect box;
    bool opaque = true;
};
// Scans every pixel of `within`, reading alpha from the top byte. The image must hold 32-bit
// pixels (premultiplied ARGB) and `within` must lie inside it.
Ink_Box Find_Ink(const QImage& img, const QRect& within) {
    Ink_Box r;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            const uint32_t a = row[x] >> 24;
            if (a == 0) continue;
            if (a != 255) r.opaque = false;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // x1 is still -1 only when every alpha was zero; the box is then left empty.
    if (x1 >= 0) r.box = QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return r;
}

// With both hints off, shapes are drawn aliased. Together with fonts made NoAntialias, text pixels
// are fully set or left alone, which is what lets kept ink be reused: any blended pixel makes a
// sprite or glyph unusable.
QPainter& Begin_Aliased(QPainter& p, QImage& img) {
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    return p;
}

}  // namespace

// Sizes below 1 become 1. The stride is the row's bytes rounded up to 64, plus another 64 when the
// result is a multiple of 512. Width 100 gives 400 bytes, rounded to 448. Width 128 gives 512,
// which becomes 576. The QImage does not own the memory; its cleanup function frees it.
QImage Make_Screen_Image(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    qsizetype stride = (qsizetype{width} * 4 + 63) / 64 * 64;
    if (stride % 512 == 0) stride += 64;
    void* mem = ::operator new(static_cast<size_t>(stride) * static_cast<size_t>(height), Row_Align);
    return QImage(static_cast<uchar*>(mem), width, height, stride, QImage::Format_RGB32, Free_Screen_Image, mem);
}

// Linear search on face and pixel height. Entries are held by unique_ptr, so a Font_Entry stays at
// the same address when the vector grows. Text keeps `&f` in Kept_Text, and Sprite takes a
// reference while other fonts may be added.
Canvas_Cache::Font_Entry& Canvas_Cache::Font_Of(const char* face, int height) {
    for (const std::unique_ptr<Font_Entry>& e : fonts_)
        if (e->size == height && e->face == face) return *e;
    fonts_.push_back(std::make_unique<Font_Entry>(face, height, Image_Canvas::Make_Font(face, height)));
    return *fonts_.back();
}

// Read-only access; it still creates the entry on first use.
const Canvas_Cache::Font_Entry& Canvas_Cache::Font(const char* face, int height) { return Font_Of(face, height); }

// The key is the text, a NUL, the face, a NUL, then "height argb", so the same text in another
// face, size or colour gets a sprite of its own. sprite_key_ is reused so a lookup allocates only
// when the key grows.
const Canvas_Cache::Text_Sprite& Canvas_Cache::Sprite(const char* face, int height, uint32_t argb,
                                                      std::string_view text) {
    std::string& key = sprite_key_;
    char tail[32];
    std::snprintf(tail, sizeof tail, "%d %u", height, static_cast<unsigned>(argb));
    key.assign(text);
    key += '\0';
    key += face;
    key += '\0';
    key += tail;
    // On a hit the stored sprite is returned. Text keeps a pointer to it; sprites_ is cleared only
    // in the canvas constructor, so the pointer holds for the whole canvas.
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    const Font_Entry& f = Font(face, height);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    Text_Sprite sp;
    sp.advance = f.metrics.horizontalAdvance(s);
    // Drawn as the canvas draws it, at a whole-pixel offset into a
    // transparent image with a text height of margin on every side.
    const int m = Text_Margin(f.height, height);
    // For an advance of 40 px, a font height of 13 and a requested height of 12: m = 13 + 2 = 15,
    // and the image is 70 x 43.
    QImage img(sp.advance + 2 * m, f.height + 2 * m, QImage::Format_ARGB32_Premultiplied);
    img.fill(0u);
    {
        QPainter p;
        Begin_Aliased(p, img);
        p.setFont(f.font);
        p.setPen(QColor::fromRgb(argb));
        // The baseline sits at m + ascent, so the text cell's top-left is at (m, m) in the image
        // and dx/dy below are measured from it.
        p.drawText(QPoint(m, m + f.ascent), s);
    }
    const Ink_Box ink = Find_Ink(img, img.rect());
    // Ink touching the image's border may have been cut off, so such a text is drawn directly too.
    if (!ink.opaque) sp.usable = false;  // a blended pixel: draw such a text directly
    if (!ink.box.isEmpty()) {
        if (ink.box.left() == 0 || ink.box.top() == 0 || ink.box.right() == img.width() - 1 ||
            ink.box.bottom() == img.height() - 1)
            sp.usable = false;
        // Offsets of the ink from the cell's top-left, the point passed to Text; Draw_Kept_Text
        // adds them to x and y.
        sp.dx = ink.box.left() - m;
        sp.dy = ink.box.top() - m;
        sp.ink = img.copy(ink.box);
    }
    return sprites_.emplace(key, std::move(sp)).first->second;
}

// Returns the index of c's Glyph_Char in f.chars, building it on first use. Code points below
// Low_Chars look up a flat table holding id + 1, where 0 means "not built yet"; all others go
// through the char_ids map.
int Canvas_Cache::Char_Id(Font_Entry& f, char32_t c) {
    if (c < static_cast<char32_t>(Low_Chars)) {
        if (f.low_ids.empty()) f.low_ids.assign(Low_Chars, 0);
        if (const int id = f.low_ids[c]; id > 0) return id - 1;
    } else if (auto it = f.char_ids.find(c); it != f.char_ids.end()) {
        return it->second;
    }
    Glyph_Char g;
    const QString s = QString::fromUcs4(&c, 1);
    // Advance in 1/64 pixel from the fractional metrics: 6.4 px becomes 410.
    g.advance = static_cast<int32_t>(std::lround(f.metrics_f.horizontalAdvance(s) * 64));
    // The glyph at each of the 64 fractional pen positions, one after the
    // other in one image, each on its own with a text height of margin on
    // every side (as a whole-text sprite is drawn).
    const int m = Text_Margin(f.height, f.size);
    // Width is the whole-pixel advance, the margins on both sides and one more column, because the
    // pen may sit up to 63/64 of a pixel to the right.
    QImage img(std::max(g.advance / 64, 0) + 2 * m + 1, f.height + 2 * m, QImage::Format_ARGB32_Premultiplied);
    QPainter p;
    Begin_Aliased(p, img);
    p.setFont(f.font);
    p.setPen(QColor::fromRgb(0xFFFFFFFFu));
    const int first_ink = static_cast<int>(f.inks.size());
    // Pen position k/64 of a pixel right of m. Each pass draws the glyph alone into the same
    // image.
    for (int k = 0; k < 64; ++k) {
        // Under SourceOver a transparent fill would change nothing. Source mode really clears the
        // last pass's pixels before the next draw.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(img.rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawText(QPointF(m + k / 64.0, m + f.ascent), s);
        const Ink_Box ink = Find_Ink(img, img.rect());
        Glyph_Variant& v = g.variants[static_cast<size_t>(k)];
        if (ink.box.isEmpty()) continue;  // a blank: no ink
        // One blended or border-touching variant makes the whole character unusable. Compose then
        // fails and the text falls back to a sprite or direct drawing.
        if (!ink.opaque || ink.box.left() == 0 || ink.box.top() == 0 || ink.box.right() == img.width() - 1 ||
            ink.box.bottom() == img.height() - 1)
            g.usable = false;
        v.dx = ink.box.left() - m;
        v.dy = ink.box.top() - m;
        // Most fonts draw the same pixels at every position; those are
        // kept once.
        const QImage pixels = img.copy(ink.box);
        v.ink = -1;
        // Only this character's earlier variants are compared, starting from first_ink. If all 64
        // positions draw the same pixels, they share one entry in f.inks.
        for (int i = first_ink; i < static_cast<int>(f.inks.size()) && v.ink < 0; ++i)
            if (f.inks[static_cast<size_t>(i)] == pixels) v.ink = i;
        if (v.ink < 0) {
            v.ink = static_cast<int>(f.inks.size());
            f.inks.push_back(pixels);
        }
    }
    p.end();
    g.code = c;
    const int id = static_cast<int>(f.chars.size());
    f.chars.push_back(g);
    // Only ids below INT16_MAX fit the int16 table as id + 1; a later id is kept in char_ids,
    // where Char_Id's map branch is never consulted for these low code points, so the glyph is
    // built again on the next lookup.
    if (c < static_cast<char32_t>(Low_Chars) && id < INT16_MAX)
        f.low_ids[c] = static_cast<int16_t>(id + 1);
    else
        f.char_ids.emplace(c, id);
    return id;
}

// Decides whether glyphs a then b may be placed from their kept pixels and gives the pair's offset
// in 1/64 pixel. The answer is cached both ways: an adjustment, or No_Pair meaning the pair must
// not be composed. Both ids below Low_Ids use a square table; other pairs use a map keyed by a in
// the high 32 bits and b in the low.
bool Canvas_Cache::Pair(Font_Entry& f, int a, int b, int32_t* adjust) {
    const bool low = a < Low_Ids && b < Low_Ids;
    const uint64_t key = (uint64_t{static_cast<uint32_t>(a)} << 32) | static_cast<uint32_t>(b);
    if (low) {
        if (f.low_pairs.empty()) f.low_pairs.assign(Low_Ids * Low_Ids, Unchecked);
        const int32_t known = f.low_pairs[static_cast<size_t>(a * Low_Ids + b)];
        if (known != Unchecked) {
            *adjust = known;
            return known != No_Pair;
        }
    } else if (auto it = f.pairs.find(key); it != f.pairs.end()) {
        *adjust = it->second;
        return it->second != No_Pair;
    }
    const Glyph_Char& ga = f.chars[static_cast<size_t>(a)];
    const Glyph_Char& gb = f.chars[static_cast<size_t>(b)];
    const char32_t both[2] = {ga.code, gb.code};
    const QString s = QString::fromUcs4(both, 2);
    // The pair's width minus both advances is the kerning. For a pair 11.5 px wide (736) with
    // advances of 448 each, adj = -160.
    const int64_t width = std::llround(f.metrics_f.horizontalAdvance(s) * 64);
    const int64_t adj = width - ga.advance - gb.advance;
    int32_t result = No_Pair;
    // The bound keeps the adjustment and the pen sums in Compose well inside 64 bits and the image
    // size small.
    if (ga.usable && gb.usable && adj > -(int64_t{1} << 24) && adj < (int64_t{1} << 24)) {
        // The two drawn together must set the pixels of their two glyphs
        // placed side by side, and no other.
        const int m = Text_Margin(f.height, f.size);
        QImage img(static_cast<int>(std::max<int64_t>(width / 64, 0)) + 2 * m + 1, f.height + 2 * m,
                   QImage::Format_ARGB32_Premultiplied);
        img.fill(0u);
        QPainter p;
        Begin_Aliased(p, img);
        p.setFont(f.font);
        p.setPen(QColor::fromRgb(0xFFFFFFFFu));
        p.drawText(QPoint(m, m + f.ascent), s);
        p.end();
        QImage placed(img.size(), QImage::Format_ARGB32_Premultiplied);
        placed.fill(0u);
        // The second glyph's pen is a's advance plus adj, in 1/64 pixel. Its low six bits choose
        // the variant and the rest give whole pixels: a pen of 288 gives 4 pixels and variant 32.
        const int64_t pens[2] = {0, ga.advance + adj};
        const Glyph_Char* gs[2] = {&ga, &gb};
        bool inside = true;
        for (int k = 0; k < 2; ++k) {
            const Glyph_Variant& v = gs[k]->variants[static_cast<size_t>(pens[k] & 63)];
            if (v.ink < 0) continue;
            const QImage& ink = f.inks[static_cast<size_t>(v.ink)];
            const int64_t x = m + (pens[k] >> 6) + v.dx, y = m + v.dy;
            // A variant that would land outside the test image cannot be checked, so the pair is
            // refused.
            if (x < 0 || y < 0 || x + ink.width() > placed.width() || y + ink.height() > placed.height()) {
                inside = false;
                break;
            }
            for (int yy = 0; yy < ink.height(); ++yy) {
                const auto* from = reinterpret_cast<const uint32_t*>(ink.constScanLine(yy));
                auto* to = reinterpret_cast<uint32_t*>(placed.scanLine(static_cast<int>(y) + yy)) + x;
                for (int xx = 0; xx < ink.width(); ++xx)
                    if (from[xx]) to[xx] = 0xFFFFFFFFu;
            }
        }
        // Pixel-exact equality is required: overlap, ligatures or rounding that differs in the
        // pair leave result at No_Pair.
        if (inside && placed == img) result = static_cast<int32_t>(adj);
    }
    if (low)
        f.low_pairs[static_cast<size_t>(a * Low_Ids + b)] = result;
    else
        f.pairs.emplace(key, result);
    *adjust = result;
    return result != No_Pair;
}

// Lays out text in glyph places appended to `out`, relative to the text origin; `result` receives
// the rounded advance and the ink box. Any failure trims `out` back to where it started, so a
// caller never sees a partial layout.
bool Canvas_Cache::Compose(Font_Entry& f, std::string_view text, std::vector<Glyph_Place>& out, Composed& result) {
    const size_t start = out.size();
    int64_t pen = 0;  // 1/64 pixel
    int prev = -1;
    int32_t prev_advance = 0;
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const auto fail = [&] {
        out.resize(start);
        return false;
    };
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        // A malformed byte sequence or a character outside Composable fails the whole text.
        if (!Next_Code_Point(text, i, c) || !Composable(c)) return fail();
        const int id = Char_Id(f, c);
        const Glyph_Char& g = f.chars[static_cast<size_t>(id)];
        if (!g.usable) return fail();
        if (prev >= 0) {
            int32_t adjust = 0;
            if (!Pair(f, prev, id, &adjust)) return fail();
            // The pen moves by the previous glyph's advance plus the pair adjustment: exactly the
            // placement Pair checked.
            pen += prev_advance + adjust;
        }
        // The ±2^36 bound (1/64 px) keeps pen >> 6 within int for the casts below.
        if (pen < -(int64_t{1} << 36) || pen > (int64_t{1} << 36)) return fail();
        const Glyph_Variant& v = g.variants[static_cast<size_t>(pen & 63)];
        if (v.ink >= 0) {
            const QImage& ink = f.inks[static_cast<size_t>(v.ink)];
            // y comes only from the variant: all glyphs share the baseline at the text's top plus
            // ascent.
            const int x = static_cast<int>(pen >> 6) + v.dx, y = v.dy;
            out.push_back({x, y, v.ink});
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x + ink.width());
            box[3] = std::max(box[3], y + ink.height());
        }
        prev = id;
        prev_advance = g.advance;
    }
    // The last glyph's advance closes the width.
    pen += prev_advance;
    if (pen < 0 || pen > (int64_t{1} << 36)) return fail();
    // Adding 32 before the shift rounds halves up: a pen of 1000 (15.625 px) gives (1032 >> 6) =
    // 16.
    result.advance = static_cast<int>((pen + 32) >> 6);  // as QFontMetrics rounds the text's width
    // No glyph had ink (only spaces, say), so box[0] is still INT_MAX; the box becomes all zeros.
    if (box[0] > box[2]) {
        std::fill(std::begin(result.box), std::end(result.box), 0);
    } else {
        std::copy(std::begin(box), std::end(box), std::begin(result.box));
    }
    return true;
}

// Finds a kept rendering of an ellipse by box, colours and image size, or renders one. At 16
// entries the list is emptied first. The returned reference lasts only until the next call adds an
// entry, since push_back or clear may move the entries; Draw_Ellipse and Op_Box use it at once.
const Canvas_Cache::Shape_Sprite& Canvas_Cache::Ellipse_Sprite(int left, int top, int right, int bottom,
                                                               uint32_t pen, uint32_t brush, int image_w,
                                                               int image_h) {
    for (const Shape_Sprite& e : ellipses_)
        if (e.box[0] == left && e.box[1] == top && e.box[2] == right && e.box[3] == bottom && e.pen == pen &&
            e.brush == brush && e.image_w == image_w && e.image_h == image_h)
            return e;
    if (ellipses_.size() >= 16) ellipses_.clear();
    Shape_Sprite sp{{left, top, right, bottom}, pen, brush, image_w, image_h, 0, 0, QImage(), true};
    // The ellipse's box cut to the image. Only when something of it is visible is a rendering
    // made.
    const int l = std::max(left, 0), t = std::max(top, 0);
    const int r = std::min(right, image_w), b = std::min(bottom, image_h);
    if (l < r && t < b) {
        // Drawn as on the image, into a transparent image as wide and down
        // to two rows below the box (or as high), and all it set is kept:
        // QPainter's fill of a flat ellipse can reach a few pixels past the
        // clip on the ellipse's rows.
        const int rows = std::min(b + 2, image_h);
        // More than 2^24 pixels would be too costly to render; such an ellipse is left to the
        // painter.
        if (int64_t{image_w} * rows > (int64_t{1} << 24)) {
            sp.usable = false;  // drawn directly
        } else {
            QImage img(image_w, rows, QImage::Format_ARGB32_Premultiplied);
            img.fill(0u);
            QPainter p;
            Begin_Aliased(p, img);
            p.setClipRect(QRect(l, t, r - l, b - t));
            p.setPen(QPen(QColor::fromRgb(To_Argb(pen)), 0));
            p.setBrush(QColor::fromRgb(To_Argb(brush)));
            p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
            p.end();
            const Ink_Box ink = Find_Ink(img, img.rect());
            // A blended pixel makes the sprite unusable; Draw_Ellipse then falls back to the
            // painter.
            sp.usable = ink.opaque;
            if (!ink.box.isEmpty()) {
                sp.x0 = ink.box.left();
                sp.y0 = ink.box.top();
                sp.pixels = img.copy(ink.box);
            }
        }
    }
    ellipses_.push_back(std::move(sp));
    return ellipses_.back();
}

// --- Image_Canvas -------------------------------------------------------

Image_Canvas::Image_Canvas(QImage& image, Canvas_Cache* cache) : image_(image) {
    // A second canvas over a cache in use draws at once, with a cache of
    // its own.
    if (cache && !cache->in_use_) {
        // Deferred drawing needs the shared cache: it is taken only when given and not held by a
        // live canvas.
        cache_ = cache;
    } else {
        // A private, empty cache serves this canvas's fonts and sprites. `cache` is set to null so
        // the deferred setup below is skipped and every call draws at once.
        own_cache_.emplace();
        cache_ = &*own_cache_;
        cache = nullptr;
    }
    if (image_.format() != QImage::Format_RGB32) image_ = image_.convertToFormat(QImage::Format_RGB32);
    // The key before bits(), which detaches the image and so moves it on.
    const qint64 key = image_.cacheKey();
    // Direct pixel writes go through bits_. The stride may exceed width x 4, as in
    // Make_Screen_Image.
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
    w_ = image_.width();
    h_ = image_.height();
    if (cache && w_ > 0 && h_ > 0) {
        deferred_ = true;
        cache->in_use_ = true;
        Canvas_Cache::Tile_State& t = cache->tiles_;
        // Tile counts rounded up. With a shift of 5, a width of 100 gives (99 >> 5) + 1 = 4
        // columns.
        const int cols = ((w_ - 1) >> Canvas_Cache::Tile_X_Shift) + 1, rows = ((h_ - 1) >> Canvas_Cache::Tile_Y_Shift) + 1;
        tile_cols_ = cols;
        const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows);
        // A key, size or tile count that differs from the last finished canvas means the stored
        // digests say nothing about these pixels.
        if (t.image_key != key || t.w != w_ || t.h != h_ || t.digest.size() != n) {
            // Another image, or this one changed behind the cache's back.
            all_tiles_ = true;
            // Every tile is marked written, so Take_Changes compares all of them after this frame.
            t.w = w_;
            t.h = h_;
            t.digest.assign(n, 0);
            t.written.assign(n, 1);
        }
        t.image_key = 0;  // until this canvas ends: one left alive keeps nothing valid
        // Per-frame lists of recorded calls, their points, texts, text bytes and glyph places
        // start empty.
        cache->ops_.clear();
        cache->points_.clear();
        cache->texts_.clear();
        cache->text_bytes_.clear();
        cache->glyphs_.clear();
        // Texts that change at every redraw must not pile up; cleared only
        // here, so that the sprites of this canvas's texts stay in place.
        if (cache->sprites_.size() > 512) cache->sprites_.clear();
    }
}

// Finish replays the recorded calls; then any painter is ended so its pixels are in the image.
// Only then is the image's key stored, so the next canvas over the same untouched image finds it
// at the constructor's check, and Take_Changes trusts the written flags. Releasing in_use_ lets a
// later canvas defer again.
Image_Canvas::~Image_Canvas() {
    if (deferred_) Finish();
    if (painter_ && painter_->isActive()) painter_->end();
    if (deferred_) {
        cache_->tiles_.image_key = image_.cacheKey();
        cache_->in_use_ = false;
    }
}

// Created and begun on first use only, aliased like every other painter here. Painter drawing and
// direct writes through bits_ touch the same pixels.
QPainter& Image_Canvas::Painter() {
    if (!painter_) painter_.emplace();
    if (!painter_->isActive()) Begin_Aliased(*painter_, image_);
    return *painter_;
}

// Deferred canvases only record calls; drawing happens in Finish.
void Image_Canvas::Line(int x0, int y0, int x1, int y1, uint32_t pen) {
    if (deferred_)
        cache_->ops_.push_back({Op::Kind::Line, false, x0, y0, x1, y1, pen, 0, 0});
    else
        Draw_Line(x0, y0, x1, y1, pen);
}

void Image_Canvas::Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) {
    if (deferred_)
        cache_->ops_.push_back({Op::Kind::Rect, false, left, top, right, bottom, 0, brush, 0});
    else
        Fill(left, top, right, bottom, To_Argb(brush));
}

// Points are copied into the cache's shared list; the recorded call keeps their start index in `a`
// and the count in `b`.
void Image_Canvas::Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) {
    if (count <= 0) return;
    if (deferred_) {
        std::vector<Canvas_Point>& points = cache_->points_;
        cache_->ops_.push_back({Op::Kind::Polygon, false, static_cast<int>(points.size()), count, 0, 0, pen, brush, 0});
        points.insert(points.end(), pts, pts + count);
    } else {
        Draw_Polygon(pts, count, pen, brush);
    }
}

void Image_Canvas::Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) {
    if (deferred_)
        cache_->ops_.push_back({Op::Kind::Ellipse, false, left, top, right, bottom, pen, brush, 0});
    else
        Draw_Ellipse(left, top, right, bottom, pen, brush);
}

void Image_Canvas::Text(int x, int y, std::string_view text, const char* font, int height, uint32_t color,
                        bool opaque, uint32_t bg) {
    // Without a QGuiApplication no font can be used, so text is skipped entirely.
    if (text.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    Canvas_Cache& k = *cache_;
    Canvas_Cache::Font_Entry& f = k.Font_Of(font, height);
    if (!deferred_) {
        Draw_Text(x, y, text, f, height, color, opaque, bg);
        return;
    }
    Kept_Text kt{};
    kt.font = &f;
    // The text is kept as an offset and length into text_bytes_, not as a view, because appending
    // may move that string.
    kt.at = k.text_bytes_.size();
    kt.size = text.size();
    k.text_bytes_.append(text);
    // Only the text and face go into this digest; the position, height, colours and opaque flag
    // enter through the call's own hash in Finish.
    kt.digest = Mix(std::hash<std::string_view>{}(text), std::hash<std::string>{}(f.face));
    kt.first_glyph = static_cast<int>(k.glyphs_.size());
    // First choice: a layout from kept glyphs. Otherwise a pixel sprite in the text's colour, if
    // usable; otherwise sprite stays null and replay draws with QPainter.
    kt.composed = k.Compose(f, text, k.glyphs_, kt.layout);
    kt.glyph_count = static_cast<int>(k.glyphs_.size()) - kt.first_glyph;
    kt.sprite = nullptr;
    if (!kt.composed) {
        const Canvas_Cache::Text_Sprite* sp = &k.Sprite(font, height, To_Argb(color), text);
        kt.sprite = sp->usable ? sp : nullptr;
    }
    k.ops_.push_back({Op::Kind::Text, opaque, x, y, height, 0, color, bg, static_cast<int>(k.texts_.size())});
    k.texts_.push_back(kt);
}

// Bresenham: along the major axis one pixel per step; the minor offset of
// step i is i * dminor / dmajor rounded (halves away from the start). The
// step range is clipped to the image first, so a line costs at most the
// image's width or height however far its ends lie outside.
void Image_Canvas::Draw_Line(int x0, int y0, int x1, int y1, uint32_t pen) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const int64_t len = x_major ? adx : ady;
    // Both ends equal: no pixel is drawn.
    if (len == 0) return;  // the end pixel is excluded: nothing at all
    const int64_t maj0 = x_major ? x0 : y0, min0 = x_major ? y0 : x0;
    const int64_t s_maj = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t s_min = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t d_maj = len, d_min = x_major ? ady : adx;
    // lim is the image's extent along the major axis; step i lands at maj0 + s_maj * i.
    const int64_t lim = x_major ? w_ : h_;
    int64_t i_lo, i_hi;
    // The steps whose major coordinate is in [0, lim). For maj0 = -10, s_maj = 1, lim = 100: i
    // runs from 10 to 109, then is cut to len - 1 below.
    if (s_maj > 0) {
        i_lo = -maj0;
        i_hi = lim - 1 - maj0;
    } else {
        i_lo = maj0 - (lim - 1);
        i_hi = maj0;
    }
    i_lo = std::max<int64_t>(i_lo, 0);
    // Step len would be the end pixel, which is never drawn.
    i_hi = std::min<int64_t>(i_hi, len - 1);
    if (i_lo > i_hi) return;
    const uint32_t argb = To_Argb(pen);
    const int64_t lim_min = x_major ? h_ : w_;
    if (d_min == 0) {
        // Horizontal or vertical: the minor coordinate never moves, so the
        // clipped run is written with a fixed pointer step.
        if (min0 < 0 || min0 >= lim_min) return;
        const int64_t x = x_major ? maj0 + s_maj * i_lo : min0;
        const int64_t y = x_major ? min0 : maj0 + s_maj * i_lo;
        // Pointer to the first pixel inside the image.
        uchar* px = bits_ + static_cast<ptrdiff_t>(y) * stride_ + static_cast<ptrdiff_t>(x) * 4;
        const ptrdiff_t step = static_cast<ptrdiff_t>(s_maj) * (x_major ? 4 : stride_);
        if (mask_) {
            // Drawing kept calls: only into the tiles being redrawn.
            for (int64_t i = i_lo; i <= i_hi; ++i) {
                const int64_t mj = maj0 + s_maj * i;
                if (x_major)
                    Put(static_cast<int>(mj), static_cast<int>(min0), argb);
                else
                    Put(static_cast<int>(min0), static_cast<int>(mj), argb);
            }
            return;
        }
        // Writes i_hi - i_lo + 1 pixels and returns before the last step, so the pointer never
        // moves past the final pixel it writes.
        for (int64_t k = i_hi - i_lo;; --k) {
            *reinterpret_cast<uint32_t*>(px) = argb;
            if (k == 0) return;
            px += step;  // only towards a pixel that is written next
        }
    }
    // Minor offset of the first step: q = floor((2 i d_min + d_maj) / two)
    // and its remainder. 2 i d_min can pass 2^64 for ends far outside, so
    // i d_min (below 2^64: both factors are below 2^32) is divided first,
    // i d_min = whole d_maj + part, and the halving is added to the part.
    const int64_t two = 2 * d_maj;
    // For d_maj = 10, d_min = 3, i_lo = 4: prod = 12, whole = 1, part = 2, rem = 14 (below 20), so
    // q = 1. That matches floor((2·4·3 + 10) / 20) = 1 with remainder 14.
    const uint64_t prod = static_cast<uint64_t>(i_lo) * static_cast<uint64_t>(d_min);
    const uint64_t whole = prod / static_cast<uint64_t>(d_maj);
    const int64_t part = static_cast<int64_t>(prod % static_cast<uint64_t>(d_maj));
    int64_t q = static_cast<int64_t>(whole);
    int64_t rem = 2 * part + d_maj;  // below 3 d_maj
    if (rem >= two) {
        rem -= two;
        ++q;
    }
    for (int64_t i = i_lo; i <= i_hi; ++i) {
        const int64_t mj = maj0 + s_maj * i;
        const int64_t mn = min0 + s_min * q;
        // Steps whose minor coordinate falls outside the image are skipped, but they still advance
        // q and rem.
        if (mn >= 0 && mn < lim_min) {
            if (x_major)
                Put(static_cast<int>(mj), static_cast<int>(mn), argb);
            else
                Put(static_cast<int>(mn), static_cast<int>(mj), argb);
        }
        // Since d_min ≤ d_maj, q grows by at most one per step.
        rem += 2 * d_min;
        if (rem >= two) {
            rem -= two;
            ++q;
        }
    }
}

// Fills [x0, x1) × [y0, y1), cut to the image. While replaying with a mask, only tiles marked for
// redraw are filled.
void Image_Canvas::Fill(int x0, int y0, int x1, int y1, uint32_t argb) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, h_);
    if (x0 >= x1 || y0 >= y1) return;
    const auto fill = [&](int ya, int yb, int xa, int xb) {
        uchar* row = bits_ + static_cast<ptrdiff_t>(ya) * stride_ + static_cast<ptrdiff_t>(xa) * 4;
        for (int y = ya; y < yb; ++y, row += stride_) Fill_Pixels(reinterpret_cast<uint32_t*>(row), xb - xa, argb);
    };
    if (!mask_) {
        fill(y0, y1, x0, x1);
        return;
    }
    // Band by band of tile rows, the runs of tiles being redrawn.
    constexpr int SX = Canvas_Cache::Tile_X_Shift, SY = Canvas_Cache::Tile_Y_Shift;
    // Each tile row touched by the rectangle, down to the row holding y1 - 1.
    for (int ty = y0 >> SY; ty <= (y1 - 1) >> SY; ++ty) {
        const int ya = std::max(y0, ty << SY), yb = std::min(y1, (ty + 1) << SY);
        const uint8_t* m = mask_ + ty * tile_cols_;
        int run = -1;
        for (int tx = x0 >> SX; tx <= (x1 - 1) >> SX; ++tx) {
            if (m[tx]) {
                // A run starts at x0 inside the first tile and at the tile's left edge otherwise.
                // Adjacent redraw tiles join into one span per row.
                if (run < 0) run = std::max(x0, tx << SX);
            } else if (run >= 0) {
                fill(ya, yb, run, tx << SX);
                run = -1;
            }
        }
        // A run still open at the last tile ends at x1, not at the tile's edge.
        if (run >= 0) fill(ya, yb, run, x1);
    }
}

// Even-odd fill sampled at pixel centres, then the pen outline.

// Even-odd fill sampled at pixel centres, then the pen outline.
void Image_Canvas::Draw_Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) {
    // Pixel rows from ymin up to, not including, ymax are scanned at their centres y + 0.5.
    if (count <= 0) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < count; ++i) {
        ymin = std::min(ymin, pts[i].y);
        ymax = std::max(ymax, pts[i].y);
    }
    const uint32_t argb = To_Argb(brush);
    // The crossings buffer lives in the cache and is reused from row to row and call to call.
    std::vector<double>& xs = cache_->crossings_;
    for (int y = std::max(ymin, 0); y < std::min(ymax, h_); ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const Canvas_Point a = pts[i], b = pts[(i + 1) % count];
            // Horizontal edges never cross a centre line. The half-open test [ya, yb) counts a
            // vertex shared by two edges only once.
            if (a.y == b.y) continue;
            const double ya = a.y, yb = b.y;
            if ((yc >= ya && yc < yb) || (yc >= yb && yc < ya))
                xs.push_back(a.x + (yc - ya) * (double(b.x) - a.x) / (yb - ya));
        }
        // After sorting, crossings pair up as entry and exit of the even-odd rule.
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // The first pixel whose centre lies at or past the crossing: a crossing at 3.2 gives
            // ceil(2.7) = 3, whose centre 3.5 is inside. The values are clamped to [-1, w_] before
            // the int cast.
            const double xa = std::clamp(std::ceil(xs[k] - 0.5), -1.0, double(w_));
            const double xb = std::clamp(std::ceil(xs[k + 1] - 0.5), -1.0, double(w_));
            Span(y, static_cast<int>(xa), static_cast<int>(xb), argb);
        }
    }
    // Each edge is drawn without its end pixel; the next edge starts there. Under a mask,
    // Draw_Line writes only into redraw tiles.
    for (int i = 0; i < count; ++i) {
        const Canvas_Point a = pts[i], b = pts[(i + 1) % count];
        Draw_Line(a.x, a.y, b.x, b.y, pen);
    }
}


// Clips the painter to the box cut to the image and, while replaying, to the redraw tiles inside
// it. A false return means nothing may be drawn, and the caller skips the painter.
bool Image_Canvas::Clip_Painter(int left, int top, int right, int bottom) {
    QPainter& p = Painter();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w_);
    bottom = std::min(bottom, h_);
    if (left >= right || top >= bottom) return false;
    const QRect box(left, top, right - left, bottom - top);
    if (!mask_) {
        p.setClipRect(box);
        return true;
    }
    constexpr int SX = Canvas_Cache::Tile_X_Shift, SY = Canvas_Cache::Tile_Y_Shift;
    QRegion region;
    for (int ty = top >> SY; ty <= (bottom - 1) >> SY; ++ty)
        for (int tx = left >> SX; tx <= (right - 1) >> SX; ++tx)
            if (mask_[ty * tile_cols_ + tx]) region += QRect(tx << SX, ty << SY, 1 << SX, 1 << SY) & box;
    if (region.isEmpty()) return false;
    p.setClipRegion(region);
    return true;
}

void Image_Canvas::Draw_Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) {
    // Boxes under 2 px in either direction draw nothing.
    if (right - left < 2 || bottom - top < 2) return;
    if (deferred_) {
        // Kept calls: the ellipse's pixels as first drawn, which the tiles
        // being redrawn take without a painter.
        const Canvas_Cache::Shape_Sprite& sp = cache_->Ellipse_Sprite(left, top, right, bottom, pen, brush, w_, h_);
        // The sprite's pixel positions are image positions. Each set pixel goes through Writable
        // before it is written, so a masked replay touches only redraw tiles.
        if (sp.usable) {
            for (int y = 0; y < sp.pixels.height(); ++y) {
                const auto* from = reinterpret_cast<const uint32_t*>(sp.pixels.constScanLine(y));
                const int yy = sp.y0 + y;
                auto* to = reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(yy) * stride_);
                for (int x = 0; x < sp.pixels.width(); ++x)
                    if (from[x] && Writable(sp.x0 + x, yy)) to[sp.x0 + x] = from[x];
            }
            return;
        }
    }
    // Held to the box: a very flat ellipse's outline would reach past it.
    if (!Clip_Painter(left, top, right, bottom)) return;
    QPainter& p = Painter();
    p.setPen(QPen(QColor::fromRgb(To_Argb(pen)), 0));
    p.setBrush(QColor::fromRgb(To_Argb(brush)));
    // Aliased outlines cover width + 1 pixels: left..right-1.
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

// The requested face comes first, then a list of common sans-serif families. The pixel size is
// clamped to 1..200. NoAntialias keeps glyph pixels either fully inked or empty, which kept ink
// requires.
QFont Image_Canvas::Make_Font(const char* font, int height) {
    QFont f;
    f.setFamilies({QString::fromUtf8(font), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::clamp(height, 1, 200));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Paints every inked pixel of `ink` in argb, whatever the ink's own colour, so white glyph inks
// serve every text colour. The blit is cut to the image and passes each pixel through Writable.
void Image_Canvas::Blit_Ink(const QImage& ink, int x, int y, uint32_t argb) {
    const int cx0 = std::max(x, 0), cx1 = std::min(x + ink.width(), w_);
    const int cy0 = std::max(y, 0), cy1 = std::min(y + ink.height(), h_);
    for (int yy = cy0; yy < cy1; ++yy) {
        // `from` is offset by -x so it can be indexed by image x directly.
        const auto* from = reinterpret_cast<const uint32_t*>(ink.constScanLine(yy - y)) - x;
        auto* to = reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(yy) * stride_);
        for (int xx = cx0; xx < cx1; ++xx)
            if (from[xx] && Writable(xx, yy)) to[xx] = argb;
    }
}

void Image_Canvas::Draw_Text(int x, int y, std::string_view text, const Canvas_Cache::Font_Entry& f, int height,
                             uint32_t color, bool opaque, uint32_t bg) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const int advance = f.metrics.horizontalAdvance(s);
    // The opaque background covers the cell: advance wide, font height tall.
    if (opaque) Fill(x, y, x + advance, y + f.height, To_Argb(bg));
    const int m = Text_Margin(f.height, height);
    // The clip is the cell plus a margin, the same box Op_Box gives a text drawn this way, so a
    // masked replay reaches only its redraw tiles.
    if (!Clip_Painter(x - m, y - m, x + advance + m, y + f.height + m)) return;
    QPainter& p = Painter();
    p.setFont(f.font);
    p.setPen(QColor::fromRgb(To_Argb(color)));
    p.drawText(QPoint(x, y + f.ascent), s);
}

// Replays a recorded text by the way it was prepared: composed glyph places, the whole-text
// sprite, or QPainter.
void Image_Canvas::Draw_Kept_Text(const Op& op, const Kept_Text& kt) {
    const Canvas_Cache::Font_Entry& f = *kt.font;
    const int x = op.a, y = op.b;
    const uint32_t argb = To_Argb(op.pen);
    if (kt.composed) {
        // Each glyph's pixels as kept, where the text's layout puts it.
        if (op.opaque) Fill(x, y, x + kt.layout.advance, y + f.height, To_Argb(op.brush));
        const Canvas_Cache::Glyph_Place* g = cache_->glyphs_.data() + kt.first_glyph;
        for (int i = 0; i < kt.glyph_count; ++i)
            Blit_Ink(f.inks[static_cast<size_t>(g[i].ink)], x + g[i].x, y + g[i].y, argb);
    } else if (kt.sprite) {
        // The text's pixels as kept from the first time it was drawn.
        const Canvas_Cache::Text_Sprite& sp = *kt.sprite;
        if (op.opaque) Fill(x, y, x + sp.advance, y + f.height, To_Argb(op.brush));
        if (!sp.ink.isNull()) Blit_Ink(sp.ink, x + sp.dx, y + sp.dy, argb);
    } else {
        // Recorded texts keep the height in c, the colour in pen and the background in brush.
        Draw_Text(x, y, std::string_view(cache_->text_bytes_).substr(kt.at, kt.size), f, op.c, op.pen, op.opaque,
                  op.brush);
    }
}

// Gives the half-open box [box[0], box[2]) × [box[1], box[3]) of pixels a recorded call may set.
// It works in int64 so the +1 and the margins cannot overflow int.
void Image_Canvas::Op_Box(const Op& op, int64_t box[4]) {
    switch (op.kind) {
        case Op::Kind::Line:
            box[0] = int64_t{std::min(op.a, op.c)};
            box[1] = int64_t{std::min(op.b, op.d)};
            // A line's box includes both ends, hence the +1.
            box[2] = int64_t{std::max(op.a, op.c)} + 1;
            box[3] = int64_t{std::max(op.b, op.d)} + 1;
            return;
        case Op::Kind::Rect:
            box[0] = op.a;
            box[1] = op.b;
            box[2] = op.c;
            box[3] = op.d;
            return;
        case Op::Kind::Ellipse: {
            box[0] = op.a;
            box[1] = op.b;
            box[2] = op.c;
            box[3] = op.d;
            // The pixels it sets may reach a little past its box.
            if (op.c - op.a < 2 || op.d - op.b < 2) return;
            // May render the ellipse now; the same sprite is then reused at replay.
            const Canvas_Cache::Shape_Sprite& sp = cache_->Ellipse_Sprite(op.a, op.b, op.c, op.d, op.pen, op.brush, w_, h_);
            if (sp.usable && !sp.pixels.isNull()) {
                box[0] = std::min<int64_t>(box[0], sp.x0);
                box[1] = std::min<int64_t>(box[1], sp.y0);
                box[2] = std::max<int64_t>(box[2], int64_t{sp.x0} + sp.pixels.width());
                box[3] = std::max<int64_t>(box[3], int64_t{sp.y0} + sp.pixels.height());
            }
            return;
        }
        case Op::Kind::Polygon: {
            const Canvas_Point* p = cache_->points_.data() + op.a;
            box[0] = box[2] = p[0].x;
            box[1] = box[3] = p[0].y;
            for (int i = 1; i < op.b; ++i) {
                box[0] = std::min<int64_t>(box[0], p[i].x);
                box[1] = std::min<int64_t>(box[1], p[i].y);
                box[2] = std::max<int64_t>(box[2], p[i].x);
                box[3] = std::max<int64_t>(box[3], p[i].y);
            }
            // The polygon's fill and outline stay within its vertices' bounding box, taken
            // inclusive.
            ++box[2];
            ++box[3];
            return;
        }
        case Op::Kind::Text: {
            const Kept_Text& kt = cache_->texts_[static_cast<size_t>(op.text)];
            const Canvas_Cache::Font_Entry& f = *kt.font;
            const int64_t x = op.a, y = op.b;
            if (kt.composed || kt.sprite) {
                // The ink, and the cell when it is filled.
                box[0] = box[1] = INT64_MAX;
                box[2] = box[3] = INT64_MIN;
                const auto add = [box](int64_t l, int64_t t, int64_t r, int64_t b) {
                    if (l >= r || t >= b) return;
                    box[0] = std::min(box[0], l);
                    box[1] = std::min(box[1], t);
                    box[2] = std::max(box[2], r);
                    box[3] = std::max(box[3], b);
                };
                if (kt.composed) {
                    const Canvas_Cache::Composed& c = kt.layout;
                    if (op.opaque) add(x, y, x + c.advance, y + f.height);
                    add(x + c.box[0], y + c.box[1], x + c.box[2], y + c.box[3]);
                } else {
                    const Canvas_Cache::Text_Sprite& sp = *kt.sprite;
                    if (op.opaque) add(x, y, x + sp.advance, y + f.height);
                    if (!sp.ink.isNull())
                        add(x + sp.dx, y + sp.dy, x + sp.dx + sp.ink.width(), y + sp.dy + sp.ink.height());
                }
            } else {
                // The same margin box that Draw_Text clips its painter to.
                const int m = Text_Margin(f.height, op.c);
                const std::string_view text = std::string_view(cache_->text_bytes_).substr(kt.at, kt.size);
                const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
                box[0] = x - m;
                box[1] = y - m;
                box[2] = x + f.metrics.horizontalAdvance(s) + m;
                box[3] = y + f.height + m;
            }
            return;
        }
    }
}

void Image_Canvas::Finish() {
    Canvas_Cache::Tile_State& t = cache_->tiles_;
    const std::vector<Op>& ops = cache_->ops_;
    const std::vector<Canvas_Point>& points = cache_->points_;
    const std::vector<Kept_Text>& texts = cache_->texts_;
    std::vector<uint8_t>& row_any = cache_->row_any_;
    // The number of recorded calls this frame, stored in the tile state.
    t.calls = ops.size();
    constexpr int SX = Canvas_Cache::Tile_X_Shift, SY = Canvas_Cache::Tile_Y_Shift;
    // This canvas's digest of each tile: every call that may reach it, in
    // order. Each call's tiles are kept for the drawing below (an empty
    // range: it reaches none).
    std::vector<uint64_t>& digest = t.next_digest;
    digest.assign(t.digest.size(), 0);
    std::vector<std::array<int, 4>>& tiles = t.call_tiles;
    tiles.assign(ops.size(), std::array<int, 4>{0, 0, -1, -1});
    // Calls that reach many tiles (the plot's and the border's fills, grid
    // lines, markers) go into one digest of their own instead, and each
    // other call's digest says how many of those came before it: a change
    // to one of them redraws every tile, which they seldom do.
    constexpr int64_t Many_Tiles = 48;
    uint64_t wide = 0x2545F4914F6CDD1Dull;
    uint64_t wide_count = 0;
    for (size_t k = 0; k < ops.size(); ++k) {
        const Op& op = ops[k];
        int64_t box[4];
        Op_Box(op, box);
        // The box is cut to the image; a call entirely outside it keeps the empty tile range and
        // is never replayed.
        const int x0 = static_cast<int>(std::clamp<int64_t>(box[0], 0, w_)), y0 = static_cast<int>(std::clamp<int64_t>(box[1], 0, h_));
        const int x1 = static_cast<int>(std::clamp<int64_t>(box[2], 0, w_)), y1 = static_cast<int>(std::clamp<int64_t>(box[3], 0, h_));
        if (x0 >= x1 || y0 >= y1) continue;
        // Inclusive tile range. Every call that reaches the image, wide or not, keeps its range
        // for the replay below.
        tiles[k] = {x0 >> SX, y0 >> SY, (x1 - 1) >> SX, (y1 - 1) >> SY};
        // The hash covers the call's kind, coordinates, colours and opaque flag, plus a polygon's
        // points and a text's digest.
        uint64_t h = Mix(Mix(Mix(static_cast<uint64_t>(op.kind), static_cast<uint32_t>(op.a)), static_cast<uint32_t>(op.b)),
                         (uint64_t{static_cast<uint32_t>(op.c)} << 32) | static_cast<uint32_t>(op.d));
        h = Mix(Mix(h, (uint64_t{op.pen} << 32) | op.brush), op.opaque);
        if (op.kind == Op::Kind::Polygon)
            for (int i = 0; i < op.b; ++i) {
                const Canvas_Point& p = points[static_cast<size_t>(op.a + i)];
                h = Mix(h, (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y));
            }
        if (op.kind == Op::Kind::Text) {
            h = Mix(h, texts[static_cast<size_t>(op.text)].digest);
        }
        // For example, 10 x 5 = 50 tiles exceeds 48, so the call goes into the wide digest.
        if (int64_t{tiles[k][2] - tiles[k][0] + 1} * (tiles[k][3] - tiles[k][1] + 1) > Many_Tiles) {
            wide = Mix(wide, h);
            ++wide_count;
            continue;
        }
        h = Mix(h, wide_count);
        for (int ty = tiles[k][1]; ty <= tiles[k][3]; ++ty) {
            uint64_t* d = digest.data() + static_cast<ptrdiff_t>(ty) * tile_cols_;
            // Calls are mixed in order, so a tile's digest also changes when the order of the
            // calls reaching it changes.
            for (int tx = tiles[k][0]; tx <= tiles[k][2]; ++tx) d[tx] = Mix(d[tx], h);
        }
    }
    const bool wide_changed = wide != t.wide_digest;
    t.wide_digest = wide;
    std::vector<uint8_t>& redraw = t.redraw;
    redraw.resize(digest.size());
    uint8_t any = 0;
    {
        const uint64_t* now = digest.data();
        const uint64_t* before = t.digest.data();
        uint8_t* r = redraw.data();
        uint8_t* w = t.written.data();
        // A new image or a changed wide digest marks every tile.
        const uint8_t all = all_tiles_ || wide_changed ? 1 : 0;
        const int rows = static_cast<int>(digest.size() / static_cast<size_t>(tile_cols_));
        row_any.assign(static_cast<size_t>(rows), 0);
        for (int ty = 0; ty < rows; ++ty) {
            uint8_t row = 0;
            for (size_t i = static_cast<size_t>(ty) * static_cast<size_t>(tile_cols_), e = i + static_cast<size_t>(tile_cols_);
                 i < e; ++i) {
                // A tile is redrawn when its digest differs from the last frame's. Its written
                // flag stays set until Take_Changes clears it.
                r[i] = all | static_cast<uint8_t>(now[i] != before[i]);
                w[i] |= r[i];
                row |= r[i];
            }
            row_any[static_cast<size_t>(ty)] = row;
            any |= row;
        }
    }
    // This frame's digests become the ones the next frame compares against; the old buffer is
    // reused as next_digest.
    t.digest.swap(digest);
    // Nothing changed: the image already holds these pixels from the last frame.
    if (!any) return;
    // Every call that reaches a tile being redrawn, again in order, into
    // those tiles only: they come out exactly as if all had been drawn at
    // once.
    mask_ = redraw.data();
    for (size_t k = 0; k < ops.size(); ++k) {
        const std::array<int, 4>& r = tiles[k];
        bool reaches = false;
        for (int ty = r[1]; ty <= r[3] && !reaches; ++ty) {
            // Rows with no redraw tile are skipped without scanning them.
            if (!row_any[static_cast<size_t>(ty)]) continue;
            const uint8_t* m = mask_ + static_cast<ptrdiff_t>(ty) * tile_cols_;
            for (int tx = r[0]; tx <= r[2]; ++tx)
                if (m[tx]) {
                    reaches = true;
                    break;
                }
        }
        if (!reaches) continue;
        const Op& op = ops[k];
        switch (op.kind) {
            case Op::Kind::Line: Draw_Line(op.a, op.b, op.c, op.d, op.pen); break;
            case Op::Kind::Rect: Fill(op.a, op.b, op.c, op.d, To_Argb(op.brush)); break;
            case Op::Kind::Polygon: Draw_Polygon(points.data() + op.a, op.b, op.pen, op.brush); break;
            case Op::Kind::Ellipse: Draw_Ellipse(op.a, op.b, op.c, op.d, op.pen, op.brush); break;
            case Op::Kind::Text: Draw_Kept_Text(op, texts[static_cast<size_t>(op.text)]); break;
        }
    }
    // Cleared so drawing after the replay is no longer held to the mask.
    mask_ = nullptr;
}


// --- Screen_Front -------------------------------------------------------

QRegion Screen_Front::Take_Changes(const QImage& screen, Canvas_Cache& cache) {
    // A null screen gives an empty region.
    if (screen.isNull()) return {};
    const int w = screen.width(), h = screen.height();
    Canvas_Cache::Tile_State& k = cache.Tiles();
    // The written flags describe this screen only if the last finished canvas drew into this same
    // image and size. Otherwise every tile is compared.
    const bool flags_hold = k.image_key == screen.cacheKey() && k.w == w && k.h == h && !k.written.empty();
    if (front_.size() != screen.size() || front_.format() != screen.format()) {
        // A new size or format: the whole screen is copied and reported.
        front_ = screen.copy();
        if (flags_hold) std::fill(k.written.begin(), k.written.end(), uint8_t{0});
        return QRegion(front_.rect());
    }
    constexpr int SX = Canvas_Cache::Tile_X_Shift, SY = Canvas_Cache::Tile_Y_Shift, TW = 1 << SX;
    const int cols = ((w - 1) >> SX) + 1, rows = ((h - 1) >> SY) + 1;
    const qsizetype from_stride = screen.bytesPerLine(), to_stride = front_.bytesPerLine();
    const uchar* from = screen.constBits();
    uchar* to = front_.bits();
    // Each tile row gives its runs of changed tiles, left to right: the
    // y-x order and the equal heights QRegion::setRects asks for.
    std::vector<QRect>& rects = rects_;
    rects.clear();
    for (int ty = 0; ty < rows; ++ty) {
        const int y0 = ty << SY, y1 = std::min(y0 + (1 << SY), h);
        int run = -1;
        // The extra pass with tx == cols is never a changed tile, so it closes a run that reaches
        // the right edge.
        for (int tx = 0; tx <= cols; ++tx) {
            bool changed = false;
            if (tx < cols && (!flags_hold || k.written[static_cast<size_t>(ty * cols + tx)])) {
                const int x0 = tx << SX, bytes = (std::min(x0 + TW, w) - x0) * 4;
                // Rows before the first difference are already equal. From that row on, each row
                // is copied without comparing further.
                for (int y = y0; y < y1; ++y) {
                    const uchar* a = from + y * from_stride + x0 * 4;
                    uchar* b = to + y * to_stride + x0 * 4;
                    if (!changed) changed = bytes == TW * 4 ? std::memcmp(b, a, TW * 4) != 0  // inlined
                                                           : std::memcmp(b, a, static_cast<size_t>(bytes)) != 0;
                    if (changed) std::memcpy(b, a, static_cast<size_t>(bytes));
                }
            }
            if (changed && run < 0) run = tx;
            if (!changed && run >= 0) {
                // The last tile of a run may stick out past the image, so the width is cut to w.
                rects.emplace_back(run << SX, y0, (std::min(tx << SX, w)) - (run << SX), y1 - y0);
                run = -1;
            }
        }
    }
    // Cleared so the next call compares only tiles written since.
    if (flags_hold) std::fill(k.written.begin(), k.written.end(), uint8_t{0});
    QRegion region;
    // The rects come tile row by tile row, left to right, with equal heights in a row, as setRects
    // requires.
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// --- Recording_Canvas ---------------------------------------------------

void Recording_Canvas::Line(int x0, int y0, int x1, int y1, uint32_t pen) {
    calls_.push_back({Kind::Line, {{x0, y0}, {x1, y1}}, pen, 0, {}, {}, 0, false});
}

void Recording_Canvas::Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) {
    // A rectangle records its brush in both colour fields.
    calls_.push_back({Kind::Rect, {{left, top}, {right, bottom}}, brush, brush, {}, {}, 0, false});
}

void Recording_Canvas::Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) {
    // A negative count records no points.
    calls_.push_back({Kind::Polygon, std::vector<Canvas_Point>(pts, pts + std::max(count, 0)), pen, brush, {}, {}, 0,
                      false});
}

void Recording_Canvas::Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) {
    calls_.push_back({Kind::Ellipse, {{left, top}, {right, bottom}}, pen, brush, {}, {}, 0, false});
}

void Recording_Canvas::Text(int x, int y, std::string_view text, const char* font, int height, uint32_t color,
                            bool opaque, uint32_t bg) {
    calls_.push_back({Kind::Text, {{x, y}}, color, bg, std::string(text), font, height, opaque});
}

// Pointers to the text calls, in the order they were recorded.
std::vector<const Recording_Canvas::Call*> Recording_Canvas::Texts() const {
    std::vector<const Call*> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::Text) out.push_back(&c);
    return out;
}

const Recording_Canvas::Call* Recording_Canvas::Find_Text(const std::string& prefix) const {
    for (const auto& c : calls_)
        if (c.kind == Kind::Text && c.text.rfind(prefix, 0) == 0) return &c;
    return nullptr;
}

}  // namespace tovan
