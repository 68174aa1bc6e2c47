// The two sample portraits carried inside the program.
#pragma once
#include <cstdint>
#include <span>

#include "photo/photo_spec.h"

namespace xj {

std::span<const uint8_t> SamplePhotoBytes(SamplePhoto sample);

}  // namespace xj
