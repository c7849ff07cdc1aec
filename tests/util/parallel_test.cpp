#include "util/parallel.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillarno {
namespace {

// Which thread ran each part, and that every index was covered exactly once.
struct Parts {
  std::mutex mutex;
  std::vector<std::thread::id> ranOn;
  std::vector<int> covered;

  explicit Parts(std::size_t count, std::size_t parts) : ranOn(parts), covered(count) {}
  void Run(std::size_t part, std::size_t begin, std::size_t end) {
    const std::lock_guard lock(mutex);
    ranOn[part] = std::this_thread::get_id();
    for (std::size_t i = begin; i < end; ++i) ++covered[i];
  }
};

TEST(ForEachPart, RunsEveryRangeOnceWhateverThreadsStart) {
  // Every thread starts; one does and the rest cannot; none can: the calling thread takes what
  // no thread took, and the command goes on.
  for (const std::size_t allowed : {WorkerThreads::kNoCap, std::size_t{1}, std::size_t{0}}) {
    SCOPED_TRACE(allowed);
    std::optional<LimitThreadStartsForTesting> limit;
    if (allowed != WorkerThreads::kNoCap) limit.emplace(allowed);
    Parts parts(1000, 6);
    ForEachPart(1000, 6, [&](std::size_t p, std::size_t b, std::size_t e) { parts.Run(p, b, e); });
    EXPECT_EQ(parts.covered, std::vector<int>(1000, 1));
    const std::set<std::thread::id> threads(parts.ranOn.begin(), parts.ranOn.end());
    EXPECT_EQ(parts.ranOn[0], std::this_thread::get_id());
    EXPECT_EQ(threads.size(), std::min<std::size_t>(allowed, 5) + 1);
  }
}

TEST(ForEachPart, PassesOnTheFirstExceptionOnceAllHaveEnded) {
  std::atomic<int> ended{0};
  EXPECT_THROW(ForEachPart(8, 8,
                           [&](std::size_t part, std::size_t, std::size_t) {
                             ++ended;
                             if (part == 3) throw std::runtime_error("part 3");
                           }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), 8);
}

// The calling thread is free while the ranges run: it waits for them, calling the wait every few
// milliseconds; with no thread to start it runs every range itself.
TEST(ForEachPartWhileWaiting, RunsEveryRangeOffTheCallingThreadWhileItWaits) {
  for (const bool threads : {true, false}) {
    SCOPED_TRACE(threads);
    std::optional<LimitThreadStartsForTesting> limit;
    if (!threads) limit.emplace(0);
    Parts parts(1000, 6);
    std::atomic<bool> waited{false};
    ForEachPartWhileWaiting(
        1000, 6,
        [&](std::size_t p, std::size_t b, std::size_t e) {
          parts.Run(p, b, e);
          while (threads && !waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&] { waited = true; });
    EXPECT_EQ(parts.covered, std::vector<int>(1000, 1));
    const std::set<std::thread::id> on(parts.ranOn.begin(), parts.ranOn.end());
    EXPECT_EQ(on.contains(std::this_thread::get_id()), !threads);
    EXPECT_EQ(waited.load(), threads);
  }
}

// What the wait throws (a stop) is not thrown again: the ranges are told to stop, and once they
// have all returned it is passed on, before any exception of their own.
TEST(ForEachPartWhileWaiting, AStopFromTheWaitEndsTheRangesAndIsPassedOn) {
  struct Stop {};
  std::atomic<bool> stopping{false};
  std::atomic<int> ended{0}, waits{0};
  EXPECT_THROW(ForEachPartWhileWaiting(
                   4, 4,
                   [&](std::size_t, std::size_t, std::size_t) {
                     while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     ++ended;
                     throw std::runtime_error("stopped");
                   },
                   [&] {
                     ++waits;
                     throw Stop{};
                   },
                   &stopping),
               Stop);
  EXPECT_EQ(ended.load(), 4);
  EXPECT_EQ(waits.load(), 1);
}

TEST(WorkerThreads, AThrowingWorkerEndsItselfAndJoinPassesItOn) {
  // Today's fault: an allocation that fails outside a worker's own try ended the process.
  WorkerThreads workers(WorkKind::kComputing);
  std::atomic<int> ran{0};
  ASSERT_EQ(workers.Start(4,
                          [&](std::size_t index) {
                            ++ran;
                            if (index == 2) throw std::bad_alloc();
                          }),
            4u);
  EXPECT_TRUE(workers.WaitFor(std::chrono::seconds(60)));
  EXPECT_THROW(workers.Join(), std::bad_alloc);
  EXPECT_EQ(ran.load(), 4);
  // Passed on once: the pool can go on.
  EXPECT_EQ(workers.Start(1, [&](std::size_t index) { EXPECT_EQ(index, 4u); }), 1u);
  EXPECT_NO_THROW(workers.Join());
}

TEST(WorkerThreads, StartsUpToTheCapAndStopsAtTheFirstThatCannotStart) {
  std::atomic<bool> stop{false};
  std::atomic<int> running{0};
  const auto loop = [&](std::size_t) {
    ++running;
    while (!stop) std::this_thread::yield();
  };
  WorkerThreads capped(WorkKind::kWaiting, kStackSize, 3);
  EXPECT_EQ(capped.Start(2, loop), 2u);
  EXPECT_EQ(capped.Start(loop), 1u);  // more added later, up to the cap
  EXPECT_EQ(capped.Start(5, loop), 0u);
  EXPECT_EQ(capped.started(), 3u);
  {
    const LimitThreadStartsForTesting limit(2);
    WorkerThreads limited(WorkKind::kWaiting);
    EXPECT_EQ(limited.Start(6, loop), 2u);
    EXPECT_EQ(limited.Start(1, loop), 0u);
    EXPECT_FALSE(limited.WaitFor(std::chrono::milliseconds(1)));
    stop = true;
    limited.Join();
  }
  capped.Join();
  EXPECT_EQ(running.load(), 5);
  EXPECT_GE(ThreadCount(WorkKind::kWaiting), ThreadCount(WorkKind::kComputing));
  EXPECT_EQ(ThreadCount(WorkKind::kComputing), ProcessorCount());
}

TEST(WorkerThreads, EachThreadHasTheStackItWasGiven) {
  // Not what `ulimit -s` gives (8 MiB here, or anything a user set). The C library may hand a
  // thread a larger stack that an ended thread left, never a smaller one.
  for (const std::size_t size : {kStackSize, kTagReaderStackSize, std::size_t{24} << 20}) {
    SCOPED_TRACE(size);
    std::size_t got = 0;
    WorkerThreads workers(WorkKind::kComputing, size);
    ASSERT_EQ(workers.Start(1,
                            [&](std::size_t) {
                              pthread_attr_t attributes;
                              ASSERT_EQ(::pthread_getattr_np(::pthread_self(), &attributes), 0);
                              ::pthread_attr_getstacksize(&attributes, &got);
                              ::pthread_attr_destroy(&attributes);
                            }),
              1u);
    workers.Join();
    EXPECT_GE(got, size);
  }
}

}  // namespace
}  // namespace quillarno
