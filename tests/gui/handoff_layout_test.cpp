/*
 * Tests three things: handing a second start's file over to the running window, the
 * single-instance lock and socket, and the main window's layout. The Handoff fixture builds a
 * window whose open_file hook only records its calls. It starts a primary Single_Instance in a
 * temporary folder and passes each record it receives to the window's Handle_Handoff. Second_Start
 * sends from a secondary instance in the same process, then serves the event loop until the
 * primary has counted the record. Layout tests resize the window and trace the generator controls'
 * rules.
 */
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLockFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

#include <unistd.h>

#include "gui/single_instance.h"
#include "gui_test_support.h"

namespace tovan::test {
namespace {

// Runs the event loop until `done` holds; the test's own time-out bounds it.
void Serve_Until(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
}

// Sets environment variables for one test and puts them back afterwards,
// also when the test stops early.
class Env_Guard {
public:
    // Saves the name, whether it was set and its old value before changing it; a null value unsets
    // the variable.
    void Set(const char* name, const QByteArray* value) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~Env_Guard() {
        // Restores in reverse order, so a variable set twice ends at its first saved value.
        // Example: A unset, Set(A,x), Set(A,y) gives A=y; undoing the second entry gives A=x, then
        // undoing the first unsets A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->was_set) qputenv(it->name, it->value);
            else qunsetenv(it->name);
        }
    }

private:
    // The name pointer is kept, not copied, so it must outlive the guard; string literals do.
    struct Saved {
        const char* name;
        bool was_set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

class Handoff : public Window_Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The hook must be set before Make, because the window is built with the hooks as they are
        // then.
        hooks.open_file = [this](const std::string& path, bool as_settings) { opened.emplace_back(path, as_settings); };
        // English, so the expected prompt texts below match.
        inst.Settings.Russian = false;
        Make();
        first = std::make_unique<Single_Instance>(QStringLiteral("tovan1_Mutex_951413"), dir.path());
        ASSERT_EQ(first->Start(), Single_Instance::Role::Primary);
        // Counts a record before handing it to the window, so Second_Start can wait on the count.
        first->on_handoff = [this](const Handoff_Record& r) {
            ++received;
            w->Handle_Handoff(r);
        };
    }
    // A second start in the same process: it finds the first and sends.
    void Second_Start(uint32_t argc, const std::string& text) {
        // Same name and folder as the first, so it finds the lock held and becomes Secondary.
        Single_Instance second(QStringLiteral("tovan1_Mutex_951413"), dir.path());
        ASSERT_EQ(second.Start(), Single_Instance::Role::Secondary);
        // Waiting for one more than before lets a test call Second_Start several times; the record
        // only arrives once the event loop runs.
        const int before = received;
        ASSERT_TRUE(second.Send({argc, text}));
        Serve_Until([&] { return received == before + 1; });
    }

    QTemporaryDir dir;
    std::unique_ptr<Single_Instance> first;
    int received = 0;
    std::vector<std::pair<std::string, bool>> opened;
};

TEST_F(Handoff, SettingsFileIsAskedForAndOpened) {
    // Answers Yes in advance; the .tvs path must be opened once, as settings.
    prompts.Answer(Prompt_Answer::Yes);
    Second_Start(1, "/data/a.tvs");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "Open Settings");
    // The path and the question are joined by \r\n in the prompt's text.
    EXPECT_EQ(prompts.shown[0].text, "/data/a.tvs\r\nOpen settings file?");
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"/data/a.tvs", true}}));
    EXPECT_FALSE(w->Busy());
}

TEST_F(Handoff, DataFileRefusedWhileRunningAndDeclinedOtherwise) {
    // While running, a data file gets a refusal, not a question, and nothing is opened.
    inst.State.Run_State.store(true);
    Second_Start(1, "/data/b.TVS");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "/data/b.TVS\r\nCan't open while running.");
    inst.State.Run_State.store(false);
    prompts.Answer(Prompt_Answer::No);
    // Stopped, with No as the answer: the question's title is "Open", and the file is not opened.
    Second_Start(2, "/data/c.tvd");
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].title, "Open");
    EXPECT_TRUE(opened.empty());
}

