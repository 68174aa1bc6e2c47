// Control identifiers of the main window, by the controls' own names.
// The end-to-end tests address controls by these too.
#pragma once

namespace xj {

enum 控件 : int {
  信息列表框 = 1001,
  画板1,
  画板2,
  滑块条1,
  标签4,
  标签5,
  导入模板,
  选择照片,
  保存照片,
  一键检测,
  制压缩包,
  清空照片,
  关于软件,
  分组框1,
  中小学单选框,
  中职中专单选框,
  自定尺寸单选框,
  标签3,
  照片宽度编辑框,
  标签6,
  照片高度编辑框,
  标签7,
  标签8,
  图片最小编辑框,
  标签9,
  图片最大编辑框,
  标签10,
  压缩比标签,
  压缩比滑块条,
  只改名文件选择框,
  图片文件名含姓名选择框,
  标签13,
  班级名称,
  高速选择框,
  大写X选择框,
  本地照片单选框,
  摄像头拍照单选框,
  公告,
  广告超级链接框,
  自动压缩选择框,
  // The up/down arrows of the two size boxes.
  照片宽度调节器,
  照片高度调节器,
  // The main window's timer that slides the pop-up.
  弹窗时钟,
  // Framing by faces and the batch intake.
  自动取景选择框,
  修正选择框,
  取景结果标签,
  批量导入,
  // 底色: the background the person is laid on.
  底色标签,
  底色下拉框,
};

// The preview's context menu, sent to the preview's own window.
namespace 预览菜单 {
enum : int { 向左旋转 = 1501, 向右旋转, 旋转180 };
}  // namespace 预览菜单

// The windows the main window opens; each numbers its own controls.
namespace 弹窗 {
inline constexpr wchar_t kClassName[] = L"XjPopupWindow";
enum : int { 超文本浏览框1 = 2001, 图片框1, 时钟1 };
}  // namespace 弹窗

namespace 更新窗口 {
inline constexpr wchar_t kClassName[] = L"XjUpdateWindow";
enum : int { 标签1 = 3001, 标签2, 编辑框1, 超级链接框1 };
}  // namespace 更新窗口

namespace 关于窗口 {
inline constexpr wchar_t kClassName[] = L"XjAboutWindow";
enum : int { 图片框1 = 4001, 标签1, 超级链接框2, 超级链接框1, 标签2 };
}  // namespace 关于窗口

// The bulletin's whole announcement, opened by a click on its line.
namespace 公告窗口 {
inline constexpr wchar_t kClassName[] = L"XjAnnouncementWindow";
enum : int { 公告文本 = 6001 };
}  // namespace 公告窗口

namespace 批量窗口 {
inline constexpr wchar_t kClassName[] = L"XjBatchWindow";
enum : int { 文件夹标签 = 5001, 文件列表, 覆盖选择框, 进度条, 开始按钮, 取消按钮, 结果标签, 指定标签, 学生组合框, 关闭按钮 };
}  // namespace 批量窗口

// The roster list's context menu.
namespace 名单菜单 {
enum : int { 复制未交照片名单 = 6001, 生成核对表, 打开照片文件夹 };
}  // namespace 名单菜单

}  // namespace xj
