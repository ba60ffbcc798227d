// Persistence of the main trace and the averaged trace on the screen:
// with both off (also after being on) the screen is pixel for pixel the
// plain renderer's; kept traces show in their fades for the depth asked,
// at exactly the pixels their frames drew; a redraw does not age them;
// Clear and a change of view empty them.
#include "display/persistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "display/screen.h"
#include "display_test_util.h"
#include "measure/frame_average.h"

namespace tovan {
namespace {

// The screens of one test: a plain renderer and one with the feature.
struct Persist_Bench {
    Screen_Renderer plain, tried;
    std::unique_ptr<Frame_Data> main = std::make_unique<Frame_Data>();
    std::unique_ptr<Frame_Data> bg = std::make_unique<Frame_Data>();
    Scope_Settings s;
    Device_Params p;
    Screen_Inputs in;

    Persist_Bench() {
        plain.Layout(test::Test_W, test::Test_H);
        tried.Layout(test::Test_W, test::Test_H);
        s.Marker_Mode = 0;
        p.Time_Div_ns = 100000;  // 1000 samples at 1 us across the plot
        p.Volts_Div_uV = 1000000;
    }
    QImage Draw(Screen_Renderer& r, const Frame_Data& m) {
        QImage img = test::Black_Image(test::Test_W, test::Test_H);
        Image_Canvas c(img);
        r.Draw_Screen(c, m, *bg, s, p, in);
        return img;
    }
    // A flat trace at code v, frame number no.
    void Flat(int32_t v, int32_t no) {
        test::Fill_Frame(*main, 1000, 100, [v](int) { return v; });
        main->Info.Frame_No = no;
    }
    void Sine(int shift, int32_t no) {
        test::Fill_Frame(*main, 1000, 100, [shift](int i) {
            return static_cast<int32_t>(std::lround(127 + 90 * std::sin((i + shift) * 3.5 * 6.2831853 / 1000)));
        });
        main->Info.Frame_No = no;
    }
    // Near the middle, off the grid's lines and ticks.
    int Mid_X() const { return plain.State.Geo.Plot_Left + plain.State.Geo.Plot_W / 2 + 3; }
};

// The rows of column x of the plot that hold colour k.
std::vector<int> Persist_Rows_Of(const QImage& img, const Plot_Geometry& g, int x, uint32_t k) {
    std::vector<int> rows;
    for (int y = g.Plot_Top; y <= g.Plot_Top + g.Plot_H; ++y)
        if (test::Px(img, x, y) == k) rows.push_back(y);
    return rows;
}

TEST(Persistence_Screen, Off_Draws_Exactly_The_Plain_Screen) {
    // The feature's renderer and averager are used, then switched off;
    // from then on every screen equals the plain renderer's, over trace
    // modes, the spectrum, a background copy and a moving signal.
    struct Step {
        const char* what;
        void (*change)(Scope_Settings&);
    };
    const Step steps[] = {
        {"sin(x)/x", [](Scope_Settings&) {}},
        {"dots", [](Scope_Settings& s) { s.Trace_Mode = Trace_Dots; }},
        {"vectors", [](Scope_Settings& s) { s.Trace_Mode = Trace_Vectors; }},
        {"spectrum", [](Scope_Settings& s) { s.FFT_View = true; }},
        {"background shown", [](Scope_Settings& s) {
             s.FFT_View = false;
             s.BG_View = true;
         }},
    };
    Persist_Bench b;
    test::Fill_Frame(*b.bg, 500, 100, [](int i) { return (i / 40) % 2 ? 200 : 50; });
    Frame_Averager avg;
    avg.Set_Frames(16);
    b.tried.Persistence().Set_Depth(8);
    int32_t no = 1;
    for (int k = 0; k < 5; ++k, ++no) {
        b.Sine(17 * k, no);
        b.Draw(b.tried, avg.Add_Frame(*b.main));
    }
    ASSERT_GT(b.tried.Persistence().Shown_Pixels(), 0);
    b.tried.Persistence().Set_Depth(0);
    avg.Set_Frames(0);
    for (const Step& st : steps) {
        st.change(b.s);
        for (int again = 0; again < 3; ++again, ++no) {
            b.Sine(23 * static_cast<int>(no), no);
            const Frame_Data& shown = avg.Add_Frame(*b.main);
            ASSERT_EQ(&shown, b.main.get());
            ASSERT_EQ(b.Draw(b.tried, shown), b.Draw(b.plain, *b.main)) << st.what << ", screen " << again;
        }
    }
}

TEST(Persistence_Screen, Kept_Traces_Fade_With_Age_Up_To_The_Depth) {
    // Five flat traces one after the other at codes 40, 80, 120, 160, 200;
    // the last is on screen. Which of the four before it show, in which
    // fade (0: not shown; 1, 2: Blend_Color at k = 2, 4).
    struct Case {
        int depth;
        int fade[4];  // of the traces at 160, 120, 80, 40
    };
    const Case cases[] = {
        {2, {1, 0, 0, 0}},
        {4, {1, 1, 2, 0}},
        {5, {1, 1, 2, 2}},
        {128, {1, 1, 1, 1}},
        {Trace_Persistence::Infinite, {1, 1, 1, 1}},
    };
    const int32_t codes[] = {40, 80, 120, 160, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Persist_Bench b;
        const uint32_t sig = b.s.Colors.Signal, back = b.s.Colors.Background;
        const uint32_t fades[3] = {back, Blend_Color(sig, back, 2), Blend_Color(sig, back, 4)};
        // The row each code is drawn at.
        int rows[5];
        for (int i = 0; i < 5; ++i) {
            b.Flat(codes[i], 1);
            const std::vector<int> r = Persist_Rows_Of(b.Draw(b.plain, *b.main), b.plain.State.Geo, b.Mid_X(), sig);
            ASSERT_EQ(r.size(), 1u);
            rows[i] = r[0];
        }
        b.tried.Persistence().Set_Depth(c.depth);
        QImage img;
        for (int i = 0; i < 5; ++i) {
            b.Flat(codes[i], 10 + i);
            img = b.Draw(b.tried, *b.main);
        }
        const int x = b.Mid_X();
        EXPECT_EQ(test::Px(img, x, rows[4]), sig);
        for (int age = 0; age < 4; ++age)
            EXPECT_EQ(test::Px(img, x, rows[3 - age]), fades[c.fade[age]]) << "trace " << age + 1 << " back";
        // A redraw of the frame on screen ages nothing.
        EXPECT_EQ(b.Draw(b.tried, *b.main), img);
    }
}

TEST(Persistence_Screen, Old_Traces_Over_Many_Frames) {
    // A trace at code 40, then 298 frames at 200, then one at 120 on
    // screen: the first is 300 frames old, more than a byte's count of
    // frames, and must neither come back younger nor vanish when infinite.
    struct Case {
        int depth;
        int fade_40, fade_200;
    };
    const Case cases[] = {{8, 0, 1}, {128, 0, 1}, {Trace_Persistence::Infinite, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Persist_Bench b;
        const uint32_t sig = b.s.Colors.Signal, back = b.s.Colors.Background;
        const uint32_t fades[3] = {back, Blend_Color(sig, back, 2), Blend_Color(sig, back, 4)};
        int row40 = 0, row200 = 0;
        for (int32_t v : {40, 200}) {
            b.Flat(v, 1);
            const std::vector<int> r = Persist_Rows_Of(b.Draw(b.plain, *b.main), b.plain.State.Geo, b.Mid_X(), sig);
            ASSERT_EQ(r.size(), 1u);
            (v == 40 ? row40 : row200) = r[0];
        }
        b.tried.Persistence().Set_Depth(c.depth);
        QImage img;
        for (int32_t no = 1; no <= 300; ++no) {
            b.Flat(no == 1 ? 40 : no == 300 ? 120 : 200, no);
            img = b.Draw(b.tried, *b.main);
            if (no == 100 && c.depth == 8) {
                ASSERT_EQ(test::Px(img, b.Mid_X(), row40), back);  // gone long before
            }
        }
        EXPECT_EQ(test::Px(img, b.Mid_X(), row40), fades[c.fade_40]);
        EXPECT_EQ(test::Px(img, b.Mid_X(), row200), fades[c.fade_200]);
    }
}

TEST(Persistence_Screen, Kept_Trace_Lies_On_The_Pixels_Its_Frame_Drew) {
    for (int mode : {Trace_Dots, Trace_Vectors, Trace_Sinxx}) {
        SCOPED_TRACE(mode);
        Persist_Bench b;
        b.s.Trace_Mode = mode;
        const uint32_t sig = b.s.Colors.Signal;
        const uint32_t half = Blend_Color(sig, b.s.Colors.Background, 2);
        b.tried.Persistence().Set_Depth(Trace_Persistence::Infinite);
        b.Sine(0, 1);
        const QImage first = b.Draw(b.plain, *b.main);
        b.Draw(b.tried, *b.main);
        b.Flat(250, 2);  // near the top, apart from the sine
        const QImage plain_next = b.Draw(b.plain, *b.main);
        const QImage next = b.Draw(b.tried, *b.main);
        const Plot_Geometry& g = b.plain.State.Geo;
        int kept = 0;
        for (int y = g.Plot_Top; y <= g.Plot_Top + g.Plot_H; ++y) {
            for (int x = g.Plot_Left; x <= g.Plot_Left + g.Plot_W; ++x) {
                const bool live = test::Px(plain_next, x, y) == sig;
                const uint32_t want = live ? sig : test::Px(first, x, y) == sig ? half : test::Px(plain_next, x, y);
                ASSERT_EQ(test::Px(next, x, y), want) << x << ", " << y;
                kept += !live && want == half;
            }
        }
        EXPECT_GT(kept, 200);
    }
}

TEST(Persistence_Screen, Clear_And_A_Changed_View_Empty_It) {
    struct Case {
        const char* what;
        void (*change)(Persist_Bench&);
    };
    const Case cases[] = {
        {"Clear", [](Persist_Bench& b) { b.tried.Persistence().Clear(); }},
        {"new depth", [](Persist_Bench& b) { b.tried.Persistence().Set_Depth(16); }},
        {"vertical position", [](Persist_Bench& b) { b.s.Zero_Level += 10; }},
        {"time/div", [](Persist_Bench& b) { b.p.Time_Div_ns = 200000; }},
        {"volts/div", [](Persist_Bench& b) { b.p.Volts_Div_uV = 500000; }},
        {"trace mode", [](Persist_Bench& b) { b.s.Trace_Mode = Trace_Dots; }},
        {"plot size", [](Persist_Bench& b) {
             b.plain.Layout(test::Test_W + 40, test::Test_H);
             b.tried.Layout(test::Test_W + 40, test::Test_H);
         }},
        {"configuration of the frames", [](Persist_Bench& b) { b.main->Info.Smpl_Period = 200; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Persist_Bench b;
        b.tried.Persistence().Set_Depth(Trace_Persistence::Infinite);
        for (int32_t no = 1; no <= 4; ++no) {
            b.Sine(31 * no, no);
            b.Draw(b.tried, *b.main);
        }
        ASSERT_GT(b.tried.Persistence().Shown_Pixels(), 0);
        b.Sine(200, 5);
        c.change(b);
        // Only the frame on screen is left: the plain screen.
        EXPECT_EQ(b.Draw(b.tried, *b.main), b.Draw(b.plain, *b.main));
        EXPECT_EQ(b.tried.Persistence().Shown_Pixels(), 0);
    }
}

}  // namespace
}  // namespace tovan
