#include "shell/auto_framing_win32.h"

#include "base/resource_ids.h"
#include "base/resource_win32.h"
#include "base/ui_win32.h"
#include "base/worker_pool.h"
#include "photo/face_framing.h"
#include "photo/photo_fixes.h"
#include "shell/control_ids.h"

namespace xj {

std::span<const uint8_t> AutoFraming::Model() { return ResourceBytes(IDR_FACE_MODEL); }

bool AutoFraming::Enabled() const { return IsChecked(GetDlgItem(window_, 自动取景选择框)); }

bool AutoFraming::Mending() const { return IsChecked(GetDlgItem(window_, 修正选择框)); }

std::string AutoFraming::Mend(PreviewPane& preview) {
  const FaceChoice choice = ChooseFace(lastFaces_);
  const Picture* picture = preview.State().CurrentPicture();
  if (choice.outcome != FramingOutcome::kFramed || !picture) return {};
  const PhotoFixes fixes = PlanFixes(*picture, choice.face);
  if (!fixes.Any()) return {};
  preview.SwapPicture(ApplyFixes(*picture, fixes, lastFaces_));
  return fixes.Text();
}

void AutoFraming::Toggled(bool backdropChosen) {
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  SetText(verdict, "");
  ShowWindow(verdict, Enabled() || backdropChosen ? SW_SHOWNA : SW_HIDE);
  // 修正 mends by the face framing finds: without framing it has none.
  EnableWindow(GetDlgItem(window_, 修正选择框), Enabled());
}

const FaceFinder* ThreadFaceFinder() {
  return ThreadOwn<FaceFinder>([] { return std::make_unique<FaceFinder>(AutoFraming::Model()); });
}

void AutoFraming::ClearVerdict() {
  SetText(GetDlgItem(window_, 取景结果标签), "");
  mended_.clear();
}

void AutoFraming::AddToVerdict(const std::string& text) {
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  const std::string said = GetText(verdict);
  SetText(verdict, said.empty() ? text : said + "，" + text);
}

void AutoFraming::TakeFromVerdict(const std::string& text) {
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  std::string said = GetText(verdict);
  for (const std::string& added : {"，" + text, text}) {
    if (const size_t at = said.rfind(added); at != std::string::npos) {
      SetText(verdict, said.erase(at, added.size()));
      return;
    }
  }
}

void AutoFraming::Forget() {
  lastFaces_.clear();
  mended_.clear();
}

Framing AutoFraming::Apply(PreviewPane& preview, bool mayTurn) {
  Forget();
  if (!Enabled()) return {};
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  const Picture* picture = preview.State().CurrentPicture();
  const FaceFinder* finder = ThreadFaceFinder();
  if (!picture || !finder) {
    SetText(verdict, picture ? "无法加载人脸模型" : "");
    return {};
  }
  FaceFinder::Upright found;
  if (mayTurn) {
    found = finder->FindUpright(*picture);
  } else {
    found.faces = finder->Find(*picture);
  }
  // The faces were found in the turned picture: the preview turns to it.
  if (found.quarters != 0) preview.Turn(found.quarters);
  picture = preview.State().CurrentPicture();
  const PixelCanvas& canvas = preview.State().Pixels();
  lastFaces_ = found.faces;
  mended_ = Mending() ? Mend(preview) : std::string();
  const Framing framing = FrameFaces(found.faces, picture->width, picture->height, canvas.Width(), canvas.Height());
  if (FoundFace(framing)) preview.Place(framing.zoom, framing.offsetX, framing.offsetY);
  SetText(verdict, mended_.empty() ? FramingVerdict(framing, found.quarters)
                                   : FramingVerdict(framing, found.quarters) + "，" + mended_);
  return framing;
}

}  // namespace xj
