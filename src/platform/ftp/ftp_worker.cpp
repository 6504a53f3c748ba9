/*
 * Keeps the UI thread handling events while blocking work runs elsewhere. Calls the work hands to
 * PostToUi are queued to the UI thread and run inside RunOnWorker's local loop, before it returns.
 */
#include "platform/ftp/ftp_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <thread>

namespace vx {

namespace {
// A count and not a flag, because an event handled in the loop may start another RunOnWorker.
thread_local int waiting = 0;
}

bool WorkerRunning() {
    return waiting > 0;
}

void RunOnWorker(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued behind everything the work posted, so those run before the loop ends.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    ++waiting;
    loop.exec();
    --waiting;
    // Joined before error is read, and while the locals the thread refers to still exist.
    worker.join();
    if (error) std::rethrow_exception(error);
}

void PostToUi(std::function<void()> function) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        function();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(function), Qt::QueuedConnection);
}

}  // namespace vx
