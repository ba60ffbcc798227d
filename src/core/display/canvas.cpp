#include "display/canvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace tovan {

namespace {

constexpr std::align_val_t Row_Align{64};

void Free_Screen_Image(void* mem) { ::operator delete(mem, Row_Align); }

// Fills n pixels from p on. Blocks of eight pixels are copied from a
// register-sized pattern, which every compiler turns into vector stores
// (a plain loop stays scalar at the usual optimisation level).
void Fill_Pixels(uint32_t* p, ptrdiff_t n, uint32_t argb) {
    uint32_t block[8];
    for (uint32_t& b : block) b = argb;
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

}  // namespace

QImage Make_Screen_Image(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    qsizetype stride = (qsizetype{width} * 4 + 63) / 64 * 64;
    if (stride % 512 == 0) stride += 64;
    void* mem = ::operator new(static_cast<size_t>(stride) * static_cast<size_t>(height), Row_Align);
    return QImage(static_cast<uchar*>(mem), width, height, stride, QImage::Format_RGB32, Free_Screen_Image, mem);
}

const Canvas_Cache::Font_Entry& Canvas_Cache::Font(const char* face, int height) {
    auto key = std::make_pair(std::string(face), height);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        const QFont f = Image_Canvas::Make_Font(face, height);
        const QFontMetrics fm(f);
        it = fonts_.emplace(std::move(key), Font_Entry{f, fm, fm.ascent(), fm.height()}).first;
    }
    return it->second;
}

const Canvas_Cache::Text_Sprite& Canvas_Cache::Sprite(const char* face, int height, uint32_t argb,
                                                      const std::string& text) {
    std::string key = text;
    key += '\0';
    key += face;
    key += '\0';
    key += std::to_string(height) + ' ' + std::to_string(argb);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    const Font_Entry& f = Font(face, height);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    Text_Sprite sp;
    sp.advance = f.metrics.horizontalAdvance(s);
    // Drawn as the canvas draws it, at a whole-pixel offset into a
    // transparent image with a text height of margin on every side.
    const int m = std::max(f.height, height) + 2;
    QImage img(sp.advance + 2 * m, f.height + 2 * m, QImage::Format_ARGB32_Premultiplied);
    img.fill(0u);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(f.font);
        p.setPen(QColor::fromRgb(argb));
        p.drawText(QPoint(m, m + f.ascent), s);
    }
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t a = row[x] >> 24;
            if (a == 0) continue;
            if (a != 255) sp.usable = false;  // a blended pixel: draw such a text directly
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 >= 0) {
        if (x0 == 0 || y0 == 0 || x1 == img.width() - 1 || y1 == img.height() - 1) sp.usable = false;
        sp.dx = x0 - m;
        sp.dy = y0 - m;
        sp.ink = img.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }
    return sprites_.emplace(std::move(key), std::move(sp)).first->second;
}

Image_Canvas::Image_Canvas(QImage& image, Canvas_Cache* cache)
    : image_(image), cache_(cache ? cache : &own_cache_) {
    if (image_.format() != QImage::Format_RGB32) image_ = image_.convertToFormat(QImage::Format_RGB32);
    // The key before bits(), which detaches the image and so moves it on.
    const qint64 key = image_.cacheKey();
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
    w_ = image_.width();
    h_ = image_.height();
    if (cache && w_ > 0 && h_ > 0) {
        deferred_ = true;
        Canvas_Cache::Tile_State& t = cache->tiles_;
        const int cols = ((w_ - 1) >> Canvas_Cache::Tile_X_Shift) + 1, rows = ((h_ - 1) >> Canvas_Cache::Tile_Y_Shift) + 1;
        tile_cols_ = cols;
        const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows);
        if (t.image_key != key || t.w != w_ || t.h != h_ || t.digest.size() != n) {
            // Another image, or this one changed behind the cache's back.
            all_tiles_ = true;
            t.w = w_;
            t.h = h_;
            t.digest.assign(n, 0);
            t.written.assign(n, 1);
        }
        t.image_key = 0;  // until this canvas ends: one left alive keeps nothing valid
        ops_.reserve(t.calls + 64);
        // Texts that change at every redraw must not pile up; cleared only
        // here, so that the sprites of this canvas's texts stay in place.
        if (cache->sprites_.size() > 512) cache->sprites_.clear();
    }
}

Image_Canvas::~Image_Canvas() {
    if (deferred_) Finish();
    if (painter_.isActive()) painter_.end();
    if (deferred_) cache_->tiles_.image_key = image_.cacheKey();
}

