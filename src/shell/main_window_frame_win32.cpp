#include "shell/main_window_frame_win32.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/ui_win32.h"
#include "settings/settings_keys.h"

namespace xj {
namespace {

SIZE DesignWindowSizeAt(int dpi) {
  return WindowSizeForClient(Scaled(kDesignClientWidth, dpi), Scaled(kDesignClientHeight, dpi), MainWindowFrame::kStyle,
                             0, dpi);
}

// "left,top,right,bottom" of the window as it stands when not maximised.
std::string PlaceText(const RECT& r) {
  return IntToText(r.left) + "," + IntToText(r.top) + "," + IntToText(r.right) + "," + IntToText(r.bottom);
}

std::optional<RECT> PlaceFromText(std::string_view text) {
  std::vector<int> values;
  while (!text.empty() && values.size() < 4) {
    const size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    if (part.empty() || part.find_first_not_of("-0123456789") != std::string_view::npos) return std::nullopt;
    values.push_back(TextToInt(part));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  if (values.size() != 4 || !text.empty()) return std::nullopt;
  return RECT{values[0], values[1], values[2], values[3]};
}

}  // namespace

SIZE MainWindowFrame::DesignWindowSize() { return DesignWindowSizeAt(SystemDpi()); }

void MainWindowFrame::Attach(HWND window, std::function<void(const MainWindowPlaces&)> laidOut) {
  window_ = window;
  dpi_ = DpiOf(window);
  laidOut_ = std::move(laidOut);
}

HFONT MainWindowFrame::Font() const { return InterfaceFont(dpi_); }

MainWindowPlaces MainWindowFrame::Places() {
  RECT client{};
  GetClientRect(window_, &client);
  laidOutSize_ = {client.right, client.bottom};
  laidOutDpi_ = dpi_;
  return LayOutMainWindow(dpi_, client.right, client.bottom);
}

void MainWindowFrame::Resized() {
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right == 0 || client.bottom == 0) return;  // minimised
  if (client.right == laidOutSize_.cx && client.bottom == laidOutSize_.cy && dpi_ == laidOutDpi_) return;
  LayOut();
}

void MainWindowFrame::LayOut() {
  const MainWindowPlaces places = Places();
  HDWP moves = BeginDeferWindowPos(static_cast<int>(places.controls.size()));
  for (const PlacedControl& c : places.controls) {
    HWND control = GetDlgItem(window_, c.id);
    // The preview is placed in its space by its own pane.
    if (!control || c.id == 画板1 || !moves) continue;
    moves = DeferWindowPos(moves, control, nullptr, c.box.x, c.box.y, c.box.width, c.box.height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (moves) EndDeferWindowPos(moves);
  if (laidOut_) laidOut_(places);
  // The group box leaves its inside to the window's background: repaint
  // it all, or the old places stay on screen.
  InvalidateRect(window_, nullptr, TRUE);
}

void MainWindowFrame::LimitSize(MINMAXINFO& limits) const {
  const SIZE least = DesignWindowSizeAt(dpi_);
  limits.ptMinTrackSize = {least.cx, least.cy};
}

void MainWindowFrame::DpiChanged(WPARAM wParam, LPARAM lParam) {
  dpi_ = HIWORD(wParam);
  // The new font and the suggested rectangle as every window takes them;
  // the places come from the layout, not from scaling the old ones.
  FollowDpiChange(window_, wParam, lParam);
  Resized();  // when the suggested size is the old one, no WM_SIZE came
}

bool MainWindowFrame::Restore(const SettingsFile& settings) {
  std::optional<RECT> place = PlaceFromText(settings.ReadValue(keys::k位置设置, keys::k窗口位置));
  if (!place) return false;
  // A monitor unplugged since, or a place changed by hand: the window
  // would open out of sight.
  HMONITOR monitor = MonitorFromRect(&*place, MONITOR_DEFAULTTONULL);
  MONITORINFO info{sizeof info};
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
  const SIZE least = DesignWindowSizeAt(dpi_);
  place->right = std::max(place->right, place->left + least.cx);
  place->bottom = std::max(place->bottom, place->top + least.cy);
  // Its caption stays where the mouse can take it.
  if (place->top < info.rcWork.top || place->top >= info.rcWork.bottom - GetSystemMetrics(SM_CYCAPTION)) return false;
  WINDOWPLACEMENT placement{sizeof placement};
  GetWindowPlacement(window_, &placement);
  placement.rcNormalPosition = *place;
  placement.showCmd = SW_HIDE;
  SetWindowPlacement(window_, &placement);
  return settings.ReadValue(keys::k位置设置, keys::k窗口最大化) == "1";
}

void MainWindowFrame::Remember(const SettingsFile& settings) const {
  WINDOWPLACEMENT placement{sizeof placement};
  if (!GetWindowPlacement(window_, &placement) || IsIconic(window_)) return;
  settings.WriteValues({{keys::k位置设置, keys::k窗口位置, PlaceText(placement.rcNormalPosition)},
                        {keys::k位置设置, keys::k窗口最大化, IsZoomed(window_) ? "1" : "0"}});
}

}  // namespace xj
