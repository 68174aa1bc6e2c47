// The start-up bulletin: its tagged fields, and the decisions the program
// takes from them.
#pragma once
#include <string>
#include <string_view>

namespace xj {

// The text between the first `start` tag and the first `end` tag after it;
// empty when either is missing. Tags match byte for byte.
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end);

// True for an absolute http or https address with a host and without
// spaces, control characters or characters that could break out of a
// link's markup. Every address that comes from the network must pass
// before it is opened or shown.
bool IsWebAddress(std::string_view address);

// The program's version as the bulletin's latest version is compared with.
inline constexpr std::string_view kBulletinVersion = "1.4";

struct Bulletin {
  std::string announcement;
  std::string adTitle;
  std::string adLink;
  std::string latestVersion;
  std::string downloadAddress;
  std::string updateNotes;
  std::string messageAddress;
  std::string popupField;
  std::string popupAddress;  // set only when the pop-up field starts with 是

  bool ShowsAd() const { return !adTitle.empty() && adTitle != "暂无广告"; }
  bool ShowsPopup() const { return popupField.starts_with("是"); }
  // Exact text equality, not a numeric comparison.
  bool OffersUpdate() const { return !latestVersion.empty() && latestVersion != kBulletinVersion; }
};

// Cuts every field from the whole text. Addresses that are not web
// addresses come back empty, so nothing downstream can open them.
Bulletin ParseBulletin(std::string_view text);

// The pop-up's slide: it starts just below the screen, flush right, rises
// a pixel per tick until its bottom is 45 pixels above the screen's bottom
// (room for the taskbar), and sinks a pixel per tick until it is wholly
// below the screen.
struct PopupPoint {
  int left, top;
};
PopupPoint PopupStart(int screenWidth, int screenHeight, int width);
int PopupRestingTop(int screenHeight, int height);
int NextPopupTop(int top, int height, int screenHeight, bool rising);

}  // namespace xj
