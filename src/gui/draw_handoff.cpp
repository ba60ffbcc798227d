#include "gui/draw_handoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>

namespace tovan {

namespace {

// A draw request or a wake-up (by its type), posted to the hand-off. At
// most a few are ever queued at once, so their storage comes from slots
// kept for them; only when all are taken does one come from the heap. The
// event carries nothing else: what the two threads share stays under the
// hand-off's mutex and the slots' flags.
class Handoff_Event final : public QEvent {
public:
    explicit Handoff_Event(QEvent::Type type) : QEvent(type) {}

    static QEvent::Type Draw_Type() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    static QEvent::Type Wake_Type() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    static void* operator new(std::size_t size) {
        if (size <= sizeof(Slot))
            for (Slot& s : slots_) {
                bool free = false;
                if (s.used.compare_exchange_strong(free, true, std::memory_order_acquire)) return s.bytes;
            }
        return ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        for (Slot& s : slots_)
            if (p == s.bytes) {
                s.used.store(false, std::memory_order_release);
                return;
            }
        ::operator delete(p, size);
    }

private:
    struct Slot {
        alignas(std::max_align_t) unsigned char bytes[sizeof(QEvent) + sizeof(std::max_align_t)];
        std::atomic<bool> used{false};
    };
    static Slot slots_[8];
};

Handoff_Event::Slot Handoff_Event::slots_[8];

}  // namespace

Draw_Handoff::Draw_Handoff(std::function<void()> draw, QObject* parent)
    : QObject(parent), draw_(std::move(draw)) {}

void Draw_Handoff::Run_Blocking() {
    std::unique_lock lock(m_);
    if (cancelled_) return;
    const uint64_t ticket = ++issued_;
    gui_cv_.notify_all();
    lock.unlock();
    Post(Handoff_Event::Draw_Type());
    lock.lock();
    cv_.wait(lock, [&] { return done_ >= ticket || cancelled_; });
}

void Draw_Handoff::Cancel() {
    std::lock_guard lock(m_);
    cancelled_ = true;
    cv_.notify_all();
}

void Draw_Handoff::Post(int type) {
    QEvent* e = new Handoff_Event(static_cast<QEvent::Type>(type));
    posted_.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, e);
}

bool Draw_Handoff::event(QEvent* e) {
    // Qt's queue orders the event's making before its delivery with locks
    // ThreadSanitizer cannot see; this counter shows it the same order.
    posted_.load(std::memory_order_acquire);
    if (e->type() == Handoff_Event::Draw_Type()) {
        Serve();
        return true;
    }
    if (e->type() == Handoff_Event::Wake_Type()) return true;  // the wait looks at its condition again
    return QObject::event(e);
}

void Draw_Handoff::Serve() {
    uint64_t serving;
    {
        std::lock_guard lock(m_);
        if (cancelled_ || done_ >= issued_) return;
        serving = issued_;
    }
    draw_();
    std::lock_guard lock(m_);
    if (serving > done_) done_ = serving;
    cv_.notify_all();
}

void Draw_Handoff::Wake() {
    {
        std::lock_guard lock(m_);
        woken_ = true;
    }
    gui_cv_.notify_all();
    Post(Handoff_Event::Wake_Type());
}

void Draw_Handoff::Wait_Serving(const std::function<bool()>& done, QEventLoop::ProcessEventsFlags flags) {
    flags &= ~QEventLoop::WaitForMoreEvents;
    while (!done()) {
        Serve();
        QCoreApplication::processEvents(flags);
        if (done()) return;
        std::unique_lock lock(m_);
        // Each pass of the acquisition thread wakes the wait; the bound
        // keeps the events `flags` let through flowing when none comes.
        gui_cv_.wait_for(lock, std::chrono::milliseconds(10),
                         [&] { return (!cancelled_ && issued_ > done_) || woken_; });
        woken_ = false;
    }
}

}  // namespace tovan
