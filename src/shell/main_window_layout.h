// The main window's controls as data: kind, place, caption, first state.
#pragma once
#include <span>

#include "shell/control_ids.h"

namespace xj {

inline constexpr int kMainWindowWidth = 685;
inline constexpr int kMainWindowHeight = 556;
inline constexpr const char* kMainWindowCaption = "禾页学籍照片采集处理软件";

enum class ControlKind {
  kListView,
  kCanvas,
  kSlider,
  kLabel,
  kButton,
  kGroupBox,
  kRadio,
  kCheckBox,
  kEdit,
  kNumberEdit,
  kLink
};

enum ControlFlags : unsigned {
  kNone = 0,
  kDisabled = 1,
  kHidden = 2,
  kChecked = 4,
  kInGroup = 8,  // placed relative to the group box 分组框1
};

struct ControlSpec {
  控件 id;
  ControlKind kind;
  int x, y, width, height;
  const char* caption;
  unsigned flags;
};

struct SliderSpec {
  控件 id;
  int min, max, position, lineStep, pageStep;
  bool ticks;  // a tick mark at every unit, below the track
};

struct SpinSpec {
  控件 edit;
  控件 arrows;
  int min, max;
};

std::span<const ControlSpec> MainWindowControls();
std::span<const SliderSpec> MainWindowSliders();
std::span<const SpinSpec> MainWindowSpins();

// The group box's origin, which kInGroup places are relative to.
inline constexpr int kGroupX = 8;
inline constexpr int kGroupY = 349;

struct ListColumn {
  const char* header;
  int width;
};
std::span<const ListColumn> RosterColumns();

}  // namespace xj
