#pragma once
// Text drawing needs a QGuiApplication; a test program that draws registers one for its whole run
// (the tests run with the offscreen platform).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vx::testing {

class GuiEnvironment : public ::testing::Environment {
public:
    explicit GuiEnvironment(const char* programName) { std::snprintf(name_, sizeof name_, "%s", programName); }
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = {};
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace vx::testing
