// Which files are pictures, in one table: every file name the program
// takes as a picture, the format its content then has, and where the name
// is offered or taken. The loader itself goes by content (SniffPicture);
// names decide only what is offered and accepted before a file is read.
#pragma once
#include <span>
#include <string_view>

#include "photo/picture.h"

namespace xj {

struct PictureName {
  std::string_view extension;  // lower case, without the dot
  PictureFormat format;
  // A drop on the main window takes it. Drops take the formats the refusal
  // names, those phones and cameras save photos in; GIF, icons and PCX
  // come only through the file dialog and the batch.
  bool dropped;
  bool ownEntry;  // the file dialog has an entry of its own for it
};

// In the order the refusal and the dialog list them.
std::span<const PictureName> PictureNames();

// The entry of an extension (without the dot), ignoring the case of ASCII
// letters; nullptr for one no picture has.
const PictureName* PictureNameFor(std::string_view extension);

// The type a browser shows the format as; empty for a format browsers do
// not show.
std::string_view MimeTypeOf(PictureFormat format);

}  // namespace xj
