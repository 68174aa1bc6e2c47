// The real program killed in the middle of every operation that writes:
// at each of its writes to the disk in turn (the program counts them down
// in a file this test names, see WritePoint), and at moments spread over
// the operation's time by a seeded schedule (TerminateProcess from here).
// Each run starts from a fresh copy of a class folder; after the kill the
// program is started again and what is left is held against what was there
// before and what the same operation leaves when it runs to its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "archive_writer.h"
#include "base/file_io.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "settings/ini_text.h"
#include "settings/settings_keys.h"
#include "shell/control_ids.h"
#include "shell/windows/camera_window_win32.h"
#include "support/archive_reader.h"
#include "support/fixture.h"
#include "support/noisy_photo.h"
#include "support/temp_dir.h"

namespace xj::e2e {
namespace {

constexpr int kStudents = 40;
constexpr int kWithoutPhoto = 5;  // the one student whose photo is still to be taken
constexpr char kSettings[] = "设置.kym";
constexpr char kArchive[] = "2019级一班.zip";
constexpr char kTemplate[] = "数据模板.xls";
constexpr char kImages[] = "images\\";
// Where a replaced photo waits while its successor is moved in.
constexpr char kHolding[] = "被替换的照片\\";
constexpr char kSheet[] = "2019级一班照片核对表.html";
constexpr char kBatchFolder[] = "班级照片\\";  // what 批量导入 takes in
constexpr long long kCountOnly = 1000000;
// Kills at moments fill each operation up to this many kills, and are never
// fewer than the minimum: they also land between writes.
constexpr int kKillsPerOperation = 30;
constexpr int kMinimumTimedKills = 6;

std::string StudentId(int i) {
  char id[24];
  std::snprintf(id, sizeof id, "1101012009%08d", i);
  return id;
}
std::string PhotoName(int i) { return kImages + StudentId(i) + ".jpg"; }

std::string IniLines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return Gbk(text);
}

// The run directory itself or a folder in it ("images\\").
std::string Folder(const std::string& root, const std::string& folder) {
  return folder.empty() ? root : JoinPath(root, folder.substr(0, folder.size() - 1));
}

// Photos the batch run takes in: for the student who has none and, over
// theirs, for three who have one.
const int kBatchStudents[] = {kWithoutPhoto, 1, 2, 3};

// The class folder every run starts from: settings of an earlier day, a
// photo for every student but one, an archive made earlier, the template,
// a folder of portraits named by ID for 批量导入.
// The stored row is written "03", as a hand may have written it: the
// import selects that row and writes it back as "3", its one change to
// the settings (a value the file already holds is not written again).
class ClassFolder {
 public:
  ClassFolder() {
    Put(kSettings, IniLines({"[位置设置]", "当前位置=03", "类别码=0", "压缩比=90", "自动压缩=0", "[自定尺寸]", "宽=154",
                             "高=189", "[次数设置]", "使用次数=7"}));
    Put(kTemplate, test::FixtureBytes("workbooks", "class40_lo.xls"));
    EnsureDirectory(folder_ / "images");
    const PixelCanvas pixels = test::NoisyPhoto();
    for (int i = 0; i < kStudents; ++i)
      if (i != kWithoutPhoto) Put(PhotoName(i), EncodeJpeg(pixels, 60 + i % 30).value_or(""));
    zip::ArchiveWriter older;
    older.Open(Gbk(folder_ / kArchive));
    older.Add(Gbk(folder_ / PhotoName(0)), Gbk(StudentId(0) + ".jpg"));
    older.Compress(3, "");
    older.Close();
    EnsureDirectory(Folder(folder_.Path(), kBatchFolder));
    for (int i : kBatchStudents)
      Put(kBatchFolder + StudentId(i) + ".jpg", test::FixtureBytes("faces", i % 2 ? "hopper.jpg" : "astronaut.jpg"));
  }

  std::optional<std::string> Archive() const { return ReadFileBytes(folder_ / kArchive); }

