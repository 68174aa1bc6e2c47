#include "shell/auto_framing_win32.h"

#include "base/resource_ids.h"
#include "base/resource_win32.h"
#include "base/ui_win32.h"
#include "photo/face_framing.h"
#include "shell/control_ids.h"

namespace xj {

std::span<const uint8_t> AutoFraming::Model() { return ResourceBytes(IDR_FACE_MODEL); }

bool AutoFraming::Enabled() const { return IsChecked(GetDlgItem(window_, 自动取景选择框)); }

void AutoFraming::Toggled() {
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  SetText(verdict, "");
  ShowWindow(verdict, Enabled() ? SW_SHOWNA : SW_HIDE);
}

const FaceFinder* AutoFraming::Finder() {
  if (!finder_ && !finderFailed_) {
    try {
      finder_ = std::make_unique<FaceFinder>(Model());
    } catch (const std::exception&) {
      finderFailed_ = true;
    }
  }
  return finder_.get();
}

void AutoFraming::Apply(PreviewPane& preview) {
  if (!Enabled()) return;
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  const Picture* picture = preview.State().CurrentPicture();
  const FaceFinder* finder = Finder();
  if (!picture || !finder) {
    SetText(verdict, picture ? "无法加载人脸模型" : "");
    return;
  }
  const PixelCanvas& canvas = preview.State().Pixels();
  const Framing framing =
      FrameFaces(finder->Find(*picture), picture->width, picture->height, canvas.Width(), canvas.Height());
  if (framing.outcome == FramingOutcome::kFramed || framing.outcome == FramingOutcome::kAdjusted)
    preview.Place(framing.zoom, framing.offsetX, framing.offsetY);
  SetText(verdict, FramingVerdict(framing));
}

}  // namespace xj
