// Text drawing needs the font database of a QGuiApplication.
#include "support/qt_gui_env.h"

namespace {

const auto* const env = ::testing::AddGlobalTestEnvironment(new tovan::test::Qt_Gui_Env("test_display"));

}  // namespace
