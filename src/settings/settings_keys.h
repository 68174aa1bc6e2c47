// Sections and keys of the settings file.
#pragma once

namespace xj::keys {

inline constexpr const char* k位置设置 = "位置设置";
inline constexpr const char* k当前位置 = "当前位置";
inline constexpr const char* k类别码 = "类别码";
inline constexpr const char* k压缩比 = "压缩比";
inline constexpr const char* k自动压缩 = "自动压缩";
inline constexpr const char* k自动取景 = "自动取景";
inline constexpr const char* k底色 = "底色";
inline constexpr const char* k修正 = "修正";
inline constexpr const char* k班级名称 = "班级名称";
// Where the main window was left: "left,top,right,bottom" when not
// maximised, and whether it was.
inline constexpr const char* k窗口位置 = "窗口位置";
inline constexpr const char* k窗口最大化 = "窗口最大化";
inline constexpr const char* k自定尺寸 = "自定尺寸";
inline constexpr const char* k宽 = "宽";
inline constexpr const char* k高 = "高";
inline constexpr const char* k次数设置 = "次数设置";
inline constexpr const char* k使用次数 = "使用次数";

}  // namespace xj::keys
