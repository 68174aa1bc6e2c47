// libFuzzer target: the zip component's handling of entry names on any
// bytes. A backslash may survive only as the second byte of a GBK
// character; nothing else changes, and the name's length stays.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/gbk.h"
#include "zip_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string stored = xj::zip::StoredName(name);
  if (stored.size() != name.size()) __builtin_trap();
  for (size_t i = 0; i < stored.size(); ++i) {
    const auto byte = static_cast<uint8_t>(name[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < name.size()) {
      if (stored[i] != name[i] || stored[i + 1] != name[i + 1]) __builtin_trap();
      ++i;
    } else if (stored[i] != (name[i] == '\\' ? '/' : name[i])) {
      __builtin_trap();
    }
  }
  const std::string utf8 = xj::GbkToUtf8(stored);
  const std::string field = xj::zip::UnicodePathField(stored, utf8);
  if (!field.empty() && field.size() != 9 + utf8.size()) __builtin_trap();
  xj::zip::StoreUncompressed(stored);
  return 0;
}
