// Drives the real program from outside, the way a user would: a fresh run
// directory, the program started in it, its controls read and operated
// through window messages, its message boxes read and answered.
#pragma once
#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace xj {
struct Bgr;
struct Picture;
}

namespace xj::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// A file in the build's artifacts folder, kept after the tests for people
// and later checks to look at.
std::string ArtifactPath(std::string_view name);

// Positions of the characters of `utf8` that the interface font (宋体,
// GB2312) has no glyph for; empty when the text renders.
std::vector<size_t> MissingGlyphs(std::string_view utf8);

// Width in pixels of a text in the interface font at `dpi`.
int TextWidth(std::string_view utf8, int dpi = 96);

// What the program says of the fixture class40_lo.xls, which stores one
// ID as a number.
inline constexpr char kClass40Warning[] =
    "第21行的身份证号被表格存成了数字，已经丢失了位数，请把身份证号一列设为文本后重新填写";

// Settings and templates hold GBK text.
std::string Gbk(std::string_view utf8);

// A picture file of one colour, written as BMP whatever its name says.
std::string SolidBmp(int width, int height, Bgr colour);

// The window text of any window, as UTF-8.
std::string WindowTextOf(HWND hwnd);

// How long a wait for something the program will do may last: it ends as
// soon as that happens, so the bound matters only when a test fails, and a
// busy machine needs room (a program that starts takes seconds there).
inline constexpr Duration kPatience = 30s;

// A colour as the tests compare them.
struct Rgb {
  int r, g, b;
};
// Whether no channel of the two differs by more than `within`.
bool Near(Rgb a, Rgb b, int within);
// A pixel of a control `width` pixels wide as CapturePixels gives it (the
// preview is 154 wide at its design size); outside the rows, no colour.
Rgb ScreenPixel(const std::vector<uint8_t>& px, int x, int y, int width = 154);
// A pixel of a decoded picture.
Rgb PicturePixel(const Picture& p, int x, int y);

// `wait` times XJ_TEST_PATIENCE from the environment (at least 1), set where
// every program runs several times slower: each wait of the harness goes
// through it.
Duration Patient(Duration wait);

// Polls `condition` until it holds or `timeout` (made patient) passes.
bool WaitUntil(const std::function<bool()>& condition, Duration timeout = kPatience);

// A fresh folder, with Chinese characters and a space in its name, holding
// a copy of the program (the build's own, or the one the environment
// variable XJ_PROGRAM_UNDER_TEST names, so a benchmark can run two builds
// side by side); removed afterwards.
class RunDirectory {
 public:
  RunDirectory();

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const;
  std::string ProgramPath() const;

  void Write(std::string_view name, std::string_view bytes) const;
  std::optional<std::string> Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // A value the program keeps in its settings file, "<missing>" when the
  // file has no such key.
  std::string Setting(std::string_view key) const;

 private:
  // The program's folder is one level inside a fresh one, so whatever
  // escapes it by ".." lands where no earlier run left anything.
  test::TempDir parent_;
  std::string path_;
};

// A message box the program shows.
struct MessageBoxSeen {
  HWND hwnd = nullptr;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // captions, in order

  // Presses the button with this id (IDOK, IDCANCEL).
  void Press(int buttonId) const;
};

// A link control's text (its markup) and its first link's target.
struct LinkSeen {
  std::string text;
  std::string target;
};

// Where the program fetches its bulletin unless a test says otherwise: a
// closed port on this machine, so the fetch fails at once.
inline constexpr const char* kNoBulletin = "http://127.0.0.1:1/bulletin";

