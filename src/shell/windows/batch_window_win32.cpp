/*
 * Matches the files of a folder to roster students and frames and saves them on pool workers. The
 * constructor copies each roster row into entries_ and matches the folder's files into items_. Run
 * then makes the window and disables the owner, and spins its own message loop until the window is
 * destroyed. Start copies items_ into results_ and posts one job per queued file; each job writes
 * its outcome through Report and posts kDoneMessage and kWorkerEndedMessage. On the GUI thread,
 * Finished copies the result into items_ and updates the roster, and WorkerEnded counts running_
 * down to the summary. Only the GUI thread touches items_; queue_, results_, checks_ and
 * overwrite_ are shared under mutex_.
 */
#include "shell/windows/batch_window_win32.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <algorithm>

#include "base/dpi.h"
#include "base/file_io.h"
#include "base/gui_thread_win32.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "roster/batch_item.h"
#include "shell/auto_framing_win32.h"
#include "shell/backdrop_win32.h"
#include "shell/control_ids.h"

namespace xj {
namespace {

constexpr int kWidth = 640, kHeight = 470;
constexpr const char* kTitle = "批量导入照片";

enum Column { kFile, kStudent, kHow, kResult, kCheck };

// Every file (or every one of `only`) with its first bytes: a picture is
// known by its content.
std::vector<FolderEntry> PictureFiles(const std::string& folder, const std::vector<std::string>& only) {
  std::vector<FolderEntry> files;
  // If the folder cannot be listed, the list is empty and the window opens with no files.
  for (const FolderFile& file : FilesIn(folder).value_or(std::vector<FolderFile>{})) {
    // Names must match exactly; an empty `only` keeps every file.
    if (!only.empty() && std::find(only.begin(), only.end(), file.name) == only.end()) continue;
    // A head that cannot be read becomes an empty string, so the file still reaches MatchFiles.
    files.push_back({file.name, ReadFileHead(folder + "\\" + file.name, kFileHeadSize).value_or("")});
  }
  // std::string comparison sorts by bytes, not locale order, and this order is the order of rows
  // in the list.
  std::sort(files.begin(), files.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return files;
}

void SetCellText(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = Widen(text);
  ListView_SetItemText(list, row, column, wide.data());
}

}  // namespace

std::string PickFolder(HWND owner) {
  std::string folder;
  // S_FALSE (already initialised) counts as success and still needs CoUninitialize;
  // RPC_E_CHANGED_MODE fails, so no uninit is paired with it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    if (SUCCEEDED(com)) CoUninitialize();
    return folder;
  }
  DWORD options = 0;
  dialog->GetOptions(&options);
  // Keeps the dialog's default options. FOS_FORCEFILESYSTEM restricts the choice to real
  // file-system folders, so the SIGDN_FILESYSPATH request below can return a path.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  dialog->SetTitle(L"选择照片所在的文件夹");
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    wchar_t* path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      folder = Narrow(path);
      // GetDisplayName allocates the string with the COM allocator, so it is freed with
      // CoTaskMemFree.
      CoTaskMemFree(path);
    }
    item->Release();
  }
  dialog->Release();
  if (SUCCEEDED(com)) CoUninitialize();
  return folder;
}

