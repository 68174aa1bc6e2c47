/*
 * Checks how bulletin text is read. TextBetween cuts one tagged field, and ParseBulletin uses it
 * for each field. ParseBulletin keeps an address only when IsWebAddress accepts it. ShowsAd,
 * ShowsPopup and OffersUpdate then decide from those fields what is shown. The demo bulletin from
 * the tools folder is checked as GB2312 before parsing, and the pop-up's slide positions are
 * checked with their pixel arithmetic.
 */
#include "bulletin/bulletin.h"

#include <gtest/gtest.h>

#include "bulletin/gb2312.h"
#include "support/fixture.h"

namespace xj {
namespace {

TEST(TextBetween, CutsTheFirstFieldAfterItsStartTag) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"x<a>value<b>y", "value"},
      {"<a><b>", ""},
      {"<a>one<b><a>two<b>", "one"},
      {"<a>one<a>two<b>", "one<a>two"},  // a second start tag is text
      {"<b>before<a>after", ""},         // end tag only before the start tag
      {"<a>no end", ""},
      {"no tags", ""},
      {"<a> \r\n kept as is \r\n<b>", " \r\n kept as is \r\n"},
  };
  // The start tag is found first and the end tag is searched only after it, so a missing tag on
  // either side gives an empty string; whitespace between them is never trimmed.
  for (const auto& c : cases) EXPECT_EQ(TextBetween(c.text, "<a>", "<b>"), c.expected) << c.text;
}

TEST(IsWebAddress, AcceptsOnlyAbsoluteHttpAddresses) {
  const struct {
    const char* address;
    bool web;
  } cases[] = {
      {"http://example.org/", true},
      {"HTTPS://example.org/a?b=1&c=%20#x", true},
      {"http://127.0.0.1:8231/feedback", true},
      {"http://例子.测试/路径", true},
      {"", false},
      {"http://", false},
      {"http:///x", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"\\\\host\\share\\x.exe", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"ms-settings:", false},
      {"search-ms:query=x", false},
      {"javascript:alert(1)", false},
      {"calc.exe", false},
      {"www.example.org", false},
      {" http://example.org/", false},
      {"http://example.org/a b", false},
      {"http://example.org/\r\n", false},
      {"http://example.org/\t", false},
      {"http://example.org/\x7F", false},
      {"http://example.org/\u0085", false},
      {"http://example.org/\u3000", false},
      {"http://example.org/\"onclick", false},
      {"http://example.org/<a>", false},
      {"http:\\\\host\\share", false},
  };
  // Only an absolute http or https address with a host passes, with the scheme in any case and the
  // host in any script. A leading space, any whitespace or control character (U+0085 and the
  // ideographic space included), a quote, angle brackets or backslashes reject it.
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << '"' << c.address << '"';
}

TEST(ParseBulletin, ReadsEveryFieldInAnyOrder) {
  // Unknown tags such as <其他> and text between fields are skipped; popupField keeps the whole
  // field while popupAddress takes only what follows 是.
  const Bulletin b = ParseBulletin(
      "<弹窗开始>是http://p.test/pop<弹窗结束>ignored<其他>x<其他结束>"
      "<留言地址开始>http://m.test/msg<留言地址结束><更新说明开始>修复\r\n若干问题<更新说明结束>"
      "<最新版本地址开始>https://d.test/get<最新版本地址结束><最新版本>1.5<最新版本结束>"
      "<广告链接开始>http://ad.test/<广告链接结束><广告标题开始>春季招生<广告标题结束>"
      "<公告开始> 请于周五前上交 <公告结束>");
  EXPECT_EQ(b.announcement, " 请于周五前上交 ");
  EXPECT_EQ(b.adTitle, "春季招生");
  EXPECT_EQ(b.adLink, "http://ad.test/");
  EXPECT_EQ(b.latestVersion, "1.5");
  EXPECT_EQ(b.downloadAddress, "https://d.test/get");
  EXPECT_EQ(b.updateNotes, "修复\r\n若干问题");
  EXPECT_EQ(b.messageAddress, "http://m.test/msg");
  EXPECT_EQ(b.popupField, "是http://p.test/pop");
  EXPECT_EQ(b.popupAddress, "http://p.test/pop");
  EXPECT_TRUE(b.ShowsAd());
  EXPECT_TRUE(b.ShowsPopup());
  EXPECT_TRUE(b.OffersUpdate());
}

TEST(ParseBulletin, AnAnnouncementAloneChangesNothingElse) {
  // With the announcement given twice, the first field found is the one kept.
  const Bulletin b = ParseBulletin("<公告开始>一<公告结束><公告开始>二<公告结束>");
  EXPECT_EQ(b.announcement, "一");
  EXPECT_FALSE(b.ShowsAd());
  EXPECT_FALSE(b.ShowsPopup());
  EXPECT_FALSE(b.OffersUpdate());
  EXPECT_EQ(b.messageAddress, "");
}

