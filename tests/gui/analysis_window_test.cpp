// Averaging and persistence from the View menu of the running program on
// the virtual instrument: both off at start, their place after "FFT",
// each item sets its number, the keys switch on what was last chosen and
// off again, no key of theirs is taken by another command, a running
// scope fills the averaging window, and the choices come back at the next
// start from the window's state file, not the settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QTest>

#include <map>

#include "app_test_support.h"
#include "display/persistence.h"

namespace tovan::test {
namespace {

class Analysis_Window : public App_Session {
protected:
    QAction* Act(const char* name) { return app->Window().findChild<QAction*>(QString::fromLatin1(name)); }
    int Avg() const { return app->Averager().Frames(); }
    int Depth() const { return app->Persistence().Depth(); }
};

TEST_F(Analysis_Window, Menus_Items_And_Keys) {
    Start(Backend::Virtual);
    EXPECT_EQ(Avg(), 0);
    EXPECT_EQ(Depth(), 0);
    ASSERT_NE(Act("Menu_Avg_Off"), nullptr);
    EXPECT_TRUE(Act("Menu_Avg_Off")->isChecked());
    EXPECT_TRUE(Act("Menu_Persist_Off")->isChecked());

    // Right after "FFT", in this order.
    auto* view = app->Window().findChild<QMenu*>(QStringLiteral("Menu_View"));
    ASSERT_NE(view, nullptr);
    const QList<QAction*> items = view->actions();
    qsizetype fft = -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->objectName() == QStringLiteral("Menu_FFT")) fft = i;
    ASSERT_GE(fft, 0);
    ASSERT_LT(fft + 2, items.size());
    ASSERT_NE(items[fft + 1]->menu(), nullptr);
    EXPECT_EQ(items[fft + 1]->menu()->objectName(), QStringLiteral("Menu_Averaging"));
    ASSERT_NE(items[fft + 2]->menu(), nullptr);
    EXPECT_EQ(items[fft + 2]->menu()->objectName(), QStringLiteral("Menu_Persistence"));

    // (item or key, averaging, persistence after it)
    struct Step {
        const char* action;
        int avg, depth;
    };
    const Step steps[] = {
        {"Key_Averaging", 16, 0},       {"Key_Averaging", 0, 0},
        {"Menu_Avg_64", 64, 0},         {"Menu_Avg_Off", 0, 0},
        {"Key_Averaging", 64, 0},       {"Menu_Avg_256", 256, 0},
        {"Menu_Avg_2", 2, 0},           {"Key_Persistence", 2, 8},
        {"Menu_Persist_Infinite", 2, Trace_Persistence::Infinite},
        {"Key_Persistence", 2, 0},      {"Key_Persistence", 2, Trace_Persistence::Infinite},
        {"Menu_Persist_128", 2, 128},   {"Menu_Persist_Clear", 2, 128},
        {"Menu_Persist_Off", 2, 0},     {"Menu_Avg_Off", 0, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.action);
        ASSERT_NE(Act(st.action), nullptr);
        Act(st.action)->trigger();
        EXPECT_EQ(Avg(), st.avg);
        EXPECT_EQ(Depth(), st.depth);
        // The check marks follow.
        const QString avg_item = st.avg == 0 ? QStringLiteral("Menu_Avg_Off") : QStringLiteral("Menu_Avg_%1").arg(st.avg);
        const QString persist_item = st.depth == 0 ? QStringLiteral("Menu_Persist_Off")
                                     : st.depth == Trace_Persistence::Infinite
                                         ? QStringLiteral("Menu_Persist_Infinite")
                                         : QStringLiteral("Menu_Persist_%1").arg(st.depth);
        EXPECT_TRUE(app->Window().findChild<QAction*>(avg_item)->isChecked());
        EXPECT_TRUE(app->Window().findChild<QAction*>(persist_item)->isChecked());
    }

    // Their keys, and no key given to two commands.
    EXPECT_EQ(Act("Key_Averaging")->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(Act("Key_Persistence")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(Act("Menu_Persist_Clear")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    std::map<QString, QString> owner;
    for (QAction* a : app->Window().findChildren<QAction*>()) {
        if (a->shortcut().isEmpty()) continue;
        const QString key = a->shortcut().toString();
        const auto [it, fresh] = owner.emplace(key, a->objectName());
        EXPECT_TRUE(fresh) << key.toStdString() << ": " << it->second.toStdString() << " and "
                           << a->objectName().toStdString();
    }
}

TEST_F(Analysis_Window, Running_Scope_Fills_The_Averaging_Window) {
    Start(Backend::Virtual);
    Act("Menu_Avg_4")->trigger();
    Act("Menu_Persist_8")->trigger();
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    ASSERT_TRUE(Running());
    ASSERT_TRUE(Wait_For([&] { return app->Averager().Count() == 4; }));
    QTest::mouseClick(Button("SpeedButton_Run"), Qt::LeftButton);
    app->Session().Stop_And_Wait();
    // Off again: the frame passes as it is.
    Act("Menu_Avg_Off")->trigger();
    EXPECT_EQ(app->Averager().Count(), 0);
}

TEST_F(Analysis_Window, Choices_Come_Back_At_The_Next_Start) {
    struct Case {
        const char* avg_item;
        const char* persist_item;
        int avg, depth;
    };
    const Case cases[] = {
        {"Menu_Avg_32", "Menu_Persist_Infinite", 32, Trace_Persistence::Infinite},
        {"Menu_Avg_Off", "Menu_Persist_4", 0, 4},
        {"Menu_Avg_Off", "Menu_Persist_Off", 0, 0},
    };
    Start(Backend::Virtual);
    QFile ini(Ini());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avg_item + std::string(" ") + c.persist_item);
        Act(c.avg_item)->trigger();
        Act(c.persist_item)->trigger();
        app->Window().close();
        app->Shutdown();
        app.reset();
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray settings = ini.readAll();
        ini.close();
        EXPECT_FALSE(settings.contains("Average")) << settings.toStdString();
        EXPECT_FALSE(settings.contains("Persist")) << settings.toStdString();
        Start(Backend::Virtual, nullptr);  // the files as the last run left them
        EXPECT_EQ(Avg(), c.avg);
        EXPECT_EQ(Depth(), c.depth);
        EXPECT_TRUE(Act(c.avg_item)->isChecked());
        EXPECT_TRUE(Act(c.persist_item)->isChecked());
    }
    // The key switches on what came back.
    Act("Menu_Avg_64")->trigger();
    app->Window().close();
    app->Shutdown();
    app.reset();
    Start(Backend::Virtual, nullptr);
    Act("Key_Averaging")->trigger();
    EXPECT_EQ(Avg(), 0);
    Act("Key_Averaging")->trigger();
    EXPECT_EQ(Avg(), 64);
}

}  // namespace
}  // namespace tovan::test
