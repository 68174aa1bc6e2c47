// The check sheet as a real browser shows and prints it: Debian's
// Chromium, headless, on the file the program writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>

#include "base/file_io.h"
#include "followup/check_sheet.h"
#include "photo/jpeg_writer.h"
#include "photo/picture.h"
#include "support/temp_dir.h"

namespace xj {
namespace {

// The path is used as the command and checked in SetUp; without the file every test is skipped
// rather than failed.
const char* const kChromium = "/usr/bin/chromium";

// A photo's fill colour and pixel size, which the screenshot test looks for on the screen.
struct Photo {
  Bgr colour;
  int width, height;
};

struct Fixture {
  std::vector<SheetStudent> students;
  // Rows without a photo (row 3) have no entry, so both the colour search and the per-page photo
  // count skip them.
  std::map<int, Photo> photos;  // by row
};

// Twelve students: ten standard photos, one smaller, one far larger than a
// card, one without a photo, and one whose name is markup.
Fixture MakeClass(const test::TempDir& dir) {
  // Twelve distinct colours, one per row, so each photo can be found in the screenshot by its
  // colour alone.
  static const Bgr kColours[] = {{0, 0, 230},   {0, 200, 0},   {230, 0, 0},   {0, 220, 220}, {220, 0, 220}, {220, 220, 0},
                                 {0, 110, 250}, {130, 0, 130}, {40, 90, 40}, {200, 120, 0}, {0, 60, 120}, {150, 250, 150}};
  Fixture fixture;
  EnsureDirectory(dir / "images");
  for (int row = 0; row < 12; ++row) {
    SheetStudent s;
    s.serial = std::to_string(row + 1);
    s.name = "学生" + std::string(1, static_cast<char>('A' + row)) + "号";
    // If this markup ran as a script, the title would change and the body would be emptied, which
    // NoScriptRuns detects.
    if (row == 6) s.name = "<script>document.title='脚本已运行';document.body.innerHTML=''</script>&甲";
    s.gender = row % 2 ? "女" : "男";
    // Appending 10 + row always gives two digits, e.g. row 0 ends in "10" and row 11 in "21", so
    // the IDs have equal length and none contains another; pageOf depends on that.
    s.id = "1101012009010100" + std::to_string(10 + row);
    s.status = row == 3 ? PhotoStatus::kMissing : PhotoStatus::kQualified;
    if (row == 5) s.photoCheck = "背景颜色合格";
    s.photoPath = JoinPath(dir / "images", s.id + ".jpg");
    // Row 3 is marked missing and gets no file on disk, so the sheet has to show its card without
    // a picture.
    if (row != 3) {
      // Row 2 is 120 x 160, smaller than a card; row 9 is 600 x 800, which has the 0.75 proportion
      // that the fitted-size check expects; every other row is 154 x 189.
      const Photo photo{kColours[row], row == 2 ? 120 : row == 9 ? 600 : 154, row == 2 ? 160 : row == 9 ? 800 : 189};
      PixelCanvas canvas(photo.width, photo.height, photo.colour);
      WriteNewFile(*s.photoPath, EncodeJpeg(canvas, 95).value());
      fixture.photos[row] = photo;
    }
    fixture.students.push_back(std::move(s));
  }
  return fixture;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Runs a command, its output into `out`; its exit code.
int RunCommand(const std::string& command, const std::string& out) {
  // The command is killed after 180 seconds if it hangs; stdout and stderr both go to `out`, which
  // the asserts print on failure.
  return std::system(("timeout 180 " + command + " >" + Quoted(out) + " 2>&1").c_str());
}

class CheckSheetBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FileExists(kChromium)) GTEST_SKIP() << "Chromium is not installed (apt-get install chromium poppler-utils)";
    fixture_ = MakeClass(dir_);
    sheet_ = dir_ / "测试班照片核对表.html";
    ASSERT_TRUE(WriteNewFile(sheet_, CheckSheetHtml({"测试班", "2026年3月5日"}, fixture_.students)));
  }

