#pragma once
// Averaging and persistence of the live trace, from the View menu (after
// "FFT"): "Averaging" -> Off, 2 .. 256 frames; "Persistence" -> Off, 2 ..
// 128 frames, Infinite, and "Clear Persistence". Ctrl+E switches
// averaging between off and the number last chosen (16 at first), Ctrl+P
// persistence likewise (8 at first), Ctrl+L clears the persistence. Both
// are off at the first start; the choices are kept in the window's state
// file (the App sets them before the feature is installed). The work is done by the App's Frame_Averager (in its redraw)
// and the screen renderer's Trace_Persistence.
#include <QObject>
#include <vector>

#include "acquisition/instrument.h"
#include "display/persistence.h"
#include "gui/features/window_feature.h"
#include "measure/frame_average.h"

class QAction;
class QMenu;

namespace tovan {

class Analysis_Feature final : public QObject, public Window_Feature {
public:
    Analysis_Feature(Frame_Averager& averager, Trace_Persistence& persistence, Instrument& inst)
        : averager_(averager), persistence_(persistence), inst_(inst) {}
    void Install(Main_Window& window) override;
    void Apply_Language(bool lang_russian) override;

    // The choices of the two menus (0: off; persistence: Trace_Persistence::Infinite).
    static const std::vector<int>& Average_Choices();
    static const std::vector<int>& Persist_Choices();

private:
    void Set_Average(int n);
    void Set_Persist(int n);

    Frame_Averager& averager_;
    Trace_Persistence& persistence_;
    Instrument& inst_;
    int last_average_ = 16, last_persist_ = 8;  // what the keys switch on
    QMenu* average_menu_ = nullptr;
    QMenu* persist_menu_ = nullptr;
    std::vector<QAction*> average_items_, persist_items_;
    QAction* clear_ = nullptr;
    QAction* average_key_ = nullptr;
    QAction* persist_key_ = nullptr;
};

}  // namespace tovan
