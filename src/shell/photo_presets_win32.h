// The settings group's photo controls: the three categories, the two size
// boxes, the local-photo radio, only-rename mode, the compression slider
// and automatic compression, the class name, and restoring them at
// start-up.
#pragma once
#include <windows.h>

#include "photo/photo_settings.h"
#include "photo/photo_spec.h"
#include "settings/settings_file.h"
#include "shell/preview_pane_win32.h"

namespace xj {

class PhotoPresets {
 public:
  PhotoPresets(HWND window, const SettingsFile& settings, PreviewPane& preview)
      : window_(window), settings_(settings), preview_(preview) {}

  // What the group's controls say now, checked: the one place that reads
  // them for the rest of the program. Read when asked, so a control moved
  // without a notification is read as it stands.
  PhotoSettings Current() const;

  // WM_COMMAND of the controls this owns; false for any other control.
  bool OnCommand(int id, int code);
  void OnCompressionScroll(int code);
  // UDN_DELTAPOS of the size boxes' arrows: the box's text moves by the
  // step, inside the arrows' range; 0 for arrows this does not own.
  LRESULT OnSpinArrows(const NMHDR& header);
  // The slider at `quality`, with its label and the stored setting.
  void ShowCompression(int quality);

  void ApplyCategory(SchoolCategory category);
  // Applies whichever category radio is checked, testing 中职, 中小学 and
  // 自定尺寸 in that order.
  void ReapplyCheckedCategory();
  void RestoreCategory();
  // The compression slider and the automatic-compression box.
  // Checks 本地照片 and runs its click handling (the camera window closed).
  void ReturnToFileMode();
  void RestoreCompression();
  // 班级名称 as the settings file keeps it.
  void RestoreClassName();

 private:
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  void CheckCategoryRadio(SchoolCategory category);
  void ShowSample(SamplePhoto sample);
  void WidthChanged();
  void HeightChanged();
  void LocalPhotoClicked();

  HWND window_;
  const SettingsFile& settings_;
  PreviewPane& preview_;
};

}  // namespace xj
