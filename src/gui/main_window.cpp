/*
 * Builds the instrument's main window and keeps it in step with the settings record
 * inst_.Settings. The window has a plot panel with a horizontal position bar, a "Scope" group on
 * the right (run, single, time/div, volts/div, trigger) and a "Generator" group below (ranges,
 * waveforms, frequency and amplitude bars, modes), plus the menus. Each control writes into the
 * record and then calls Apply (inst_.Apply_Settings) or Refresh (inst_.Refresh_View); both end in
 * Sync_Controls, which writes the record back into every control. Layout_Panels places everything
 * from the central widget's size, and the installed Window_Features are told after each layout,
 * sync and language change. Keys reach Handle_Key through an event filter on the whole
 * application.
 */
#include "gui/main_window.h"

#include "display/gen_readouts.h"
#include "display/geometry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <tuple>

#include "gui/display_area.h"
#include "gui/generator_dialog.h"
#include "gui/glyphs.h"
#include "gui/trig_dialog.h"
#include "i18n/captions.h"
#include "i18n/window_texts.h"
#include "settings/gen_mod_fields.h"
#include "settings/generator_controls.h"
#include "settings/keyboard.h"

namespace tovan {

namespace {

// The normal view's minimum client size. Layout_Panels also measures the scope group's growth
// against Client_H (dy = group height - Client_H).
constexpr int Client_W = 735;  // design client area
constexpr int Client_H = 503;
// Entering compact view for the first time shrinks the window by exactly Scope_W by Gen_H.
constexpr int Scope_W = 170;  // fixed width of the "Scope" group
constexpr int Gen_H = 135;    // fixed height of the "Generator" group
// The central widget's minimum while the compact view is on.
constexpr int Compact_Min_W = 430;
constexpr int Compact_Min_H = 250;

// Starts from the application font, so only the size and weight change. The size is given in
// pixels to match the fixed pixel geometry the buttons and labels get.
QFont Pixel_Font(int px, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

}  // namespace

// The order matters. Every control is built before Apply_Language, which finds them by object
// name, and before Sync_Controls, which writes to all of them. The window is sized before
// normal_min_size_ is recorded and before the first layout.
Main_Window::Main_Window(Instrument& inst, Prompts& prompts, Main_Window_Hooks hooks, QWidget* parent)
    : QMainWindow(parent), inst_(inst), prompts_(prompts), hooks_(std::move(hooks)) {
    // Object names are the keys the captions table and the features use with findChild, so a
    // rename here also needs one there.
    setObjectName(QStringLiteral("Tovan_MForm"));
    setWindowTitle(QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    setFont(Pixel_Font(13, false));

    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("Client"));
    central_->setMinimumSize(Client_W, Client_H);
    setCentralWidget(central_);
    // Sends the central widget's Resize and LayoutRequest events to eventFilter, which relays the
    // panels.
    central_->installEventFilter(this);

    panel_signal_ = new QFrame(central_);
    panel_signal_->setObjectName(QStringLiteral("Panel_Signal"));
    panel_signal_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_signal_->setLineWidth(2);
    // The plot reads the settings record directly. Its callback toggles the compact view, the same
    // as the menu item.
    image_m_ = new Display_Area(panel_signal_, hooks_, inst_.Settings, [this] { Set_Compact(!inst_.Settings.Compact); });
    scroll_x_ = new QScrollBar(Qt::Horizontal, panel_signal_);
    scroll_x_->setObjectName(QStringLiteral("ScrollBar_X_POS"));
    // Only a start value: Set_View_Range replaces the range with the record length.
    scroll_x_->setRange(0, 3000);
    scroll_x_->setPageStep(50);
    scroll_x_->setFocusPolicy(Qt::NoFocus);
    connect(scroll_x_, &QScrollBar::valueChanged, this, [this](int v) {
        // Sync_Controls and Set_View_Range set the bar's value with syncing_ on. Without this
        // check that setValue would write X_Pos back and refresh again from inside the sync.
        if (syncing_) return;
        inst_.Settings.X_Pos = v;
        Refresh();
    });

    Build_Scope_Panel();
    Build_Generator_Panel();
    Build_Menus();

    // The dialogs get the record and Apply, so their edits take effect while they are open.
    // Open_Trigger_Dialog and Open_Generator_Dialog undo them on cancel.
    trig_dialog_ = new Trig_Dialog(inst_.Settings, [this] { Apply(); }, this);
    gen_dialog_ = new Generator_Dialog(inst_.Settings, [this] { Apply(); }, this);

    // The menu bar's height is added so that the client area starts at the design size.
    resize(Client_W, Client_H + menuBar()->sizeHint().height());
    // Kept so that leaving the compact view can restore this minimum.
    normal_min_size_ = central_->minimumSize();
    // The frame is not known yet at this point, so showEvent centres the window once more.
    Center_On_Screen();
    Layout_Panels();

    // Keys reach the window's handler whatever control has the focus.
    qApp->installEventFilter(this);

    Apply_Language(inst_.Settings.Russian);
    Sync_Controls();
}

// The filter was installed on the application, which outlives this window, so it is removed here.
Main_Window::~Main_Window() { qApp->removeEventFilter(this); }

// The icon is 12 px narrower and 8 px lower than the button, which leaves room for the frame: a
// 50x22 button gets a 38x14 icon.
QToolButton* Main_Window::Make_Button(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                                      int h, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(checkable);
    b->setGeometry(x, y, w, h);
    b->setFont(Pixel_Font(11, false));
    b->setIconSize(QSize(w - 12, h - 8));
    return b;
}

// The coordinates are for the design size. Layout_Panels later moves the trigger rows, the
// volts/div rows and the coupling button as the group's height changes.
void Main_Window::Build_Scope_Panel() {
    group_scope_ = new QGroupBox(central_);
    group_scope_->setObjectName(QStringLiteral("GroupBox1"));
    group_scope_->setFont(Pixel_Font(13, true));

    run_ = Make_Button(group_scope_, "SpeedButton_Run", QString(), 8, 22, 64, 28, true);
    sngl_ = Make_Button(group_scope_, "SpeedButton_Sngl", QString(), 98, 22, 64, 28, true);
    run_->setFont(Pixel_Font(13, true));
    sngl_->setFont(Pixel_Font(13, true));
    // clicked carries the button's new checked state. Link_Button_Clicked may undo that state if
    // the link check fails.
    connect(run_, &QToolButton::clicked, this, [this](bool on) { Run_Clicked(on); });
    connect(sngl_, &QToolButton::clicked, this, [this](bool on) { Single_Clicked(on); });

    time_div_label_ = new QLabel(group_scope_);
    time_div_label_->setObjectName(QStringLiteral("StaticText_TimeDiv"));
    time_div_label_->setAlignment(Qt::AlignCenter);
    time_div_label_->setGeometry(8, 64, 154, 20);
    time_div_label_->setFont(Pixel_Font(13, true));

    // Three buttons to a row. For example, i = 4 gives x = 8 + 52 * 1 = 60 and y = 88 + 24 * 1 =
    // 112.
    for (int i = 0; i < Time_Step_Count; ++i) {
        const auto& t = Time_Steps[static_cast<size_t>(i)];
        auto* b = Make_Button(group_scope_, t.button, QString::fromUtf8(t.caption), 8 + 52 * (i % 3), 88 + 24 * (i / 3),
                              50, 22, true);
        connect(b, &QToolButton::clicked, this, [this, i] { Time_Div_Clicked(i); });
        time_buttons_[static_cast<size_t>(i)] = b;
    }

    // Not checkable: each click moves the probe setting one step through Cycle_Probe. The caption
    // is set in Apply_Language and Sync_Controls.
    volts_div_button_ = Make_Button(group_scope_, "SpeedButton_VoltsDiv", QString(), 8, 319, 154, 20, false);
    volts_div_button_->setAutoRaise(true);
    connect(volts_div_button_, &QToolButton::clicked, this, [this] {
        Cycle_Probe(inst_.Settings);
        Apply();
    });
    for (int i = 0; i < Volts_Step_Count; ++i) {
        const auto& v = Volts_Steps[static_cast<size_t>(i)];
        // A first caption only. Sync_Controls replaces every volts/div caption with
        // s.Volts_Captions, which can depend on the probe.
        auto* b = Make_Button(group_scope_, v.button, QString::fromUtf8(v.caption[0]), 8 + 52 * (i % 3),
                              343 + 24 * (i / 3), 50, 22, true);
        connect(b, &QToolButton::clicked, this, [this, i] { Volts_Div_Clicked(i); });
        volts_buttons_[static_cast<size_t>(i)] = b;
    }

    acdc_ = Make_Button(group_scope_, "SpeedButton_ACDC", QString(), 112, 398, 50, 22, true);
    acdc_->setIcon(Make_Glyph(Glyph::Coupling));
    trigger_button_ = Make_Button(group_scope_, "SpeedButton_Trigger", QString(), 8, 424, 154, 20, false);
    trigger_button_->setAutoRaise(true);
    trig_on_ = Make_Button(group_scope_, "SpeedButton_TrigOn", QString(), 8, 448, 50, 22, true);
    trig_edge_ = Make_Button(group_scope_, "SpeedButton_TrigEdge", QString(), 60, 448, 50, 22, true);
    trig_edge_->setIcon(Make_Glyph(Glyph::Edge));
    ret_trig_ = Make_Button(group_scope_, "SpeedButton_ret_trig", QString(), 112, 448, 50, 22, false);
    ret_trig_->setIcon(Make_Glyph(Glyph::Ret_Trig));
    trig_ext_ = Make_Button(group_scope_, "SpeedButton_TrigExt", QString(), 8, 472, 50, 22, true);
    auto_ = Make_Button(group_scope_, "SpeedButton_Auto", QString(), 60, 472, 50, 22, true);

    // Binds a checkable button to a bool member of Scope_Settings through a pointer to member. A
    // click stores the button's checked state and applies it.
    auto toggle = [this](QToolButton* b, bool Scope_Settings::*field) {
        connect(b, &QToolButton::clicked, this, [this, field](bool on) {
            inst_.Settings.*field = on;
            Apply();
        });
    };
    toggle(acdc_, &Scope_Settings::ACDC);
    toggle(trig_on_, &Scope_Settings::Trig_On);
    toggle(trig_edge_, &Scope_Settings::Trig_Edge);
    toggle(trig_ext_, &Scope_Settings::Trig_Ext);
    toggle(auto_, &Scope_Settings::Auto);
    connect(trigger_button_, &QToolButton::clicked, this, [this] { Open_Trigger_Dialog(); });
    connect(ret_trig_, &QToolButton::clicked, this, [this] {
        // Without the hook the position goes to 0. The clamp keeps X_Pos inside the bar's current
        // range, which Set_View_Range sets from the record length.
        const int pos = hooks_.trigger_position ? hooks_.trigger_position() : 0;
        inst_.Settings.X_Pos = std::clamp(pos, scroll_x_->minimum(), scroll_x_->maximum());
        // Only the view moves, so Refresh is enough here; Apply is not needed.
        Refresh();
    });
}

void Main_Window::Build_Generator_Panel() {
    group_gen_ = new QGroupBox(central_);
    group_gen_->setObjectName(QStringLiteral("GroupBox2"));
    group_gen_->setFont(Pixel_Font(13, true));

    // Green on black to start with. Set_Generator_Labels recolours both the panel and the labels
    // for each read-out.
    panel_gen_ = new QFrame(group_gen_);
    panel_gen_->setObjectName(QStringLiteral("Panel_Gen"));
    panel_gen_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_gen_->setAutoFillBackground(true);
    QPalette pal = panel_gen_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::green);
    panel_gen_->setPalette(pal);
    // Only a position is given here. Place_Generator_Labels sets each label's real geometry once
    // it has text.
    auto label = [this](const char* name, int x, int y, int px, bool bold) {
        auto* l = new QLabel(panel_gen_);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(Pixel_Font(px, bold));
        l->move(x, y);
        return l;
    };
    label_f_ = label("Label_F", 8, 6, 19, false);
    label_v_ = label("Label_V", 364, 6, 19, false);
    label_mod_ = label("Label_Mod", 136, 12, 13, true);
    label_pulse_ = label("Label_Pulse", 180, 12, 13, true);

