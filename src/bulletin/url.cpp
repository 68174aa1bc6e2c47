#include "bulletin/url.h"

#include "base/text.h"

namespace xj {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// Where the host starts in a lower-cased address: after the first
// "https://" when the address starts with it, else after the first
// "http://"; at the start when there is no scheme.
size_t HostStart(std::string_view lower) {
  const std::string_view marker = lower.starts_with(kHttps) ? kHttps : kHttp;
  const size_t at = lower.find(marker);
  return at == std::string_view::npos ? 0 : at + marker.size();
}

// The text between the scheme and the first "/" after it, lower case.
std::string HostAndPort(std::string_view url) {
  const std::string lower = AsciiLower(url);
  const size_t start = HostStart(lower);
  return lower.substr(start, lower.find('/', start) - start);
}

}  // namespace

bool IsSecureUrl(std::string_view url) { return AsciiLower(url.substr(0, 5)) == "https"; }

std::string UrlHost(std::string_view url) {
  const std::string hostAndPort = HostAndPort(url);
  return hostAndPort.substr(0, hostAndPort.find(':'));
}

int UrlPort(std::string_view url) {
  const std::string hostAndPort = HostAndPort(url);
  const size_t colon = hostAndPort.rfind(':');
  if (colon == std::string::npos) return IsSecureUrl(url) ? 443 : 80;
  return TextToInt(std::string_view(hostAndPort).substr(colon + 1));
}

// The host is looked for from where it starts, not from the address's
// first character: a host such as "h" or "tp" would be found inside the
// scheme itself.
std::string UrlPath(std::string_view url) {
  const std::string lower = AsciiLower(url);
  const size_t host = lower.find(UrlHost(url), HostStart(lower));
  const size_t slash = host == std::string::npos ? std::string::npos : url.find('/', host);
  if (slash == std::string::npos) return "/";
  return std::string(url.substr(slash));
}

uint32_t HttpRequestFlags(std::string_view url, bool certificateCheck) {
  constexpr uint32_t kReload = 0x80000000, kNeedFile = 0x10, kNoAutoRedirect = 0x200000, kSecure = 0x800000,
                     kIgnoreCertDate = 0x2000, kIgnoreCertName = 0x1000, kIgnoreRedirectToHttps = 0x4000;
  uint32_t flags = kReload | kNeedFile | kNoAutoRedirect;
  if (!IsSecureUrl(url)) return flags | kIgnoreRedirectToHttps;
  flags |= kSecure;
  if (!certificateCheck) flags |= kIgnoreCertDate | kIgnoreCertName;
  return flags;
}

}  // namespace xj
