// The one-click check in the real program: time from the click to its
// message box on the screen (the system's part, making and showing the box,
// is timed alone by roster_costs_bench), for a class of STUDENTS (3,000
// unless given) whose photos all pass, put in place through 导入模板. Five
// runs.
// Usage: check_bench [STUDENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "shell/control_ids.h"

int main(int argc, char** argv) {
  using namespace xj::e2e;
  const int students = argc > 1 ? std::stoi(argv[1]) : 3000;
  RunDirectory dir;
  App app(dir);
  if (!app.Window()) return 1;
  std::vector<std::array<std::string, 4>> roster;
  for (int i = 0; i < students; ++i) {
    const std::string id = "4401012010" + std::to_string(10000000 + i);
    roster.push_back({std::to_string(i + 1), "学生", "男", id});
    dir.Write("images\\" + id + ".jpg", std::string(20000 + i % 1000, 'x'));
  }
  if (!app.PutRoster(roster)) return 1;
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    app.Settle();
    // The click posted and the program's windows looked at every
    // millisecond, not through the harness's Click and its barrier, both
    // polled every 10 ms.
    const auto start = std::chrono::steady_clock::now();
    PostMessageW(app.Control(xj::一键检测), BM_CLICK, 0, 0);
    std::optional<MessageBoxSeen> box;
    while (!(box = app.WaitMessageBox(0ms))) {
      if (std::chrono::steady_clock::now() - start > 60s || !app.IsRunning()) return 1;
      std::this_thread::sleep_for(1ms);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!box || box->text != "一键检测完毕，可以制作压缩包。") return 1;
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    box->Press(IDOK);
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "one-click check of %d students: median %.0f ms, best %.0f ms, worst %.0f ms (5 runs, polled every 1 ms)\n",
      students, times[2], times[0], times[4]);
  return 0;
}
