/*
 * Runs a worker thread that posts one tick at a time to the thread owning context_ and waits for
 * it. generation_ ties worker and queued ticks to one start: Stop raises it, which makes both give
 * up.
 */
#include "framework/ui/thread_timer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>

namespace vx {

TThreadTimer::TThreadTimer() : context_(std::make_unique<QObject>()) {}

TThreadTimer::~TThreadTimer() {
    Stop();
    context_.reset();  // drops ticks still queued for this timer
}

void TThreadTimer::SetEnabled(bool enabled) {
    if (enabled == running_) return;
    if (enabled) {
        Stop();
        const uint64_t generation = ++generation_;
        running_ = true;
        worker_ = std::thread([this, generation] { Run(generation); });
    } else {
        Stop();
    }
}

// The generation changes under lock_, so the worker cannot miss the wake-up between its check and
// its wait. The join then returns without the tick having to run.
void TThreadTimer::Stop() {
    {
        std::lock_guard guard(lock_);
        ++generation_;
        running_ = false;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void TThreadTimer::Run(uint64_t generation) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock guard(lock_);
    while (generation_ == generation) {
        const auto started = Clock::now();
        tickDone_ = false;
        QMetaObject::invokeMethod(
            context_.get(),
            [this, generation] {
                if (generation_ == generation && OnTimer) OnTimer();
                {
                    // Locked only after OnTimer has returned, so the handler itself may stop the
                    // timer.
                    std::lock_guard done(lock_);
                    tickDone_ = true;
                }
                wake_.notify_all();
            },
            Qt::QueuedConnection);
        wake_.wait(guard, [&] { return tickDone_ || generation_ != generation; });
        if (generation_ != generation) break;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        // At 1000 ms, a tick of 300 ms leaves a pause of 700; one of 1200 ms would leave -200 and
        // gets 10.
        const auto pause = std::max<std::chrono::milliseconds>(std::chrono::milliseconds(interval_.load()) - took,
                                                               std::chrono::milliseconds(10));
        wake_.wait_for(guard, pause, [&] { return generation_ != generation; });
    }
}

}  // namespace vx
