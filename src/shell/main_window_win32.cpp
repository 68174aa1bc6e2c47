/*
 * Builds and runs the main window: it registers the window classes, creates the top-level window
 * centred at its design size, and on WM_CREATE makes every child control from the layout table and
 * then runs the start-up sequence. Messages arrive at the static Proc, which finds the MainWindow
 * object and routes each one to a handler. Most handlers forward to helper objects held in
 * optionals, which exist only after RunStartup has emplaced them in dependency order, so several
 * handlers test them first. The frame object owns placement: its callback gives the preview space
 * and DPI to the preview pane and the roster list whenever the layout changes.
 */
#include "shell/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "base/file_io.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "bulletin/web_link_win32.h"
#include "roster/photo_store.h"
#include "settings/settings_keys.h"
#include "settings/startup.h"
#include "shell/main_window_layout.h"
#include "shell/student_labels.h"
#include "shell/windows/batch_window_win32.h"

namespace xj {
namespace {

constexpr char kCloseQuestion[] = "是否关闭 禾页学籍照片采集处理软件?";
constexpr char kConfirmTitle[] = "请您确认：";

// One kind's window class and base styles; CreateControls adds WS_CHILD, visibility, disabling,
// grouping and slider tick styles on top.
struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

// kEdit and kNumberEdit share the EDIT class: a number edit differs only by the subclass
// CreateControls installs on it.
ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kListView:
      // Report view with one selection that stays visible without focus, headers that cannot be
      // clicked to sort, plus RosterList's own style bits.
      return {WC_LISTVIEWW,
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | RosterList::kStyle | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::kCanvas: return {kCanvasClassName, 0, 0};
    case ControlKind::kSlider: return {TRACKBAR_CLASSW, TBS_HORZ | WS_TABSTOP, 0};
    case ControlKind::kLabel: return {L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    case ControlKind::kButton: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::kGroupBox: return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::kRadio: return {L"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, 0};
    case ControlKind::kCheckBox: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::kEdit:
    case ControlKind::kNumberEdit: return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::kLink: return {WC_LINK, WS_TABSTOP, 0};
    case ControlKind::kDropList: return {WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
  }
  // Reached only by a value outside the enum, which gets a plain static.
  return {L"STATIC", 0, 0};
}

// The size boxes take only "-" and the digits; control keys pass.
LRESULT CALLBACK NumberEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // Characters below 0x20 are control keys such as backspace and pass; any other character that is
  // not '-' or a digit is swallowed by returning 0 without the default processing.
  if (message == WM_CHAR && wParam >= 0x20 && wParam != L'-' && !(wParam >= L'0' && wParam <= L'9')) return 0;
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The id must have an entry in MainWindowSliders, since the found element is dereferenced
// unchecked.
const SliderSpec& SliderOf(控件 id) {
  const auto sliders = MainWindowSliders();
  return *std::find_if(sliders.begin(), sliders.end(), [&](const SliderSpec& s) { return s.id == id; });
}

// Range and steps are set without redrawing; only the last call, setting the position, redraws. A
// tick frequency of 1 gives a mark at every unit, shown only when TBS_AUTOTICKS was set at
// creation.
void SetUpSlider(HWND slider, const SliderSpec& s) {
  SendMessageW(slider, TBM_SETRANGEMIN, FALSE, s.min);
  SendMessageW(slider, TBM_SETRANGEMAX, FALSE, s.max);
  SendMessageW(slider, TBM_SETLINESIZE, 0, s.lineStep);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, s.pageStep);
  SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
  SendMessageW(slider, TBM_SETPOS, TRUE, s.position);
}

}  // namespace

// The canvas and camera classes are registered first because WM_CREATE, sent from inside
// CreateWindowExW, creates children of those classes; `this` goes in as the creation parameter so
// Proc can find the object.
bool MainWindow::Create(HINSTANCE instance, int showCommand) {
  PreviewPane::RegisterCanvasClass(instance);
  CameraWindow::RegisterClasses(instance);
  RegisterWindowClass(instance, kClassName, Proc);

  // No WS_CLIPCHILDREN: the group box leaves its inside to the window's background.
  const SIZE size = MainWindowFrame::DesignWindowSize();
  const POINT at = CenteredOnScreen(size.cx, size.cy);
  if (!CreateWindowExW(0, kClassName, L"", MainWindowFrame::kStyle, at.x, at.y, size.cx, size.cy, nullptr, nullptr,
                       instance, this))
    return false;
  // settings_ already exists here, since RunStartup ran during WM_CREATE; a saved maximised state
  // overrides showCommand.
  const bool maximised = settings_ && frame_.Restore(*settings_);
  ShowWindow(hwnd_, maximised ? SW_SHOWMAXIMIZED : showCommand);
  ::UpdateWindow(hwnd_);  // the system function, not the bulletin's window
  return true;
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages for which no object is known yet go straight to DefWindowProcW.
  auto* self = WindowObject<MainWindow>(hwnd, message, lParam);
  // hwnd_ is recorded at WM_NCCREATE, before WM_CREATE, so OnCreate and the controls it makes can
  // use it.
  if (message == WM_NCCREATE) self->hwnd_ = hwnd;
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return HandledSafely(hwnd, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_HSCROLL: OnHorizontalScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam)); return 0;
    // Only WM_NOTIFY passes a handler's result back, since list view and up-down notifications
    // read it; every other handled message returns 0.
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wParam), lParam); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_SIZE: frame_.Resized(); return 0;
    case WM_GETMINMAXINFO: frame_.LimitSize(*reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_DPICHANGED: frame_.DpiChanged(wParam, lParam); return 0;
    // The place is saved once a move or resize ends, not on every WM_SIZE.
    case WM_EXITSIZEMOVE:
      if (settings_) frame_.Remember(*settings_);
      return 0;
    case GuiThread::kRunMessage: return GuiThread::RunPosted(lParam);
    case ClassCheck::kJudgedMessage:
      if (classCheck_) classCheck_->CheckPhotosStep();
      return 0;
    // Destroys the window directly, so the close question of OnClose is not asked.
    case UpdateWindow::kEndProgramMessage: DestroyWindow(hwnd_); return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Controls are made before RunStartup because start-up looks them up by id.
void MainWindow::OnCreate() {
  skin_.Attach();  // before anything reads the settings file
  gui_.Attach(hwnd_);
  CreateControls();
  RunStartup();
}

void MainWindow::CreateControls() {
  // Attached first so Font and Places below are available; the callback reruns on every new
  // layout.
  frame_.Attach(hwnd_, [this](const MainWindowPlaces& places) {
    preview_.SetSpace(places.previewSpace);
    roster_.FitColumns(frame_.Dpi());
  });
  const HFONT font = frame_.Font();
  const MainWindowPlaces places = frame_.Places();

  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  // Example: radio, radio, button, radio gets WS_GROUP on the first radio, the button and the last
  // radio, but not the second radio.
  bool previousWasRadio = false;
  for (const ControlSpec& spec : MainWindowControls()) {
    const ControlClass cls = ClassOf(spec.kind);
    DWORD style = WS_CHILD | cls.style;
    if (!(spec.flags & kHidden)) style |= WS_VISIBLE;
    if (spec.flags & kDisabled) style |= WS_DISABLED;
    // Each run of radio buttons is one group; every other control ends it.
    const bool isRadio = spec.kind == ControlKind::kRadio;
    if (!isRadio || !previousWasRadio) style |= WS_GROUP;
    previousWasRadio = isRadio;
    if (spec.kind == ControlKind::kSlider) style |= SliderOf(spec.id).ticks ? TBS_AUTOTICKS | TBS_BOTTOM : TBS_NOTICKS;
    const Box at = places.Of(spec.id);
    HWND control =
        CreateWindowExW(cls.exStyle, cls.name, Widen(spec.caption).c_str(), style, at.x, at.y, at.width, at.height,
                        hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (spec.flags & kChecked) SetChecked(control, true);
    if (spec.kind == ControlKind::kNumberEdit) SetWindowSubclass(control, NumberEditProc, 0, 0);
    if (spec.kind == ControlKind::kSlider) SetUpSlider(control, SliderOf(spec.id));
  }

  // Made after the table so each buddy edit already exists; the arrows' places follow the table's
  // in places.controls.
  for (const SpinSpec& s : MainWindowSpins()) {
    const Box at = places.Of(s.arrows);
    HWND arrows = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_NOTHOUSANDS, at.x,
                                  at.y, at.width, at.height, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.arrows)), instance, nullptr);
    SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(s.edit)), 0);
    // The 32-bit range takes the minimum in wParam and the maximum in lParam.
    SendMessageW(arrows, UDM_SETRANGE32, s.min, s.max);
  }

  // Attached only now, when the canvas, zoom slider and list exist.
  preview_.Attach(Control(画板1), Control(滑块条1), places.previewSpace);
  roster_.Attach(Control(信息列表框), frame_.Dpi());
}

