// Process entry of the program.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "base/crash_report_win32.h"
#include "base/file_io.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "embedded/skin_win32.h"
#include "settings/app_state.h"
#include "settings/startup.h"
#include "shell/main_window_win32.h"

namespace {

// Only the system folder and the program's own folder may supply DLLs;
// the function is looked up because Windows 7 without updates lacks it.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Start-up passes over a folder it cannot write; without this warning every
// save would fail later with a message that points at the compression.
void WarnIfRunFolderUnwritable(HWND owner, const std::string& runDirectory) {
  if (!xj::FolderAcceptsNewFile(runDirectory))
    xj::ShowMessage(owner,
                    "程序所在文件夹无法写入，照片和设置将无法保存。"
                    "请把本软件复制到可写的文件夹（例如 D:\\学籍照片\\）后再运行。",
                    "提示：");
}

// The main window of the copy that holds `mark`, found by the property
// that copy puts on its window; a copy still starting gets a few seconds.
HWND WindowOfRunningCopy(const std::wstring& mark) {
  for (int tries = 0; tries < 50; ++tries) {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, xj::MainWindow::kClassName, nullptr)))
      if (GetPropW(found, mark.c_str())) return found;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  RestrictDllSearch();
  xj::InstallCrashReport(xj::JoinPath(xj::ProgramFolder(), "错误报告"), true);
  INITCOMMONCONTROLSEX icc{
      sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  // One copy per folder: two would write the same settings and photos.
  // The folder is known by its identity, so no other spelling of it (a
  // short name, a mapped drive's UNC path, a junction) makes a second.
  const std::string folder = xj::ProgramFolder();
  const std::wstring mark = xj::Widen(xj::OneCopyMarkName(xj::FolderIdentity(folder).value_or(folder)));
  const HANDLE held = CreateMutexW(nullptr, FALSE, (L"Local\\" + mark).c_str());
  if (held && GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND first = WindowOfRunningCopy(mark)) {
      if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
      SetForegroundWindow(first);
    }
    CloseHandle(held);
    return 0;
  }

  xj::Skin skin;
  skin.Load();
  xj::AppState state;
  xj::MainWindow window(state, skin);
  if (!window.Create(instance, showCommand)) return 1;
  SetPropW(window.Handle(), mark.c_str(), reinterpret_cast<HANDLE>(1));
  WarnIfRunFolderUnwritable(window.Handle(), state.runDirectory);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
