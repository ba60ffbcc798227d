// The redraw hand-off: a wait on the GUI thread serves the acquisition
// thread's draws (here from inside a queued call, as a dialog's deferred
// action runs), and a cancelled hand-off never holds the thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <thread>

#include "gui/draw_handoff.h"

namespace tovan::test {
namespace {

TEST(Draw_Handoff, WaitInsideAQueuedCallServesTheDraws) {
    int drawn = 0;
    Draw_Handoff h([&] { ++drawn; });
    std::atomic<bool> finished{false};
    std::thread acquisition;
    QEventLoop loop;
    // A queued call delivered by a running event loop, as a modal dialog's
    // loop delivers a deferred action.
    QMetaObject::invokeMethod(
        &loop,
        [&] {
            // The thread asks for three draws, one after the other.
            acquisition = std::thread([&] {
                for (int i = 0; i < 3; ++i) h.Run_Blocking();
                finished = true;
                h.Wake();
            });
            h.Wait_Serving([&] { return finished.load(); }, QEventLoop::ExcludeUserInputEvents);
            loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();
    acquisition.join();
    EXPECT_EQ(drawn, 3);
}

// The requests keep their storage in a few slots; more of them queued at
// once than there are slots take the heap, and each is served and freed as
// the others are (AddressSanitizer checks the freeing).
TEST(Draw_Handoff, MoreRequestsQueuedThanSlotsAllArrive) {
    int drawn = 0;
    Draw_Handoff h([&] { ++drawn; });
    std::atomic<bool> finished{false};
    std::thread acquisition([&] {
        for (int i = 0; i < 40; ++i) h.Wake();
        h.Run_Blocking();
        for (int i = 0; i < 40; ++i) h.Wake();
        finished = true;
        h.Wake();
    });
    h.Wait_Serving([&] { return finished.load(); }, QEventLoop::AllEvents);
    acquisition.join();
    QCoreApplication::sendPostedEvents(&h);
    EXPECT_EQ(drawn, 1);
}

TEST(Draw_Handoff, CancelReleasesTheThread) {
    Draw_Handoff h([] {});
    h.Cancel();
    std::thread t([&] { h.Run_Blocking(); });  // returns at once
    t.join();
    SUCCEED();
}

}  // namespace
}  // namespace tovan::test
