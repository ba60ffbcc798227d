// Main_Window: where the window was left, and putting it back at start.
#include <QGuiApplication>
#include <QScreen>

#include "gui/main_window.h"

namespace tovan {
namespace {

std::optional<Window_Rect> To_Rect(const QRect& r) {
    if (!r.isValid()) return std::nullopt;
    return Window_Rect{r.x(), r.y(), r.width(), r.height()};
}

// A kept place is taken only where its top strip (where the title bar is
// grabbed) lies on a screen as it is now: a screen unplugged since, or a
// smaller one, must not leave the window out of reach.
bool On_A_Screen(const QRect& r) {
    const QRect strip(r.topLeft(), QSize(r.width(), std::min(r.height(), 30)));
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect seen = s->availableGeometry().intersected(strip);
        if (seen.width() >= std::min(r.width(), 100) && seen.height() >= std::min(strip.height(), 20)) return true;
    }
    return false;
}

// The size, no larger than the screen it would be centred on.
QSize Fitting(QSize size) {
    if (const QScreen* s = QGuiApplication::primaryScreen()) size = size.boundedTo(s->availableGeometry().size());
    return size;
}

}  // namespace

Window_State Main_Window::Placement() const {
    Window_State st;
    st.compact_view = inst_.Settings.Compact;
    const QRect now = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (st.compact_view) {
        st.compact = To_Rect(now);
        st.compact_maximized = isMaximized();
        st.normal = To_Rect(normal_geometry_);
        st.normal_maximized = normal_maximized_;
    } else {
        st.normal = To_Rect(now);
        st.normal_maximized = isMaximized();
        if (compact_shown_before_) {
            st.compact = To_Rect(compact_geometry_);
            st.compact_maximized = compact_maximized_;
        }
    }
    return st;
}

void Main_Window::Restore_Placement(const Window_State& st) {
    if (st.normal) {
        const QRect r(st.normal->x, st.normal->y, st.normal->w, st.normal->h);
        if (On_A_Screen(r)) {
            setGeometry(r);
            placement_restored_ = true;
        } else {
            resize(Fitting(r.size()));  // centred at the first show
        }
    }
    if (st.normal_maximized) setWindowState(windowState() | Qt::WindowMaximized);
    if (st.compact) {
        const QRect r(st.compact->x, st.compact->y, st.compact->w, st.compact->h);
        // Entering the compact view takes this place, as it does the
        // second time in a run.
        compact_shown_before_ = true;
        compact_geometry_ = On_A_Screen(r) ? r : QRect();
        compact_maximized_ = st.compact_maximized;
        if (!compact_geometry_.isValid()) compact_shown_before_ = false;
    }
    if (st.compact_view) {
        placement_restored_ = placement_restored_ || compact_shown_before_;
        Set_Compact(true);
    }
}

}  // namespace tovan
