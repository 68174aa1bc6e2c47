// Archives written as the zip component writes them, read back by other
// readers: minizip's reader in both builds, and natively unzip, zipinfo,
// Python's zipfile and 7-Zip.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>

#include "archive_writer.h"
#include "base/file_io.h"
#include "base/gbk.h"
#include "support/archive_reader.h"
#include "support/temp_dir.h"
#include "zip_names.h"

namespace xj::zip {
namespace {

std::string Gbk(const std::string& utf8) { return *Utf8ToGbk(utf8); }

TEST(ZipNamesTest, TurnsBackslashesIntoSlashesCharacterByCharacter) {
  const struct {
    std::string gbk, stored;
  } cases[] = {
      {"a\\b.jpg", "a/b.jpg"},
      {"a\\", "a/"},
      {Gbk("俓") + "\\x.jpg", Gbk("俓") + "/x.jpg"},  // 俓 ends in 0x5C in GBK
      {Gbk("张三\\俓俓.jpg"), Gbk("张三/俓俓.jpg")},
      {"\x81", "\x81"},  // a lead byte cut short
  };
  for (const auto& c : cases) EXPECT_EQ(StoredName(c.gbk), c.stored);
  EXPECT_TRUE(StoreUncompressed("a/B.JPG"));
  EXPECT_TRUE(StoreUncompressed("a/"));
  EXPECT_FALSE(StoreUncompressed("Thumbs.db"));
  EXPECT_FALSE(StoreUncompressed("photo.jpg.txt"));
}

class ZipWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureDirectory(dir_ / "images"));
    ASSERT_TRUE(EnsureDirectory(dir_ / "images/a"));
    for (const auto& [name, content] : files_) ASSERT_TRUE(WriteNewFile(dir_ / ("images/" + name), content));
    ASSERT_TRUE(WriteNewFile(dir_ / "placeholder", ""));
  }
  // Packs as the program does: the folder entry first, from the empty
  // placeholder, then the files.
  bool Pack(const std::string& archive) {
    ArchiveWriter writer;
    if (!writer.Open(Gbk(archive))) return false;
    writer.Add(Gbk(dir_ / "placeholder"), "a\\");
    for (const auto& [name, content] : files_) {
      std::string entry = name;
      if (entry.starts_with("a/")) entry[1] = '\\';
      writer.Add(Gbk(dir_ / ("images/" + name)), Gbk(entry));
    }
    return writer.Compress(3, "") && writer.Close();
  }

  test::TempDir dir_;
  const std::vector<std::pair<std::string, std::string>> files_ = {
      {"110101200801011230.jpg", std::string("\xFF\xD8\xFF\xE0 photo one ") + std::string(3000, 'p')},
      {"张三110101200801011248.jpg", "\xFF\xD8 photo two"},
      {"俓.jpg", "\xFF\xD8 a name whose GBK ends in a backslash byte"},
      {"Thumbs.db", std::string(5000, 't')},
      {"a/b.jpg", "\xFF\xD8 in a folder"},
  };
};

TEST_F(ZipWriterTest, WritesEveryEntryUnderItsNameWithItsBytes) {
  const std::string archive = dir_ / "2019级一班.zip";
  ASSERT_TRUE(Pack(archive));
  const auto entries = test::ReadArchive(archive);
  ASSERT_EQ(entries.size(), files_.size() + 1);
  EXPECT_EQ(entries[0].name, "a/");
  EXPECT_EQ(entries[0].content, "");
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(entries[i + 1].name, files_[i].first);
    EXPECT_EQ(entries[i + 1].content, files_[i].second) << files_[i].first;
    EXPECT_EQ(entries[i + 1].stored, files_[i].first != "Thumbs.db") << files_[i].first;
  }
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"2019级一班.zip", "images", "placeholder"}));
}

TEST_F(ZipWriterTest, ReplacesAnOlderArchiveOnlyWhenTheNewOneIsComplete) {
  const std::string archive = dir_ / "class.zip";
  ASSERT_TRUE(WriteNewFile(archive, "an older archive"));
  ASSERT_TRUE(Pack(archive));
  EXPECT_EQ(test::ReadArchive(archive).size(), files_.size() + 1);

  // A source that vanished: the run fails, and leaves no archive that
  // could pass for the class's photos.
  ArchiveWriter writer;
  ASSERT_TRUE(writer.Open(Gbk(archive)));
  writer.Add(Gbk(dir_ / "images/missing.jpg"), "missing.jpg");
  EXPECT_FALSE(writer.Compress(3, ""));
  EXPECT_FALSE(writer.Close());
  EXPECT_FALSE(FileExists(archive));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"images", "placeholder"}));
}

