// The skin component's colour answers, against controls that treat the
// brush they are given as theirs.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "base/file_io.h"
#include "base/wide_win32.h"

namespace xj {
namespace {

constexpr COLORREF kSkinWindowColour = RGB(0xE3, 0xEC, 0xE7);  // "window=" in assets/skin/calm.skin
constexpr int kSide = 40;

// A small 32-bit bitmap in a memory DC, black to start with.
class Canvas {
 public:
  Canvas() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF Pixel() const { return GetPixel(dc_, kSide / 2, kSide / 2); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

HWND Popup() {
  return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kSide, kSide, nullptr, nullptr, nullptr, nullptr);
}

// Attaches the skin to the calling thread's windows.
void AttachSkin(HMODULE component) {
  const auto data = ReadFileBytes(XJ_SKIN_DATA);
  ASSERT_TRUE(data);
  using AttachFn = int(WINAPI*)(const char*, int, const char*, int, int, int);
  const auto attach = reinterpret_cast<AttachFn>(reinterpret_cast<void*>(GetProcAddress(component, "SkinAttach")));
  ASSERT_TRUE(attach);
  ASSERT_EQ(attach(data->data(), static_cast<int>(data->size()), nullptr, 0, 0, 0), 1);
}

// The link control under Wine deletes the brush its parent answers with;
// windows created afterwards must still get the skin's background.
TEST(SkinComponent, AControlDeletingItsBrushLeavesLaterWindowsSkinned) {
  // A thread of its own, so the skin's hook stays off other tests' windows.
  std::thread([] {
    HMODULE component = LoadLibraryW(Widen(XJ_SKIN_COMPONENT).c_str());
    ASSERT_TRUE(component);
    AttachSkin(component);
    if (testing::Test::HasFatalFailure()) return;

    Canvas canvas;
    const RECT all{0, 0, kSide, kSide};
    HWND first = Popup();
    const auto given = reinterpret_cast<HBRUSH>(
        SendMessageW(first, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(first)));
    FillRect(canvas.dc(), &all, given);
    EXPECT_EQ(canvas.Pixel(), kSkinWindowColour) << "the answer paints in the skin's colour";
    DeleteObject(given);

    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HWND later = Popup();
    SendMessageW(later, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
    EXPECT_EQ(canvas.Pixel(), kSkinWindowColour) << "a window created later is still skinned";

    // Windows first: their procedure lives in the component.
    DestroyWindow(later);
    DestroyWindow(first);
    FreeLibrary(component);
  }).join();
}

}  // namespace
}  // namespace xj
