#include "shell/packaging_win32.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "base/file_io.h"
#include "base/folder_listing_win32.h"
#include "base/handle_win32.h"
#include "base/text.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "pack/zip_archiver_win32.h"
#include "roster/photo_store.h"
#include "shell/control_ids.h"

namespace xj {
namespace {

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// The holding folder below the photo folder: every occurrence of the photo
// folder's path taken out, exactly and with case.
std::string RelativePath(std::string folder, const std::string& photoFolder) {
  for (size_t at; (at = folder.find(photoFolder)) != std::string::npos;) folder.erase(at, photoFolder.size());
  return folder;
}

// An empty file under a fresh name in the temporary folder, held open to
// be deleted when closed: a run that is killed leaves nothing behind.
struct Placeholder {
  std::string path;
  FileHandle held;
};
Placeholder CreatePlaceholder() {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"xjz", 0, name)) return {};
  FileHandle held(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return {Narrow(name), std::move(held)};
}

}  // namespace

void ScanFolder(std::string folder, std::vector<ScanEntry>& files, std::vector<ScanEntry>& folders) {
  folder = WithBackslash(std::move(folder));
  ForEachEntry(Widen(folder + "*.*"), [&](const WIN32_FIND_DATAW& found) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    std::string name = Narrow(found.cFileName);
    // A photo being written, or one a killed run left: never the class's.
    if (!TemporaryFileOwner(name)) files.push_back({std::move(name), folder});
  });
  ForEachEntry(Widen(folder + "*"), [&](const WIN32_FIND_DATAW& found) {
    const DWORD attributes = found.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    const std::string name = Narrow(found.cFileName);
    folders.push_back({name, folder});
    ScanFolder(folder + name, files, folders);
  });
}

PackResult PackFolder(std::string photoFolder, const std::string& archivePath) {
  ZipArchiver archiver;
  std::vector<ScanEntry> files, folders;
  photoFolder = WithBackslash(std::move(photoFolder));
  const Placeholder placeholder = CreatePlaceholder();
  ProcessPendingMessages();
  // An older archive goes first, so that it can never pass for this run's;
  // the new one appears only complete (no empty archive stands in for it
  // meanwhile, which a run killed half way would leave looking finished).
  RemoveFile(archivePath);
  archiver.ArchiveOpen(archivePath);
  ScanFolder(photoFolder, files, folders);
  for (const ScanEntry& folder : folders) {
    archiver.ArchiveAddFile(placeholder.path, RelativePath(folder.folder, photoFolder) + folder.name + "\\");
    ProcessPendingMessages();
  }
  for (const ScanEntry& file : files)
    archiver.ArchiveAddFile(file.folder + file.name, RelativePath(file.folder, photoFolder) + file.name);
  PackResult result;
  result.files = files.size();
  const bool compressed = archiver.ArchiveCompress();
  result.failedSource = archiver.FailedSource();
  const bool closed = archiver.ArchiveClose();
  // The archive is read back: only one that counts every entry is complete.
  result.complete = compressed && closed && ArchiveEntryCount(archivePath) == files.size() + folders.size();
  if (!result.complete) RemoveFile(archivePath);
  RemoveFile(placeholder.path);
  ProcessPendingMessages();
  return result;
}

std::optional<uint64_t> ArchiveEntryCount(const std::string& archivePath) {
  // Our archives end with the end record and carry no comment; before it,
  // when the count does not fit, the ZIP64 locator and the ZIP64 record.
  constexpr size_t kEnd = 22, kLocator = 20, kRecord = 56;
  const FileHandle file(CreateFileW(Widen(archivePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < static_cast<LONGLONG>(kEnd)) return std::nullopt;
  const size_t tailSize = static_cast<size_t>(std::min<LONGLONG>(size.QuadPart, kEnd + kLocator + kRecord));
  uint8_t tail[kEnd + kLocator + kRecord];
  LARGE_INTEGER at{};
  at.QuadPart = size.QuadPart - static_cast<LONGLONG>(tailSize);
  DWORD read = 0;
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
      !ReadFile(file.get(), tail, static_cast<DWORD>(tailSize), &read, nullptr) || read != tailSize)
    return std::nullopt;
  const auto is = [](const uint8_t* p, uint8_t a, uint8_t b) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
  };
  const uint8_t* end = tail + tailSize - kEnd;
  if (!is(end, 5, 6)) return std::nullopt;
  const uint16_t count = static_cast<uint16_t>(end[10] | end[11] << 8);
  if (count != 0xFFFF) return count;
  if (tailSize < kEnd + kLocator + kRecord) return std::nullopt;
  const uint8_t* record = tail;
  if (!is(end - kLocator, 6, 7) || !is(record, 6, 6)) return std::nullopt;
  uint64_t total = 0;
  for (int i = 7; i >= 0; --i) total = total << 8 | record[32 + i];
  return total;
}

void ShowInFolder(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (!PathFileExistsW(wide.c_str())) return;
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(wide.c_str());
  if (!item) return;
  // The shell's folder windows need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  if (SUCCEEDED(com)) CoUninitialize();
  ILFree(item);
}

// A packed file by its name below the photo folder.
std::string Packaging::PhotoName(const std::string& path) const {
  const std::string folder = state_.runDirectory + "\\images\\";
  return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

std::string Packaging::ArchivePath() const {
  return state_.runDirectory + "\\" + GetText(GetDlgItem(window_, 班级名称)) + ".zip";
}

void Packaging::OnClick() {
  if (running_) return;
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};

  if (state_.qualifiedCount <= 0) {
    ShowMessage(window_, "未进行一键检测或存在不合格照片！", "提示：");
    return;
  }
  // The archive goes beside the program and nowhere else.
  const std::string className = GetText(GetDlgItem(window_, 班级名称));
  if (const auto fault = FileNameFault(className + ".zip")) {
    ShowMessage(window_,
                "班级名称“" + className + "”不能用作压缩包的名称：文件名“" + className + ".zip”" + *fault +
                    "，请修改班级名称。",
                "提示：");
    return;
  }
  if (!ShowMessage(window_, "班级名称是否正确？ ", "请您确认：", MessageButtons::kOkCancel)) return;
  // The class name is read once: the box takes input while packing runs.
  const std::string archive = ArchivePath();
  const PackResult packed = PackFolder(state_.runDirectory + "\\images\\", archive);
  if (packed.complete && packed.files == 0) {
    RemoveFile(archive);
    ShowMessage(window_, "照片文件夹中没有照片，没有制作压缩包。", "温馨提示：");
    return;
  }
  if (!packed.complete) {
    const std::string failed = packed.failedSource.empty()
                                   ? "制作压缩包失败，请您手工制作压缩包。 "
                                   : "制作压缩包失败：无法打包文件“" + PhotoName(packed.failedSource) + "”。";
    ShowMessage(window_, failed, "温馨提示：");
    return;
  }
  if (!ShowMessage(window_, "成功制作压缩包，打开压缩包所在文件夹请点击确定，否则请取消。 ", "请您选择：",
                   MessageButtons::kOkCancel))
    return;
  ShowInFolder(archive);
}

}  // namespace xj