QPainter& Image_Canvas::Painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
    }
    return painter_;
}

void Image_Canvas::Line(int x0, int y0, int x1, int y1, uint32_t pen) {
    if (deferred_)
        ops_.push_back({Op::Kind::Line, false, x0, y0, x1, y1, pen, 0, 0});
    else
        Draw_Line(x0, y0, x1, y1, pen);
}

void Image_Canvas::Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) {
    if (deferred_)
        ops_.push_back({Op::Kind::Rect, false, left, top, right, bottom, 0, brush, 0});
    else
        Fill(left, top, right, bottom, To_Argb(brush));
}

void Image_Canvas::Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) {
    if (count <= 0) return;
    if (deferred_) {
        ops_.push_back({Op::Kind::Polygon, false, static_cast<int>(points_.size()), count, 0, 0, pen, brush, 0});
        points_.insert(points_.end(), pts, pts + count);
    } else {
        Draw_Polygon(pts, count, pen, brush);
    }
}

void Image_Canvas::Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) {
    if (deferred_)
        ops_.push_back({Op::Kind::Ellipse, false, left, top, right, bottom, pen, brush, 0});
    else
        Draw_Ellipse(left, top, right, bottom, pen, brush);
}

void Image_Canvas::Text(int x, int y, const std::string& text, const char* font, int height, uint32_t color,
                        bool opaque, uint32_t bg) {
    if (text.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (deferred_) {
        const Canvas_Cache::Text_Sprite* sp = &cache_->Sprite(font, height, To_Argb(color), text);
        ops_.push_back({Op::Kind::Text, opaque, x, y, height, 0, color, bg, static_cast<int>(texts_.size())});
        texts_.push_back({text, font, sp->usable ? sp : nullptr});
    } else {
        Draw_Text(x, y, text, font, height, color, opaque, bg, nullptr);
    }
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
    if (len == 0) return;  // the end pixel is excluded: nothing at all
    const int64_t maj0 = x_major ? x0 : y0, min0 = x_major ? y0 : x0;
    const int64_t s_maj = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t s_min = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t d_maj = len, d_min = x_major ? ady : adx;
    const int64_t lim = x_major ? w_ : h_;
    int64_t i_lo, i_hi;
    if (s_maj > 0) {
        i_lo = -maj0;
        i_hi = lim - 1 - maj0;
    } else {
        i_lo = maj0 - (lim - 1);
        i_hi = maj0;
    }
    i_lo = std::max<int64_t>(i_lo, 0);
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
        if (mn >= 0 && mn < lim_min) {
            if (x_major)
                Put(static_cast<int>(mj), static_cast<int>(mn), argb);
            else
                Put(static_cast<int>(mn), static_cast<int>(mj), argb);
        }
        rem += 2 * d_min;
        if (rem >= two) {
            rem -= two;
            ++q;
        }
    }
}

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
    for (int ty = y0 >> SY; ty <= (y1 - 1) >> SY; ++ty) {
        const int ya = std::max(y0, ty << SY), yb = std::min(y1, (ty + 1) << SY);
        const uint8_t* m = mask_ + ty * tile_cols_;
        int run = -1;
        for (int tx = x0 >> SX; tx <= (x1 - 1) >> SX; ++tx) {
            if (m[tx]) {
                if (run < 0) run = std::max(x0, tx << SX);
            } else if (run >= 0) {
                fill(ya, yb, run, tx << SX);
                run = -1;
            }
        }
        if (run >= 0) fill(ya, yb, run, x1);
    }
}

// Even-odd fill sampled at pixel centres, then the pen outline.
void Image_Canvas::Draw_Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) {
    if (count <= 0) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < count; ++i) {
        ymin = std::min(ymin, pts[i].y);
        ymax = std::max(ymax, pts[i].y);
    }
    const uint32_t argb = To_Argb(brush);
    std::vector<double> xs;
    for (int y = std::max(ymin, 0); y < std::min(ymax, h_); ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const Canvas_Point a = pts[i], b = pts[(i + 1) % count];
            if (a.y == b.y) continue;
            const double ya = a.y, yb = b.y;
            if ((yc >= ya && yc < yb) || (yc >= yb && yc < ya))
                xs.push_back(a.x + (yc - ya) * (double(b.x) - a.x) / (yb - ya));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double xa = std::clamp(std::ceil(xs[k] - 0.5), -1.0, double(w_));
            const double xb = std::clamp(std::ceil(xs[k + 1] - 0.5), -1.0, double(w_));
            Span(y, static_cast<int>(xa), static_cast<int>(xb), argb);
        }
    }
    for (int i = 0; i < count; ++i) {
        const Canvas_Point a = pts[i], b = pts[(i + 1) % count];
        Draw_Line(a.x, a.y, b.x, b.y, pen);
    }
}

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
    if (right - left < 2 || bottom - top < 2) return;
    // Held to the box: a very flat ellipse's outline would reach past it.
    if (!Clip_Painter(left, top, right, bottom)) return;
    QPainter& p = Painter();
    p.setPen(QPen(QColor::fromRgb(To_Argb(pen)), 0));
    p.setBrush(QColor::fromRgb(To_Argb(brush)));
    // Aliased outlines cover width + 1 pixels: left..right-1.
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

