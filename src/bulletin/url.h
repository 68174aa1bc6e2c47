// Splitting a request address into what the HTTP client needs, and the
// request flags that go with it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace xj {

// The host name in lower case, without a port.
std::string UrlHost(std::string_view url);
// The TCP port: the number after the host's last ":", else 443 for https
// and 80 for anything else.
int UrlPort(std::string_view url);
// The object path for the request line, in the caller's letter case,
// query included; "/" when the address has none.
std::string UrlPath(std::string_view url);

// True when the address starts with "https", in any letter case.
bool IsSecureUrl(std::string_view url);

// The client's request flags: always reload, keep a file and no automatic
// redirect; https adds the secure flag (and the two certificate waivers
// when the check is off); plain http refuses a redirect to https.
uint32_t HttpRequestFlags(std::string_view url, bool certificateCheck);

}  // namespace xj
