// Hyperlink controls whose targets may come from the network: a target is
// kept only when it is a web address, and only web addresses are opened.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string_view>

namespace xj {

// Shows `caption` as the link's text; its target is `target` when that is
// a web address, none otherwise.
void SetLink(HWND link, std::string_view caption, std::string_view target);

// Opens a web address in the default browser with the "open" verb and no
// parameters; anything else is refused silently.
void OpenWebAddress(std::string_view address);

// For WM_NOTIFY: opens the target of a link that was clicked or had Enter
// pressed on it; true when the notification was such a one.
bool OpenClickedLink(const NMHDR& header);

}  // namespace xj
