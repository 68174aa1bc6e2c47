// libFuzzer target: the picture loader on any bytes, and what the preview
// then does with whatever size it gives: fit it, zoom to the slider's two
// ends, turn it a quarter. A picture of odd proportions once made the
// preview's tables gigabytes large.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "photo/crop_canvas.h"
#include "photo/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto picture = xj::DecodePicture({data, size});
  if (!picture) return 0;
  if (picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height * 4) __builtin_trap();
  (void)xj::MayHoldAPerson(*picture);
  xj::CropCanvas canvas(154, 189);
  canvas.ShowPicture(std::move(picture), false, true);
  canvas.ZoomSliderMoved(xj::kZoomSliderMax);
  canvas.ZoomSliderMoved(xj::kZoomSliderMin);
  canvas.TurnPicture(1);
  return 0;
}