QFont Image_Canvas::Make_Font(const char* font, int height) {
    QFont f;
    f.setFamilies({QString::fromUtf8(font), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::clamp(height, 1, 200));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

namespace {

// Margin around a text's cell that a text drawn without a sprite may reach.
int Text_Margin(const Canvas_Cache::Font_Entry& f, int height) { return std::max(f.height, height) + 2; }

}  // namespace

void Image_Canvas::Draw_Text(int x, int y, const std::string& text, const char* font, int height, uint32_t color,
                             bool opaque, uint32_t bg, const Canvas_Cache::Text_Sprite* sprite) {
    const Canvas_Cache::Font_Entry& f = cache_->Font(font, height);
    if (sprite) {
        // The text's pixels as kept from the first time it was drawn.
        const uint32_t argb = To_Argb(color);
        const Canvas_Cache::Text_Sprite& sp = *sprite;
        if (opaque) Fill(x, y, x + sp.advance, y + f.height, To_Argb(bg));
        if (sp.ink.isNull()) return;
        const int ix = x + sp.dx, iy = y + sp.dy;
        const int cx0 = std::max(ix, 0), cx1 = std::min(ix + sp.ink.width(), w_);
        const int cy0 = std::max(iy, 0), cy1 = std::min(iy + sp.ink.height(), h_);
        for (int yy = cy0; yy < cy1; ++yy) {
            const auto* from = reinterpret_cast<const uint32_t*>(sp.ink.constScanLine(yy - iy)) - ix;
            auto* to = reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(yy) * stride_);
            for (int xx = cx0; xx < cx1; ++xx)
                if (from[xx] && Writable(xx, yy)) to[xx] = argb;
        }
        return;
    }
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const int advance = f.metrics.horizontalAdvance(s);
    if (opaque) Fill(x, y, x + advance, y + f.height, To_Argb(bg));
    const int m = Text_Margin(f, height);
    if (!Clip_Painter(x - m, y - m, x + advance + m, y + f.height + m)) return;
    QPainter& p = Painter();
    p.setFont(f.font);
    p.setPen(QColor::fromRgb(To_Argb(color)));
    p.drawText(QPoint(x, y + f.ascent), s);
}

void Image_Canvas::Op_Box(const Op& op, int64_t box[4]) {
    switch (op.kind) {
        case Op::Kind::Line:
            box[0] = int64_t{std::min(op.a, op.c)};
            box[1] = int64_t{std::min(op.b, op.d)};
            box[2] = int64_t{std::max(op.a, op.c)} + 1;
            box[3] = int64_t{std::max(op.b, op.d)} + 1;
            return;
        case Op::Kind::Rect:
        case Op::Kind::Ellipse:  // held to its box when drawn
            box[0] = op.a;
            box[1] = op.b;
            box[2] = op.c;
            box[3] = op.d;
            return;
        case Op::Kind::Polygon: {
            const Canvas_Point* p = points_.data() + op.a;
            box[0] = box[2] = p[0].x;
            box[1] = box[3] = p[0].y;
            for (int i = 1; i < op.b; ++i) {
                box[0] = std::min<int64_t>(box[0], p[i].x);
                box[1] = std::min<int64_t>(box[1], p[i].y);
                box[2] = std::max<int64_t>(box[2], p[i].x);
                box[3] = std::max<int64_t>(box[3], p[i].y);
            }
            ++box[2];
            ++box[3];
            return;
        }
        case Op::Kind::Text: {
            const Kept_Text& kt = texts_[static_cast<size_t>(op.text)];
            const Canvas_Cache::Font_Entry& f = cache_->Font(kt.font.c_str(), op.c);
            const int64_t x = op.a, y = op.b;
            if (kt.sprite) {
                // The ink, and the cell when it is filled.
                const Canvas_Cache::Text_Sprite& sp = *kt.sprite;
                box[0] = box[1] = INT64_MAX;
                box[2] = box[3] = INT64_MIN;
                const auto add = [box](int64_t l, int64_t t, int64_t r, int64_t b) {
                    if (l >= r || t >= b) return;
                    box[0] = std::min(box[0], l);
                    box[1] = std::min(box[1], t);
                    box[2] = std::max(box[2], r);
                    box[3] = std::max(box[3], b);
                };
                if (op.opaque) add(x, y, x + sp.advance, y + f.height);
                if (!sp.ink.isNull())
                    add(x + sp.dx, y + sp.dy, x + sp.dx + sp.ink.width(), y + sp.dy + sp.ink.height());
            } else {
                const int m = Text_Margin(f, op.c);
                const QString s = QString::fromUtf8(kt.text.data(), static_cast<qsizetype>(kt.text.size()));
                box[0] = x - m;
                box[1] = y - m;
                box[2] = x + f.metrics.horizontalAdvance(s) + m;
                box[3] = y + f.height + m;
            }
            return;
        }
    }
}

namespace {

inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

}  // namespace

void Image_Canvas::Finish() {
    Canvas_Cache::Tile_State& t = cache_->tiles_;
    t.calls = ops_.size();
    constexpr int SX = Canvas_Cache::Tile_X_Shift, SY = Canvas_Cache::Tile_Y_Shift;
    // This canvas's digest of each tile: every call that may reach it, in
    // order. Each call's tiles are kept for the drawing below (an empty
    // range: it reaches none).
    std::vector<uint64_t>& digest = t.next_digest;
    digest.assign(t.digest.size(), 0);
    std::vector<std::array<int, 4>>& tiles = t.call_tiles;
    tiles.assign(ops_.size(), std::array<int, 4>{0, 0, -1, -1});
    // Calls that reach many tiles (the plot's and the border's fills, grid
    // lines, markers) go into one digest of their own instead, and each
    // other call's digest says how many of those came before it: a change
    // to one of them redraws every tile, which they seldom do.
    constexpr int64_t Many_Tiles = 48;
    uint64_t wide = 0x2545F4914F6CDD1Dull;
    uint64_t wide_count = 0;
    for (size_t k = 0; k < ops_.size(); ++k) {
        const Op& op = ops_[k];
        int64_t box[4];
        Op_Box(op, box);
        const int x0 = static_cast<int>(std::clamp<int64_t>(box[0], 0, w_)), y0 = static_cast<int>(std::clamp<int64_t>(box[1], 0, h_));
        const int x1 = static_cast<int>(std::clamp<int64_t>(box[2], 0, w_)), y1 = static_cast<int>(std::clamp<int64_t>(box[3], 0, h_));
        if (x0 >= x1 || y0 >= y1) continue;
        tiles[k] = {x0 >> SX, y0 >> SY, (x1 - 1) >> SX, (y1 - 1) >> SY};
        uint64_t h = Mix(Mix(Mix(static_cast<uint64_t>(op.kind), static_cast<uint32_t>(op.a)), static_cast<uint32_t>(op.b)),
                         (uint64_t{static_cast<uint32_t>(op.c)} << 32) | static_cast<uint32_t>(op.d));
        h = Mix(Mix(h, (uint64_t{op.pen} << 32) | op.brush), op.opaque);
        if (op.kind == Op::Kind::Polygon)
            for (int i = 0; i < op.b; ++i) {
                const Canvas_Point& p = points_[static_cast<size_t>(op.a + i)];
                h = Mix(h, (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y));
            }
        if (op.kind == Op::Kind::Text) {
            const Kept_Text& kt = texts_[static_cast<size_t>(op.text)];
            h = Mix(Mix(h, std::hash<std::string>{}(kt.text)), std::hash<std::string>{}(kt.font));
        }
        if (int64_t{tiles[k][2] - tiles[k][0] + 1} * (tiles[k][3] - tiles[k][1] + 1) > Many_Tiles) {
            wide = Mix(wide, h);
            ++wide_count;
            continue;
        }
        h = Mix(h, wide_count);
        for (int ty = tiles[k][1]; ty <= tiles[k][3]; ++ty) {
            uint64_t* d = digest.data() + static_cast<ptrdiff_t>(ty) * tile_cols_;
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
        const uint8_t all = all_tiles_ || wide_changed ? 1 : 0;
        const int rows = static_cast<int>(digest.size() / static_cast<size_t>(tile_cols_));
        row_any_.assign(static_cast<size_t>(rows), 0);
        for (int ty = 0; ty < rows; ++ty) {
            uint8_t row = 0;
            for (size_t i = static_cast<size_t>(ty) * static_cast<size_t>(tile_cols_), e = i + static_cast<size_t>(tile_cols_);
                 i < e; ++i) {
                r[i] = all | static_cast<uint8_t>(now[i] != before[i]);
                w[i] |= r[i];
                row |= r[i];
            }
            row_any_[static_cast<size_t>(ty)] = row;
            any |= row;
        }
    }
    t.digest.swap(digest);
    if (!any) return;
    // Every call that reaches a tile being redrawn, again in order, into
    // those tiles only: they come out exactly as if all had been drawn at
    // once.
    mask_ = redraw.data();
    for (size_t k = 0; k < ops_.size(); ++k) {
        const std::array<int, 4>& r = tiles[k];
        bool reaches = false;
        for (int ty = r[1]; ty <= r[3] && !reaches; ++ty) {
            if (!row_any_[static_cast<size_t>(ty)]) continue;
            const uint8_t* m = mask_ + static_cast<ptrdiff_t>(ty) * tile_cols_;
            for (int tx = r[0]; tx <= r[2]; ++tx)
                if (m[tx]) {
                    reaches = true;
                    break;
                }
        }
        if (!reaches) continue;
        const Op& op = ops_[k];
        switch (op.kind) {
            case Op::Kind::Line: Draw_Line(op.a, op.b, op.c, op.d, op.pen); break;
            case Op::Kind::Rect: Fill(op.a, op.b, op.c, op.d, To_Argb(op.brush)); break;
            case Op::Kind::Polygon: Draw_Polygon(points_.data() + op.a, op.b, op.pen, op.brush); break;
            case Op::Kind::Ellipse: Draw_Ellipse(op.a, op.b, op.c, op.d, op.pen, op.brush); break;
            case Op::Kind::Text: {
                const Kept_Text& kt = texts_[static_cast<size_t>(op.text)];
                Draw_Text(op.a, op.b, kt.text, kt.font.c_str(), op.c, op.pen, op.opaque, op.brush, kt.sprite);
                break;
            }
        }
    }
    mask_ = nullptr;
}

// --- Screen_Front -------------------------------------------------------

QRegion Screen_Front::Take_Changes(const QImage& screen, Canvas_Cache& cache) {
    if (screen.isNull()) return {};
    const int w = screen.width(), h = screen.height();
    Canvas_Cache::Tile_State& k = cache.Tiles();
    const bool flags_hold = k.image_key == screen.cacheKey() && k.w == w && k.h == h && !k.written.empty();
    if (front_.size() != screen.size() || front_.format() != screen.format()) {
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
    std::vector<QRect> rects;
    for (int ty = 0; ty < rows; ++ty) {
        const int y0 = ty << SY, y1 = std::min(y0 + (1 << SY), h);
        int run = -1;
        for (int tx = 0; tx <= cols; ++tx) {
            bool changed = false;
            if (tx < cols && (!flags_hold || k.written[static_cast<size_t>(ty * cols + tx)])) {
                const int x0 = tx << SX, bytes = (std::min(x0 + TW, w) - x0) * 4;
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
                rects.emplace_back(run << SX, y0, (std::min(tx << SX, w)) - (run << SX), y1 - y0);
                run = -1;
            }
        }
    }
    if (flags_hold) std::fill(k.written.begin(), k.written.end(), uint8_t{0});
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// --- Recording_Canvas ---------------------------------------------------

void Recording_Canvas::Line(int x0, int y0, int x1, int y1, uint32_t pen) {
    calls_.push_back({Kind::Line, {{x0, y0}, {x1, y1}}, pen, 0, {}, {}, 0, false});
}

void Recording_Canvas::Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) {
    calls_.push_back({Kind::Rect, {{left, top}, {right, bottom}}, brush, brush, {}, {}, 0, false});
}

void Recording_Canvas::Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) {
    calls_.push_back({Kind::Polygon, std::vector<Canvas_Point>(pts, pts + std::max(count, 0)), pen, brush, {}, {}, 0,
                      false});
}

void Recording_Canvas::Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) {
    calls_.push_back({Kind::Ellipse, {{left, top}, {right, bottom}}, pen, brush, {}, {}, 0, false});
}

void Recording_Canvas::Text(int x, int y, const std::string& text, const char* font, int height, uint32_t color,
                            bool opaque, uint32_t bg) {
    calls_.push_back({Kind::Text, {{x, y}}, color, bg, text, font, height, opaque});
}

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