// The start-up sequence; nothing here reports a failure.
void MainWindow::RunStartup() {
  SetText(hwnd_, kMainWindowCaption);
  state_.runDirectory = ProgramFolder();
  state_.settingsPath = SettingsPathFor(state_.runDirectory);
  // What a run that was killed could not remove at its end.
  RemoveStaleTemporaryFiles(state_.runDirectory);
  RemoveNamedTemporaryFiles();
  settings_.emplace(state_.settingsPath);
  CreateDefaultSettings(*settings_);
  CountStart(*settings_);
  EnsurePhotoFolder(state_.runDirectory);
  DragAcceptFiles(hwnd_, TRUE);
  state_.previewCanvas = Control(画板1);
  // Order matters: each helper is emplaced after every helper it is given by reference, for
  // example saver_ after photo_ and classCheck_.
  presets_.emplace(hwnd_, *settings_, preview_);
  classCheck_.emplace(hwnd_, state_, roster_);
  photo_.emplace(hwnd_, preview_);
  saver_.emplace(hwnd_, state_, preview_, *photo_, roster_, *classCheck_, gui_,
                 [this](int quality) { presets_->ShowCompression(quality); });
  // 修正 is on unless it was turned off.
  photo_->Restore(settings_->ReadValue(keys::k位置设置, keys::k自动取景) == "1",
                  settings_->ReadValue(keys::k位置设置, keys::k修正) != "0",
                  settings_->ReadValue(keys::k位置设置, keys::k底色));
  preview_.OnTurned([this](int quarters) { photo_->Turned(quarters); });
  intake_.emplace(hwnd_, state_, preview_, roster_, *classCheck_, *saver_, *photo_,
                  [this](const std::string& folder, const std::vector<std::string>& only) { OpenBatch(folder, only); });
  templateImport_.emplace(hwnd_, state_, *settings_, roster_);
  packaging_.emplace(hwnd_, state_, roster_, *classCheck_);
  followUp_.emplace(hwnd_, state_, roster_);
  camera_.emplace(
      hwnd_, state_, preview_, [this] { presets_->ReturnToFileMode(); }, [this] { photo_->ArriveFromCamera(); });
  presets_->RestoreCategory();
  presets_->RestoreCompression();
  presets_->RestoreClassName();
  // The timer id given here is the one OnTimer routes back to the bulletin's slide tick.
  bulletin_.emplace(hwnd_, Control(公告), Control(广告超级链接框), 弹窗时钟);
  bulletin_->LoadBulletin(BulletinEndpoint());
}

