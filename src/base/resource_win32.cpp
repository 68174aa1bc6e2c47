/*
 * Finds an RCDATA resource in the program's own module and hands back its bytes in place, without
 * copying them.
 */
#include "base/resource_win32.h"

#include <windows.h>

namespace xj {

std::span<const uint8_t> ResourceBytes(int id) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  if (!loaded) return {};
  return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, resource)};
}

}  // namespace xj
