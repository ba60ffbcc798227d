#include "display/canvas.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display_test_util.h"

namespace tovan {
namespace {

using test::Px;

constexpr uint32_t Red = 0x0000FF;

std::set<std::pair<int, int>> Lit(const QImage& img) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Px(img, x, y) != 0) out.insert({x, y});
    return out;
}

struct Line_Case {
    int x0, y0, x1, y1;
    std::set<std::pair<int, int>> pixels;
};

class Canvas_Line : public ::testing::TestWithParam<Line_Case> {};

TEST_P(Canvas_Line, ExactPixelsWithoutEndPixel) {
    const auto& c = GetParam();
    QImage img = test::Black_Image(20, 20);
    Image_Canvas cv(img);
    cv.Line(c.x0, c.y0, c.x1, c.y1, Red);
    EXPECT_EQ(Lit(img), c.pixels);
}

// Pixels (x, y(x)) for x = 0..19 of the 20 x 20 test image.
std::set<std::pair<int, int>> Columns(int (*y)(int)) {
    std::set<std::pair<int, int>> out;
    for (int x = 0; x < 20; ++x) out.insert({x, y(x)});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Canvas_Line,
    ::testing::Values(
        Line_Case{2, 2, 2, 2, {}},                                  // zero length: nothing
        Line_Case{1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},   // horizontal, end excluded
        Line_Case{3, 5, 3, 2, {{3, 5}, {3, 4}, {3, 3}}},           // upward vertical
        Line_Case{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},   // Bresenham, halves round away
        Line_Case{4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},   // reverse direction
        Line_Case{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},           // diagonal
        Line_Case{-5, 3, 3, 3, {{0, 3}, {1, 3}, {2, 3}}},          // clipped start
        Line_Case{2, INT_MIN, 2, 4, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},  // end far outside
        Line_Case{22, 7, 16, 7, {{19, 7}, {18, 7}, {17, 7}}},            // leftward, clipped start
        Line_Case{7, 2, 7, INT_MAX, {{7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}, {7, 9},
                                     {7, 10}, {7, 11}, {7, 12}, {7, 13}, {7, 14}, {7, 15}, {7, 16},
                                     {7, 17}, {7, 18}, {7, 19}}},           // down to the bottom edge
        Line_Case{-1, 0, -1, 9, {}},
        // Ends at the limits of int: step times minor extent passes 2^63.
        Line_Case{INT_MIN, INT_MIN, INT_MAX, INT_MAX, Columns([](int x) { return x; })},
        Line_Case{INT_MIN, -(1 << 30), INT_MAX - 1, (1 << 30) - 1,
                  Columns([](int x) { return (x + 1) / 2; })},  // slope 1/2, halves round away                                     // column left of the image
        Line_Case{0, 20, 9, 20, {}}));                                   // row below the image

TEST(Canvas, LongLinesCrossingTheImageMatchTheirVisiblePart) {
    // A line from far outside must light the same pixels inside as the
    // same line computed on a large enough image.
    QImage big = test::Black_Image(400, 400), small = test::Black_Image(20, 20);
    Image_Canvas cb(big), cs(small);
    cb.Line(-150 + 190, -90 + 190, 170 + 190, 60 + 190, Red);
    cs.Line(-150, -90, 170, 60, Red);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(Px(small, x, y), Px(big, x + 190, y + 190)) << x << "," << y;
}

TEST(Canvas, RectangleIncludesTopLeftExcludesBottomRight) {
    QImage img = test::Black_Image(10, 10);
    Image_Canvas cv(img);
    cv.Fill_Rect(2, 3, 5, 7, Red);
    EXPECT_EQ(Lit(img).size(), 3u * 4u);
    EXPECT_EQ(Px(img, 2, 3), Red);
    EXPECT_EQ(Px(img, 4, 6), Red);
    EXPECT_EQ(Px(img, 5, 6), 0u);
    EXPECT_EQ(Px(img, 4, 7), 0u);
    cv.Fill_Rect(8, 8, 2, 2, Red);  // inverted: nothing
    cv.Fill_Rect(-100, -100, 1, 1, Red);
    EXPECT_EQ(Px(img, 0, 0), Red);
    EXPECT_EQ(Lit(img).size(), 13u);
}

TEST(Canvas, PolygonFilledWithBrushOutlinedWithPen) {
    QImage img = test::Black_Image(20, 20);
    Image_Canvas cv(img);
    const Canvas_Point sq[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    cv.Polygon(sq, 4, Red, 0x00FF00);
    for (int i = 2; i <= 12; ++i) {
        EXPECT_EQ(Px(img, i, 2), Red);
        EXPECT_EQ(Px(img, i, 12), Red);
        EXPECT_EQ(Px(img, 2, i), Red);
        EXPECT_EQ(Px(img, 12, i), Red);
    }
    EXPECT_EQ(Px(img, 7, 7), 0x00FF00u);
    EXPECT_EQ(Px(img, 13, 7), 0u);
}

TEST(Canvas, EllipseStaysInsideItsBox) {
    QImage img = test::Black_Image(40, 40);
    Image_Canvas cv(img);
    cv.Ellipse(10, 10, 30, 30, Red, 0x00FF00);
    EXPECT_EQ(Px(img, 20, 20), 0x00FF00u);
    EXPECT_EQ(Px(img, 10, 20), Red);
    EXPECT_EQ(Px(img, 20, 10), Red);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Px(img, 30, i), 0u);
        EXPECT_EQ(Px(img, i, 30), 0u);
        EXPECT_EQ(Px(img, 9, i), 0u);
    }
}