  // A fresh copy in `dir`, without the settings for a first start.
  void CopyTo(const RunDirectory& dir, bool withSettings) const {
    for (const std::string& folder : {std::string(), std::string(kImages), std::string(kBatchFolder)}) {
      EnsureDirectory(Folder(dir.Path(), folder));
      for (const auto& [name, size] : FilesIn(Folder(folder_.Path(), folder)).value_or(std::vector<FolderFile>{})) {
        if (!withSettings && name == kSettings) continue;
        // CopyFile keeps the time each photo was changed, so archives of
        // copies agree byte for byte.
        CopyFileW(Widen(folder_ / (folder + name)).c_str(), Widen(dir / (folder + name)).c_str(), FALSE);
      }
    }
  }

 private:
  void Put(const std::string& name, const std::string& bytes) const { WriteNewFile(folder_ / name, bytes); }
  test::TempDir folder_;
};

// The files of a run directory, the program file left out: name (photos
// under "images\") to bytes.
using Files = std::map<std::string, std::string>;
Files Take(const RunDirectory& dir) {
  Files files;
  for (const std::string& folder : {std::string(), std::string(kImages), std::string(kHolding)})
    for (const auto& [name, size] : FilesIn(Folder(dir.Path(), folder)).value_or(std::vector<FolderFile>{}))
      if (name != "xjzp.exe") files[folder + name] = ReadFileBytes(dir / (folder + name)).value_or("<unreadable>");
  return files;
}
std::optional<std::string> Get(const Files& files, const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? std::nullopt : std::optional(found->second);
}
bool IsPhoto(const std::string& name) { return name.rfind(kImages, 0) == 0; }
bool IsHeld(const std::string& name) { return name.rfind(kHolding, 0) == 0; }
// Whether `bytes` are one of the photos that were there before.
bool WasAPhoto(const Files& before, const std::string& bytes) {
  return std::any_of(before.begin(), before.end(),
                     [&](const auto& file) { return IsPhoto(file.first) && file.second == bytes; });
}

// Placeholders of packing in the temporary folder.
int PlaceholderCount() {
  wchar_t folder[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, folder);
  const auto files = FilesIn(Narrow(folder)).value_or(std::vector<FolderFile>{});
  return static_cast<int>(
      std::count_if(files.begin(), files.end(), [](const FolderFile& f) { return f.name.rfind("xjz", 0) == 0; }));
}

// Waits for a condition; gives up at once when the program has gone.
bool Until(const App& app, const std::function<bool()>& condition, Duration timeout = 20s) {
  bool held = false;
  WaitUntil([&] { return (held = condition()) || !app.IsRunning(); }, timeout);
  return held;
}

// Whether the condition comes to hold, or the program is killed first: a
// step that neither reaches its end nor is killed leaves the kills of its
// operation testing nothing.
bool ReachedUnlessKilled(const App& app, const std::function<bool()>& condition) {
  return Until(app, condition) || !app.IsRunning();
}

// Whether the selection reaches `row` unless the program is killed first.
// On the way 保存照片's questions get 是: before it replaces a student's
// photo (the first photo brought) and before it saves one that leaves
// blank space in the frame (sample_b). Any other message is left standing
// and its text kept in `said`.
bool TakenAnsweringSaveQuestions(const App& app, int row, std::string& said) {
  return ReachedUnlessKilled(app, [&] {
    if (const auto box = app.WaitMessageBox(0ms)) {
      if (box->text.find("这位学生已有照片") != std::string::npos || box->text == kAskUncovered)
        box->Press(IDYES);
      else
        said = box->text;
    }
    return app.SelectedRosterRow() == row;
  });
}

// Answers the next message box with `button`; false when the program went first.
bool Answer(const App& app, int button = IDOK) {
  std::optional<MessageBoxSeen> box;
  Until(app, [&] { return (box = app.WaitMessageBox(0ms)).has_value(); });
  if (!box) return false;
  box->Press(button);
  return true;
}

// The class, put in place through the import as a teacher would.
void AddRoster(const App& app, bool withoutPhoto = true) {
  std::vector<std::array<std::string, 4>> students;
  for (int i = 0; i < kStudents; ++i)
    if (withoutPhoto || i != kWithoutPhoto)
      students.push_back({std::to_string(i + 1), "学生" + std::to_string(i), "男", StudentId(i)});
  app.PutRoster(students);
}
void SetSizeWindow(const App& app, const char* minimum, const char* maximum) {
  app.SetText(图片最小编辑框, minimum);
  app.SetText(图片最大编辑框, maximum);
}
bool Select(const App& app, int row) {
  app.ClickRosterRow(row);
  return Until(app, [&] { return app.SelectedRosterRow() == row; });
}

struct Operation {
  const char* name;
  bool firstStart = false;  // the class folder without its settings
  bool isStart = false;     // the counting starts with the program
  std::function<void(const App&)> setUp = [](const App&) {};
  std::function<void(const App&)> act;
};

class Kills {
 public:
  explicit Kills(const ClassFolder& folder) : folder_(folder) {
    const char* sources[] = {"sample_a.jpg", "sample_b.jpg"};
    for (const char* s : sources)
      WriteNewFile(sources_ / s, ReadFileBytes(JoinPath(test::HostFolder(XJ_SAMPLE_DIR), s)).value_or(""));
    for (const char* s : {"hopper.jpg", "astronaut.jpg"}) WriteNewFile(sources_ / s, test::FixtureBytes("faces", s));
    // What the program opens (the check sheet) is written down, not opened.
    SetEnvironmentVariableW(L"XJZP_OPEN_LOG", Widen(counter_ / "open.log").c_str());
  }
  // A picture to bring; portraits, for 底色 to find a person in.
  std::string Source(int i, bool portrait = false) const {
    if (portrait) return sources_ / (i % 2 ? "astronaut.jpg" : "hopper.jpg");
    return sources_ / (i % 2 ? "sample_b.jpg" : "sample_a.jpg");
  }

