/*
 * Copies the ID and uppercases only its first x, if any.
 */
#include "roster/id_number.h"

namespace xj {

std::string UpperFirstX(std::string_view id) {
  std::string out(id);
  const size_t at = out.find_first_of("xX");
  if (at != std::string::npos) out[at] = 'X';
  return out;
}

}  // namespace xj
