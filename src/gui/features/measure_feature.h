#pragma once
// The measurement table under the plot: the chosen trace measurements of
// the shown frame with their statistics since the last reset (current,
// mean, least, greatest, standard deviation, count), off at first. The
// View menu shows and hides it ("Measurement Table", Ctrl+Shift+M),
// chooses its measurements ("Table Measurements") and resets the
// statistics ("Reset Statistics"); the table's own buttons do the last
// two as well. The work is done by Measure_Service: the App hands it each
// drawn frame through Frame_Drawn, and a change of the device parameters
// (any setting the acquisition or the generator uses) resets it, as a new
// configuration seen in the frame record does. Hidden, the table measures
// nothing and the window is laid out as without it. Whether it is shown
// and what it shows are kept in the window's state file.
#include <QFrame>
#include <QObject>
#include <array>
#include <optional>
#include <vector>

#include "gui/features/window_feature.h"
#include "measure/measure_service.h"
#include "model/device_params.h"
#include "settings/window_state.h"

class QAction;
class QMenu;
class QTableWidget;
class QToolButton;

namespace tovan {

class Instrument;

class Measure_Feature final : public QObject, public Window_Feature {
  public:
    // `kept`: as the state file had it (absent: the first start).
    Measure_Feature(Measure_Service& service, Instrument& inst,
                    const std::optional<Measure_Table_State>& kept);
    void Install(Main_Window& window) override;
    void Apply_Language(bool lang_russian) override;

    // In the redraw, under the data lock: measures the shown frame while
    // the table is shown.
    void Frame_Drawn(const Frame_Data& shown);
    // After the redraw, outside the lock: the table's cells.
    void Show_Values();

    bool Shown() const { return shown_; }
    // What the state file keeps.
    Measure_Table_State Kept() const;
    // The chosen measurements, in the table's order.
    const std::vector<Measure_Item>& Items() const { return items_; }

    // Measured when nothing has been chosen yet.
    static const std::vector<Measure_Item>& Default_Items();

  private:
    void Set_Shown(bool on);
    void Set_Item(Measure_Item item, bool on);
    void Reset();
    void Fill_Table();

    Measure_Service& service_;
    Instrument& inst_;
    Main_Window* window_ = nullptr;
    bool shown_ = false;
    std::vector<Measure_Item> items_;
    bool dirty_ = false;      // values changed since the table was last filled
    Device_Params params_{};  // as the statistics were last reset
    QFrame* panel_ = nullptr;
    QTableWidget* table_ = nullptr;
    QToolButton* items_button_ = nullptr;
    QToolButton* reset_button_ = nullptr;
    QAction* table_action_ = nullptr;
    QAction* reset_action_ = nullptr;
    QMenu* items_menu_ = nullptr;
    std::array<QAction*, Measure_Item_Count> item_actions_{};
};

}  // namespace tovan