  // Runs the operation to its end once, counting its writes, then kills it
  // at each of them and at seeded moments of its time; every fault found
  // fails the test.
  void Run(const Operation& op) {
    SCOPED_TRACE(op.name);
    const Outcome reference = RunOnce(op, kCountOnly, std::nullopt);
    ASSERT_TRUE(reference.completed) << "the operation did not finish without a kill";
    reference_ = reference.files;
    if (const auto archive = Get(reference_, kArchive); archive && archive != folder_.Archive()) {
      KeepForPeers("kill_new_archive", *archive);
      KeepForPeers("kill_older_archive", *folder_.Archive());
    }
    const long long writes = kCountOnly - reference.countLeft;
    int killedAtWrite = 0, killedInTime = 0, faults = 0;
    for (long long k = 1; k <= writes; ++k) {
      const Outcome o = RunOnce(op, k, std::nullopt);
      killedAtWrite += !o.completed;
      faults += o.faults > 0;
    }
    const int timedKills = std::max<int>(kMinimumTimedKills, kKillsPerOperation - static_cast<int>(writes));
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(op.name)) ^ Seed());
    std::uniform_real_distribution<double> moment(0.0, reference.duration.count() * 1.1);
    for (int i = 0; i < timedKills; ++i) {
      const Outcome o = RunOnce(op, 0, Duration(static_cast<long long>(moment(random))));
      killedInTime += !o.completed;
      faults += o.faults > 0;
    }
    std::printf(
        "kills: %-12s %3lld writes, %3d killed at a write, %3d killed in time (of %d, %lld ms), %d with faults\n",
        op.name, writes, killedAtWrite, killedInTime, timedKills, static_cast<long long>(reference.duration.count()),
        faults);
    std::fflush(stdout);
  }

 private:
  struct Outcome {
    bool completed = false;
    long long countLeft = 0;
    Duration duration{};
    Files files;
    int faults = 0;
  };

  // For tests/e2e/check_archive.sh, which tests/kill/run.sh runs: the
  // archive and the names it must hold.
  static void KeepForPeers(const std::string& name, const std::string& archive) {
    const std::string path = ArtifactPath(name + ".zip");
    WriteNewFile(path, archive);
    std::string names;
    for (const auto& entry : test::ReadArchive(path)) names += entry.name + "\n";
    WriteNewFile(ArtifactPath(name + ".names"), names);
  }

  static unsigned Seed() {
    wchar_t text[16];
    return GetEnvironmentVariableW(L"XJ_KILL_SEED", text, 16) ? static_cast<unsigned>(_wtoi(text)) : 15u;
  }

  void Arm(long long writes) const { WriteNewFile(counter_ / "counter", std::to_string(writes)); }
  long long CountLeft() const { return std::stoll(ReadFileBytes(counter_ / "counter").value_or("0")); }

  Outcome RunOnce(const Operation& op, long long killAtWrite, std::optional<Duration> killAfter) {
    std::string what = killAfter                   ? "killed after " + std::to_string(killAfter->count()) + " ms"
                       : killAtWrite == kCountOnly ? "run to its end"
                                                   : "killed at write " + std::to_string(killAtWrite);
    SCOPED_TRACE(what);
    const int failuresBefore = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    RunDirectory dir;
    folder_.CopyTo(dir, !op.firstStart);
    const Files before = Take(dir);
    const int placeholders = PlaceholderCount();
    Outcome outcome;
    Arm(0);
    {
      if (op.isStart) Arm(killAtWrite);
      const auto start = std::chrono::steady_clock::now();
      std::optional<std::thread> killer;
      std::optional<App> app;
      // Only the program counts its writes, not this test.
      SetEnvironmentVariableW(L"XJZP_KILL_COUNTER", Widen(counter_ / "counter").c_str());
      app.emplace(dir, kNoBulletin, false);
      SetEnvironmentVariableW(L"XJZP_KILL_COUNTER", nullptr);
      if (killAfter && op.isStart) {
        killer.emplace([&] {
          std::this_thread::sleep_until(start + *killAfter);
          app->Kill();
        });
      }
      app->WaitForWindow();
      if (!op.isStart) {
        if (!app->Window()) {
          ADD_FAILURE() << "the program did not start";
          return outcome;
        }
        app->Settle();  // the start's last write comes after the window shows
        op.setUp(*app);
        Arm(killAtWrite);
      }
      const auto acting = std::chrono::steady_clock::now();
      if (killAfter && !op.isStart) {
        killer.emplace([&, acting] {
          std::this_thread::sleep_until(acting + *killAfter);
          app->Kill();
        });
      }
      op.act(*app);
      if (app->IsRunning()) app->Settle();
      outcome.duration =
          std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - (op.isStart ? start : acting));
      if (killer) killer->join();
      outcome.completed = app->IsRunning();
      outcome.countLeft = CountLeft();
      Arm(0);
      if (outcome.completed) {
        outcome.files = Take(dir);
        app->Kill();
      }
    }
    Check(dir, before, outcome.completed ? outcome.files : reference_, op.firstStart);
    Restart(dir, before, outcome.completed ? outcome.files : reference_, placeholders);
    outcome.faults =
        testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() - failuresBefore;
    return outcome;
  }

  // What stands on the disk right after the kill.
  void Check(const RunDirectory& dir, const Files& before, const Files& after, bool firstStart) const {
    const Files now = Take(dir);
    std::set<std::string> names;
    for (const Files* f : {&before, &after, &now})
      for (const auto& [name, bytes] : *f) names.insert(name);
    for (const std::string& name : names) {
      if (IsHeld(name)) {
        if (const auto held = Get(now, name)) {
          EXPECT_TRUE(WasAPhoto(before, *held)) << name << ": held, but no photo";
        }
        continue;
      }
      if (!IsPhoto(name) || TemporaryFileOwner(name)) continue;
      const auto old = Get(before, name), neu = Get(after, name), left = Get(now, name);
      if (left) {
        EXPECT_TRUE(left == old || left == neu)
            << name << ": neither the photo before nor the one saved (" << left->size() << " bytes)";
      } else {
        EXPECT_TRUE(!old || !neu) << name << ": the photo is lost";
      }
    }
    if (const auto sheet = Get(now, kSheet)) {
      EXPECT_TRUE(sheet->ends_with("</html>\n")) << kSheet << ": cut short (" << sheet->size() << " bytes)";
    }
    CheckSettings(Get(now, kSettings), Get(before, kSettings), Get(after, kSettings), firstStart);
    CheckArchive(dir / kArchive, Get(now, kArchive), Get(before, kArchive), Get(after, kArchive));
  }

  static void CheckSettings(const std::optional<std::string>& now, const std::optional<std::string>& before,
                            const std::optional<std::string>& after, bool firstStart) {
    using namespace keys;
    const std::pair<const char*, const char*> all[] = {{k位置设置, k当前位置}, {k位置设置, k类别码},
                                                       {k位置设置, k压缩比},   {k自定尺寸, k宽},
                                                       {k自定尺寸, k高},       {k次数设置, k使用次数}};
    if (!now) {
      EXPECT_TRUE(firstStart) << "the settings file is gone";
      return;
    }
    const IniText file(*now), old(before.value_or("")), neu(after.value_or(""));
    for (const auto& [section, key] : all) {
      const auto value = file.Value(section, key, 100);
      if (!value) {
        ADD_FAILURE() << "the settings lack " << key << ":\n" << *now;
        continue;
      }
      EXPECT_TRUE(!value->empty() && value->find_first_not_of("-0123456789") == std::string::npos)
          << key << "=" << *value;
      // A key the operation leaves alone keeps its value.
      const auto o = old.Value(section, key, 100), n = neu.Value(section, key, 100);
      if (o && o == n) {
        EXPECT_EQ(value, o) << key;
      }
    }
  }

  void CheckArchive(const std::string& path, const std::optional<std::string>& now,
                    const std::optional<std::string>& before, const std::optional<std::string>& after) const {
    if (!now || now == before || now == after) return;
    // Entries made at another second may differ in their times only.
    const auto entries = test::ReadArchive(path);
    const auto Same = [&](const std::optional<std::string>& reference) {
      if (!reference) return false;
      RunDirectory scratch;
      scratch.Write("reference.zip", *reference);
      const auto expected = test::ReadArchive(scratch / "reference.zip");
      if (expected.size() != entries.size()) return false;
      for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name != expected[i].name || entries[i].content != expected[i].content) return false;
      return true;
    };
    EXPECT_TRUE(Same(before) || Same(after)) << kArchive << ": neither the older archive nor the new one ("
                                             << now->size() << " bytes, " << entries.size() << " entries)";
  }

  // The next start: nothing of ours left over, the photos as after the
  // kill, and the one-click check right about each student.
  void Restart(const RunDirectory& dir, const Files& before, const Files& after, int placeholders) const {
    const Files killed = Take(dir);
    App app(dir);
    ASSERT_TRUE(app.Window()) << "the program does not start again";
    app.Settle();
    const Files now = Take(dir);
    const std::set<std::string> ours = {kSettings, kArchive, kTemplate, kSheet};
    for (const auto& [name, bytes] : now) {
      if (IsPhoto(name)) {
        EXPECT_TRUE(Get(before, name) || Get(after, name)) << name << " is left in images";
        EXPECT_EQ(Get(killed, name), bytes) << name << " changed at the start";
      } else if (IsHeld(name)) {
        // A replaced photo the kill stopped on its way to the bin stays
        // there, the teacher's to look at.
        EXPECT_TRUE(WasAPhoto(before, bytes)) << name << " is held, but was no photo";
      } else {
        EXPECT_TRUE(ours.count(name)) << name << " is left beside the program";
      }
    }
    EXPECT_EQ(PlaceholderCount(), placeholders) << "a placeholder is left in the temporary folder";

    AddRoster(app);
    SetSizeWindow(app, "0", "500");
    app.Click(一键检测);
    ASSERT_TRUE(Answer(app));
    for (int i = 0; i < kStudents; ++i) {
      const auto size = FileSizeOnDisk(dir / PhotoName(i));
      const char* expected = !size                                             ? "照片不存在"
                             : InSizeWindow(KilobytesFromBytes(*size), 0, 500) ? "合格"
                                                                               : "图片文件大小不在要求范围内";
      EXPECT_EQ(app.RosterStatus(i), expected) << StudentId(i);
    }
    app.Kill();
  }

  const ClassFolder& folder_;
  test::TempDir counter_, sources_;
  Files reference_;
};

class KillTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new ClassFolder; }
  static void TearDownTestSuite() { delete folder_; }
  static ClassFolder* folder_;
  Kills kills_{*folder_};
};
ClassFolder* KillTest::folder_ = nullptr;

void SettleIfShown(const App& app) {
  if (app.Window()) app.Settle();
}

TEST_F(KillTest, FirstStart) {
  kills_.Run({.name = "first start", .firstStart = true, .isStart = true, .act = SettleIfShown});
}

TEST_F(KillTest, Start) { kills_.Run({.name = "start", .isStart = true, .act = SettleIfShown}); }

TEST_F(KillTest, RowChanges) {
  kills_.Run({.name = "row change",
              .setUp = [](const App& app) { AddRoster(app); },
              .act =
                  [](const App& app) {
                    for (int row = 1; row <= 8 && app.IsRunning(); ++row) Select(app, row);
                  }});
}

TEST_F(KillTest, ImportTemplate) {
  kills_.Run({.name = "import", .act = [](const App& app) {
                app.Click(导入模板);
                Answer(app);  // row 20 lost its digits in that workbook
                Until(app, [&] { return app.RosterRowCount() == kStudents; });
              }});
}

// The ways a photo reaches a student, each killed alike: with the boxes
// ticked, photos are brought in turn from the row before the student who
// has none (the first replaces a photo, the next is a new one).
struct PhotoWay {
  const char* name;
  std::vector<int> boxes;
  const char* minimumKb;
  const char* maximumKb;
  bool bySaveButton;  // dropped, then 保存照片; else the drop itself saves
  int photos;
  const char* verdict;    // what each row says once saved; nullptr: none
  bool backdrop = false;  // 底色 淡蓝 chosen, portraits brought
};
const PhotoWay kPhotoWays[] = {
    {"save", {}, "0", "500", true, 2, "合格"},
    {"fast drop", {高速选择框}, "0", "500", false, 2, "合格"},
    {"only rename", {只改名文件选择框, 高速选择框}, "0", "500", false, 2, nullptr},
    {"auto quality", {自动压缩选择框}, "5", "15", true, 1, "合格"},
    {"backdrop save", {}, "0", "500", true, 2, "合格", true},
};

