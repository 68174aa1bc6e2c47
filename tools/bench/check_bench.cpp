// The one-click check over a class of 3,000 students in the real
// program: time from the click to its message.
#include <chrono>
#include <cstdio>

#include "app/control_ids.h"
#include "harness.h"

int main() {
  using namespace xj::e2e;
  RunDirectory dir;
  App app(dir);
  if (!app.Window()) return 1;
  constexpr int kStudents = 3000;
  for (int i = 0; i < kStudents; ++i) {
    const std::string id = "4401012010" + std::to_string(10000000 + i);
    app.AddRosterRow({std::to_string(i + 1), "学生", "男", id});
    dir.Write("images\\" + id + ".jpg", std::string(20000 + i, 'x'));
  }
  const auto start = std::chrono::steady_clock::now();
  app.Click(xj::一键检测);
  const auto box = app.WaitMessageBox(60s);
  const auto end = std::chrono::steady_clock::now();
  if (!box) return 1;
  std::printf("one-click check of %d students: %.0f ms (%s)\n", kStudents,
              std::chrono::duration<double, std::milli>(end - start).count(), box->text.c_str());
  box->Press(IDOK);
  return 0;
}
