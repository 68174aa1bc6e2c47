#include "bulletin/web_link_win32.h"

#include <shellapi.h>

#include <string>

#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "bulletin/bulletin.h"

namespace xj {

void SetLink(HWND link, std::string_view caption, std::string_view target) {
  // A web address holds no quote, so it cannot end the attribute early.
  const std::string href = IsWebAddress(target) ? " href=\"" + std::string(target) + "\"" : "";
  SetText(link, "<a" + href + ">" + std::string(caption) + "</a>");
}

void OpenWebAddress(std::string_view address) {
  if (!IsWebAddress(address)) return;
  ShellExecuteW(nullptr, L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool OpenClickedLink(const NMHDR& header) {
  if (header.code != NM_CLICK && header.code != NM_RETURN) return false;
  OpenWebAddress(Narrow(reinterpret_cast<const NMLINK&>(header).item.szUrl));
  return true;
}

}  // namespace xj