constexpr int kLightBlue = 1;  // 底色's item 淡蓝

class PhotoKillTest : public KillTest, public testing::WithParamInterface<PhotoWay> {};

TEST_P(PhotoKillTest, BringsPhotos) {
  const PhotoWay& way = GetParam();
  constexpr int kFirstRow = kWithoutPhoto - 1;
  const auto bring = [&](const App& app, int photo) {
    app.DropFiles({kills_.Source(photo, way.backdrop)});
    if (way.bySaveButton) app.Settle();
  };
  kills_.Run({.name = way.name,
              .setUp =
                  [&](const App& app) {
                    AddRoster(app);
                    SetSizeWindow(app, way.minimumKb, way.maximumKb);
                    for (int box : way.boxes) app.Click(box);
                    if (way.backdrop) app.ChooseBackdrop(kLightBlue);
                    app.Settle();
                    Select(app, kFirstRow);
                    // The photo to save is there before the click is timed.
                    if (way.bySaveButton) bring(app, 0);
                  },
              .act =
                  [&](const App& app) {
                    for (int photo = 0; photo < way.photos && app.IsRunning(); ++photo) {
                      if (photo > 0 || !way.bySaveButton) bring(app, photo);
                      if (way.bySaveButton) app.Click(保存照片);
                      std::string said;
                      EXPECT_TRUE(TakenAnsweringSaveQuestions(app, kFirstRow + photo + 1, said))
                          << "photo " << photo << " was not taken"
                          << (said.empty() ? "" : "; the program said: " + said);
                    }
                    // Saves in the background end after the selection moves.
                    for (int photo = 0; way.verdict && photo < way.photos; ++photo)
                      EXPECT_TRUE(
                          ReachedUnlessKilled(app, [&] { return app.RosterStatus(kFirstRow + photo) == way.verdict; }))
                          << "photo " << photo << " was not saved";
                  }});
}

