// What the settings group says for every photo, read from its controls in
// one place and checked once: handlers take this value and never read the
// group's controls themselves.
#pragma once
#include <cstdint>
#include <string>

namespace xj {

// The four boxes whose text must be a number, as they read.
struct SizeTexts {
  std::string width, height;         // 照片宽度编辑框, 照片高度编辑框
  std::string minimumKb, maximumKb;  // 图片最小编辑框, 图片最大编辑框
};

struct PhotoSettings {
  int width = 0, height = 0;  // the photo's pixels; 0 where a box holds no size
  // The size window in KB, both bounds excluded.
  int64_t minimumKb = 0, maximumKb = 0;
  int quality = 100;           // 压缩比滑块条
  bool searchQuality = false;  // 自动压缩
  bool onlyRename = false;     // 只图片文件改名
  bool withName = false;       // 图片文件名含姓名
  bool fast = false;           // 高速模式
  bool upperX = false;         // 大写X
  std::string className;       // 班级名称
  // The message for a size or a size window that is none; empty when the
  // fields hold one. Kept apart: saving tells them at different steps.
  std::string sizeFault, windowFault;

  // The first fault, empty when every field holds a value.
  const std::string& Fault() const { return sizeFault.empty() ? windowFault : sizeFault; }
};

// `choices` with the sizes read from their boxes and checked; what needs
// no check (the slider, the check boxes, the class name) is kept as given.
PhotoSettings ReadPhotoSettings(const SizeTexts& sizes, PhotoSettings choices);

}  // namespace xj