    // The order of these names is the range index stored in Gen_Range, and Sync_Controls relies on
    // it.
    static constexpr const char* Range_Names[Gen_Range_Count] = {
        "SpeedButton_10K_1S", "SpeedButton_100K_100mS", "SpeedButton_1M_10mS",
        "SpeedButton_10M_1mS", "SpeedButton_50M_100uS", "SpeedButton__10uS_Noise"};
    for (int i = 0; i < Gen_Range_Count; ++i) {
        // For example, i = 5 gives x = 6 + 40 * 5 = 206. Range buttons and wave buttons share row
        // y = 60.
        auto* b = Make_Button(group_gen_, Range_Names[i], QString(), 6 + 40 * i, 60, 38, 22, true);
        connect(b, &QToolButton::clicked, this, [this, i] {
            inst_.Settings.Gen_Range = i;
            Apply();
        });
        range_buttons_[static_cast<size_t>(i)] = b;
    }
    static constexpr const char* Wave_Names[Gen_Wave_Count] = {"SpeedButton_Sin", "SpeedButton_Rect",
                                                               "SpeedButton_Trian", "SpeedButton_Up_Trian",
                                                               "SpeedButton_Dn_Trian"};
    static constexpr Glyph Wave_Glyphs[Gen_Wave_Count] = {Glyph::Wave_Sin, Glyph::Wave_Rect, Glyph::Wave_Trian,
                                                          Glyph::Wave_Up_Trian, Glyph::Wave_Dn_Trian};
    for (int i = 0; i < Gen_Wave_Count; ++i) {
        // The waveform buttons start at x = 256. Layout_Panels shifts them right by the extra
        // width dw.
        auto* b = Make_Button(group_gen_, Wave_Names[i], QString(), 256 + 40 * i, 60, 38, 22, true);
        b->setIcon(Make_Glyph(Wave_Glyphs[i]));
        connect(b, &QToolButton::clicked, this, [this, i] {
            inst_.Settings.Gen_Wave = i;
            Apply();
        });
        wave_buttons_[static_cast<size_t>(i)] = b;
    }
    auto bar = [this](const char* name, Qt::Orientation o, int lo, int hi) {
        auto* sb = new QScrollBar(o, group_gen_);
        sb->setObjectName(QString::fromLatin1(name));
        sb->setRange(lo, hi);
        sb->setPageStep(10);
        return sb;
    };
    // The frequency bars run from 0 to 1000. The amplitude range 0..511 is replaced in
    // Sync_Controls by Ampl_Min()..Ampl_Max().
    f_fast_ = bar("ScrollBar_F_fast", Qt::Horizontal, 0, 1000);
    f_slow_ = bar("ScrollBar_F_slow", Qt::Horizontal, 0, 1000);
    amplitude_ = bar("ScrollBar_Amplitude", Qt::Vertical, 0, 511);
    connect(f_fast_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        // The bar's position goes through the core's Gen_F_Fast_Changed and is not stored directly
        // in the record.
        Gen_F_Fast_Changed(inst_.Settings, v);
        Apply();
    });
    connect(f_slow_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        Gen_F_Slow_Changed(inst_.Settings, v);
        Apply();
    });
    connect(amplitude_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        inst_.Settings.Ampl = v;
        Apply();
    });

    gen_on_ = Make_Button(group_gen_, "SpeedButton_GenOn", QString(), 492, 19, 64, 28, true);
    gen_on_->setFont(Pixel_Font(13, true));
    connect(gen_on_, &QToolButton::clicked, this, [this](bool on) { Gen_On_Clicked(on); });
    mod_ = Make_Button(group_gen_, "SpeedButton_Mod", QString(), 492, 56, 64, 22, true);
    pulse_ = Make_Button(group_gen_, "SpeedButton_Pulse", QString(), 492, 80, 64, 22, true);
    sweep_ = Make_Button(group_gen_, "SpeedButton_Sweep", QString(), 492, 104, 64, 22, true);
    // The mode buttons' checked state is not taken from the click. Sync_Controls sets it from
    // s.Mod(), s.Pulse() and s.Sweep() after Gen_Mode_Clicked has decided.
    auto mode = [this](QToolButton* b, Gen_Mode_Sel m) {
        connect(b, &QToolButton::clicked, this, [this, m] {
            Gen_Mode_Clicked(inst_.Settings, m);
            Apply();
        });
    };
    mode(mod_, Gen_Mode_Sel::Mod);
    mode(pulse_, Gen_Mode_Sel::Pulse);
    mode(sweep_, Gen_Mode_Sel::Sweep);
}