// A name GBK cannot hold goes in as UTF-8, flagged so; the others keep
// their GBK names.
TEST_F(ZipWriterTest, StoresNamesGbkCannotHoldInUtf8) {
  const std::string archive = dir_ / "2019级•一班.zip";
  ASSERT_TRUE(WriteNewFile(dir_ / "images/금한.jpg", "\xFF\xD8 korean"));
  ArchiveWriter writer;
  ASSERT_TRUE(writer.OpenUtf8(archive));
  writer.AddUtf8(dir_ / "images/금한.jpg", "a\\금한.jpg");
  writer.AddUtf8(dir_ / "images/张三110101200801011248.jpg", "张三110101200801011248.jpg");
  ASSERT_TRUE(writer.Compress(3, ""));
  ASSERT_TRUE(writer.Close());
  const auto entries = test::ReadArchive(archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a/금한.jpg");
  EXPECT_EQ(entries[0].content, "\xFF\xD8 korean");
  EXPECT_EQ(entries[1].name, "张三110101200801011248.jpg");
  EXPECT_EQ(writer.FailedSource(), "");

  // The first file that could not be read is named.
  ASSERT_TRUE(writer.OpenUtf8(archive));
  writer.AddUtf8(dir_ / "images/Thumbs.db", "Thumbs.db");
  writer.AddUtf8(dir_ / "images/gone.jpg", "gone.jpg");
  writer.AddUtf8(dir_ / "images/gone too.jpg", "gone too.jpg");
  EXPECT_FALSE(writer.Compress(3, ""));
  EXPECT_EQ(writer.FailedSource(), dir_ / "images/gone.jpg");
  EXPECT_FALSE(writer.Close());
  EXPECT_FALSE(FileExists(archive));
}

#ifndef _WIN32
// Runs a shell command; its output, and its exit status through `status`.
std::string Shell(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  status = pclose(pipe);
  return output;
}

TEST_F(ZipWriterTest, OtherZipToolsAcceptTheArchiveAndFindTheNames) {
  const std::string archive = dir_ / "2019级一班.zip";
  ASSERT_TRUE(Pack(archive));
  const std::string quoted = "'" + archive + "'";
  int status = -1;
  std::string out = Shell("unzip -t " + quoted, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;

  // zipinfo and 7-Zip read the UTF-8 name beside the GBK one.
  out = Shell("zipinfo -1 " + quoted, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "a/\n110101200801011230.jpg\n张三110101200801011248.jpg\n俓.jpg\nThumbs.db\na/b.jpg\n");
  out = Shell("7z t " + quoted, status);
  EXPECT_EQ(status, 0) << out;
  out = Shell("7z l -slt " + quoted + " | grep '^Path = '", status);
  EXPECT_EQ(out, "Path = " + archive +
                     "\nPath = a\nPath = 110101200801011230.jpg\nPath = 张三110101200801011248.jpg\n"
                     "Path = 俓.jpg\nPath = Thumbs.db\nPath = a/b.jpg\n");

  // Python's zipfile takes the names as GBK bytes and checks every CRC.
  out = Shell(
      "python3 -c \"import sys, zipfile, hashlib\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist(): print(i.filename.encode('cp437').decode('gbk'), i.compress_type, "
      "hashlib.md5(z.read(i)).hexdigest()[:8])\" " +
          quoted,
      status);
  EXPECT_EQ(status, 0) << out;
  std::string expected = "a/ 0 d41d8cd9\n";
  for (const auto& [name, content] : files_) {
    const std::string md5 = Shell("printf %s '" + content + "' | md5sum | cut -c1-8", status);
    expected += name + (name == "Thumbs.db" ? " 8 " : " 0 ") + md5;
  }
  EXPECT_EQ(out, expected);

  // A UTF-8 name is read as such, by the flag.
  ArchiveWriter writer;
  ASSERT_TRUE(writer.OpenUtf8(archive));
  writer.AddUtf8(dir_ / "images/Thumbs.db", "금한.db");
  ASSERT_TRUE(writer.Compress(3, "") && writer.Close());
  out = Shell("python3 -c \"import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist())\" " + quoted, status);
  EXPECT_EQ(out, "['금한.db']\n");
  out = Shell("7z l -slt " + quoted + " | grep '^Path = '", status);
  EXPECT_EQ(out, "Path = " + archive + "\nPath = 금한.db\n");
}
#endif

}  // namespace
}  // namespace xj::zip