BatchWindow::BatchWindow(HWND owner, const std::string& folder, const std::vector<std::string>& only,
                         RosterList& roster, const Settings& settings)
    : owner_(owner), folder_(folder), only_(only.size()), roster_(roster), settings_(settings) {
  while (!folder_.empty() && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
  // entries_[i] is a snapshot of roster row i taken when the window opens, and items refer to
  // students by this index.
  for (int row = 0; row < roster_.RowCount(); ++row)
    entries_.push_back({row, roster_.Cell(row, k序号), roster_.Cell(row, k姓名), roster_.Cell(row, k身份证号码)});
  items_ = MatchFiles(PictureFiles(folder_, only), entries_);
}

void BatchWindow::Run(HWND owner, const std::string& folder, const std::vector<std::string>& only, RosterList& roster,
                      const Settings& settings) {
  const HINSTANCE instance = InstanceOf(owner);
  RegisterWindowClass(instance, 批量窗口::kClassName, Proc);
  // The object lives on this stack frame; the loop below keeps Run from returning while the window
  // exists.
  BatchWindow window(owner, folder, only, roster, settings);
  const SIZE size = ScaledWindowSize(kWidth, kHeight, DpiOf(owner));
  const POINT at = CenteredOnScreen(size.cx, size.cy);
  window.hwnd_ = CreateWindowExW(0, 批量窗口::kClassName, Widen(kTitle).c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, at.x, at.y, size.cx, size.cy,
                                 owner, nullptr, instance, &window);
  // When creation fails the owner was never disabled, so returning is enough.
  if (!window.hwnd_) return;
  // Called after CreateWindowExW returns because Proc forwards only once hwnd_ matches; messages
  // sent during creation go to DefWindowProcW.
  window.OnCreate();
  EnableWindow(owner, FALSE);
  ShowWindow(window.hwnd_, SW_SHOW);
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop just as the window's
  // destruction does.
  while (IsWindow(window.hwnd_) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled again before it is activated, so it can take the focus back.
  EnableWindow(owner, TRUE);
  SetActiveWindow(owner);
}

LRESULT CALLBACK BatchWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<BatchWindow>(hwnd, message, lParam);
  if (self && self->hwnd_ == hwnd)
    return HandledSafely(hwnd, [&] { return self->OnMessage(message, wParam, lParam); });
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT BatchWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == 批量窗口::学生组合框) {
        // filling_ is set while the window changes the combo itself, so those notifications do not
        // filter again or assign a student.
        if (HIWORD(wParam) == CBN_EDITCHANGE && !filling_) FilterStudents();
        if (HIWORD(wParam) == CBN_SELENDOK && !filling_) GiveSelected();
        return 0;
      }
      if (HIWORD(wParam) != BN_CLICKED) break;
      if (LOWORD(wParam) == 批量窗口::开始按钮) Start();
      if (LOWORD(wParam) == 批量窗口::取消按钮) {
        std::lock_guard lock(mutex_);
        // Taken under mutex_ because workers check queue_.Cancelled() under the same lock before
        // starting a file.
        queue_.Cancel();
        EnableWindow(Control(批量窗口::取消按钮), FALSE);
      }
      if (LOWORD(wParam) == 批量窗口::关闭按钮) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == 批量窗口::文件列表 && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // XOR keeps only the state bits that changed, so focus-only changes are ignored and only
        // selection changes call OnSelect.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) OnSelect();
      }
      break;
    }
    case kDoneMessage: Finished(static_cast<int>(wParam)); return 0;
    case WM_DPICHANGED: FollowDpiChange(hwnd_, wParam, lParam); return 0;
    case kWorkerEndedMessage: WorkerEnded(); return 0;
    case WM_CLOSE:
      // Closing during a run stops it after the photos in hand.
      StopWorkers();
      DestroyWindow(hwnd_);
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void BatchWindow::OnCreate() {
  using namespace 批量窗口;
  const ChildSpec children[] = {
      {文件夹标签, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 8, 8, 616, 18, ""},
      {文件列表, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 8, 30, 616, 288,
       ""},
      {指定标签, L"STATIC", SS_LEFT | SS_NOPREFIX, 8, 329, 100, 18, "选中文件指定给："},
      {学生组合框, WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, 110, 325, 300,
       220, ""},
      {覆盖选择框, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 360, 110, 20, "覆盖已有照片"},
      {进度条, PROGRESS_CLASSW, 0, 124, 360, 330, 20, ""},
      {开始按钮, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 470, 358, 70, 24, "开始"},
      {取消按钮, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 552, 358, 70, 24, "取消"},
      {结果标签, L"STATIC", SS_LEFT | SS_NOPREFIX, 8, 392, 536, 40, ""},
      {关闭按钮, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 552, 398, 70, 24, "关闭"},
  };
  CreateChildren(hwnd_, children);
  // For three dropped files this reads "拖入的3个文件，在文件夹：" followed by the folder.
  SetText(Control(文件夹标签),
          only_ ? "拖入的" + std::to_string(only_) + "个文件，在文件夹：" + folder_ : "文件夹：" + folder_);
  HWND list = Control(文件列表);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const std::pair<const char*, int> columns[] = {{"文件", 200}, {"学生", 130}, {"匹配", 90}, {"结果", 90}, {"照片检查", 80}};
  int index = 0;
  for (const auto& [header, width] : columns) {
    std::wstring text = Widen(header);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text.data();
    column.cx = Scaled(width, DpiOf(hwnd_));
    ListView_InsertColumn(list, index++, &column);
  }
  FillList();
  int waiting = 0;
  // The bool adds 1 for each waiting item.
  for (const BatchItem& item : items_) waiting += item.state == BatchState::kWaiting;
  EnableWindow(Control(开始按钮), waiting > 0);
  SetText(Control(结果标签),
          "共 " + std::to_string(items_.size()) + " 个图片文件，匹配到学生的 " + std::to_string(waiting) + " 个。");
}

