/*
 * Runs the roster list's context menu: ShowMenu builds a popup whose choice comes back to the
 * window as WM_COMMAND, and OnCommand sends each of its three ids to an action, returning false
 * for any other id so the caller handles it. Copying puts the owed-photo text on the clipboard as
 * UTF-16 text. The check sheet is written as HTML into the run directory, then opened. Every shell
 * open goes through OpenWithShell, which an environment variable can turn into a line in a log
 * file.
 */
#include "shell/follow_up_win32.h"

#include <shellapi.h>
#include <windowsx.h>

#include "base/file_io.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "followup/check_sheet.h"
#include "followup/class_file.h"
#include "followup/owed_photos.h"
#include "shell/control_ids.h"

namespace xj {
namespace {

constexpr char kTitle[] = "提示：";

// The text is copied into movable global memory before the clipboard is opened, so the clipboard
// is held only briefly; whenever it is not taken, the memory is freed here.
bool PutOnClipboard(HWND owner, const std::string& utf8) {
  const std::wstring text = Widen(utf8);
  // The count includes the closing null that CF_UNICODETEXT needs: five characters take 12 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  if (void* at = GlobalLock(memory)) {
    memcpy(at, text.c_str(), bytes);
    GlobalUnlock(memory);
  }
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  // Up to 10 tries, 20 ms apart, so about 200 ms before giving up.
  for (int tries = 0; tries < 10 && !(opened = OpenClipboard(owner)); ++tries) Sleep(20);
  if (!opened) {
    GlobalFree(memory);
    return false;
  }
  // Emptying makes this window the clipboard's owner, which SetClipboardData requires.
  EmptyClipboard();
  const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!put) GlobalFree(memory);  // the clipboard owns it only when taken
  return put;
}

}  // namespace

void FollowUp::ShowMenu(HWND list, LPARAM at) const {
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  // The keyboard's -1, -1 comes as 0xFFFFFFFF, not as a negative LPARAM.
  if (point.x == -1 && point.y == -1) {
    // From the keyboard: under the selected row, or the list's corner.
    RECT row{LVIR_BOUNDS};
    const int selected = roster_.CurrentRow();
    // With no selected row, or no rectangle for it, the menu opens 8 px in from the list's
    // top-left corner.
    if (selected < 0 || !ListView_GetItemRect(list, selected, &row, LVIR_BOUNDS)) row = RECT{0, 0, 0, 0};
    point = {row.left + 8, row.bottom};
    ClientToScreen(list, &point);
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 名单菜单::复制未交照片名单, L"复制未交照片名单");
  AppendMenuW(menu, MF_STRING, 名单菜单::生成核对表, L"生成核对表");
  AppendMenuW(menu, MF_STRING, 名单菜单::打开照片文件夹, L"打开照片文件夹");
  // The chosen item arrives as WM_COMMAND, like a button's click.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, window_, nullptr);
  // TrackPopupMenu returns only once the menu has closed, so the menu can be destroyed here.
  DestroyMenu(menu);
}

bool FollowUp::OnCommand(int id, const PhotoSettings& settings) {
  switch (id) {
    case 名单菜单::复制未交照片名单: CopyOwedPhotos(settings); return true;
    case 名单菜单::生成核对表: WriteCheckSheet(settings); return true;
    case 名单菜单::打开照片文件夹: OpenPhotoFolder(); return true;
  }
  return false;
}

void FollowUp::CopyOwedPhotos(const PhotoSettings& settings) const {
  const OwedPhotos owed = ListOwedPhotos(roster_.Students(), settings.className);
  // Empty text means no student owes a photo: the clipboard is left alone, but the message is
  // still shown.
  if (!owed.text.empty() && !PutOnClipboard(window_, owed.text)) {
    ShowMessage(window_, "剪贴板正被其他程序占用，没有复制，请稍后再试。", kTitle);
    return;
  }
  ShowMessage(window_, OwedPhotosMessage(owed), kTitle);
}

void FollowUp::WriteCheckSheet(const PhotoSettings& settings) const {
  const ClassFile file = ClassFileFor(settings.className, "照片核对表.html", "核对表");
  if (file.refusal) {
    ShowMessage(window_, *file.refusal, kTitle);
    return;
  }
  if (roster_.RowCount() == 0) {
    // An empty OwedPhotos gives the same message as a class with no rows.
    ShowMessage(window_, OwedPhotosMessage({}), kTitle);
    return;
  }
  // The wait cursor covers building and writing the sheet and is put back before any message.
  const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::string html = CheckSheetHtml({file.className, ChineseDate(now.wYear, now.wMonth, now.wDay)},
                                          SheetStudentsOf(roster_.Students(), state_.runDirectory, settings.withName));
  const std::string path = JoinPath(state_.runDirectory, file.fileName);
  const bool written = ReplaceFileContents(path, html);
  SetCursor(before);
  if (!written) {
    ShowMessage(window_, "核对表没有写成：无法写入文件“" + path + "”。", kTitle);
    return;
  }
  if (!OpenWithShell(path, L"open"))
    ShowMessage(window_, "核对表已写好，但没有浏览器能打开它：" + path, kTitle);
}

void FollowUp::OpenPhotoFolder() const {
  const std::string folder = JoinPath(state_.runDirectory, "images");
  EnsureDirectory(folder);
  if (!OpenWithShell(folder, L"explore")) ShowMessage(window_, "无法打开照片文件夹：" + folder, kTitle);
}

bool FollowUp::OpenWithShell(const std::string& path, const wchar_t* verb) const {
  // Tests name a file here instead: under Wine the shell hands a page to
  // the host's browser, which would outlive the test.
  wchar_t log[MAX_PATH + 1];
  const DWORD n = GetEnvironmentVariableW(L"XJZP_OPEN_LOG", log, std::size(log));
  // Zero means the variable is unset, and a count at or above the buffer size means the value did
  // not fit; both fall through to the shell.
  if (n > 0 && n < std::size(log)) {
    const std::string line = Narrow(verb) + " " + path + "\n";
    const std::string before = ReadFileBytes(Narrow(log)).value_or("");
    // Each call rewrites the log with its old contents plus one "verb path" line.
    return WriteNewFile(Narrow(log), before + line);
  }
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(window_, verb, Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; values of 32 or less are error codes.
  return result > 32;
}

}  // namespace xj
