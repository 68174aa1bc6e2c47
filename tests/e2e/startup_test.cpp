// Start-up, settings file, photo folder, close and destruction of the real
// program in a fresh run directory.
#include <gtest/gtest.h>

#include "base/gbk.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "shell/control_ids.h"

namespace xj::e2e {
namespace {

constexpr char kCloseText[] = "是否关闭 禾页学籍照片采集处理软件?";
constexpr char kUnwritableText[] =
    "程序所在文件夹无法写入，照片和设置将无法保存。请把本软件复制到可写的文件夹（例如 D:\\学籍照片\\）后再运行。";

// Makes a folder refuse new files even to root, who ignores permission
// bits (the tests run as root here): the file system's immutable flag, set
// by the host's chattr. Wine starts a host program without a process handle
// to wait on, so the flag is known to be set when a file cannot be created.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const std::string& path) : windowsPath_(path), unixPath_(UnixPath(path)) {
    asked_ = Chattr("+i");
    locked_ = asked_ && WaitUntil([&] { return !TakesNewFile(); }, 5s);
  }
  // Unlocks even when the lock came too late to be seen: a folder left
  // immutable could not be removed afterwards.
  ~ImmutableFolder() {
    if (asked_ && Chattr("-i")) WaitUntil([&] { return TakesNewFile(); }, 5s);
  }
  bool Locked() const { return locked_; }

 private:
  static std::string UnixPath(const std::string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = toUnix ? toUnix(Widen(path).c_str()) : nullptr;
    if (!unix) return "";
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
  }
  bool Chattr(const char* flag) const {
    if (unixPath_.empty()) return false;
    std::wstring commandLine = L"chattr " + Widen(flag) + L" \"" + Widen(unixPath_) + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\usr\\bin\\chattr", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
      return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
  }
  bool TakesNewFile() const {
    HANDLE file = CreateFileW(Widen(windowsPath_ + "\\探测").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }

  std::string windowsPath_;
  std::string unixPath_;
  bool asked_ = false;
  bool locked_ = false;
};

TEST(Startup, FirstStartCreatesSettingsAndPhotoFolderSecondCounts) {
  RunDirectory dir;
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(app.WindowText(), "禾页学籍照片采集处理软件");
    EXPECT_EQ(dir.Read("设置.kym"), Gbk("[位置设置]\r\n当前位置=0\r\n类别码=0\r\n压缩比=0\r\n"
                                        "[自定尺寸]\r\n宽=154\r\n高=189\r\n"
                                        "[次数设置]\r\n使用次数=1\r\n"));
    EXPECT_TRUE(dir.Exists("images\\"));
    EXPECT_EQ(app.CloseWithOk(), std::optional<DWORD>(0));
  }
  App second(dir);
  ASSERT_TRUE(second.Window());
  EXPECT_NE(dir.Read("设置.kym")->find(Gbk("使用次数=2\r\n")), std::string::npos);
}

TEST(Startup, CountsOnWhateverTheSettingsFileHolds) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"[次数设置]\r\n使用次数=abc\r\n", "[次数设置]\r\n使用次数=1\r\n"},
      {"[次数设置]\r\n使用次数=5\r\n", "[次数设置]\r\n使用次数=6\r\n"},
      {"[位置设置]\r\n当前位置 = 2 \r\n[次数设置]\r\n使用次数=  41  \r\n",
       "[位置设置]\r\n当前位置 = 2 \r\n[次数设置]\r\n使用次数=42\r\n"},
  };
  for (const auto& c : cases) {
    RunDirectory dir;
    dir.Write("设置.kym", Gbk(c.before));
    App app(dir);
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(dir.Read("设置.kym"), Gbk(c.after)) << c.before;
  }
}

// The class name goes into the archive's name and the follow-up texts: a
// restart must not bring back the window's own name.
TEST(Startup, TheClassNameSurvivesARestart) {
  RunDirectory dir;
  {
    App app(dir);
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(app.Text(班级名称), "2019级一班");
    app.SetText(班级名称, "");
    app.Type(班级名称, "2024级三班");
    ASSERT_TRUE(app.CloseWithOk());
  }
  EXPECT_NE(dir.Read("设置.kym")->find(Gbk("班级名称=2024级三班\r\n")), std::string::npos) << "one key";
  App again(dir);
  ASSERT_TRUE(again.Window());
  EXPECT_EQ(again.Text(班级名称), "2024级三班");
}

