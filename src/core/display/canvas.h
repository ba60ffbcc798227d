#pragma once
// Drawing surface of the oscillogram area. Pixel rules:
// - a line covers its start pixel and excludes its end pixel;
// - a filled rectangle covers its top-left corner and excludes its
//   bottom-right corner;
// - polygons and ellipses are filled with the brush and outlined with the
//   pen (the outline as lines through the vertices back to the start);
// - text is placed with its cell's top-left corner at the given point.
// Colours are 0x00BBGGRR values.
//
// Image_Canvas rasterises into a QImage; Recording_Canvas only logs the
// calls, so that tests can read texts and positions.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovan {

struct Canvas_Point {
    int x = 0;
    int y = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void Line(int x0, int y0, int x1, int y1, uint32_t pen) = 0;
    virtual void Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) = 0;
    virtual void Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) = 0;
    // Ellipse inside the box left..right-1, top..bottom-1.
    virtual void Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) = 0;
    // UTF-8 text; opaque fills the text cell with bg first.
    virtual void Text(int x, int y, std::string_view text, const char* font, int height, uint32_t color,
                      bool opaque, uint32_t bg) = 0;

    // Open polyline: every segment excludes its end pixel, so the last
    // point is not drawn.
    void Polyline(const Canvas_Point* pts, int count, uint32_t pen) {
        for (int i = 1; i < count; ++i) Line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, pen);
    }
};

