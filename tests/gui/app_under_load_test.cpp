// The whole program on the virtual instrument in real time, on a machine
// kept busy by six spinning threads: the window's event loop must never be
// away for long, with the generator on, running and stopped. The virtual
// instrument works on its own thread; were the window to wait for it (its
// once-a-second link check, the redraw hand-off), a starved instrument
// thread would hold the window up for as long as it stays behind.
//
// This is a timing check, so it runs only in an optimised build without
// sanitizers, on its own (ctest runs it serially).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <thread>
#include <vector>

#include "gui/app.h"
#include "support/scripted_prompts.h"

namespace tovan::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
constexpr bool Timing_Build = false;
#else
constexpr bool Timing_Build = true;
#endif

// Threads that keep every core busy until destroyed.
class Busy_Loops {
public:
    explicit Busy_Loops(int n) {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~Busy_Loops() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

// Runs the event loop for `ticks` ticks of a 10 ms timer and returns the
// longest the loop was away beyond the timer's period, in milliseconds.
int64_t Longest_Absence(int ticks) {
    constexpr int Period_Ms = 10;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    int64_t last = -1, worst = 0;
    int seen = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const int64_t now = clock.elapsed();
        if (last >= 0) worst = std::max(worst, now - last - Period_Ms);
        last = now;
        if (++seen >= ticks) loop.quit();
    });
    clock.start();
    timer.start(Period_Ms);
    loop.exec();
    return worst;
}

TEST(App_Under_Load, EventLoopNeverAwayLongWithTheGeneratorOn) {
    if (!Timing_Build) GTEST_SKIP() << "timing is that of an optimised build without sanitizers";
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tovan1.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Peak detect over the longest record: every point takes in the
        // generator's range over its 40 samples.
        f.write("[Common]\nRussian=0\nSmplNormal=0\nSmplPeakDet=1\nSmpl_N_8000=1\n");
    }
    test_support::Scripted_Prompts prompts;
    prompts.unscripted_answer = Prompt_Answer::No;
    App_Env env;
    env.prompts = &prompts;
    App app(QStringList{QStringLiteral("tovan1"), QStringLiteral("--demo"), QStringLiteral("--ini"), ini}, env);
    app.Start(nullptr);
    auto button = [&](const char* name) {
        auto* b = app.Window().findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    auto frames = [&] { return app.Inst().State.Frames_Total.load(); };
    // Until the device is loaded and sends frames (events, not a fixed time).
    auto wait_for = [&](const std::function<bool()>& done) {
        QElapsedTimer give_up;
        give_up.start();
        while (!done() && give_up.elapsed() < 60'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    QToolButton* gen_on = button("SpeedButton_GenOn");
    QToolButton* run = button("SpeedButton_Run");
    ASSERT_TRUE(gen_on && run);
    ASSERT_TRUE(wait_for([&] { return !app.Window().Busy(); })) << "the first activation never ended";
    gen_on->click();
    run->click();
    ASSERT_TRUE(gen_on->isChecked() && run->isChecked());
    ASSERT_TRUE(wait_for([&] { return frames() > 10; })) << "no frames";

    Busy_Loops load(6);
    const uint32_t before = frames();
    const int64_t running = Longest_Absence(300);
    EXPECT_GT(frames(), before) << "no frames while running under load";
    run->click();  // stopped: the device keeps sending, nothing is drawn
    ASSERT_FALSE(run->isChecked());
    const int64_t stopped = Longest_Absence(300);
    std::printf("longest absence: running %lld ms, stopped %lld ms\n", static_cast<long long>(running), static_cast<long long>(stopped));
    EXPECT_LT(running, 100) << "running";
    EXPECT_LT(stopped, 100) << "stopped";
    app.Shutdown();
}

}  // namespace
}  // namespace tovan::test
