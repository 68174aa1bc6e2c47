// The preview canvas 画板1 and the zoom slider 滑块条1 on screen. The
// pixels live in CropCanvas; painting copies them to the screen.
#pragma once
#include <windows.h>

#include <span>
#include <string>

#include "photo/crop_canvas.h"

namespace xj {

inline constexpr wchar_t kCanvasClassName[] = L"XjCanvas";

class PreviewPane {
 public:
  // Registers the canvas window class (once per process).
  static void RegisterCanvasClass(HINSTANCE instance);

  void Attach(HWND canvas, HWND zoomSlider);

  void ShowFile(const std::string& path, bool keepOffset, bool clearFirst);
  void ShowBytes(std::span<const uint8_t> bytes, bool keepOffset, bool clearFirst);
  void ClearPreview();
  // Shows the picture at this zoom and offset (a framing), slider too.
  void Place(double zoom, int32_t offsetX, int32_t offsetY);
  std::string Snapshot() const { return crop_.Snapshot(); }
  void ReleasePicture() { crop_.ReleasePicture(); }
  const CropCanvas& State() const { return crop_; }

  // WM_HSCROLL of the zoom slider.
  void OnZoomScroll(int code);

 private:
  static LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCanvasMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Show(std::optional<Picture> picture, bool keepOffset, bool clearFirst);
  void Paint();
  void Repaint();

  CropCanvas crop_{154, 189};
  HWND canvas_ = nullptr;
  HWND zoomSlider_ = nullptr;
};

}  // namespace xj