TEST_F(Handoff, IgnoredWhileBusyAndNothingToOpenAsksNothing) {
    {
        // Held only around the first send; a handoff while busy shows nothing.
        Main_Window::Busy_Scope busy(*w);
        Second_Start(1, "/data/a.tvs");
    }
    // argc 0 means nothing to open, even though a path is sent, so nothing is asked.
    Second_Start(0, "/usr/bin/tovan1");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(opened.empty());
}

// Until the program can open files, a handed-over file asks nothing (a Yes
// would do nothing); the window still comes to the front.
TEST_F(Handoff, WithoutFileSupportNothingIsAsked) {
    // Clearing the hook before rebuilding the window matters, because the window takes the hooks
    // when Make builds it.
    hooks.open_file = nullptr;
    w.reset();
    Make();
    Second_Start(1, "/data/a.tvs");
    Second_Start(1, "/data/c.tvd");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(w->Busy());
}

TEST(Single_Instance_Start, StaleSocketFileDoesNotBlock) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // An ordinary file already at the socket's path, as a previous run could leave it; the
        // first start must still become Primary.
        QFile stale(dir.filePath(QStringLiteral("x_Mutex_951413")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    Single_Instance first(QStringLiteral("x_Mutex_951413"), dir.path());
    EXPECT_EQ(first.Start(), Single_Instance::Role::Primary);
    // The instance name is the program's base name plus the suffix: /opt/bin/scope gives
    // scope_Mutex_951413.
    EXPECT_EQ(Single_Instance::Instance_Name(QStringLiteral("/opt/bin/scope")), QStringLiteral("scope_Mutex_951413"));
}

// Without XDG_RUNTIME_DIR, and with another user's folder where Qt would
// look (/tmp/runtime-<user>), the lock and socket go to the user's own
// private folder: the first start listens there and a second start reaches
// it.
TEST(Single_Instance_Start, PrivateFolderWithoutARuntimeDir) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Env_Guard env;
    // Unsets XDG_RUNTIME_DIR and points XDG_CACHE_HOME at the temporary folder; the guard puts
    // both back when the test ends.
    env.Set("XDG_RUNTIME_DIR", nullptr);
    const QByteArray cache = QFile::encodeName(home.path());
    env.Set("XDG_CACHE_HOME", &cache);
    {
        Single_Instance first(QStringLiteral("tovan1_Mutex_951413"));
        // On failure, the message gives the private folder's fault as English text.
        ASSERT_EQ(first.Start(), Single_Instance::Role::Primary) << Private_Dir_Error_Text(first.Error(), false);
        // The socket lies under <cache>/tovan1/run/.
        EXPECT_TRUE(first.Socket_Path().startsWith(home.path() + QStringLiteral("/tovan1/run/")));
        int received = 0;
        // Counts only a record whose text matches, so the wait ends only when the right path
        // arrives.
        first.on_handoff = [&](const Handoff_Record& r) { received += r.text == "/data/x.tvd"; };
        Single_Instance second(QStringLiteral("tovan1_Mutex_951413"));
        ASSERT_EQ(second.Start(), Single_Instance::Role::Secondary);
        ASSERT_TRUE(second.Send({1, "/data/x.tvd"}));
        Serve_Until([&] { return received == 1; });
    }
}

