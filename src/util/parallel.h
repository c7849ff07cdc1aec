#pragma once
// Worker threads: the one place where the program starts a thread for its work, and the loops
// spread over the processors whose rounds need nothing of each other.
//
// Every pool starts its threads through WorkerThreads, under one policy:
//   - A thread that cannot start (pthread_create fails: too many threads for the user, no memory
//     for a stack) is never an error. The pool works with the threads that did start, and where
//     none started, the calling thread does the work itself; no command fails for want of a
//     thread. Start stops at the first thread that cannot start and says how many did.
//   - Everything a thread runs is inside one catch: the first exception any thread throws
//     (std::bad_alloc included) is kept, the thread ends, and Join passes it on once every
//     thread has ended. No exception ends the process.
//   - Every thread's stack size is chosen here (kStackSize, kTagReaderStackSize), not taken from
//     the process's stack limit, which `ulimit -s` sets to anything from a few KiB to unlimited.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace quillarno {

// The processors this process may run on (its affinity mask), at least 1.
std::size_t ProcessorCount();

// What a pool's threads mostly do, which sets how many a pool starts (ThreadCount).
enum class WorkKind {
  // Computing: sorting, collation keys, parsing files in the page cache. One thread per
  // processor; more would only take turns.
  kComputing,
  // Waiting on a share or a slow file system: a thread that waits for the server's reply takes no
  // processor, so twice as many threads as processors, at least 8 and at most 64 (a pool may
  // start more later, up to its cap, when its threads keep waiting).
  kWaiting,
};

// The threads a pool of `kind` starts.
std::size_t ThreadCount(WorkKind kind);

// The stack of every worker thread but the tag reader's: ample for the C library, ICU's
// collation and the folder walk, none of which recurses over its input. Only the pages a thread
// touches take memory; the size is address space, which `ulimit -v` limits.
inline constexpr std::size_t kStackSize = std::size_t{1} << 20;  // 1 MiB

// The stack of the tag reader's threads. TagLib's parsers recurse over a file's structure (MP4
// atoms within atoms, ID3v2 chapter frames holding frames); the reader refuses files nested
// deeper than it has checked against this size, which leaves a margin of several times.
inline constexpr std::size_t kTagReaderStackSize = std::size_t{8} << 20;  // 8 MiB

// A pool of worker threads, each running work(index) until it returns: a loop over a shared queue
// until told to stop, or one part of a split job. The pool neither stops nor feeds its threads;
// that is the work's own affair. Start and Join are called by the thread that owns the pool.
class WorkerThreads {
 public:
  static constexpr std::size_t kNoCap = std::numeric_limits<std::size_t>::max();

  // `kind` sets how many threads Start(work) starts; `cap` the threads this pool may ever start,
  // whatever Start is asked (a descriptor budget, for example).
  explicit WorkerThreads(WorkKind kind, std::size_t stackSize = kStackSize,
                         std::size_t cap = kNoCap);
  // Joins every thread; an exception that Join did not pass on is dropped.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts up to `count` more threads, never more than the cap in all, each running
  // work(index) with the indices from started() on; returns how many it started, stopping at the
  // first that cannot start. Never throws. Where it returns 0 for the first threads of a pool,
  // the caller does the work on its own thread.
  std::size_t Start(std::size_t count, std::function<void(std::size_t index)> work);
  // The same for ThreadCount(kind) threads.
  std::size_t Start(std::function<void(std::size_t index)> work) {
    return Start(ThreadCount(kind_), std::move(work));
  }

  // Threads started so far (also those that have ended).
  std::size_t started() const { return threads_.size(); }

  // Waits at most `timeout` for every started thread to end; true when none runs.
  bool WaitFor(std::chrono::milliseconds timeout);

  // Waits for every thread to end, then passes on the first exception one of them threw.
  void Join();

 private:
  struct Launch {
    WorkerThreads* pool;
    const std::function<void(std::size_t)>* work;
    std::size_t index;
  };
  static void* Run(void* launch);
  void Ended(std::exception_ptr failure);

  const WorkKind kind_;
  const std::size_t stackSize_;
  const std::size_t cap_;
  std::deque<std::function<void(std::size_t)>> works_;  // never moved: the threads point into it
  std::deque<Launch> launches_;                         // the same
  std::vector<pthread_t> threads_;                      // joined or not
  std::size_t joined_ = 0;

  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t running_ = 0;
  std::exception_ptr failure_;
};

// Splits [0, count) into at most `parts` consecutive ranges of nearly equal size and calls
// work(part, begin, end) for each, the first on the calling thread and every other on a worker
// thread of its own (kComputing); returns when all have returned. A range whose thread cannot
// start runs on the calling thread. The first exception a range throws is passed on once all
// have ended.
void ForEachPart(
    std::size_t count, std::size_t parts,
    const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work);

// The same, every range on a worker thread, while the calling thread calls whileWaiting() every
// few milliseconds until all have returned (a window lets its events run there). Where whileWaiting
// throws, it is not called again: its exception is passed on once every range has returned, and
// `stopping` (when given) is set meanwhile, so that ranges that look at it can end early. A range
// whose thread cannot start runs on the calling thread first.
void ForEachPartWhileWaiting(
    std::size_t count, std::size_t parts,
    const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work,
    const std::function<void()>& whileWaiting, std::atomic<bool>* stopping = nullptr);

// For tests: while one lives, at most `allowed` more threads start in this process; every start
// after them fails as pthread_create does when the user may run no more threads.
class LimitThreadStartsForTesting {
 public:
  explicit LimitThreadStartsForTesting(std::size_t allowed);
  ~LimitThreadStartsForTesting();
  LimitThreadStartsForTesting(const LimitThreadStartsForTesting&) = delete;
  LimitThreadStartsForTesting& operator=(const LimitThreadStartsForTesting&) = delete;
};

}  // namespace quillarno
