/*
 * Returns the bytes of one of two sample photos built into the executable as RCDATA resources, or
 * an empty span when the resource is missing; kPortraitB picks its own resource, and any other
 * value picks the A one.
 */
#include "app/samples_win32.h"

#include <windows.h>

#include "app/resource_ids.h"

namespace xj {

std::span<const uint8_t> SamplePhotoBytes(SamplePhoto sample) {
  const int id = sample == SamplePhoto::kPortraitB ? IDR_SAMPLE_PORTRAIT_B : IDR_SAMPLE_PORTRAIT_A;
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  if (!loaded) return {};
  // Resource memory stays mapped as long as the module is loaded, so the span needs no release.
  return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, resource)};
}

}  // namespace xj
