// The start-up bulletin, the pop-up page, the update window and the about
// window, with the bulletin served from 127.0.0.1.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <memory>

#include "base/text.h"
#include "harness.h"
#include "shell/control_ids.h"
#include "support/loopback_server_win32.h"

namespace xj::e2e {
namespace {

using test::LoopbackServer;

constexpr char kFeedbackPage[] = XJ_FEEDBACK_PAGE;

// The caption inside a link's markup.
std::string Caption(const LinkSeen& link) {
  const size_t open = link.text.find('>');
  const size_t close = link.text.rfind("</a>");
  return open == std::string::npos || close == std::string::npos ? link.text
                                                                 : link.text.substr(open + 1, close - open - 1);
}

// Ids of the running processes with this file name.
std::vector<DWORD> ProcessesNamed(const wchar_t* exeName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{sizeof entry};
  std::vector<DWORD> found;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, exeName) == 0) found.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return found;
}

void EndProcesses(const std::vector<DWORD>& ids) {
  for (DWORD id : ids) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

class Bulletin : public testing::Test {
 protected:
  // Starts the program with `body` as its bulletin.
  // Starts the program with `body` as its bulletin; `settle` waits until
  // it has handled everything it was sent.
  App& Start(const std::string& body, bool settle = true) {
    server_.Serve(LoopbackServer::Answer(200, body));
    app_ = std::make_unique<App>(dir_, server_.Url("/bulletin"));
    EXPECT_TRUE(app_->Window());
    if (settle) app_->Settle();
    return *app_;
  }
  LinkSeen AdLink() const { return app_->Link(app_->Control(广告超级链接框)); }
  HWND Popup() const { return app_->FindWindowOfClass(弹窗::kClassName); }
  HWND Update() const { return app_->FindWindowOfClass(更新窗口::kClassName); }
  RECT PopupRect() const {
    RECT r{};
    GetWindowRect(Popup(), &r);
    return r;
  }
  void ExpectFeedbackLink() const {
    EXPECT_EQ(app_->Text(公告), "");
    EXPECT_TRUE(app_->IsVisible(广告超级链接框));
    EXPECT_EQ(Caption(AdLink()), "请点击留言");
    EXPECT_EQ(AdLink().target, kFeedbackPage);
    EXPECT_FALSE(Popup());
    EXPECT_FALSE(Update());
  }

  LoopbackServer server_;
  RunDirectory dir_;
  std::unique_ptr<App> app_;
};

TEST_F(Bulletin, IsFetchedWithAnEmptyPostAndShowsTheAnnouncementAlone) {
  Start("<公告开始>请于周五前上交照片<公告结束>");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].starts_with("POST /bulletin HTTP/1.1\r\n")) << requests[0];
  EXPECT_EQ(app_->Text(公告), "请于周五前上交照片");
  EXPECT_FALSE(app_->IsVisible(广告超级链接框));
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(Update());
  app_->Screenshot(XJ_ARTIFACT_DIR "/bulletin_announcement.bmp");
}

TEST_F(Bulletin, AFailedFetchOffersTheFeedbackPage) {
  // Not convertible: a byte-order mark; an error page is a bulletin without fields.
  Start("\xEF\xBB\xBF<公告开始>通知<公告结束>");
  ExpectFeedbackLink();
}

TEST_F(Bulletin, AClosedPortOffersTheFeedbackPage) {
  app_ = std::make_unique<App>(dir_, kNoBulletin);
  ASSERT_TRUE(app_->Window());
  ExpectFeedbackLink();
}

TEST_F(Bulletin, AServerThatNeverAnswersDelaysStartOnlyBriefly) {
  server_.Stall();
  const auto start = std::chrono::steady_clock::now();
  app_ = std::make_unique<App>(dir_, server_.Url("/bulletin"));
  ASSERT_TRUE(app_->Window());
  const auto waited = std::chrono::steady_clock::now() - start;
  // The program gives up after 5 seconds; the platform's own time-out
  // would take a minute.
  EXPECT_LT(waited, kPatience);
  ExpectFeedbackLink();
}

