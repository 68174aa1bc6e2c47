#include "roster/name_match.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/text.h"
#include "roster/batch_intake.h"

namespace xj {
namespace {

// UTF-8 sequences of the blanks a name may hold: typed by hand, pasted
// from a web page or from a Japanese or Chinese input method.
constexpr std::array<std::string_view, 8> kWideBlanks = {
    "\xC2\xA0",      // no-break space
    "\xE3\x80\x80",  // ideographic space
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x89", "\xE2\x80\x8B",  // en, em, thin, zero width
    "\xE2\x80\xAF",  // narrow no-break space
    "\xEF\xBB\xBF",  // byte order mark pasted along
};

// The dots between the parts of a minority or foreign name, as different
// keyboards type them; the first is the one they all become.
constexpr std::array<std::string_view, 6> kMiddleDots = {
    "\xC2\xB7",      // ·
    "\xE3\x83\xBB",  // ・
    "\xE2\x80\xA2",  // •
    "\xE2\x80\xA7",  // ‧
    "\xEF\xBC\x8E",  // ．
    "\xEF\xBD\xA5",  // ･
};

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length of the blank at `at`, 0 when there is none.
size_t BlankAt(std::string_view text, size_t at) {
  if (IsAsciiBlank(text[at])) return 1;
  for (std::string_view blank : kWideBlanks)
    if (text.substr(at, blank.size()) == blank) return blank.size();
  return 0;
}

size_t DotAt(std::string_view text, size_t at) {
  for (std::string_view dot : kMiddleDots)
    if (text.substr(at, dot.size()) == dot) return dot.size();
  return 0;
}

// The length of a separator between words of a file name at `at`.
size_t SeparatorAt(std::string_view text, size_t at) {
  if (const size_t blank = BlankAt(text, at)) return blank;
  if (text[at] == '_' || text[at] == '-' || text[at] == '(' || text[at] == ')') return 1;
  for (std::string_view bracket : {std::string_view("\xEF\xBC\x88"), std::string_view("\xEF\xBC\x89")})
    if (text.substr(at, bracket.size()) == bracket) return bracket.size();
  return 0;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The stem with its blanks: extensions and a copy's "(1)" removed.
std::string StemWithBlanks(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  std::string stem(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
  // "徐沐阳.jpg.jpg": the extension typed once more than shown.
  while (IsPictureFileName(stem) && stem.rfind('.') > 0) stem.erase(stem.rfind('.'));
  // A trailing "(1)", "(2)" or "（1）" added when a file is copied twice.
  for (auto [open, close] : {std::pair<std::string_view, std::string_view>{"(", ")"}, {"\xEF\xBC\x88", "\xEF\xBC\x89"}}) {
    if (!EndsWith(stem, close)) continue;
    const size_t at = stem.rfind(open);
    if (at == std::string::npos || at == 0) continue;
    const std::string inside = WithoutBlanks(
        std::string_view(stem).substr(at + open.size(), stem.size() - close.size() - at - open.size()));
    if (AllDigits(inside)) stem.erase(at);
  }
  return stem;
}

// IDs compare with the letter X in either case; nothing else is folded.
bool SameId(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool x = (a[i] == 'x' || a[i] == 'X') && (b[i] == 'x' || b[i] == 'X');
    if (a[i] != b[i] && !x) return false;
  }
  return true;
}

size_t FindId(std::string_view stem, std::string_view id) {
  if (id.empty() || stem.size() < id.size()) return std::string_view::npos;
  for (size_t at = 0; at + id.size() <= stem.size(); ++at)
    if (SameId(stem.substr(at, id.size()), id)) return at;
  return std::string_view::npos;
}

std::vector<std::string> Words(std::string_view stem) {
  std::vector<std::string> words(1);
  for (size_t at = 0; at < stem.size();) {
    if (const size_t separator = SeparatorAt(stem, at)) {
      if (!words.back().empty()) words.emplace_back();
      at += separator;
    } else {
      words.back() += stem[at++];
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

FileMatch OneName(const std::string& name, const std::vector<std::string>& names, MatchKind how) {
  FileMatch match;
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (names[i] == name) match.students.push_back(i);
  match.state = match.students.size() == 1 ? FileMatchState::kOne : FileMatchState::kSharedName;
  match.how = match.students.size() == 1 ? how : MatchKind::kNone;
  return match;
}

}  // namespace

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (const size_t blank = BlankAt(text, at)) {
      at += blank;
    } else {
      out += text[at++];
    }
  }
  return out;
}

std::string FoldName(std::string_view name) {
  const std::string bare = WithoutBlanks(name);
  std::string out;
  out.reserve(bare.size());
  for (size_t at = 0; at < bare.size();) {
    if (const size_t dot = DotAt(bare, at)) {
      out += kMiddleDots[0];
      at += dot;
    } else {
      out += bare[at++];
    }
  }
  return out;
}

std::string MatchStem(std::string_view fileName) { return WithoutBlanks(StemWithBlanks(fileName)); }

FileMatch MatchFileToRoster(std::string_view fileName, const std::vector<RosterEntry>& roster) {
  std::vector<std::string> names;
  names.reserve(roster.size());
  for (const RosterEntry& entry : roster) names.push_back(FoldName(entry.name));
  const std::string withBlanks = StemWithBlanks(fileName);
  const std::string stem = FoldName(withBlanks);

  // Every student whose ID the name holds, then the longest roster name
  // in what is left (so "王小明" is not also taken for "小明").
  std::vector<int> byId;
  for (int i = 0; i < static_cast<int>(roster.size()); ++i)
    if (FindId(stem, WithoutBlanks(roster[i].id)) != std::string_view::npos) byId.push_back(i);
  std::string rest = stem;
  if (byId.size() == 1) {
    const std::string id = WithoutBlanks(roster[byId[0]].id);
    rest.erase(FindId(rest, id), id.size());
  }
  std::string longest;
  for (const std::string& name : names)
    if (!name.empty() && name.size() > longest.size() && rest.find(name) != std::string::npos) longest = name;
  if (!longest.empty()) rest.erase(rest.find(longest), longest.size());
  // Beside the ID and the name only a sequence number may stand.
  const bool onlyNumber = rest.find_first_not_of("0123456789-_.") == std::string::npos;

  FileMatch match;
  if (byId.size() == 1) {
    const int student = byId[0];
    if (longest.empty() && rest.empty()) {
      match.how = MatchKind::kId;
    } else if (!longest.empty() && onlyNumber && names[student] == longest) {
      match.how = MatchKind::kIdAndName;
    } else {
      return match;  // the ID and the rest disagree
    }
    match.state = FileMatchState::kOne;
    match.students = {student};
    return match;
  }
  if (!byId.empty()) return match;
  if (!longest.empty() && onlyNumber) return OneName(longest, names, rest.empty() ? MatchKind::kName : MatchKind::kNumberAndName);

  // One roster name as a word of its own among words that hold no other.
  std::string found;
  std::vector<std::string> others;
  for (std::string& word : Words(withBlanks)) {
    std::string folded = FoldName(word);
    if (std::find(names.begin(), names.end(), folded) == names.end()) {
      others.push_back(std::move(folded));
    } else if (found.empty() || found == folded) {
      found = std::move(folded);
    } else {
      return match;  // two students' names
    }
  }
  if (found.empty()) return match;
  for (const std::string& word : others)
    for (const std::string& name : names)
      if (!name.empty() && word.find(name) != std::string::npos) return match;
  return OneName(found, names, MatchKind::kName);
}

}  // namespace xj
