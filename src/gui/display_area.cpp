#include "gui/display_area.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdint>

#include "gui/main_window.h"

namespace tovan {

namespace {
QColor From_BGR(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Whole milliseconds, rounded up, of a timer interval.
int Timer_Ms(int64_t ns) { return static_cast<int>(std::min<int64_t>((ns + 999999) / 1000000, INT32_MAX)); }
}  // namespace

Display_Area::Display_Area(QWidget* parent, Main_Window_Hooks& hooks, Scope_Settings& s,
                           std::function<void()> toggle_compact)
    : QWidget(parent), hooks_(hooks), s_(s), toggle_compact_(std::move(toggle_compact)) {
    setObjectName(QStringLiteral("Image_M"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    clock_.start();
    present_timer_.setTimerType(Qt::PreciseTimer);
    connect(&present_timer_, &QTimer::timeout, this, [this] { Tick(); });
}

int64_t Display_Area::Present_Period_ns() const {
    if (period_override_.count() > 0) return period_override_.count();
    const QScreen* sc = screen();
    const double hz = sc ? sc->refreshRate() : 0.0;
    // A screen that reports nothing sensible counts as 60 Hz.
    return static_cast<int64_t>(1e9 / (hz >= 1 && hz <= 1000 ? hz : 60.0));
}

void Display_Area::Set_Present_Period(std::chrono::nanoseconds period) {
    period_override_ = period;
    if (present_timer_.isActive()) {
        present_timer_.stop();
        if (pending_) {
            pending_ = false;
            Present();  // due again under the new period
        }
    }
}

void Display_Area::Present() {
    if (present_timer_.isActive()) {  // the latest picture goes out at the next tick
        pending_ = true;
        return;
    }
    const int64_t period = Present_Period_ns();
    const int64_t wait = pacer_.Wait_ns(clock_.nsecsElapsed(), period);
    if (wait == 0) {
        Present_Now();
        Start_Ticks(period);
    } else {
        pending_ = true;
        Start_Ticks(wait);
    }
}

void Display_Area::Start_Ticks(int64_t first_ns) { present_timer_.start(Timer_Ms(first_ns)); }

void Display_Area::Tick() {
    if (!pending_) {
        present_timer_.stop();  // nothing new for a period: rests until the next picture
        return;
    }
    pending_ = false;
    Present_Now();
    // After a first wait shorter than a period, the ticks keep to the period.
    const int period_ms = Timer_Ms(Present_Period_ns());
    if (present_timer_.interval() != period_ms) present_timer_.setInterval(period_ms);
}

void Display_Area::Present_Now() {
    pacer_.Presented(clock_.nsecsElapsed());
    ++presented_;
    // Only the parts of the picture that changed are painted (and sent to
    // the window system); none when nothing did.
    if (hooks_.take_changes) {
        const QRegion changed = hooks_.take_changes();
        if (!changed.isEmpty()) update(changed);
    } else {
        update();
    }
}

void Display_Area::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QImage* img = hooks_.screen_image ? hooks_.screen_image() : nullptr;
    // The picture covers the area (it follows its size); only what it does
    // not cover is filled.
    const QRegion& region = e->region();
    QRect pic;
    if (img && !img->isNull()) {
        pic = QRect(QPoint(0, 0), img->size());
        for (const QRect& r : region) {
            const QRect part = r & pic;
            if (!part.isEmpty()) p.drawImage(part.topLeft(), *img, part);
        }
    }
    if (pic.contains(region.boundingRect())) return;
    QRegion bare = region;
    bare -= pic;
    for (const QRect& r : bare) p.fillRect(r, From_BGR(s_.Colors.Background));
}

void Display_Area::resizeEvent(QResizeEvent*) {
    if (hooks_.display_resized) hooks_.display_resized(size());
}

bool Display_Area::Forward(QMouseEvent* e) { return hooks_.display_mouse ? hooks_.display_mouse(e) : false; }

}  // namespace tovan
