#pragma once
// One QApplication for a whole test program (tests run with QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vx::testing {

inline QApplication& EnsureQApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "vx-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs the action on the modal dialog that is about to be shown, once it is up.
inline void WhenModal(std::function<void(QWidget*)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
        } else {
            QTimer::singleShot(5, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace vx::testing
