/*
 * Drives the program under test from outside its process, for end-to-end tests. RunDirectory makes
 * a folder holding a copy of the program and reads and writes the files in it; App starts that
 * copy there, finds its main window by class, and acts on it with posted or sent window messages.
 * List, tooltip, header and link contents are read through buffers allocated in the program's own
 * memory. Most actions end with Settle, which waits until the program has handled everything
 * posted before, so the checks that follow see the outcome. Waits made through WaitUntil and
 * WaitExit are stretched by Patient, and screen pixels come back either as raw B, G, R rows or as
 * a BMP file.
 */
#include "harness.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/dpi.h"
#include "base/file_io.h"
#include "base/gbk.h"
#include "base/wide_win32.h"
#include "photo/picture.h"
#include "photo/pixel_canvas.h"
#include "shell/control_ids.h"
#include "shell/windows/camera_window_win32.h"
#include "support/fixture.h"
#include "support/roster_workbook.h"

namespace xj::e2e {
namespace {

constexpr wchar_t kMainWindowClass[] = L"XjMainWindow";
constexpr wchar_t kMessageBoxClass[] = L"#32770";

// The build passes the program's path as the build machine sees it; Wine
// shows that file system as drive Z:.
std::string ProgramUnderTest() {
  wchar_t chosen[MAX_PATH];
  // When the value does not fit, GetEnvironmentVariableW returns the size it needs rather than a
  // length. So an n of MAX_PATH or more falls through to the built-in path, as does an unset
  // variable (n of 0).
  const DWORD n = GetEnvironmentVariableW(L"XJ_PROGRAM_UNDER_TEST", chosen, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return Narrow(std::wstring_view(chosen, n));
  std::string path = XJ_PROGRAM_PATH;
  // Only an absolute Unix path is rewritten: /build/xjzp.exe becomes Z:\build\xjzp.exe. A path
  // that already names a drive is returned unchanged.
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return path;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64];
  // GetClassNameW returns 0 on failure, which gives an empty name that matches no class; the clamp
  // keeps the length from going negative.
  const int n = GetClassNameW(hwnd, name, std::size(name));
  return std::wstring(name, static_cast<size_t>(std::max(n, 0)));
}

// Visible top-level windows of a process that pass a test.
struct WindowSearch {
  DWORD processId;
  // A reference, since the search lives only for the EnumWindows call, while the caller's
  // predicate is still alive.
  const std::function<bool(HWND)>& wanted;
  std::vector<HWND> found;
};

// A named function: a lambda lacks the system's calling convention on
// 32-bit Windows.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto& s = *reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == s.processId && IsWindowVisible(hwnd) && s.wanted(hwnd)) s.found.push_back(hwnd);
  // Returning TRUE keeps EnumWindows going, so every matching window is collected, not just the
  // first.
  return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const std::function<bool(HWND)>& wanted) {
  WindowSearch search{processId, wanted, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The screen's pixels of a rectangle, B, G, R per pixel, rows top to bottom.
std::vector<uint8_t> ScreenPixels(POINT origin, int width, int height) {
  // The vector is sized before the check, so a zero or negative rectangle yields an empty vector
  // instead of reaching GDI.
  std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 3);
  if (width <= 0 || height <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A negative height asks for a top-down DIB, so the first row of bits is the top row. At 32 bits
  // a pixel, each pixel takes 4 bytes (B, G, R and an unused byte) and rows need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  // The copy into the section may still be queued, and reading bits before GdiFlush could see
  // stale memory.
  GdiFlush();
  const auto* src = static_cast<const uint8_t*>(bits);
  // Drops the fourth byte of each pixel, moving pixel i from offset 4i to 3i: a 2 by 1 rectangle's
  // 8 bytes become 6.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) std::memcpy(&pixels[i * 3], &src[i * 4], 3);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* className) {
  return TopLevelWindows(processId, [&](HWND hwnd) { return ClassOf(hwnd) == className; });
}

// The interface font, 宋体 of 12 pixels at the design scale.
HFONT CreateInterfaceFont(int dpi) {
  LOGFONTW lf{};
  // A negative height asks GDI for the character height rather than the cell height.
  lf.lfHeight = -Scaled(12, dpi);
  lf.lfCharSet = GB2312_CHARSET;
  wcscpy(lf.lfFaceName, L"宋体");
  return CreateFontIndirectW(&lf);
}

}  // namespace

std::string ArtifactPath(std::string_view name) { return JoinPath(test::HostFolder(XJ_ARTIFACT_DIR), name); }

bool Near(Rgb a, Rgb b, int within) {
  return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within && std::abs(a.b - b.b) <= within;
}

Rgb ScreenPixel(const std::vector<uint8_t>& px, int x, int y, int width) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  if (at + 2 >= px.size()) return {-999, -999, -999};
  return {px[at + 2], px[at + 1], px[at]};
}

Rgb PicturePixel(const Picture& p, int x, int y) {
  const uint8_t* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  return {px[2], px[1], px[0]};
}

std::string WindowTextOf(HWND hwnd) {
  wchar_t buffer[8192];
  const LRESULT n = SendMessageW(hwnd, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
  return Narrow(std::wstring_view(buffer, static_cast<size_t>(n)));
}

std::vector<size_t> MissingGlyphs(std::string_view utf8) {
  // Glyph coverage does not depend on size, so the design scale serves any DPI.
  HFONT font = CreateInterfaceFont(kDesignDpi);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  const std::wstring text = Widen(utf8);
  std::vector<WORD> glyphs(text.size() + 1);
  // With GGI_MARK_NONEXISTING_GLYPHS, each character the font cannot draw gets 0xFFFF instead of
  // the index of a default glyph.
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  DeleteDC(dc);
  DeleteObject(font);
  std::vector<size_t> missing;
  // Positions count UTF-16 units of the widened text, not bytes of the UTF-8 input: in "学a" a
  // missing "a" is reported at 1.
  for (size_t i = 0; i < text.size(); ++i)
    if (glyphs[i] == 0xFFFF) missing.push_back(i);
  return missing;
}

int TextWidth(std::string_view utf8, int dpi) {
  HFONT font = CreateInterfaceFont(dpi);
  HDC dc = GetDC(nullptr);
  // The previous font is put back before the created one is deleted, so the screen DC is never
  // left holding a deleted font.
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring text = Widen(utf8);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return size.cx;
}

// value() throws when the text has no GBK form, so such a string cannot slip through as an empty
// key.
std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).value(); }

