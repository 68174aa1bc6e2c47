#include "roster/photo_store.h"

#include "base/file_io.h"

namespace xj {

std::string PhotoPath(std::string_view runDirectory, bool withName, std::string_view name, std::string_view id) {
  std::string path(runDirectory);
  path += kPathSeparator;
  path += "images";
  path += kPathSeparator;
  if (withName) path += name;
  path += id;
  path += ".jpg";
  return path;
}

}  // namespace xj