// A null parent puts the menu on the menu bar. The object name lets Apply_Language and the
// features find it.
QMenu* Main_Window::Add_Menu(QMenu* parent, const char* name, const QString& text) {
    QMenu* m = parent ? parent->addMenu(text) : menuBar()->addMenu(text);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// The handler is moved into the slot. The triggered signal's checked argument is ignored, so
// checkable items read and flip the record themselves.
QAction* Main_Window::Add_Action(QMenu* menu, const char* name, const QString& text, bool checkable,
                                 std::function<void()> handler) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return a;
}

// All texts start empty; Apply_Language fills them in by object name.
void Main_Window::Build_Menus() {
    Scope_Settings& s = inst_.Settings;
    // File: "Exit"; the features put their commands above it.
    menu_file_ = Add_Menu(nullptr, "Menu_File", QString());
    Add_Action(menu_file_, "Menu_Exit", QString(), false, [this] {
        if (hooks_.on_exit) hooks_.on_exit();
        close();
    });
    // Save As, Open and Export are enabled only while acquisition is stopped. Features add them,
    // so each name is tried first as a submenu and then as an action, and a name that is not there
    // is skipped.
    connect(menu_file_, &QMenu::aboutToShow, this, [this] {
        if (hooks_.file_menu_opened) hooks_.file_menu_opened();
        // Run_State is atomic and is read with load().
        const bool stopped = !inst_.State.Run_State.load();
        for (const char* name : {"Menu_Save_As", "Menu_Open", "Menu_Export"})
            if (auto* m = findChild<QMenu*>(QString::fromLatin1(name))) m->menuAction()->setEnabled(stopped);
            else if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(stopped);
    });

    // Options.
    QMenu* options = Add_Menu(nullptr, "Menu_Options", QString());
    QAction* trig = Add_Action(options, "Menu_Trigger", QString(), false,
                               [this] { Open_Trigger_Dialog(); });
    trig->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    Add_Action(options, "Menu_GeneratorSet", QString(), false,
               [this] { Open_Generator_Dialog(); });
    options->addSeparator();
    QMenu* sampling = Add_Menu(options, "Menu_Sampling", QString());
    // Each QActionGroup makes its items exclusive. Their checked state is still set from the
    // record in Sync_Controls.
    auto* g_mode = new QActionGroup(this);
    smpl_mode_items_[0] = Add_Action(sampling, "Menu_SmplNormal", QString(), true, [this, &s] {
        s.Smpl_PeakDet = false;
        Apply();
    });
    smpl_mode_items_[1] = Add_Action(sampling, "Menu_SmplPeakDet", QString(), true, [this, &s] {
        s.Smpl_PeakDet = true;
        Apply();
    });
    for (auto* a : smpl_mode_items_) g_mode->addAction(a);
    sampling->addSeparator();
    auto* g_n = new QActionGroup(this);
    static constexpr const char* Smpl_Names[4] = {"Menu_Smpl_1000", "Menu_Smpl_2500", "Menu_Smpl_5000",
                                                  "Menu_Smpl_8000"};
    for (int i = 0; i < 4; ++i) {
        // The items are captioned with the record lengths from Record_Lengths. The chosen index,
        // not the length itself, goes into Smpl_N.
        smpl_n_items_[static_cast<size_t>(i)] =
            Add_Action(sampling, Smpl_Names[i], QString::number(Record_Lengths[static_cast<size_t>(i)]), true,
                       [this, &s, i] {
                           s.Smpl_N = i;
                           Apply();
                       });
        g_n->addAction(smpl_n_items_[static_cast<size_t>(i)]);
    }
    QMenu* probe = Add_Menu(options, "Menu_Probe", QString());
    auto* g_probe = new QActionGroup(this);
    static constexpr const char* Probe_Names[3] = {"Menu_x1", "Menu_x10", "Menu_x100"};
    for (int i = 0; i < 3; ++i) {
        probe_items_[static_cast<size_t>(i)] =
            Add_Action(probe, Probe_Names[i], QString(), true, [this, &s, i] {
                Select_Probe(s, i);
                Apply();
            });
        g_probe->addAction(probe_items_[static_cast<size_t>(i)]);
    }
    QMenu* fm = Add_Menu(options, "Menu_Freqmeter", QString());
    auto* g_fm = new QActionGroup(this);
    static constexpr const char* FM_Names[3] = {"Menu_FM_1input", "Menu_FM_2input", "Menu_FM_2inputHF"};
    for (int i = 0; i < 3; ++i) {
        fm_items_[static_cast<size_t>(i)] = Add_Action(fm, FM_Names[i], QString(), true, [this, &s, i] {
            s.FM_Input = i;
            Apply();
        });
        g_fm->addAction(fm_items_[static_cast<size_t>(i)]);
    }

    // View.
    menu_view_ = Add_Menu(nullptr, "Menu_View", QString());
    // The two marker modes exclude each other: turning one on turns the other off, and both may be
    // off. The menu checks follow through Refresh.
    menu_markers_1_ = Add_Action(menu_view_, "Menu_Markers_1", QString(), true, [this, &s] {
        s.Markers_1 = !s.Markers_1;
        if (s.Markers_1) s.Markers_2 = false;
        Refresh();
    });
    menu_markers_2_ = Add_Action(menu_view_, "Menu_Markers_2", QString(), true, [this, &s] {
        s.Markers_2 = !s.Markers_2;
        if (s.Markers_2) s.Markers_1 = false;
        Refresh();
    });
    menu_view_->addSeparator();
    // The apply flag chooses Apply or Refresh for the toggle. Each item is registered in
    // view_toggles_, so Sync_Controls sets its check from its field.
    auto view_toggle = [this](const char* name, bool Scope_Settings::*field, bool apply, const char* key) {
        QAction* a = Add_Action(menu_view_, name, QString(), true, [this, field, apply] { Toggle_View(field, apply); });
        if (key) a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        view_toggles_.emplace_back(a, field);
        return a;
    };
    view_toggle("Menu_Measure", &Scope_Settings::Measure, false, "Ctrl+M");
    // ExtTrig, and Lenta below, go through Apply; the other view toggles only refresh.
    view_toggle("Menu_ExtTrig", &Scope_Settings::ExtTrig, true, nullptr);
    view_toggle("Menu_Grid", &Scope_Settings::Grid, false, "Ctrl+G");
    view_toggle("Menu_TrigPosL", &Scope_Settings::TrigPosL, false, nullptr);
    view_toggle("Menu_Smpl_Info", &Scope_Settings::Smpl_Info, false, nullptr);
    view_toggle("Menu_BG_View", &Scope_Settings::BG_View, false, nullptr);
    menu_view_->addSeparator();
    auto* g_trace = new QActionGroup(this);
    static constexpr const char* Trace_Names[3] = {"Menu_Dots", "Menu_Vectors", "Menu_Sinxx"};
    for (int i = 0; i < 3; ++i) {
        trace_items_[static_cast<size_t>(i)] = Add_Action(menu_view_, Trace_Names[i], QString(), true, [this, &s, i] {
            s.Trace_Mode = i;
            Refresh();
        });
        g_trace->addAction(trace_items_[static_cast<size_t>(i)]);
    }
    menu_view_->addSeparator();
    view_toggle("Menu_FFT", &Scope_Settings::FFT_View, false, "Ctrl+F");
    menu_view_->addSeparator();
    view_toggle("Menu_Lenta", &Scope_Settings::Lenta, true, nullptr);
    menu_view_->addSeparator();
    view_toggle("Menu_On_Top", &Scope_Settings::On_Top, false, nullptr);
    QMenu* lang = Add_Menu(menu_view_, "Menu_Language", QString());
    auto* g_lang = new QActionGroup(this);
    menu_russian_ = Add_Action(lang, "Menu_Russian", QString(), true, [this] { Set_Language(true); });
    menu_english_ = Add_Action(lang, "Menu_English", QString(), true, [this] { Set_Language(false); });
    g_lang->addAction(menu_russian_);
    g_lang->addAction(menu_english_);
    // Goes through Set_Compact and not Toggle_View, because the window's size and panels change
    // too. It is still registered in view_toggles_ for its check mark.
    QAction* compact = Add_Action(menu_view_, "Menu_Compact", QString(), true, [this] { Set_Compact(!inst_.Settings.Compact); });
    compact->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    view_toggles_.emplace_back(compact, &Scope_Settings::Compact);

    // Help: its items come with their features.
    Add_Menu(nullptr, "Menu_Help", QString());
}