std::string SolidBmp(int width, int height, Bgr colour) { return PixelCanvas(width, height, colour).ToBmp(); }

Duration Patient(Duration wait) {
  // Set where every program runs several times slower than here, as in
  // the emulated 32-bit machine.
  static const int factor = [] {
    wchar_t text[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"XJ_TEST_PATIENCE", text, 16);
    // An unset, too long or non-numeric value, and any value below 2, leaves the factor at 1. The
    // factor is read once for the whole run: XJ_TEST_PATIENCE=4 turns a 10 s wait into 40 s.
    const int value = n > 0 && n < 16 ? _wtoi(text) : 0;
    return value > 1 ? value : 1;
  }();
  return wait * factor;
}

bool WaitUntil(const std::function<bool()>& condition, Duration timeout) {
  // The timeout is stretched here, so callers pass the time a check needs on a normal machine.
  const auto deadline = std::chrono::steady_clock::now() + Patient(timeout);
  for (;;) {
    // The condition is tested before the deadline, so it runs at least once even with a zero
    // timeout. After that it is polled every 10 ms.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// --- RunDirectory -----------------------------------------------------------

RunDirectory::RunDirectory() : path_(JoinPath(parent_.Path(), "学籍 照片")) {
  // The folder's name, with a space and Chinese characters, makes every run go through such a
  // path.
  EnsureDirectory(path_);
  // FALSE lets the copy replace a file of the same name. A failed copy is only reported here.
  if (!CopyFileW(Widen(ProgramUnderTest()).c_str(), Widen(ProgramPath()).c_str(), FALSE))
    std::fprintf(stderr, "the program could not be copied into the run directory (error %lu)\n", GetLastError());
}

std::string RunDirectory::operator/(std::string_view name) const { return JoinPath(Path(), name); }
std::string RunDirectory::ProgramPath() const { return JoinPath(Path(), "xjzp.exe"); }

void RunDirectory::Write(std::string_view name, std::string_view bytes) const {
  ReplaceFileContents(JoinPath(Path(), name), bytes);
}
std::optional<std::string> RunDirectory::Read(std::string_view name) const {
  return ReadFileBytes(JoinPath(Path(), name));
}
bool RunDirectory::Exists(std::string_view name) const {
  // Also true for a folder of that name, since only the presence of attributes is checked.
  return GetFileAttributesW(Widen(JoinPath(Path(), name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}
std::string RunDirectory::Setting(std::string_view key) const {
  // An unreadable file reads as empty, so every key is then reported as missing.
  const std::string all = Read("设置.kym").value_or("");
  const std::string gbkKey = Gbk(key) + "=";
  // Searching for a newline, the key and "=" together keeps a key from matching the tail of a
  // longer key or text inside a value.
  const size_t at = all.find("\n" + gbkKey);
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + 1 + gbkKey.size();
  // The value runs to the next carriage return; with none, find gives npos and substr takes the
  // rest of the file. For the line 路径=D:\照片\r\n the result is D:\照片, converted to UTF-8.
  return GbkToUtf8(all.substr(start, all.find('\r', start) - start));
}

// --- MessageBoxSeen ---------------------------------------------------------

void MessageBoxSeen::Press(int buttonId) const {
  // Posts the same WM_COMMAND that the button itself sends when clicked, with the button's handle
  // in lParam.
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(hwnd, buttonId)));
  // Returns once the box has gone or the wait has run out; which of the two happened is not
  // reported.
  WaitUntil([&] { return !IsWindow(hwnd); });
}

// --- App ----------------------------------------------------------------------

App::App(const RunDirectory& dir, const std::string& bulletinUrl, bool waitForWindow) : runDirectory_(dir.Path()) {
  // Set in this process so the child inherits it: CreateProcessW with a null environment passes on
  // the caller's.
  SetEnvironmentVariableW(L"XJZP_BULLETIN_URL", Widen(bulletinUrl).c_str());
  STARTUPINFOW startup{sizeof startup};
  std::wstring program = Widen(dir.ProgramPath());
  // The path is quoted so the spaces of the run directory keep it a single argument.
  // CreateProcessW may write into the command line, hence a mutable string passed through data().
  std::wstring commandLine = L"\"" + program + L"\"";
  // A start has failed once on a busy machine before the program ran a
  // line of its own: the failure is said with its error and tried again.
  for (int attempt = 1; !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        Widen(dir.Path()).c_str(), &startup, &process_);
       ++attempt) {
    std::fprintf(stderr, "the program could not be started (error %lu, attempt %d)\n", GetLastError(), attempt);
    // At most two tries. After the second failure the constructor gives up and waits for no
    // window.
    if (attempt == 2) return;
    Sleep(1000);
  }
  if (waitForWindow) WaitForWindow();
}

bool App::WaitForWindow() {
  // Without a process handle there is nothing to wait for.
  if (!process_.hProcess) return false;
  WaitUntil([&] {
    const auto found = TopLevelWindows(process_.dwProcessId, kMainWindowClass);
    window_ = found.empty() ? nullptr : found.front();
    // Ending the wait on a dead process avoids sitting out the whole timeout for a window that can
    // no longer appear.
    return window_ != nullptr || !IsRunning();
  });
  if (!window_) {
    // Says why, for the failure that follows: a program that died, or one
    // that is alive but busy or showing some other window.
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    if (!IsRunning()) {
      std::fprintf(stderr, "the program ended with code 0x%lx before its main window appeared\n", code);
    } else {
      std::string shown;
      // Collects the caption of every visible top-level window the process has, for the message
      // below.
      for (HWND other : TopLevelWindows(process_.dwProcessId, [](HWND) { return true; }))
        shown += " \"" + WindowTextOf(other) + "\"";
      std::fprintf(stderr, "the program runs but shows no main window; its windows:%s\n",
                   shown.empty() ? " none" : shown.c_str());
    }
  }
  return window_ != nullptr;
}

App::~App() {
  if (process_.hProcess) {
    if (IsRunning()) {
      // Gives the killed process up to 5 s to end before its handles are closed.
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

HWND App::Control(int id) const { return GetDlgItem(window_, id); }

std::vector<HWND> App::Windows(std::string_view caption) const {
  return TopLevelWindows(process_.dwProcessId, [&](HWND hwnd) { return WindowTextOf(hwnd) == caption; });
}
std::string App::Text(int id) const { return WindowTextOf(Control(id)); }
std::string App::Text(HWND window) const { return WindowTextOf(window); }
std::string App::WindowText() const { return WindowTextOf(window_); }

void App::SetText(int id, std::string_view utf8) const {
  const std::wstring text = Widen(utf8);
  SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void App::Type(int id, std::string_view utf8) const {
  for (wchar_t c : Widen(utf8)) PostMessageW(Control(id), WM_CHAR, c, 1);
  Settle();
}

void App::Key(int id, UINT virtualKey) const {
  PostMessageW(Control(id), WM_KEYDOWN, virtualKey, 1);
  PostMessageW(Control(id), WM_KEYUP, virtualKey, 0xC0000001);
  Settle();
}

void App::Click(int id) const { Click(window_, id); }
void App::Click(HWND window, int id) const {
  PostMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
  Settle();
}
void App::Command(HWND window, int id) const {
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
  Settle();
}
bool App::IsEnabled(int id) const { return IsWindowEnabled(Control(id)); }
bool App::IsVisible(int id) const { return IsWindowVisible(Control(id)); }
bool App::IsChecked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
LONG_PTR App::Style(int id) const { return GetWindowLongPtrW(Control(id), GWL_STYLE); }

RECT App::Rect(int id) const {
  RECT r{};
  GetWindowRect(Control(id), &r);
  // Converts the control's screen rectangle into the main window's client coordinates;
  // MapWindowPoints treats the RECT as two points.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE App::ClientSize() const {
  RECT r{};
  GetClientRect(window_, &r);
  // A client rectangle always starts at 0,0, so right and bottom are its width and height.
  return {r.right, r.bottom};
}

SIZE App::WindowSize() const {
  RECT r{};
  GetWindowRect(window_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// Memory inside the program's process. A control that gets a message carrying a pointer reads or
// writes that pointer in its own address space, so any structure or text buffer handed to it must
// live there.
class App::RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, size_t size)
      : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  // The memory is released when the buffer goes out of scope, so each remote call can use a scoped
  // instance.
  ~RemoteBuffer() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  template <typename T>
  T* At(size_t offset) const {
    // The address is valid only in the other process; it is passed along in messages and never
    // dereferenced here.
    return reinterpret_cast<T*>(static_cast<char*>(address_) + offset);
  }
  void Write(size_t offset, const void* data, size_t size) const {
    WriteProcessMemory(process_, At<char>(offset), data, size, nullptr);
  }
  void Read(size_t offset, void* data, size_t size) const {
    ReadProcessMemory(process_, At<char>(offset), data, size, nullptr);
  }

 private:
  HANDLE process_;
  void* address_;
};

bool App::PutRoster(const std::vector<std::array<std::string, 4>>& students) const {
  if (!ReplaceFileContents(JoinPath(runDirectory_, "数据模板.xls"), test::RosterWorkbook(students))) return false;
  Click(导入模板);
  // The import counts as done once the list holds as many rows as students were given.
  if (!WaitUntil([&] { return RosterRowCount() == static_cast<int>(students.size()); })) return false;
  RemoteBuffer remote(process_.hProcess, sizeof(LVITEMW));
  LVITEMW item{};
  // A state of 0 under this mask clears both selection and focus, and index -1 applies it to every
  // item.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Write(0, &item, sizeof item);
  SendMessageW(Control(信息列表框), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(remote.At<void>(0)));
  // Success needs both a finished import and no row left selected.
  return SelectedRosterRow() == -1;
}

std::string App::ToolTipText(HWND tooltip, HWND tool) const {
  constexpr size_t kChars = 4096;
  // One allocation holds the TTTOOLINFOW and, right after it, room for 4096 characters of text.
  RemoteBuffer remote(process_.hProcess, sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t));
  TTTOOLINFOW info{sizeof info};
  info.hwnd = window_;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = remote.At<wchar_t>(sizeof(TTTOOLINFOW));
  std::vector<wchar_t> empty(kChars, L'\0');
  // The text area is zeroed first, so a tooltip that writes nothing reads back as an empty string.
  remote.Write(sizeof(TTTOOLINFOW), empty.data(), kChars * sizeof(wchar_t));
  remote.Write(0, &info, sizeof info);
  SendMessageW(tooltip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote.At<void>(0)));
  std::vector<wchar_t> text(kChars, L'\0');
  // Reads one character short of the area, so the last element of the local copy stays zero and
  // Narrow finds an end.
  remote.Read(sizeof(TTTOOLINFOW), text.data(), (kChars - 1) * sizeof(wchar_t));
  return Narrow(text.data());
}

void App::ChangeDpi(HWND window, int dpi, const RECT& suggested) const {
  RemoteBuffer remote(process_.hProcess, sizeof suggested);
  remote.Write(0, &suggested, sizeof suggested);
  // WM_DPICHANGED carries the suggested window rectangle by pointer, so the rectangle is copied
  // into the program's memory first.
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote.At<void>(0)));
}

std::string App::RosterCell(int row, int column) const { return ListCell(Control(信息列表框), row, column); }

std::string App::RosterStatus(int row) const {
  std::string status = RosterCell(row, 4);
  // Folds the needs-check variant into the plain pass, so tests compare a single status.
  if (status == "合格（需检查）") status = "合格";
  return status;
}

std::string App::ListCell(HWND list, int row, int column) const {
  // The 4096 bytes hold the LVITEMW and then the text; 1000 characters take 2000 bytes, which fit
  // behind it.
  RemoteBuffer remote(process_.hProcess, 4096);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = remote.At<wchar_t>(sizeof(LVITEMW));
  item.cchTextMax = 1000;
  remote.Write(0, &item, sizeof item);
  const auto n = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.At<void>(0)));
  // LVM_GETITEMTEXTW returns the number of characters written, so only those are read back. A row
  // that yields nothing gives 0 and an empty string.
  std::wstring text(static_cast<size_t>(std::max<LRESULT>(n, 0)), L'\0');
  remote.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
  return Narrow(text);
}

