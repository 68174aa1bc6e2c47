/*
 * Returns the bytes of a sample portrait stored as a program resource; any value other than
 * kPortraitB gives portrait A.
 */
#include "shell/samples_win32.h"

#include "base/resource_ids.h"
#include "base/resource_win32.h"

namespace xj {

std::span<const uint8_t> SamplePhotoBytes(SamplePhoto sample) {
  return ResourceBytes(sample == SamplePhoto::kPortraitB ? IDR_SAMPLE_PORTRAIT_B : IDR_SAMPLE_PORTRAIT_A);
}

}  // namespace xj
