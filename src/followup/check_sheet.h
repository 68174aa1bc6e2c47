// The sheet the head teacher signs: every student's photo beside the
// name and ID it is filed under, as one HTML file that needs nothing else
// (no script, no network; the photos are inside it), laid out for A4.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roster/roster.h"

namespace xj {

// One card. Kept apart from the roster so that whatever a later check
// learns about a photo reaches the sheet through `photoCheck` alone.
struct SheetStudent {
  std::string serial, name, gender, id;
  PhotoStatus status = PhotoStatus::kNone;
  std::optional<std::string> photoCheck;  // the photo check's result, once it has run
  std::optional<std::string> photoPath;   // where the photo would be; a missing file shows 无照片
};

struct SheetHeading {
  std::string className;
  std::string date;  // as printed, e.g. ChineseDate's
};

// The roster's rows as cards, in roster order; a student whose photo name
// cannot be a file gets no photo path, so no device or outside file is read.
std::vector<SheetStudent> SheetStudentsOf(const Roster& roster, std::string_view runDirectory, bool withName);

// The whole file, UTF-8. Every photo is read once, as it is reached.
std::string CheckSheetHtml(const SheetHeading& heading, const std::vector<SheetStudent>& students);

// "2026年3月5日"
std::string ChineseDate(int year, int month, int day);

// Text made safe inside an element or a quoted attribute.
std::string EscapeHtml(std::string_view text);

// The type a browser shows these bytes as, by their content (a copy kept
// unchanged in only-rename mode may be a PNG, GIF or BMP under ".jpg");
// nullopt for what a browser cannot show.
std::optional<std::string_view> PictureMimeType(std::string_view bytes);

}  // namespace xj
