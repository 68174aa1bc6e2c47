#include "photo/photo_saving.h"

#include <mutex>
#include <optional>

#include "base/file_io.h"
#include "photo/jpeg_writer.h"
#include "photo/photo_rules.h"
#include "photo/quality_search.h"

namespace xj {
namespace {

// A free name in the holding folder: the photo's own, or "name (2).jpg"
// and on when an older one that could not go to the bin is still there.
std::optional<std::string> FreeHeldName(const std::string& folder, const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const std::string stem = fileName.substr(0, dot), extension = dot == std::string::npos ? "" : fileName.substr(dot);
  for (int n = 1; n <= 1000; ++n) {
    const std::string held =
        JoinPath(folder, n == 1 ? fileName : stem + " (" + std::to_string(n) + ")" + extension);
    if (!FileExists(held)) return held;
  }
  return std::nullopt;
}

// A second name for the photo about to be replaced, in the holding folder,
// so that the replacement itself stays one move. nullopt when there is no
// old photo, or it cannot be held (then it is replaced without going to
// the bin: the new photo matters more).
std::optional<std::string> HoldReplaced(const std::string& target, const Recycler& recycle) {
  const std::string folder = HoldingFolder(target);
  if (folder.empty() || !FileExists(target) || !EnsureDirectory(folder)) return std::nullopt;
  const std::string fileName = target.substr(target.find_last_of("\\/") + 1);
  // One a stopped run left behind is an older photo: it goes to the bin,
  // or where there is none, stays beside the new one.
  if (const std::string older = JoinPath(folder, fileName); FileExists(older)) recycle(older);
  const auto held = FreeHeldName(folder, fileName);
  if (!held || !LinkOrCopyFile(target, *held)) return std::nullopt;
  return held;
}

}  // namespace

std::string HoldingFolder(const std::string& target) {
  const size_t file = target.find_last_of("\\/");
  const size_t images =
      file == std::string::npos || file == 0 ? std::string::npos : target.find_last_of("\\/", file - 1);
  return images == std::string::npos ? std::string() : JoinPath(target.substr(0, images), kHoldingFolderName);
}

bool ReplacePhoto(const std::string& temp, const std::string& target, const Recycler& recycle) {
  // Two savers at once (the batch's workers) share the holding folder: one
  // removing it while the other holds a photo there would lose that photo.
  static std::mutex holding;
  std::lock_guard lock(holding);
  const auto held = HoldReplaced(target, recycle);
  if (!MoveReplacing(temp, target)) {
    if (held) RemoveFile(*held);  // the old photo is still in its place
    return false;
  }
  if (held && recycle(*held)) RemoveEmptyFolder(HoldingFolder(target));
  return true;
}

SavedPhoto SavePhoto(const PhotoSave& save, const Recycler& recycle) {
  SavedPhoto saved;
  saved.quality = save.quality;
  std::optional<std::string> jpeg;
  if (save.searchQuality) {
    QualitySearch search = SearchQuality(save.pixels, save.minimumKb, save.maximumKb, save.note);
    if (search.choice) {
      saved.quality = search.choice->quality;
      jpeg = std::move(search.choice->jpeg);
    } else {
      saved.outOfReach = OutOfReachText(search, save.minimumKb, save.maximumKb);
    }
  }
  if (!jpeg) jpeg = EncodeJpeg(save.pixels, saved.quality, save.note);
  const std::string temp = TemporaryNameBeside(save.target);
  saved.written = jpeg && WriteNewFile(temp, *jpeg);
  saved.kb = KilobytesFromBytes(saved.written ? FileSizeOnDisk(temp).value_or(kUnknownFileSize) : kUnknownFileSize);
  const bool inWindow = InSizeWindow(saved.kb, save.minimumKb, save.maximumKb);
  saved.kept = saved.written && inWindow && ReplacePhoto(temp, save.target, recycle);
  if (!saved.kept) RemoveFile(temp);
  // Another compression ratio is advised only when one would reach the
  // window: a photo too small at 100 % is told its size instead.
  if (saved.written && !inWindow && !save.searchQuality)
    saved.outOfReach = OutOfReachText(SearchQuality(save.pixels, save.minimumKb, save.maximumKb), save.minimumKb,
                                      save.maximumKb);
  return saved;
}

}  // namespace xj
