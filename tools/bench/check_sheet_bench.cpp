// The check sheet of a large class: how long reading the photos and
// writing the sheet take, and how large the file is. The sheet is kept
// (its path is printed) so a browser can be timed on it.
//   check_sheet_bench [STUDENTS] [FOLDER]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/file_io.h"
#include "followup/check_sheet.h"
#include "photo/jpeg_writer.h"
#include "roster/roster.h"
#include "support/noisy_photo.h"

using namespace xj;
using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

int main(int argc, char** argv) {
  const int students = argc > 1 ? std::atoi(argv[1]) : 3000;
  const std::string folder = argc > 2 ? argv[2] : "check_sheet_bench";
  EnsureDirectory(JoinPath(folder, "images"));
  // A photo at the standard size as the program saves it (quality 90).
  const std::string photo = EncodeJpeg(test::NoisyPhoto(), 90).value();
  std::vector<TemplateRow> rows;
  for (int i = 0; i < students; ++i) {
    const std::string id = "1101012009" + std::to_string(10000000 + i);
    rows.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), i % 2 ? "女" : "男", id});
    const std::string path = JoinPath(JoinPath(folder, "images"), id + ".jpg");
    if (i % 50 != 7 && !FileExists(path)) WriteNewFile(path, photo);  // one in fifty has none
  }
  Roster roster;
  roster.Replace(std::move(rows));
  for (int i = 0; i < students; ++i) roster.SetStatus(i, i % 50 == 7 ? PhotoStatus::kMissing : PhotoStatus::kQualified);

  const auto start = Clock::now();
  const auto cards = SheetStudentsOf(roster, folder, false);
  const std::string html = CheckSheetHtml({"基准测试班", "2026年1月1日"}, cards);
  const double built = Seconds(start);
  const std::string sheet = JoinPath(folder, "基准测试班照片核对表.html");
  const bool written = ReplaceFileContents(sheet, html);
  const double total = Seconds(start);
  std::printf("students %d, photo %zu bytes, sheet %.1f MB\n", students, photo.size(), html.size() / 1048576.0);
  std::printf("photos read and sheet built %.2f s, written (temporary file, flushed, moved) %.2f s, total %.2f s%s\n",
              built, total - built, total, written ? "" : "  WRITE FAILED");
  std::printf("%s\n", sheet.c_str());
  return written ? 0 : 1;
}
