// The one place background work runs: a few threads take jobs in the order
// they came, and whatever a job throws is caught here and handed to the
// job's owner as a reason, so nothing a worker meets ends the program.
// Results go back to a window the way its owner chooses (a posted
// message); the pool knows no window.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace xj {

// Jobs someone waits for (a save, the segmenter's warm-up) run before a
// long run's (a class's photo check), which could hold every worker for
// minutes.
enum class JobPriority { kSoon, kBackground };

class WorkerPool {
 public:
  // Threads are started as jobs arrive, never more than `workers`.
  explicit WorkerPool(size_t workers);
  // Finishes the running jobs; those still waiting are dropped.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Post(std::function<void()> job, JobPriority priority = JobPriority::kSoon);
  size_t Workers() const { return limit_; }

  // As many workers as processors, at most four; two in a 32-bit program,
  // whose 2 GB of address space must hold every photo in hand at once (a
  // 48-megapixel picture takes about 340 MB while it is framed).
  static size_t DefaultWorkers();

 private:
  void Work();

  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> soon_, background_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

// The jobs of one owner (a window, a run): it can drop those not yet
// started and wait for its own, so a window that closes waits for the jobs
// that use it and for no one else's.
class JobGroup {
 public:
  // The pool must outlive the group.
  explicit JobGroup(WorkerPool& pool, JobPriority priority = JobPriority::kSoon);
  // Cancels and waits: no job of the group outlives it.
  ~JobGroup();
  JobGroup(const JobGroup&) = delete;
  JobGroup& operator=(const JobGroup&) = delete;

  // Runs `job` on a worker. When it throws, `failed` (on the same worker)
  // gets the reason in the program's words; a job dropped by Cancel runs
  // neither.
  void Post(std::function<void()> job, std::function<void(const std::string& reason)> failed = {});
  // Jobs posted so far and not yet started are dropped; running ones
  // finish. Jobs posted afterwards run.
  void Cancel();
  // Until none of the group's jobs waits or runs.
  void Wait();
  bool Busy() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    size_t pending = 0;
    // Jobs posted before the last Cancel carry an older generation.
    unsigned generation = 0;
  };
  WorkerPool& pool_;
  const JobPriority priority_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The calling thread's own T, made by `make()` the first time the thread
// asks, for what is not safe in two threads at once; nullptr when making
// it threw (it is not tried again on that thread).
template <class T, class Make>
const T* ThreadOwn(Make make) {
  thread_local std::unique_ptr<T> own;
  thread_local bool failed = false;
  if (!own && !failed) {
    try {
      own = make();
    } catch (...) {
      failed = true;
    }
  }
  return own.get();
}

// The program's one pool, with DefaultWorkers() threads.
WorkerPool& TheWorkerPool();

// What a worker tells of an exception: "内存不足" for memory, else the
// exception's own text.
std::string FailureReason(std::exception_ptr failure);

}  // namespace xj
