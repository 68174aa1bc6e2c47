// A failure nothing caught leaves a minidump beside the program, whether
// it was an access violation or an exception that left a thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/crash_report_win32.h"
#include "base/file_io.h"
#include "base/wide_win32.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// Gives the full path of every .dmp file in the folder, in the order the file system lists them; a
// folder that does not exist or holds none gives an empty list, since FindFirstFileW then fails.
std::vector<std::string> Reports(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(Widen(JoinPath(folder, "*.dmp")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    found.push_back(JoinPath(folder, Narrow(entry.cFileName)));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

// An unreadable file counts as no minidump; a readable one must be over 1024 bytes and begin with
// the four bytes "MDMP".
bool IsMinidump(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return bytes && bytes->size() > 1024 && bytes->starts_with("MDMP");
}

TEST(CrashReport, AFailureNothingCaughtLeavesAMinidump) {
  // Each failure kind gets its own temporary folder, so a report left by one run cannot count for
  // the other.
  for (const char* failure : {"access", "throw"}) {
    SCOPED_TRACE(failure);
    test::TempDir temp;
    // Nothing in the test creates this folder, and its name holds Chinese characters and a space;
    // the probe must make it itself.
    const std::string folder = JoinPath(temp.Path(), "错误 报告");
    // Both paths are quoted because the folder name contains a space.
    std::wstring commandLine =
        L"\"" + Widen(test::HostFolder(XJ_CRASH_PROBE)) + L"\" \"" + Widen(folder) + L"\" " + Widen(failure);
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Waits at most 120000 ms, so a probe that hangs fails the test instead of blocking it.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_NE(code, 0u);
    const auto reports = Reports(folder);
    // Exactly one report: a second dump for the same failure fails the test too.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(IsMinidump(reports[0]));
  }
}

TEST(CrashReport, OneWrittenOnRequestIsAMinidumpAndAFolderThatCannotBeMadeGivesNone) {
  test::TempDir temp;
  const std::string path = WriteCrashReport(temp.Path(), nullptr);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(IsMinidump(path));
  // A plain file named "file" stands where a folder would be needed, so "file\below" can never be
  // made, and the write must give an empty path.
  ASSERT_TRUE(ReplaceFileContents(JoinPath(temp.Path(), "file"), "x"));
  EXPECT_EQ(WriteCrashReport(JoinPath(temp.Path(), "file\\below"), nullptr), "");
}

}  // namespace
}  // namespace xj
