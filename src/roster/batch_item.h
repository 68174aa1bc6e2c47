// One file of a batch run, start to end, on any thread: read, frame (with
// the colour laid when asked), save inside the KB window, judge.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "photo/face_finder.h"
#include "photo/photo_framer.h"
#include "photo/photo_saving.h"
#include "photo/photo_settings.h"
#include "roster/batch_intake.h"

namespace xj {

// What every item of one run shares. The finder and the segmenter are the
// calling worker's own: neither may be used by two threads at once.
struct BatchRun {
  std::string runDirectory;  // the photos go to its photo folder
  std::string folder;        // where the batch's files are
  PhotoSettings photo;
  bool overwrite = false;  // 覆盖已有照片
  const FaceFinder* finder = nullptr;  // nullptr when the face model cannot be read
  std::optional<BackdropRequest> backdrop;
  Recycler recycle;
  bool mend = false;  // 修正
};

struct BatchOutcome {
  BatchState state = BatchState::kUnreadable;
  int64_t kb = 0;     // of a saved photo
  std::string check;  // the photo check's text for a saved photo
};

// The file `item` (matched to `student`) made the student's photo. A photo
// already inside the size window is kept unless the run overwrites.
BatchOutcome RunBatchItem(const BatchItem& item, const RosterEntry& student, const BatchRun& run);

}  // namespace xj
