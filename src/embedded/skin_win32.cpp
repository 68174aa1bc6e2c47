/*
 * Loads the skin component from a program resource; the first Attach hands the skin data's address
 * and length to its SkinAttach export.
 */
#include "embedded/skin_win32.h"

#include "base/resource_ids.h"
#include "base/resource_win32.h"

namespace xj {

void Skin::Load() { component_.Load(ResourceBytes(IDR_SKIN_COMPONENT)); }

void Skin::Attach() {
  if (attached_) return;
  attached_ = true;
  const std::span<const uint8_t> data = ResourceBytes(IDR_SKIN_DATA);
  CallExport(component_, "SkinAttach", {reinterpret_cast<uintptr_t>(data.data()), data.size(), uintptr_t{0}, 0, 0, 0});
}

}  // namespace xj
