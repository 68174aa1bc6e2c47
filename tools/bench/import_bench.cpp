// 导入模板 in the real program with a large template: time from the click
// until the list holds every row and the stored row is selected.
// Usage: import_bench WORKBOOK.xls ROWS
#include <chrono>
#include <cstdio>
#include <string>

#include "app/control_ids.h"
#include "base/file_io.h"
#include "harness.h"

int main(int argc, char** argv) {
  using namespace xj::e2e;
  if (argc < 3) return 2;
  const auto workbook = xj::ReadFileBytes(argv[1]);
  const int rows = std::stoi(argv[2]);
  if (!workbook) return 1;
  for (int run = 0; run < 5; ++run) {
    RunDirectory dir;
    dir.Write("数据模板.xls", *workbook);
    const int stored = rows - 10;
    dir.Write("设置.kym", Gbk("[位置设置]\r\n当前位置=" + std::to_string(stored) + "\r\n"));
    App app(dir);
    if (!app.Window()) return 1;
    const auto start = std::chrono::steady_clock::now();
    app.Click(xj::导入模板);
    if (!WaitUntil([&] { return app.RosterRowCount() == rows && app.SelectedRosterRow() == stored; }, 60s)) return 1;
    std::printf("import of %d rows: %.0f ms (polled every 10 ms)\n", rows,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return 0;
}
