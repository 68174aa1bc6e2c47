// Takes the guide's screenshots of the real program, going through a
// teacher's day: the class imported, a photo framed and saved, the
// one-click check's answer, the camera window. Writes BMP files named after
// what they show into OUT_DIR; scripts/guide_shots.sh turns them into the
// PNG files the guide uses.
// Usage: guide_shots OUT_DIR TEMPLATE.xls PHOTO.jpg
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "shell/windows/camera_window_win32.h"

namespace {

using namespace xj;
using namespace xj::e2e;

bool Fail(const char* step) {
  std::fprintf(stderr, "guide_shots: %s\n", step);
  return false;
}

bool TakeShots(const std::string& out, const std::string& workbook, const std::string& photo) {
  RunDirectory dir;
  dir.Write("数据模板.xls", workbook);
  dir.Write("照片.jpg", photo);
  App app(dir);
  if (!app.Window()) return Fail("the program did not start");
  const auto shot = [&](const char* name, HWND window = nullptr) {
    return app.Screenshot(JoinPath(out, std::string(name) + ".bmp"), window);
  };
  if (!shot("启动")) return Fail("screenshot at start");
  // The drawn portrait is smoother than a real photo and makes a smaller file.
  app.SetText(图片最小编辑框, "5");

  app.Click(导入模板);
  if (!WaitUntil([&] { return app.RosterRowCount() > 3; })) return Fail("the import");
  if (const auto box = app.WaitMessageBox(500ms)) box->Press(IDOK);
  app.ClickRosterRow(2);
  if (!WaitUntil([&] { return app.SelectedRosterRow() == 2; })) return Fail("selecting a student");
  if (!shot("导入名单")) return Fail("screenshot after the import");

  const auto before = app.CapturePixels(画板1);
  app.Click(选择照片);
  if (!app.AnswerFileDialog(dir / "照片.jpg")) return Fail("the file dialog");
  if (!WaitUntil([&] { return app.CapturePixels(画板1) != before; })) return Fail("the photo did not show");
  app.DragSlider(滑块条1, app.SliderPosition(滑块条1) + 12);
  app.Drag(画板1, {77, 94}, {70, 84});
  app.Settle();
  if (!shot("调整照片")) return Fail("screenshot of the framed photo");

  app.Click(保存照片);
  if (!WaitUntil([&] { return app.RosterStatus(2) == "合格"; })) return Fail("the save");
  if (!shot("保存照片")) return Fail("screenshot after the save");

  app.Click(一键检测);
  const auto verdict = app.WaitMessageBox();
  if (!verdict) return Fail("the one-click check's message");
  if (!shot("一键检测提示", verdict->hwnd)) return Fail("screenshot of the check's message");
  verdict->Press(IDOK);
  app.FinishPhotoCheck();
  app.Settle();
  if (!shot("一键检测结果")) return Fail("screenshot after the check");

  app.Click(摄像头拍照单选框);
  HWND camera = nullptr;
  if (!WaitUntil([&] {
        const auto found = app.Windows(kCameraCaption);
        camera = found.empty() ? nullptr : found.front();
        return camera != nullptr;
      }))
    return Fail("the camera window");
  app.Settle();
  if (!shot("摄像头", camera)) return Fail("screenshot of the camera window");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: guide_shots OUT_DIR TEMPLATE.xls PHOTO.jpg\n");
    return 2;
  }
  const auto workbook = ReadFileBytes(argv[2]);
  const auto photo = ReadFileBytes(argv[3]);
  if (!workbook || !photo) return Fail("cannot read the template or the photo"), 1;
  return TakeShots(argv[1], *workbook, *photo) ? 0 : 1;
}