void BatchWindow::FillList() {
  HWND list = Control(批量窗口::文件列表);
  // Redraw stays off during the bulk insert and is turned on again after the last row.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    std::wstring file = Widen(items_[i].file);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = file.data();
    ListView_InsertItem(list, &item);
    // Subitem cells can only be set once the row exists, so each row is filled right after it is
    // inserted.
    ShowItem(i);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void BatchWindow::ShowItem(int index) {
  HWND list = Control(批量窗口::文件列表);
  const BatchItem& item = items_[index];
  std::string student;
  // A negative student means no match, and the cell stays blank.
  if (item.student >= 0) student = entries_[item.student].number + " " + entries_[item.student].name;
  SetCellText(list, index, kStudent, student);
  SetCellText(list, index, kHow, MatchText(item.how));
  SetCellText(list, index, kResult, StateText(item));
}

int BatchWindow::SelectedItem() const {
  // Starting from -1 searches from the first row; the result is -1 when nothing is selected.
  return static_cast<int>(SendMessageW(Control(批量窗口::文件列表), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// 开始 runs what waits, also after 取消 or once files were given by hand;
// choosing a student waits while a run is on.
void BatchWindow::ShowButtons() {
  const bool idle = running_ == 0;
  const bool waiting = std::any_of(items_.begin(), items_.end(),
                                   [](const BatchItem& item) { return item.state == BatchState::kWaiting; });
  EnableWindow(Control(批量窗口::开始按钮), idle && waiting);
  EnableWindow(Control(批量窗口::覆盖选择框), idle);
  const int selected = SelectedItem();
  const bool choosable =
      idle && selected >= 0 && selected < static_cast<int>(items_.size()) &&
      (items_[selected].state == BatchState::kUnmatched || items_[selected].state == BatchState::kSharedName ||
       items_[selected].state == BatchState::kConflict);
  EnableWindow(Control(批量窗口::学生组合框), choosable);
}

void BatchWindow::OnSelect() {
  ShowButtons();
  // Clearing the text would raise CBN_EDITCHANGE, which filling_ silences; FilterStudents then
  // lists the whole roster for the empty text.
  filling_ = true;
  SetText(Control(批量窗口::学生组合框), "");
  filling_ = false;
  FilterStudents();
}

// The roster in the drop-down list, narrowed to the students whose 序号,
// name or ID hold what was typed.
void BatchWindow::FilterStudents() {
  HWND combo = Control(批量窗口::学生组合框);
  const std::string typed = GetText(combo);
  // Both the typed text and each label pass through FoldName, so matching compares folded forms as
  // substrings.
  const std::string wanted = FoldName(typed);
  DWORD caret = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&caret), 0);
  filling_ = true;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const RosterEntry& entry = entries_[i];
    const std::string label = entry.number + " " + entry.name + " " + entry.id;
    if (!wanted.empty() && FoldName(label).find(wanted) == std::string::npos) continue;
    const std::wstring text = Widen(label);
    const auto at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The item data holds the entries_ index, since after filtering a combo position no longer
    // equals the roster index.
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
  SetText(combo, typed);
  if (!typed.empty() && IsWindowEnabled(combo)) {
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));  // the list hides it
  }
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
  filling_ = false;
}