TEST_F(Bulletin, ShowsTheAdLinkUnlessThereIsNoAd) {
  Start("<广告标题开始>暂无广告<广告标题结束><广告链接开始>http://127.0.0.1:1/ad<广告链接结束>");
  EXPECT_FALSE(app_->IsVisible(广告超级链接框));
  app_.reset();
  Start("<广告标题开始>新学期拍照指南<广告标题结束><广告链接开始>http://127.0.0.1:1/ad<广告链接结束>");
  EXPECT_TRUE(app_->IsVisible(广告超级链接框));
  EXPECT_EQ(Caption(AdLink()), "新学期拍照指南");
  EXPECT_EQ(AdLink().target, "http://127.0.0.1:1/ad");
  app_->Screenshot(XJ_ARTIFACT_DIR "/bulletin_ad_link.bmp");
}

TEST_F(Bulletin, AnAdLinkThatIsNotAWebPageOpensNothing) {
  // calc.exe is not there under Wine; winver.exe is, and would stay open.
  const struct {
    const char* target;
    const wchar_t* program;
  } cases[] = {
      {"file:///C:/Windows/System32/calc.exe", L"calc.exe"},
      {"file:///C:/windows/system32/winver.exe", L"winver.exe"},
      {"C:\\windows\\system32\\winver.exe", L"winver.exe"},
      {"\\\\host\\share\\x.exe", L"x.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Start(std::string("<广告标题开始>点这里<广告标题结束><广告链接开始>") + c.target + "<广告链接结束>");
    EXPECT_TRUE(app_->IsVisible(广告超级链接框));
    EXPECT_EQ(AdLink().target, "");
    app_->ClickAt(app_->Control(广告超级链接框), {6, 8});
    // The click has been handled; a program the shell starts shows up in
    // its process list within moments, and none may.
    std::vector<DWORD> started;
    EXPECT_FALSE(WaitUntil([&] { return !(started = ProcessesNamed(c.program)).empty(); }, 1500ms));
    EndProcesses(started);
    app_.reset();
  }
}

TEST_F(Bulletin, OpensTheUpdateWindowForAnyOtherVersionText) {
  const struct {
    const char* version;
    bool update;
  } cases[] = {{"1.4", false}, {"", false}, {"1.3", true}, {"1.40", true}, {"1.4\r\n", true}};
  for (const auto& c : cases) {
    Start(std::string("<最新版本>") + c.version + "<最新版本结束>");
    EXPECT_EQ(Update() != nullptr, c.update) << '"' << c.version << '"';
    app_.reset();
  }
}

TEST_F(Bulletin, TheUpdateWindowShowsTheNewVersionAndClosingItEndsTheProgram) {
  dir_.Write("tmp.jpg", "BM");
  Start(
      "<最新版本>1.5<最新版本结束><更新说明开始>1. 更快的裁剪\r\n2. 修复导入<更新说明结束>"
      "<最新版本地址开始>http://127.0.0.1:1/download<最新版本地址结束>");
  HWND update = Update();
  ASSERT_TRUE(update);
  EXPECT_EQ(WindowTextOf(update), "检查更新");
  EXPECT_EQ(WindowTextOf(GetDlgItem(update, 更新窗口::标签1)), "当前版本：V1.3");
  EXPECT_EQ(WindowTextOf(GetDlgItem(update, 更新窗口::标签2)), "最新版本：V1.5");
  EXPECT_EQ(WindowTextOf(GetDlgItem(update, 更新窗口::编辑框1)), "1. 更快的裁剪\r\n2. 修复导入");
  const LinkSeen link = app_->Link(GetDlgItem(update, 更新窗口::超级链接框1));
  EXPECT_EQ(Caption(link), "点击打开下载页面");
  EXPECT_EQ(link.target, "http://127.0.0.1:1/download");
  // No window manager here keeps an owned window above its owner.
  SetWindowPos(update, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  app_->Screenshot(XJ_ARTIFACT_DIR "/update_window.bmp", update);

  PostMessageW(update, WM_CLOSE, 0, 0);
  EXPECT_EQ(app_->WaitExit(), 0u);
  EXPECT_FALSE(dir_.Exists("tmp.jpg"));
}

TEST_F(Bulletin, ThePopupRisesFromBelowTheScreenAndTheCrossSendsItBack) {
  // Watched from the start, without settling first: on a slow machine the
  // rise and the minute the pop-up stays up can pass while the program
  // settles, leaving only its sinking back to be seen.
  Start("<弹窗开始>是" + server_.Url("/popup.html") + "<弹窗结束><最新版本>1.5<最新版本结束>", false);
  HWND popup = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (popup = Popup()) != nullptr; }));
  EXPECT_TRUE(WaitUntil([&] { return Update() != nullptr; })) << "both windows appear";
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT r = PopupRect();
  EXPECT_EQ(r.left, screenWidth - 360);
  EXPECT_EQ(r.right - r.left, 360);
  EXPECT_EQ(r.bottom - r.top, 230);
  // It comes to rest there for the rest of its minute. The highest point
  // seen is what counts: on a busy machine the minute can end, and the
  // pop-up sink back, between two looks.
  int highest = PopupRect().top;
  EXPECT_TRUE(WaitUntil(
      [&] {
        highest = std::min<int>(highest, PopupRect().top);
        return highest == screenHeight - 230 - 45;
      },
      60s))
      << highest;
  EXPECT_EQ(PopupRect().left, screenWidth - 360);
  app_->Screenshot(XJ_ARTIFACT_DIR "/popup.bmp", popup);
  // The page view asked for the pop-up's page.
  EXPECT_TRUE(WaitUntil([&] {
    for (const std::string& request : server_.Requests())
      if (request.starts_with("GET /popup.html ")) return true;
    return false;
  }));

  app_->ClickAt(GetDlgItem(popup, 弹窗::图片框1), {8, 8});
  EXPECT_TRUE(WaitUntil([&] { return PopupRect().top == screenHeight; }, 30s)) << PopupRect().top;
  EXPECT_TRUE(IsWindow(popup)) << "parked below the screen, not destroyed";
}