int App::SelectedRosterRow() const {
  // -1 starts the search before the first item, so the result is the first selected row, or -1
  // when no row is selected.
  return static_cast<int>(SendMessageW(Control(信息列表框), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int App::RosterRowCount() const { return static_cast<int>(SendMessageW(Control(信息列表框), LVM_GETITEMCOUNT, 0, 0)); }

bool App::RosterRowVisible(int row) const {
  const auto top = SendMessageW(Control(信息列表框), LVM_GETTOPINDEX, 0, 0);
  const auto perPage = SendMessageW(Control(信息列表框), LVM_GETCOUNTPERPAGE, 0, 0);
  // With row 10 at the top and 15 rows a page, rows 10 to 24 count as visible.
  return row >= top && row < top + perPage;
}

void App::ClickRosterRow(int row) const { ClickListRow(Control(信息列表框), row); }

void App::ChooseBackdrop(int index) const {
  // Home comes first so the choice does not depend on the current item: index 2 is Home and then
  // two Downs, each settled.
  Key(底色下拉框, VK_HOME);
  for (int i = 0; i < index; ++i) Key(底色下拉框, VK_DOWN);
}

bool App::ChooseRosterMenuItem(int index) const {
  HWND list = Control(信息列表框);
  // Posts WM_CONTEXTMENU with the list as sender and a point in screen coordinates, as a right
  // click would.
  PostMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(100, 100));
  HWND menu = nullptr;
  // Keys reach the menu only once it is shown and tracking: found
  // earlier, on a busy machine they were lost.
  if (!WaitUntil([&] { return (menu = FindWindowOfClass(L"#32768")) != nullptr && IsWindowVisible(menu); }))
    return false;
  // The first Down highlights the first item, so index 0 takes one Down and index n takes n + 1.
  for (int i = 0; i <= index; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  // True means the keys were posted, not that the item's command has run.
  return true;
}

POINT App::RosterRowPoint(int row) const {
  HWND list = Control(信息列表框);
  RemoteBuffer remote(process_.hProcess, sizeof(RECT));
  // LVM_GETITEMRECT reads which part to measure from left on input; here it is the whole item.
  RECT rect{LVIR_BOUNDS, 0, 0, 0};
  remote.Write(0, &rect, sizeof rect);
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.At<void>(0)));
  remote.Read(0, &rect, sizeof rect);
  POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // Moves the point from the list's client coordinates to the main window's.
  MapWindowPoints(list, window_, &middle, 1);
  return middle;
}

void App::ClickListRow(HWND list, int row) const {
  RemoteBuffer remote(process_.hProcess, sizeof(RECT));
  RECT rect{LVIR_LABEL, 0, 0, 0};
  remote.Write(0, &rect, sizeof rect);
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.At<void>(0)));
  remote.Read(0, &rect, sizeof rect);
  // The click lands five pixels into the label and halfway down the row.
  const LPARAM at = MAKELPARAM(rect.left + 5, (rect.top + rect.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  Settle();
}

int App::SliderPosition(int id) const { return static_cast<int>(SendMessageW(Control(id), TBM_GETPOS, 0, 0)); }

void App::DragSlider(int id, int position) const {
  SendMessageW(Control(id), TBM_SETPOS, TRUE, position);
  // Sets the thumb, then posts what the slider's parent gets from a user's drag: a track at the
  // new position, then the end of the track.
  PostMessageW(window_, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(Control(id)));
  PostMessageW(window_, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Control(id)));
  Settle();
}