// 0x00BBGGRR to the QImage's 0xAARRGGBB.
inline uint32_t To_Argb(uint32_t c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// An RGB32 image for repeated drawing: rows start on 64-byte boundaries
// and the row stride is never a multiple of 512 bytes, so that the pixels
// of one column do not all fall into the same few cache sets (widths such
// as 1280 or 2560 would otherwise make vertical runs several times
// slower).
QImage Make_Screen_Image(int width, int height);

// What an Image_Canvas keeps from one screen to the next: the fonts it
// resolved, their metrics and glyphs, the texts and shapes it drew, a
// summary of what it drew into each part of the image last time, and room
// for the calls of the next canvas. One canvas at a time uses a cache (a
// second one made while the first is alive draws at once); use one per
// thread.
class Canvas_Cache {
public:
    // The pixels of one character as a text places it: its ink (an index
    // into the font's inks, -1: none) and the ink's offset from the pen's
    // whole pixel and from the top of the text's cell. A character has one
    // per fractional pen position (1/64 pixel), since the position of a
    // glyph within a text may fall anywhere between two pixels.
    struct Glyph_Variant {
        int ink = -1;
        int dx = 0, dy = 0;
    };
    struct Glyph_Char {
        char32_t code = 0;
        int32_t advance = 0;  // 1/64 pixel
        bool usable = true;   // false: drawn with blended pixels or reaching past the margin
        std::array<Glyph_Variant, 64> variants;
    };
    struct Font_Entry {
        std::string face;
        int size = 0;  // the pixel height asked for
        QFont font;
        QFontMetrics metrics;
        QFontMetricsF metrics_f;
        int ascent = 0;
        int height = 0;
        // Characters met so far and what they draw: their ids by code
        // point (below Low_Chars in a table, id + 1, 0: not met yet).
        std::vector<int16_t> low_ids;
        std::unordered_map<char32_t, int> char_ids;
        std::vector<Glyph_Char> chars;
        std::vector<QImage> inks;  // ARGB32_Premultiplied, alpha 0 or 255
        // The adjustment (1/64 pixel) between two characters, or No_Pair:
        // the two are not drawn as their two glyphs side by side (a
        // ligature, say). By their ids: both below Low_Ids in a table
        // (Unchecked: not drawn yet), the others (first << 32 | second).
        std::vector<int32_t> low_pairs;
        std::unordered_map<uint64_t, int32_t> pairs;

        Font_Entry(const char* face_name, int pixel_size, const QFont& f)
            : face(face_name), size(pixel_size), font(f), metrics(f), metrics_f(f),
              ascent(metrics.ascent()), height(metrics.height()) {}
    };
    static constexpr int32_t No_Pair = INT32_MIN, Unchecked = INT32_MIN + 1;
    static constexpr int Low_Chars = 0x530, Low_Ids = 128;

    Canvas_Cache() = default;
    Canvas_Cache(const Canvas_Cache&) = delete;
    Canvas_Cache& operator=(const Canvas_Cache&) = delete;

    const Font_Entry& Font(const char* face, int height);

    // A text as drawn once: its advance and the pixels its glyphs set,
    // relative to the text's cell (ink null: none). For texts that are not
    // laid out from kept glyphs (see Compose); kept for the texts of the
    // last few hundred redraws, so that a text that stays is not laid out
    // and rasterised again.
    struct Text_Sprite {
        int advance = 0;
        int dx = 0, dy = 0;  // the ink's top-left corner from the cell's
        QImage ink;          // ARGB32_Premultiplied, alpha 0 or 255
        bool usable = true;  // false: blended pixels, or glyphs reaching past the margin drawn
    };
    const Text_Sprite& Sprite(const char* face, int height, uint32_t argb, std::string_view text);

    // The image is cut into tiles of 16 x 8 pixels (those at the right and
    // bottom edges hold what is left). For each tile: a 64-bit digest of
    // the calls that reached it in the last canvas, in order. A canvas
    // writes only the tiles whose digest changed: the others would come
    // out as they are, since every call sets pixels whatever was there.
    // Each tile also has a flag, written since the flags were last taken
    // (Screen_Front), so that only those tiles are looked at for what
    // changed on the screen.
    static constexpr int Tile_X_Shift = 4, Tile_Y_Shift = 3;
    struct Tile_State {
        qint64 image_key = 0;  // cacheKey() of the image when the last canvas over it ended
        int w = 0, h = 0;
        std::vector<uint64_t> digest;
        uint64_t wide_digest = 0;  // of the calls that reach many tiles
        std::vector<uint8_t> written;
        // Room kept for the next canvas.
        std::vector<uint64_t> next_digest;
        std::vector<uint8_t> redraw;
        std::vector<std::array<int, 4>> call_tiles;
        size_t calls = 0;
    };
    Tile_State& Tiles() { return tiles_; }

private:
    friend class Image_Canvas;

    // A text laid out from the kept glyphs of its characters, as QPainter
    // lays it out: each glyph at the sum of the advances before it and of
    // the adjustments between neighbours, with the ink that glyph has at
    // that fractional position. A character's glyphs are drawn once for
    // all 64 positions when it is first met, and a pair of neighbours is
    // drawn once to check that it is drawn as its two glyphs. Appends the
    // glyphs to `out` (x, y of the ink relative to the cell) and gives the
    // advance and the box of the ink; false (nothing appended): the text
    // has a character or a pair that is not drawn this way.
    struct Glyph_Place {
        int x, y, ink;
    };
    struct Composed {
        int advance = 0;
        int box[4] = {0, 0, 0, 0};  // ink's left, top, right, bottom from the cell (empty: none)
    };
    bool Compose(Font_Entry& font, std::string_view text, std::vector<Glyph_Place>& out, Composed& result);

    Font_Entry& Font_Of(const char* face, int height);
    int Char_Id(Font_Entry& f, char32_t c);
    bool Pair(Font_Entry& f, int a, int b, int32_t* adjust);

    // An ellipse as QPainter draws it on an image of the size given, at
    // the same place: its pixels (alpha 0: left as they were).
    struct Shape_Sprite {
        int box[4];
        uint32_t pen, brush;
        int image_w, image_h;
        int x0, y0;
        QImage pixels;
        bool usable = true;
    };
    const Shape_Sprite& Ellipse_Sprite(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush,
                                       int image_w, int image_h);

    // A call kept until the canvas ends.
    struct Op {
        enum class Kind : uint8_t { Line, Rect, Polygon, Ellipse, Text } kind;
        bool opaque;
        int a, b, c, d;       // line ends, rectangle or box; polygon: first point and count; text: x, y, height
        uint32_t pen, brush;  // text: colour and background
        int text;             // text: index into texts_
    };
    struct Kept_Text {
        const Font_Entry* font;
        size_t at, size;  // the text's bytes in text_bytes_
        uint64_t digest;
        bool composed;    // glyphs first_glyph.. in glyphs_, else the sprite or the painter
        int first_glyph, glyph_count;
        Composed layout;
        const Text_Sprite* sprite;  // not composed: its kept pixels, or nullptr: drawn by the painter
    };

    std::vector<std::unique_ptr<Font_Entry>> fonts_;
    std::unordered_map<std::string, Text_Sprite> sprites_;
    std::string sprite_key_;
    std::vector<Shape_Sprite> ellipses_;
    Tile_State tiles_;
    // The calls of the canvas under way, kept here so that their storage
    // serves one canvas after another.
    bool in_use_ = false;
    std::vector<Op> ops_;
    std::vector<Canvas_Point> points_;  // of the kept polygons
    std::vector<Kept_Text> texts_;
    std::string text_bytes_;
    std::vector<Glyph_Place> glyphs_;
    std::vector<uint8_t> row_any_;  // a tile row has a tile to write
    std::vector<double> crossings_;  // a polygon's edges on one row
};

class Image_Canvas final : public Canvas {
public:
    // The image is converted to Format_RGB32 when it has another format.
    // cache: kept between canvases (optional). Without one, every call is
    // drawn at once. With one, the calls are drawn when the canvas ends,
    // into the tiles whose calls differ from the last canvas's over the
    // same image. That holds only while each canvas over the image ends
    // before the image is changed in any other way; a change through
    // QImage (fill, bits(), a QPainter) is noticed by the image's
    // cacheKey() and then every tile is drawn.
    explicit Image_Canvas(QImage& image, Canvas_Cache* cache = nullptr);
    ~Image_Canvas() override;
    Image_Canvas(const Image_Canvas&) = delete;
    Image_Canvas& operator=(const Image_Canvas&) = delete;

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Line(int x0, int y0, int x1, int y1, uint32_t pen) override;
    void Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) override;
    void Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) override;
    void Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) override;
    // Needs a QGuiApplication (font database); without one no text is drawn.
    void Text(int x, int y, std::string_view text, const char* font, int height, uint32_t color, bool opaque,
              uint32_t bg) override;

    // Font actually used for a requested face and pixel height. "MS Sans
    // Serif" and "Arial" fall back to a close sans-serif face when missing.
    static QFont Make_Font(const char* font, int height);

