// One HTTP or HTTPS "POST" through WinInet, its answer's body as text.
#pragma once
#include <string>
#include <string_view>

namespace xj {

// The body of the answer, whatever its status, when it is UTF-8 that
// GB2312 can hold; empty on every failure. Redirects are not followed,
// nothing comes from a cache or through a proxy, each step gives up after
// a few seconds and a body over 256 KiB counts as a failure.
std::string HttpRequest(std::string_view url, std::string_view body = {}, bool certificateCheck = true);

}  // namespace xj
