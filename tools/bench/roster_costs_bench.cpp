// Where the time of a large roster goes, piece by piece, inside one
// process: filling a report list view row by row (bare, with a parent that
// hears every notification, with the skin attached), an owner-data list
// that only learns the row count, and each step the one-click check takes
// per student, or each step of the import short of the list.
// Usage: roster_costs_bench [ROWS] [STUDENTS] [WORKBOOK.xls]
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/file_io.h"
#include "base/wide_win32.h"
#include "embedded/memory_module_win32.h"
#include "roster/class_check.h"
#include "roster/roster.h"
#include "roster/template_rows.h"
#include "roster/workbook/workbook.h"
#include "support/roster_workbook.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts every WM_NOTIFY that reaches a RosterCostsParent window. Each measurement resets it to 0
// just before its work, so the printed figure covers that measurement alone.
int notifications = 0;

// Stands in for the main window. It counts each notification and does comparable per-message work,
// so the cost of the notifications shows up in the fill timings.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    ++notifications;
    // What the main window does with each: is it the focus moving?
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.code == LVN_ITEMCHANGED) {
      const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lParam);
      // volatile keeps the otherwise unused test from being optimised away. It is true only when
      // the focus newly arrives on the item.
      volatile bool moved = (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED);
      (void)moved;
    }
    if (header.code == LVN_GETDISPINFOW) {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(lParam);
      // For the owner-data list, every text request is answered with the same text. lstrcpynW
      // truncates it to cchTextMax characters.
      if (info.item.mask & LVIF_TEXT) lstrcpynW(info.item.pszText, L"学生", info.item.cchTextMax);
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Lists {
  HWND parent, list;
};

// Creates a visible 500 x 400 parent and a report list view with five 70-pixel columns. The parent
// uses the class main registers, so the class must be registered first. With ownerData the list
// stores no rows and asks the parent for texts through LVN_GETDISPINFOW.
Lists MakeList(bool ownerData) {
  HWND parent = CreateWindowExW(0, L"RosterCostsParent", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                  LVS_NOSORTHEADER | (ownerData ? LVS_OWNERDATA : 0),
                              8, 8, 368, 336, parent, reinterpret_cast<HMENU>(1001), GetModuleHandleW(nullptr), nullptr);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const wchar_t* headers[] = {L"序号", L"姓名", L"性别", L"身份证号码", L"生成照片情况"};
  for (int i = 0; i < 5; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(headers[i]);
    column.cx = 70;
    ListView_InsertColumn(list, i, &column);
  }
  return {parent, list};
}

// Dispatches everything queued, so messages left by destroyed windows are drained before the next
// measurement.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

double Time(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Prints the total and the per-item cost in microseconds: 250 ms over 5000 rows prints 50.0 us
// each.
void Report(const char* what, double ms, int count) {
  std::printf("%-58s %8.1f ms  %7.1f us each\n", what, ms, ms * 1000 / count);
}

// Gives 18 characters: ten fixed digits followed by 10000000 + i. For example, i = 0 ends in
// 10000000 and i = 4999 ends in 10004999.
std::wstring Id(int i) { return L"4401012010" + std::to_wstring(10000000 + i); }

// The roster filled as the program did: a row inserted, four texts set.
void FillRows(HWND list, int rows) {
  // Redraw stays off while rows go in, so the list does not repaint per insert. It is turned back
  // on, invalidated and painted once at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < rows; ++i) {
    std::wstring number = std::to_wstring(i + 1), id = Id(i);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = number.data();
    // LVM_INSERTITEMW returns the index where the row went, and the three texts are set on that
    // index.
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    const wchar_t* cells[] = {L"学生", L"男", id.c_str()};
    for (int c = 0; c < 3; ++c) {
      LVITEMW cell{};
      cell.iSubItem = c + 1;
      cell.pszText = const_cast<wchar_t*>(cells[c]);
      SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    }
  }
  // Selects and focuses the row ten from the end: row 4990 of 5000, matching the stored row of the
  // import.
  ListView_SetItemState(list, rows - 10, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  // Scrolls the selected row into view. UpdateWindow forces the paint inside the timed part.
  ListView_EnsureVisible(list, rows - 10, FALSE);
  UpdateWindow(list);
}

void MeasureFill(const char* label, int rows) {
  Lists w = MakeList(false);
  notifications = 0;
  const double ms = Time([&] { FillRows(w.list, rows); });
  std::printf("%s (%d notifications to the parent)\n", label, notifications);
  Report("  insert + 3 texts per row, redraw off, select, scroll", ms, rows);
  // Clearing is timed on its own and reported per row.
  const double clear = Time([&] { ListView_DeleteAllItems(w.list); });
  Report("  delete all rows", clear, rows);
  DestroyWindow(w.parent);
  Pump();
}

void MeasureOwnerData(int rows) {
  Lists w = MakeList(true);
  notifications = 0;
  const double ms = Time([&] {
    // Only the count is passed, so nothing per row is stored. The per-row cost left is the text
    // requests for the rows UpdateWindow paints.
    SendMessageW(w.list, LVM_SETITEMCOUNT, rows, 0);
    ListView_SetItemState(w.list, rows - 10, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(w.list, rows - 10, FALSE);
    UpdateWindow(w.list);
  });
  std::printf("owner-data list (%d notifications to the parent, texts of visible rows included)\n", notifications);
  Report("  row count, select, scroll, paint the visible rows", ms, rows);
  DestroyWindow(w.parent);
  Pump();
}

// Each step of the check as the program took it, for every student.
void MeasureCheckSteps(int students, const std::string& folder) {
  Lists w = MakeList(false);
  FillRows(w.list, students);
  // A hidden edit and checkbox stand in for the controls the check reads. The edit is read once
  // through GetDlgItem on id 2001 and once by its handle, which makes the two size box reads per
  // student.
  HWND minimum = CreateWindowExW(0, L"EDIT", L"10", WS_CHILD, 0, 0, 50, 20, w.parent, reinterpret_cast<HMENU>(2001),
                                 nullptr, nullptr);
  HWND option = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, w.parent,
                                reinterpret_cast<HMENU>(2002), nullptr, nullptr);
  std::printf("the one-click check, step by step, %d students\n", students);
  Report("  two cells read per student (LVM_GETITEMTEXT)", Time([&] {
           wchar_t buffer[256];
           for (int i = 0; i < students; ++i)
             for (int c : {1, 3}) {
               LVITEMW item{};
               item.iSubItem = c;
               item.pszText = buffer;
               item.cchTextMax = 256;
               SendMessageW(w.list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
             }
         }),
         students);
  Report("  option and two size boxes read per student", Time([&] {
           wchar_t buffer[64];
           for (int i = 0; i < students; ++i) {
             SendMessageW(option, BM_GETCHECK, 0, 0);
             GetWindowTextW(GetDlgItem(w.parent, 2001), buffer, 64);
             GetWindowTextW(minimum, buffer, 64);
           }
         }),
         students);
  // Builds folder\ID.jpg, the same names main wrote, so every lookup finds a file.
  const auto path = [&](int i) { return folder + "\\" + xj::Narrow(Id(i)) + ".jpg"; };
  // This and the next two steps query the same files in three ways, each once per student.
  Report("  does the photo exist (GetFileAttributesW)", Time([&] {
           for (int i = 0; i < students; ++i) xj::FileExists(path(i));
         }),
         students);
  Report("  size on disk (GetCompressedFileSizeW)", Time([&] {
           for (int i = 0; i < students; ++i) xj::FileSizeOnDisk(path(i));
         }),
         students);
  Report("  size and attributes (GetFileAttributesExW)", Time([&] {
           WIN32_FILE_ATTRIBUTE_DATA data;
           for (int i = 0; i < students; ++i)
             GetFileAttributesExW(xj::Widen(path(i)).c_str(), GetFileExInfoStandard, &data);
         }),
         students);
  // Every status cell is written with redraw off. Redraw is turned back on inside the timing, but
  // no paint is forced.
  Report("  status cell written (LVM_SETITEMTEXT), redraw off", Time([&] {
           SendMessageW(w.list, WM_SETREDRAW, FALSE, 0);
           for (int i = 0; i < students; ++i) {
             LVITEMW cell{};
             cell.iSubItem = 4;
             cell.pszText = const_cast<wchar_t*>(L"合格");
             SendMessageW(w.list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&cell));
           }
           SendMessageW(w.list, WM_SETREDRAW, TRUE, 0);
         }),
         students);
  int listed = 0;
  // A single listing of the whole folder, divided by the student count only so it compares with
  // the per-file calls above. listed counts every entry the search returns, so it can differ from
  // the number of photos.
  Report("  one listing of the photo folder (FindFirstFileExW)", Time([&] {
           WIN32_FIND_DATAW found;
           HANDLE find = FindFirstFileExW(xj::Widen(folder + "\\*").c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
           if (find == INVALID_HANDLE_VALUE) return;
           do ++listed;
           while (FindNextFileW(find, &found));
           FindClose(find);
         }),
         students);
  std::printf("  (the listing held %d entries)\n", listed);
  DestroyWindow(w.parent);
  Pump();
}

// A message box as the check ends with one, owned by a window: from the
// call until its modal loop takes a message posted before it (the box is
// on the screen by then), and until the call returns once that message has
// pressed OK. Medians of seven.
HWND boxOwner = nullptr;
// These are shared with BoxPresserProc: the time of the MessageBoxW call and the time its WM_APP
// was handled.
Clock::time_point boxCalled, boxUp;
// The WM_APP is posted before MessageBoxW, so it is handled only once the box's modal loop
// dispatches messages. The proc then records the time and posts IDOK to the owner's last active
// popup, which is the box while it is up.
LRESULT CALLBACK BoxPresserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    boxUp = Clock::now();
    if (HWND box = GetLastActivePopup(boxOwner); box && box != boxOwner) PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MeasureMessageBox() {
  Lists w = MakeList(true);
  boxOwner = w.parent;
  // HWND_MESSAGE makes a message-only window. It is never shown, but messages posted to it are
  // dispatched by any loop on this thread, including the box's.
  HWND presser = CreateWindowExW(0, L"RosterCostsPresser", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  std::vector<double> up, whole;
  for (int i = 0; i < 7; ++i) {
    // Drains the queue first, so no older message is handled ahead of WM_APP and shifts boxUp.
    Pump();
    PostMessageW(presser, WM_APP, 0, 0);
    boxCalled = Clock::now();
    MessageBoxW(w.parent, L"一键检测完毕，可以制作压缩包。", L"提示：", MB_OK);
    const auto back = Clock::now();
    // After sorting the seven times, index 3 is the median and index 0 the best.
    up.push_back(std::chrono::duration<double, std::milli>(boxUp - boxCalled).count());
    whole.push_back(std::chrono::duration<double, std::milli>(back - boxCalled).count());
  }
  std::sort(up.begin(), up.end());
  std::sort(whole.begin(), whole.end());
  std::printf("a message box over the list's window (medians of 7)\n");
  std::printf("  %-56s %8.1f ms (best %.1f)\n", "called until its loop runs (it is on the screen)", up[3], up[0]);
  std::printf("  %-56s %8.1f ms (best %.1f)\n", "called until it returns, OK pressed at once", whole[3], whole[0]);
  DestroyWindow(presser);
  DestroyWindow(w.parent);
  Pump();
}

// The check as the program runs it (CheckClass over the roster, one
// listing of the folder), for every student.
void MeasureCheckClass(int students, const std::string& runDirectory) {
  // The IDs are the ones whose files main wrote, so every student has a photo in the folder.
  std::vector<xj::TemplateRow> rows;
  for (int i = 0; i < students; ++i) rows.push_back({std::to_string(i + 1), "学生", "男", xj::Narrow(Id(i))});
  xj::Roster roster;
  roster.Replace(std::move(rows));
  // The run directory is passed here, not its images folder. The check lists the images folder
  // inside it, as main's comment notes.
  const xj::CheckOptions options{runDirectory, false, 0, 500};
  int qualified = 0;
  Report("CheckClass over the roster", Time([&] { qualified = xj::CheckClass(roster, options); }), students);
  std::printf("  (%d of %d qualified)\n", qualified, students);
}

// Each step of 导入模板 short of the list, on a given workbook or on one of
// that many students written here.
void MeasureImportSteps(const std::string& path) {
  std::printf("the import, step by step, %s\n", path.c_str());
  std::optional<std::string> bytes;
  double read = 0;
  // A path made only of digits is taken as a student count. A workbook of that many students is
  // built in memory, and the file read stays at 0 ms.
  if (path.find_first_not_of("0123456789") == std::string::npos) {
    std::vector<std::array<std::string, 4>> students;
    for (int i = 0; i < std::stoi(path); ++i)
      students.push_back({std::to_string(i + 1), "学生" + std::to_string(i + 1), i % 2 ? "女" : "男",
                          "4401012010" + std::to_string(10000000 + i)});
    bytes = xj::test::RosterWorkbook(students);
  } else {
    read = Time([&] { bytes = xj::ReadFileBytes(path); });
  }
  if (!bytes) return;
  std::optional<xj::RosterSheet> sheet;
  const double parse = Time([&] {
    sheet = xj::ReadRosterSheet({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  });
  if (!sheet) return;
  const int rows = static_cast<int>(sheet->rows.size());
  Report("  file read", read, rows);
  Report("  workbook parsed", parse, rows);
  xj::Roster roster;
  Report("  rows made", Time([&] {
           // These three steps are timed together as one figure.
           xj::DropTrailingEmptyRows(sheet->rows);
           xj::UpperFirstXOfIds(sheet->rows);
           roster.Replace(std::move(sheet->rows));
         }),
         rows);
  Report("  ID warnings", Time([&] {
           std::vector<std::string> ids;
           // Each row's ID cell is gathered and IdWarnings runs over all of them. Its result is
           // discarded, since only the time counts.
           for (int row = 0; row < roster.RowCount(); ++row) ids.push_back(roster.Cell(row, xj::k身份证号码));
           xj::IdWarnings(ids);
         }),
         rows);
}

}  // namespace

int main(int argc, char** argv) {
  // The defaults are 5000 list rows and 3000 students. atoi gives 0 for text that is not a number.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int students = argc > 2 ? std::atoi(argv[2]) : 3000;
  // With a workbook or count as the third argument, only the import steps run. They need no
  // window, so the program returns before any class is registered.
  if (argc > 3) {
    MeasureImportSteps(argv[3]);
    return 0;
  }
  // InitCommonControls loads the list view class before any list is created. Both registrations
  // reuse wc, changing only the proc and the name.
  InitCommonControls();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RosterCostsParent";
  RegisterClassW(&wc);

  wc.lpfnWndProc = BoxPresserProc;
  wc.lpszClassName = L"RosterCostsPresser";
  RegisterClassW(&wc);

  // A run directory: its photo folder is what the check lists.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps runs that overlap in time from sharing a folder.
  const std::string runDirectory = xj::Narrow(temp) + "roster_costs_" + std::to_string(GetCurrentProcessId());
  const std::string folder = runDirectory + "\\images";
  xj::EnsureDirectory(folder);
  // Each photo is 20000 + i bytes of 'x', so sizes differ from file to file.
  for (int i = 0; i < students; ++i)
    xj::WriteNewFile(folder + "\\" + xj::Narrow(Id(i)) + ".jpg", std::string(20000 + i, 'x'));

  MeasureFill("report list, no skin", rows);
  MeasureOwnerData(rows);
  MeasureCheckSteps(students, folder);
  // CheckClass is run only in this first pass. The skinned pass below repeats the window-based
  // measurements.
  MeasureCheckClass(students, runDirectory);
  MeasureMessageBox();

  // Every window made from here on is skinned, as the program's are.
  const auto image = xj::ReadFileBytes(XJ_SKIN_COMPONENT);
  const auto data = xj::ReadFileBytes(XJ_SKIN_DATA);
  xj::MemoryModule skin;
  if (!image || !data || !skin.Load({reinterpret_cast<const uint8_t*>(image->data()), image->size()}) ||
      xj::CallExport(skin, "SkinAttach",
                     {reinterpret_cast<uintptr_t>(data->data()), data->size(), uintptr_t{0}, 0, 0, 0})
              .value_or(0) != 1) {
    std::fprintf(stderr, "the skin did not attach\n");
    return 1;
  }
  std::printf("--- with the skin attached ---\n");
  MeasureFill("report list, skinned", rows);
  MeasureOwnerData(rows);
  MeasureCheckSteps(students, folder);
  MeasureMessageBox();
  // Deletes the run directory together with every photo written into it.
  xj::RemoveTree(runDirectory);
  return 0;
}
