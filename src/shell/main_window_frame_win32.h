// The main window's frame: its size at the screen's DPI, the controls'
// places for the size the teacher gives it, the interface font for its
// DPI, and the place it was left in, kept in the settings file.
#pragma once
#include <windows.h>

#include <functional>

#include "settings/settings_file.h"
#include "shell/main_window_layout.h"

namespace xj {

class MainWindowFrame {
 public:
  // Resizable and maximisable; never smaller than the design.
  static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  // The window's outer size at the design size, on the primary monitor.
  static SIZE DesignWindowSize();

  // `laidOut` hears of every layout after the first (the preview's space,
  // the list's columns follow it).
  void Attach(HWND window, std::function<void(const MainWindowPlaces&)> laidOut);
  int Dpi() const { return dpi_; }
  // The interface font at the window's DPI.
  HFONT Font() const;
  // The controls' places for the client area now, taken as laid out.
  MainWindowPlaces Places();

  // WM_SIZE: the controls follow a new size.
  void Resized();
  // WM_GETMINMAXINFO.
  void LimitSize(MINMAXINFO& limits) const;
  // WM_DPICHANGED: new font, new places, the rectangle Windows suggests.
  void DpiChanged(WPARAM wParam, LPARAM lParam);

  // The place and size stored by Remember, when a monitor still shows
  // them; true when the window was left maximised.
  bool Restore(const SettingsFile& settings);
  void Remember(const SettingsFile& settings) const;

 private:
  void LayOut();

  HWND window_ = nullptr;
  int dpi_ = kDesignDpi;
  SIZE laidOutSize_{};
  int laidOutDpi_ = 0;
  std::function<void(const MainWindowPlaces&)> laidOut_;
};

}  // namespace xj
