// The measurement table under the plot, on the virtual instrument: off at
// first with the window and the screen as without it; shown, it holds the
// chosen measurements of the shown frame as the core computes them, with
// statistics that count frames (not redraws) and begin again on a change
// of settings and on Reset; what is shown and chosen comes back at the next
// start without a byte of the settings file changing; both languages.
#include <QAbstractSlider>
#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <map>

#include "app_test_support.h"
#include "display/measure_texts.h"
#include "gui/features/measure_feature.h"
#include "measure/trace_measure.h"

namespace tovan::test {
namespace {

class Measure_Table_Window : public App_Session {
  protected:
    Main_Window& W() { return app->Window(); }
    QAction* Act(const QString& name) {
        auto* a = W().findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    QAction* Item_Action(Measure_Item item) {
        return Act(QStringLiteral("Menu_Measure_") + QString::fromLatin1(Item_Key(item)));
    }
    QTableWidget* Table() { return W().findChild<QTableWidget*>(QStringLiteral("Table_Measure")); }
    QWidget* Panel() { return W().findChild<QWidget*>(QStringLiteral("Panel_Measure")); }
    QRect Plot_Geometry() {
        return W().findChild<QFrame*>(QStringLiteral("Panel_Signal"))->geometry();
    }
    // The table's text of an item in a column ("" when the item has no row).
    QString Cell(Measure_Item item, Measure_Column column) {
        QTableWidget* t = Table();
        const QString name =
            QString::fromUtf8(Measure_Item_Name(item)(app->Inst().Settings.Russian));
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->verticalHeaderItem(r) && t->verticalHeaderItem(r)->text() == name)
                return t->item(r, static_cast<int>(column))->text();
        return {};
    }
    std::vector<QString> Row_Names() {
        std::vector<QString> names;
        for (int r = 0; r < Table()->rowCount(); ++r)
            names.push_back(Table()->verticalHeaderItem(r)->text());
        return names;
    }
    // A few frames with RUN, then stopped, the last one drawn.
    void Capture(int frames = 3) {
        const uint32_t shown = State().Frames_Shown.load();
        QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
        ASSERT_TRUE(Wait_For([&] {
            return State().FPGA_OK.load() && State().Frames_Shown.load() >= shown + frames;
        }));
        QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
        app->Session().Stop_And_Wait();
        Redrawn();
    }
    // Asks for a redraw and waits until the screen shows it.
    void Redrawn() {
        const uint32_t shown = State().Frames_Shown.load();
        State().Redraw_Request.store(true);
        State().Shown_Flag.store(true);
        State().Rx_Event.Set();
        ASSERT_TRUE(Wait_For([&] { return State().Frames_Shown.load() > shown; }));
    }
    // The generator's sine on the input, within the screen at 1 V/div.
    void Generator_On() {
        QTest::mouseClick(Button("SpeedButton_GenOn"), Qt::LeftButton);
        auto* amplitude = W().findChild<QAbstractSlider*>(QStringLiteral("ScrollBar_Amplitude"));
        ASSERT_NE(amplitude, nullptr);
        amplitude->setValue(250);
    }
    void Restart() {
        W().close();
        app->Shutdown();
        app.reset();
        Start(Backend::Virtual, nullptr);
    }
    QByteArray Ini_Bytes() {
        QFile f(Ini());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// Off at first: nothing measured, the plot where it always is, a key of
// its own; on and off again gives back the very screen it had.
TEST_F(Measure_Table_Window, OffAtFirstAndTheScreenAsWithoutIt) {
    Start(Backend::Virtual);
    QAction* table = Act(QStringLiteral("Menu_Measure_Table"));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->isChecked());
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_EQ(table->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    std::map<QString, QString> taken;  // no other item has its key
    for (QAction* a : W().findChildren<QAction*>()) {
        if (a->shortcut().isEmpty()) continue;
        const QString key = a->shortcut().toString();
        EXPECT_EQ(taken.count(key), 0u)
            << key.toStdString() << ": " << a->objectName().toStdString() << " and "
            << taken[key].toStdString();
        taken[key] = a->objectName();
    }
    const QRect plot = Plot_Geometry();
    EXPECT_EQ(plot, QRect(0, 0, 565, 368));  // the design place at the start size
    // Its key shows and hides it; the screen's "Measure" (Ctrl+M) stays as it was.
    const bool measure_row = app->Inst().Settings.Measure;
    W().activateWindow();
    QTest::keyClick(&W(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(table->isChecked());
    EXPECT_FALSE(Panel()->isHidden());
    QTest::keyClick(&W(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(table->isChecked());
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_EQ(app->Inst().Settings.Measure, measure_row);
    ASSERT_TRUE(Wait_For([&] { return Plot_Geometry() == plot; }));

    Capture();
    EXPECT_EQ(app->Measures().Frames(), 0);  // hidden, it measures nothing
    const QImage before = app->Screen().copy();

    table->trigger();
    ASSERT_TRUE(Wait_For([&] { return Plot_Geometry().height() < plot.height(); }));
    EXPECT_FALSE(Panel()->isHidden());
    EXPECT_EQ(Panel()->geometry().top(), Plot_Geometry().bottom() + 1);
    EXPECT_EQ(Panel()->width(), plot.width());
    ASSERT_TRUE(Wait_For([&] { return app->Screen().height() < before.height(); }));

    table->trigger();
    ASSERT_TRUE(
        Wait_For([&] { return Plot_Geometry() == plot && app->Screen().size() == before.size(); }));
    EXPECT_TRUE(Panel()->isHidden());
    Redrawn();
    const QImage& now = app->Screen();
    int differing = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) differing += now.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

struct Measure_Table_Signal_Case {
    const char* name;
    bool generator_on;
    bool frequency_valid;  // the trace gives a frequency
};
void PrintTo(const Measure_Table_Signal_Case& c, std::ostream* os) {
    *os << c.name;
}

class Measure_Table_Values : public Measure_Table_Window,
                             public ::testing::WithParamInterface<Measure_Table_Signal_Case> {};

// Every measurement chosen: each cell of the current values is the core's
// measurement of the frame the screen shows, "..." where it gives none.
TEST_P(Measure_Table_Values, AreTheCoresOfTheShownFrame) {
    const Measure_Table_Signal_Case& c = GetParam();
    Start(Backend::Virtual);
    Act(QStringLiteral("Menu_Measure_Table"))->trigger();
    for (int i = 0; i < Measure_Item_Count; ++i) {
        QAction* a = Item_Action(static_cast<Measure_Item>(i));
        if (!a->isChecked()) a->trigger();
    }
    ASSERT_EQ(Table()->rowCount(), Measure_Item_Count);
    if (c.generator_on) Generator_On();
    Capture(4);

    const Trace_Measurements ref = app->Session().With_Frame(
        [](const Frame_Data& f, const Status_Values&) { return Measure_Trace(f); });
    int invalid = 0;
    for (int i = 0; i < Measure_Item_Count; ++i) {
        const auto item = static_cast<Measure_Item>(i);
        SCOPED_TRACE(Item_Key(item));
        EXPECT_EQ(Cell(item, Measure_Column::Current).toStdString(),
                  Measure_Value_Text(item, ref[item]));
        invalid += !ref[item].Valid;
        if (!ref[item].Valid) EXPECT_EQ(Cell(item, Measure_Column::Current), QStringLiteral("..."));
    }
    EXPECT_EQ(ref[Measure_Item::Frequency].Valid, c.frequency_valid);
    EXPECT_TRUE(ref[Measure_Item::Vpp].Valid);
    EXPECT_LT(invalid, Measure_Item_Count);
}

INSTANTIATE_TEST_SUITE_P(Gui, Measure_Table_Values,
                         ::testing::Values(Measure_Table_Signal_Case{"InputOnly", false, false},
                                           Measure_Table_Signal_Case{"Generator", true, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Frames are counted, redraws of the same frame are not; a new volts/div
// begins the statistics again (the shown frame counted once: its mean,
// least and greatest are its value), and so does Reset.
TEST_F(Measure_Table_Window, StatisticsCountFramesAndBeginAgain) {
    Start(Backend::Virtual);
    Generator_On();
    Act(QStringLiteral("Menu_Measure_Table"))->trigger();
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    ASSERT_TRUE(Wait_For([&] { return app->Measures().Frames() >= 5; }));
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    app->Session().Stop_And_Wait();
    Redrawn();
    const int64_t frames = app->Measures().Frames();
    {
        const Trace_Measurements m = app->Session().With_Frame(
            [](const Frame_Data& f, const Status_Values&) { return Measure_Trace(f); });
        ASSERT_TRUE(m[Measure_Item::Vpp].Valid && m[Measure_Item::Frequency].Valid)
            << m[Measure_Item::Vmax].Value << " " << m[Measure_Item::Vmin].Value;
    }
    Redrawn();
    Redrawn();
    EXPECT_EQ(app->Measures().Frames(), frames);
    EXPECT_EQ(Cell(Measure_Item::Vpp, Measure_Column::Count), QString::number(frames));
    EXPECT_GE(frames, 5);

    QTest::mouseClick(Button("SpeedButton_2V"), Qt::LeftButton);
    ASSERT_TRUE(Wait_For([&] { return app->Measures().Frames() == 1; }));
    Redrawn();
    for (const Measure_Item item : Measure_Feature::Default_Items()) {
        SCOPED_TRACE(Item_Key(item));
        const QString current = Cell(item, Measure_Column::Current);
        EXPECT_NE(current, QStringLiteral("..."));
        EXPECT_EQ(Cell(item, Measure_Column::Count), QStringLiteral("1"));
        for (const Measure_Column column :
             {Measure_Column::Mean, Measure_Column::Min, Measure_Column::Max})
            EXPECT_EQ(Cell(item, column), current);
        EXPECT_EQ(Cell(item, Measure_Column::Std_Dev).toStdString(),
                  Measure_Value_Text(item, {true, 0.0}));
    }

    QTest::mouseClick(W().findChild<QWidget*>(QStringLiteral("Button_Measure_Reset")),
                      Qt::LeftButton);
    EXPECT_EQ(app->Measures().Frames(), 0);
    for (const Measure_Item item : Measure_Feature::Default_Items()) {
        SCOPED_TRACE(Item_Key(item));
        EXPECT_EQ(Cell(item, Measure_Column::Count), QStringLiteral("0"));
        for (const Measure_Column column :
             {Measure_Column::Current, Measure_Column::Mean, Measure_Column::Std_Dev})
            EXPECT_EQ(Cell(item, column), QStringLiteral("..."));
    }
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    ASSERT_TRUE(Wait_For([&] { return app->Measures().Frames() >= 2; }));
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
}

// Shown and chosen come back at the next start, from the window's state
// file; the settings file is byte for byte that of a run without them.
TEST_F(Measure_Table_Window, ChoiceAndVisibilityComeBackNotInTheSettingsFile) {
    const std::vector<Measure_Item> chosen = {Measure_Item::Vpp, Measure_Item::RMS,
                                              Measure_Item::Frequency, Measure_Item::Duty,
                                              Measure_Item::Rise_Time};
    QByteArray written[2];
    for (const bool used : {false, true}) {
        SCOPED_TRACE(used ? "table used" : "left alone");
        QFile::remove(Ini() + QStringLiteral(".state"));
        Start(Backend::Virtual, "[Common]\nRussian=0\n");
        ASSERT_TRUE(Wait_For([&] { return State().FPGA_OK.load(); }));
        if (used) {
            Act(QStringLiteral("Menu_Measure_Table"))->trigger();
            Item_Action(Measure_Item::Mean)->trigger();
            Item_Action(Measure_Item::Rise_Time)->trigger();
            Item_Action(Measure_Item::Duty)->trigger();
            Restart();
            EXPECT_TRUE(Act(QStringLiteral("Menu_Measure_Table"))->isChecked());
            EXPECT_FALSE(Panel()->isHidden());
            EXPECT_TRUE(Wait_For(
                [&] { return Panel()->geometry().top() == Plot_Geometry().bottom() + 1; }));
            EXPECT_LT(Plot_Geometry().height(), 368);
            std::vector<QString> names;
            for (const Measure_Item item : chosen) {
                names.push_back(QString::fromUtf8(Measure_Item_Name(item)(false)));
                EXPECT_TRUE(Item_Action(item)->isChecked()) << Item_Key(item);
            }
            EXPECT_EQ(Row_Names(), names);
            EXPECT_FALSE(Item_Action(Measure_Item::Mean)->isChecked());
            // Hidden again, it stays hidden with its choice.
            Act(QStringLiteral("Menu_Measure_Table"))->trigger();
            Restart();
            EXPECT_FALSE(Act(QStringLiteral("Menu_Measure_Table"))->isChecked());
            EXPECT_TRUE(Panel()->isHidden());
            EXPECT_EQ(Row_Names(), names);
        }
        W().close();
        app->Shutdown();
        app.reset();
        written[used ? 1 : 0] = Ini_Bytes();
    }
    ASSERT_FALSE(written[0].isEmpty());
    EXPECT_EQ(written[1].toStdString(), written[0].toStdString());
    EXPECT_FALSE(written[1].contains("Measure]"));
    QFile state(Ini() + QStringLiteral(".state"));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_TRUE(state.readAll().contains("Items=vpp,rms,frequency,duty,rise_time"));
}

struct Measure_Table_Language_Case {
    const char* name;
    bool russian;
    const char* menu_table;
    const char* column_current;
    const char* column_dev;
    const char* row_mean;
    const char* reset;
};
void PrintTo(const Measure_Table_Language_Case& c, std::ostream* os) {
    *os << c.name;
}

class Measure_Table_Language : public Measure_Table_Window,
                               public ::testing::WithParamInterface<Measure_Table_Language_Case> {};

// The menu items, the buttons, the headers and the names follow the
// Language menu; the tooltips too.
TEST_P(Measure_Table_Language, FollowsTheLanguageMenu) {
    const Measure_Table_Language_Case& c = GetParam();
    Start(Backend::Virtual, c.russian ? "[Common]\nRussian=0\n" : "[Common]\nRussian=1\n");
    Act(QStringLiteral("Menu_Measure_Table"))->trigger();
    Act(c.russian ? QStringLiteral("Menu_Russian") : QStringLiteral("Menu_English"))->trigger();
    EXPECT_EQ(Act(QStringLiteral("Menu_Measure_Table"))->text(), QString::fromUtf8(c.menu_table));
    EXPECT_EQ(Table()->horizontalHeaderItem(0)->text(), QString::fromUtf8(c.column_current));
    EXPECT_EQ(Table()->horizontalHeaderItem(4)->text(), QString::fromUtf8(c.column_dev));
    EXPECT_EQ(Table()->verticalHeaderItem(1)->text(), QString::fromUtf8(c.row_mean));
    EXPECT_EQ(Item_Action(Measure_Item::Mean)->text(), QString::fromUtf8(c.row_mean));
    auto* reset = W().findChild<QAbstractButton*>(QStringLiteral("Button_Measure_Reset"));
    EXPECT_EQ(reset->text(), QString::fromUtf8(c.reset));
    EXPECT_FALSE(reset->toolTip().isEmpty());
    EXPECT_TRUE(Table()->toolTip().endsWith(QStringLiteral(" (Ctrl+Shift+M)")))
        << Table()->toolTip().toStdString();
    EXPECT_FALSE(W().findChild<QMenu*>(QStringLiteral("Menu_Measure_Items"))->title().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Gui, Measure_Table_Language,
    ::testing::Values(Measure_Table_Language_Case{"English", false, "Measurement Table", "Current",
                                                  "Std dev", "Mean", "Reset"},
                      Measure_Table_Language_Case{"Russian", true, "Таблица измерений", "Текущее",
                                                  "СКО", "Среднее", "Сброс"}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace tovan::test
