/*
 * Tests a queue that runs numbered jobs on worker threads and hands their results to one consumer
 * in index order. Each test builds a queue from a job count, a job, a size function, a byte bound
 * and a thread count, then calls Take with rising indexes. The bound limits how far workers run
 * ahead of the consumer.
 */
#include "platform/rtl/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>

namespace vx {
namespace {

TEST(OrderedJobQueue, ResultsComeInIndexOrderWhateverFinishesFirst) {
    TOrderedJobQueue<std::string> q(
        12,
        [](int i) {
            // Later jobs finish first.
            std::this_thread::sleep_for(std::chrono::milliseconds((12 - i) % 4));
            return std::to_string(i);
        },
        {}, 1 << 20, 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(q.Take(i), std::to_string(i));
}

TEST(OrderedJobQueue, AJobsExceptionReachesTheConsumerAtItsTurn) {
    TOrderedJobQueue<int> q(
        4, [](int i) { return i == 2 ? throw std::runtime_error("bad file") : i; }, {}, 1 << 20, 2);
    EXPECT_EQ(q.Take(0), 0);
    EXPECT_EQ(q.Take(1), 1);
    EXPECT_THROW(q.Take(2), std::runtime_error);
    // The failed job uses up only its own turn; later results can still be taken.
    EXPECT_EQ(q.Take(3), 3);
}

TEST(OrderedJobQueue, HeldResultsStayUnderTheByteBound) {
    // Declared before the queue, so it outlives the workers that increment it.
    std::atomic<int> started{0};
    TOrderedJobQueue<int> q(
        20,
        [&](int i) {
            ++started;
            return i;
        },
        [](const int&) { return size_t{100}; }, 250, 4);
    // Gives the workers time to run too far ahead if the bound failed to hold them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 250 bytes hold three results of 100 (the third starts below the bound); no more start untaken.
    EXPECT_LE(started.load(), 3 + 4);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(q.Take(i), i);
    EXPECT_EQ(started.load(), 20);
}

TEST(OrderedJobQueue, OneHugeResultStillGoesThrough) {
    TOrderedJobQueue<int> q(
        3, [](int i) { return i; }, [](const int&) { return size_t{1} << 40; }, 10, 2);
    // Each result exceeds the bound of 10 by itself, so waiting for it to fit would hang.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q.Take(i), i);
}

TEST(OrderedJobQueue, StoppingEarlyJoinsWithoutRunningTheRest) {
    std::atomic<int> started{0};
    {
        TOrderedJobQueue<int> q(
            1000,
            [&](int i) {
                ++started;
                return i;
            },
            [](const int&) { return size_t{1}; }, 5, 2);
        EXPECT_EQ(q.Take(0), 0);
    }  // the destructor stops and joins
    EXPECT_LT(started.load(), 1000);
}

}  // namespace
}  // namespace vx