// Flips the bool member and then applies or refreshes according to the item's flag.
void Main_Window::Toggle_View(bool Scope_Settings::*field, bool apply) {
    inst_.Settings.*field = !(inst_.Settings.*field);
    apply ? Apply() : Refresh();
}

// Apply hands the whole record to the instrument. Refresh only redraws from it. Both resync the
// controls.
void Main_Window::Apply() {
    inst_.Apply_Settings();
    Sync_Controls();
}

void Main_Window::Refresh() {
    inst_.Refresh_View();
    Sync_Controls();
}

// The record's language also drives captions built in Sync_Controls, so it is stored before the
// refresh.
void Main_Window::Set_Language(bool russian) {
    inst_.Settings.Russian = russian;
    Apply_Language(russian);
    Refresh();
}

// Each caption's name is tried as a menu, then an action, then a button, a group box and a label;
// the first match takes the text and a name with no control is skipped. The volts/div caption
// depends on the probe, so it is built here. The features come last.
void Main_Window::Apply_Language(bool ru) {
    for (const Control_Caption& c : Main_Window_Captions()) {
        const QString name = QString::fromLatin1(c.control);
        const QString text = QString::fromUtf8(c.text(ru));
        if (auto* m = findChild<QMenu*>(name)) {
            m->setTitle(text);
        } else if (auto* a = findChild<QAction*>(name)) {
            a->setText(text);
        } else if (auto* b = findChild<QAbstractButton*>(name)) {
            b->setText(text);
        } else if (auto* g = findChild<QGroupBox*>(name)) {
            g->setTitle(text);
        } else if (auto* l = findChild<QLabel*>(name)) {
            l->setText(text);
        }
    }
    volts_div_button_->setText(QString::fromStdString(Volts_Div_Button_Caption(inst_.Settings.Probe, ru)));
    if (gen_dialog_) gen_dialog_->Set_Language(ru);
    for (const auto& f : features_) f->Apply_Language(ru);
}

