// Where the user left the window and the markers comes back at the next
// start: the size and place, the maximised state and the compact view (with
// the normal view's place kept behind it), and the six marker coordinates.
// None of it reaches the settings file: moving the window and the markers
// leaves that file byte for byte as it is without.
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>

#include "app_test_support.h"

namespace tovan::test {
namespace {

struct Restart_Case {
    const char* name;
    bool maximized;  // the normal view maximised when closed
    bool compact;    // closed in the compact view (entered from the normal one)
};
void PrintTo(const Restart_Case& c, std::ostream* os) { *os << c.name; }

const Marker_Positions Restart_Markers{17, 3, 260, 201, 499, 255};

class Window_Restart : public App_Session, public ::testing::WithParamInterface<Restart_Case> {
protected:
    Main_Window& W() { return app->Window(); }
    void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void Restart() {
        W().close();
        app->Shutdown();
        app.reset();
        Start(Backend::Virtual, nullptr);  // the settings file as the last run left it
        Settle();
    }
    QByteArray Ini_Bytes() {
        QFile f(Ini());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // A place other than the centred one, within the screen, a little
    // larger than the start size.
    QRect Moved(QSize start) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = (start + QSize(24, 18)).boundedTo(screen.size() - QSize(40, 40));
        return QRect(screen.topLeft() + QPoint(13, 29), size);
    }
};

TEST_P(Window_Restart, PlaceViewAndMarkersComeBack) {
    const Restart_Case& c = GetParam();
    Start(Backend::Virtual);
    Settle();
    const QRect normal = Moved(W().size());
    W().setGeometry(normal);
    Settle();
    ASSERT_EQ(W().geometry(), normal);
    Restart_Markers.Put(app->Inst().Settings);
    if (c.maximized) {
        W().showMaximized();
        Settle();
        ASSERT_TRUE(W().isMaximized());
    }
    QRect compact;
    if (c.compact) {
        W().findChild<QAction*>(QStringLiteral("Menu_Compact"))->trigger();
        Settle();
        ASSERT_TRUE(app->Inst().Settings.Compact);
        compact = QRect(normal.topLeft() + QPoint(5, 7), W().size() + QSize(11, 9));
        W().setGeometry(compact);
        Settle();
        ASSERT_EQ(W().geometry(), compact);
    }

    Restart();
    EXPECT_EQ(Marker_Positions::Of(app->Inst().Settings), Restart_Markers);
    EXPECT_EQ(app->Inst().Settings.Compact, c.compact);
    EXPECT_EQ(W().findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isHidden(), c.compact);
    EXPECT_EQ(W().findChild<QAction*>(QStringLiteral("Menu_Compact"))->isChecked(), c.compact);
    if (c.compact) {
        EXPECT_EQ(W().geometry(), compact);
        // Leaving the compact view gives the normal view's place back.
        W().findChild<QAction*>(QStringLiteral("Menu_Compact"))->trigger();
        Settle();
        EXPECT_FALSE(app->Inst().Settings.Compact);
    }
    EXPECT_EQ(W().isMaximized(), c.maximized);
    if (c.maximized) {
        W().showNormal();
        Settle();
    }
    EXPECT_EQ(W().geometry(), normal);

    // And once more, unchanged: what was read is what is written.
    Restart();
    EXPECT_EQ(Marker_Positions::Of(app->Inst().Settings), Restart_Markers);
    EXPECT_EQ(W().geometry(), normal);
}

INSTANTIATE_TEST_SUITE_P(Gui, Window_Restart,
                         ::testing::Values(Restart_Case{"Normal", false, false},
                                           Restart_Case{"Maximized", true, false},
                                           Restart_Case{"Compact", false, true},
                                           Restart_Case{"CompactFromMaximized", true, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Moving and resizing the window, the compact view and the markers change
// nothing in the settings file: after a run with all of them it is byte
// for byte the file of a run without.
TEST_F(Window_Restart, SettingsFileIsTheSameWithoutThem) {
    // Two runs from the same file, the device's facts known in both; the
    // second moves the window, the markers and the view.
    QByteArray written[2];
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "left alone");
        QFile::remove(Ini() + QStringLiteral(".state"));
        Start(Backend::Virtual, "[Common]\nRussian=0\n");
        ASSERT_TRUE(Wait_For([&] { return State().FPGA_OK.load(); }));
        Settle();
        if (moved) {
            W().setGeometry(Moved(W().size()));
            Restart_Markers.Put(app->Inst().Settings);
            W().findChild<QAction*>(QStringLiteral("Menu_Compact"))->trigger();
            Settle();
        }
        W().close();
        app->Shutdown();
        app.reset();
        written[moved ? 1 : 0] = Ini_Bytes();
        EXPECT_TRUE(QFile::exists(Ini() + QStringLiteral(".state")));
    }
    ASSERT_FALSE(written[0].isEmpty());
    EXPECT_EQ(written[1].toStdString(), written[0].toStdString());
    EXPECT_FALSE(written[1].contains("Normal_"));
}

}  // namespace
}  // namespace tovan::test
