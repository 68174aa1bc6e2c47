// A program that stops answering leaves the harness blocked in
// SendMessage, which has no time limit, and the suite would sit silent
// until ctest's time-out. A test that outlives ten patient minutes names
// itself and ends the run instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "harness.h"

namespace xj::e2e {
namespace {

using namespace std::chrono_literals;

struct Running {
  std::mutex mutex;
  std::string name;  // empty between tests
  std::chrono::steady_clock::time_point since;
};

class HangWatch : public testing::EmptyTestEventListener {
 public:
  // The state outlives the listener, which gtest deletes at exit while the
  // watching thread still runs.
  HangWatch() : running_(new Running) {
    std::thread([running = running_] { Watch(*running); }).detach();
  }
  void OnTestStart(const testing::TestInfo& test) override {
    std::lock_guard lock(running_->mutex);
    running_->name = std::string(test.test_suite_name()) + "." + test.name();
    running_->since = std::chrono::steady_clock::now();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard lock(running_->mutex);
    running_->name.clear();
  }

 private:
  static void Watch(Running& running) {
    const auto limit = Patient(10min);
    for (;;) {
      std::this_thread::sleep_for(1s);
      std::lock_guard lock(running.mutex);
      if (running.name.empty() || std::chrono::steady_clock::now() - running.since < limit) continue;
      std::fprintf(stderr, "\n%s has not ended after %lld s: the program under test or the harness hangs\n",
                   running.name.c_str(),
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
      std::fflush(stderr);
      std::_Exit(3);
    }
  }

  Running* running_;
};

[[maybe_unused]] const bool kWatching = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new HangWatch);
  return true;
}();

}  // namespace
}  // namespace xj::e2e