// The feature gets the current language at once. It is kept for the later layout, sync and
// language calls.
void Main_Window::Add_Feature(std::unique_ptr<Window_Feature> feature) {
    feature->Install(*this);
    feature->Apply_Language(inst_.Settings.Russian);
    features_.push_back(std::move(feature));
}

// Negative values count as 0. The left room narrows only the frequency bars; the right room
// narrows the read-out panel as well.
void Main_Window::Reserve_Generator_Room(int left, int right) {
    gen_room_left_ = std::max(0, left);
    gen_room_right_ = std::max(0, right);
    Layout_Panels();
}

// syncing_ only matters for the scroll bars, whose valueChanged fires on setValue. The buttons and
// actions react to clicked and triggered, which setChecked does not emit.
void Main_Window::Sync_Controls() {
    const Scope_Settings& s = inst_.Settings;
    syncing_ = true;
    run_->setChecked(s.Run);
    sngl_->setChecked(s.Sngl);
    // At most one time/div button ends up checked. If Time_Div is outside 0..Time_Step_Count-1,
    // none is.
    for (int i = 0; i < Time_Step_Count; ++i) time_buttons_[static_cast<size_t>(i)]->setChecked(i == s.Time_Div);
    for (int i = 0; i < Volts_Step_Count; ++i) {
        auto* b = volts_buttons_[static_cast<size_t>(i)];
        b->setChecked(i == s.Volts_Div);
        b->setText(QString::fromUtf8(s.Volts_Captions[static_cast<size_t>(i)]));
    }
    volts_div_button_->setText(QString::fromStdString(Volts_Div_Button_Caption(s.Probe, s.Russian)));
    acdc_->setChecked(s.ACDC);
    trig_on_->setChecked(s.Trig_On);
    trig_edge_->setChecked(s.Trig_Edge);
    trig_ext_->setChecked(s.Trig_Ext);
    auto_->setChecked(s.Auto);
    scroll_x_->setValue(s.X_Pos);

    for (int i = 0; i < 3; ++i) probe_items_[static_cast<size_t>(i)]->setChecked(i == s.Probe);
    smpl_mode_items_[0]->setChecked(!s.Smpl_PeakDet);
    smpl_mode_items_[1]->setChecked(s.Smpl_PeakDet);
    for (int i = 0; i < 4; ++i) smpl_n_items_[static_cast<size_t>(i)]->setChecked(i == s.Smpl_N);
    for (int i = 0; i < 3; ++i) fm_items_[static_cast<size_t>(i)]->setChecked(i == s.FM_Input);
    for (int i = 0; i < 3; ++i) trace_items_[static_cast<size_t>(i)]->setChecked(i == s.Trace_Mode);
    menu_markers_1_->setChecked(s.Markers_1);
    menu_markers_2_->setChecked(s.Markers_2);
    for (auto& [a, field] : view_toggles_) a->setChecked(s.*field);
    menu_russian_->setChecked(s.Russian);
    menu_english_->setChecked(!s.Russian);

    // Generator.
    gen_on_->setChecked(s.Gen_On);
    for (int i = 0; i < Gen_Range_Count; ++i) {
        auto* b = range_buttons_[static_cast<size_t>(i)];
        b->setChecked(i == s.Gen_Range);
        b->setText(QString::fromUtf8(s.Range_Captions[static_cast<size_t>(i)]));
    }
    // Whether the two last ranges are shown is decided by the record, not by the window.
    range_buttons_[Gen_50M_100uS]->setVisible(s.Gen_50M_Visible);
    range_buttons_[Gen_10uS_Noise]->setVisible(s.Gen_Noise_Visible);
    for (int i = 0; i < Gen_Wave_Count; ++i) {
        auto* b = wave_buttons_[static_cast<size_t>(i)];
        b->setChecked(i == s.Gen_Wave);
        b->setEnabled(s.Wave_Enabled[static_cast<size_t>(i)]);
    }
    mod_->setChecked(s.Mod());
    pulse_->setChecked(s.Pulse());
    sweep_->setChecked(s.Sweep());
    sweep_->setEnabled(s.Sweep_Enabled);
    f_fast_->setEnabled(s.Freq_Bars_Enabled);
    f_slow_->setEnabled(s.Freq_Bars_Enabled);
    f_fast_->setValue(s.F_fast);
    f_slow_->setValue(s.F_slow);
    // setValue clamps to the bar's current range, so the range is set first. Otherwise an
    // amplitude outside the old range would be cut to fit it.
    amplitude_->setRange(s.Ampl_Min(), s.Ampl_Max());
    amplitude_->setValue(s.Ampl);
    syncing_ = false;

    // The flag is touched only when it changes. Changing a window flag hides a visible window, so
    // the window is shown again.
    const bool on_top = s.On_Top && !on_top_suspended_;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on_top) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
        if (visible) show();
    }
    // The features run after syncing_ is cleared, so the controls they set fire their handlers
    // normally.
    for (const auto& f : features_) f->Controls_Synced();
}