TEST(Canvas, OpaqueTextFillsItsCellAndRecordingKeepsPositions) {
    QImage img = test::Black_Image(200, 40);
    Image_Canvas cv(img);
    cv.Text(5, 5, "Vp-p = 1.000 V", "MS Sans Serif", 13, 0x00FF00, true, 0x400000);
    EXPECT_EQ(Px(img, 5, 5), 0x400000u);  // cell corner: background
    EXPECT_EQ(Px(img, 4, 5), 0u);
    int lit = 0;
    for (int y = 5; y < 20; ++y)
        for (int x = 5; x < 120; ++x) lit += Px(img, x, y) == 0x00FF00u;
    EXPECT_GT(lit, 20);

    Recording_Canvas rc(100, 100);
    rc.Text(7, 9, "abc", "Arial", 10, 1, false, 2);
    const Canvas_Point pl[] = {{0, 0}, {5, 0}, {5, 5}};
    rc.Polyline(pl, 3, 3);
    ASSERT_NE(rc.Find_Text("ab"), nullptr);
    EXPECT_EQ(rc.Find_Text("ab")->pts[0].x, 7);
    EXPECT_EQ(rc.Find_Text("ab")->pts[0].y, 9);
    EXPECT_EQ(rc.Calls().size(), 3u);  // text and two lines
}

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// A canvas with a cache redraws only the tiles whose calls changed since
// the last canvas over the same image. Whatever was drawn before, by
// whatever means, every canvas's picture must equal the same calls drawn
// without the cache, on a copy of the image as it stood. Random calls on
// images whose edges cut tiles; a round often repeats the calls of the
// round before, in whole, in part or in another order, and the image is
// changed behind the cache's back now and then.
TEST(Canvas_Cached, RedrawsEqualPlainDrawing) {
    struct Call {
        int kind, x0, y0, x1, y1;
        uint32_t pen, brush;
        int text;
        bool opaque;
    };
    std::mt19937 rng(7);
    const auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint32_t colours[] = {0x000000, 0x0000FF, 0x00FF00, 0x303030};
    const char* const texts[] = {"Ag", "Vp-p = 62.50 mV", "\xD0\x9F\xD0\xB8\xD0\xBA = 1 \xD0\x92", "|j_"};
    for (const auto& [w, h] : {std::pair{61, 37}, std::pair{64, 40}, std::pair{9, 130}, std::pair{250, 170}}) {
        Canvas_Cache cache;
        QImage live = Make_Screen_Image(w, h);
        live.fill(0xFF000000u);
        std::vector<Call> calls;
        for (int round = 0; round < 3000; ++round) {
            switch (rnd(0, 9)) {  // now and then, a change the cache does not see
                case 0: live.fill(0xFF0000FFu); break;
                case 1: {
                    QPainter p(&live);
                    p.fillRect(rnd(0, w), rnd(0, h), 5, 5, Qt::white);
                    break;
                }
                case 2: live.setPixel(rnd(0, w - 1), rnd(0, h - 1), 0xFF00FF00u); break;
                default: break;
            }
            const int again = rnd(0, 3);  // 0: new calls, 1: the same again, 2: one of them changed, 3: reordered
            if (again == 0 || calls.empty()) {
                calls.clear();
                for (int k = rnd(1, 12); k > 0; --k) {
                    Call c{rnd(0, 6), rnd(-5, w + 5), rnd(-5, h + 5), rnd(-5, w + 5), rnd(-5, h + 5),
                           colours[rnd(0, 3)], colours[rnd(0, 3)], rnd(0, 3), rnd(0, 1) == 1};
                    if (c.kind <= 1) {  // whole, or nearly whole, fills: most of a screen
                        c.x0 = rnd(-2, 3);
                        c.y0 = rnd(-2, 3);
                        c.x1 = w - rnd(-2, 3);
                        c.y1 = h - rnd(-2, 3);
                    }
                    if (c.kind == 3 && rnd(0, 1)) {  // grid lines and markers: level or upright
                        if (rnd(0, 1))
                            c.y1 = c.y0;
                        else
                            c.x1 = c.x0;
                    }
                    calls.push_back(c);
                }
            } else if (again == 3) {
                std::rotate(calls.begin(), calls.begin() + 1, calls.end());
            } else if (again == 2) {
                Call& c = calls[static_cast<size_t>(rnd(0, static_cast<int>(calls.size()) - 1))];
                c.x0 += rnd(-2, 2);
                c.y1 += rnd(-2, 2);
                c.pen = colours[rnd(0, 3)];
            }
            QImage plain = live.copy();
            {
                Image_Canvas a(live, &cache), b(plain);
                for (const Call& c : calls) {
                    const Canvas_Point pts[] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x0, c.y1}};
                    for (Image_Canvas* cv : {&a, &b}) {
                        switch (c.kind) {
                            case 0:
                            case 1:
                            case 2: cv->Fill_Rect(c.x0, c.y0, c.x1, c.y1, c.brush); break;
                            case 3: cv->Line(c.x0, c.y0, c.x1, c.y1, c.pen); break;
                            case 4: cv->Polygon(pts, 3, c.pen, c.brush); break;
                            case 5: cv->Ellipse(c.x0, c.y0, c.x1, c.y1, c.pen, c.brush); break;
                            default:
                                cv->Text(c.x0, c.y0, texts[c.text], (c.y1 & 1) ? "MS Sans Serif" : "Arial",
                                         10 + (c.y1 & 3), c.pen, c.opaque, c.brush);
                                break;
                        }
                    }
                }
            }
            ASSERT_EQ(live, plain) << w << "x" << h << " round " << round;
        }
    }
}

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

