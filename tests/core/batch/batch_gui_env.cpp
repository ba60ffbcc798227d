// The screen picture draws texts, which need the font database of a
// QGuiApplication (offscreen: no display).
#include "support/qt_gui_env.h"

namespace {

const auto* const batch_gui_env = ::testing::AddGlobalTestEnvironment(new tovan::test::Qt_Gui_Env("test_batch"));

}  // namespace
