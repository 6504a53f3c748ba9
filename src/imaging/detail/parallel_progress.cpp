/*
 * Runs body over chunks in a plain loop or through parallel_for, where every thread adds to one
 * atomic count but only the caller reports it.
 */
#include "imaging/detail/parallel_progress.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/rtl/parallel_for.h"

namespace vx::detail {

void ParallelWithProgress(int64_t count, int64_t grain, const std::function<void(int64_t lo, int64_t hi)>& body,
                          const std::function<void(int64_t done)>& progress) {
    if (count <= 0) {
        progress(0);
        return;
    }
    grain = std::max<int64_t>(1, grain);
    if (ParallelThreads() <= 1) {
        // Serial: small steps, so that progress still moves.
        const int64_t step = std::max(grain, count / 100);
        // For count 1005 and grain 4 the step is 10, and the last chunk is cut to [1000, 1005).
        for (int64_t lo = 0; lo < count; lo += step) {
            const int64_t hi = std::min(count, lo + step);
            body(lo, hi);
            progress(hi);
        }
        return;
    }
    std::atomic<int64_t> done{0};
    const std::thread::id caller = std::this_thread::get_id();
    parallel_for(
        0, count,
        [&](int64_t lo, int64_t hi) {
            body(lo, hi);
            const int64_t now = done.fetch_add(hi - lo) + (hi - lo);
            // Totals the caller sees can only grow, since its own additions happen in sequence.
            if (std::this_thread::get_id() == caller) progress(now);
        },
        grain);
    // Other threads may finish last, unreported; the caller may thus see count twice.
    progress(count);
}

}  // namespace vx::detail
