/*
 * Adds the measurement table: a View-menu toggle (Ctrl+Shift+M), a submenu of checkable items, a
 * reset command, and a panel under the plot with two buttons beside a table. The table has one row
 * per chosen item and one column per statistic. The items and the shown flag come from the kept
 * state or the defaults, and Kept returns them. While the table is shown, each drawn frame goes to
 * Measure_Service, and the statistics restart when the instrument's parameters change. Show_Values
 * copies the service's texts into the cells only after something changed. items_ stays sorted and
 * free of duplicates, and row r shows items_[r].
 */
#include "gui/features/measure_feature.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "acquisition/instrument.h"
#include "display/measure_texts.h"
#include "gui/main_window.h"
#include "i18n/measure_texts.h"

namespace tovan {
namespace {

// The panel's height: the table's header and rows, or the buttons beside
// it, whichever is taller.
class Measure_Panel final : public QFrame {
  public:
    explicit Measure_Panel(QWidget* parent) : QFrame(parent) {}
    QTableWidget* table = nullptr;
    QWidget* buttons = nullptr;
    QSize sizeHint() const override {
        if (!table) return QFrame::sizeHint();
        // The height is the header plus the rows plus both frames. For example, 4 rows of 17 px
        // with a 20 px header and a 1 px frame give 20 + 68 + 2 = 90 px, unless the button column
        // is taller.
        const int rows = table->rowCount() * table->verticalHeader()->defaultSectionSize();
        const int h =
            table->horizontalHeader()->sizeHint().height() + rows + 2 * table->frameWidth();
        return {QFrame::sizeHint().width(),
                std::max(h, buttons ? buttons->sizeHint().height() : 0)};
    }
};

// The table's column order. Show_Values maps a table column index to its statistic through this
// array.
constexpr std::array<Measure_Column, Measure_Column_Count> Columns = {
    Measure_Column::Current, Measure_Column::Mean,    Measure_Column::Min,
    Measure_Column::Max,     Measure_Column::Std_Dev, Measure_Column::Count};

QString Text(const Text_Pair& t, bool ru) {
    return QString::fromUtf8(t(ru));
}

}  // namespace

const std::vector<Measure_Item>& Measure_Feature::Default_Items() {
    static const std::vector<Measure_Item> items = {Measure_Item::Vpp, Measure_Item::Mean,
                                                    Measure_Item::RMS, Measure_Item::Frequency};
    return items;
}

Measure_Feature::Measure_Feature(Measure_Service& service, Instrument& inst,
                                 const std::optional<Measure_Table_State>& kept)
    : service_(service), inst_(inst) {
    // With no kept state the default items are used, and shown_ keeps its initial value.
    if (!kept) {
        items_ = Default_Items();
        return;
    }
    shown_ = kept->shown;
    for (const std::string& key : kept->items) {
        Measure_Item item{};
        // A key this version does not know (or one given twice) is passed over.
        if (Item_From_Key(key.c_str(), item) &&
            std::find(items_.begin(), items_.end(), item) == items_.end())
            items_.push_back(item);
    }
    // Sorting by enum value makes the row order follow the Measure_Item order, whatever order the
    // keys were stored in.
    std::sort(items_.begin(), items_.end());
}

Measure_Table_State Measure_Feature::Kept() const {
    Measure_Table_State st;
    st.shown = shown_;
    // Keys are written in items_ order, which is sorted, so reading them back gives the same rows.
    for (const Measure_Item item : items_) st.items.emplace_back(Item_Key(item));
    return st;
}

void Measure_Feature::Install(Main_Window& window) {
    window_ = &window;

    // View menu: a block of its own above "Scroll (0.1 .. 20 S/Div)".
    items_menu_ = new QMenu(&window);
    items_menu_->setObjectName(QStringLiteral("Menu_Measure_Items"));
    // There is one checkable action per Measure_Item value, and its index equals the enum value.
    // Set_Item relies on this to find the action for an item.
    for (int i = 0; i < Measure_Item_Count; ++i) {
        const auto item = static_cast<Measure_Item>(i);
        QAction* a = items_menu_->addAction(QString());
        a->setObjectName(QStringLiteral("Menu_Measure_") + QString::fromLatin1(Item_Key(item)));
        a->setCheckable(true);
        a->setChecked(std::find(items_.begin(), items_.end(), item) != items_.end());
        QObject::connect(a, &QAction::triggered, this,
                         [this, item](bool on) { Set_Item(item, on); });
        item_actions_[static_cast<size_t>(i)] = a;
    }
    table_action_ = new QAction(&window);
    table_action_->setObjectName(QStringLiteral("Menu_Measure_Table"));
    table_action_->setCheckable(true);
    table_action_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    QObject::connect(table_action_, &QAction::triggered, this, [this](bool on) { Set_Shown(on); });
    reset_action_ = new QAction(&window);
    reset_action_->setObjectName(QStringLiteral("Menu_Measure_Reset"));
    QObject::connect(reset_action_, &QAction::triggered, this, [this] { Reset(); });
    if (auto* view = window.findChild<QMenu*>(QStringLiteral("Menu_View"))) {
        // If "Menu_Lenta" is missing, before is null and the block is appended at the end of the
        // View menu.
        QAction* before = window.findChild<QAction*>(QStringLiteral("Menu_Lenta"));
        view->insertAction(before, table_action_);
        view->insertMenu(before, items_menu_);
        view->insertAction(before, reset_action_);
        view->insertSeparator(before);
    } else {
        // Without a View menu, only the table toggle is attached to the window. The item choice
        // and the reset are then reachable only from the panel's buttons.
        window.addAction(table_action_);  // the shortcut still works
    }

    // The panel: the two buttons at the left, the table beside them.
    auto* panel = new Measure_Panel(&window);
    panel_ = panel;
    panel_->setObjectName(QStringLiteral("Panel_Measure"));
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* buttons = new QWidget(panel_);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto button = [&](const char* name) {
        auto* b = new QToolButton(buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(b);
        return b;
    };
    items_button_ = button("Button_Measure_Items");
    // InstantPopup makes the items button open the same menu as the View submenu on the first
    // click.
    items_button_->setMenu(items_menu_);
    items_button_->setPopupMode(QToolButton::InstantPopup);
    reset_button_ = button("Button_Measure_Reset");
    QObject::connect(reset_button_, &QToolButton::clicked, this, [this] { Reset(); });
    column->addStretch(1);
    row->addWidget(buttons);

    table_ = new QTableWidget(panel_);
    table_->setObjectName(QStringLiteral("Table_Measure"));
    table_->setColumnCount(Measure_Column_Count);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is fixed at the font height plus 4, which keeps Measure_Panel's height
    // arithmetic exact.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The headers and the corner take the table's tooltip.
    table_->horizontalHeader()->setObjectName(QStringLiteral("Table_Measure_Columns"));
    table_->verticalHeader()->setObjectName(QStringLiteral("Table_Measure_Rows"));
    table_->setCornerButtonEnabled(false);
    // The corner button is a direct child QAbstractButton of the table, and it is named so that it
    // gets the table's tooltip.
    for (auto* corner : table_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner->setObjectName(QStringLiteral("Table_Measure_Corner"));
    row->addWidget(table_, 1);
    panel->table = table_;
    panel->buttons = buttons;

    // The table is filled before the panel is placed under the plot, so the panel's first size
    // hint already counts the rows.
    Fill_Table();
    window.Set_Under_Plot(panel_);
    // The first redraw with the table shown starts the statistics.
    panel_->setVisible(shown_);
    table_action_->setChecked(shown_);
    // The parameters are recorded now so that the first Frame_Drawn does not reset the statistics
    // without reason.
    params_ = inst_.Params;
}

void Measure_Feature::Apply_Language(bool ru) {
    if (!table_) return;
    table_action_->setText(Text(measure_text::Menu_Table, ru));
    items_menu_->setTitle(Text(measure_text::Menu_Items, ru));
    reset_action_->setText(Text(measure_text::Menu_Reset, ru));
    items_button_->setText(Text(measure_text::Button_Items, ru));
    reset_button_->setText(Text(measure_text::Button_Reset, ru));
    for (int i = 0; i < Measure_Item_Count; ++i)
        item_actions_[static_cast<size_t>(i)]->setText(
            Text(Measure_Item_Name(static_cast<Measure_Item>(i)), ru));
    // Refilling sets the column and row header labels in the new language.
    Fill_Table();
}

void Measure_Feature::Fill_Table() {
    if (!table_) return;
    const bool ru = inst_.Settings.Russian;
    QStringList columns;
    for (const Measure_Column c : Columns) columns << Text(Measure_Column_Name(c), ru);
    table_->setHorizontalHeaderLabels(columns);
    // setRowCount grows or shrinks the table, and existing cells are kept. Only cells that are
    // missing are created below.
    table_->setRowCount(static_cast<int>(items_.size()));
    QStringList rows;
    for (const Measure_Item item : items_) rows << Text(Measure_Item_Name(item), ru);
    table_->setVerticalHeaderLabels(rows);
    for (int r = 0; r < table_->rowCount(); ++r)
        for (int c = 0; c < Measure_Column_Count; ++c)
            if (!table_->item(r, c)) {
                auto* cell = new QTableWidgetItem;
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(r, c, cell);
            }
    panel_->updateGeometry();
    // dirty_ is set so that the next Show_Values rewrites every cell. While the table is hidden
    // the flag simply stays set until it is shown.
    dirty_ = true;
    Show_Values();
}

void Measure_Feature::Frame_Drawn(const Frame_Data& shown) {
    if (!shown_) return;
    // A setting changed since the statistics began: they begin again.
    if (!(inst_.Params == params_)) {
        service_.Reset();
        params_ = inst_.Params;
    }
    service_.Add_Frame(shown);
    // The cells are not written here. dirty_ marks that Show_Values has new values to copy.
    dirty_ = true;
}

void Measure_Feature::Show_Values() {
    // dirty_ is cleared only when the cells are actually written, so a hidden table keeps the
    // pending update.
    if (!shown_ || !dirty_ || !table_) return;
    dirty_ = false;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const Measure_Item item = items_[static_cast<size_t>(r)];
        for (int c = 0; c < Measure_Column_Count; ++c) {
            const QString text = QString::fromStdString(
                Measure_Cell_Text(service_, item, Columns[static_cast<size_t>(c)]));
            QTableWidgetItem* cell = table_->item(r, c);
            // A cell is written only when its text differs, so unchanged cells are not repainted.
            if (cell && cell->text() != text) cell->setText(text);
        }
    }
}

void Measure_Feature::Set_Shown(bool on) {
    shown_ = on;
    table_action_->setChecked(on);
    // Turning the table on restarts the statistics from the next frame. Turning it off leaves the
    // service as it is, since Frame_Drawn stops feeding it.
    if (on) {
        service_.Reset();
        params_ = inst_.Params;
        dirty_ = true;
        Show_Values();
    }
    panel_->setVisible(on);
    // The shown frame is measured at once, also while stopped.
    inst_.State.Redraw_Request.store(true);
    inst_.State.Rx_Event.Set();
}

void Measure_Feature::Set_Item(Measure_Item item, bool on) {
    const auto at = std::find(items_.begin(), items_.end(), item);
    if (on && at == items_.end()) {
        items_.push_back(item);
        std::sort(items_.begin(), items_.end());
    } else if (!on && at != items_.end()) {
        items_.erase(at);
    }
    // The action's check mark is set here so that it stays in step however Set_Item is called.
    // Adding an item twice or removing an absent one leaves items_ unchanged.
    item_actions_[static_cast<size_t>(item)]->setChecked(on);
    // The rows are made again for the new choice.
    for (int r = table_->rowCount() - 1; r >= 0; --r) table_->removeRow(r);
    Fill_Table();
}

// Restarts the statistics with the current parameters. When the table is hidden, Show_Values
// returns early and the update waits for the table to be shown.
void Measure_Feature::Reset() {
    service_.Reset();
    params_ = inst_.Params;
    dirty_ = true;
    Show_Values();
}

}  // namespace tovan
