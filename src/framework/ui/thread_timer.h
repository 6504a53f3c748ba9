#pragma once
// A timer whose clock runs on a worker thread while every tick runs on the user-interface thread. The worker
// waits for a tick to finish, then sleeps the interval less the tick's duration, but at least 10 ms. Once
// stopped or destroyed, no further tick runs, not even one already on its way.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vx {

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThreadTimer {
public:
    TThreadTimer();
    ~TThreadTimer();
    TThreadTimer(const TThreadTimer&) = delete;
    TThreadTimer& operator=(const TThreadTimer&) = delete;

    bool Enabled() const { return running_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds) { interval_ = milliseconds; }
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority priority) { priority_ = priority; }
    std::function<void()> OnTimer;

private:
    void Run(uint64_t generation);
    void Stop();

    std::atomic<int> interval_{1000};
    TThreadPriority priority_ = tpNormal;
    bool running_ = false;
    std::unique_ptr<QObject> context_;  // ticks are delivered to the UI thread through this object
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<uint64_t> generation_{0};  // a tick runs only while its start's generation is current
    bool tickDone_ = false;
};

}  // namespace vx
