#pragma once
// Data-parallel loops for the image kernels on one fixed pool of worker threads (one per core).
// The body gets half-open index ranges [lo, hi); callers must make results independent of the split.
// A call from inside a body runs serially on that thread, so kernels may nest without deadlock.
#include <cstdint>
#include <functional>

namespace vx {

using ParallelBody = std::function<void(int64_t lo, int64_t hi)>;

// Splits [begin, end) into chunks of at least `grain` indices and runs them on the pool and the caller.
// The first exception raised by a chunk is rethrown on the caller after all chunks have finished.
void parallel_for(int64_t begin, int64_t end, const ParallelBody& body, int64_t grain = 1);

// Number of threads parallel_for may use (1 = serial on the caller). Default: the number of cores.
void SetParallelThreads(int count);
int ParallelThreads();

}  // namespace vx
