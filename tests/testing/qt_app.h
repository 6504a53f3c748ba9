#pragma once
// One QApplication for a whole test program (tests run with QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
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

namespace detail {

// The actions waiting for their dialog, and the one poll timer that hands them out. The timer is a child
// of the application and dies with it; it is never deleted while it emits (a deleteLater from its own
// slot inside a dialog's event loop may run only after that loop is gone, or never).
struct ModalActions {
    QPointer<QTimer> Timer;
    std::deque<std::function<void(QWidget*)>> Pending;
};

inline ModalActions& PendingModalActions() {
    static ModalActions actions;
    return actions;
}

}  // namespace detail

// Runs the action on the next modal dialog, once it is up. Actions queued before several dialogs run
// in turn, one for each dialog.
inline void WhenModal(std::function<void(QWidget*)> action) {
    detail::ModalActions& actions = detail::PendingModalActions();
    actions.Pending.push_back(std::move(action));
    if (!actions.Timer) {
        actions.Timer = new QTimer(QCoreApplication::instance());
        actions.Timer->setInterval(5);
        QObject::connect(actions.Timer, &QTimer::timeout, actions.Timer, [] {
            detail::ModalActions& a = detail::PendingModalActions();
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || a.Pending.empty()) return;
            std::function<void(QWidget*)> next = std::move(a.Pending.front());
            a.Pending.pop_front();
            if (a.Pending.empty()) a.Timer->stop();
            next(modal);
        });
    }
    actions.Timer->start();
}

}  // namespace vx::testing
