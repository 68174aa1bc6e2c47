// The main window's controls as data: kind, place, caption, first state.
#pragma once
#include <span>
#include <vector>

#include "base/dpi.h"
#include "shell/control_ids.h"

namespace xj {

// Places and sizes are pixels at 96 DPI (base/dpi.h).
// The client area the table is designed for: the controls and a margin of
// 8 round them. The window can be made larger, never smaller.
inline constexpr int kDesignClientWidth = 680;
inline constexpr int kDesignClientHeight = 533;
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
  kInGroup = 8,  // placed relative to the group box 分组框1, and moved with it
  // What a window larger than the design does with the extra room:
  kMoveRight = 16,     // keeps its distance from the right edge
  kMoveDown = 32,      // keeps its distance from the bottom edge
  kGrowWide = 64,      // takes the extra width
  kGrowTall = 128,     // takes the extra height
  kPhotoPixels = 256,  // its size is a photo's, one pixel on one screen pixel at any scale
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

// A place in the client area, in screen pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool operator==(const Box&) const = default;
};

struct PlacedControl {
  控件 id;
  Box box;
};

struct MainWindowPlaces {
  std::vector<PlacedControl> controls;  // in table order, then the spin arrows
  // Where the preview is shown: centred in it, top edge at its top.
  Box previewSpace;
  Box Of(控件 id) const;
};

// Every control's place in a client area of `clientWidth` x `clientHeight`
// at `dpi`. Below the design size (scaled) the design's places are kept.
MainWindowPlaces LayOutMainWindow(int dpi, int clientWidth, int clientHeight);

// The preview window for a photo of this size: the photo's own pixels
// when it fits the space, else scaled down keeping its shape (at least
// 1 x 1); centred in the space, at its top.
Box PreviewBox(const Box& space, int photoWidth, int photoHeight);

// A column of the roster list: its header and the widest text a cell of
// it holds (an 18-digit ID, a four-character name), which its width is
// measured from.
struct ListColumn {
  const char* header;
  const char* widest;
};
std::span<const ListColumn> RosterColumns();

// What a list view adds to a cell's text, and its header to a header's:
// a margin on each side (at 96 DPI).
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
// first, so a cell's text is never cut; when even the contents do not
// fit, the last columns give way first, and only then every column
// alike. The margins are scaled for `dpi`.
std::vector<int> FitColumns(std::span<const ColumnNeed> needs, int available, int dpi = kDesignDpi);

}  // namespace xj