void App::Drag(int id, POINT from, POINT to) const {
  HWND control = Control(id);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  // One move straight to the end point, so the control sees no points in between.
  PostMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  Settle();
}

std::vector<uint8_t> App::CapturePixels(int id, SIZE* size) const { return CapturePixels(Control(id), size); }

std::vector<uint8_t> App::CapturePixels(HWND control, SIZE* size) const {
  RECT r{};
  GetClientRect(control, &r);
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  if (size) *size = {r.right, r.bottom};
  // Anything still queued, paints included, runs first. The pixels come from the screen, so a
  // window lying over the control shows in them.
  Settle();
  return ScreenPixels(origin, r.right, r.bottom);
}

bool App::Shows(HWND control, const std::function<bool(const std::vector<uint8_t>&)>& wanted) const {
  return WaitUntil([&] { return wanted(CapturePixels(control)); });
}
bool App::Shows(int id, const std::function<bool(const std::vector<uint8_t>&)>& wanted) const {
  return Shows(Control(id), wanted);
}

void App::DropFiles(const std::vector<std::string>& paths, bool wait, POINT at) const {
  // A DROPFILES block in the program's memory serves as the drop handle:
  // the shell's functions read a fixed block through its address.
  std::wstring names;
  // Each name ends with a null and one more null ends the list: {"a", "b"} becomes a\0b\0\0.
  for (const std::string& path : paths) names += Widen(path) + L'\0';
  names += L'\0';
  DROPFILES header{};
  // pFiles is the offset of the names from the start of the block; here they follow the header
  // directly.
  header.pFiles = sizeof header;
  header.pt = at;
  header.fWide = TRUE;
  const size_t size = sizeof header + names.size() * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process_.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  WriteProcessMemory(process_.hProcess, remote, &header, sizeof header, nullptr);
  WriteProcessMemory(process_.hProcess, static_cast<char*>(remote) + sizeof header, names.data(),
                     names.size() * sizeof(wchar_t), nullptr);
  // Posted, so without wait this returns before the program has handled the drop.
  PostMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
  if (wait) Settle();
}

