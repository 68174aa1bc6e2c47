/*
 * Start-up helpers for the run directory: where the settings file and the photo folder live,
 * writing default settings once, counting starts, and checking that a folder can take a new file.
 */
#include "app/startup.h"

#include "app/settings_keys.h"
#include "base/file_io.h"
#include "base/text.h"

namespace xj {

std::string SettingsPathFor(const std::string& runDirectory) { return JoinPath(runDirectory, "设置.kym"); }

std::string PhotoFolderFor(const std::string& runDirectory) { return JoinPath(runDirectory, "images"); }

void CreateDefaultSettings(const SettingsFile& settings) {
  // Defaults are written only when the settings file is missing, so stored values are never reset
  // to 0.
  if (settings.Exists()) return;
  using namespace keys;
  struct Default {
    const char* section;
    const char* key;
  };
  for (const Default& d : {Default{k位置设置, k当前位置}, Default{k位置设置, k类别码}, Default{k位置设置, k压缩比},
                           Default{k自定尺寸, k宽}, Default{k自定尺寸, k高}, Default{k次数设置, k使用次数}})
    settings.WriteValue(d.section, d.key, "0");
}

void CountStart(const SettingsFile& settings) {
  const int64_t count = TextToInt(settings.ReadValue(keys::k次数设置, keys::k使用次数));
  // Read, then write back: each start adds one to the stored count.
  settings.WriteValue(keys::k次数设置, keys::k使用次数, IntToText(count + 1));
}

void EnsurePhotoFolder(const std::string& runDirectory) {
  const std::string folder = PhotoFolderFor(runDirectory);
  if (!IsDirectory(folder)) EnsureDirectory(folder + kPathSeparator);
}

bool FolderAcceptsNewFile(const std::string& folder) {
  // Actually writing an empty file under a temporary name proves the folder accepts new files; the
  // probe is removed again at once.
  const std::string probe = TemporaryNameBeside(JoinPath(folder, "写入检查"));
  if (!WriteNewFile(probe, "")) return false;
  RemoveFile(probe);
  return true;
}

}  // namespace xj
