// libFuzzer target: the picture loader on any bytes.
#include <cstddef>
#include <cstdint>

#include "photo/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto picture = xj::DecodePicture({data, size});
  if (picture && picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height * 4) __builtin_trap();
  return 0;
}
