// libFuzzer target: an answer from the network, checked, parsed, and its
// addresses split as the request would split them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bulletin/bulletin.h"
#include "bulletin/gb2312.h"
#include "bulletin/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string text = xj::Gb2312CheckedText(body);
  if (!body.starts_with(text)) __builtin_trap();
  const xj::Bulletin b = xj::ParseBulletin(body);
  for (const std::string* address : {&b.adLink, &b.downloadAddress, &b.messageAddress, &b.popupAddress})
    if (!address->empty() && !xj::IsWebAddress(*address)) __builtin_trap();
  if (!xj::UrlPath(body).starts_with("/")) __builtin_trap();
  xj::UrlHost(body);
  xj::UrlPort(body);
  return 0;
}
