// The real program's peak memory (its peak working set, as Task Manager
// shows it) for each file made to hurt, for the largest photos phones
// make, and for a batch of large photos: each in a program of its own,
// started fresh, with 底色 淡蓝 chosen so the person is cut out too. The
// budget is 700 MB for the 32-bit program; figures, not a test.
// Usage: memory_bench [BATCH-FILES]  (8 unless given)
#include <windows.h>
// After windows.h.
#include <psapi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "support/hostile_files.h"
#include "support/phone_photo.h"

namespace {

using namespace xj;
using namespace xj::e2e;
using namespace std::chrono_literals;

constexpr char kId[] = "440101200901011000";

double PeakMb(const App& app) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, app.ProcessId());
  PROCESS_MEMORY_COUNTERS counters{sizeof counters};
  GetProcessMemoryInfo(process, &counters, sizeof counters);
  CloseHandle(process);
  return counters.PeakWorkingSetSize / 1048576.0;
}

void AnswerAll(const App& app) {
  while (const auto box = app.WaitMessageBox(1s)) box->Press(box->buttons.size() == 2 ? IDYES : IDOK);
}

// A fresh program with one student and 淡蓝.
bool Prepare(App& app) {
  if (!app.Window() || !app.PutRoster({{"1", "张三", "男", kId}})) return false;
  app.SetText(图片最小编辑框, "1");
  app.SetText(图片最大编辑框, "500");
  app.Key(底色下拉框, VK_HOME);
  app.Key(底色下拉框, VK_DOWN);
  return true;
}

// Drops the file on the student, saves, and gives the program's peak.
void OneFile(const std::string& name, const std::string& bytes) {
  RunDirectory dir;
  dir.Write(name, bytes);
  App app(dir);
  if (!Prepare(app)) return;
  const double before = PeakMb(app);
  app.ClickRosterRow(0);
  app.DropFiles({dir / name});
  app.Settle();
  AnswerAll(app);
  app.Click(保存照片);
  AnswerAll(app);
  app.Settle();
  std::printf("%-24s %11zu bytes  started %6.1f MB  peak %6.1f MB  %s\n", name.c_str(), bytes.size(), before,
              PeakMb(app), app.IsRunning() ? "" : "ENDED");
}

void Batch(int files) {
  RunDirectory dir;
  EnsureDirectory(dir / "batch");
  std::vector<std::array<std::string, 4>> students;
  for (int i = 0; i < files; ++i) {
    const std::string id = "44010120090101" + std::to_string(1000 + i);
    students.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), "男", id});
    dir.Write("batch\\" + id + ".jpg", test::PhoneJpeg({8000, 6000, 1, false}));
  }
  App app(dir);
  if (!app.Window() || !app.PutRoster(students)) return;
  app.Key(底色下拉框, VK_HOME);
  app.Key(底色下拉框, VK_DOWN);
  const double before = PeakMb(app);
  app.DropFiles({dir / "batch"});
  HWND batch = nullptr;
  WaitUntil([&] { return (batch = app.FindWindowOfClass(批量窗口::kClassName)) != nullptr; });
  if (!batch) return;
  app.Click(batch, 批量窗口::开始按钮);
  WaitUntil([&] { return WindowTextOf(GetDlgItem(batch, 批量窗口::结果标签)).starts_with("完成"); }, 600s);
  std::printf("batch of %d 48 MP photos        started %6.1f MB  peak %6.1f MB  %s\n", files, before, PeakMb(app),
              WindowTextOf(GetDlgItem(batch, 批量窗口::结果标签)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (const test::HostileFile& file : test::HostileFiles()) OneFile(file.name, file.bytes);
  OneFile("200mp.jpg", test::PhoneJpeg({12240, 16320, 6, false}));
  OneFile("100mp.png", test::LargePng(10000, 10000));
  Batch(argc > 1 ? std::atoi(argv[1]) : 8);
  return 0;
}
