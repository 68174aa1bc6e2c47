#include "base/crash_report_win32.h"

#include <dbghelp.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/file_io.h"
#include "base/wide_win32.h"

namespace xj {
namespace {

// Set once at start, read when the program is failing: no allocation then.
std::string g_folder;
bool g_tellUser = false;
// An exception that left a thread is raised again as this code, so the
// report holds the failing thread's stack.
constexpr DWORD kUncaughtException = 0xE0786A7A;

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* failure) {
  static LONG reporting = 0;
  // A failure while the report is written ends the program without a second one.
  if (InterlockedExchange(&reporting, 1)) return EXCEPTION_EXECUTE_HANDLER;
  const std::string path = WriteCrashReport(g_folder, failure);
  if (g_tellUser) {
    const std::string text = "程序遇到错误，需要关闭。已保存的照片不受影响。" +
                             (path.empty() ? std::string() : "\n错误报告已保存在：" + path);
    MessageBoxW(nullptr, Widen(text).c_str(), L"提示！", MB_OK | MB_ICONERROR | MB_TOPMOST | MB_TASKMODAL);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void OnTerminate() {
  RaiseException(kUncaughtException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  std::abort();
}

}  // namespace

std::string WriteCrashReport(const std::string& folder, EXCEPTION_POINTERS* failure) {
  HMODULE dbghelp = LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!dbghelp) dbghelp = LoadLibraryW(L"dbghelp.dll");  // Windows 7 without the search flags
  const auto write =
      dbghelp
          ? reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")))
          : nullptr;
  if (!write || !EnsureDirectory(folder)) return {};
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof name, "xjzp-%04u%02u%02u-%02u%02u%02u-%lu.dmp", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, GetCurrentProcessId());
  const std::string path = JoinPath(folder, name);
  HANDLE file =
      CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  MINIDUMP_EXCEPTION_INFORMATION where{GetCurrentThreadId(), failure, FALSE};
  const BOOL written = write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                             failure ? &where : nullptr, nullptr, nullptr);
  CloseHandle(file);
  if (!written) {
    DeleteFileW(Widen(path).c_str());
    return {};
  }
  return path;
}

void InstallCrashReport(const std::string& folder, bool tellUser) {
  g_folder = folder;
  g_tellUser = tellUser;
  SetUnhandledExceptionFilter(OnUnhandled);
  std::set_terminate(OnTerminate);
}

}  // namespace xj
