/*
 * Starts pthreads in a pool that counts the running ones and keeps the first exception, and builds
 * on it two loops that split a range into parts. Start hands each new thread a Launch record, Run
 * calls the work and reports to Ended, and Join collects the threads and rethrows. The loops give
 * parts to threads by index and run the parts left over themselves. The mutex guards the running
 * count and the kept exception; the thread list and the joined count belong to the owning thread
 * alone.
 */
#include "util/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace quillarno {
namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// The starts that LimitThreadStartsForTesting still lets succeed.
std::atomic<std::size_t> startsAllowed{kUnlimited};

// Takes one start from the allowance. A failed exchange reloads `allowed`, so both checks run
// again on the fresh value. With 2 allowed, the calls leave 1, then 0, and the third returns
// false; kUnlimited is never counted down.
bool MayStart() {
  std::size_t allowed = startsAllowed.load();
  do {
    if (allowed == kUnlimited) return true;
    if (allowed == 0) return false;
  } while (!startsAllowed.compare_exchange_weak(allowed, allowed - 1));
  return true;
}

}  // namespace

std::size_t ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return std::max(1, CPU_COUNT(&set));
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t ThreadCount(WorkKind kind) {
  const std::size_t processors = ProcessorCount();
  switch (kind) {
    case WorkKind::kComputing:
      return processors;
    case WorkKind::kWaiting:
      // 2 processors give 4, raised to 8; 12 give 24; 40 give 80, cut to 64.
      return std::clamp<std::size_t>(2 * processors, 8, 64);
  }
  return processors;
}

WorkerThreads::WorkerThreads(WorkKind kind, std::size_t stackSize, std::size_t cap)
    : kind_(kind), stackSize_(stackSize), cap_(cap) {}

WorkerThreads::~WorkerThreads() {
  // Continues from where Join left off, as joining a pthread twice is undefined. It blocks until
  // the work returns.
  for (; joined_ < threads_.size(); ++joined_) ::pthread_join(threads_[joined_], nullptr);
}

std::size_t WorkerThreads::Start(std::size_t count, std::function<void(std::size_t)> work) {
  // The inner min keeps the subtraction from wrapping below zero. With a cap of 10 and 8 threads
  // started, a request for 5 becomes 2.
  count = std::min(count, cap_ - std::min(cap_, threads_.size()));
  if (count == 0) return 0;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return 0;
  std::size_t started = 0;
  // Nothing here may throw past this function: an allocation that fails is one more thread that
  // cannot start.
  try {
    works_.push_back(std::move(work));
    // Room is made before any thread exists: if storing the id failed afterwards, a running thread
    // could never be joined.
    threads_.reserve(threads_.size() + count);
    if (::pthread_attr_setstacksize(&attributes, stackSize_) == 0) {
      for (; started < count; ++started) {
        // The index is the number of threads started so far, so a later Start carries on the
        // numbering.
        launches_.push_back({this, &works_.back(), threads_.size()});
        if (!MayStart()) break;
        {
          const std::lock_guard lock(mutex_);
          // Counted before the thread exists, since it may reach Ended before pthread_create
          // returns here; a failed creation takes the count back.
          ++running_;
        }
        pthread_t thread;
        if (::pthread_create(&thread, &attributes, &WorkerThreads::Run, &launches_.back()) != 0) {
          const std::lock_guard lock(mutex_);
          --running_;
          break;
        }
        threads_.push_back(thread);  // reserved: cannot throw
      }
    }
  } catch (...) {
  }
  ::pthread_attr_destroy(&attributes);
  return started;
}

void* WorkerThreads::Run(void* argument) {
  const Launch& launch = *static_cast<const Launch*>(argument);
  std::exception_ptr failure;
  try {
    (*launch.work)(launch.index);
  } catch (...) {
    failure = std::current_exception();
  }
  // The thread is still finishing when the count drops, so a true WaitFor does not replace
  // joining.
  launch.pool->Ended(std::move(failure));
  return nullptr;
}

