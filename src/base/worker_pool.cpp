/*
 * Runs posted jobs on threads started as work arrives, and lets each owner cancel and wait for its
 * own jobs. WorkerPool keeps two queues under one mutex, and workers always take from the soon
 * queue first. JobGroup wraps each job so that it counts itself in a State shared through a
 * shared_ptr, skips itself if the group was cancelled after posting, and turns any exception into
 * a reason for the owner.
 */
#include "base/worker_pool.h"

#include <algorithm>
#include <exception>
#include <new>

namespace xj {

WorkerPool::WorkerPool(size_t workers) : limit_(std::max<size_t>(1, workers)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Queued jobs are dropped so that each waiting worker sees stopping_ and returns; jobs already
    // running finish before the join.
    soon_.clear();
    background_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

size_t WorkerPool::DefaultWorkers() {
  // hardware_concurrency may report 0; the clamp makes it at least one.
  const size_t cores = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  return sizeof(void*) == 4 ? std::min<size_t>(cores, 2) : cores;
}

void WorkerPool::Post(std::function<void()> job, JobPriority priority) {
  std::lock_guard lock(mutex_);
  (priority == JobPriority::kSoon ? soon_ : background_).push_back(std::move(job));
  // A new thread starts only when no worker is waiting and the limit allows; otherwise a waiting
  // worker is woken, or a busy one finds the job when it next looks.
  if (idle_ == 0 && threads_.size() < limit_) {
    threads_.emplace_back([this] { Work(); });
  } else {
    wake_.notify_one();
  }
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // idle_ counts the workers inside the wait, which Post reads to decide whether a thread must
    // start.
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !soon_.empty() || !background_.empty(); });
    --idle_;
    if (stopping_) return;
    auto& jobs = soon_.empty() ? background_ : soon_;
    std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    lock.unlock();
    job();  // a JobGroup's wrapper: it catches what the job throws
    lock.lock();
  }
}

WorkerPool& TheWorkerPool() {
  // Never destroyed: the end of the process stops its threads, and waiting
  // for them at exit would only delay it.
  static WorkerPool* const pool = new WorkerPool(WorkerPool::DefaultWorkers());
  return *pool;
}

std::string FailureReason(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return "内存不足";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "未知错误";
  }
}

JobGroup::JobGroup(WorkerPool& pool, JobPriority priority) : pool_(pool), priority_(priority) {}

JobGroup::~JobGroup() {
  Cancel();
  Wait();
}

void JobGroup::Post(std::function<void()> job, std::function<void(const std::string&)> failed) {
  unsigned generation;
  {
    std::lock_guard lock(state_->mutex);
    ++state_->pending;
    generation = state_->generation;
  }
  pool_.Post([state = state_, generation, job = std::move(job), failed = std::move(failed)] {
    bool current;
    {
      std::lock_guard lock(state->mutex);
      // A Cancel since posting has raised the generation, so this job is skipped but is still
      // counted down below.
      current = generation == state->generation;
    }
    if (current) {
      try {
        job();
      } catch (...) {
        const std::string reason = FailureReason(std::current_exception());
        // Telling must not throw past the worker either.
        try {
          if (failed) failed(reason);
        } catch (...) {
        }
      }
    }
    std::lock_guard lock(state->mutex);
    if (--state->pending == 0) state->idle.notify_all();
  }, priority_);
}

void JobGroup::Cancel() {
  std::lock_guard lock(state_->mutex);
  ++state_->generation;
}

void JobGroup::Wait() {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [this] { return state_->pending == 0; });
}

bool JobGroup::Busy() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending > 0;
}

}  // namespace xj
