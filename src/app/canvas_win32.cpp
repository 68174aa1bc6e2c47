#include "app/canvas_win32.h"

namespace xj {

void RegisterCanvasClass(HINSTANCE instance) {
  // The brush lives as long as the class, that is, the process.
  static const HBRUSH background = CreateSolidBrush(kCanvasBackground);
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = kCanvasClassName;
  RegisterClassExW(&wc);
}

}  // namespace xj
