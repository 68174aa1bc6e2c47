// Fails as the program could: `crash_probe FOLDER access` reads through a
// null pointer, `crash_probe FOLDER throw` lets an exception leave a
// thread; either way with the program's crash report installed.
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "base/crash_report_win32.h"
#include "base/wide_win32.h"

int main() {
  // The folder as typed, which the ANSI arguments would garble.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 3) return 2;
  xj::InstallCrashReport(xj::Narrow(argv[1]), false);
  if (std::wstring(argv[2]) == L"access") {
    volatile int* nowhere = nullptr;
    return *nowhere;
  }
  std::thread([] { throw std::runtime_error("left the thread"); }).join();
  return 0;
}