class App {
 public:
  // Starts the program in `dir`, its bulletin fetched from `bulletinUrl`,
  // and waits for its main window unless told not to (WaitForWindow then).
  explicit App(const RunDirectory& dir, const std::string& bulletinUrl = kNoBulletin, bool waitForWindow = true);
  // Waits for the main window, or for the program to end.
  bool WaitForWindow();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  HWND Window() const { return window_; }
  const std::string& RunDirectoryPath() const { return runDirectory_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  HWND Control(int id) const;
  // The program's visible top-level windows with this caption.
  std::vector<HWND> Windows(std::string_view caption) const;

  std::string Text(int id) const;
  std::string Text(HWND window) const;
  std::string WindowText() const;
  void SetText(int id, std::string_view utf8) const;
  // Types each character as a key press would deliver it.
  void Type(int id, std::string_view utf8) const;
  void Key(int id, UINT virtualKey) const;
  void Click(int id) const;
  // Clicks a button of another window of the program.
  void Click(HWND window, int id) const;
  // Hands a window of the program a button's click command, as the button
  // sends it, whether or not the button is enabled: for what a disabled
  // button would do where the machine lacks a device (a camera).
  void Command(HWND window, int id) const;
  bool IsEnabled(int id) const;
  bool IsVisible(int id) const;
  bool IsChecked(int id) const;
  LONG_PTR Style(int id) const;
  // Place and size in the main window's client coordinates.
  RECT Rect(int id) const;
  SIZE ClientSize() const;
  SIZE WindowSize() const;

  // The list view's column headers and widths.
  std::vector<std::pair<std::string, int>> ListColumns(int id) const;

  // Puts a class in place as a teacher does: writes it as 数据模板.xls
  // beside the program and clicks 导入模板. Once the rows are there the
  // import's selection of the stored row is taken back, so no student is
  // current, as before any click. False when the rows did not arrive.
  bool PutRoster(const std::vector<std::array<std::string, 4>>& students) const;
  // The roster list, through the list view's own messages.
  std::string RosterCell(int row, int column) const;
  // The status column (生成照片情况) as the size window judged it: without
  // the （需检查） a photo check's findings add to 合格.
  std::string RosterStatus(int row) const;
  // A cell of any list view of the program.
  std::string ListCell(HWND list, int row, int column) const;
  int SelectedRosterRow() const;
  int RosterRowCount() const;
  // Whether the row lies inside the list's visible part.
  bool RosterRowVisible(int row) const;
  // Clicks a row with the mouse.
  void ClickRosterRow(int row) const;
  // Clicks a row of any list view of the program.
  void ClickListRow(HWND list, int row) const;
  // Opens the roster list's menu and picks its item `index` (from 0) by
  // keyboard; false when the menu did not show.
  bool ChooseRosterMenuItem(int index) const;
  // Chooses 底色's item `index` (0 原背景, 1 淡蓝, ...) as the keyboard
  // does: the first item, then down.
  void ChooseBackdrop(int index) const;

  int SliderPosition(int id) const;
  // Moves a slider's thumb as a drag does: the position changes and the
  // window hears of it.
  void DragSlider(int id, int position) const;

  // Drags with the left button inside a control, from one point to another
  // in its client coordinates, in one move.
  void Drag(int id, POINT from, POINT to) const;

  // The pixels of a control as the screen shows them, B, G, R per pixel,
  // rows top to bottom.
  std::vector<uint8_t> CapturePixels(int id, SIZE* size = nullptr) const;
  std::vector<uint8_t> CapturePixels(HWND control, SIZE* size = nullptr) const;
  // Whether the control comes to show pixels that `wanted` accepts. The
  // program hands its painting to the screen only when it falls idle, a
  // moment after it has answered, so a reading taken at once may be older.
  bool Shows(HWND control, const std::function<bool(const std::vector<uint8_t>&)>& wanted) const;
  bool Shows(int id, const std::function<bool(const std::vector<uint8_t>&)>& wanted) const;

  // Drops files on the main window, as the desktop shell does, at `at` in
  // its client coordinates (the corner by default, over no control);
  // without `wait`, returns before the program has handled the drop, so
  // that a second one can follow as closely as a quick hand gives it.
  void DropFiles(const std::vector<std::string>& paths, bool wait = true, POINT at = {0, 0}) const;
  // The middle of a roster row, in the main window's client coordinates.
  POINT RosterRowPoint(int row) const;

  // The program's open-file dialog: waits for it, then opens `path`, or
  // cancels when `path` is empty. False when no dialog appeared.
  bool AnswerFileDialog(const std::string& path) const;

  // Waits until the program has handled everything sent to it so far.
  void Settle() const;

  // The next message box of the program, if one appears in time.
  std::optional<MessageBoxSeen> WaitMessageBox(Duration timeout = kPatience) const;
  // After 一键检测's own message is answered: waits until every row with a
  // photo has its 照片检查 result, answers the message that follows when
  // some photo does not pass, and returns its text (empty when none came).
  std::string FinishPhotoCheck() const;

  // Chooses 摄像头拍照 and waits for the camera window; null when none
  // came in time.
  HWND OpenCamera() const;

  // Asks to close the main window, as its close box does.
  void RequestClose() const;
  bool IsRunning() const;
  // Ends the program at once, as a task killer or a power cut would, and
  // waits until it is gone.
  void Kill() const;
  std::optional<DWORD> WaitExit(Duration timeout = kPatience) const;
  // Closes through the close box, answering the confirmation with OK;
  // the exit code, nullopt when no confirmation came or it did not end.
  std::optional<DWORD> CloseWithOk() const;

  // Writes a BMP of the main window, or of `window`, as the screen shows it.
  bool Screenshot(const std::string& bmpPath, HWND window = nullptr) const;

  // A visible top-level window of the program with this class, or null.
  HWND FindWindowOfClass(const wchar_t* className) const;
  LinkSeen Link(HWND link) const;
  // The text a tooltip control of the program shows for a control of the
  // main window.
  std::string ToolTipText(HWND tooltip, HWND tool) const;
  // Tells a window of the program that it now stands on a monitor of
  // `dpi`, with the rectangle Windows suggests, as a move there does.
  void ChangeDpi(HWND window, int dpi, const RECT& suggested) const;
  // Presses and releases the left button at a point of a control.
  void ClickAt(HWND control, POINT at) const;

 private:
  // A block of memory inside the program, for messages that carry pointers.
  class RemoteBuffer;

  std::string runDirectory_;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

}  // namespace xj::e2e
