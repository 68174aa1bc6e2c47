// Large OpenCV buffers handed to the next Mat that fits: never one too
// small, never one far too large, and never memory the caller owns.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <vector>

#include "photo/reused_mat_blocks.h"

namespace xj {
namespace {

TEST(ReusedMatBlocks, AFreedBlockGoesToTheNextMatItFits) {
  ReuseMatBlocks();
  const struct {
    int firstSide, secondSide;
    bool reused;
  } cases[] = {
      // Larger than anything else in the tests keeps: the block that fits
      // best is the one just freed.
      {2000, 2000, true},   // the same size
      {2000, 1950, true},   // smaller, wasting less than half
      {2000, 2001, false},  // larger: the block would be too small
      {2000, 1400, false},  // less than half of the block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstSide << " then " << c.secondSide);
    const void* firstData = nullptr;
    {
      cv::Mat first(c.firstSide, c.firstSide, CV_32F, cv::Scalar(1));
      firstData = first.data;
    }
    // Filled to its last byte: a block too small would be overrun.
    cv::Mat second(c.secondSide, c.secondSide, CV_32F, cv::Scalar(2));
    EXPECT_EQ(second.data == firstData, c.reused);
    EXPECT_EQ(second.at<float>(c.secondSide - 1, c.secondSide - 1), 2.0f);
  }
}

TEST(ReusedMatBlocks, ACallersOwnPixelsAreLeftToTheCaller) {
  ReuseMatBlocks();
  std::vector<float> own(700 * 700, 3.0f);
  {
    cv::Mat wrapped(700, 700, CV_32F, own.data());
    wrapped.setTo(4.0f);
  }
  // Not taken into the kept blocks: a new Mat does not get the caller's
  // memory.
  cv::Mat next(700, 700, CV_32F, cv::Scalar(5));
  EXPECT_NE(static_cast<void*>(next.data), static_cast<void*>(own.data()));
  EXPECT_EQ(own.back(), 4.0f);
}

}  // namespace
}  // namespace xj