// A second start right after the first one: the running instance holds
// the lock but does not listen yet. The second start tries again until it
// is accepted; here the listener appears at its second try.
TEST(Single_Instance_Start, SecondStartWaitsForTheListener) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("x_Mutex_951413");
    // Holding the lock alone imitates an instance that has started but does not listen yet, so the
    // second start becomes Secondary with no one to reach.
    auto starting = std::make_unique<QLockFile>(dir.filePath(name + QStringLiteral(".lock")));
    ASSERT_TRUE(starting->tryLock(0));
    Single_Instance second(name, dir.path());
    ASSERT_EQ(second.Start(), Single_Instance::Role::Secondary);
    std::unique_ptr<Single_Instance> first;
    std::vector<std::string> received;
    int tries = 0;
    // Called between connection tries; on the second one it drops the lock and starts the real
    // first instance, which takes the lock and listens.
    second.between_tries = [&] {
        if (++tries != 2) return;
        // The first start gets its socket up: lock and listener together.
        starting.reset();
        first = std::make_unique<Single_Instance>(name, dir.path());
        ASSERT_EQ(first->Start(), Single_Instance::Role::Primary);
        first->on_handoff = [&](const Handoff_Record& r) { received.push_back(r.text); };
    };
    // The path has a non-ASCII byte; it must arrive byte for byte.
    ASSERT_TRUE(second.Send({1, "/data/caf\xE9.tvd"}));
    EXPECT_EQ(tries, 2);
    Serve_Until([&] { return !received.empty(); });
    EXPECT_EQ(received, std::vector<std::string>{"/data/caf\xE9.tvd"});
}

// Nobody ever listens: the second start gives up once its time is over.
TEST(Single_Instance_Start, SecondStartGivesUpWhenNobodyListens) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("x_Mutex_951413");
    QLockFile starting(dir.filePath(name + QStringLiteral(".lock")));
    ASSERT_TRUE(starting.tryLock(0));
    Single_Instance second(name, dir.path());
    ASSERT_EQ(second.Start(), Single_Instance::Role::Secondary);
    int tries = 0;
    second.between_tries = [&] { ++tries; };
    // With 0 as the time allowed, Send fails at once: it returns false and never calls
    // between_tries.
    EXPECT_FALSE(second.Send({1, "/data/x.tvd"}, 0));
    EXPECT_EQ(tries, 0);
}

// A lock file that another user left in the folder is refused, with the
// reason, and never taken over.
TEST(Single_Instance_Start, LockOfAnotherUserIsRefused) {
    // Only root can give a file to another owner, so the test skips otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a file away";
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("x_Mutex_951413.lock"));
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Gives the lock file to a different user and group.
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    Single_Instance first(QStringLiteral("x_Mutex_951413"), dir.path());
    // Start fails with the Other_Owner fault and leaves the foreign lock file in place.
    EXPECT_EQ(first.Start(), Single_Instance::Role::Failed);
    EXPECT_EQ(first.Error().fault, Private_Dir_Fault::Other_Owner);
    EXPECT_TRUE(QFile::exists(lock));
}

class Layout : public Window_Test {
protected:
    void SetUp() override { Make(); }
    // The widget's rectangle in the central widget's coordinates, so buttons in different panels
    // can be compared with the client area.
    QRect In_Client(QWidget* wd) { return QRect(wd->mapTo(w->centralWidget(), QPoint(0, 0)), wd->size()); }
};

