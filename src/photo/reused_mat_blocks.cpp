#include "photo/reused_mat_blocks.h"

#include <list>
#include <mutex>
#include <opencv2/core.hpp>
#include <unordered_map>

namespace xj {
namespace {

// Smaller blocks the heap keeps and reuses itself.
constexpr size_t kSmallest = 256 * 1024;
// What is kept unused at most: the refinement's working set with room to
// spare, little beside a 32-bit program's pictures.
constexpr size_t kMostKept = 32 << 20;

class ReusingAllocator final : public cv::MatAllocator {
 public:
  cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag,
                         cv::UMatUsageFlags) const override {
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
      if (step) {
        if (data && step[i] != cv::Mat::AUTO_STEP) {
          CV_Assert(total <= step[i]);
          total = step[i];
        } else {
          step[i] = total;
        }
      }
      total *= sizes[i];
    }
    auto* u = new cv::UMatData(this);
    u->size = total;
    if (data) {
      u->data = u->origdata = static_cast<uchar*>(data);
      u->flags |= cv::UMatData::USER_ALLOCATED;
    } else {
      u->data = u->origdata = Take(total);
    }
    return u;
  }

  bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

  void deallocate(cv::UMatData* u) const override {
    if (!u) return;
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) Give(u->origdata);
    delete u;
  }

 private:
  struct Block {
    uchar* data;
    size_t capacity;
  };

  // The smallest kept block that holds `size` without wasting more than
  // its half, else a new one.
  uchar* Take(size_t size) const {
    if (size < kSmallest) return static_cast<uchar*>(cv::fastMalloc(size));
    std::lock_guard lock(mutex_);
    auto best = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->capacity >= size && it->capacity / 2 <= size && (best == kept_.end() || it->capacity < best->capacity))
        best = it;
    Block block{nullptr, size};
    if (best != kept_.end()) {
      block = *best;
      keptBytes_ -= block.capacity;
      kept_.erase(best);
    } else {
      block.data = static_cast<uchar*>(cv::fastMalloc(size));
    }
    lent_[block.data] = block.capacity;
    return block.data;
  }

  // Kept newest first; the oldest go back to the heap beyond kMostKept.
  void Give(uchar* data) const {
    std::lock_guard lock(mutex_);
    const auto lent = lent_.find(data);
    if (lent == lent_.end()) {
      cv::fastFree(data);
      return;
    }
    kept_.push_front({data, lent->second});
    keptBytes_ += lent->second;
    lent_.erase(lent);
    while (keptBytes_ > kMostKept) {
      keptBytes_ -= kept_.back().capacity;
      cv::fastFree(kept_.back().data);
      kept_.pop_back();
    }
  }

  mutable std::mutex mutex_;
  mutable std::list<Block> kept_;
  mutable size_t keptBytes_ = 0;
  mutable std::unordered_map<uchar*, size_t> lent_;
};

}  // namespace

void ReuseMatBlocks() {
  // Never destroyed: Mats freed while the program exits still come back.
  static const auto* allocator = [] {
    auto* created = new ReusingAllocator;
    cv::Mat::setDefaultAllocator(created);
    return created;
  }();
  (void)allocator;
}

}  // namespace xj
