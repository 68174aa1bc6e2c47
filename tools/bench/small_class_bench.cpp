// Where the time of 导入模板 and 一键检测 goes for a small class, piece by
// piece, in the real program under the harness: the program's own handling
// (a click sent as WM_COMMAND returns when its handler does), what the
// harness adds to import_bench's and check_bench's figures (its barrier,
// its polling every 10 ms), and the message box the check ends with.
// Seven runs of each; medians, best and worst.
// Usage: small_class_bench [STUDENTS]     (50 unless given)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "shell/control_ids.h"
#include "support/roster_workbook.h"

namespace {

using namespace xj::e2e;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Time(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return Ms(start, Clock::now());
}

struct Figures {
  std::vector<double> ms;
  void Add(double value) { ms.push_back(value); }
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
};

void Report(const char* what, Figures& f) {
  const double median = f.Median();
  std::printf("  %-62s median %6.1f ms, best %6.1f, worst %6.1f\n", what, median, f.ms.front(), f.ms.back());
}

std::vector<std::array<std::string, 4>> Students(int count) {
  std::vector<std::array<std::string, 4>> students;
  for (int i = 0; i < count; ++i)
    students.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), i % 2 ? "女" : "男",
                        "4401012010" + std::to_string(10000000 + i)});
  return students;
}

// A fresh program in a fresh folder with the class's template and the
// stored row ten from the end, as import_bench starts each run.
struct Fresh {
  explicit Fresh(const std::string& workbook, int stored) {
    dir.Write("数据模板.xls", workbook);
    dir.Write("设置.kym", Gbk("[位置设置]\r\n当前位置=" + std::to_string(stored) + "\r\n"));
    app.emplace(dir);
    app->Settle();
  }
  RunDirectory dir;
  std::optional<App> app;
};

void SendClick(const App& app, int id) {
  SendMessageW(app.Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(app.Control(id)));
}

}  // namespace

int main(int argc, char** argv) {
  const int students = argc > 1 ? std::stoi(argv[1]) : 50;
  const std::string workbook = xj::test::RosterWorkbook(Students(students));
  const int stored = std::max(students - 10, 0);

  Figures roundTrip, settle, handler, asBench, rowChange;
  Figures rowChanges, warmImports;
  for (int run = 0; run < kRuns; ++run) {
    {
      Fresh f(workbook, stored);
      const App& app = *f.app;
      Figures trips;
      for (int i = 0; i < 21; ++i) trips.Add(Time([&] { SendMessageW(app.Window(), WM_NULL, 0, 0); }));
      roundTrip.Add(trips.Median());
      settle.Add(Time([&] { app.Settle(); }));
      handler.Add(Time([&] { SendClick(app, xj::导入模板); }));
      if (app.RosterRowCount() != students || app.SelectedRosterRow() != stored) return 1;
      app.Settle();
      // A row change on its own (the import makes one): labels, preview,
      // the stored row written.
      rowChange.Add(Time([&] { SendMessageW(app.Control(xj::信息列表框), WM_KEYDOWN, VK_UP, 1); }));
      SendMessageW(app.Control(xj::信息列表框), WM_KEYUP, VK_UP, 0xC0000001);
      if (app.SelectedRosterRow() != stored - 1) return 1;
      if (run == 0) {
        // Forty of each in this program, each timed: on a busy machine the
        // best of them is the nearest to what the work itself costs.
        HWND list = app.Control(xj::信息列表框);
        for (int i = 0; i < 40; ++i) {
          const UINT key = i % 2 ? VK_UP : VK_DOWN;
          rowChanges.Add(Time([&] { SendMessageW(list, WM_KEYDOWN, key, 1); }));
          SendMessageW(list, WM_KEYUP, key, 0xC0000001);
        }
        for (int i = 0; i < 40; ++i) warmImports.Add(Time([&] { SendClick(app, xj::导入模板); }));
        // Each import selects the row stored last: where the keys left it.
        if (app.RosterRowCount() != students || app.SelectedRosterRow() != stored - 1) return 1;
      }
    }
    {
      Fresh f(workbook, stored);
      const App& app = *f.app;
      const auto start = Clock::now();
      app.Click(xj::导入模板);
      if (!WaitUntil([&] { return app.RosterRowCount() == students && app.SelectedRosterRow() == stored; }, 60s))
        return 1;
      asBench.Add(Ms(start, Clock::now()));
    }
  }
  std::printf("导入模板 of %d rows, each run in a fresh program:\n", students);
  Report("as import_bench times it (posted click, Settle, poll every 10 ms)", asBench);
  Report("the program's handler (click sent, back when it returns)", handler);
  Report("a row change on its own, just after (key sent to the list)", rowChange);
  Report("the handler again in the same program (40 sent)", warmImports);
  Report("a row change on its own, again (40 keys sent)", rowChanges);
  Report("harness: Settle on an idle program", settle);
  Report("harness: a sent message's round trip (WM_NULL)", roundTrip);

  // The check, on one program with the class in place and every photo there.
  RunDirectory dir;
  App app(dir);
  if (!app.Window()) return 1;
  for (const auto& s : Students(students)) dir.Write("images\\" + s[3] + ".jpg", std::string(20000, 'x'));
  if (!app.PutRoster(Students(students))) return 1;
  Figures checkAsBench, checkToBox, boxGone;
  const auto answer = [&](Figures& into, const std::function<bool()>& run) {
    app.Settle();
    const auto start = Clock::now();
    if (!run()) return false;
    into.Add(Ms(start, Clock::now()));
    const auto box = app.WaitMessageBox(0ms);
    if (!box || box->text != "一键检测完毕，可以制作压缩包。") return false;
    boxGone.Add(Time([&] {
      box->Press(IDOK);
      app.Settle();
    }));
    // The photo check that follows is timed by check_bench.
    app.FinishPhotoCheck();
    return true;
  };
  for (int run = 0; run < kRuns; ++run) {
    const bool ok = answer(checkAsBench,
                           [&] {
                             app.Click(xj::一键检测);
                             return app.WaitMessageBox(60s).has_value();
                           }) &&
                    answer(checkToBox, [&] {
                      PostMessageW(app.Control(xj::一键检测), BM_CLICK, 0, 0);
                      const auto deadline = Clock::now() + 60s;
                      while (!app.WaitMessageBox(0ms)) {
                        if (Clock::now() > deadline) return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      }
                      return true;
                    });
    if (!ok) return 1;
  }
  std::printf("一键检测 of %d students, all with photos:\n", students);
  Report("as check_bench times it (posted click, Settle, poll every 10 ms)", checkAsBench);
  Report("click posted until its message box shows (polled every 1 ms)", checkToBox);
  Report("harness: OK pressed and the program settled again", boxGone);
  return 0;
}
