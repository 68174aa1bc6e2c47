#include "roster/batch_intake.h"

#include <algorithm>
#include <array>
#include <map>

#include "photo/photo_rules.h"
#include "photo/picture.h"

namespace xj {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// IDs compare with the letter X in either case; nothing else is folded.
bool SameId(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool x = (a[i] == 'x' || a[i] == 'X') && (b[i] == 'x' || b[i] == 'X');
    if (a[i] != b[i] && !x) return false;
  }
  return true;
}

size_t FindId(std::string_view stem, std::string_view id) {
  if (id.empty() || stem.size() < id.size()) return std::string_view::npos;
  for (size_t at = 0; at + id.size() <= stem.size(); ++at)
    if (SameId(stem.substr(at, id.size()), id)) return at;
  return std::string_view::npos;
}

}  // namespace

bool IsPictureFileName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  static constexpr std::array<std::string_view, 13> kExtensions{
      ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".bmp", ".ico", ".cur", ".pcx", ".heic", ".heif", ".webp"};
  const std::string extension = Lower(name.substr(dot));
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

FileLook LookAt(const FolderEntry& file) {
  switch (SniffPicture({reinterpret_cast<const uint8_t*>(file.head.data()), file.head.size()})) {
    // Signatures too short to tell a picture from any other file are
    // trusted only under a picture's name.
    case PictureFormat::kJpeg:
    case PictureFormat::kPng:
    case PictureFormat::kGif:
    case PictureFormat::kHeif:
    case PictureFormat::kWebp: return FileLook::kPicture;
    case PictureFormat::kUnsupported: return FileLook::kUnsupported;
    case PictureFormat::kBmp:
    case PictureFormat::kIcon:
    case PictureFormat::kPcx:
    case PictureFormat::kUnknown: break;
  }
  if (IsPictureFileName(file.name)) return FileLook::kPicture;
  const size_t dot = file.name.rfind('.');
  if (dot == std::string::npos) return FileLook::kOther;
  // Pictures a phone, a scanner or a camera writes that the loader does
  // not read.
  static constexpr std::string_view kUnsupported[] = {
      ".tif", ".tiff", ".dng", ".avif", ".heics", ".jxl", ".psd", ".raw", ".cr2", ".cr3", ".crw", ".nef", ".nrw",
      ".arw", ".srf", ".sr2", ".orf", ".rw2", ".raf", ".pef", ".srw", ".x3f", ".3fr", ".erf", ".kdc", ".mrw", ".rwl"};
  const std::string extension = Lower(std::string_view(file.name).substr(dot));
  return std::find(std::begin(kUnsupported), std::end(kUnsupported), extension) != std::end(kUnsupported)
             ? FileLook::kUnsupported
             : FileLook::kOther;
}

