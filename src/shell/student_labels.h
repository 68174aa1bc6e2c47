// The two labels that show the current student.
#pragma once
#include <string>
#include <string_view>

namespace xj {

inline std::string StudentLabel(std::string_view name, std::string_view gender) {
  return "当前学生： " + std::string(name) + " " + std::string(gender);
}

inline std::string IdLabel(std::string_view id) { return "身份证号： " + std::string(id); }

}  // namespace xj