bool App::AnswerFileDialog(const std::string& path) const {
  HWND dialog = nullptr;
  WaitUntil([&] {
    const auto found = TopLevelWindows(process_.dwProcessId, kMessageBoxClass);
    dialog = found.empty() ? nullptr : found.front();
    // The dialog counts as ready only once its OK button exists.
    return dialog != nullptr && GetDlgItem(dialog, IDOK) != nullptr;
  });
  if (!dialog) return false;
  if (path.empty()) {
    // An empty path cancels the dialog instead of choosing a file.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  } else {
    // The file name box (a combo box in the explorer-style dialog, an edit
    // box in the old one).
    HWND name = GetDlgItem(dialog, 1148);
    if (!name) name = GetDlgItem(dialog, 1152);
    const std::wstring text = Widen(path);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  // False when the dialog is still open at the timeout.
  if (!WaitUntil([&] { return !IsWindow(dialog); })) return false;
  // The program goes on with the chosen file once the dialog has gone.
  Settle();
  return true;
}

void App::Settle() const {
  // A message posted now is taken after everything posted before it has
  // been handled, or once a dialog that a handler opened runs its own loop.
  // A sent message is no such barrier: the program answers it in the middle
  // of a handler that waits on another thread (a click that activates a
  // window does). The zoom slider's page size, set by a posted message and
  // put back afterwards, shows when the posted message has been taken.
  static int marker = 1000000;
  HWND slider = Control(滑块条1);
  const auto pageSize = [&] {
    DWORD_PTR size = 0;
    // The 1 s limit keeps a hung program from blocking here; a failed call leaves the size at 0.
    SendMessageTimeoutW(slider, TBM_GETPAGESIZE, 0, 0, SMTO_NORMAL, 1000, &size);
    return static_cast<LPARAM>(size);
  };
  const LPARAM before = pageSize(), mine = ++marker;
  // A failed post, as when the window is gone, returns at once without waiting.
  if (!PostMessageW(slider, TBM_SETPAGESIZE, 0, mine)) return;
  // The program ending also ends the wait.
  WaitUntil([&] { return pageSize() == mine || !IsRunning(); });
  DWORD_PTR ignored;
  // Puts back the page size read before, so the slider keeps its own value.
  SendMessageTimeoutW(slider, TBM_SETPAGESIZE, 0, before, SMTO_NORMAL, 1000, &ignored);
}

std::vector<std::pair<std::string, int>> App::ListColumns(int id) const {
  HWND list = Control(id);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  // The header writes into memory of its own process.
  constexpr size_t kChars = 128;
  // One block holds the HDITEMW with the text after it, and is reused for every column.
  void* remote = VirtualAllocEx(process_.hProcess, nullptr, sizeof(HDITEMW) + kChars * sizeof(wchar_t),
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(HDITEMW));
  std::vector<std::pair<std::string, int>> columns;
  for (int i = 0; i < count; ++i) {
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = remoteText;
    item.cchTextMax = kChars;
    WriteProcessMemory(process_.hProcess, remote, &item, sizeof item, nullptr);
    SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(remote));
    wchar_t text[kChars] = {};
    ReadProcessMemory(process_.hProcess, remoteText, text, sizeof text, nullptr);
    // Forced to zero so Narrow finds an end whatever was read.
    text[kChars - 1] = 0;
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
    columns.emplace_back(Narrow(text), width);
  }
  VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
  return columns;
}

