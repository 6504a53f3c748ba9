#pragma once
// Drawing text needs a QGuiApplication: the targets that draw make one, once, on the offscreen platform.
#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace vx::fuzzing {

inline void EnsureGui(const char* programName) {
    static QGuiApplication* app = [programName] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static std::string name = programName;
        static char* argv[] = {name.data(), nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

}  // namespace vx::fuzzing