// A canvas with a cache lays texts out from the kept glyphs of their
// characters. Whatever the text, its pixels must be those QPainter sets
// drawing the whole text: read-outs (numbers, units, names, both
// languages) in both faces at several heights, at positions that cut
// tiles, with and without their cell filled, over texts drawn before; and
// texts that cannot be laid out so (ligatures, accents made of combining
// marks, a tab, bytes that are not UTF-8, right-to-left letters), which
// the painter draws.
TEST(Canvas_Cached, TextsFromKeptGlyphsEqualWholeTexts) {
    std::mt19937 rng(3);
    const auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* const names[] = {"Vp-p = ", "Vdc = ", "Fin = ", "FPS = ", " (Lost = ", "dT = ", "1/dT = ",
                                 "Fsmpl = ", "Smpl = 2 x ", "Div = ", "Trig. ", "     N = ", "Span ", "ERR_CRC_PS = ",
                                 "Vcc = ", "\xD0\x9F\xD0\xB8\xD0\xBA = ", "", "", ""};
    const char* const units[] = {" mV", " V", " KV", " nS", " uS", " mS", " S", " Hz", " KHz", " MHz", " GHz",
                                 " mHz", "/Div", " dBV", " dBm (600 ohm)", "    p.d.", ")", "", ""};
    const char* const whole[] = {
        "        \xD0\x9D\xD0\xB5\xD0\xB4\xD0\xBE\xD1\x81\xD1\x82\xD0\xB0\xD1\x82\xD0\xBE\xD1\x87\xD0\xBD\xD0\xBE "
        "\xD0\xBE\xD1\x82\xD1\x81\xD1\x87\xD0\xB5\xD1\x82\xD0\xBE\xD0\xB2.",
        "Sampling  must  be  Normal  for  FFT.", "Noise (uniform spectrum 0..10 MHz)", "AVAT Wo Ty L' \"Yo\" r, f.",
        "\xE2\x82\xAC 5 \xC2\xB5S 10 \xCE\xA9 3 \xE2\x80\xB0 \xE2\x80\x94 \xC2\xB0",
        "fi fl ffi ffl office", "e\xCC\x81t\xC3\xA9", "a\tb", "\xFF\xFE 1.0 V", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12",
        "x\xE2\x80\x8Dy"};
    for (const int h : {10, 13, 17}) {
        for (const char* face : {"MS Sans Serif", "Arial"}) {
            Canvas_Cache cache;
            QImage live = Make_Screen_Image(333, 90);
            live.fill(0xFF000000u);
            for (int round = 0; round < 150; ++round) {
                std::vector<std::string> texts;
                for (int k = rnd(1, 6); k > 0; --k) {
                    std::string t;
                    if (rnd(0, 9) == 0) {
                        t = whole[rnd(0, static_cast<int>(std::size(whole)) - 1)];
                    } else {
                        t = names[rnd(0, static_cast<int>(std::size(names)) - 1)];
                        if (rnd(0, 3) == 0) t += '-';
                        for (int d = rnd(1, 7); d > 0; --d) {
                            t += static_cast<char>('0' + rnd(0, 9));
                            if (rnd(0, 4) == 0) t += '.';
                        }
                        t += units[rnd(0, static_cast<int>(std::size(units)) - 1)];
                    }
                    texts.push_back(t);
                }
                QImage plain = live.copy();
                {
                    Image_Canvas a(live, &cache), b(plain);
                    for (const std::string& t : texts) {
                        const int x = rnd(-20, 320), y = rnd(-10, 80);
                        const uint32_t colour = rnd(0, 1) ? 0x00FF00u : 0x20A0F0u;
                        const bool opaque = rnd(0, 1) == 1;
                        for (Image_Canvas* cv : {&a, &b}) cv->Text(x, y, t, face, h, colour, opaque, 0x402000u);
                    }
                }
                ASSERT_EQ(live, plain) << face << " " << h << " round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace tovan
