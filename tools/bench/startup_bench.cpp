// Time from starting the program to its main window being shown, in a
// fresh run directory each time (first start: settings file created).
// The bulletin comes from a server on 127.0.0.1 that serves it ("served"),
// from a closed port ("down"), or from a server that accepts and never
// answers ("silent"). Prints each run and the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "support/loopback_server_win32.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::string mode = argc > 2 ? argv[2] : "down";
  xj::test::LoopbackServer server;
  std::string url = xj::e2e::kNoBulletin;
  if (mode == "served") {
    server.Serve(xj::test::LoopbackServer::Answer(
        200,
        "<公告开始>请于周五前上交照片<公告结束><广告标题开始>拍照指南<广告标题结束>"
        "<广告链接开始>http://127.0.0.1:1/guide<广告链接结束><最新版本>1.4<最新版本结束>"));
    url = server.Url("/bulletin");
  } else if (mode == "silent") {
    server.Stall();
    url = server.Url("/bulletin");
  } else if (mode != "down") {
    std::fprintf(stderr, "usage: startup_bench [RUNS] [served|down|silent]\n");
    return 2;
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    xj::e2e::RunDirectory dir;
    const auto start = std::chrono::steady_clock::now();
    xj::e2e::App app(dir, url);
    const auto shown = std::chrono::steady_clock::now();
    if (!app.Window()) {
      std::fprintf(stderr, "run %d: the main window did not appear\n", i + 1);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
    std::printf("run %2d: %.1f ms\n", i + 1, ms.back());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("median of %d starts to the main window shown, bulletin %s: %.1f ms\n", runs, mode.c_str(),
              ms[ms.size() / 2]);
  return 0;
}
