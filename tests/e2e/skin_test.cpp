// The skin in the real program: when it is attached, and that it changes
// the look only, never a saved photo.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/file_io.h"
#include "base/resource_ids.h"
#include "base/wide_win32.h"
#include "harness.h"
#include "shell/control_ids.h"

namespace xj::e2e {
namespace {

constexpr COLORREF kSkinWindowColour = RGB(0xE3, 0xEC, 0xE7);  // "window=" in assets/skin/calm.skin

// Puts other bytes in place of the skin component in the run directory's
// copy of the program.
void ReplaceSkinComponent(const RunDirectory& dir, const std::string& bytes) {
  HANDLE update = BeginUpdateResourceW(Widen(dir.ProgramPath()).c_str(), FALSE);
  ASSERT_TRUE(update);
  ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(IDR_SKIN_COMPONENT),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<char*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())));
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
}

COLORREF FirstPixel(const std::vector<uint8_t>& px) { return px.size() >= 3 ? RGB(px[2], px[1], px[0]) : CLR_INVALID; }

// Whether a label's background comes to show this colour on the screen.
bool LabelBackgroundBecomes(const App& app, COLORREF colour) {
  return app.Shows(标签4, [&](const auto& px) { return FirstPixel(px) == colour; });
}

// The system's own colour of dialogs and labels.
const COLORREF kPlainColour = GetSysColor(COLOR_BTNFACE);

// Whether the background of a window the program opens later, a message
// box answered afterwards, comes to show this colour. Its text must be the
// program's own.
bool MessageBoxBackgroundBecomes(const App& app, COLORREF colour) {
  app.Click(保存照片);
  const auto box = app.WaitMessageBox();
  if (!box) return CLR_INVALID;
  EXPECT_EQ(box->text, "您没有选择学生！");
  const bool shown = app.Shows(box->hwnd, [&](const auto& px) { return FirstPixel(px) == colour; });
  box->Press(IDOK);
  return shown;
}

TEST(Skin, IsAttachedOnceWithItsDataBeforeTheSettingsAreRead) {
  RunDirectory dir;
  ReplaceSkinComponent(dir, *ReadFileBytes(XJ_SKIN_ORDER_PROBE));
  // The stand-in puts these settings in place when it is attached.
  dir.Write("skin-order.kym", Gbk("[位置设置]\r\n类别码=1\r\n"));
  App app(dir);
  ASSERT_TRUE(app.Window());
  app.Settle();
  EXPECT_TRUE(app.IsChecked(中职中专单选框)) << "the settings were read before the skin was attached";
  EXPECT_FALSE(app.IsChecked(中小学单选框));
  const auto skinData = ReadFileBytes(XJ_SKIN_DATA);
  ASSERT_TRUE(skinData);
  EXPECT_EQ(dir.Read("skin-attach.log"), "attach " + std::to_string(skinData->size()) + " 0 0 0 0\r\n");
}

// Saves the sample portrait, dropped as a file, for one student; answers
// the photo's bytes.
std::string SaveOnePhoto(App& app, const RunDirectory& dir) {
  EXPECT_TRUE(app.PutRoster({{"1", "李四", "女", "110101200901010011"}}));
  app.SetText(图片最小编辑框, "1");
  app.SetText(图片最大编辑框, "500");
  app.ClickRosterRow(0);
  const auto sample = ReadFileBytes(std::string(XJ_SAMPLE_DIR) + "/sample_a.jpg");
  EXPECT_TRUE(sample);
  dir.Write("portrait.jpg", sample.value_or(""));
  app.DropFiles({dir / "portrait.jpg"});
  app.Click(保存照片);
  EXPECT_TRUE(WaitUntil([&] { return app.RosterStatus(0) == "合格"; }));
  return dir.Read("images\\110101200901010011.jpg").value_or("");
}

TEST(Skin, ChangesTheLookButNeverASavedPhoto) {
  RunDirectory skinned, plain;
  // A component that does not load leaves the ordinary look, silently.
  ReplaceSkinComponent(plain, "not a DLL");
  std::string withSkin, withoutSkin;
  {
    App app(skinned);
    ASSERT_TRUE(app.Window());
    app.Settle();
    EXPECT_TRUE(LabelBackgroundBecomes(app, kSkinWindowColour));
    EXPECT_TRUE(app.Screenshot(ArtifactPath("skinned_main_window.bmp")));
    EXPECT_TRUE(MessageBoxBackgroundBecomes(app, kSkinWindowColour)) << "windows opened later take the skin too";
    withSkin = SaveOnePhoto(app, skinned);
  }
  {
    App app(plain);
    ASSERT_TRUE(app.Window());
    app.Settle();
    EXPECT_FALSE(app.WaitMessageBox(500ms)) << "nothing is reported";
    EXPECT_TRUE(LabelBackgroundBecomes(app, kPlainColour));
    EXPECT_TRUE(MessageBoxBackgroundBecomes(app, kPlainColour));
    withoutSkin = SaveOnePhoto(app, plain);
  }
  ASSERT_GT(withSkin.size(), 1000u);
  EXPECT_EQ(withSkin, withoutSkin);
}

}  // namespace
}  // namespace xj::e2e
