// GIF through giflib: the first image only, placed on the logical screen,
// transparent parts white.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "photo/picture_decoders.h"

namespace xj::decode {
namespace {

// The source behind giflib's read callback: the bytes and how far they have been consumed.
struct Reader {
  Bytes bytes;
  size_t at = 0;
};

int Read(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  // Hands over at most what remains, and nothing for a negative request, so a truncated file gives
  // giflib a short read instead of a read past the end.
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max(wanted, 0)), reader->bytes.size() - reader->at);
  std::memcpy(out, reader->bytes.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// Lets the unique_ptr close the file through giflib on every return, early ones included.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

PictureResult Gif(Bytes bytes) {
  Reader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, Read, &error));
  if (!gif) return std::nullopt;
  int transparent = -1;
  // Records are read in order up to the first image, which is decoded and returned. A graphics
  // control extension met before it sets the transparent index.
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) return std::nullopt;  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return std::nullopt;
      while (block) {
        // block[0] is the block's length; bit 0 of the flags in block[1] says that byte 4 holds a
        // transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return std::nullopt;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
    const GifImageDesc& frame = gif->Image;
    // A frame's own colour map wins over the global one; with neither, the file is treated as
    // damaged.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0) return std::nullopt;
    // The canvas covers the logical screen and any part of the frame that reaches beyond it.
    // Pixels outside the frame, and transparent ones, stay white.
    const int64_t width = std::max<int64_t>(gif->SWidth, int64_t{frame.Left} + frame.Width);
    const int64_t height = std::max<int64_t>(gif->SHeight, int64_t{frame.Top} + frame.Height);
    auto picture = NewPicture(width, height);
    if (!picture) return Refused(width, height);

    std::vector<GifPixelType> line(frame.Width);
    const auto putLine = [&](int y) {
      for (int x = 0; x < frame.Width; ++x) {
        const int index = line[x];
        // Indexes outside the colour map are skipped like transparent ones.
        if (index == transparent || index >= colours->ColorCount) continue;
        const GifColorType& c = colours->Colors[index];
        Put(*picture, frame.Left + x, frame.Top + y, c.Red, c.Green, c.Blue);
      }
    };
    if (frame.Interlace) {
      // Interlaced rows arrive in four passes: every 8th row from 0, every 8th from 4, every 4th
      // from 2, then every 2nd from 1, with y counted within the frame.
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) {
          if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return std::nullopt;
          putLine(y);
        }
    } else {
      for (int y = 0; y < frame.Height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return std::nullopt;
        putLine(y);
      }
    }
    return picture;
  }
}

}  // namespace xj::decode