void MainWindow::OnClose() {
  // Only OK destroys the window; Cancel leaves it open.
  if (ShowMessage(hwnd_, kCloseQuestion, kConfirmTitle, MessageButtons::kOkCancel)) DestroyWindow(hwnd_);
}

void MainWindow::RemoveNamedTemporaryFiles() const {
  // Nothing is removed while the run directory is still unset.
  if (state_.runDirectory.empty()) return;
  RemoveFile(JoinPath(state_.runDirectory, "tmp.jpg"));
  RemoveFile(JoinPath(state_.runDirectory, kCameraTemporaryFile));
}

// The place is saved before destruction ends the run; PostQuitMessage ends the message loop.
void MainWindow::OnDestroy() {
  if (settings_) frame_.Remember(*settings_);
  RemoveNamedTemporaryFiles();
  preview_.ReleasePicture();
  PostQuitMessage(0);
}

void MainWindow::OnDropFiles(HDROP drop) {
  if (intake_) {
    intake_->Dropped(drop, presets_->Current());
  } else {
    // Without an intake helper the drop handle is released here.
    DragFinish(drop);
  }
}

void MainWindow::OnCommand(int id, int code) {
  // The colour drop list is handled apart: its change arrives as CBN_SELCHANGE, not BN_CLICKED,
  // and the new choice is saved before it is applied.
  if (id == 底色下拉框) {
    if (code == CBN_SELCHANGE && photo_) {
      settings_->WriteValue(keys::k位置设置, keys::k底色, photo_->ColourName());
      photo_->ColourChosen();
    }
    return;
  }
  // presets_ sees each command first; only button clicks it does not take go on, to followUp_ and
  // then to the switch.
  if (!presets_ || presets_->OnCommand(id, code) || code != BN_CLICKED) return;
  const PhotoSettings settings = presets_->Current();
  if (followUp_ && followUp_->OnCommand(id, settings)) return;
  switch (id) {
    case 选择照片: intake_->ChooseFile(settings); break;
    case 保存照片: saver_->SaveCurrentPhoto(settings); break;
    case 导入模板:
      if (templateImport_->Import(settings.upperX)) classCheck_->CheckQuietly(settings);
      // 批量导入 needs students to match photos to.
      EnableWindow(Control(批量导入), roster_.RowCount() > 0);
      break;
    case 一键检测: classCheck_->CheckAll(settings); break;
    case 制压缩包: packaging_->OnClick(settings); break;
    case 清空照片: classCheck_->ClearPhotos(); break;
    case 自动取景选择框:
      // Saved as "1" or "0", the form RunStartup reads back.
      settings_->WriteValue(keys::k位置设置, keys::k自动取景, photo_->AutoFramingOn() ? "1" : "0");
      photo_->AutoFramingToggled();
      break;
    case 修正选择框: settings_->WriteValue(keys::k位置设置, keys::k修正, photo_->MendingOn() ? "1" : "0"); break;
    case 批量导入: OpenBatch(""); break;
    case 摄像头拍照单选框: OpenCamera(); break;
    case 公告:
      if (bulletin_) bulletin_->OpenAnnouncement();
      break;
    // Falls back to FeedbackPage when no bulletin exists.
    case 关于软件: about_.Open(hwnd_, bulletin_ ? bulletin_->FeedbackTarget() : FeedbackPage()); break;
  }
}

