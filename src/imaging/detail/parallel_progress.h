#pragma once
// Data-parallel loops that report progress on the calling thread: the caller works on chunks like every
// pool thread, and between its chunks it hands the number of items finished so far to `progress`. One
// pass costs one barrier, however fine the progress.
#include <cstdint>
#include <functional>

namespace vx::detail {

// Runs body over [0, count) in chunks of at least `grain` items. progress(done) is called on the caller's
// thread with a non-decreasing count of finished items, last with `count`.
void ParallelWithProgress(int64_t count, int64_t grain, const std::function<void(int64_t lo, int64_t hi)>& body,
                          const std::function<void(int64_t done)>& progress);

}  // namespace vx::detail