void Main_Window::Set_Under_Plot(QWidget* panel) {
    under_plot_ = panel;
    panel->setParent(central_);  // its events reach eventFilter through the application's filter
    Layout_Panels();
}

// In compact view the plot takes the whole client area; otherwise it gives up Scope_W on the right
// and Gen_H at the bottom. For example, 735x503 gives a 565x368 plot. A visible under-plot panel
// gets its height hint, at most half the plot height (a hint of 100 leaves the signal panel 268
// high).
void Main_Window::Layout_Panels() {
    const int W = central_->width(), H = central_->height();
    const bool compact = inst_.Settings.Compact;
    const int plot_w = compact ? W : W - Scope_W;
    const int plot_h = compact ? H : H - Gen_H;
    const int under =
        under_plot_ && !under_plot_->isHidden() ? std::min(under_plot_->sizeHint().height(), plot_h / 2) : 0;
    panel_signal_->setGeometry(0, 0, plot_w, plot_h - under);
    if (under > 0) under_plot_->setGeometry(0, plot_h - under, plot_w, under);
    if (!compact) {
        group_scope_->setGeometry(W - Scope_W, 0, Scope_W, H);
        group_gen_->setGeometry(0, H - Gen_H, W - Scope_W, Gen_H);
    }
    const QRect c = panel_signal_->contentsRect();
    // The image leaves 16 px at the bottom. The bar starts at bottom() - 15, and since bottom() is
    // the last row, that fills exactly those 16 px.
    image_m_->setGeometry(c.x(), c.y(), c.width(), c.height() - 16);
    scroll_x_->setGeometry(c.x(), c.bottom() - 15, c.width(), 16);

    // Scope panel: the trigger rows follow the bottom edge; the volts/div
    // rows and the coupling button are spread with the group's height.
    const int gh = group_scope_->height();
    // dy moves the trigger rows with the bottom edge, and s scales the volts/div block. For
    // example, a group 603 high gives dy = 100, so the trigger button sits at y = 524, and s is
    // about 1.19.
    const int dy = gh - Client_H;
    const double s = gh / 505.0;
    trigger_button_->move(8, 424 + dy);
    trig_on_->move(8, 448 + dy);
    trig_edge_->move(60, 448 + dy);
    ret_trig_->move(112, 448 + dy);
    trig_ext_->move(8, 472 + dy);
    auto_->move(60, 472 + dy);
    // The volts/div caption button sits 24 px above the first row of volts/div buttons.
    volts_div_button_->move(8, static_cast<int>(t2_top_ * s - 24));
    const int h2 = volts_buttons_[0]->height();
    for (int i = 0; i < Volts_Step_Count; ++i)
        volts_buttons_[static_cast<size_t>(i)]->move(8 + 52 * (i % 3),
                                                     static_cast<int>(t2_top_ * s + (i / 3) * (h2 + 2)));
    acdc_->move(112, static_cast<int>(tA_top_ * s));

    // Generator panel: the read-out and the bars grow with the width, the
    // waveform, amplitude and mode controls keep to the right edge.
    const int dw = group_gen_->width() - 565;
    const int room_l = gen_room_left_, room_r = gen_room_right_;
    panel_gen_->setGeometry(6, 19, 449 + dw - room_r, 35);
    Place_Generator_Labels();
    for (int i = 0; i < Gen_Wave_Count; ++i) wave_buttons_[static_cast<size_t>(i)]->move(256 + 40 * i + dw, 60);
    f_fast_->setGeometry(6 + room_l, 88, 449 + dw - room_l - room_r, 16);
    f_slow_->setGeometry(6 + room_l, 109, 449 + dw - room_l - room_r, 16);
    amplitude_->setGeometry(466 + dw, 19, 16, 106);
    gen_on_->move(492 + dw, 19);
    mod_->move(492 + dw, 56);
    pulse_->move(492 + dw, 80);
    sweep_->move(492 + dw, 104);
    // Features are told last, so they place their widgets against the final positions of the bars
    // and buttons.
    for (const auto& f : features_) f->Layout_Changed();
}

void Main_Window::Set_Client_Minimum(QSize size) {
    central_->setMinimumSize(size);
    // The window's own minimum follows only when its layout runs again; a
    // resize made before that would still be held by the old minimum.
    if (layout()) layout()->activate();
}

void Main_Window::Center_On_Screen() {
    const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!sc) return;
    // The frame, as far as it is known yet, is what is centred; move()
    // places the frame's corner.
    QRect g = frameGeometry();
    g.moveCenter(sc->availableGeometry().center());
    move(g.topLeft());
}

