// The loader's header checks on arbitrary bytes: every step that only
// reads or writes the mapped copy runs, nothing is executed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "embedded/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const auto layout = xj::pe::ReadLayout(file);
  if (!layout || layout->imageSize > (1u << 20)) return 0;  // keeps runs fast; sizes are checked before this
  std::vector<uint8_t> image(layout->imageSize);
  xj::pe::MapSections(*layout, file, image);
  xj::pe::Relocate(*layout, image, layout->imageBase + 0x10000);
  xj::pe::BindImports(*layout, image, [](const xj::pe::ImportRequest& r) -> uint64_t { return r.name.size() + 1; });
  for (const char* name : {"SkinAttach", "1", "01", "-1", ""}) xj::pe::FindExport(*layout, image, name);
  xj::pe::PageAccessPlan(*layout);
  return 0;
}