INSTANTIATE_TEST_SUITE_P(Ways, PhotoKillTest, testing::ValuesIn(kPhotoWays), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

TEST_F(KillTest, ClearPhotos) {
  kills_.Run({.name = "clear", .act = [](const App& app) {
                app.Click(清空照片);
                if (Answer(app)) app.Settle();
              }});
}

TEST_F(KillTest, Pack) {
  kills_.Run({.name = "pack",
              .setUp =
                  [](const App& app) {
                    AddRoster(app, false);
                    SetSizeWindow(app, "0", "500");
                    app.Click(一键检测);
                    Answer(app);
                    Until(app, [&] { return app.IsEnabled(制压缩包); });
                  },
              .act =
                  [](const App& app) {
                    app.Click(制压缩包);
                    if (Answer(app)) Answer(app, IDCANCEL);  // the class name, then what came of it
                  }});
}

TEST_F(KillTest, CameraGrabs) {
  kills_.Run({.name = "camera grab",
              .setUp =
                  [](const App& app) {
                    app.Click(摄像头拍照单选框);
                    Until(app, [&] { return !app.Windows(kCameraCaption).empty(); });
                  },
              .act =
                  [](const App& app) {
                    const auto windows = app.Windows(kCameraCaption);
                    if (windows.empty()) return;
                    for (int i = 0; i < 8 && app.IsRunning(); ++i) {
                      app.Command(windows.front(), camera::截图按钮);  // disabled without a camera
                      app.Settle();
                    }
                  }});
}

// 批量导入 → 开始: four portraits framed and saved on worker threads, one of
// them new and three over a student's photo (覆盖已有照片); the same with
// each laid on 底色.
class BatchKillTest : public KillTest, public testing::WithParamInterface<bool> {};

TEST_P(BatchKillTest, FramesAndSavesThePortraits) {
  const bool backdrop = GetParam();
  kills_.Run({.name = backdrop ? "batch on 淡蓝" : "batch run",
              .setUp =
                  [backdrop](const App& app) {
                    AddRoster(app);
                    SetSizeWindow(app, "0", "500");
                    if (backdrop) app.ChooseBackdrop(kLightBlue);
                    app.DropFiles({Folder(app.RunDirectoryPath(), kBatchFolder)});
                    HWND window = nullptr;
                    Until(app, [&] { return (window = app.FindWindowOfClass(批量窗口::kClassName)) != nullptr; });
                    if (window) app.Click(window, 批量窗口::覆盖选择框);
                  },
              .act =
                  [](const App& app) {
                    HWND window = app.FindWindowOfClass(批量窗口::kClassName);
                    if (!window) return;
                    app.Click(window, 批量窗口::开始按钮);
                    Until(
                        app, [&] { return WindowTextOf(GetDlgItem(window, 批量窗口::结果标签)).rfind("完成", 0) == 0; },
                        60s);
                  }});
}

INSTANTIATE_TEST_SUITE_P(Colours, BatchKillTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "light_blue" : "none"; });

// 生成核对表: the sheet beside the program, with every student's photo in it.
TEST_F(KillTest, CheckSheet) {
  kills_.Run(
      {.name = "check sheet",
       .setUp = [](const App& app) { AddRoster(app); },
       .act =
           [](const App& app) {
             app.ChooseRosterMenuItem(1);
             Until(app, [&] {
               return ReadFileBytes(JoinPath(app.RunDirectoryPath(), kSheet)).value_or("").ends_with("</html>\n");
             });
           }});
}

}  // namespace
}  // namespace xj::e2e