std::string MatchStem(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  std::string stem(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
  for (std::string_view space : {std::string_view(" "), std::string_view("\t"), std::string_view("\xE3\x80\x80")})
    for (size_t at; (at = stem.find(space)) != std::string::npos;) stem.erase(at, space.size());
  // A trailing "(1)", "(2)" or "（1）" added when a file is copied twice.
  for (auto [open, close] : {std::pair<std::string_view, std::string_view>{"(", ")"}, {"\xEF\xBC\x88", "\xEF\xBC\x89"}}) {
    if (!EndsWith(stem, close)) continue;
    const size_t at = stem.rfind(open);
    if (at == std::string::npos || at == 0) continue;
    const std::string_view inside =
        std::string_view(stem).substr(at + open.size(), stem.size() - close.size() - at - open.size());
    if (AllDigits(inside)) stem.erase(at);
  }
  return stem;
}

std::vector<BatchItem> MatchFiles(const std::vector<std::string>& fileNames, const std::vector<RosterEntry>& roster) {
  std::vector<FolderEntry> files;
  for (const std::string& name : fileNames) files.push_back({name, {}});
  return MatchFiles(files, roster);
}

std::vector<BatchItem> MatchFiles(const std::vector<FolderEntry>& files, const std::vector<RosterEntry>& roster) {
  std::map<std::string, int> nameCount;
  for (const RosterEntry& entry : roster)
    if (!entry.name.empty()) ++nameCount[entry.name];
  std::vector<BatchItem> items;
  for (const FolderEntry& entry : files) {
    const FileLook look = LookAt(entry);
    if (look == FileLook::kOther) continue;
    const std::string& file = entry.name;
    BatchItem item;
    item.file = file;
    const std::string stem = MatchStem(file);
    // Every student whose ID the name holds, then the longest roster name
    // in what is left (so "王小明" is not also taken for "小明").
    std::vector<int> byId;
    for (int i = 0; i < static_cast<int>(roster.size()); ++i)
      if (FindId(stem, roster[i].id) != std::string_view::npos) byId.push_back(i);
    std::string rest = stem;
    if (byId.size() == 1) rest.erase(FindId(rest, roster[byId[0]].id), roster[byId[0]].id.size());
    std::vector<int> byName;
    std::string longest;
    for (int i = 0; i < static_cast<int>(roster.size()); ++i) {
      const std::string& name = roster[i].name;
      if (name.empty() || rest.find(name) == std::string::npos || name.size() < longest.size()) continue;
      if (name.size() > longest.size()) byName.clear();
      longest = name;
      byName.push_back(i);
    }
    if (!longest.empty()) rest.erase(rest.find(longest), longest.size());
    // Beside the ID and the name only a sequence number may stand.
    const bool onlyNumber = rest.find_first_not_of("0123456789-_.") == std::string::npos;
    if (byId.size() == 1) {
      if (longest.empty() && rest.empty()) {
        item.student = byId[0];
        item.how = MatchKind::kId;
      } else if (!longest.empty() && onlyNumber && std::find(byName.begin(), byName.end(), byId[0]) != byName.end()) {
        item.student = byId[0];
        item.how = MatchKind::kIdAndName;
      }
    } else if (byId.empty() && byName.size() == 1 && nameCount[longest] == 1 && onlyNumber) {
      item.student = byName[0];
      item.how = rest.empty() ? MatchKind::kName : MatchKind::kNumberAndName;
    }
    item.state = item.student >= 0 ? BatchState::kWaiting : BatchState::kUnmatched;
    if (look == FileLook::kUnsupported) item.state = BatchState::kUnsupported;
    items.push_back(std::move(item));
  }
  std::map<int, int> perStudent;
  for (const BatchItem& item : items)
    if (item.student >= 0 && item.state != BatchState::kUnsupported) ++perStudent[item.student];
  for (BatchItem& item : items)
    if (item.student >= 0 && item.state != BatchState::kUnsupported && perStudent[item.student] > 1)
      item.state = BatchState::kConflict;
  return items;
}

std::string MatchText(MatchKind how) {
  switch (how) {
    case MatchKind::kNone: return "";
    case MatchKind::kId: return "身份证号";
    case MatchKind::kName: return "姓名";
    case MatchKind::kNumberAndName: return "序号和姓名";
    case MatchKind::kIdAndName: return "身份证号和姓名";
  }
  return "";
}

std::string StateText(const BatchItem& item) {
  switch (item.state) {
    case BatchState::kUnmatched: return "未匹配";
    case BatchState::kConflict: return "冲突";
    case BatchState::kWaiting: return "";
    case BatchState::kPassed: return "合格 " + std::to_string(item.kb) + "KB";
    case BatchState::kFailed: return "不合格";
    case BatchState::kNoFace: return "未找到人脸";
    case BatchState::kSeveralFaces: return "多张人脸";
    case BatchState::kExisting: return "已有照片";
    case BatchState::kUnreadable: return "无法读取";
    case BatchState::kBadFileName: return "文件名无效";
    case BatchState::kUnsupported: return std::string("不支持的格式，") + kSaveAsJpeg;
  }
  return "";
}

std::string BatchSummary(const std::vector<BatchItem>& items, bool cancelled) {
  int saved = 0, skipped = 0, waiting = 0, attention = 0;
  for (const BatchItem& item : items) {
    if (item.state == BatchState::kPassed) ++saved;
    else if (item.state == BatchState::kExisting) ++skipped;
    else if (item.state == BatchState::kWaiting) ++waiting;
    else ++attention;
  }
  std::string text = (cancelled ? "已取消：" : "完成：") + std::string("保存 ") + std::to_string(saved) + " 张，" +
                     std::to_string(attention) + " 张需要您处理";
  if (skipped) text += "，" + std::to_string(skipped) + " 张已有照片未覆盖";
  if (waiting) text += "，" + std::to_string(waiting) + " 张未处理";
  return text + "。";
}

BatchQueue::BatchQueue(const std::vector<BatchItem>& items) {
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].state == BatchState::kWaiting) order_.push_back(i);
}

int BatchQueue::Take() {
  if (cancelled_ || next_ >= order_.size()) return -1;
  return order_[next_++];
}

}  // namespace xj
