/*
 * Tests the class follow-up outputs: the owed-photos list copied for a parents' group, the file
 * name built from a typed class name, and the self-contained HTML check sheet. RosterWith and
 * CheckSheetTest::Student build inputs. DecodeBase64 and DataUris read the embedded pictures back
 * out of the finished HTML, so each photo can be compared byte for byte with the file it came
 * from. For the sheet, a Roster goes through SheetStudentsOf to a list of SheetStudent, which
 * CheckSheetHtml turns into the page.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/file_io.h"
#include "followup/check_sheet.h"
#include "followup/class_file.h"
#include "followup/owed_photos.h"
#include "roster/class_check.h"
#include "roster/photo_store.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

using enum PhotoStatus;

// Rows get serials from 1 and distinct ids. For example, i=0 gives serial "1" and an id ending in
// 1000.
Roster RosterWith(const std::vector<std::pair<std::string, PhotoStatus>>& namesAndStatuses) {
  std::vector<TemplateRow> rows;
  for (size_t i = 0; i < namesAndStatuses.size(); ++i)
    rows.push_back({std::to_string(i + 1), namesAndStatuses[i].first, "男", "11010120090101" + std::to_string(1000 + i)});
  Roster roster;
  roster.Replace(rows);
  // Statuses are set by 0-based row index after Replace, since Replace takes rows without
  // statuses.
  for (size_t i = 0; i < namesAndStatuses.size(); ++i) roster.SetStatus(static_cast<int>(i), namesAndStatuses[i].second);
  return roster;
}

// Every status other than kQualified counts as owed, in roster order. A blank class name drops the
// prefix, names are trimmed, and a nameless row is shown as 序号N. A name that repeats among the
// owed gets its serial in parentheses. An empty roster gives empty text and a message asking for a
// template import.
TEST(OwedPhotosTest, ListsEveryoneWithoutAPassingPhotoInRosterOrder) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, PhotoStatus>> rows;
    const char* className;
    int owed;
    const char* text;
    const char* message;
  } cases[] = {
      {"mixed",
       {{"张三", kQualified}, {"李四", kNone}, {"王五", kFailed}, {"赵六", kQualified}, {"钱七", kMissing},
        {"孙八", kOutOfWindow}},
       "2019级一班", 4,
       "2019级一班 以下同学还没有合格照片（共4人）：李四、王五、钱七、孙八",
       "已复制未交照片名单（共4人），可以粘贴到家长群了。"},
      {"no class name, blanks around a name, a row without a name",
       {{" 李四 ", kNone}, {"", kFailed}, {"王五", kQualified}},
       "  ", 2, "以下同学还没有合格照片（共2人）：李四、序号2", "已复制未交照片名单（共2人），可以粘贴到家长群了。"},
      {"two of one name told apart by 序号, a third alone",
       {{"王浩", kNone}, {"李四", kQualified}, {"王浩", kMissing}, {"王浩", kQualified}, {"赵六", kNone}},
       "", 3, "以下同学还没有合格照片（共3人）：王浩（序号1）、王浩（序号3）、赵六",
       "已复制未交照片名单（共3人），可以粘贴到家长群了。"},
      {"all passed", {{"张三", kQualified}, {"李四", kQualified}}, "2019级一班", 0, "2019级一班 全部同学都已有合格照片。",
       "已复制：全部同学都已有合格照片。"},
      {"all passed, no class name", {{"张三", kQualified}}, "", 0, "全部同学都已有合格照片。",
       "已复制：全部同学都已有合格照片。"},
      {"empty roster: nothing to copy", {}, "2019级一班", 0, "", "名单中还没有学生，请先导入模板。"},
  };
  for (const auto& c : cases) {
    const OwedPhotos owed = ListOwedPhotos(RosterWith(c.rows), c.className);
    EXPECT_EQ(owed.owed, c.owed) << c.what;
    EXPECT_EQ(owed.text, c.text) << c.what;
    EXPECT_EQ(OwedPhotosMessage(owed), c.message) << c.what;
  }
}

// Leading and trailing ASCII blanks, tabs and U+3000 are trimmed; inner blanks stay. fileName is
// always the trimmed name plus the suffix, even when refused. Each refusal names the output by its
// what text.
TEST(ClassFileTest, TrimsTheNameAndRefusesWhatCannotNameAFile) {
  const struct {
    const char* typed;
    const char* suffix;
    const char* what;
    const char* fileName;
    const char* refusal;  // nullptr when accepted
  } cases[] = {
      {"2019级一班", "照片核对表.html", "核对表", "2019级一班照片核对表.html", nullptr},
      {" \t2019级一班\u3000 ", ".zip", "压缩包", "2019级一班.zip", nullptr},
      {"", ".zip", "压缩包", ".zip", "班级名称是空的，请填写班级名称后再制作压缩包。"},
      {"   ", ".zip", "压缩包", ".zip", "班级名称是空的，请填写班级名称后再制作压缩包。"},
      {" \u3000 ", "照片核对表.html", "核对表", "照片核对表.html", "班级名称是空的，请填写班级名称后再制作核对表。"},
      {"\u30002019级 一班\u3000 ", ".zip", "压缩包", "2019级 一班.zip", nullptr},  // blanks inside stay
      {"2019级•一班", ".zip", "压缩包", "2019级•一班.zip", nullptr},
      // Word for word what 制压缩包 says of such a name.
      {"CON", ".zip", "压缩包", "CON.zip", "班级名称“CON”不能用作压缩包的名称：文件名“CON.zip”是系统保留的设备名，请修改班级名称。"},
      {"一班/二班", "照片核对表.html", "核对表", "一班/二班照片核对表.html",
       "班级名称“一班/二班”不能用作核对表的名称：文件名“一班/二班照片核对表.html”含有文件名不能使用的字符（\\ / : * ? "
       "\" < > | 等），请修改班级名称。"},
      {"..\\..\\x", "照片核对表.html", "核对表", "..\\..\\x照片核对表.html", "any"},
  };
  for (const auto& c : cases) {
    const ClassFile file = ClassFileFor(c.typed, c.suffix, c.what);
    EXPECT_EQ(file.fileName, c.fileName) << c.typed;
    if (!c.refusal) {
      EXPECT_FALSE(file.refusal) << c.typed << ": " << file.refusal.value_or("");
    } else if (std::string_view(c.refusal) == "any") {
      EXPECT_TRUE(file.refusal) << c.typed;
    } else {
      EXPECT_EQ(file.refusal.value_or("(accepted)"), c.refusal) << c.typed;
    }
  }
}

// Decoding adds 6 bits per character and emits a byte whenever 8 or more are pending, stopping at
// the first '='. Example: for "QQ==", Q is index 16. The first Q leaves 6 bits, and the second
// makes 12 and emits bits>>4, which is 0x41 'A', with 4 left over.
std::string DecodeBase64(std::string_view text) {
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0, count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<unsigned>(alphabet.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

// The data URIs of the sheet's pictures, in order.
std::vector<std::pair<std::string, std::string>> DataUris(const std::string& html) {
  std::vector<std::pair<std::string, std::string>> found;
  // Decoding skips the 10 characters of src="data:, takes the type up to ;base64, (8 characters),
  // then decodes up to the closing quote and resumes the search from there.
  for (size_t at = 0; (at = html.find("src=\"data:", at)) != std::string::npos;) {
    at += 10;
    const size_t semicolon = html.find(";base64,", at), end = html.find('"', at);
    found.emplace_back(html.substr(at, semicolon - at), DecodeBase64(html.substr(semicolon + 8, end - semicolon - 8)));
    at = end;
  }
  return found;
}

// Student writes the photo into dir_ as id.jpg when content is given. With nullopt, photoPath is
// still set but no file exists.
class CheckSheetTest : public ::testing::Test {
 protected:
  SheetStudent Student(std::string serial, std::string name, std::string id, PhotoStatus status,
                       std::optional<std::string> photo) {
    SheetStudent s{serial, name, "女", id, status, std::nullopt, std::nullopt};
    s.photoPath = dir_ / (id + ".jpg");
    if (photo) WriteNewFile(*s.photoPath, *photo);
    return s;
  }
  test::TempDir dir_;
};

TEST_F(CheckSheetTest, EmbedsEveryPhotoByteForByteWithTheTypeItsContentHas) {
  // Lengths that leave 0, 1 and 2 bytes over for the last group of three.
  const std::string jpeg3 = std::string("\xFF\xD8\xFF", 3) + "abc", jpeg4 = jpeg3 + "d", jpeg5 = jpeg3 + "de";
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\0');
  const std::vector<SheetStudent> students = {
      Student("1", "甲", "001", kQualified, jpeg3), Student("2", "乙", "002", kQualified, jpeg4),
      Student("3", "丙", "003", kQualified, jpeg5), Student("4", "丁", "004", kQualified, png),
      Student("5", "戊", "005", kQualified, std::string("\x0A\x05\x01\x08", 4) + "pcx")};
  const std::string html = CheckSheetHtml({"一班", "2026年1月2日"}, students);
  const auto uris = DataUris(html);
  // Five students but four pictures: the fifth photo's content has no type the sheet embeds, so it
  // gets no data URI. Every file is named .jpg, so the image/png type can only come from the
  // bytes.
  ASSERT_EQ(uris.size(), 4u);
  using Uri = std::pair<std::string, std::string>;
  EXPECT_EQ(uris[0], Uri("image/jpeg", jpeg3));
  EXPECT_EQ(uris[1], Uri("image/jpeg", jpeg4));
  EXPECT_EQ(uris[2], Uri("image/jpeg", jpeg5));
  EXPECT_EQ(uris[3], Uri("image/png", png));
  EXPECT_NE(html.find("照片格式无法显示"), std::string::npos) << "a picture no browser shows gets an empty frame";
}

TEST_F(CheckSheetTest, CardsFollowTheRosterAndNoCellCanAddMarkup) {
  std::vector<SheetStudent> students = {
      Student("1", "张三", "110101200901010011", kQualified, std::string("\xFF\xD8\xFF", 3)),
      Student("2", "<script>document.title='x'</script>&amp;\"'", "110101200901010022", kNone, std::nullopt),
      Student("3", "王五", "110101200901010033", kMissing, std::nullopt),
  };
  students[0].photoCheck = "<b>背景不合格</b>";
  students[2].photoPath.reset();  // a name that cannot be a file
  const std::string html = CheckSheetHtml({"2019级<一班>&", "2026年1月2日"}, students);

  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  std::string lower = html;
  // Only ASCII letters are lowered, so variants such as <SCRIPT or HTTPS: are caught while UTF-8
  // bytes stay intact.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  // The page must carry no script, no link outside itself and no protocol-relative source, and
  // typed text must not survive as tags.
  for (const char* markup : {"<script", "http:", "https:", "<b>背景", "<一班>", "src=\"//"})
    EXPECT_EQ(lower.find(markup), std::string::npos) << markup;
  // Text that already looks escaped is escaped again, so &amp; in a name becomes &amp;amp; and
  // shows as typed.
  EXPECT_NE(html.find("&lt;script&gt;document.title=&#39;x&#39;&lt;/script&gt;&amp;amp;&quot;&#39;"),
            std::string::npos);
  EXPECT_NE(html.find("<title>2019级&lt;一班&gt;&amp;照片核对表</title>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;背景不合格&lt;/b&gt;"), std::string::npos) << "the photo check's result is shown";
  // Only students[0] has a photoCheck, so the label must occur exactly once.
  EXPECT_EQ(html.find("照片检查"), html.rfind("照片检查")) << "only where the check has run";
  EXPECT_NE(html.find("合格（需检查）"), std::string::npos) << "the card's status agrees with its photo check";
  // A qualified student whose check found a problem still counts as qualified, and the summary
  // counts them separately as needing a look.
  EXPECT_NE(html.find("照片合格 1 人（其中需检查 1 人）"), std::string::npos);

  const size_t first = html.find("110101200901010011"), second = html.find("110101200901010022"),
               third = html.find("110101200901010033");
  // Cards appear in the order the students were given, checked through the position of each id.
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // Both students without a photo file get the empty frame, one each.
  const size_t none = html.find("无照片");
  ASSERT_NE(none, std::string::npos);
  EXPECT_GT(none, first);
  EXPECT_LT(none, second);
  EXPECT_GT(html.rfind("无照片"), second);
  EXPECT_NE(html.find("核对人签字："), std::string::npos);
  // The signature line comes after the last card.
  EXPECT_GT(html.find("核对人签字："), third);
}

// Every roster row becomes one SheetStudent with its name and status. Its photoPath matches
// PhotoPath for the row's name and id, or is absent when the id would name a device such as CON.
// photoCheck stays nullopt until SetPhotoCheck has set it.
TEST(SheetStudentsTest, TakesEveryRowWithItsPhotoCheckAndNeverAPathThatCannotBeAFile) {
  Roster roster;
  roster.Replace({{"1", "张三", "男", "110101200901010011"}, {"2", "李四", "女", "CON"}});
  roster.SetStatus(0, kQualified);
  roster.SetPhotoCheck(1, "头部偏小");
  const auto students = SheetStudentsOf(roster, "/run", false);
  ASSERT_EQ(students.size(), 2u);
  EXPECT_EQ(students[0].name, "张三");
  EXPECT_EQ(students[0].status, kQualified);
  EXPECT_EQ(students[0].photoPath, PhotoPath("/run", false, "张三", "110101200901010011"));
  EXPECT_FALSE(students[0].photoCheck) << "not judged yet";
  EXPECT_EQ(students[1].photoCheck, "头部偏小");
  EXPECT_EQ(students[1].id, "CON");
  EXPECT_FALSE(students[1].photoPath) << "CON.jpg is a device, never read";
}

}  // namespace
}  // namespace xj