TEST_F(Bulletin, TheCrossReversesARisingPopup) {
  Start("<弹窗开始>是<弹窗结束>");
  HWND popup = Popup();
  ASSERT_TRUE(popup);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_TRUE(WaitUntil([&] { return PopupRect().top < screenHeight; }));
  app_->ClickAt(GetDlgItem(popup, 弹窗::图片框1), {8, 8});
  int highest = PopupRect().top;
  EXPECT_TRUE(WaitUntil(
      [&] {
        highest = std::min<int>(highest, PopupRect().top);
        return PopupRect().top == screenHeight;
      },
      30s));
  EXPECT_GT(highest, screenHeight - 230 - 45) << "it turned before coming to rest";
}

TEST_F(Bulletin, NoPopupUnlessTheFieldStartsWithYes) {
  for (const char* field : {" 是http://127.0.0.1:1/p", "否"}) {
    Start(std::string("<弹窗开始>") + field + "<弹窗结束>");
    EXPECT_FALSE(Popup()) << field;
    app_.reset();
  }
}

TEST_F(Bulletin, TheAboutWindowAimsItsFeedbackLinkAtTheMessageAddress) {
  const struct {
    std::string body;
    std::string target;
  } cases[] = {
      {"<留言地址开始>http://127.0.0.1:1/message<留言地址结束>", "http://127.0.0.1:1/message"},
      {"<公告开始>无留言地址<公告结束>", kFeedbackPage},
      {"<留言地址开始>file:///C:/Windows/System32/calc.exe<留言地址结束>", kFeedbackPage},
  };
  for (const auto& c : cases) {
    Start(c.body);
    for (int opening = 0; opening < 2; ++opening) {
      app_->Click(关于软件);
      HWND about = nullptr;
      ASSERT_TRUE(WaitUntil([&] { return (about = app_->FindWindowOfClass(关于窗口::kClassName)) != nullptr; }));
      EXPECT_EQ(WindowTextOf(about), "关于软件");
      EXPECT_EQ(WindowTextOf(GetDlgItem(about, 关于窗口::标签1)),
                "\u3000禾页学籍照片采集处理软件\r\n学生学籍照片采集、裁剪与打包\r\n          版本 V1.3");
      EXPECT_EQ(WindowTextOf(GetDlgItem(about, 关于窗口::标签2)), " 首发");
      const LinkSeen feedback = app_->Link(GetDlgItem(about, 关于窗口::超级链接框2));
      EXPECT_EQ(Caption(feedback), "点击留言反馈");
      EXPECT_EQ(feedback.target, c.target) << "opening " << opening + 1;
      if (opening == 0) app_->Screenshot(XJ_ARTIFACT_DIR "/about_window.bmp", about);
      PostMessageW(about, WM_CLOSE, 0, 0);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
    }
    app_.reset();
  }
}

}  // namespace
}  // namespace xj::e2e
