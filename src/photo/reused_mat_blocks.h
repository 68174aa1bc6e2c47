// OpenCV's large buffers kept for the next Mat of about their size.
#pragma once

namespace xj {

// From the first call on, every Mat of a quarter megabyte or more takes a
// block freed earlier when one fits. The heap gives such blocks fresh
// pages and returns them when freed, and each fresh page costs a fault on
// its first touch: on a virtual machine refining one matte spent ten
// times its arithmetic touching its two dozen temporaries. Safe to call
// from any thread, any number of times.
void ReuseMatBlocks();

}  // namespace xj