TEST(Startup, PassesOverAFileNamedImagesAndKeepsAnExistingPhotoFolder) {
  RunDirectory blocked;
  blocked.Write("images", "not a folder");
  App app(blocked);
  ASSERT_TRUE(app.Window());
  EXPECT_FALSE(app.WaitMessageBox(500ms));
  EXPECT_EQ(blocked.Read("images"), "not a folder");

  RunDirectory withPhotos;
  CreateDirectoryW(Widen(withPhotos / "images").c_str(), nullptr);
  withPhotos.Write("images\\123.jpg", "photo bytes");
  App second(withPhotos);
  ASSERT_TRUE(second.Window());
  EXPECT_EQ(withPhotos.Read("images\\123.jpg"), "photo bytes");
}

TEST(Startup, WarnsOnceWhenTheRunFolderTakesNoNewFileAndGoesOn) {
  RunDirectory dir;
  ImmutableFolder lock(dir.Path());
  if (!lock.Locked())
    GTEST_SKIP() << "this machine offers no way to make a folder refuse new files to root "
                    "(chattr +i through Wine did not take)";
  App app(dir);
  ASSERT_TRUE(app.Window());
  const auto box = app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "提示：");
  EXPECT_EQ(box->text, kUnwritableText);
  box->Press(IDOK);
  EXPECT_FALSE(app.WaitMessageBox(500ms));
  EXPECT_TRUE(app.IsRunning());
  EXPECT_FALSE(dir.Exists("设置.kym"));
  EXPECT_FALSE(dir.Exists("images"));
  EXPECT_EQ(app.CloseWithOk(), std::optional<DWORD>(0));
}

// A second copy cannot start in a folder where one runs (the one-copy
// tests), so every temporary file of ours found at start-up is a killed run's.
TEST(Startup, RemovesWhatAKilledRunLeft) {
  RunDirectory dir;
  CreateDirectoryW(Widen(dir / "images").c_str(), nullptr);
  const std::vector<std::string> leftovers = {"images\\11010120090101002X.jpg.~65000-1.tmp", "设置.kym.~65000-2.tmp",
                                              "2019级一班.zip.~65000-3.tmp", "tmp.jpg", "摄像头临时.jpg"};
  for (const std::string& name : leftovers) dir.Write(name, "left by a run that was killed");
  dir.Write("images\\notes.~1-2.txt", "the teacher's");

  App app(dir);
  ASSERT_TRUE(app.Window());
  app.Settle();
  for (const std::string& name : leftovers) EXPECT_FALSE(dir.Exists(name)) << name;
  EXPECT_TRUE(dir.Exists("images\\notes.~1-2.txt"));
  app.Kill();
}

TEST(Shutdown, CancelKeepsTheWindowOkRemovesTemporaryFilesAndEnds) {
  RunDirectory dir;
  App app(dir);
  ASSERT_TRUE(app.Window());
  dir.Write("tmp.jpg", "BM snapshot");
  dir.Write("摄像头临时.jpg", "BM frame");
  app.SetText(班级名称, "2020级二班");

  app.RequestClose();
  auto box = app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "请您确认：");
  EXPECT_EQ(box->text, kCloseText);
  EXPECT_EQ(box->buttons, (std::vector<std::string>{"确定", "取消"}));
  box->Press(IDCANCEL);
  EXPECT_TRUE(app.IsRunning());
  EXPECT_EQ(app.Text(班级名称), "2020级二班");
  EXPECT_TRUE(dir.Exists("tmp.jpg"));

  EXPECT_EQ(app.CloseWithOk(), std::optional<DWORD>(0));
  EXPECT_FALSE(dir.Exists("tmp.jpg"));
  EXPECT_FALSE(dir.Exists("摄像头临时.jpg"));
  EXPECT_TRUE(dir.Exists("设置.kym"));
}

}  // namespace
}  // namespace xj::e2e