private:
    using Op = Canvas_Cache::Op;
    using Kept_Text = Canvas_Cache::Kept_Text;

    bool Writable(int x, int y) const {
        return !mask_ || mask_[(y >> Canvas_Cache::Tile_Y_Shift) * tile_cols_ + (x >> Canvas_Cache::Tile_X_Shift)];
    }
    void Put(int x, int y, uint32_t argb) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(w_) && static_cast<unsigned>(y) < static_cast<unsigned>(h_) &&
            Writable(x, y))
            reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * stride_)[x] = argb;
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t argb);  // clipped to the image and the mask
    void Span(int y, int x0, int x1, uint32_t argb) { Fill(x0, y, x1, y + 1, argb); }  // x0..x1-1
    void Draw_Line(int x0, int y0, int x1, int y1, uint32_t pen);
    void Draw_Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush);
    void Draw_Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush);
    // Sets the pixels of an ink (alpha not 0) whose top-left corner is at
    // x, y to argb.
    void Blit_Ink(const QImage& ink, int x, int y, uint32_t argb);
    // Drawn by the painter, without kept pixels.
    void Draw_Text(int x, int y, std::string_view text, const Canvas_Cache::Font_Entry& f, int height, uint32_t color,
                   bool opaque, uint32_t bg);
    void Draw_Kept_Text(const Op& op, const Kept_Text& kt);
    // The pixels a call may set, as left, top, right, bottom (exclusive).
    void Op_Box(const Op& op, int64_t box[4]);
    // The painter clipped to a box, and to the tiles being redrawn while
    // drawing kept calls; false: nothing to draw.
    bool Clip_Painter(int left, int top, int right, int bottom);
    // Draws the kept calls into the tiles whose digest changed.
    void Finish();
    // One painter for all texts and ellipses of this canvas drawn by it,
    // begun on first use and ended with the canvas.
    QPainter& Painter();

    QImage& image_;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int w_ = 0, h_ = 0;
    std::optional<Canvas_Cache> own_cache_;
    Canvas_Cache* cache_;
    bool deferred_ = false;
    bool all_tiles_ = false;            // the digests of the last canvas do not hold
    const uint8_t* mask_ = nullptr;     // while drawing the kept calls: the tiles to write
    int tile_cols_ = 0;
    std::optional<QPainter> painter_;
};

// The picture last put on the screen, kept beside the screen bitmap that
// every redraw draws into. Take_Changes brings it up to the bitmap and
// says where it changed; it compares only the tiles that canvases with the
// bitmap's cache wrote since the last call (all of them when the bitmap
// was changed otherwise, or has a new size), so that a redraw which moved
// a trace and changed a few texts sends only those parts to the screen.
class Screen_Front {
public:
    QRegion Take_Changes(const QImage& screen, Canvas_Cache& cache);
    const QImage& Image() const { return front_; }

private:
    QImage front_;
    std::vector<QRect> rects_;  // kept from one call to the next
};

// Logs every call. Polylines arrive as their lines.
class Recording_Canvas final : public Canvas {
public:
    enum class Kind { Line, Rect, Polygon, Ellipse, Text };
    struct Call {
        Kind kind;
        std::vector<Canvas_Point> pts;  // line: 2, rect/ellipse: 2 corners, text: 1
        uint32_t pen = 0;
        uint32_t brush = 0;  // text: background
        std::string text;
        std::string font;
        int height = 0;
        bool opaque = false;
    };

    Recording_Canvas(int w, int h) : w_(w), h_(h) {}
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    void Line(int x0, int y0, int x1, int y1, uint32_t pen) override;
    void Fill_Rect(int left, int top, int right, int bottom, uint32_t brush) override;
    void Polygon(const Canvas_Point* pts, int count, uint32_t pen, uint32_t brush) override;
    void Ellipse(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush) override;
    void Text(int x, int y, std::string_view text, const char* font, int height, uint32_t color, bool opaque,
              uint32_t bg) override;

    const std::vector<Call>& Calls() const { return calls_; }
    // The text calls only, in drawing order.
    std::vector<const Call*> Texts() const;
    // First text call starting with the prefix, or nullptr.
    const Call* Find_Text(const std::string& prefix) const;
    void Clear() { calls_.clear(); }

private:
    int w_, h_;
    std::vector<Call> calls_;
};

}  // namespace tovan
