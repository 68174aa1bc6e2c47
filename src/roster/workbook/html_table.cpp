#include "roster/workbook/html_table.h"

#include <array>
#include <string>

#include "roster/workbook/cell_values.h"
#include "roster/workbook/xml_events.h"

namespace xj {
namespace {

std::string_view Attribute(std::span<const XmlAttribute> attributes, std::string_view name) {
  for (const auto& a : attributes)
    if (a.local == name) return a.value;
  return {};
}

int64_t Span(std::span<const XmlAttribute> attributes, std::string_view name) {
  const auto value = ParseNumber(Attribute(attributes, name));
  // Browsers cap spans the same way: colspan at 1000, rowspan at 65534.
  if (!value || *value < 1) return 1;
  return static_cast<int64_t>(std::min(*value, name == "colspan" ? 1000.0 : 65534.0));
}

// Blanks collapse into one space and leave the ends of a cell, as a
// browser shows them; a no-break space is a space that stays.
std::string CellText(const std::string& raw) {
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      blank = true;
      continue;
    }
    if (blank && !out.empty() && out.back() != '\n' && c != '\n') out += ' ';
    blank = false;
    if (raw.compare(i, 2, "\xC2\xA0") == 0) {
      out += ' ';
      ++i;
    } else if (c == '\x01') {  // a line break from <br>
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += '\n';
    } else {
      out += c;
    }
  }
  // Spaces from &nbsp; at the ends go too: web systems fill empty cells with them.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

class FirstTable : public XmlHandler {
 public:
  void Start(std::string_view, std::string_view name, std::span<const XmlAttribute> a) override {
    if (name == "table") {
      ++tables_;
      return;
    }
    if (tables_ == 0) return;
    if (name == "script" || name == "style") ++hidden_;
    if (tables_ > 1) return;  // a table inside a cell gives that cell its text
    if (name == "tr") {
      NewRow();
    } else if (name == "td" || name == "th") {
      if (row_ < 0) NewRow();
      EndCell();
      // The next column that no cell from a row above still covers.
      while (column_ < 4 && covered_[static_cast<size_t>(column_)] > 0) ++column_;
      cellColumn_ = column_;
      const int64_t columns = Span(a, "colspan"), rows = Span(a, "rowspan");
      for (int64_t c = column_; c < std::min<int64_t>(column_ + columns, 4); ++c)
        covered_[static_cast<size_t>(c)] = std::max(covered_[static_cast<size_t>(c)], rows);
      column_ += columns;
      inCell_ = true;
      text_.clear();
    } else if (name == "br" && inCell_) {
      text_ += '\x01';
    }
  }
  void End(std::string_view, std::string_view name) override {
    if (name == "table") {
      if (tables_ == 1) {
        EndCell();
        Done();
      }
      if (tables_ > 0) --tables_;
      return;
    }
    if ((name == "script" || name == "style") && hidden_ > 0) --hidden_;
    if (tables_ != 1) return;
    if (name == "td" || name == "th") EndCell();
  }
  void Text(std::string_view text) override {
    if (inCell_ && hidden_ == 0) text_ += text;
  }

  RosterSheet Finish() {
    EndCell();
    return builder_.Finish();
  }

 private:
  void NewRow() {
    EndCell();
    ++row_;
    column_ = 0;
    for (auto& c : covered_)
      if (c > 0) --c;
  }
  void EndCell() {
    if (!inCell_) return;
    inCell_ = false;
    builder_.Put(row_, cellColumn_, CellText(text_));
  }

  SheetBuilder builder_;
  int tables_ = 0, hidden_ = 0;
  int64_t row_ = -1, column_ = 0, cellColumn_ = 0;
  std::array<int64_t, 4> covered_{};  // rows still covered in columns A to D
  bool inCell_ = false;
  std::string text_;
};

}  // namespace

std::optional<RosterSheet> ReadHtmlSheet(std::string_view text) {
  FirstTable table;
  if (!ParseHtml(text, table)) return std::nullopt;
  return table.Finish();
}

}  // namespace xj