// Entering saves the normal geometry, using normalGeometry() when maximized or full screen so that
// the maximized frame is not saved. The first time, the compact window keeps the top-left corner
// and loses Scope_W by Gen_H; after that, the last compact geometry and maximized state return.
// Leaving saves the compact geometry and restores the normal one.
void Main_Window::Set_Compact(bool on) {
    Scope_Settings& s = inst_.Settings;
    // Asking for the current state does nothing: no geometry is saved or restored.
    if (on == s.Compact) return;
    if (on) {
        // Leaving gives this back.
        normal_geometry_ = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
        normal_maximized_ = isMaximized();
        s.Compact = true;
        group_scope_->hide();
        group_gen_->hide();
        // The minimum drops before setGeometry, so the smaller compact size is not held back by
        // the normal minimum.
        Set_Client_Minimum(QSize(Compact_Min_W, Compact_Min_H));
        if (!compact_shown_before_) {
            compact_shown_before_ = true;
            showNormal();
            // For example, a 735-wide normal window becomes 565 wide, and its height drops by 135.
            setGeometry(QRect(normal_geometry_.topLeft(), normal_geometry_.size() - QSize(Scope_W, Gen_H)));
        } else if (compact_geometry_.isValid()) {
            showNormal();
            setGeometry(compact_geometry_);
            if (compact_maximized_) showMaximized();
        }
    } else {
        compact_maximized_ = isMaximized();
        compact_geometry_ = compact_maximized_ ? normalGeometry() : geometry();
        s.Compact = false;
        // The window is made normal first, so the normal geometry set below applies to the normal
        // state and is not lost under a maximized one.
        showNormal();
        group_scope_->show();
        group_gen_->show();
        Set_Client_Minimum(normal_min_size_);
        if (normal_geometry_.isValid()) setGeometry(normal_geometry_);
        if (normal_maximized_) showMaximized();
    }
    // The panels are placed for the new mode, and Refresh resyncs the compact item's check.
    Layout_Panels();
    Refresh();
}

// Pressing Run clears the single-shot state and Sngl, and pressing Single clears Run. Releasing a
// button only clears its own flag. The link is checked only on a press, and only if the hook is
// set.
void Main_Window::Link_Button_Clicked(Link_Button which, bool pressed) {
    Busy_Scope busy(*this);
    Scope_Settings& s = inst_.Settings;
    switch (which) {
    case Link_Button::Run:
        inst_.State.Single_State.store(false);
        s.Run = pressed;
        if (pressed) s.Sngl = false;  // one group in which all may be up
        break;
    case Link_Button::Single:
        s.Sngl = pressed;
        if (pressed) s.Run = false;
        break;
    case Link_Button::Gen_On:
        s.Gen_On = pressed;
        break;
    }
    // The controls show the new state before the link check, which may show an error.
    Sync_Controls();
    if (pressed && hooks_.link_check && !hooks_.link_check(which)) {
        // A failed generator link refreshes with Gen_On still set while the error is shown, then
        // clears it and refreshes again. Apply is never reached, so the record is not sent.
        if (which == Link_Button::Gen_On) {
            Refresh();
            if (hooks_.show_link_error) hooks_.show_link_error(which);
            s.Gen_On = false;
            Refresh();
            return;
        }
        if (hooks_.show_link_error) hooks_.show_link_error(which);
        (which == Link_Button::Run ? s.Run : s.Sngl) = false;
        Sync_Controls();
        return;
    }
    Apply();
}

void Main_Window::Run_Clicked(bool pressed) { Link_Button_Clicked(Link_Button::Run, pressed); }
void Main_Window::Single_Clicked(bool pressed) { Link_Button_Clicked(Link_Button::Single, pressed); }
void Main_Window::Gen_On_Clicked(bool pressed) { Link_Button_Clicked(Link_Button::Gen_On, pressed); }

void Main_Window::Time_Div_Clicked(int index) {
    inst_.Settings.Time_Div = index;
    Apply();
}

// The index goes through the core's Select_Volts_Div and is not stored directly.
void Main_Window::Volts_Div_Clicked(int index) {
    Select_Volts_Div(inst_.Settings, index);
    Apply();
}

void Main_Window::Open_Trigger_Dialog() {
    Busy_Scope busy(*this);
    Scope_Settings& s = inst_.Settings;
    // Only these three fields are saved. The dialog applies its changes while open, and a cancel
    // puts these back and applies again.
    const int pre = s.Trig_Pre, hyst = s.Trig_Hyst, n = s.Trig_N;
    trig_dialog_->Prepare(s.Russian);
    // The dialog is sized first so that rect() is its real size, and its centre is then placed on
    // the window's centre.
    trig_dialog_->adjustSize();
    trig_dialog_->move(geometry().center() - trig_dialog_->rect().center());
    if (trig_dialog_->exec() != QDialog::Accepted) {
        s.Trig_Pre = pre;
        s.Trig_Hyst = hyst;
        s.Trig_N = n;
        Apply();
    }
}

void Main_Window::Open_Generator_Dialog() {
    Busy_Scope busy(*this);
    Scope_Settings& s = inst_.Settings;
    // The generator dialog's fields are saved as one Gen_Mod_Fields value and restored on cancel,
    // as with the trigger dialog.
    const Gen_Mod_Fields saved = Gen_Mod_Fields::Save(s);
    gen_dialog_->Prepare(s.Russian);
    gen_dialog_->adjustSize();
    gen_dialog_->move(geometry().center() - gen_dialog_->rect().center());
    if (gen_dialog_->exec() != QDialog::Accepted) {
        saved.Restore(s);
        Apply();
    }
}

void Main_Window::Set_View_Range(int smpl_count) {
    Scope_Settings& s = inst_.Settings;
    // A negative count gives an empty range at 0. A position past the new end goes back to 0
    // rather than to the end: for example, a length of 1000 with X_Pos 2500 gives X_Pos 0.
    const int max = std::max(0, smpl_count);
    if (s.X_Pos > max) s.X_Pos = 0;
    // The setValue below would otherwise go through the bar's handler and refresh again.
    syncing_ = true;
    scroll_x_->setRange(0, max);
    scroll_x_->setValue(s.X_Pos);
    syncing_ = false;
}

void Main_Window::Set_Generator_Labels(const QString& f, const QString& v, const QString& mod, const QString& pulse,
                                       const QColor& color, const QColor& panel_color) {
    // The panel's palette is set only when the colour actually changes.
    if (panel_gen_->palette().color(QPalette::Window) != panel_color) {
        QPalette pp = panel_gen_->palette();
        pp.setColor(QPalette::Window, panel_color);
        panel_gen_->setPalette(pp);
    }
    for (auto [l, t] : {std::pair{label_f_, f}, {label_v_, v}, {label_mod_, mod}, {label_pulse_, pulse}}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
        l->setText(t);
        // An empty text hides its label, and Place_Generator_Labels relies on that.
        l->setVisible(!t.isEmpty());
    }
    Place_Generator_Labels();
}

