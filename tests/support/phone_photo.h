// Photos as phones write them, made on the spot: any size, stored turned
// with an EXIF orientation, baseline or progressive. Upright, each photo
// shows four quadrants, red top left, green top right, blue bottom left,
// yellow bottom right, so a picture shown the wrong way round is seen.
#pragma once
#include <string>

namespace xj::test {

struct PhonePhoto {
  int width = 0;   // upright
  int height = 0;  // upright
  int orientation = 1;
  bool progressive = false;
};

// The JPEG's bytes; rows are made one at a time, so no picture of the
// photo's size is ever held.
std::string PhoneJpeg(const PhonePhoto& photo);

// A PNG of this size, quadrants as above, rows made one at a time.
std::string LargePng(int width, int height);

}  // namespace xj::test