std::optional<MessageBoxSeen> App::WaitMessageBox(Duration timeout) const {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        const auto found = TopLevelWindows(process_.dwProcessId, kMessageBoxClass);
        // The first dialog-class window found is taken; the timeout is stretched inside WaitUntil.
        box = found.empty() ? nullptr : found.front();
        return box != nullptr;
      },
      timeout);
  if (!box) return std::nullopt;
  MessageBoxSeen seen;
  seen.hwnd = box;
  seen.title = WindowTextOf(box);
  seen.text = WindowTextOf(GetDlgItem(box, 0xFFFF));
  // Keeps the captions of the visible buttons, in child order.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == L"Button" && IsWindowVisible(child)) seen.buttons.push_back(WindowTextOf(child));
  return seen;
}

std::string App::FinishPhotoCheck() const {
  bool anyFails = false;
  const bool judged = WaitUntil([&] {
    // While the button's caption differs from 一键检测, the check is taken as still running.
    if (Text(一键检测) != "一键检测") return false;
    anyFails = false;
    for (int row = 0; row < RosterRowCount(); ++row) {
      const std::string status = RosterCell(row, 4), check = RosterCell(row, 5);
      // A row with a photo needs a result in column 5 before the check counts as judged; rows
      // marked 照片不存在 get none.
      if (status != "照片不存在" && check.empty()) return false;
      // Any result other than 通过 counts as a failure.
      anyFails = anyFails || (!check.empty() && check != "通过");
    }
    return true;
  });
  // With no failure, no box is awaited and the result is empty. With one, the box's text is
  // returned after OK is pressed.
  if (!judged || !anyFails) return "";
  const auto box = WaitMessageBox();
  if (!box) return "";
  box->Press(IDOK);
  return box->text;
}

