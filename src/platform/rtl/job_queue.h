#pragma once
// A small job queue beside parallel_for: worker threads run jobs 0..count-1 ahead of one consumer that
// takes the results in index order (the batch run decodes the next pictures while the current one is
// resized and saved). Results done but not yet taken stay under a byte bound; one is always allowed, so
// a single huge picture still goes through. Stop (and the destructor) joins every worker.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vx {

template <class T>
class TOrderedJobQueue {
public:
    using Job = std::function<T(int index)>;
    using SizeOf = std::function<size_t(const T&)>;

    TOrderedJobQueue(int count, Job job, SizeOf sizeOf, size_t maxBytes, int workers)
        : job_(std::move(job)), sizeOf_(std::move(sizeOf)), maxBytes_(maxBytes), slots_(static_cast<size_t>(count)) {
        for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { Work(); });
    }
    ~TOrderedJobQueue() { Stop(); }
    TOrderedJobQueue(const TOrderedJobQueue&) = delete;
    TOrderedJobQueue& operator=(const TOrderedJobQueue&) = delete;

    // The result of job `index`, waiting for it; rethrows what the job raised. Indices are taken in order.
    T Take(int index) {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[static_cast<size_t>(index)];
        done_.wait(lock, [&] { return slot.done; });
        taken_ = index + 1;
        held_ -= slot.bytes;
        std::exception_ptr error = slot.error;
        std::optional<T> value = std::move(slot.value);
        slot.value.reset();
        room_.notify_all();
        lock.unlock();
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }

    // Starts no further job and joins the workers (a job running finishes first).
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    struct Slot {
        bool done = false;
        size_t bytes = 0;
        std::optional<T> value;
        std::exception_ptr error;
    };

    void Work() {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex_);
                // The next job waits while the results ahead of the consumer fill the bound.
                room_.wait(lock, [&] {
                    return stopping_ || next_ >= static_cast<int>(slots_.size()) || held_ < maxBytes_ ||
                           next_ <= taken_;
                });
                if (stopping_ || next_ >= static_cast<int>(slots_.size())) return;
                index = next_++;
            }
            Slot result;
            try {
                result.value.emplace(job_(index));
                result.bytes = sizeOf_ ? sizeOf_(*result.value) : 0;
            } catch (...) {
                result.error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                Slot& slot = slots_[static_cast<size_t>(index)];
                slot = std::move(result);
                slot.done = true;
                --running_;
                largest_ = std::max(largest_, slot.bytes);
                if (index >= taken_)
                    held_ += slot.bytes;
                else
                    slot.bytes = 0;
            }
            done_.notify_all();
            room_.notify_all();
        }
    }

    Job job_;
    SizeOf sizeOf_;
    size_t maxBytes_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable done_, room_;
    int next_ = 0, taken_ = 0;
    size_t held_ = 0, largest_ = 0, running_ = 0;
    bool stopping_ = false;
};

}  // namespace vx
