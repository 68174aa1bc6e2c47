/*
 * Connects the 自动取景 and 修正 boxes to the preview. Apply clears earlier results and finds faces with
 * this thread's FaceFinder, turning the preview when needed. It then mends by Mend if 修正 is
 * checked, frames the picture and writes the verdict line. Arriving and TakeSpare let a mend reuse
 * memory: either a block made ahead while faces are found, or the picture the last mend replaced.
 * The verdict helpers join texts with "，".
 */
#include "shell/auto_framing_win32.h"

#include <utility>

#include "base/resource_ids.h"
#include "base/resource_win32.h"
#include "base/ui_win32.h"
#include "base/worker_pool.h"
#include "photo/backdrop.h"
#include "photo/face_framing.h"
#include "photo/photo_fixes.h"
#include "shell/control_ids.h"

namespace xj {

std::span<const uint8_t> AutoFraming::Model() { return ResourceBytes(IDR_FACE_MODEL); }

bool AutoFraming::Enabled() const { return IsChecked(GetDlgItem(window_, 自动取景选择框)); }

bool AutoFraming::Mending() const { return IsChecked(GetDlgItem(window_, 修正选择框)); }

namespace {
// A picture's pixels are kept for the next mend only up to 16 megapixels:
// beside the largest pictures a second copy would break the 32-bit
// program's memory budget.
constexpr size_t kLargestSpare = size_t{64} << 20;
}  // namespace

void AutoFraming::Arriving(const PreviewPane& preview) {
  const Picture* shown = preview.State().CurrentPicture();
  // Memory is made ahead only when a mend can follow and nothing is pending. The picture must also
  // be within kLargestSpare, and spare_ must be too small to hold it.
  if (!Enabled() || !Mending() || !shown || ahead_.valid() || shown->pixels.size() > kLargestSpare ||
      spare_.pixels.capacity() >= shown->pixels.size())
    return;
  ahead_ = PictureMemoryAhead(shown->pixels.size());
}

Picture AutoFraming::TakeSpare() {
  // get() waits for the block made ahead, which wins over spare_. spare_ is moved out, so it is
  // empty afterwards.
  if (ahead_.valid()) spare_ = ahead_.get();
  return std::move(spare_);
}

std::string AutoFraming::Mend(PreviewPane& preview) {
  const FaceChoice choice = ChooseFace(lastFaces_);
  const Picture* picture = preview.State().CurrentPicture();
  if (choice.outcome != FramingOutcome::kFramed || !picture) return {};
  const PhotoFixes fixes = PlanFixes(*picture, choice.face);
  if (!fixes.Any()) return {};
  // SwapPicture hands back the picture shown before. It is kept as the next spare when small
  // enough.
  std::optional<Picture> asItCame = preview.SwapPicture(ApplyFixes(*picture, fixes, lastFaces_, TakeSpare()));
  if (asItCame && asItCame->pixels.size() <= kLargestSpare) spare_ = std::move(*asItCame);
  return fixes.Text();
}

void AutoFraming::Toggled(bool backdropChosen) {
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  SetText(verdict, "");
  // SW_SHOWNA shows the label without activating it.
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
  // ", text" is tried first so the separator goes with the text. Only the last occurrence is
  // removed: "A，B" without "B" becomes "A".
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
  // Forgetting first means an unchecked box or a missing model leaves no faces from an earlier
  // picture.
  Forget();
  if (!Enabled()) return {};
  HWND verdict = GetDlgItem(window_, 取景结果标签);
  const Picture* picture = preview.State().CurrentPicture();
  const FaceFinder* finder = ThreadFaceFinder();
  if (!picture || !finder) {
    // The message appears only when there is a picture but no finder. Without a picture the line
    // is emptied.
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
  // The pointer is read again after Turn, which shows a turned picture.
  picture = preview.State().CurrentPicture();
  const PixelCanvas& canvas = preview.State().Pixels();
  lastFaces_ = found.faces;
  mended_ = Mending() ? Mend(preview) : std::string();
  // The framing fits the faces of the possibly turned picture into the canvas's size.
  const Framing framing = FrameFaces(found.faces, picture->width, picture->height, canvas.Width(), canvas.Height());
  if (FoundFace(framing)) preview.Place(framing.zoom, framing.offsetX, framing.offsetY);
  SetText(verdict, mended_.empty() ? FramingVerdict(framing, found.quarters)
                                   : FramingVerdict(framing, found.quarters) + "，" + mended_);
  return framing;
}

}  // namespace xj