void BatchWindow::GiveSelected() {
  HWND combo = Control(批量窗口::学生组合框);
  const int chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const int index = SelectedItem();
  // Nothing is assigned during a run, or when no list row or combo entry is chosen.
  if (chosen < 0 || index < 0 || index >= static_cast<int>(items_.size()) || running_ > 0) return;
  const int student = static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
  if (student < 0 || student >= static_cast<int>(entries_.size())) return;
  GiveByHand(items_, index, student);
  // Every row is refreshed, not just `index`, because GiveByHand works on the whole list.
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) ShowItem(i);
  ShowButtons();
  SetText(Control(批量窗口::结果标签), items_[index].file + " 已指定给 " + entries_[student].number + " " +
                                          entries_[student].name + "，点击“开始”处理。");
}

void BatchWindow::Start() {
  if (running_ > 0) return;
  EnableWindow(Control(批量窗口::开始按钮), FALSE);
  EnableWindow(Control(批量窗口::学生组合框), FALSE);
  EnableWindow(Control(批量窗口::覆盖选择框), FALSE);
  EnableWindow(Control(批量窗口::取消按钮), TRUE);
  std::vector<int> order;
  {
    std::lock_guard lock(mutex_);
    // The queue is rebuilt from items_, and Take drains its indexes into order until it returns a
    // negative value; three waiting files give three indexes.
    queue_ = BatchQueue(items_);
    for (int index; (index = queue_.Take()) >= 0;) order.push_back(index);
    // Workers write only results_, never items_, which Finished later copies over one index at a
    // time.
    results_ = items_;
    checks_.assign(items_.size(), std::string());
    // The checkbox is read once on the GUI thread; each worker copies it under the lock.
    overwrite_ = IsChecked(Control(批量窗口::覆盖选择框));
  }
  SendMessageW(Control(批量窗口::进度条), PBM_SETRANGE32, 0, static_cast<LPARAM>(order.size()));
  SendMessageW(Control(批量窗口::进度条), PBM_SETPOS, 0, 0);
  SetText(Control(批量窗口::结果标签), "正在处理……");
  // One job a file, each answering once with kWorkerEndedMessage: run,
  // failed or, after 取消, skipped.
  running_ = std::max(1, static_cast<int>(order.size()));
  if (order.empty()) PostMessageW(hwnd_, kWorkerEndedMessage, 0, 0);
  for (const int index : order) {
    // The second callable handles a job that stopped with an error: it still reports the file and
    // posts the end message, so running_ can reach zero.
    jobs_.Post([this, index] { RunItem(index); },
               [this, index](const std::string&) {
                 // Whatever stopped it (a picture too large for memory),
                 // the file is reported as not read and the run goes on.
                 BatchItem item;
                 {
                   std::lock_guard lock(mutex_);
                   item = results_[index];
                 }
                 item.state = BatchState::kUnreadable;
                 Report(index, item);
                 PostMessageW(hwnd_, kWorkerEndedMessage, 0, 0);
               });
  }
}

