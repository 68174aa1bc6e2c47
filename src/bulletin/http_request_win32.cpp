#include "bulletin/http_request_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <wininet.h>

#include "base/handle_win32.h"
#include "base/wide_win32.h"
#include "bulletin/gb2312.h"
#include "bulletin/url.h"

namespace xj {
namespace {

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { InternetCloseHandle(h); }
};
using InternetHandle = UniqueHandle<InternetHandleTraits>;

constexpr wchar_t kAgent[] = L"Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr char kHeaders[] = "Accept: */*\r\nContent-Type: application/x-www-form-urlencoded";
constexpr DWORD kReadSize = 1024;
constexpr size_t kMaxBody = 256 * 1024;
// The platform's own time-outs freeze start-up for up to a minute on a
// network that drops packets. Each step gets this long, and the whole
// reading of the body no more than kFetchLimitMs.
constexpr DWORD kStepTimeoutMs = 3000;
constexpr ULONGLONG kFetchLimitMs = 6000;

// Set on every handle: clients differ in which handle's time-outs a
// request inherits (some Wine versions honour only the request's own).
void BoundTimeouts(HINTERNET handle) {
  for (DWORD option :
       {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    DWORD ms = kStepTimeoutMs;
    InternetSetOptionW(handle, option, &ms, sizeof ms);
  }
}

}  // namespace

std::string HttpRequest(std::string_view url, std::string_view body, bool certificateCheck) {
  const ULONGLONG started = GetTickCount64();
  InternetHandle root(InternetOpenW(kAgent, INTERNET_OPEN_TYPE_DIRECT, L"", L"", 0));
  if (!root) return {};
  BoundTimeouts(root.get());
  InternetHandle connection(InternetConnectW(root.get(), Widen(UrlHost(url)).c_str(),
                                             static_cast<INTERNET_PORT>(UrlPort(url)), L"", L"", INTERNET_SERVICE_HTTP,
                                             0, 0));
  if (!connection) return {};
  BoundTimeouts(connection.get());
  InternetHandle request(HttpOpenRequestW(connection.get(), L"POST", Widen(UrlPath(url)).c_str(), L"HTTP/1.1", L"",
                                          nullptr, HttpRequestFlags(url, certificateCheck), 0));
  if (!request) return {};
  BoundTimeouts(request.get());

  // A failed send shows as an empty first read.
  HttpSendRequestA(request.get(), kHeaders, sizeof kHeaders - 1,
                   body.empty() ? nullptr : const_cast<char*>(body.data()), static_cast<DWORD>(body.size()));
  std::string received;
  char buffer[kReadSize];
  DWORD count = 0;
  while (InternetReadFile(request.get(), buffer, kReadSize, &count) && count > 0) {
    received.append(buffer, count);
    if (received.size() > kMaxBody || GetTickCount64() - started > kFetchLimitMs) return {};
  }
  return Gb2312CheckedText(received);
}

}  // namespace xj
