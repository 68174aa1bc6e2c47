// libFuzzer target: the HEIF decoder on any bytes, past the loader's
// recognition so every input reaches it.
#include <cstddef>
#include <cstdint>

#include "photo/picture_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto result = xj::decode::Heif({data, size});
  const auto& picture = result.picture;
  if (picture && picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height * 4) __builtin_trap();
  return 0;
}
