// The bulletin's HTTP request against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>

#include "bulletin/http_request_win32.h"
#include "support/loopback_server_win32.h"

namespace xj {
namespace {

using test::LoopbackServer;

// Cuts the request just after the blank line that ends the headers; the request must contain that
// blank line.
std::string Head(const std::string& request) { return request.substr(0, request.find("\r\n\r\n") + 4); }

TEST(HttpRequest, SendsAnEmptyFormPostWithTheAgentAndTwoHeaders) {
  LoopbackServer server;
  server.Serve(LoopbackServer::Answer(200, "ok"));
  // The scheme in capitals, the port and a mixed-case path with a query must all reach the
  // server's request line unchanged.
  EXPECT_EQ(HttpRequest("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/a/B?x=1"), "ok");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  EXPECT_TRUE(r.starts_with("POST /a/B?x=1 HTTP/1.1\r\n")) << r;
  EXPECT_NE(r.find("\r\nAccept: */*\r\n"), std::string::npos) << r;
  EXPECT_NE(r.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << r;
  EXPECT_NE(r.find("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"), std::string::npos) << r;
  // A request that equals its own head has no body.
  EXPECT_EQ(r, Head(r)) << "no body";
}

TEST(HttpRequest, SendsTheBodyUnchanged) {
  LoopbackServer server;
  server.Serve(LoopbackServer::Answer(200, ""));
  // The percent escape is already encoded and must go out byte for byte, not encoded a second
  // time.
  HttpRequest(server.Url("/p"), "a=1&b=%E5");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Everything after the head is the body as the server received it.
  EXPECT_EQ(requests[0].substr(Head(requests[0]).size()), "a=1&b=%E5");
}

// A body that is not valid UTF-8, starts with a byte-order mark, holds a character GB2312 lacks,
// or exceeds 256 * 1024 = 262144 bytes gives ""; exactly 262144 bytes come back whole, while
// 262145 give "".
TEST(HttpRequest, ReturnsTheBodyOfAnyStatusWhenGb2312CanHoldIt) {
  const std::string page = "<html><body>Not here</body></html>";
  const struct {
    const char* name;
    std::string answer;
    std::string expected;
  } cases[] = {
      {"404 page", LoopbackServer::Answer(404, page), page},
      {"500 page", LoopbackServer::Answer(500, "broken"), "broken"},
      {"302 not followed", LoopbackServer::Answer(302, "moved", "Location: /elsewhere\r\n"), "moved"},
      {"ASCII", LoopbackServer::Answer(200, "plain\r\ntext\t~"), "plain\r\ntext\t~"},
      {"GB2312 text", LoopbackServer::Answer(200, "<公告开始>通知<公告结束>"), "<公告开始>通知<公告结束>"},
      {"byte-order mark", LoopbackServer::Answer(200, "\xEF\xBB\xBFok"), ""},
      {"GBK-only U+5803", LoopbackServer::Answer(200, "ok\u5803"), ""},
      {"not UTF-8", LoopbackServer::Answer(200, "\xD6\xD0\xCE\xC4"), ""},
      {"no body", LoopbackServer::Answer(204, ""), ""},
      {"the largest body", LoopbackServer::Answer(200, std::string(256 * 1024, 'a')), std::string(256 * 1024, 'a')},
      {"a body over the cap", LoopbackServer::Answer(200, std::string(256 * 1024 + 1, 'a')), ""},
  };
  // One server answers every case in turn, so its request count can be checked against the case
  // count below.
  LoopbackServer server;
  for (const auto& c : cases) {
    server.Serve(c.answer);
    EXPECT_EQ(HttpRequest(server.Url("/bulletin")), c.expected) << c.name;
  }
  // One request per case; following the 302 would add a second request for /elsewhere.
  EXPECT_EQ(server.Requests().size(), std::size(cases)) << "the redirect was followed";
}

TEST(HttpRequest, GivesUpInSecondsWhenNoAnswerComes) {
  using Clock = std::chrono::steady_clock;
  std::string closedPort;
  {
    // The server is destroyed at the end of this block, so its port is closed when the request is
    // made and the connection is refused.
    LoopbackServer gone;
    closedPort = gone.Url("/");
  }
  auto start = Clock::now();
  EXPECT_EQ(HttpRequest(closedPort), "");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  LoopbackServer silent;
  // The silent server receives the request (the count below is 1) but never answers, so only a
  // timeout ends the wait.
  silent.Stall();
  start = Clock::now();
  EXPECT_EQ(HttpRequest(silent.Url("/bulletin")), "");
  const auto waited = Clock::now() - start;
  EXPECT_EQ(silent.Requests().size(), 1u);
  // The platform's default would wait a minute or more.
  EXPECT_LT(waited, std::chrono::seconds(10));

  LoopbackServer endless;
  // The trickling server keeps sending and never finishes the body; the request must still give up
  // within ten seconds.
  endless.Trickle();
  start = Clock::now();
  EXPECT_EQ(HttpRequest(endless.Url("/bulletin")), "");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "a body that never ends is given up";
}

}  // namespace
}  // namespace xj
