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
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t ThreadCount(WorkKind kind) {
  const std::size_t processors = ProcessorCount();
  switch (kind) {
    case WorkKind::kComputing:
      return processors;
    case WorkKind::kWaiting:
      return std::clamp<std::size_t>(2 * processors, 8, 64);
  }
  return processors;
}

WorkerThreads::WorkerThreads(WorkKind kind, std::size_t stackSize, std::size_t cap)
    : kind_(kind), stackSize_(stackSize), cap_(cap) {}

WorkerThreads::~WorkerThreads() {
  for (; joined_ < threads_.size(); ++joined_) ::pthread_join(threads_[joined_], nullptr);
}

std::size_t WorkerThreads::Start(std::size_t count, std::function<void(std::size_t)> work) {
  count = std::min(count, cap_ - std::min(cap_, threads_.size()));
  if (count == 0) return 0;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return 0;
  std::size_t started = 0;
  // Nothing here may throw past this function: an allocation that fails is one more thread that
  // cannot start.
  try {
    works_.push_back(std::move(work));
    threads_.reserve(threads_.size() + count);
    if (::pthread_attr_setstacksize(&attributes, stackSize_) == 0) {
      for (; started < count; ++started) {
        launches_.push_back({this, &works_.back(), threads_.size()});
        if (!MayStart()) break;
        {
          const std::lock_guard lock(mutex_);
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
  return ended_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

void WorkerThreads::Join() {
  for (; joined_ < threads_.size(); ++joined_) ::pthread_join(threads_[joined_], nullptr);
  std::exception_ptr failure;
  {
    const std::lock_guard lock(mutex_);
    failure.swap(failure_);
  }
  if (failure) std::rethrow_exception(failure);
}

void ForEachPart(std::size_t count, std::size_t parts,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(count, 1));
  std::mutex mutex;
  std::exception_ptr failure;
  const auto run = [&](std::size_t part) {
    try {
      work(part, count * part / parts, count * (part + 1) / parts);
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  WorkerThreads threads(WorkKind::kComputing);
  const std::size_t started =
      threads.Start(parts - 1, [&run](std::size_t index) { run(index + 1); });
  run(0);
  for (std::size_t part = started + 1; part < parts; ++part) run(part);
  threads.Join();
  if (failure) std::rethrow_exception(failure);
}

void ForEachPartWhileWaiting(std::size_t count, std::size_t parts,
                             const std::function<void(std::size_t, std::size_t, std::size_t)>& work,
                             const std::function<void()>& whileWaiting,
                             std::atomic<bool>* stopping) {
  // Short enough that a window waiting here still paints every few tens of milliseconds.
  constexpr std::chrono::milliseconds kWaitInterval{5};
  parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(count, 1));
  std::mutex mutex;
  std::exception_ptr failure;
  const auto run = [&](std::size_t part) {
    try {
      work(part, count * part / parts, count * (part + 1) / parts);
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  WorkerThreads threads(WorkKind::kComputing);
  const std::size_t started = threads.Start(parts, [&run](std::size_t index) { run(index); });
  for (std::size_t part = started; part < parts; ++part) run(part);
  std::exception_ptr stopped;
  while (!threads.WaitFor(kWaitInterval)) {
    if (stopped || !whileWaiting) continue;
    try {
      whileWaiting();
    } catch (...) {
      stopped = std::current_exception();
      if (stopping) *stopping = true;
    }
  }
  threads.Join();
  if (stopped) std::rethrow_exception(stopped);
  if (failure) std::rethrow_exception(failure);
}

LimitThreadStartsForTesting::LimitThreadStartsForTesting(std::size_t allowed) {
  startsAllowed = allowed;
}

LimitThreadStartsForTesting::~LimitThreadStartsForTesting() { startsAllowed = kUnlimited; }

}  // namespace quillarno