  // Chromium with a profile of its own, nothing fetched in the background.
  std::string Chromium(const std::string& what) const {
    // Each call raises runs_, so every Chromium run starts with an empty profile directory of its
    // own; runs_ is mutable because this method is const.
    return std::string(kChromium) +
           " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
           " --disable-component-update --disable-sync --disable-dev-shm-usage --user-data-dir=" +
           Quoted(dir_ / ("profile-" + std::to_string(++runs_))) + " " + what + " " + Quoted(sheet_);
  }

  test::TempDir dir_;
  Fixture fixture_;
  std::string sheet_;
  mutable int runs_ = 0;
};

TEST_F(CheckSheetBrowserTest, ScreenShowsEveryCardWithEachPhotoAtItsOwnSizeOrFitted) {
  const std::string shot = dir_ / "shot.png";
  ASSERT_EQ(RunCommand(Chromium("--hide-scrollbars --force-device-scale-factor=1 --window-size=1280,1400 --screenshot=" +
                         Quoted(shot)),
                dir_ / "screenshot.log"),
            0)
      << ReadFileBytes(dir_ / "screenshot.log").value_or("");
  // The pixels are 4 bytes each, in blue, green, red order, matching the b, g, r comparisons
  // below.
  const auto picture = ReadPictureFile(shot).picture;
  ASSERT_TRUE(picture);
  // Where each photo's colour shows: its box and how many pixels.
  for (const auto& [row, photo] : fixture_.photos) {
    // The bounds start inverted, so the first matching pixel sets all four of them.
    int left = picture->width, top = picture->height, right = -1, bottom = -1;
    int64_t count = 0;
    for (int y = 0; y < picture->height; ++y) {
      for (int x = 0; x < picture->width; ++x) {
        const uint8_t* p = &picture->pixels[(static_cast<size_t>(y) * picture->width + x) * 4];
        // A pixel matches when each channel is within 12 of the photo's colour, which allows for
        // JPEG and rendering drift.
        if (std::abs(p[0] - photo.colour.b) > 12 || std::abs(p[1] - photo.colour.g) > 12 ||
            std::abs(p[2] - photo.colour.r) > 12)
          continue;
        ++count;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    const int width = right - left + 1, height = bottom - top + 1;
    ASSERT_GT(count, 0) << "the photo of row " << row << " is not on the screen";
    // At least 90% of the bounding box has to match; for a 154 x 189 photo that is 26195 of its
    // 29106 pixels, so scattered pixels of a similar colour elsewhere cannot pass as the photo.
    EXPECT_GE(count, int64_t{width} * height * 9 / 10) << "row " << row << ": one solid picture";
    if (photo.width <= 154) {
      EXPECT_EQ(width, photo.width) << "row " << row << " keeps its own pixel size";
      EXPECT_EQ(height, photo.height) << "row " << row;
    } else {
      // Row 9 is the only photo above 154 wide; it has to shrink into the card and keep its 0.75
      // width to height ratio within 0.02.
      EXPECT_LE(width, 160) << "row " << row << " fits its card";
      EXPECT_LE(height, 200) << "row " << row;
      EXPECT_NEAR(static_cast<double>(width) / height, 0.75, 0.02) << "row " << row << " keeps its proportions";
    }
  }
}

TEST_F(CheckSheetBrowserTest, NoScriptRunsAndTheMarkupNameIsText) {
  const std::string dom = dir_ / "dom.html";
  ASSERT_EQ(RunCommand(Chromium("--dump-dom"), dom), 0);
  const std::string text = ReadFileBytes(dom).value_or("");
  EXPECT_NE(text.find("<title>测试班照片核对表</title>"), std::string::npos) << text.substr(0, 2000);
  // Any "<script" at all in the dumped DOM means the name was parsed as an element.
  EXPECT_EQ(text.find("<script"), std::string::npos) << "the name became an element";
  EXPECT_NE(text.find("&lt;script&gt;document.title='脚本已运行'"), std::string::npos) << "the name is shown as text";
  size_t cards = 0;
  // Each match moves the search one character on, so every occurrence is counted once.
  for (size_t at = 0; (at = text.find("class=\"card\"", at)) != std::string::npos; ++at) ++cards;
  EXPECT_EQ(cards, 12u);
  EXPECT_NE(text.find("无照片"), std::string::npos);
}

// One page's text per entry.
std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  size_t from = 0;
  // pdftotext ends each page with a form feed. Text after the last one becomes a page only if it
  // is not blank, so the trailing newline does not add a page.
  for (size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1) pages.push_back(text.substr(from, at - from));
  if (from < text.size() && text.find_first_not_of(" \n", from) != std::string::npos) pages.push_back(text.substr(from));
  return pages;
}

TEST_F(CheckSheetBrowserTest, PrintsOnNumberedA4PagesWithNoCardSplit) {
  const std::string pdf = dir_ / "sheet.pdf";
  ASSERT_EQ(RunCommand(Chromium("--no-pdf-header-footer --print-to-pdf=" + Quoted(pdf)), dir_ / "print.log"), 0)
      << ReadFileBytes(dir_ / "print.log").value_or("");
  ASSERT_EQ(RunCommand("pdfinfo " + Quoted(pdf), dir_ / "info.txt"), 0) << "pdfinfo (poppler-utils) is needed";
  const std::string info = ReadFileBytes(dir_ / "info.txt").value_or("");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
  const int pageCount = std::stoi(m[1]);
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size:.*\\(A4\\)"))) << "A4: " << info;
  // Three rows of four cards fit a page; the twelve and the signature line take two.
  EXPECT_EQ(pageCount, 2);

  ASSERT_EQ(RunCommand("pdftotext -layout " + Quoted(pdf) + " " + Quoted(dir_ / "sheet.txt"), dir_ / "text.log"), 0);
  const std::vector<std::string> pages = Pages(ReadFileBytes(dir_ / "sheet.txt").value_or(""));
  ASSERT_EQ(static_cast<int>(pages.size()), pageCount);
  for (int p = 0; p < pageCount; ++p) {
    const std::string number = "第 " + std::to_string(p + 1) + " 页，共 " + std::to_string(pageCount) + " 页";
    EXPECT_NE(pages[p].find(number), std::string::npos) << "page " << p + 1 << " is numbered:\n" << pages[p];
  }
  EXPECT_NE(pages.back().find("核对人签字："), std::string::npos);

  // Each card's name and ID on one page, and its photo drawn on that page.
  const auto pageOf = [&](const std::string& text) {
    int found = -1;
    for (int p = 0; p < pageCount; ++p) {
      const size_t at = pages[p].find(text);
      if (at == std::string::npos) continue;
      EXPECT_EQ(found, -1) << text << " is printed twice";
      EXPECT_EQ(pages[p].find(text, at + 1), std::string::npos) << text << " is printed twice";
      found = p;
    }
    return found;
  };
  std::vector<int> photosPerPage(pageCount, 0);
  for (size_t row = 0; row < fixture_.students.size(); ++row) {
    const SheetStudent& s = fixture_.students[row];
    const int idPage = pageOf(s.id);
    ASSERT_GE(idPage, 0) << s.id << " is not printed";
    // For row 6 only the opening of the literal markup is searched for, shown as text.
    const std::string nameStart = row == 6 ? "<script>document.title=" : s.name;
    EXPECT_EQ(pageOf(nameStart), idPage) << "the card of " << s.id << " is split";
    // Photos are counted on the page where the card's ID was printed, for comparison with the
    // images that pdfimages finds on each page.
    if (fixture_.photos.count(static_cast<int>(row))) ++photosPerPage[idPage];
  }
  ASSERT_EQ(RunCommand("pdfimages -list " + Quoted(pdf), dir_ / "images.txt"), 0);
  const std::string images = ReadFileBytes(dir_ / "images.txt").value_or("");
  std::vector<int> imagesPerPage(pageCount, 0);
  // This matches the lines of pdfimages -list whose type column is "image", so masks are not
  // counted; group 2 is the page number, which starts at 1.
  const std::regex imageLine("(^|\\n)\\s*(\\d+)\\s+\\d+\\s+image\\b");
  for (std::sregex_iterator it(images.begin(), images.end(), imageLine), end; it != end; ++it) {
    const int page = std::stoi((*it)[2]) - 1;
    if (page >= 0 && page < pageCount) ++imagesPerPage[page];
  }
  EXPECT_EQ(imagesPerPage, photosPerPage) << "every photo is printed on the page of its card's text\n" << images;
}

}  // namespace
}  // namespace xj
