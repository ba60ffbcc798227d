#pragma once
// Text drawing needs the font database of a QGuiApplication: a test program
// that draws registers this environment once (offscreen unless the
// environment names a platform).
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tovan::test {

class Qt_Gui_Env : public ::testing::Environment {
public:
    explicit Qt_Gui_Env(const char* program) { std::strncpy(name_, program, sizeof name_ - 1); }
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = {};
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace tovan::test