HWND App::FindWindowOfClass(const wchar_t* className) const {
  const auto found = TopLevelWindows(process_.dwProcessId, className);
  return found.empty() ? nullptr : found.front();
}

LinkSeen App::Link(HWND link) const {
  RemoteBuffer remote(process_.hProcess, sizeof(LITEM));
  LITEM item{};
  // LIF_ITEMINDEX with iLink left at 0 asks for the first link.
  item.mask = LIF_ITEMINDEX | LIF_URL;
  remote.Write(0, &item, sizeof item);
  SendMessageW(link, LM_GETITEM, 0, reinterpret_cast<LPARAM>(remote.At<void>(0)));
  remote.Read(0, &item, sizeof item);
  // Terminated here so Narrow stops inside the array whatever came back.
  item.szUrl[std::size(item.szUrl) - 1] = 0;
  return {WindowTextOf(link), Narrow(item.szUrl)};
}

void App::ClickAt(HWND control, POINT at) const {
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  Settle();
}

HWND App::OpenCamera() const {
  Click(摄像头拍照单选框);
  HWND camera = nullptr;
  WaitUntil([&] {
    // Found by caption among the process's visible top-level windows.
    const auto found = Windows(kCameraCaption);
    camera = found.empty() ? nullptr : found.front();
    return camera != nullptr;
  });
  Settle();
  return camera;
}