// Every horizontal control sends WM_HSCROLL to the window, so the sender is told apart by its
// handle.
void MainWindow::OnHorizontalScroll(HWND slider, int code) {
  if (slider == Control(滑块条1)) preview_.OnZoomScroll(code);
  if (slider == Control(压缩比滑块条) && presets_) presets_->OnCompressionScroll(code);
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  // Spin notifications from any arrows go to presets_, whose nonzero answer stops the change.
  if (header.code == UDN_DELTAPOS) return presets_ ? presets_->OnSpinArrows(header) : 0;
  if (header.idFrom == 广告超级链接框) return OpenClickedLink(header);
  if (header.idFrom == 信息列表框) {
    // When the roster list answers a notification itself, its value goes back; otherwise a focus
    // move refreshes the student shown.
    if (LRESULT answer = 0; roster_.Answer(header, answer)) return answer;
    if (RosterList::FocusMoved(header)) OnCurrentRowChanged();
  }
  return 0;
}

void MainWindow::OnTimer(UINT_PTR id) {
  if (id == 弹窗时钟 && bulletin_) bulletin_->OnSlideTick();
}

// Updates the name and ID labels, shows the student's saved photo when its file exists, else
// reapplies the checked category, and stores the row under 当前位置.
void MainWindow::OnCurrentRowChanged() {
  const int row = roster_.CurrentRow();
  SetText(Control(标签4), StudentLabel(roster_.Cell(row, k姓名), roster_.Cell(row, k性别)));
  SetText(Control(标签5), IdLabel(roster_.Cell(row, k身份证号码)));
  if (photo_) photo_->StudentChanged();
  const auto path = SafePhotoPath(state_.runDirectory, presets_ && presets_->Current().withName,
                                  roster_.Cell(row, k姓名), roster_.Cell(row, k身份证号码));
  if (path && FileExists(*path) && photo_) {
    photo_->ShowSaved(*path);
  } else if (presets_) {
    presets_->ReapplyCheckedCategory();
  }
  if (settings_) settings_->WriteValue(keys::k位置设置, keys::k当前位置, IntToText(row));
}

void MainWindow::OnContextMenu(HWND from, LPARAM at) {
  if (from == Control(信息列表框) && followUp_) followUp_->ShowMenu(from, at);
}

void MainWindow::OpenBatch(std::string folder, const std::vector<std::string>& only) {
  const BatchWindow::Settings settings{state_.runDirectory, presets_->Current(), photo_->Colour(),
                                       photo_->MendingOn()};
  // Told before a folder is picked: nothing could be saved.
  if (!settings.photo.Fault().empty()) {
    ShowMessage(hwnd_, settings.photo.Fault(), "提示：");
    return;
  }
  if (folder.empty()) folder = PickFolder(hwnd_);
  if (folder.empty()) return;
  BatchWindow::Run(hwnd_, folder, only, roster_, settings);
  // The pack button is disabled afterwards, as Packaging::Refuse also does.
  classCheck_->Withdraw(PackButton::kDisable);
}

void MainWindow::OpenCamera() {
  camera_->Open();
  // If the camera radio is not checked after Open, file mode stays as it was; otherwise 选择照片 is
  // disabled and the category reapplied.
  if (!IsChecked(Control(摄像头拍照单选框))) return;
  EnableWindow(Control(选择照片), FALSE);
  presets_->ReapplyCheckedCategory();
}

}  // namespace xj
