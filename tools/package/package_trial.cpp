// Tries the packaged program the way a school receives it: the .exe alone
// in a fresh folder with a Chinese name, beside a filled copy of the
// shipped template; imports, saves a photo by the file dialog and the rest
// by drops in fast mode, checks and packs, then reads the archive back.
// Prints each step; exit code 0 only when all of them held.
// Usage: package_trial PACKAGED.exe FILLED_TEMPLATE.xls PHOTO.jpg STUDENTS
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "support/archive_reader.h"

namespace {

using namespace xj;
using namespace xj::e2e;

bool Step(bool held, const char* what) {
  std::printf("package_trial: %s: %s\n", what, held ? "ok" : "FAILED");
  return held;
}

// A photo the picture does not fully cover is filed only after a yes.
void AnswerGap(const App& app) {
  if (const auto box = app.WaitMessageBox(1s); box && box->text.starts_with("照片没有铺满"))
    box->Press(IDYES);
}

bool Try(const std::string& program, const std::string& workbook, const std::string& photo, int students) {
  RunDirectory dir;  // holds a copy of the build's program: replaced by the packaged one
  if (!Step(CopyFileW(Widen(program).c_str(), Widen(dir.ProgramPath()).c_str(), FALSE) != 0,
            "the packaged program copied alone into a fresh folder"))
    return false;
  dir.Write("数据模板.xls", workbook);
  dir.Write("照片.jpg", photo);
  std::printf("package_trial: folder %s\n", dir.Path().c_str());
  App app(dir);
  if (!Step(app.Window() != nullptr, "starts")) return false;
  if (!Step(!app.WaitMessageBox(500ms), "no message at start")) return false;

  app.Click(导入模板);
  const bool imported = WaitUntil([&] { return app.RosterRowCount() == students; });
  if (!Step(imported && !app.WaitMessageBox(500ms), "the filled template imports without warnings")) return false;
  const std::string id = app.RosterCell(0, 3);
  if (!Step(id.size() == 18, "an 18-digit ID keeps its digits")) return false;

  app.SetText(图片最小编辑框, "1");
  app.ClickRosterRow(0);
  app.Click(选择照片);
  if (!Step(app.AnswerFileDialog(dir / "照片.jpg"), "the file dialog opens the photo")) return false;
  app.Click(保存照片);
  AnswerGap(app);
  if (!Step(WaitUntil([&] { return app.RosterStatus(0) == "合格"; }) && dir.Exists("images\\" + id + ".jpg"),
            "the photo saves and passes"))
    return false;
  app.Click(高速选择框);
  for (int row = 1; row < students; ++row) {
    app.ClickRosterRow(row);
    WaitUntil([&] { return app.SelectedRosterRow() == row; });
    app.DropFiles({dir / "照片.jpg"});
    AnswerGap(app);
    if (!WaitUntil([&] { return app.RosterStatus(row) == "合格"; })) return Step(false, "a dropped photo saves");
  }

  app.Click(一键检测);
  const auto verdict = app.WaitMessageBox();
  const bool checked = verdict && verdict->text == "一键检测完毕，可以制作压缩包。";
  if (verdict) verdict->Press(IDOK);
  if (!Step(checked, "the one-click check passes")) return false;
  // The photo check that follows; the sample photo may well not pass it.
  app.FinishPhotoCheck();

  app.SetText(班级名称, "试用班");
  app.Click(制压缩包);
  for (int press : {IDOK, IDCANCEL})  // the class name confirmed, the folder window declined
    if (const auto box = app.WaitMessageBox()) box->Press(press);
  const auto entries = test::ReadArchive(dir / "试用班.zip");
  bool same = entries.size() == static_cast<size_t>(students);
  for (const auto& [name, bytes, stored] : entries) same = same && dir.Read("images\\" + name) == bytes;
  return Step(same, "the archive holds every photo, byte for byte");
}

}  // namespace

int main() {
  // The package's folder has a Chinese name: the arguments are read as UTF-16.
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 5) {
    std::fprintf(stderr, "usage: package_trial PACKAGED.exe FILLED_TEMPLATE.xls PHOTO.jpg STUDENTS\n");
    return 2;
  }
  const auto workbook = ReadFileBytes(Narrow(argv[2]));
  const auto photo = ReadFileBytes(Narrow(argv[3]));
  if (!workbook || !photo) return Step(false, "reading the template and the photo"), 1;
  return Try(Narrow(argv[1]), *workbook, *photo, std::stoi(Narrow(argv[4]))) ? 0 : 1;
}
