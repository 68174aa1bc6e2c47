#include "bulletin/bulletin.h"

#include "base/text.h"

namespace xj {

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
  const size_t open = text.find(start);
  if (open == std::string_view::npos) return {};
  const size_t from = open + start.size();
  const size_t close = text.find(end, from);
  if (close == std::string_view::npos) return {};
  return std::string(text.substr(from, close - from));
}

bool IsWebAddress(std::string_view address) {
  const std::string lower = AsciiLower(address.substr(0, 8));
  size_t host;
  if (lower.starts_with("http://")) {
    host = 7;
  } else if (lower.starts_with("https://")) {
    host = 8;
  } else {
    return false;
  }
  if (address.size() <= host || address[host] == '/' || address[host] == '\\') return false;
  for (size_t i = 0; i < address.size(); ++i) {
    const auto b = static_cast<unsigned char>(address[i]);
    if (b <= 0x20 || b == 0x7F || b == '"' || b == '<' || b == '>' || b == '\\') return false;
    // C1 controls (U+0080 to U+009F) and the ideographic space U+3000.
    if (b == 0xC2 && i + 1 < address.size() && static_cast<unsigned char>(address[i + 1]) <= 0x9F) return false;
    if (address.substr(i, 3) == "\u3000") return false;
  }
  return true;
}

Bulletin ParseBulletin(std::string_view text) {
  const auto address = [](std::string value) { return IsWebAddress(value) ? value : std::string(); };
  Bulletin b;
  b.announcement = TextBetween(text, "<公告开始>", "<公告结束>");
  b.adTitle = TextBetween(text, "<广告标题开始>", "<广告标题结束>");
  b.adLink = address(TextBetween(text, "<广告链接开始>", "<广告链接结束>"));
  b.latestVersion = TextBetween(text, "<最新版本>", "<最新版本结束>");
  b.downloadAddress = address(TextBetween(text, "<最新版本地址开始>", "<最新版本地址结束>"));
  b.updateNotes = TextBetween(text, "<更新说明开始>", "<更新说明结束>");
  b.messageAddress = address(TextBetween(text, "<留言地址开始>", "<留言地址结束>"));
  b.popupField = TextBetween(text, "<弹窗开始>", "<弹窗结束>");
  if (b.ShowsPopup()) b.popupAddress = address(TextBetween(text, "<弹窗开始>是", "<弹窗结束>"));
  return b;
}

PopupPoint PopupStart(int screenWidth, int screenHeight, int width) { return {screenWidth - width, screenHeight}; }

int PopupRestingTop(int screenHeight, int height) { return screenHeight - height - 45; }

int NextPopupTop(int top, int height, int screenHeight, bool rising) {
  if (rising) return top > PopupRestingTop(screenHeight, height) ? top - 1 : top;
  return top < screenHeight ? top + 1 : top;
}

}  // namespace xj