TEST_F(Layout, GrowingTheWindowGrowsTheDisplayOnly) {
    QWidget* client = w->centralWidget();
    auto* scope = Find<QGroupBox>("GroupBox1");
    auto* gen = Find<QGroupBox>("GroupBox2");
    auto* display = Find<QWidget>("Panel_Signal");
    const QRect scope0 = scope->geometry(), gen0 = gen->geometry(), disp0 = display->geometry();
    const int trig0 = Button("SpeedButton_TrigOn")->y();
    // Grows the window by 100 in each direction. The client starts 735 wide: the scope panel keeps
    // its width and moves right by 100, the generator panel only widens, the display grows both
    // ways, and the trigger button moves down by 100.
    w->resize(w->width() + 100, w->height() + 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(client->width(), 735 + 100);
    EXPECT_EQ(scope->width(), scope0.width());
    EXPECT_EQ(scope->x(), scope0.x() + 100);
    EXPECT_EQ(gen->height(), gen0.height());
    EXPECT_EQ(gen->width(), gen0.width() + 100);
    EXPECT_EQ(display->size(), disp0.size() + QSize(100, 100));
    EXPECT_EQ(Button("SpeedButton_TrigOn")->y(), trig0 + 100);
}

TEST_F(Layout, EveryControlVisibleAtMinimumSizeAndCompactView) {
    QWidget* client = w->centralWidget();
    // The minimum client size is 735 by 503; every visible tool button must lie inside the client
    // and its own parent.
    EXPECT_EQ(client->size(), QSize(735, 503));
    for (QToolButton* b : client->findChildren<QToolButton*>()) {
        if (b->isHidden()) continue;  // 50M outside pulse/service mode
        EXPECT_TRUE(client->rect().contains(In_Client(b))) << b->objectName().toStdString();
        EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << b->objectName().toStdString();
    }
    // Compact view hides the scope panel and gives the client to the display; turning it off
    // brings the panels back at the same client size.
    Action("Menu_Compact")->trigger();
    EXPECT_TRUE(inst.Settings.Compact);
    EXPECT_TRUE(Find<QGroupBox>("GroupBox1")->isHidden());
    EXPECT_EQ(Find<QWidget>("Panel_Signal")->size(), client->size());
    Action("Menu_Compact")->trigger();
    EXPECT_FALSE(Find<QGroupBox>("GroupBox2")->isHidden());
    EXPECT_EQ(client->size(), QSize(735, 503));
}

TEST_F(Layout, GeneratorControlsFollowTheRules) {
    // Sweep raises the fine bar to the coarse bar's value, 100. Moving the coarse bar to 400 then
    // sets F_slow to 400.
    QTest::mouseClick(Button("SpeedButton_Sweep"), Qt::LeftButton);  // fine bar raised to the coarse bar
    EXPECT_EQ(Find<QScrollBar>("ScrollBar_F_slow")->value(), 100);
    Find<QScrollBar>("ScrollBar_F_fast")->setValue(400);
    EXPECT_EQ(inst.Settings.F_slow, 400);
    EXPECT_TRUE(Button("SpeedButton__10uS_Noise")->isHidden());
    // Pulse relabels the range button to 1S, disables Sin and releases Sweep; the second click
    // leaves pulse mode.
    QTest::mouseClick(Button("SpeedButton_Pulse"), Qt::LeftButton);
    EXPECT_EQ(Button("SpeedButton_10K_1S")->text(), QStringLiteral("1S"));
    EXPECT_FALSE(Button("SpeedButton_Sin")->isEnabled());
    EXPECT_FALSE(Button("SpeedButton_Sweep")->isChecked());
    QTest::mouseClick(Button("SpeedButton_Pulse"), Qt::LeftButton);
    QTest::mouseClick(Button("SpeedButton__10uS_Noise"), Qt::LeftButton);
    EXPECT_FALSE(Find<QScrollBar>("ScrollBar_F_fast")->isEnabled());
    QTest::mouseClick(Button("SpeedButton_Mod"), Qt::LeftButton);  // noise with Mod.: 10M and Sin
    EXPECT_TRUE(Button("SpeedButton_10M_1mS")->isChecked());
    EXPECT_TRUE(Button("SpeedButton_Sin")->isChecked());
    auto* ampl = Find<QScrollBar>("ScrollBar_Amplitude");
    // The amplitude bar spans 11 to 386, and its maximum gives amplitude code 126.
    EXPECT_EQ(ampl->minimum(), 11);
    EXPECT_EQ(ampl->maximum(), 386);
    ampl->setValue(386);
    EXPECT_EQ(inst.Params.Gen_Ampl_Code, 126);
}

}  // namespace
}  // namespace tovan::test