void WorkerThreads::Ended(std::exception_ptr failure) {
  const std::lock_guard lock(mutex_);
  if (failure && !failure_) failure_ = std::move(failure);
  --running_;
  ended_.notify_all();
}

bool WorkerThreads::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // True at once for a pool that started no thread.
  return ended_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

void WorkerThreads::Join() {
  for (; joined_ < threads_.size(); ++joined_) ::pthread_join(threads_[joined_], nullptr);
  std::exception_ptr failure;
  {
    const std::lock_guard lock(mutex_);
    // The swap empties failure_, so a second Join does not throw the same exception again.
    failure.swap(failure_);
  }
  if (failure) std::rethrow_exception(failure);
}

namespace {

// The parts of [0, count) that ForEachPart's callers split, and the first failure of one of them:
// every part runs, whatever another threw.
class Parts {
 public:
  using Work = std::function<void(std::size_t, std::size_t, std::size_t)>;

  Parts(std::size_t count, std::size_t parts, const Work& work)
      : count_(count),
        parts_(std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(count, 1))),
        work_(work) {}

  std::size_t size() const { return parts_; }

  void Run(std::size_t part) {
    try {
      // Neighbouring parts share a bound, so nothing is skipped or done twice: 10 in 3 parts gives
      // [0, 3), [3, 6) and [6, 10).
      work_(part, count_ * part / parts_, count_ * (part + 1) / parts_);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }

  // Reads failure_ without the lock, so call it only after the threads are joined.
  void RethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const std::size_t count_, parts_;
  const Work& work_;
  std::mutex mutex_;
  std::exception_ptr failure_;
};

}  // namespace

void ForEachPart(std::size_t count, std::size_t parts,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  // Declared before the pool, so that it outlives the threads that use it.
  Parts each(count, parts, work);
  WorkerThreads threads(WorkKind::kComputing);
  const std::size_t started =
      threads.Start(each.size() - 1, [&each](std::size_t index) { each.Run(index + 1); });
  each.Run(0);
  // Of 4 parts with 2 threads started, the threads take 1 and 2, and this thread takes 0 and then
  // 3.
  for (std::size_t part = started + 1; part < each.size(); ++part) each.Run(part);
  threads.Join();
  each.RethrowFailure();
}

void ForEachPartWhileWaiting(std::size_t count, std::size_t parts,
                             const std::function<void(std::size_t, std::size_t, std::size_t)>& work,
                             const std::function<void()>& whileWaiting,
                             std::atomic<bool>* stopping) {
  // Short enough that a window waiting here still paints every few tens of milliseconds.
  constexpr std::chrono::milliseconds kWaitInterval{5};
  Parts each(count, parts, work);
  WorkerThreads threads(WorkKind::kComputing);
  const std::size_t started =
      threads.Start(each.size(), [&each](std::size_t index) { each.Run(index); });
  for (std::size_t part = started; part < each.size(); ++part) each.Run(part);
  std::exception_ptr stopped;
  while (!threads.WaitFor(kWaitInterval)) {
    // After a failure the loop goes on waiting inside WaitFor, so it does not spin.
    if (stopped || !whileWaiting) continue;
    try {
      whileWaiting();
    } catch (...) {
      stopped = std::current_exception();
      if (stopping) *stopping = true;
    }
  }
  threads.Join();
  // The exception of whileWaiting goes before one thrown by a part.
  if (stopped) std::rethrow_exception(stopped);
  each.RethrowFailure();
}

LimitThreadStartsForTesting::LimitThreadStartsForTesting(std::size_t allowed) {
  startsAllowed = allowed;
}

// Lifts the limit altogether instead of restoring an earlier one, so these objects should not
// overlap.
LimitThreadStartsForTesting::~LimitThreadStartsForTesting() { startsAllowed = kUnlimited; }

}  // namespace quillarno
