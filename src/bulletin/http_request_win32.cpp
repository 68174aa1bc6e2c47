#include "bulletin/http_request_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <wininet.h>

#include <chrono>
#include <future>
#include <system_error>
#include <thread>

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
// network that drops packets. Each step gets kStepTimeoutMs; the whole
// fetch no more than kFetchBound, which also covers what no time-out
// reaches: name resolution, and a body that trickles in without end.
constexpr DWORD kStepTimeoutMs = 3000;
constexpr auto kFetchBound = std::chrono::seconds(5);

// Set on every handle: clients differ in which handle's time-outs a
// request inherits (some Wine versions honour only the request's own).
void BoundTimeouts(HINTERNET handle) {
  for (DWORD option :
       {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    DWORD ms = kStepTimeoutMs;
    InternetSetOptionW(handle, option, &ms, sizeof ms);
  }
}

// The request itself; stops reading once the caller has stopped waiting.
std::string Fetch(const std::string& url, const std::string& body, bool certificateCheck,
                  std::chrono::steady_clock::time_point deadline) {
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
    if (received.size() > kMaxBody || std::chrono::steady_clock::now() > deadline) return {};
  }
  return Gb2312CheckedText(received);
}

}  // namespace

// The fetch runs on a thread of its own so that the caller can stop
// waiting at the bound; a late answer is dropped with the thread.
std::string HttpRequest(std::string_view url, std::string_view body, bool certificateCheck) {
  const auto deadline = std::chrono::steady_clock::now() + kFetchBound;
  std::packaged_task<std::string()> fetch([url = std::string(url), body = std::string(body), certificateCheck,
                                           deadline] { return Fetch(url, body, certificateCheck, deadline); });
  std::future<std::string> result = fetch.get_future();
  try {
    std::thread(std::move(fetch)).detach();
  } catch (const std::system_error&) {
    return {};  // no thread to be had: as if the fetch failed
  }
  if (result.wait_until(deadline) != std::future_status::ready) return {};
  return result.get();
}

}  // namespace xj
