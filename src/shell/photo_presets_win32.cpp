/*
 * Handles the settings group's photo controls and writes each change to the settings file under
 * its key as it happens. A category radio applies its category. Fixed categories put their size
 * into the two boxes, and each box's own change handler resizes the preview and stores the size.
 * 自定尺寸 takes the size from the boxes instead. Current reads every control when called and passes
 * the texts through ReadPhotoSettings to be checked. The Restore methods put stored values back at
 * start-up: a missing category or class name, or an out-of-range quality, leaves the control as it
 * is, and a damaged custom size falls back to 中小学's.
 */
#include "shell/photo_presets_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/ui_win32.h"
#include "photo/photo_rules.h"
#include "settings/settings_keys.h"
#include "shell/control_ids.h"
#include "shell/main_window_layout.h"
#include "shell/samples_win32.h"

namespace xj {
namespace {

// RadioOf indexes this array by the category's integer value, so the order must follow
// SchoolCategory. That integer is also the code stored under 类别码.
constexpr int kCategoryRadios[] = {中小学单选框, 中职中专单选框, 自定尺寸单选框};

int RadioOf(SchoolCategory category) { return kCategoryRadios[static_cast<int>(category)]; }

// The compression slider's range.
constexpr int kMinQuality = 10, kMaxQuality = 100;

}  // namespace

// Each case returns true for its control whatever the notification code, so other codes from these
// controls are taken without any action.
bool PhotoPresets::OnCommand(int id, int code) {
  switch (id) {
    case 中小学单选框:
      if (code == BN_CLICKED) ApplyCategory(SchoolCategory::k中小学);
      return true;
    case 中职中专单选框:
      if (code == BN_CLICKED) ApplyCategory(SchoolCategory::k中职);
      return true;
    case 自定尺寸单选框:
      if (code == BN_CLICKED) ApplyCategory(SchoolCategory::k自定尺寸);
      return true;
    case 照片宽度编辑框:
      if (code == EN_CHANGE) WidthChanged();
      return true;
    case 照片高度编辑框:
      if (code == EN_CHANGE) HeightChanged();
      return true;
    case 本地照片单选框:
      if (code == BN_CLICKED) LocalPhotoClicked();
      return true;
    case 只改名文件选择框:
      // Only-rename copies the file rather than saving a photo, so 保存照片 is enabled only while the
      // box is unchecked.
      if (code == BN_CLICKED) EnableWindow(Control(保存照片), !IsChecked(Control(只改名文件选择框)));
      return true;
    case 班级名称:
      // The name goes into the archive's name and the follow-up texts: it
      // is kept for the next start as typed.
      if (code == EN_CHANGE) settings_.WriteValue(keys::k位置设置, keys::k班级名称, GetText(Control(班级名称)));
      return true;
    case 自动压缩选择框:
      if (code == BN_CLICKED)
        settings_.WriteValue(keys::k位置设置, keys::k自动压缩, IsChecked(Control(自动压缩选择框)) ? "1" : "0");
      return true;
  }
  return false;
}

PhotoSettings PhotoPresets::Current() const {
  PhotoSettings choices;
  choices.quality = static_cast<int>(SendMessageW(Control(压缩比滑块条), TBM_GETPOS, 0, 0));
  choices.searchQuality = IsChecked(Control(自动压缩选择框));
  choices.onlyRename = IsChecked(Control(只改名文件选择框));
  choices.withName = IsChecked(Control(图片文件名含姓名选择框));
  choices.fast = IsChecked(Control(高速选择框));
  choices.upperX = IsChecked(Control(大写X选择框));
  choices.className = GetText(Control(班级名称));
  // The four texts are the width, the height, and the minimum and maximum file size. They are
  // passed as typed, so checking them is left to ReadPhotoSettings.
  return ReadPhotoSettings({GetText(Control(照片宽度编辑框)), GetText(Control(照片高度编辑框)),
                            GetText(Control(图片最小编辑框)), GetText(Control(图片最大编辑框))},
                           std::move(choices));
}

LRESULT PhotoPresets::OnSpinArrows(const NMHDR& header) {
  for (const SpinSpec& s : MainWindowSpins()) {
    if (header.idFrom != static_cast<UINT_PTR>(s.arrows)) continue;
    // For UDN_DELTAPOS, the NMHDR is the head of an NMUPDOWN, so the cast reaches iDelta.
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    HWND edit = Control(s.edit);
    // The box's number plus the step is clamped to the arrows' range. With a maximum of 100, a box
    // showing 98 stepped by +5 becomes 100.
    const int value = std::clamp(TextToInt(GetText(edit)) + change.iDelta, s.min, s.max);
    SetText(edit, IntToText(value));
    // A nonzero return tells the up-down control not to change its own position.
    return TRUE;  // the box's text is the number; the arrows keep no count
  }
  return 0;
}

void PhotoPresets::OnCompressionScroll(int code) {
  // TB_ENDTRACK comes after the moves that already showed and stored the position, so it is
  // ignored.
  if (code == TB_ENDTRACK) return;
  ShowCompression(static_cast<int>(SendMessageW(Control(压缩比滑块条), TBM_GETPOS, 0, 0)));
}

void PhotoPresets::ShowCompression(int quality) {
  const std::string position = IntToText(quality);
  // The position is set here as well, so callers other than the slider also move the thumb, and
  // the stored quality always matches it.
  SendMessageW(Control(压缩比滑块条), TBM_SETPOS, TRUE, quality);
  SetText(Control(压缩比标签), CompressionLabel(position));
  settings_.WriteValue(keys::k位置设置, keys::k压缩比, position);
}

void PhotoPresets::CheckCategoryRadio(SchoolCategory category) {
  for (int radio : kCategoryRadios) SetChecked(Control(radio), radio == RadioOf(category));
}

void PhotoPresets::ShowSample(SamplePhoto sample) {
  preview_.ShowBytes(SamplePhotoBytes(sample), false, false, PreviewContent::kSample);
}

void PhotoPresets::ApplyCategory(SchoolCategory category) {
  CheckCategoryRadio(category);
  if (category == SchoolCategory::k自定尺寸) {
    preview_.SetPhotoSize(TextToInt(GetText(Control(照片宽度编辑框))), TextToInt(GetText(Control(照片高度编辑框))));
    settings_.WriteValue(keys::k位置设置, keys::k类别码, "2");
    // The stored width and height are read back from the preview after SetPhotoSize, so they are
    // the size the preview took, not the boxes' raw text.
    settings_.WriteValue(keys::k自定尺寸, keys::k宽, IntToText(preview_.PhotoWidth()));
    settings_.WriteValue(keys::k自定尺寸, keys::k高, IntToText(preview_.PhotoHeight()));
    ShowSample(SamplePhoto::kPortraitA);
    return;
  }
  const CategorySize size = FixedCategorySize(category);
  preview_.SetPhotoSize(size.width, size.height);
  // Each text change runs the box's own handler, which places the canvas
  // and stores the size; a box that already says so has done both (a row
  // change applies the category again).
  for (const auto& [box, value] : {std::pair{照片高度编辑框, size.height}, std::pair{照片宽度编辑框, size.width}})
    if (const std::string text = IntToText(value); GetText(Control(box)) != text) SetText(Control(box), text);
  // The category's integer value is stored as its code, matching the "2" written for 自定尺寸 above.
  settings_.WriteValue(keys::k位置设置, keys::k类别码, IntToText(static_cast<int>(category)));
  ShowSample(size.sample);
}

void PhotoPresets::ReapplyCheckedCategory() {
  for (SchoolCategory c : {SchoolCategory::k中职, SchoolCategory::k中小学, SchoolCategory::k自定尺寸}) {
    if (IsChecked(Control(RadioOf(c)))) {
      ApplyCategory(c);
      return;
    }
  }
}

void PhotoPresets::WidthChanged() {
  preview_.SetPhotoSize(TextToInt(GetText(Control(照片宽度编辑框))), preview_.PhotoHeight());
  settings_.WriteValue(keys::k自定尺寸, keys::k宽, IntToText(preview_.PhotoWidth()));
}

void PhotoPresets::HeightChanged() {
  preview_.SetPhotoSize(preview_.PhotoWidth(), TextToInt(GetText(Control(照片高度编辑框))));
  settings_.WriteValue(keys::k自定尺寸, keys::k高, IntToText(preview_.PhotoHeight()));
}

void PhotoPresets::LocalPhotoClicked() {
  // A click that leaves 本地照片 unchecked changes nothing.
  if (!IsChecked(Control(本地照片单选框))) return;
  SetChecked(Control(摄像头拍照单选框), false);
  EnableWindow(Control(选择照片), TRUE);
  ShowWindow(Control(画板1), SW_SHOW);
  // Applying the category again puts back the photo size and the sample picture in the preview.
  ReapplyCheckedCategory();
}

void PhotoPresets::ReturnToFileMode() {
  SetChecked(Control(本地照片单选框), true);
  LocalPhotoClicked();
}

void PhotoPresets::RestoreCategory() {
  const auto category = StoredCategory(settings_.ReadValue(keys::k位置设置, keys::k类别码));
  // A missing or unknown code leaves the radios and boxes as the window created them.
  if (!category) return;
  CheckCategoryRadio(*category);
  if (*category == SchoolCategory::k自定尺寸) {
    // A damaged size falls back to the first category's.
    const CategorySize fallback = FixedCategorySize(SchoolCategory::k中小学);
    const auto stored = [&](const char* key, int otherwise) {
      // A stored side that is not a number from 1 to kMaxPhotoSide takes 中小学's value. For example,
      // a width of "0" or "abc" becomes the fallback width.
      return NumberInRange(settings_.ReadValue(keys::k自定尺寸, key), 1, kMaxPhotoSide).value_or(otherwise);
    };
    SetText(Control(照片宽度编辑框), IntToText(stored(keys::k宽, fallback.width)));
    SetText(Control(照片高度编辑框), IntToText(stored(keys::k高, fallback.height)));
  }
  // The category is applied after the boxes are filled, so 自定尺寸 sets the preview from the restored
  // size.
  ApplyCategory(*category);
}

void PhotoPresets::RestoreClassName() {
  // A file without the key (or with it emptied) keeps the window's own name.
  const std::string stored = settings_.ReadValue(keys::k位置设置, keys::k班级名称);
  if (!stored.empty()) SetText(Control(班级名称), stored);
}

void PhotoPresets::RestoreCompression() {
  // Only a stored "1" checks the box; a missing or other value leaves it unchecked.
  SetChecked(Control(自动压缩选择框), settings_.ReadValue(keys::k位置设置, keys::k自动压缩) == "1");
  // "0" is the fresh file's; anything but a quality the slider offers
  // leaves the slider's own default.
  const auto stored = NumberInRange(settings_.ReadValue(keys::k位置设置, keys::k压缩比), kMinQuality, kMaxQuality);
  // A stored "5", or the fresh file's "0", is below kMinQuality (10), so the slider keeps its
  // default.
  if (!stored) return;
  SetText(Control(压缩比标签), CompressionLabel(IntToText(*stored)));
  // The label and the slider are set directly, not through ShowCompression, so restoring writes
  // nothing back to the settings file.
  SendMessageW(Control(压缩比滑块条), TBM_SETPOS, TRUE, *stored);
}

}  // namespace xj
