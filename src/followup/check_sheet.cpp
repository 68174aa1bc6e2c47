/*
 * Builds the printable check sheet as one HTML string with nothing outside it. SheetStudentsOf
 * turns roster rows into cards. CheckSheetHtml then writes the heading counts, one card per
 * student with the photo inlined as a Base64 data URL, and the signature line. Every roster cell
 * passes through EscapeHtml, and a Content-Security-Policy forbids scripts and fetches, so only
 * the inlined pictures and inline style load. A photo that cannot be read, or whose bytes are no
 * type a browser shows, gets a text frame instead.
 */
#include "followup/check_sheet.h"

#include "base/file_io.h"
#include "base/text.h"
#include "photo/photo_check.h"
#include "photo/picture.h"
#include "photo/picture_formats.h"
#include "roster/photo_store.h"

namespace xj {
namespace {

// Cards never break across pages; four fit across A4 with the standard
// photo (154 x 189 px) at its own size. The page numbers are drawn in the
// page's margin, so no script is needed for them.
constexpr std::string_view kStyle = R"(
@page { size: A4; margin: 12mm 10mm 14mm;
  @bottom-center { content: "第 " counter(page) " 页，共 " counter(pages) " 页"; font-size: 9pt; color: #444; } }
* { box-sizing: border-box; }
body { margin: 16px; color: #000; background: #fff;
  font-family: "Microsoft YaHei", "SimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; }
h1 { font-size: 18pt; margin: 0 0 2mm; }
.meta { font-size: 10.5pt; margin: 0 0 4mm; }
.cards { display: grid; grid-template-columns: repeat(auto-fill, 45mm); gap: 3mm; }
.card { break-inside: avoid; page-break-inside: avoid; border: 1px solid #888; padding: 1.5mm; width: 45mm; }
.frame { height: 52mm; display: flex; align-items: center; justify-content: center; overflow: hidden; }
.frame img { display: block; max-width: 100%; max-height: 100%; }
.frame.none { border: 1px dashed #999; color: #777; font-size: 12pt; }
.fields { font-size: 9.5pt; line-height: 1.45; margin-top: 1mm; overflow-wrap: anywhere; }
.fields b { font-weight: normal; color: #555; }
.bad { color: #b00000; font-weight: bold; }
.sign { break-inside: avoid; page-break-inside: avoid; margin-top: 10mm; font-size: 12pt; line-height: 2.4; }
@media print { body { margin: 0; } .card { border-color: #666; } }
)";

// The standard Base64 alphabet, indexed by each 6-bit group.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes each full 3-byte group as four characters, and pads a tail of one or two bytes to four
// with '='. For example, 5 bytes give (5 + 2) / 3 * 4 = 8 characters, and the 2-byte tail ends in
// one '='.
void AppendBase64(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // Written in place: a class's photos make tens of megabytes of it.
  const size_t start = out.size();
  out.resize(start + (n + 2) / 3 * 4);
  char* o = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= n; i += 3, o += 4) {
    const unsigned v = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
    o[0] = kBase64[v >> 18];
    o[1] = kBase64[v >> 12 & 63];
    o[2] = kBase64[v >> 6 & 63];
    o[3] = kBase64[v & 63];
  }
  if (i < n) {
    // A missing second byte is taken as zero, so the second character carries only the first
    // byte's low bits.
    const unsigned v = p[i] << 16 | (i + 1 < n ? p[i + 1] << 8 : 0);
    o[0] = kBase64[v >> 18];
    o[1] = kBase64[v >> 12 & 63];
    o[2] = i + 1 < n ? kBase64[v >> 6 & 63] : '=';
    o[3] = '=';
  }
}

// Only the value is escaped, so labels must be fixed text; `bad` puts the value in the red bold
// class.
void AppendField(std::string& out, std::string_view label, std::string_view value, bool bad = false) {
  out += "<div><b>";
  out += label;
  out += "：</b>";
  out += bad ? "<span class=\"bad\">" : "<span>";
  out += EscapeHtml(value);
  out += "</span></div>";
}

// A missing path and an unreadable file both show 无照片. Bytes of no showable type show a format
// notice rather than a broken image.
void AppendPhoto(std::string& out, const SheetStudent& student) {
  const std::optional<std::string> bytes = student.photoPath ? ReadFileBytes(*student.photoPath) : std::nullopt;
  if (!bytes) {
    out += "<div class=\"frame none\">无照片</div>";
    return;
  }
  const auto mime = PictureMimeType(*bytes);
  if (!mime) {
    out += "<div class=\"frame none\">照片格式无法显示</div>";
    return;
  }
  out += "<div class=\"frame\"><img alt=\"照片\" src=\"data:";
  out += *mime;
  out += ";base64,";
  AppendBase64(out, *bytes);
  out += "\"></div>";
}

}  // namespace

// Copies the five columns and the photo path for each row. An empty photo-check cell stays
// nullopt, so its card shows no 照片检查 line.
std::vector<SheetStudent> SheetStudentsOf(const Roster& roster, std::string_view runDirectory, bool withName) {
  std::vector<SheetStudent> students;
  students.reserve(roster.RowCount());
  for (int row = 0; row < roster.RowCount(); ++row) {
    SheetStudent s;
    s.serial = roster.Cell(row, k序号);
    s.name = roster.Cell(row, k姓名);
    s.gender = roster.Cell(row, k性别);
    s.id = roster.Cell(row, k身份证号码);
    s.status = roster.Status(row);
    s.photoPath = SafePhotoPath(runDirectory, withName, s.name, s.id);
    if (const std::string& check = roster.PhotoCheck(row); !check.empty()) s.photoCheck = check;
    students.push_back(std::move(s));
  }
  return students;
}

std::string CheckSheetHtml(const SheetHeading& heading, const std::vector<SheetStudent>& students) {
  // Only qualified students are counted. Those of them whose check text has findings are the ones
  // the heading says need checking.
  int qualified = 0, toLookAt = 0;
  for (const SheetStudent& s : students) {
    qualified += s.status == PhotoStatus::kQualified;
    toLookAt += s.status == PhotoStatus::kQualified && HasFindings(s.photoCheck.value_or(""));
  }
  const std::string title = EscapeHtml(heading.className) + "照片核对表";

  std::string out;
  out.reserve(4096 + students.size() * 1024);
  out += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing may run and nothing may be fetched, whatever a cell holds.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
         "style-src 'unsafe-inline'\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" + title + "</title>\n<style>";
  out += kStyle;
  // The parenthesised count appears only when at least one qualified student needs checking.
  out += "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n<p class=\"meta\">班级：" + EscapeHtml(heading.className) +
         "　日期：" + EscapeHtml(heading.date) + "　共 " + IntToText(static_cast<int64_t>(students.size())) +
         " 人，照片合格 " + IntToText(qualified) + " 人" +
         (toLookAt > 0 ? "（其中需检查 " + IntToText(toLookAt) + " 人）" : "") + "</p>\n";
  out += "<div class=\"cards\">\n";
  for (const SheetStudent& s : students) {
    out += "<div class=\"card\">";
    AppendPhoto(out, s);
    out += "<div class=\"fields\">";
    AppendField(out, "序号", s.serial);
    AppendField(out, "姓名", s.name);
    AppendField(out, "性别", s.gender);
    AppendField(out, "身份证号", s.id);
    // Red marks every verdict other than the qualified text. For kNone the card shows 未检测, but the
    // marking still follows the verdict.
    const std::string& verdict = VerdictText(s.status, s.photoCheck.value_or(""));
    AppendField(out, "状态", s.status == PhotoStatus::kNone ? "未检测" : verdict,
                verdict != StatusText(PhotoStatus::kQualified));
    if (s.photoCheck) AppendField(out, "照片检查", *s.photoCheck);
    out += "</div></div>\n";
  }
  out += "</div>\n<div class=\"sign\">核对人签字：________________________　　日期：________年____月____日</div>\n";
  out += "</body>\n</html>\n";
  return out;
}

std::string ChineseDate(int year, int month, int day) {
  return IntToText(year) + "年" + IntToText(month) + "月" + IntToText(day) + "日";
}

// Escapes both quote kinds as well as &, < and >; every other byte, UTF-8 included, passes through
// unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Judged by content, not by file name; an empty type from MimeTypeOf becomes nullopt.
std::optional<std::string_view> PictureMimeType(std::string_view bytes) {
  const std::string_view type = MimeTypeOf(SniffPicture(ByteSpan(bytes)));
  if (type.empty()) return std::nullopt;
  return type;
}

}  // namespace xj