void Main_Window::Place_Generator_Labels() {
    // A hidden label holds no text (Set_Generator_Labels).
    const Gen_Readout_Texts t{label_f_->text(), label_v_->text(), label_mod_->text(), label_pulse_->text()};
    // The read-outs are measured with the same fonts the labels use: 19 px for the frequency and
    // voltage, 13 px bold for the mode texts.
    const Gen_Readout_Layout l = Layout_Gen_Readouts(t, Pixel_Font(19, false), Pixel_Font(13, true), panel_gen_->width());
    for (auto [label, rect, font] : {std::tuple{label_f_, l.F, l.Big}, {label_v_, l.V, l.Big},
                                     {label_mod_, l.Mod, l.Small}, {label_pulse_, l.Pulse, l.Small}}) {
        // A label with an empty rect keeps its old geometry. A font is set only when it differs,
        // which avoids relayouts on every read-out.
        if (rect.isEmpty()) continue;
        if (label->font() != font) label->setFont(font);
        label->setGeometry(rect);
    }
}

void Main_Window::After_Redraw() {
    // The controls are resynced only when Take_Single_Release returns true. The image is presented
    // on every call.
    if (inst_.Take_Single_Release()) Sync_Controls();
    image_m_->Present();
}

// Runs once, through first_activation_pending_. showEvent queues it with a zero timer, so it runs
// after the show has been handled.
void Main_Window::First_Activation() {
    if (!first_activation_pending_) return;
    first_activation_pending_ = false;
    if (hooks_.on_first_activation) hooks_.on_first_activation();
    --busy_;  // from now on hand-offs are accepted
}

void Main_Window::Handle_Handoff(const Handoff_Record& r) {
    // The decision takes into account whether the window is busy and whether acquisition is
    // running.
    const Handoff_Action action = Decide_Handoff(r, Busy(), inst_.State.Run_State.load());
    auto to_front = [this] {
        // A minimized window is restored first; raising and activating alone would leave it
        // minimized.
        if (isMinimized()) showNormal();
        show();
        raise();
        activateWindow();
    };
    if (action == Handoff_Action::Ignore) return;
    // Without a way to open files yet, a handed-over file only brings the
    // window to the front: no question whose Yes would do nothing.
    if (action == Handoff_Action::Bring_To_Front || !hooks_.open_file) {
        to_front();
        return;
    }
    // The window stays busy while the question is open, so hand-offs that arrive meanwhile see it
    // busy.
    Busy_Scope busy(*this);
    to_front();
    const Handoff_Prompt p = Handoff_Prompt_For(action, r.text, inst_.Settings.Russian);
    const Prompt_Answer a = prompts_.Message_Box(p.title, p.text, p.icon, p.buttons);
    if (a == Prompt_Answer::Yes && hooks_.open_file)
        hooks_.open_file(r.text, action == Handoff_Action::Ask_Settings);
}

bool Main_Window::Handle_Key(int key, Qt::KeyboardModifiers mods) {
    Scope_Key k = Scope_Key::Other;
    // Only these six keys are handled. Any other key returns false at once, so it goes on to the
    // control with the focus.
    switch (key) {
    case Qt::Key_Space: k = Scope_Key::Space; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k = Scope_Key::Enter; break;
    case Qt::Key_Left: k = Scope_Key::Left; break;
    case Qt::Key_Right: k = Scope_Key::Right; break;
    case Qt::Key_Up: k = Scope_Key::Up; break;
    case Qt::Key_Down: k = Scope_Key::Down; break;
    default: return false;
    }
    Scope_Settings& s = inst_.Settings;
    // The bar's maximum is passed on as the upper limit for X_Pos steps.
    switch (Keyboard_Step(s, k, mods.testFlag(Qt::ShiftModifier), scroll_x_->maximum())) {
    case Key_Result::Apply: Apply(); break;
    case Key_Result::Refresh: Refresh(); break;
    case Key_Result::Toggle_Run: Run_Clicked(!s.Run); break;
    case Key_Result::Toggle_Single: Single_Clicked(!s.Sngl); break;
    // A key the step does not use also returns false and is not taken.
    case Key_Result::None: return false;
    }
    return true;
}

// This filter sees the central widget's events and, through the application filter, the events of
// every object.
bool Main_Window::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == central_ && ev->type() == QEvent::Resize) {
        Layout_Panels();
        // The resize is relayed but not taken, and the plot is asked to redraw through the atomic
        // Redraw_Request.
        inst_.State.Redraw_Request.store(true);
        return false;
    }
    // The panel under the plot shown, hidden or with a new size hint (its
    // updateGeometry() asks the central widget).
    if (under_plot_ && ((obj == under_plot_ && (ev->type() == QEvent::ShowToParent ||
                                                 ev->type() == QEvent::HideToParent)) ||
                        (obj == central_ && ev->type() == QEvent::LayoutRequest))) {
        Layout_Panels();
        inst_.State.Redraw_Request.store(true);
        return false;
    }
    if (ev->type() == QEvent::KeyPress) {
        // Only while this window is the active one and no dialog or menu is
        // open; the keys are taken so that a focused button does not also
        // act on Space or Enter. A text field keeps its keys (typing, Enter).
        auto* w = qobject_cast<QWidget*>(obj);
        if (w && w->window() == this && QApplication::activeModalWidget() == nullptr &&
            QApplication::activePopupWidget() == nullptr && !qobject_cast<QMenuBar*>(obj) &&
            !qobject_cast<QMenu*>(obj) && !qobject_cast<QLineEdit*>(obj)) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // Only a handled key is eaten. Any other key continues to base handling.
            if (Handle_Key(ke->key(), ke->modifiers())) return true;
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

// placement_restored_ stops the recentring when the window was put back where it was left. The
// first activation is queued to run only once.
void Main_Window::showEvent(QShowEvent* ev) {
    QMainWindow::showEvent(ev);
    if (first_activation_pending_) {
        // Once more now that the window has its frame (unless the window
        // was put back where the user left it).
        if (!placement_restored_) Center_On_Screen();
        QTimer::singleShot(0, this, [this] { First_Activation(); });
    }
}

// The close is always accepted; the hook runs first.
void Main_Window::closeEvent(QCloseEvent* ev) {
    if (hooks_.on_close) hooks_.on_close();
    ev->accept();
}

}  // namespace tovan
