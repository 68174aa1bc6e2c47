// The start-up bulletin applied to the main window, and the two windows it
// may open: the pop-up page that slides up in the screen's bottom-right
// corner and the update window.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/handle_win32.h"
#include "bulletin/bulletin.h"

namespace xj {

// The bulletin's address: the XJZP_BULLETIN_URL environment variable when
// set, else the one the program was built with.
std::string BulletinEndpoint();
// The feedback page the program was built with.
std::string FeedbackPage();

class PopupWindow {
 public:
  PopupWindow() = default;
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  // Loads the window, pointed at `address`, out of sight; `onClose` runs
  // when its minute is up or its cross is pressed.
  bool Create(HWND owner, std::string_view address, std::function<void()> onClose);
  HWND Window() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateHtmlView(std::string_view address);

  HWND hwnd_ = nullptr;
  std::function<void()> onClose_;
};

class UpdateWindow {
 public:
  // Shows the new version, its notes and its download link. Closing the
  // window asks `owner` to end the program (kEndProgramMessage).
  bool Create(HWND owner, const Bulletin& bulletin);

  static constexpr UINT kEndProgramMessage = WM_APP + 2;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

class BulletinUi {
 public:
  // `slideTimer` is the main window's timer that moves the pop-up.
  BulletinUi(HWND mainWindow, HWND announcement, HWND adLink, UINT_PTR slideTimer)
      : main_(mainWindow), announcement_(announcement), adLink_(adLink), slideTimer_(slideTimer) {}

  // Fetches the bulletin and applies it: announcement, ad link, pop-up,
  // update window. A failed fetch shows a link to the feedback page.
  void LoadBulletin(std::string_view endpoint);
  void OnSlideTick();
  // A click on the announcement's line: its whole text in a small window.
  void OpenAnnouncement();
  // The about window's feedback target: the bulletin's message address
  // when it gave one, the feedback page otherwise.
  std::string FeedbackTarget() const;

 private:
  void ShowPopup();
  void SinkPopup();

  // The whole announcement as the line's tooltip: a long one is cut on
  // the line.
  void ShowWholeAnnouncement();

  HWND main_, announcement_, adLink_;
  HWND tooltip_ = nullptr;
  UINT_PTR slideTimer_;
  Bulletin bulletin_;
  bool rising_ = false;
  PopupWindow popup_;
  UpdateWindow update_;
};

}  // namespace xj
