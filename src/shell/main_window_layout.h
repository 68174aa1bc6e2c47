// The main window's controls as data: kind, place, caption, first state.
#pragma once
#include <span>
#include <vector>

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
  kLink,
  kDropList,  // the height is the open list's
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

// A column of the roster list: its header and the widest text a cell of
// it holds (an 18-digit ID, a four-character name), which its width is
// measured from.
struct ListColumn {
  const char* header;
  const char* widest;
};
std::span<const ListColumn> RosterColumns();

// What a list view adds to a cell's text, and its header to a header's:
// a margin on each side.
inline constexpr int kListCellPadding = 12;
inline constexpr int kListHeaderPadding = 16;

// A column's needs, in pixels of text.
struct ColumnNeed {
  int header = 0;
  int content = 0;
};
// Widths that show every column side by side within `available` pixels
// (the list's inside less its vertical scroll bar): each column gets room
// for its header and its content when all fit, and the last one what is
// left. When not, headers wider than their column's content give way
// first, so a cell's text is never cut; only when even the contents do
// not fit does every column shrink alike.
std::vector<int> FitColumns(std::span<const ColumnNeed> needs, int available);

}  // namespace xj
