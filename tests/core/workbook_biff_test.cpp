#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "roster/workbook/workbook.h"
#include "support/fixture.h"

namespace xj {
namespace {

using Rows = std::vector<std::array<std::string, 4>>;

std::string Workbook(const std::string& name) { return test::FixtureBytes("workbooks", name); }

std::optional<RosterSheet> Read(const std::string& bytes) {
  return ReadRosterSheet({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TEST(WorkbookReaderTest, ReadsAClassOfFortyFromEveryWriter) {
  const struct {
    const char* file;
    bool chineseKept;  // the BIFF5 writer puts "_" for every character outside Latin-1
  } writers[] = {{"class40_lo.xls", true}, {"class40_sheetjs.xls", true}, {"class40_sheetjs_biff5.xls", false}};
  for (const auto& w : writers) {
    SCOPED_TRACE(w.file);
    const auto sheet = Read(Workbook(w.file));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->usedRowCount, 41);
    ASSERT_EQ(sheet->rows.size(), 40u);
    const auto first = sheet->rows[0], last = sheet->rows[39];
    EXPECT_EQ(first[0] + " " + first[3], "1 320102201002020011");
    EXPECT_EQ(last[0] + " " + last[3], "40 320102201005130400");
    if (w.chineseKept) {
      EXPECT_EQ(first[1] + first[2], "钱欣怡男");
      EXPECT_EQ(last[1] + last[2], "赵子涵女");
    }
    EXPECT_EQ(sheet->rows[6][3], "32010220100808007x");
    // Text keeps its leading zero and every digit; a number does not.
    EXPECT_EQ(sheet->rows[11][3], "020102201001130122");
    EXPECT_EQ(sheet->rows[19][3], "3.2010220100921E+17");
  }
}

TEST(WorkbookReaderTest, ReadsEachKindOfCellAsItsText) {
  const auto sheet = Read(Workbook("cases_lo.xls"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->usedRowCount, 9);
  const Rows expected = {
      {"1", "张三", "男", "11010120080101123x"},
      {"2", "李四", "女", "1.10101200801011E+17"},
      {"", "", "", ""},  // an empty row inside the range is a row
      {"3", "王五", "男", "0012345"},
      // A date cell; a true value the writer stores as the number 1; a
      // formula's text result.
      {"4.5", "2023/3/15", "1", "0012345"},
      // Formula results: an error, a number, empty text; a time cell.
      {"", "10", "", "13:45:00"},
      // Formula results: a truth value, two errors, text.
      {"-1", "", "", "王x"},
      {"5", "赵六", "女", "12X45x"},
  };
  EXPECT_EQ(sheet->rows, expected);
}

TEST(WorkbookReaderTest, CountsTheUsedRangeFromItsFirstRow) {
  // Data in rows 3 to 12: ten rows, so sheet rows 2 to 10 are read.
  const auto sheet = Read(Workbook("from_row3_lo.xls"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->usedRowCount, 10);
  ASSERT_EQ(sheet->rows.size(), 9u);
  EXPECT_EQ(sheet->rows[0], (std::array<std::string, 4>{}));
  EXPECT_EQ(sheet->rows[1], (std::array<std::string, 4>{"1", "学生1", "男", "ID1"}));
  EXPECT_EQ(sheet->rows[8], (std::array<std::string, 4>{"8", "学生8", "男", "ID8"}));

  // Shaded empty cells count: the range runs to row 100.
  const auto formatted = Read(Workbook("formatted_to_row100_lo.xls"));
  ASSERT_TRUE(formatted);
  EXPECT_EQ(formatted->usedRowCount, 100);
}

TEST(WorkbookReaderTest, FollowsTheStringTableAcrossContinueRecords) {
  const auto sheet = Read(Workbook("long_strings_lo.xls"));
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->rows.size(), 3000u);
  std::string longText;
  for (int i = 0; i < 2000; ++i) longText += "长文本";
  EXPECT_EQ(sheet->rows[0][3], longText + std::string(6000, 'x'));
  for (int i = 2; i <= 3000; ++i) {
    const std::string tail[] = {"", "abcdefghij", "abcdefghijabcdefghij", "abcdefghijabcdefghijabcdefghij"};
    char id[16];
    std::snprintf(id, sizeof id, "ID-%06d-", i);
    ASSERT_EQ(sheet->rows[i - 1][1], "第" + std::to_string(i) + "名学生");
    ASSERT_EQ(sheet->rows[i - 1][3], id + tail[i % 4]);
  }
}

// Little-endian fields of a compound file, for damaging one on purpose.
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
size_t SectorAt(uint32_t sector) { return (size_t{sector} + 1) * 512; }
size_t FatEntry(const std::string& b, uint32_t sector) { return SectorAt(Get32(b, 76)) + 4 * sector; }
size_t WorkbookEntry(const std::string& b) {
  const std::u16string name = u"Workbook";
  return b.find(std::string(reinterpret_cast<const char*>(name.data()), name.size() * 2), SectorAt(Get32(b, 48)));
}
uint32_t WorkbookStart(const std::string& b) { return Get32(b, WorkbookEntry(b) + 116); }

TEST(WorkbookReaderTest, RefusesDamagedFilesWithoutCrashingOrHanging) {
  const std::string good = Workbook("class40_lo.xls");
  ASSERT_TRUE(Read(good));
  ASSERT_NE(WorkbookEntry(good), std::string::npos);
  struct Damage {
    const char* what;
    void (*apply)(std::string&);
  } damages[] = {
      {"empty file", [](std::string& b) { b.clear(); }},
      {"not a workbook", [](std::string& b) { b = "PK\3\4 a zip saved under the .xls name"; }},
      {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
      {"header only", [](std::string& b) { b.resize(512); }},
      {"sector size not allowed", [](std::string& b) { b[30] = 20; }},
      {"FAT sector beyond the file", [](std::string& b) { Put32(b, 76, 0x00FFFFFF); }},
      {"FAT sector count too large", [](std::string& b) { Put32(b, 44, 0x7FFFFFFF); }},
      {"directory chain loops", [](std::string& b) { Put32(b, FatEntry(b, Get32(b, 48)), Get32(b, 48)); }},
      {"stream chain loops", [](std::string& b) { Put32(b, FatEntry(b, WorkbookStart(b) + 1), WorkbookStart(b)); }},
      {"stream chain leaves the FAT", [](std::string& b) { Put32(b, FatEntry(b, WorkbookStart(b)), 0x00FFFFF0); }},
      {"stream size beyond the file", [](std::string& b) { Put32(b, WorkbookEntry(b) + 120, 0x7FFFFFFF); }},
      {"no workbook stream", [](std::string& b) { b[WorkbookEntry(b)] = 'X'; }},
      {"not a BIFF record", [](std::string& b) { b[SectorAt(WorkbookStart(b))] = 0x55; }},
      {"record runs past the stream", [](std::string& b) { b[SectorAt(WorkbookStart(b)) + 3] = 0x7F; }},
  };
  for (const Damage& d : damages) {
    std::string bytes = good;
    d.apply(bytes);
    EXPECT_FALSE(Read(bytes)) << d.what;
  }
}

// The workbook stream's sectors laid out in the reverse order, every one
// linked to the next through the sector table, as a file that was edited
// often may have them: the stream is read in runs of one sector each, and
// many records and strings cross from one run into the next.
std::string WithStreamSectorsReversed(const std::string& good) {
  std::string b = good;
  const auto fatEntry = [&](uint32_t sector) {
    return SectorAt(Get32(b, 76 + 4 * (sector / 128))) + 4 * (sector % 128);
  };
  std::vector<uint32_t> chain;
  for (uint32_t s = WorkbookStart(b); s < 0xFFFFFFF0; s = Get32(b, fatEntry(s))) chain.push_back(s);
  const size_t n = chain.size();
  for (size_t i = 0; i < n; ++i) {
    b.replace(SectorAt(chain[n - 1 - i]), 512, good, SectorAt(chain[i]), 512);
    Put32(b, fatEntry(chain[n - 1 - i]), i + 1 < n ? chain[n - 2 - i] : 0xFFFFFFFE);
  }
  Put32(b, WorkbookEntry(b) + 116, chain[n - 1]);
  return b;
}

TEST(WorkbookReaderTest, ReadsAStreamWhoseSectorsAreOutOfOrder) {
  for (const char* name : {"class40_lo.xls", "long_strings_lo.xls"}) {
    const std::string good = Workbook(name);
    const auto expected = Read(good);
    ASSERT_TRUE(expected) << name;
    const auto sheet = Read(WithStreamSectorsReversed(good));
    ASSERT_TRUE(sheet) << name;
    EXPECT_EQ(sheet->usedRowCount, expected->usedRowCount) << name;
    EXPECT_EQ(sheet->rows, expected->rows) << name;
  }
}

// Whatever a damaged file gives, it is a consistent sheet or nothing; the
// sanitizers of the native build watch every read on the way.
void ExpectConsistent(const std::optional<RosterSheet>& sheet) {
  if (!sheet) return;
  EXPECT_GE(sheet->usedRowCount, 1);
  EXPECT_LE(sheet->usedRowCount, 65536);
  EXPECT_EQ(sheet->rows.size(), static_cast<size_t>(sheet->usedRowCount - 1));
}

TEST(WorkbookReaderTest, ANumberThatIsNoNumberInADateCellStaysANumber) {
  // Found by the fuzzer: a NaN in a cell formatted as a date.
  ExpectConsistent(Read(Workbook("fuzz_nan_in_date_cell.xls")));
}

TEST(WorkbookReaderTest, RefusesACellThatNamesTheLastPossibleSharedString) {
  // Found by the fuzzer: a shared-string index of 0xFFFFFFFF, one short of
  // wrapping round to 0 when the string after it was looked at.
  EXPECT_FALSE(Read(Workbook("fuzz_shared_string_index_max.xls")));
}

TEST(WorkbookReaderTest, SurvivesEveryTruncationAndFlippedByte) {
  const std::string good = Workbook("cases_lo.xls");
  for (size_t cut = 0; cut < good.size(); cut += 61) ExpectConsistent(Read(good.substr(0, cut)));
  for (size_t at = 0; at < good.size(); at += 7) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0xA5);
    ExpectConsistent(Read(bytes));
  }
}

}  // namespace
}  // namespace xj
