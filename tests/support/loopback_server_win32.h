// An HTTP server on 127.0.0.1 for tests: it records each request as it
// came over the wire and gives one canned answer, accepts and never
// answers, or answers a byte at a time without end.
#pragma once
#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace xj::test {

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // A whole answer: status line, headers and body.
  static std::string Answer(int status, std::string_view body, std::string_view extraHeaders = "");

  // What every later request gets: `answer`, nothing, or an endless body
  // one byte every 200 ms.
  void Serve(std::string answer);
  void Stall();
  void Trickle();

  int Port() const { return port_; }
  std::string Url(std::string_view path = "/") const;
  std::vector<std::string> Requests() const;

 private:
  void Run();
  void Handle(SOCKET client);

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::string answer_;
  enum class Mode { kAnswer, kStall, kTrickle } mode_ = Mode::kAnswer;
  std::vector<std::string> requests_;
  std::vector<SOCKET> held_;
  std::thread thread_;
};

}  // namespace xj::test
