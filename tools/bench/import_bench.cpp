// 导入模板 in the real program: time from the click until the list holds
// every row and the stored row is selected. Five runs, each in a fresh
// program. The template is a given workbook, or one of ROWS students
// written here.
// Usage: import_bench WORKBOOK.xls ROWS | import_bench ROWS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "support/roster_workbook.h"

int main(int argc, char** argv) {
  using namespace xj::e2e;
  if (argc < 2) return 2;
  const int rows = std::stoi(argv[argc - 1]);
  std::string workbook;
  if (argc > 2) {
    workbook = xj::ReadFileBytes(argv[1]).value_or("");
    if (workbook.empty()) return 1;
  } else {
    std::vector<std::array<std::string, 4>> students;
    for (int i = 0; i < rows; ++i)
      students.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), i % 2 ? "女" : "男",
                          "4401012010" + std::to_string(10000000 + i)});
    workbook = xj::test::RosterWorkbook(students);
  }
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    RunDirectory dir;
    dir.Write("数据模板.xls", workbook);
    const int stored = std::max(rows - 10, 0);
    dir.Write("设置.kym", Gbk("[位置设置]\r\n当前位置=" + std::to_string(stored) + "\r\n"));
    App app(dir);
    if (!app.Window()) return 1;
    app.Settle();
    // The click posted and the list asked every millisecond: the harness's
    // Click waits for its barrier, polled every 10 ms, which would add up
    // to 10 ms of the harness's own to a figure of a few tens.
    const auto start = std::chrono::steady_clock::now();
    PostMessageW(app.Control(xj::导入模板), BM_CLICK, 0, 0);
    while (!(app.RosterRowCount() == rows && app.SelectedRosterRow() == stored)) {
      if (std::chrono::steady_clock::now() - start > 120s || !app.IsRunning()) return 1;
      std::this_thread::sleep_for(1ms);
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("import of %d rows: median %.0f ms, best %.0f ms, worst %.0f ms (5 runs, polled every 1 ms)\n", rows,
              times[2], times[0], times[4]);
  return 0;
}
