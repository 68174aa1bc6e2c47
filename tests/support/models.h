// The models the program carries, read where the build left them, built
// once per test program.
#pragma once

#include "photo/backdrop.h"
#include "photo/face_finder.h"

namespace xj::test {

const FaceFinder& SharedFaceFinder();
const PersonSegmenter& SharedSegmenter();

}  // namespace xj::test
