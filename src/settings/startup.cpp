#include "settings/startup.h"

#include <cstdint>
#include <cstdio>

#include "base/file_io.h"
#include "base/text.h"
#include "settings/settings_keys.h"

namespace xj {

std::string OneCopyMarkName(const std::string& runDirectory) {
  std::string key = runDirectory;
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  // FNV-1a over the UTF-8 bytes: a fixed-length name whatever the path.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "XjzpOneCopy-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

std::string SettingsPathFor(const std::string& runDirectory) { return JoinPath(runDirectory, "设置.kym"); }

std::string PhotoFolderFor(const std::string& runDirectory) { return JoinPath(runDirectory, "images"); }

void CreateDefaultSettings(const SettingsFile& settings) {
  if (settings.Exists()) return;
  using namespace keys;
  // One write: a start killed half way must not leave a file with some of
  // the keys, which the next start would keep as it is.
  settings.WriteValues({{k位置设置, k当前位置, "0"},
                        {k位置设置, k类别码, "0"},
                        {k位置设置, k压缩比, "0"},
                        {k自定尺寸, k宽, "0"},
                        {k自定尺寸, k高, "0"},
                        {k次数设置, k使用次数, "0"}});
}

void CountStart(const SettingsFile& settings) {
  const int64_t count = TextToInt(settings.ReadValue(keys::k次数设置, keys::k使用次数));
  settings.WriteValue(keys::k次数设置, keys::k使用次数, IntToText(count + 1));
}

void EnsurePhotoFolder(const std::string& runDirectory) {
  const std::string folder = PhotoFolderFor(runDirectory);
  if (!IsDirectory(folder)) EnsureDirectory(folder + kPathSeparator);
}

void RemoveStaleTemporaryFiles(const std::string& runDirectory) {
  for (const std::string& folder : {runDirectory, PhotoFolderFor(runDirectory)}) {
    for (const FolderFile& file : FilesIn(folder).value_or(std::vector<FolderFile>{})) {
      const auto owner = TemporaryFileOwner(file.name);
      // A copy of the program still running may be writing it.
      if (owner && (*owner == CurrentProcessId() || !SameProgramRunning(*owner)))
        RemoveFile(JoinPath(folder, file.name));
    }
  }
}

bool FolderAcceptsNewFile(const std::string& folder) {
  const std::string probe = TemporaryNameBeside(JoinPath(folder, "写入检查"));
  if (!WriteNewFile(probe, "")) return false;
  RemoveFile(probe);
  return true;
}

}  // namespace xj
