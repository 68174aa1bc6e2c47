/*
 * Turns one matched batch file into the student's saved photo and reports the state that results.
 * The steps run in a fixed order: check the target name, skip an existing photo already inside the
 * window, read and frame the source, judge it, then save it with the verdict's note. Every early
 * return leaves its own state, and the default outcome stands for an unreadable file.
 */
#include "roster/batch_item.h"

#include "base/file_io.h"
#include "photo/photo_check.h"
#include "photo/photo_fixes.h"
#include "photo/photo_rules.h"
#include "roster/photo_store.h"
#include "settings/startup.h"

namespace xj {

BatchOutcome RunBatchItem(const BatchItem& item, const RosterEntry& student, const BatchRun& run) {
  BatchOutcome outcome;
  const auto target = SafePhotoPath(run.runDirectory, run.photo.withName, student.name, student.id);
  // No usable target path gives kBadFileName before any file is read.
  if (!target) {
    outcome.state = BatchState::kBadFileName;
    return outcome;
  }
  const auto existing = FileSizeOnDisk(*target);
  // An existing photo outside the size window is replaced even when the run does not overwrite.
  if (existing && !run.overwrite &&
      InSizeWindow(KilobytesFromBytes(*existing), run.photo.minimumKb, run.photo.maximumKb)) {
    outcome.state = BatchState::kExisting;
    return outcome;
  }
  const std::optional<std::string> bytes = ReadFileBytes(JoinPath(run.folder, item.file));
  // The outcome still holds its default kUnreadable, and a missing face model also ends here.
  if (!bytes || !run.finder) return outcome;  // kUnreadable
  FramedPhoto framed = FramePhoto(ByteSpan(*bytes), *run.finder, run.photo.width, run.photo.height, kSchoolFraming,
                                  run.backdrop, run.mend);
  if (!framed.readable) return outcome;
  if (!framed.pixels) {
    // A backdrop verdict other than kPerson takes precedence over the face result.
    outcome.state = framed.backdrop != MatteVerdict::kPerson ? BatchState::kNeedsBackdrop
                    : framed.framing.outcome == FramingOutcome::kSeveralFaces ? BatchState::kSeveralFaces
                                                                               : BatchState::kNoFace;
    return outcome;
  }
  // A photo folder deleted while the program runs is made again.
  EnsurePhotoFolder(run.runDirectory);
  // Judged before it is written, so that what only the source tells goes
  // into the file with it.
  const PixelCanvas& pixels = *framed.pixels;
  const PhotoVerdict verdict = CheckPhoto({pixels.Width(), pixels.Height(), pixels.Pixels()}, run.photo.width,
                                          run.photo.height, *run.finder, {framed.framing.zoom, framed.face});
  // SavePhoto gets the verdict's note, so the check has to run first. kb is reported whether or
  // not the file was kept, and the check text only when it was kept.
  const SavedPhoto saved = SavePhoto({*target, pixels, run.photo.quality, run.photo.searchQuality, run.photo.minimumKb,
                                      run.photo.maximumKb, SourceNote(verdict)},
                                     run.recycle);
  outcome.state = saved.kept ? BatchState::kPassed : BatchState::kFailed;
  outcome.kb = saved.kb;
  if (saved.kept) outcome.check = CheckTextWithFixes(verdict.Text(), framed.mended);
  return outcome;
}

}  // namespace xj
