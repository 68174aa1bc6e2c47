#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace xj {
namespace {

TEST(WorkerPool, RunsEveryJobOnNoMoreThreadsThanItsLimit) {
  WorkerPool pool(3);
  JobGroup group(pool);
  std::atomic<int> running{0}, most{0}, done{0};
  for (int i = 0; i < 60; ++i)
    group.Post([&] {
      const int now = ++running;
      for (int seen = most; seen < now && !most.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --running;
      ++done;
    });
  group.Wait();
  EXPECT_EQ(done, 60);
  EXPECT_LE(most, 3);
  EXPECT_FALSE(group.Busy());
}

// What a job throws reaches its owner as a reason; the worker goes on.
TEST(WorkerPool, AThrowingJobIsToldAndTheWorkerGoesOn) {
  WorkerPool pool(1);
  JobGroup group(pool);
  std::vector<std::string> reasons;  // one worker: no two jobs at once
  const auto tell = [&](const std::string& reason) { reasons.push_back(reason); };
  group.Post([] { throw std::bad_alloc(); }, tell);
  group.Post([] { throw std::length_error("vector::reserve"); }, tell);
  group.Post([] { throw 42; }, tell);
  group.Post([] { throw std::runtime_error("no teller"); });
  bool ranAfter = false;
  group.Post([&] { ranAfter = true; });
  group.Wait();
  EXPECT_EQ(reasons, (std::vector<std::string>{"内存不足", "vector::reserve", "未知错误"}));
  EXPECT_TRUE(ranAfter);
}

TEST(WorkerPool, CancelDropsWhatWaitsAndWaitsForWhatRuns) {
  WorkerPool pool(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  {
    JobGroup group(pool);
    std::promise<void> started;
    group.Post([&] {
      started.set_value();
      released.wait();
      ++ran;
    });
    for (int i = 0; i < 5; ++i) group.Post([&] { ++ran; });
    started.get_future().wait();
    group.Cancel();
    group.Post([&] { ran += 10; });  // after the cancel: runs
    release.set_value();
    group.Wait();
    EXPECT_EQ(ran, 11);
    // The group's destructor waits for a running job of its own.
    std::promise<void> running;
    group.Post([&] {
      running.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ran;
    });
    running.get_future().wait();
  }
  EXPECT_EQ(ran, 12);
}

// Two owners share the pool: one cancelling leaves the other's jobs be.
TEST(WorkerPool, GroupsCancelOnlyTheirOwn) {
  WorkerPool pool(1);
  JobGroup mine(pool), theirs(pool);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> mineRan{0}, theirsRan{0};
  mine.Post([&] { released.wait(); });
  for (int i = 0; i < 3; ++i) {
    mine.Post([&] { ++mineRan; });
    theirs.Post([&] { ++theirsRan; });
  }
  mine.Cancel();
  release.set_value();
  theirs.Wait();
  mine.Wait();
  EXPECT_EQ(mineRan, 0);
  EXPECT_EQ(theirsRan, 3);
}

// A save posted while a class's check holds the worker runs next, not
// after the thousands of files still waiting.
TEST(WorkerPool, JobsSomeoneWaitsForGoBeforeALongRun) {
  WorkerPool pool(1);
  JobGroup check(pool, JobPriority::kBackground), save(pool);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> order;  // one worker: no two jobs at once
  check.Post([&] { released.wait(); });
  for (int i = 0; i < 3; ++i) check.Post([&] { order.push_back("check"); });
  save.Post([&] { order.push_back("save"); });
  release.set_value();
  check.Wait();
  save.Wait();
  EXPECT_EQ(order, (std::vector<std::string>{"save", "check", "check", "check"}));
}

}  // namespace
}  // namespace xj
