/*
 * Splits an index range into chunks and runs them on a process-wide worker pool together with the
 * calling thread. The caller builds one job, queues it once for each helper, then works on it too;
 * every participant claims chunks through an atomic counter. The caller returns only after all
 * chunks are counted as done, which keeps its body reference valid while chunks run.
 */
#include "platform/rtl/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

namespace {

thread_local bool t_insideBody = false;

// Shared by the caller and the queue entries. A helper that arrives after the loop has ended finds
// next at or past chunks and leaves without touching body, which may be gone by then.
struct Job {
    const ParallelBody* body = nullptr;
    int64_t begin = 0, end = 0, chunk = 1, chunks = 0;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;

    // Runs chunks until none is left; returns when this thread can take no more.
    void Work() {
        const bool wasInside = t_insideBody;
        t_insideBody = true;
        for (;;) {
            const int64_t i = next.fetch_add(1);
            if (i >= chunks) break;
            const int64_t lo = begin + i * chunk;
            const int64_t hi = std::min(end, lo + chunk);
            try {
                (*body)(lo, hi);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                // Only the first exception is kept. The failed chunk is still counted below,
                // otherwise the caller would wait forever.
                if (!error) error = std::current_exception();
            }
            if (done.fetch_add(1) + 1 == chunks) {
                // Holding the mutex keeps this notification from falling between the caller's
                // check of done and its sleep.
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
        t_insideBody = wasInside;
    }
};

class Pool {
public:
    explicit Pool(int workers) {
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    int Workers() const { return static_cast<int>(threads_.size()); }

    void Post(const std::shared_ptr<Job>& job, int helpers) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < helpers; ++i) queue_.push_back(job);
        }
        wake_.notify_all();
    }

private:
    void Loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // A stopping worker leaves only once the queue is empty, so jobs already posted
                // are still taken.
                if (stopping_ && queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job->Work();
        }
    }

    std::vector<std::thread> threads_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

int HardwareThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

std::atomic<int> g_threads{0};  // 0 = not set: all cores

Pool& ThePool() {
    // Created on first use and left to the process end: workers must outlive every static kernel user.
    static Pool* pool = new Pool(HardwareThreads() - 1);
    return *pool;
}

}  // namespace

// Counts below 1 become 1, because 0 is reserved for "not set".
void SetParallelThreads(int count) { g_threads = std::max(1, count); }

int ParallelThreads() {
    const int t = g_threads.load();
    return t > 0 ? t : HardwareThreads();
}

void parallel_for(int64_t begin, int64_t end, const ParallelBody& body, int64_t grain) {
    if (end <= begin) return;
    grain = std::max<int64_t>(1, grain);
    const int64_t count = end - begin;
    const int threads = t_insideBody ? 1 : ParallelThreads();
    if (threads <= 1 || count <= grain) {
        body(begin, end);
        return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->begin = begin;
    job->end = end;
    // A few chunks per thread balances uneven rows without making chunks tiny.
    const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(count / grain, int64_t(threads) * 4));
    // Example: 100 indices, grain 1 and 4 threads give wanted 16, chunk 7 and 15 chunks, the last
    // covering only 2 indices.
    job->chunk = (count + wanted - 1) / wanted;
    job->chunks = (count + job->chunk - 1) / job->chunk;
    Pool& pool = ThePool();
    // The caller is one of the threads and can take a chunk itself, hence both subtractions. With
    // no workers it runs every chunk alone.
    const int helpers = static_cast<int>(std::min<int64_t>(std::min(threads - 1, pool.Workers()), job->chunks - 1));
    if (helpers > 0) pool.Post(job, helpers);
    job->Work();
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        // Waits on done, not next: a claimed chunk may still be running.
        job->finished.wait(lock, [&] { return job->done.load() == job->chunks; });
    }
    if (job->error) std::rethrow_exception(job->error);
}

}  // namespace vx
