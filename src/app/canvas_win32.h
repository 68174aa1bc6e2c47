// The canvas control: a child window that shows its background colour
// until the preview draws on it.
#pragma once
#include <windows.h>

namespace xj {

inline constexpr wchar_t kCanvasClassName[] = L"XjCanvas";
inline constexpr COLORREF kCanvasBackground = RGB(0, 136, 255);

void RegisterCanvasClass(HINSTANCE instance);

}  // namespace xj
