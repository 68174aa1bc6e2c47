/*
 * Runs a one-thread HTTP server for tests on a loopback port that the system picks. The thread
 * polls for connections and reads each request whole. It records the request under the mutex and
 * answers according to the mode that Serve, Stall or Trickle last set. Connections are handled one
 * at a time. Stalled connections stay open until the destructor has stopped the thread.
 */
#include "support/loopback_server_win32.h"

#include <ws2tcpip.h>

#include <cstdlib>

namespace xj::test {
namespace {

// The request's head and, after it, as many bytes as Content-Length says.
std::string ReadRequest(SOCKET client) {
  std::string data;
  char buffer[4096];
  for (;;) {
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      size_t length = 0;
      const size_t field = data.find("Content-Length:");
      // 15 is the length of "Content-Length:", and only a field inside the head counts.
      if (field != std::string::npos && field < headEnd) length = std::strtoul(data.c_str() + field + 15, nullptr, 10);
      // A head ending at offset 100 with length 5 needs 109 bytes: 100, plus 4 for the blank line,
      // plus 5.
      if (data.size() >= headEnd + 4 + length) return data;
    }
    const int n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return data;
    data.append(buffer, n);
  }
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
  }
  return "Status";
}

}  // namespace

LoopbackServer::LoopbackServer() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The zeroed address asks for port 0, so the system chooses one, and getsockname reads back
  // which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // If any step fails, no thread starts and Port stays 0.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  // Stalled sockets are closed only after the join, because Handle adds to held_ on the server
  // thread.
  for (SOCKET s : held_) closesocket(s);
  closesocket(listener_);
  WSACleanup();
}

std::string LoopbackServer::Answer(int status, std::string_view body, std::string_view extraHeaders) {
  // extraHeaders goes in raw before the blank line, so each of its headers must end in \r\n.
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         std::string(extraHeaders) + "\r\n" + std::string(body);
}

void LoopbackServer::Serve(std::string answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
  mode_ = Mode::kAnswer;
}

void LoopbackServer::Stall() {
  std::lock_guard lock(mutex_);
  mode_ = Mode::kStall;
}

void LoopbackServer::Trickle() {
  std::lock_guard lock(mutex_);
  mode_ = Mode::kTrickle;
}

std::string LoopbackServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Polls so that the destructor can stop it without closing a socket under
// a blocked accept.
void LoopbackServer::Run() {
  while (!stopping_) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    timeval wait{0, 20000};
    // The 20 ms timeout bounds how long the destructor's join waits once stopping_ is set.
    if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
    const SOCKET client = accept(listener_, nullptr, nullptr);
    if (client != INVALID_SOCKET) Handle(client);
  }
}

void LoopbackServer::Handle(SOCKET client) {
  const std::string request = ReadRequest(client);
  std::string answer;
  Mode mode;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    mode = mode_;
    if (mode == Mode::kStall) {
      held_.push_back(client);
      return;
    }
    // The mode and answer are copied under the lock and sent outside it, so Serve and Requests
    // never wait on a slow client.
    answer = mode == Mode::kTrickle ? "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" : answer_;
  }
  for (size_t sent = 0; sent < answer.size();) {
    const int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
    if (n <= 0) break;
    sent += n;
  }
  while (mode == Mode::kTrickle && !stopping_ && send(client, "a", 1, 0) == 1) Sleep(200);
  shutdown(client, SD_SEND);
  closesocket(client);
}

}  // namespace xj::test