void App::RequestClose() const { PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }

// A zero wait only polls: WAIT_TIMEOUT means the process has not ended.
bool App::IsRunning() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

void App::Kill() const {
  TerminateProcess(process_.hProcess, 1);
  WaitForSingleObject(process_.hProcess, 10000);
}

std::optional<DWORD> App::CloseWithOk() const {
  RequestClose();
  const auto box = WaitMessageBox();
  if (!box) return std::nullopt;
  box->Press(IDOK);
  // nullopt when no box appeared or the program did not exit in time.
  return WaitExit();
}

std::optional<DWORD> App::WaitExit(Duration timeout) const {
  // nullopt when the process is still running at the stretched timeout, or when the wait fails.
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(Patient(timeout).count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

bool App::Screenshot(const std::string& bmpPath, HWND window) const {
  if (!window) window = window_;
  // Paint everything now and let the program hand it to the screen.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // A sent message returns only after the program's thread has taken it, which is after what that
  // thread was handling before.
  SendMessageW(window, WM_NULL, 0, 0);
  Settle();
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  BITMAPINFO info{};
  // A positive height makes a bottom-up DIB, the row order a BMP file stores, so the bits can be
  // written out as they are at 24 bits a pixel.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  // Rows are padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, stored as 304.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t pixelBytes = stride * static_cast<size_t>(height);
  // The pixels start after the 14-byte file header and the 40-byte info header, at offset 54.
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(54 + pixelBytes), 0, 0, 54};
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  bytes.append(static_cast<const char*>(bits), pixelBytes);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  return ReplaceFileContents(bmpPath, bytes);
}

}  // namespace xj::e2e