// On a worker: one file, with the worker's own face finder.
void BatchWindow::RunItem(int index) {
  BelowWindowThread();
  BatchItem item;
  // overwrite is filled in below under the lock, together with the cancel check.
  BatchRun run{settings_.runDirectory, folder_, settings_.photo, false, ThreadFaceFinder(), std::nullopt,
               MoveToRecycleBin};
  {
    std::lock_guard lock(mutex_);
    // A file skipped after 取消 posts only the end message; with no Report, its item keeps its
    // earlier state.
    if (queue_.Cancelled()) {
      PostMessageW(hwnd_, kWorkerEndedMessage, 0, 0);
      return;
    }
    item = results_[index];
    run.overwrite = overwrite_;
  }
  run.mend = settings_.mend;
  if (settings_.backdrop) {
    const PersonSegmenter* segmenter = ThreadSegmenter();
    // Without the model no photo can be laid on the colour: none is framed.
    if (!segmenter) run.finder = nullptr;
    if (segmenter) run.backdrop.emplace(BackdropRequest{*segmenter, *settings_.backdrop});
  }
  // entries_ and settings_ are read without the lock; the shown code changes neither after
  // construction.
  const BatchOutcome outcome = RunBatchItem(item, entries_[item.student], run);
  item.state = outcome.state;
  item.kb = outcome.kb;
  // Only a passed photo has a check to keep.
  if (outcome.state == BatchState::kPassed) {
    std::lock_guard lock(mutex_);
    checks_[index] = outcome.check;
  }
  Report(index, item);
  PostMessageW(hwnd_, kWorkerEndedMessage, 0, 0);
}

void BatchWindow::Report(int index, const BatchItem& item) {
  {
    std::lock_guard lock(mutex_);
    results_[index] = item;
    // The result and the queue's finished count change under one lock, so Done() in Finished never
    // counts a result that is not yet in results_.
    queue_.Finished();
  }
  PostMessageW(hwnd_, kDoneMessage, static_cast<WPARAM>(index), 0);
}

void BatchWindow::Finished(int index) {
  int done;
  {
    std::lock_guard lock(mutex_);
    // Only this index is copied; the other items may still be running.
    items_[index] = results_[index];
    done = queue_.Done();
  }
  ShowItem(index);
  const BatchItem& item = items_[index];
  const int row = entries_[item.student].row;
  std::string check;
  {
    std::lock_guard lock(mutex_);
    // Bounds-checked because checks_ is only sized by Start.
    if (static_cast<size_t>(index) < checks_.size()) check = checks_[index];
  }
  if (item.state == BatchState::kPassed) {
    SetCellText(Control(批量窗口::文件列表), index, kCheck, check);
    roster_.SetPhotoCheck(row, check);
  }
  // A failed photo clears any earlier check text in the roster.
  if (item.state == BatchState::kFailed) roster_.SetPhotoCheck(row, "");
  if (item.state == BatchState::kPassed) roster_.SetStatus(row, PhotoStatus::kQualified);
  if (item.state == BatchState::kFailed) roster_.SetStatus(row, PhotoStatus::kFailed);
  SendMessageW(Control(批量窗口::进度条), PBM_SETPOS, done, 0);
  ListView_EnsureVisible(Control(批量窗口::文件列表), index, FALSE);
}

void BatchWindow::WorkerEnded() {
  // Returns until the last job has answered; only then do the buttons and summary change.
  if (--running_ > 0) return;
  bool cancelled;
  {
    std::lock_guard lock(mutex_);
    cancelled = queue_.Cancelled();
  }
  EnableWindow(Control(批量窗口::取消按钮), FALSE);
  ShowButtons();
  SetText(Control(批量窗口::结果标签), BatchSummary(items_, cancelled));
}

void BatchWindow::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    queue_.Cancel();
  }
  // Pool jobs are cancelled and awaited so no worker still uses this object, which lives on Run's
  // stack, after the window is gone.
  jobs_.Cancel();
  jobs_.Wait();
  // End messages posted to the destroyed window are lost, so the count is zeroed here.
  running_ = 0;
  // Photos saved after the last message was handled still reach the roster.
  for (int i = 0; i < static_cast<int>(items_.size()); ++i)
    if (results_.size() == items_.size() && results_[i].state != items_[i].state) Finished(i);
}

}  // namespace xj
