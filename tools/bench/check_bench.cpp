// The one-click check in the real program, for a class of STUDENTS (3,000
// unless given) whose photos all pass the size check, put in place through
// 导入模板, and before it the quiet check that import starts by itself:
// from the click to every photo judged, and the window's slowest answer.
// Every photo is the test portrait framed at 154 x 189 as the program
// saves it (padded by a comment into the size window), so the photo check
// judges real faces. Times of the one-click check, five runs: the click to
// the message box on the screen (the system's part, making and showing
// the box, is timed alone by roster_costs_bench), and the box's dismissal
// to the end of the photo check (the button back to its caption), with
// the longest the window took to answer meanwhile.
// Usage: check_bench [STUDENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "support/fixture.h"
#include "harness.h"
#include "photo/face_finder.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_framer.h"
#include "shell/control_ids.h"

namespace {

// The portrait framed and encoded as a saved photo, then a comment segment
// after the start marker brings it to `size` bytes.
std::optional<std::string> FramedPhoto(size_t size) {
  const std::string model = xj::ReadFileBytes(XJ_FACE_MODEL).value_or("");
  const std::string portrait = xj::test::FixtureBytes("faces", "hopper.jpg");
  const xj::FaceFinder finder({reinterpret_cast<const uint8_t*>(model.data()), model.size()});
  const xj::FramedPhoto framed =
      xj::FramePhoto({reinterpret_cast<const uint8_t*>(portrait.data()), portrait.size()}, finder, 154, 189);
  if (!framed.pixels) return std::nullopt;
  std::optional<std::string> jpeg = xj::EncodeJpeg(*framed.pixels, 90);
  if (!jpeg || jpeg->size() + 4 > size) return std::nullopt;
  const size_t padding = size - jpeg->size() - 4;
  if (padding + 2 > 0xFFFF) return std::nullopt;
  const std::string comment = std::string("\xFF\xFE") + static_cast<char>((padding + 2) >> 8) +
                              static_cast<char>((padding + 2) & 0xFF) + std::string(padding, ' ');
  return jpeg->insert(2, comment);
}

// How long the program's window takes to answer a message now, in ms.
double AnswerMs(const xj::e2e::App& app) {
  const auto asked = std::chrono::steady_clock::now();
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(app.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace xj::e2e;
  using Clock = std::chrono::steady_clock;
  const int students = argc > 1 ? std::stoi(argv[1]) : 3000;
  const std::optional<std::string> photo = FramedPhoto(20000);
  if (!photo) return 1;
  RunDirectory dir;
  App app(dir);
  if (!app.Window()) return 1;
  std::vector<std::array<std::string, 4>> roster;
  for (int i = 0; i < students; ++i) {
    const std::string id = "4401012010" + std::to_string(10000000 + i);
    roster.push_back({std::to_string(i + 1), "学生", "男", id});
    dir.Write("images\\" + id + ".jpg", *photo);
  }
  // The class is judged after 导入模板 without a click: the import's own
  // check, quiet, while the window must stay answering.
  auto imported = Clock::now();
  if (!app.PutRoster(roster)) return 1;
  const double rowsShown = std::chrono::duration<double, std::milli>(Clock::now() - imported).count();
  double quietSlowest = 0;
  while (app.RosterCell(students - 1, 5).empty()) {
    if (Clock::now() - imported > 300s || !app.IsRunning()) return 1;
    quietSlowest = std::max(quietSlowest, AnswerMs(app));
    std::this_thread::sleep_for(5ms);
  }
  const double judged = std::chrono::duration<double, std::milli>(Clock::now() - imported).count();
  int unjudged = 0;
  for (int row = 0; row < std::min(students, 200); ++row) unjudged += app.RosterCell(row, 5).empty();
  std::printf("导入模板 of %d students: rows shown %.0f ms, every photo judged %.0f ms (%d of the first 200 not yet); "
              "the window answered within %.0f ms at worst\n",
              students, rowsShown, judged, unjudged, quietSlowest);
  std::vector<double> message, photos, answer;
  for (int run = 0; run < 5; ++run) {
    app.Settle();
    // The click posted and the program's windows looked at every
    // millisecond, not through the harness's Click and its barrier, both
    // polled every 10 ms.
    auto start = Clock::now();
    PostMessageW(app.Control(xj::一键检测), BM_CLICK, 0, 0);
    std::optional<MessageBoxSeen> box;
    while (!(box = app.WaitMessageBox(0ms))) {
      if (Clock::now() - start > 60s || !app.IsRunning()) return 1;
      std::this_thread::sleep_for(1ms);
    }
    message.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (box->text != "一键检测完毕，可以制作压缩包。") return 1;
    box->Press(IDOK);
    start = Clock::now();
    // While the photos are judged, how long the window takes to answer.
    double slowest = 0;
    while (app.Text(xj::一键检测) != "一键检测" || Clock::now() - start < 100ms) {
      if (Clock::now() - start > 300s || !app.IsRunning()) return 1;
      slowest = std::max(slowest, AnswerMs(app));
      std::this_thread::sleep_for(5ms);
      if (auto extra = app.WaitMessageBox(0ms)) {
        std::fprintf(stderr, "%s\n", extra->text.c_str());
        extra->Press(IDOK);
        break;
      }
    }
    photos.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    answer.push_back(slowest);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("one-click check of %d students: message %.0f ms, photo check %.0f ms (median of 5); the window "
              "answered within %.0f ms at worst; photo check %s\n",
              students, median(message), median(photos), *std::max_element(answer.begin(), answer.end()),
              app.RosterCell(0, 5).c_str());
  return 0;
}
