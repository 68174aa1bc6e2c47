// The preview canvas 画板1 and the zoom slider 滑块条1 on screen. The
// pixels live in CropCanvas; painting copies them to the screen.
#pragma once
#include <windows.h>

#include <functional>
#include <span>
#include <string>

#include "photo/crop_canvas.h"
#include "shell/main_window_layout.h"

namespace xj {

inline constexpr wchar_t kCanvasClassName[] = L"XjCanvas";

class PreviewPane {
 public:
  // Registers the canvas window class (once per process).
  static void RegisterCanvasClass(HINSTANCE instance);

  // `space` is where the main window's layout leaves the preview; the
  // canvas keeps its place until a photo size is set.
  void Attach(HWND canvas, HWND zoomSlider, const Box& space);
  // The layout moved or scaled the space: the canvas follows.
  void SetSpace(const Box& space);

  // The photo's size in pixels. The window shows it pixel for pixel,
  // centred in its space, or smaller when it does not fit there; mouse
  // positions are taken back to photo pixels.
  void SetPhotoSize(int width, int height);
  int PhotoWidth() const { return photoWidth_; }
  int PhotoHeight() const { return photoHeight_; }

  // A student's photo unless said otherwise. A file that cannot be shown
  // clears the preview; the result says why.
  PictureResult ShowFile(const std::string& path, bool keepOffset, bool clearFirst,
                         PreviewContent kind = PreviewContent::kPhoto);
  PictureResult ShowBytes(std::span<const uint8_t> bytes, bool keepOffset, bool clearFirst,
                          PreviewContent kind = PreviewContent::kPhoto);
  void ClearPreview();
  // A student's photo: a new one, or the saved one shown for its student.
  bool ShowsPhoto() const {
    return crop_.Content() == PreviewContent::kPhoto || crop_.Content() == PreviewContent::kSaved;
  }
  // The student's saved photo, unchanged since it was shown.
  bool ShowsSavedPhoto() const { return crop_.Content() == PreviewContent::kSaved; }
  // Shows the picture at this zoom and offset (a framing), slider too.
  void Place(double zoom, int32_t offsetX, int32_t offsetY);
  std::string Snapshot() const { return crop_.Snapshot(); }
  void ReleasePicture() { crop_.ReleasePicture(); }
  const CropCanvas& State() const { return crop_; }

  // Turns the picture shown, fitted again. A turn chosen from the
  // preview's context menu also tells `turned` (OnTurned), so framing can
  // follow.
  void Turn(int quarters);
  void OnTurned(std::function<void(int quarters)> turned) { turned_ = std::move(turned); }
  // The same photo on another background, where the shown one stands;
  // returns the picture it replaced (nullopt: refused, nothing changed).
  std::optional<Picture> SwapPicture(Picture picture);
  // The colour of whatever the picture leaves uncovered.
  void SetBackground(Bgr background);

  // WM_HSCROLL of the zoom slider.
  void OnZoomScroll(int code);

 private:
  static LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCanvasMessage(UINT message, WPARAM wParam, LPARAM lParam);
  PictureResult Show(PictureResult result, bool keepOffset, bool clearFirst, PreviewContent kind);
  void Paint();
  void Repaint();
  void ShowContextMenu(int screenX, int screenY);
  void PlaceCanvas();

  // A mouse position in the window, in photo pixels.
  POINT ToPhoto(int x, int y) const;

  CropCanvas crop_{154, 189};
  int photoWidth_ = 154, photoHeight_ = 189;
  int displayWidth_ = 154, displayHeight_ = 189;
  Box space_;
  HWND canvas_ = nullptr;
  HWND zoomSlider_ = nullptr;
  std::function<void(int quarters)> turned_;
};

}  // namespace xj