TEST(ParseBulletin, DecidesAdPopupAndUpdate) {
  // A placeholder title 暂无广告 or an empty title hides the ad even with a valid link.
  EXPECT_FALSE(
      ParseBulletin("<广告标题开始>暂无广告<广告标题结束><广告链接开始>http://a.test/<广告链接结束>").ShowsAd());
  EXPECT_FALSE(ParseBulletin("<广告标题开始><广告标题结束><广告链接开始>http://a.test/<广告链接结束>").ShowsAd());

  const struct {
    const char* version;
    bool update;
  } versions[] = {{"1.4", false}, {"", false}, {"1.3", true}, {"1.40", true}, {"1.5", true}, {"1.4\r\n", true}};
  for (const auto& v : versions)
    EXPECT_EQ(ParseBulletin(std::string("<最新版本>") + v.version + "<最新版本结束>").OffersUpdate(), v.update)
        << '"' << v.version << '"';

  // The field must begin with 是 at its very first byte to show the pop-up. What follows becomes
  // popupAddress only if it is a web address, so a file address still shows the pop-up, with no
  // address.
  const struct {
    const char* field;
    bool popup;
    const char* address;
  } popups[] = {
      {"是", true, ""},
      {" 是http://p.test/", false, ""},
      {"否http://p.test/", false, ""},
      {"是http://p.test/", true, "http://p.test/"},
      {"是file:///C:/x.html", true, ""},
  };
  for (const auto& p : popups) {
    const Bulletin b = ParseBulletin(std::string("<弹窗开始>") + p.field + "<弹窗结束>");
    EXPECT_EQ(b.ShowsPopup(), p.popup) << p.field;
    EXPECT_EQ(b.popupAddress, p.address) << p.field;
  }
}

TEST(ParseBulletin, DropsAddressesThatAreNotWebPages) {
  const Bulletin b = ParseBulletin(
      "<广告标题开始>点我<广告标题结束><广告链接开始>file:///C:/Windows/System32/calc.exe<广告链接结束>"
      "<最新版本地址开始>\\\\host\\share\\x.exe<最新版本地址结束><留言地址开始>search-ms:x<留言地址结束>");
  // The title alone makes the ad shown; each non-web address is emptied rather than the whole
  // bulletin refused.
  EXPECT_TRUE(b.ShowsAd());
  EXPECT_EQ(b.adLink, "");
  EXPECT_EQ(b.downloadAddress, "");
  EXPECT_EQ(b.messageAddress, "");
}

// What a new user sees on the first start with the demo server.
TEST(DemoBulletin, IsAcceptedAndShowsAnAnnouncementAndAnAd) {
  const std::string file = test::FixtureBytes("../../tools/bulletin", "demo_bulletin.txt");
  // A missing or empty fixture fails here instead of parsing an empty text.
  ASSERT_FALSE(file.empty());
  const Bulletin b = ParseBulletin(Gb2312CheckedText(file));
  EXPECT_NE(b.announcement, "");
  EXPECT_TRUE(b.ShowsAd());
  EXPECT_NE(b.adLink, "");
  EXPECT_NE(b.messageAddress, "");
  EXPECT_FALSE(b.ShowsPopup());
  EXPECT_FALSE(b.OffersUpdate());
}

TEST(PopupSlide, StartsBelowTheScreenAndRestsAboveTheTaskbar) {
  // The pop-up starts flush with the right edge, 1920 - 360 = 1560, and just below the screen at
  // its height. Each resting top leaves 45 pixels under a 230-high pop-up: 1080 - 230 - 45 = 805
  // and 800 - 230 - 45 = 525.
  EXPECT_EQ(PopupStart(1920, 1080, 360).left, 1560);
  EXPECT_EQ(PopupStart(1920, 1080, 360).top, 1080);
  EXPECT_EQ(PopupRestingTop(1080, 230), 805);
  EXPECT_EQ(PopupStart(1280, 800, 360).left, 920);
  EXPECT_EQ(PopupRestingTop(800, 230), 525);

  // NextPopupTop is called until it returns the top it was given; 275 ticks from 800 to 525 means
  // one pixel a tick.
  int top = 800, ticks = 0;
  while (NextPopupTop(top, 230, 800, true) != top) top = NextPopupTop(top, 230, 800, true), ++ticks;
  EXPECT_EQ(top, 525);
  EXPECT_EQ(ticks, 275);
  // A close reverses the slide from wherever the pop-up stands.
  top = 700;
  while (NextPopupTop(top, 230, 800, false) != top) top = NextPopupTop(top, 230, 800, false);
  // Closing stops at the screen height passed in, 800, so the pop-up ends wholly below the screen.
  EXPECT_EQ(top, 800);
}

}  // namespace
}  // namespace xj
