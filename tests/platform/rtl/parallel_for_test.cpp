/*
 * Checks that parallel_for splits a range into chunks that cover each index once, whatever the
 * thread count and grain, and returns after the work is finished. The thread count is a
 * process-wide setting, so the tests run in a fixture that saves it on construction and puts it
 * back afterwards. Results gathered from several threads go through atomics, a mutex or separate
 * slots.
 */
#include "platform/rtl/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/rtl/exception.h"

namespace vx {
namespace {

// Restores the thread count a test changed.
class ParallelFor : public ::testing::Test {
protected:
    void TearDown() override { SetParallelThreads(saved_); }
    int saved_ = ParallelThreads();
};

TEST_F(ParallelFor, EveryIndexOnceWhateverTheSplit) {
    struct Case {
        int64_t begin, end, grain;
        int threads;
    };
    // Includes a negative start, a single index, an empty and a reversed range, and a grain larger
    // than the range.
    const Case cases[] = {
        {0, 1000, 1, 8}, {0, 1000, 7, 3},   {-50, 50, 1, 4},     {5, 6, 1, 8},    {0, 0, 1, 8},
        {10, 3, 1, 8},   {0, 997, 1000, 8}, {0, 100000, 64, 16}, {0, 1000, 1, 1},
    };
    for (const Case& c : cases) {
        SetParallelThreads(c.threads);
        // The reversed range 10 to 3 would give -7, which as a vector size would wrap to a huge
        // number.
        const int64_t n = std::max<int64_t>(0, c.end - c.begin);
        std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
        parallel_for(
            c.begin, c.end,
            [&](int64_t lo, int64_t hi) {
                ASSERT_LE(c.begin, lo);
                ASSERT_LE(hi, c.end);
                ASSERT_LT(lo, hi);
                // Slots are counted from the start of the range, so index -50 lands in slot 0.
                for (int64_t i = lo; i < hi; ++i) hits[static_cast<size_t>(i - c.begin)]++;
            },
            c.grain);
        for (int64_t i = 0; i < n; ++i) ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1) << c.begin + i;
    }
}

TEST_F(ParallelFor, ResultsDoNotDependOnTheThreadCount) {
    // Each index writes its own slot, as the kernels do; the bytes must match a serial run.
    auto run = [](int threads) {
        SetParallelThreads(threads);
        // 10007 is 625 * 16 + 7, so the length is no multiple of the grain.
        std::vector<uint32_t> out(10007);
        parallel_for(
            0, static_cast<int64_t>(out.size()),
            [&](int64_t lo, int64_t hi) {
                for (int64_t i = lo; i < hi; ++i) out[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 2654435761u);
            },
            16);
        return out;
    };
    const std::vector<uint32_t> serial = run(1);
    for (int threads : {2, 3, 8, 32}) EXPECT_EQ(run(threads), serial) << threads;
}

TEST_F(ParallelFor, SerialModeStaysOnTheCaller) {
    SetParallelThreads(1);
    std::set<std::thread::id> ids;
    std::mutex m;
    parallel_for(0, 100, [&](int64_t, int64_t) {
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(ids, std::set<std::thread::id>({std::this_thread::get_id()}));
    EXPECT_EQ(ParallelThreads(), 1);
    SetParallelThreads(0);  // below one means one
    EXPECT_EQ(ParallelThreads(), 1);
}

TEST_F(ParallelFor, NestedLoopsAndErrors) {
    SetParallelThreads(4);
    std::atomic<int64_t> total{0};
    parallel_for(0, 16, [&](int64_t lo, int64_t hi) {
        // Each of the 16 outer indexes adds 100, giving 1600. An inner loop that waited for
        // workers all busy in the outer one would hang here.
        for (int64_t i = lo; i < hi; ++i) parallel_for(0, 100, [&](int64_t a, int64_t b) { total += b - a; });
    });
    EXPECT_EQ(total.load(), 1600);
    std::atomic<int> chunksRun{0};
    EXPECT_THROW(parallel_for(0, 64,
                              [&](int64_t lo, int64_t) {
                                  ++chunksRun;
                                  // Only one chunk starts at 0, so there is a single exception to
                                  // pass on.
                                  if (lo == 0) throw EAbort("stop");
                              }),
                 EAbort);
    EXPECT_GT(chunksRun.load(), 1);  // the other chunks still ran and finished before the rethrow
}

}  // namespace
}  // namespace vx
