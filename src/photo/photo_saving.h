// Saving one photo file, on any thread: encoded inside the KB window,
// written beside the photo it replaces and moved over it in one step, the
// old photo kept where it can be brought back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "photo/pixel_canvas.h"

namespace xj {

struct PhotoSave {
  std::string target;  // the student's photo file
  PixelCanvas pixels{0, 0, {}};
  int quality = 0;
  // Automatic compression: the quality is searched inside the window.
  bool searchQuality = false;
  int64_t minimumKb = 0, maximumKb = 0;
  // What the photo check found that only the source tells (SourceNote),
  // carried in the file.
  std::string note;
};

struct SavedPhoto {
  bool written = false;  // the new photo reached the disk
  bool kept = false;     // and replaced the student's file
  int64_t kb = 0;
  int quality = 0;  // the one used: the search's choice or the one asked for
  // No quality reaches the window (automatic compression, or a save that
  // failed at the slider's quality): which end, and the nearest size.
  std::string outOfReach;
};

// Moves a file to the Recycle Bin; false leaves it where it was.
using Recycler = std::function<bool(const std::string& path)>;

// The new photo replaces the old one only when it passes the window, so a
// failed save never costs the student a good photo.
SavedPhoto SavePhoto(const PhotoSave& save, const Recycler& recycle);

// Where a replaced photo waits for the Recycle Bin, beside the photo
// folder: it keeps its own name there, so the bin shows it as the
// student's photo, and never passes for one of the class. Where the drive
// has no bin it stays there, so no photo is ever deleted for good.
inline constexpr char kHoldingFolderName[] = "被替换的照片";
std::string HoldingFolder(const std::string& target);

// Moves `temp` over `target` in one step: whenever the program stops, the
// student's file holds the old photo or the new one. The old photo goes
// to the bin by way of the holding folder. False, with both files as they
// were, when the move failed.
bool ReplacePhoto(const std::string& temp, const std::string& target, const Recycler& recycle);

}  // namespace xj
