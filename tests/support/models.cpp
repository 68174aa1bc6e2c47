/*
 * Builds the face finder and the segmenter once per test program, from model files whose
 * build-machine paths go through HostFolder.
 */
#include "support/models.h"

#include <string>

#include "base/file_io.h"
#include "support/fixture.h"

namespace xj::test {
namespace {

std::string ModelBytes(const char* path) { return ReadFileBytes(HostFolder(path)).value_or(""); }

}  // namespace

const FaceFinder& SharedFaceFinder() {
  // The function-local static is initialised once even with concurrent callers. The object is
  // never deleted, so the reference stays valid until the process ends.
  static const FaceFinder* finder = [] {
    const std::string model = ModelBytes(XJ_FACE_MODEL);
    return new FaceFinder({reinterpret_cast<const uint8_t*>(model.data()), model.size()});
  }();
  return *finder;
}

const PersonSegmenter& SharedSegmenter() {
  static const PersonSegmenter* segmenter = [] {
    const std::string model = ModelBytes(XJ_SEGMENTATION_MODEL);
    return new PersonSegmenter({reinterpret_cast<const uint8_t*>(model.data()), model.size()});
  }();
  return *segmenter;
}

}  // namespace xj::test
